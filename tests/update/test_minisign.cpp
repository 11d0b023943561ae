/*
 * Tests the minisign verifier against signatures from TestSigner and, when it is installed, the
 * minisign tool. Data-driven cases cover public key parsing, accepted signatures in prehashed and
 * legacy forms, and the exact refusal text for each kind of damage. verifyData and verifyFile
 * return an empty string on success and a reason otherwise. Further cases check reading from disk,
 * the size bound on legacy signatures and exchange with the real tool in both directions.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "tests/update/TestSigner.h"
#include "update/Minisign.h"
#include "update/ReleaseComment.h"

using namespace karvel;
using karvel::test::TestSigner;

namespace {

// The literal is split after "\x7f" so the hex escape cannot swallow the E, and the length 17
// covers 0x7f plus "ELF new program ". Repeated 4000 times, that makes 68000 bytes.
const QByteArray kProgram = QByteArray(
                                "\x7f"
                                "ELF new program ",
                                17)
                                .repeated(4000);

// Replaces line `index` (0-based) of a signature file.
QByteArray withLine(const QByteArray& signature, int index, const QByteArray& line) {
    // A signature ends with a newline, so the last element is empty and join restores that ending.
    // index must lie within the lines.
    QList<QByteArray> lines = signature.split('\n');
    lines[index] = line;
    return lines.join('\n');
}

QByteArray signatureLine(const QByteArray& signature) {
    return signature.split('\n').value(1);
}

// These helpers report failure by their result rather than stopping, so QVERIFY can name the
// failing step.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestMinisign : public QObject {
    Q_OBJECT
  private slots:
    void publicKeyForms_data();
    void publicKeyForms();
    void goodSignatures_data();
    void goodSignatures();
    void refusedSignatures_data();
    void refusedSignatures();
    void verifiesFilesOnDisk();
    void legacyFormUpTo64MiB_data();
    void legacyFormUpTo64MiB();
    void realMinisignTool();
};

void TestMinisign::publicKeyForms_data() {
    TestSigner signer;
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("base64 line") << signer.publicKeyLine() << true;
    QTest::newRow("minisign.pub") << signer.publicKeyFile() << true;
    // CR LF line ends in the key file are accepted.
    QTest::newRow("CR LF file") << QString(signer.publicKeyFile()).replace("\n", "\r\n") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("two keys") << signer.publicKeyLine() + "\n" + signer.publicKeyLine() << false;
    QTest::newRow("not base64") << QStringLiteral("RWQ!!!!") << false;
    QTest::newRow("short") << signer.publicKeyLine().left(40) << false;
    // Byte 1 of the decoded key is the second letter of its "Ed" tag, and 'D' turns it into "ED",
    // which a key must not carry.
    QByteArray raw = QByteArray::fromBase64(signer.publicKeyLine().toLatin1());
    raw[1] = 'D';
    QTest::newRow("not an Ed25519 key") << QString::fromLatin1(raw.toBase64()) << false;
}

void TestMinisign::publicKeyForms() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(minisign::parsePublicKey(text).has_value(), valid);
}

void TestMinisign::goodSignatures_data() {
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("prehashed") << true << kProgram;
    QTest::newRow("legacy") << false << kProgram;
    // An empty file still has a valid prehashed signature.
    QTest::newRow("prehashed, empty file") << true << QByteArray();
}

void TestMinisign::goodSignatures() {
    QFETCH(bool, prehashed);
    QFETCH(QByteArray, data);
    TestSigner signer;
    const QByteArray signature = signer.sign(data, prehashed);
    // Both the bare key line and the full key file verify the same signature.
    QCOMPARE(minisign::verifyData(data, signature, signer.publicKeyLine()), QString());
    QCOMPARE(minisign::verifyData(data, signature, signer.publicKeyFile()), QString());
    const auto parsed = minisign::parseSignature(signature);
    QVERIFY(parsed);
    QCOMPARE(parsed->prehashed, prehashed);
    QCOMPARE(parsed->trustedComment, QByteArray("timestamp:1700000000\tfile:karvel.dat"));
    // Windows line ends change nothing.
    QByteArray crlf = signature;
    // Every line end is doubled to CR LF, including the final one.
    crlf.replace("\n", "\r\n");
    QCOMPARE(minisign::verifyData(data, crlf, signer.publicKeyLine()), QString());
}

void TestMinisign::refusedSignatures_data() {
    TestSigner signer;
    TestSigner other;
    // One signature over kProgram serves every row that damages something else.
    const QByteArray good = signer.sign(kProgram);
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("reason");
    const QString key = signer.publicKeyLine();

    QByteArray tampered = kProgram;
    // Flips the lowest bit of byte 100, so the size stays the same and only the content differs.
    tampered[100] = char(tampered[100] ^ 1);
    QTest::newRow("tampered file")
        << tampered << good << key << QStringLiteral("the signature does not match the file");
    QTest::newRow("truncated file") << kProgram.left(kProgram.size() - 1) << good << key
                                    << QStringLiteral("the signature does not match the file");
    QTest::newRow("legacy, tampered file")
        << tampered << signer.sign(kProgram, false) << key
        << QStringLiteral("the signature does not match the file");
    QTest::newRow("another key") << kProgram << other.sign(kProgram) << key
                                 << QStringLiteral("it is signed with another key");
    QTest::newRow("tampered trusted comment")
        << kProgram << withLine(good, 2, "trusted comment: timestamp:1900000000") << key
        << QStringLiteral("the trusted comment does not match its signature");
    // Same key id, other key: only the signatures themselves can tell, the comment's first.
    QByteArray forgedKey = QByteArray::fromBase64(key.toLatin1());
    const QByteArray otherKey = QByteArray::fromBase64(other.publicKeyLine().toLatin1());
    // The decoded key is the 2-byte tag, the 8-byte key id, then the 32-byte key, so bytes 10 to
    // 41 are swapped while the publisher's key id stays.
    forgedKey.replace(10, 32, otherKey.mid(10, 32));
    QTest::newRow("key id of the publisher, key of another")
        << kProgram << good << QString::fromLatin1(forgedKey.toBase64())
        << QStringLiteral("the trusted comment does not match its signature");

    QByteArray unknown = QByteArray::fromBase64(signatureLine(good));
    // Byte 1 of the decoded signature line is the second tag letter, and 'x' makes it neither "Ed"
    // nor "ED".
    unknown[1] = 'x';
    QTest::newRow("unknown algorithm") << kProgram << withLine(good, 1, unknown.toBase64()) << key
                                       << QStringLiteral("the signature uses an unknown algorithm");
    const QString format = QStringLiteral("the signature file is not in minisign format");
    QTest::newRow("no signature") << kProgram << QByteArray() << key << format;
    // The search for the newline starts before the final one, so the cut removes the global
    // signature line and leaves three lines.
    QTest::newRow("three lines") << kProgram << good.left(good.lastIndexOf('\n', -2)) << key
                                 << format;
    QTest::newRow("no untrusted comment")
        << kProgram << withLine(good, 0, "comment: x") << key << format;
    QTest::newRow("no trusted comment prefix")
        << kProgram << withLine(good, 2, "timestamp:1700000000") << key << format;
    QTest::newRow("signature not base64")
        << kProgram << withLine(good, 1, "RUQ*not*base64") << key << format;
    // 32 bytes where the global signature needs 64.
    QTest::newRow("short global signature")
        << kProgram << withLine(good, 3, QByteArray(32, 'A').toBase64()) << key << format;
    QTest::newRow("an HTML page") << kProgram << QByteArray("<html><body>404</body></html>\n")
                                  << key << format;
    // An empty key string yields the "no publisher key" reason even though the signature is good.
    QTest::newRow("no publisher key")
        << kProgram << good << QString()
        << QStringLiteral("no valid publisher key is built into this program");
}

void TestMinisign::refusedSignatures() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signature);
    QFETCH(QString, publicKey);
    QFETCH(QString, reason);
    QCOMPARE(minisign::verifyData(data, signature, publicKey), reason);
}

void TestMinisign::verifiesFilesOnDisk() {
    TestSigner signer;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karvel.dat"));
    // Larger than one read piece, so the hash runs over several.
    const QByteArray data = kProgram.repeated(40);
    QVERIFY(writeFile(path, data));
    for (const bool prehashed : {true, false}) {
        QCOMPARE(minisign::verifyFile(path, signer.sign(data, prehashed), signer.publicKeyLine()),
                 QString());
    }
    // A path that does not exist gives the read failure, not a signature reason.
    QCOMPARE(minisign::verifyFile(dir.filePath(QStringLiteral("missing")), signer.sign(data),
                                  signer.publicKeyLine()),
             QStringLiteral("the downloaded file cannot be read"));
}

void TestMinisign::legacyFormUpTo64MiB_data() {
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");
    const qint64 limit = minisign::kLegacyMaxBytes;
    // 64 MiB is 67,108,864 bytes, and kLegacyMaxBytes must equal it.
    QCOMPARE(limit, qint64(64) * 1024 * 1024);
    // A legacy signature is accepted at exactly the bound and refused one byte over, while a
    // prehashed one has no such bound.
    QTest::newRow("legacy, at the bound") << false << limit << QString();
    QTest::newRow("legacy, one byte over")
        << false << limit + 1
        << QStringLiteral(
               "a legacy (Ed) signature is accepted only for files up to 64 MiB; this file needs "
               "minisign's default, prehashed signature");
    QTest::newRow("prehashed, over the bound") << true << limit + 1 << QString();
}

void TestMinisign::legacyFormUpTo64MiB() {
    QFETCH(bool, prehashed);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    TestSigner signer;
    // Filled with 'k' and as large as 64 MiB plus one byte, so this case holds large buffers in
    // memory.
    const QByteArray data(size, 'k');
    // Every signature here is a good one: only the size can refuse it.
    const QByteArray signature = signer.sign(data, prehashed);
    QCOMPARE(minisign::verifyData(data, signature, signer.publicKeyLine()), reason);
}

void TestMinisign::realMinisignTool() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    // Skipped unless a minisign executable is found on PATH.
    if (tool.isEmpty()) QSKIP("the minisign tool is not installed");
    QTemporaryDir dir;
    const QString pub = dir.filePath(QStringLiteral("minisign.pub"));
    const QString sec = dir.filePath(QStringLiteral("minisign.key"));
    const QString file = dir.filePath(QStringLiteral("karvel.dat"));
    QVERIFY(writeFile(file, kProgram));
    // Merges stdout and stderr and closes stdin so the tool cannot wait for input. It waits up to
    // 30 seconds and logs the output on failure. Success needs a normal exit with code 0.
    const auto run = [&](const QStringList& args) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, args);
        process.closeWriteChannel();
        const bool done = process.waitForFinished(30000);
        const QByteArray output = process.readAll();
        if (!done || process.exitCode() != 0) qWarning("minisign: %s", output.constData());
        return done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    // -G makes a key pair, and -W leaves the secret key without a password, so no prompt appears.
    QVERIFY(run({"-G", "-W", "-p", pub, "-s", sec}));
    const QString publicKey = QString::fromLatin1(readFile(pub));

    // What the maker's tool writes, read by the program: its default and its legacy form.
    // The release comment as the README tells the maker to write it.
    const QString release = QStringLiteral("karvel 2026.12.2 ") + releasePlatform();
    // -S signs file with minisign's default, prehashed form, and -t sets the trusted comment.
    QVERIFY(run({"-S", "-s", sec, "-m", file, "-t", release}));
    QCOMPARE(minisign::verifyFile(file, readFile(file + ".minisig"), publicKey), QString());
    const auto signature = minisign::parseSignature(readFile(file + ".minisig"));
    QVERIFY(signature->prehashed);
    // An empty result means the comment names the expected version and this platform.
    QCOMPARE(releaseCommentProblem(signature->trustedComment, QStringLiteral("2026.12.2"),
                                   releasePlatform()),
             QString());
    // -l asks for the legacy form, and -x picks the output path so the default signature is kept.
    QVERIFY(run({"-S", "-l", "-s", sec, "-m", file, "-x", file + ".legacy"}));
    QCOMPARE(minisign::verifyFile(file, readFile(file + ".legacy"), publicKey), QString());
    QVERIFY(!minisign::parseSignature(readFile(file + ".legacy"))->prehashed);
    // The key line alone, as it is built in.
    QCOMPARE(
        minisign::verifyFile(file, readFile(file + ".minisig"), publicKey.split('\n').value(1)),
        QString());

    // And the other way round: what the test signer writes, minisign accepts.
    TestSigner signer;
    QVERIFY(writeFile(file + ".ours", signer.sign(kProgram)));
    // -V verifies, -P passes the key line directly, and -q keeps the tool quiet.
    QVERIFY(run({"-V", "-P", signer.publicKeyLine(), "-m", file, "-x", file + ".ours", "-q"}));
    // A signature over kProgram plus one byte does not match the file, so the tool must fail.
    QVERIFY(writeFile(file + ".ours", signer.sign(kProgram + "x")));
    QVERIFY(!run({"-V", "-P", signer.publicKeyLine(), "-m", file, "-x", file + ".ours", "-q"}));
}

QTEST_GUILESS_MAIN(TestMinisign)
#include "test_minisign.moc"
