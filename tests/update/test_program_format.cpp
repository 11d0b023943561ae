/*
 * Checks how programFormatProblem judges the first bytes of a file against an expected
 * ProgramFormat and what refusal text it gives. The elf and pe helpers build minimal headers with
 * chosen fields, and a data-driven test pairs each header with an expected format and the exact
 * text, where empty means accepted. Other tests check that this build's own format accepts a
 * program built for this platform, and that the texts follow the installed language. Each test
 * starts in English through init, so the Portuguese test leaves nothing behind.
 */
#include <QTest>
#include <QtEndian>

#include "i18n/Interface.h"
#include "tests/update/ProgramFile.h"
#include "update/ProgramFormat.h"

using namespace karvel;
using karvel::test::programForThisPlatform;

namespace {

const QString kPlatform = QStringLiteral("test-platform");

// The header of an ELF file: class 1 or 2, data 1 (LSB) or 2 (MSB), then its type and machine.
QByteArray elf(int elfClass, int data, quint16 type, quint16 machine, int version = 1) {
    // ELF64 headers are 64 bytes and ELF32 headers 52, so a 32-bit header built here is as long as
    // a real one and is refused for its class, not its length.
    QByteArray head(elfClass == 2 ? 64 : 52, '\0');
    head.replace(0, 4,
                 "\x7f"
                 "ELF");
    // Identity bytes follow the ELF layout: 4 is the class, 5 the byte order and 6 the version,
    // which a caller can set to something other than 1 to make an unknown version.
    head[4] = char(elfClass);
    head[5] = char(data);
    head[6] = char(version);
    auto* p = reinterpret_cast<uchar*>(head.data());
    // Type sits at offset 16 and machine at 18, written in the byte order the data byte declares
    // so the header is consistent with itself.
    if (data == 2) {
        qToBigEndian<quint16>(type, p + 16);
        qToBigEndian<quint16>(machine, p + 18);
    } else {
        qToLittleEndian<quint16>(type, p + 16);
        qToLittleEndian<quint16>(machine, p + 18);
    }
    return head;
}

// The start of a PE file: the MZ header pointing at the PE signature and its file header.
QByteArray pe(quint16 machine, quint16 characteristics, quint32 at = 0x80) {
    // A 0x200-byte buffer stands for what a reader took from the file; PE headers placed beyond it
    // cannot be seen.
    QByteArray head(0x200, '\0');
    head.replace(0, 2, "MZ");
    auto* p = reinterpret_cast<uchar*>(head.data());
    // Offset 0x3C holds the position of the PE signature, written even when the signature itself
    // is not.
    qToLittleEndian<quint32>(at, p + 0x3C);
    // Signature and fields are written only if the 4-byte signature and the 20-byte file header
    // fit: with at = 0x1F0, 0x1F0 + 24 = 0x208 exceeds 0x200, so only the pointer is set.
    if (at + 24 <= quint32(head.size())) {
        head.replace(qsizetype(at), 4, QByteArray("PE\0\0", 4));
        // Machine follows the 4-byte signature, and the characteristics sit 18 bytes further, at
        // at + 22.
        qToLittleEndian<quint16>(machine, p + at + 4);
        qToLittleEndian<quint16>(characteristics, p + at + 22);
    }
    return head;
}

ProgramFormat elf64x86() {
    return {ProgramFormat::Container::Elf, true, false, 62};
}

ProgramFormat peAmd64() {
    return {ProgramFormat::Container::Pe, true, false, 0x8664};
}

}  // namespace

// Registering the type lets QTest::addColumn and QFETCH carry ProgramFormat values.
Q_DECLARE_METATYPE(karvel::ProgramFormat)

class TestProgramFormat : public QObject {
    Q_OBJECT
  private slots:
    // The reasons are pinned in English, but in the test that chooses Portuguese.
    void init() { installLanguage(LangEN); }
    void formats_data();
    void formats();
    void thisBuildRunsItsOwnKind();
    void reasonInPortuguese();
};

void TestProgramFormat::formats_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<ProgramFormat>("expected");
    QTest::addColumn<QString>("problem");
    // notElf and notPe are whole texts, while other is a prefix that each row completes with the
    // file's class, byte order and machine.
    const QString notElf =
        QStringLiteral("it is not a program for test-platform (not a runnable ELF file)");
    const QString notPe =
        QStringLiteral("it is not a program for test-platform (not a runnable PE file)");
    const QString other = QStringLiteral(
        "it is not a program for test-platform: it is built for another processor (");
    // Machine 0 is the case the 'any machine of the right kind' row accepts even with machine 183.
    const ProgramFormat anyMachine{ProgramFormat::Container::Elf, true, false, 0};
    // A default ProgramFormat is the one the last row shows to accept any bytes at all.
    const ProgramFormat unchecked{};

    QTest::newRow("ELF executable") << elf(2, 1, 2, 62) << elf64x86() << QString();
    QTest::newRow("ELF position-independent") << elf(2, 1, 3, 62) << elf64x86() << QString();
    // ELF machines are printed in decimal, as in 'machine 183', while PE machines are printed in
    // hex, as in 'machine 0xaa64'.
    QTest::newRow("ELF, another machine")
        << elf(2, 1, 3, 183) << elf64x86() << other + "ELF64 LSB, machine 183)";
    QTest::newRow("ELF, 32-bit") << elf(1, 1, 3, 62) << elf64x86()
                                 << other + "ELF32 LSB, machine 62)";
    QTest::newRow("ELF, big-endian")
        << elf(2, 2, 3, 62) << elf64x86() << other + "ELF64 MSB, machine 62)";
    QTest::newRow("ELF object file") << elf(2, 1, 1, 62) << elf64x86() << notElf;
    QTest::newRow("ELF core dump") << elf(2, 1, 4, 62) << elf64x86() << notElf;
    QTest::newRow("ELF of an unknown version") << elf(2, 1, 3, 62, 2) << elf64x86() << notElf;
    QTest::newRow("ELF of an unknown class") << elf(3, 1, 3, 62) << elf64x86() << notElf;
    // Cut to 40 bytes the type and machine at 16 and 18 are still present, yet the header is
    // refused because it is shorter than 64.
    QTest::newRow("ELF header cut short") << elf(2, 1, 3, 62).left(40) << elf64x86() << notElf;
    QTest::newRow("script") << QByteArray("#!/bin/sh\necho hi\n") << elf64x86() << notElf;
    QTest::newRow("empty") << QByteArray() << elf64x86() << notElf;
    // Refusal text follows the expected container: a valid PE file against an ELF format gets the
    // ELF text, and row 112 shows the reverse.
    QTest::newRow("a Windows program on Linux") << pe(0x8664, 0x0022) << elf64x86() << notElf;
    QTest::newRow("any machine of the right kind") << elf(2, 1, 3, 183) << anyMachine << QString();
    QTest::newRow("PE executable") << pe(0x8664, 0x0022) << peAmd64() << QString();
    QTest::newRow("PE, another machine")
        << pe(0xAA64, 0x0022) << peAmd64() << other + "PE, machine 0xaa64)";
    QTest::newRow("PE library") << pe(0x8664, 0x2022) << peAmd64() << notPe;
    // 0x0020 differs from the accepted 0x0022 only by the 0x0002 bit, and 0x2022 adds 0x2000; the
    // row names show these mark a non-executable file and a library.
    QTest::newRow("PE, not executable") << pe(0x8664, 0x0020) << peAmd64() << notPe;
    QTest::newRow("PE header past what was read")
        << pe(0x8664, 0x0022, 0x1F0) << peAmd64() << notPe;
    QTest::newRow("MZ without PE")
        << pe(0x8664, 0x0022).replace(0x80, 2, "NE") << peAmd64() << notPe;
    QTest::newRow("a Linux program on Windows") << elf(2, 1, 3, 62) << peAmd64() << notPe;
    QTest::newRow("a system without a check") << QByteArray("anything") << unchecked << QString();
}

void TestProgramFormat::formats() {
    QFETCH(QByteArray, head);
    QFETCH(ProgramFormat, expected);
    QFETCH(QString, problem);
    QCOMPARE(programFormatProblem(head, expected, kPlatform), problem);
}

void TestProgramFormat::thisBuildRunsItsOwnKind() {
    // The test program was made by the same compiler for the same platform as Karvel.
    const ProgramFormat ours = thisBuildProgramFormat();
#if defined(__ELF__) || defined(Q_OS_WIN)
    // Only ELF and Windows builds must have a checked format; elsewhere Unchecked is allowed.
    QVERIFY(ours.container != ProgramFormat::Container::Unchecked);
#endif
    const QByteArray self = programForThisPlatform({});
    QCOMPARE(programFormatProblem(self, ours, kPlatform), QString());
    // Byte 18 is the first byte of the machine field in either byte order, so flipping its 0x40
    // bit gives a machine other than ours, which must be refused.
    if (ours.container == ProgramFormat::Container::Elf) {
        QVERIFY(ours.machine != 0);
        QByteArray otherMachine = self;
        otherMachine[18] = char(otherMachine.at(18) ^ 0x40);
        QVERIFY(!programFormatProblem(otherMachine, ours, kPlatform).isEmpty());
    }
}

void TestProgramFormat::reasonInPortuguese() {
    installLanguage(LangPT);
    // Portuguese texts keep the file description 'ELF64 LSB, machine 183' untranslated.
    QCOMPARE(
        programFormatProblem(QByteArray("texto"), elf64x86(), kPlatform),
        QStringLiteral("não é um programa para test-platform (não é um ficheiro ELF executável)"));
    QCOMPARE(
        programFormatProblem(elf(2, 1, 3, 183), elf64x86(), kPlatform),
        QStringLiteral("não é um programa para test-platform: foi feito para outro processador "
                       "(ELF64 LSB, machine 183)"));
}

// GUI-less main runs the slots under a QCoreApplication; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestProgramFormat)
#include "test_program_format.moc"
