/*
 * Decides from the first bytes of a downloaded file whether it is a program this build could run.
 * thisBuildProgramFormat() fills a ProgramFormat from compile-time macros: the container comes
 * from the operating system, the machine from the per-processor constants, and width and byte
 * order from the pointer size and host byte order. programFormatProblem() dispatches on the
 * container to elfProblem or peProblem. These read header fields from the head buffer and return a
 * translated reason built by notRunnable or otherProcessor, or an empty text when the file fits.
 * An Unchecked container passes every file.
 */
#include "update/ProgramFormat.h"

#include <QCoreApplication>
#include <QtEndian>

namespace karvel {

namespace {

// Gives the helpers below tr() with ProgramFormat as the translation context.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ProgramFormat)
};

// Machine numbers of the ELF and PE headers, for the processors the compiler names.
#if defined(__x86_64__) || defined(_M_X64)
[[maybe_unused]] constexpr quint16 kElfMachine = 62, kPeMachine = 0x8664;
#elif defined(__aarch64__) || defined(_M_ARM64)
[[maybe_unused]] constexpr quint16 kElfMachine = 183, kPeMachine = 0xAA64;
#elif defined(__i386__) || defined(_M_IX86)
[[maybe_unused]] constexpr quint16 kElfMachine = 3, kPeMachine = 0x14C;
#elif defined(__arm__) || defined(_M_ARM)
[[maybe_unused]] constexpr quint16 kElfMachine = 40, kPeMachine = 0x1C4;
#elif defined(__riscv)
[[maybe_unused]] constexpr quint16 kElfMachine = 243, kPeMachine = 0;
#elif defined(__powerpc64__)
[[maybe_unused]] constexpr quint16 kElfMachine = 21, kPeMachine = 0;
#elif defined(__powerpc__)
[[maybe_unused]] constexpr quint16 kElfMachine = 20, kPeMachine = 0;
#elif defined(__s390__)
[[maybe_unused]] constexpr quint16 kElfMachine = 22, kPeMachine = 0;
#elif defined(__mips__)
[[maybe_unused]] constexpr quint16 kElfMachine = 8, kPeMachine = 0;
#elif defined(__loongarch__)
[[maybe_unused]] constexpr quint16 kElfMachine = 258, kPeMachine = 0;
#else
[[maybe_unused]] constexpr quint16 kElfMachine = 0,
                                   kPeMachine = 0;  // a processor not listed: any machine
#endif

QString notRunnable(const QString& platform, const QString& container) {
    return Text::tr("it is not a program for %1 (not a runnable %2 file)").arg(platform, container);
}

QString otherProcessor(const QString& platform, const QString& found) {
    return Text::tr("it is not a program for %1: it is built for another processor (%2)")
        .arg(platform, found);
}

// Every read stays inside head: the 20-byte check covers the identification bytes and the type and
// machine fields, and the class-dependent check below demands a full ELF header (52 bytes for
// 32-bit, 64 for 64-bit) before any field is decoded.
QString elfProblem(const QByteArray& head, const ProgramFormat& expected, const QString& platform) {
    const auto byte = [&head](int at) { return quint8(head.at(at)); };
    const QString elf = QStringLiteral("ELF");
    if (head.size() < 20 ||
        !head.startsWith("\x7f"
                         "ELF") ||
        byte(6) != 1) {
        return notRunnable(platform, elf);
    }
    const quint8 elfClass = byte(4);  // 1: 32-bit, 2: 64-bit
    const quint8 data = byte(5);      // 1: little-endian, 2: big-endian
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2) ||
        head.size() < (elfClass == 2 ? 64 : 52)) {
        return notRunnable(platform, elf);
    }
    // Reads a 16-bit field in the file's own byte order, so a big-endian file is decoded correctly
    // on a little-endian host.
    const auto half = [&](int at) {
        const auto* p = reinterpret_cast<const uchar*>(head.constData() + at);
        return data == 2 ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    };
    // An executable or a position-independent one; never an object file or a core dump.
    const quint16 type = half(16);
    if (type != 2 && type != 3) return notRunnable(platform, elf);
    const quint16 machine = half(18);
    // Class and byte order are always compared, but the machine only when expected names one; a
    // 32-bit little-endian file with machine 40 is reported as "ELF32 LSB, machine 40".
    if ((elfClass == 2) != expected.wide || (data == 2) != expected.bigEndian ||
        (expected.machine != 0 && machine != expected.machine)) {
        return otherProcessor(platform,
                              QStringLiteral("ELF%1 %2, machine %3")
                                  .arg(elfClass == 2 ? 64 : 32)
                                  .arg(data == 2 ? QStringLiteral("MSB") : QStringLiteral("LSB"))
                                  .arg(machine));
    }
    return {};
}

QString peProblem(const QByteArray& head, const ProgramFormat& expected, const QString& platform) {
    const QString pe = QStringLiteral("PE");
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    // Offset 0x3C of the MZ header holds the offset of the PE signature.
    if (head.size() < 0x40 || !head.startsWith("MZ")) return notRunnable(platform, pe);
    const quint32 at = qFromLittleEndian<quint32>(bytes + 0x3C);
    // The signature and the file header that follows it, inside what was read.
    if (at > quint32(head.size()) - 24 || head.mid(qsizetype(at), 4) != QByteArray("PE\0\0", 4)) {
        return notRunnable(platform, pe);
    }
    const quint16 machine = qFromLittleEndian<quint16>(bytes + at + 4);
    const quint16 characteristics = qFromLittleEndian<quint16>(bytes + at + 22);
    // The executable-image flag must be set and the DLL flag clear, so a library is refused;
    // unlike ELF, width and byte order are not compared, only the machine.
    const bool executable = (characteristics & 0x0002) != 0 && (characteristics & 0x2000) == 0;
    if (!executable) return notRunnable(platform, pe);
    if (expected.machine != 0 && machine != expected.machine) {
        return otherProcessor(
            platform, QStringLiteral("PE, machine 0x%1").arg(machine, 4, 16, QLatin1Char('0')));
    }
    return {};
}

}  // namespace

// On systems that are neither Windows nor ELF the container stays Unchecked, so every file passes
// programFormatProblem.
ProgramFormat thisBuildProgramFormat() {
    ProgramFormat format;
#if defined(Q_OS_WIN)
    format.container = ProgramFormat::Container::Pe;
    format.machine = kPeMachine;
#elif defined(__ELF__)
    format.container = ProgramFormat::Container::Elf;
    format.machine = kElfMachine;
#endif
    format.wide = QT_POINTER_SIZE == 8;
    format.bigEndian = Q_BYTE_ORDER == Q_BIG_ENDIAN;
    return format;
}

QString programFormatProblem(const QByteArray& head, const ProgramFormat& expected,
                             const QString& platform) {
    switch (expected.container) {
        case ProgramFormat::Container::Elf:
            return elfProblem(head, expected, platform);
        case ProgramFormat::Container::Pe:
            return peProblem(head, expected, platform);
        case ProgramFormat::Container::Unchecked:
            break;
    }
    return {};
}

}  // namespace karvel
