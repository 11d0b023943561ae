#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Error.h"
#include "tests/update/LocalHttpServer.h"
#include "tests/update/TestSigner.h"
#include "update/Updater.h"
#include "update/VersionCheck.h"

using namespace karvel;
using karvel::test::LocalHttpServer;
using karvel::test::TestSigner;

namespace {

const QString kProgramPath = QStringLiteral("/webservices/karvel/karvel.dat");
const QString kSignaturePath = kProgramPath + QStringLiteral(".minisig");
const QByteArray kOldProgram = "old program";
const QByteArray kNewProgram = QByteArray("new program, version 2026.12.2 ").repeated(5000);

#ifdef Q_OS_WIN
const QString kNewName = QStringLiteral("karvel.exe");
#else
const QString kNewName = QStringLiteral("karvel");
#endif

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) qFatal("cannot write");
}

// A program folder with a stand-in for the running program, a temporary folder, the update
// service, and a launcher and quitter that only take notes.
struct Fixture {
    explicit Fixture(const QString& runningName = kNewName) {
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        QDir(dir.path()).mkpath(QStringLiteral("temp"));
        programDir = dir.filePath(QStringLiteral("program"));
        tempDir = dir.filePath(QStringLiteral("temp"));
        running = QDir(programDir).filePath(runningName);
        writeFile(running, kOldProgram);
        QFile::setPermissions(running, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup);
    }

    void publish(const QByteArray& program, const QByteArray& signature) {
        server.serve(kProgramPath, program);
        server.serve(kSignaturePath, signature);
    }

    // Runs the update; the error text, or empty.
    QString update(const QString& publicKey) {
        Updater::Settings settings;
        settings.programUrl = programFileUrl(server.baseUrl());
        settings.tempFolder = tempDir;
        settings.publicKey = publicKey;
        settings.runningProgram = running;
        settings.idleTimeoutMs = 5000;
        Updater updater(
            settings,
            [this](const QString& program) {
                launched.append(program);
                return launcherWorks;
            },
            [this] { ++quits; });
        try {
            updater.UpdateWindowsApp();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }

    QString temp() const { return QDir(tempDir).filePath(QStringLiteral("karvel.dat")); }
    QString program(const QString& name) const { return QDir(programDir).filePath(name); }

    QTemporaryDir dir;
    QString programDir;
    QString tempDir;
    QString running;
    LocalHttpServer server;
    TestSigner signer;
    QStringList launched;
    int quits = 0;
    bool launcherWorks = true;
};

}  // namespace

class TestUpdater : public QObject {
    Q_OBJECT
  private slots:
    void updates_data();
    void updates();
    void refusedDownloads_data();
    void refusedDownloads();
    void failingFileSteps_data();
    void failingFileSteps();
    void lastMoveFailsKeepsTheProgram();
    void launchFails();
};

void TestUpdater::updates_data() {
    QTest::addColumn<QString>("runningName");
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<bool>("leftovers");  // an old karvel.dat and an old backup lie about
    QTest::newRow("karvel") << kNewName << true << false;
    QTest::newRow("legacy signature") << kNewName << false << false;
    QTest::newRow("old download and backup present") << kNewName << true << true;
    QTest::newRow("running file of another name")
        << QStringLiteral("karvel-2025.bin") << true << false;
    QTest::newRow("running file without extension")
        << QStringLiteral("Karvel Vault") << true << true;
}

void TestUpdater::updates() {
    QFETCH(QString, runningName);
    QFETCH(bool, prehashed);
    QFETCH(bool, leftovers);
    Fixture f(runningName);
    f.publish(kNewProgram, f.signer.sign(kNewProgram, prehashed));
    const QString backup =
        f.program(QFileInfo(runningName).completeBaseName() + QStringLiteral(".bak"));
    if (leftovers) {
        writeFile(f.temp(), "stale download");
        writeFile(backup, "stale backup");
    }

    QCOMPARE(f.update(f.signer.publicKeyLine()), QString());

    const QString placed = f.program(kNewName);
    QCOMPARE(readFile(placed), kNewProgram);
    QCOMPARE(readFile(backup), kOldProgram);
    if (runningName != kNewName) QVERIFY(!QFile::exists(f.running));
    QVERIFY(!QFile::exists(f.temp()));
    QCOMPARE(QDir(f.programDir).entryList(QDir::Files).size(), 2);
#ifndef Q_OS_WIN
    QVERIFY(QFileInfo(placed).permissions() & QFileDevice::ExeOwner);
    QVERIFY(QFileInfo(placed).permissions() & QFileDevice::ReadGroup);
#endif
    QCOMPARE(f.launched, QStringList{placed});
    QCOMPARE(f.quits, 1);
    QCOMPARE(f.server.requests(), (QStringList{kProgramPath, kSignaturePath}));
}

void TestUpdater::refusedDownloads_data() {
    TestSigner other;
    QTest::addColumn<int>("programStatus");
    QTest::addColumn<int>("programBehaviour");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<int>("signatureStatus");
    QTest::addColumn<int>("signatureSource");  // 0 publisher, 1 another key, 2 tampered comment
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("messageStart");
    const auto answer = int(LocalHttpServer::Behaviour::Answer);
    const QString refused = Updater::verificationFailedText();
    QTest::newRow("good file, another key")
        << 200 << answer << kNewProgram << 200 << 1 << true << refused;
    QTest::newRow("tampered trusted comment")
        << 200 << answer << kNewProgram << 200 << 2 << true << refused;
    QTest::newRow("file truncated on the server")
        << 200 << answer << kNewProgram.left(kNewProgram.size() / 2) << 200 << 0 << true << refused;
    QTest::newRow("empty file") << 200 << answer << QByteArray() << 200 << 0 << true << refused;
    QTest::newRow("unsigned") << 200 << answer << kNewProgram << 404 << 0 << true << refused;
    QTest::newRow("no publisher key built in")
        << 200 << answer << kNewProgram << 200 << 0 << false << refused;
    QTest::newRow("HTTP error") << 404 << answer << kNewProgram << 200 << 0 << true
                                << QStringLiteral("Error transferring http://127.0.0.1:");
    QTest::newRow("connection cut in the middle")
        << 200 << int(LocalHttpServer::Behaviour::Truncate) << kNewProgram << 200 << 0 << true
        << QString();
}

void TestUpdater::refusedDownloads() {
    QFETCH(int, programStatus);
    QFETCH(int, programBehaviour);
    QFETCH(QByteArray, program);
    QFETCH(int, signatureStatus);
    QFETCH(int, signatureSource);
    QFETCH(bool, withKey);
    QFETCH(QString, messageStart);
    Fixture f;
    TestSigner other;
    // The signature is always made over the whole new program.
    QByteArray signature = (signatureSource == 1 ? other : f.signer).sign(kNewProgram);
    if (signatureSource == 2) signature.replace("timestamp:1700000000", "timestamp:1800000000");
    f.server.serve(kProgramPath,
                   LocalHttpServer::Response{programStatus, program,
                                             LocalHttpServer::Behaviour(programBehaviour)});
    f.server.serve(kSignaturePath, LocalHttpServer::Response{signatureStatus, signature});

    const QString message = f.update(withKey ? f.signer.publicKeyLine() : QString());

    QVERIFY2(!message.isEmpty() && message.startsWith(messageStart), qPrintable(message));
    // A cut connection is a failed download (in the HTTP client's words or ours), found before
    // the signature is even fetched.
    if (messageStart.isEmpty()) QCOMPARE(f.server.requests(), QStringList{kProgramPath});
    // Nothing of the download is left, and the running program is where it was, as it was.
    QVERIFY(!QFile::exists(f.temp()));
    QCOMPARE(readFile(f.running), kOldProgram);
    QCOMPARE(QDir(f.programDir).entryList(QDir::Files), QStringList{kNewName});
    QVERIFY(f.launched.isEmpty());
    QCOMPARE(f.quits, 0);
}

void TestUpdater::failingFileSteps_data() {
    QTest::addColumn<QString>("blocked");  // a folder that stands where a file must be deleted
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("old download cannot be deleted")
        << QStringLiteral("temp/karvel.dat")
        << QStringLiteral("Failed to delete existing karvel.dat: ");
    QTest::newRow("old backup cannot be deleted")
        << QStringLiteral("program/karvel.bak")
        << QStringLiteral("Failed to delete existing karvel.bak: ");
}

void TestUpdater::failingFileSteps() {
    QFETCH(QString, blocked);
    QFETCH(QString, messageStart);
    Fixture f;
    f.publish(kNewProgram, f.signer.sign(kNewProgram));
    // A folder with something in it cannot be removed as a file, whoever runs the test.
    QVERIFY(QDir(f.dir.path()).mkpath(blocked + QStringLiteral("/inside")));
    const QString message = f.update(f.signer.publicKeyLine());
    QVERIFY2(message.startsWith(messageStart) && message.size() > messageStart.size(),
             qPrintable(message));
    QCOMPARE(readFile(f.running), kOldProgram);
    QVERIFY(f.launched.isEmpty());
}

void TestUpdater::lastMoveFailsKeepsTheProgram() {
    // The running program has another name and a folder named like the new program is in the
    // way: the download cannot take its place.
    Fixture f(QStringLiteral("karvel-old.bin"));
    QVERIFY(QDir(f.programDir).mkpath(kNewName + QStringLiteral("/inside")));
    f.publish(kNewProgram, f.signer.sign(kNewProgram));
    QCOMPARE(f.update(f.signer.publicKeyLine()),
             QStringLiteral("Failed to rename downloaded file ") + f.temp() +
                 QStringLiteral(" to ") + f.program(kNewName));
    // The running program is back under its own name; the verified download waits in temp.
    QCOMPARE(readFile(f.running), kOldProgram);
    QVERIFY(!QFile::exists(f.program(QStringLiteral("karvel-old.bak"))));
    QCOMPARE(readFile(f.temp()), kNewProgram);
    QVERIFY(f.launched.isEmpty());

    // A running program that is not where it was said to be cannot be moved aside.
    Fixture gone;
    QVERIFY(QFile::remove(gone.running));
    gone.publish(kNewProgram, gone.signer.sign(kNewProgram));
    QCOMPARE(gone.update(gone.signer.publicKeyLine()),
             QStringLiteral("Failed to rename the running executable to karvel.bak."));
}

void TestUpdater::launchFails() {
    Fixture f;
    f.launcherWorks = false;
    f.publish(kNewProgram, f.signer.sign(kNewProgram));
    QCOMPARE(f.update(f.signer.publicKeyLine()),
             QStringLiteral("Failed to start ") + f.program(kNewName));
    QCOMPARE(readFile(f.program(kNewName)), kNewProgram);
    QCOMPARE(f.quits, 0);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
