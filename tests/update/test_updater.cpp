#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/Interface.h"
#include "platform/Config.h"
#include "tests/update/LocalHttpServer.h"
#include "tests/update/ProgramFile.h"
#include "tests/update/TestSigner.h"
#include "update/Updater.h"
#include "update/VersionCheck.h"

using namespace karvel;
using karvel::test::LocalHttpServer;
using karvel::test::programForThisPlatform;
using karvel::test::readFile;
using karvel::test::TestSigner;
using karvel::test::withElfHalf;
using karvel::test::writeFile;

namespace {

const QString kProgramPath = QStringLiteral("/webservices/karvel/karvel.dat");
// Signature lives beside the program with a .minisig suffix and is always requested first.
const QString kSignaturePath = kProgramPath + QStringLiteral(".minisig");
const QByteArray kOldProgram = "old program";
// 31 bytes repeated 5000 times make a 155,000-byte payload; it is also served alone as a file that
// is no program.
const QByteArray kNotAProgram = QByteArray("new program, version 2026.12.2 ").repeated(5000);
const QString kRunningVersion = QStringLiteral("2026.12.1");
const QString kAdvertised = QStringLiteral("2026.12.2");
// Trusted comment of a proper release: name, advertised version and the platform the release is
// built for.
const QByteArray kRelease = "karvel 2026.12.2 " + releasePlatform().toUtf8();

// The new release: a program for the platform the tests run on.
QByteArray newProgram() {
    // Each call must give the same bytes, since signatures and served files are made from separate
    // calls and must match.
    return programForThisPlatform(kNotAProgram);
}

#ifdef Q_OS_WIN
const QString kNewName = QStringLiteral("karvel.exe");
#else
const QString kNewName = QStringLiteral("karvel");
#endif

// A program folder with a stand-in for the running program, the update service, and a launcher
// and quitter that only take notes.
struct Fixture {
    // Running file gets owner read, write and execute plus group read; the successful test checks
    // the placed program carries the execute and group-read bits.
    explicit Fixture(const QString& runningName = kNewName) {
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        programDir = dir.filePath(QStringLiteral("program"));
        running = QDir(programDir).filePath(runningName);
        writeFile(running, kOldProgram);
        QFile::setPermissions(running, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup);
    }

    void publish(const QByteArray& program, const QByteArray& signature) {
        server.serve(kProgramPath, program);
        server.serve(kSignaturePath, signature);
    }

    // Runs the update to its end; the error text, or empty.
    QString update(const QString& publicKey, const QString& advertised = kAdvertised) {
        Updater::Settings settings;
        settings.programUrl = programFileUrl(server.baseUrl());
        settings.publicKey = publicKey;
        settings.runningProgram = running;
        settings.runningVersion = kRunningVersion;
        settings.advertisedVersion = advertised;
        settings.idleTimeoutMs = idleTimeoutMs;
        settings.deadlineMs = deadlineMs;
        Updater updater(
            settings,
            [this](const QString& program) {
                launched.append(program);
                // Launcher result drives the outcome: returning false makes the update end with
                // 'Failed to start' and without quitting.
                return launcherWorks;
            },
            [this] { ++quits; });
        bool ended = false;
        QString error;
        // Connected before the update starts, so a finished signal sent from within
        // UpdateWindowsApp is still caught.
        QObject::connect(&updater, &Updater::finished, [&](const QString& text) {
            error = text;
            ended = true;
        });
        updater.UpdateWindowsApp();
        // qWaitFor keeps the event loop running so the network replies and timers can fire; after
        // 60 s a fixed text stands in for the error.
        if (!QTest::qWaitFor([&] { return ended; }, 60000)) {
            return QStringLiteral("<the update did not end>");
        }
        return error;
    }

    QString program(const QString& name) const { return QDir(programDir).filePath(name); }
    // Every file of the program folder, hidden ones included.
    QStringList files() const {
        // Hidden files count so a leftover '.karvel-download-' file would show up; folders are
        // left out.
        return QDir(programDir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Temporary folder and everything in it are removed when the fixture goes away.
    QTemporaryDir dir;
    QString programDir;
    QString running;
    LocalHttpServer server;
    TestSigner signer;
    QStringList launched;
    int quits = 0;
    bool launcherWorks = true;
    int idleTimeoutMs = 5000;
    // Deadline defaults to the product's own bound, kUpdateDeadlineMs.
    int deadlineMs = kUpdateDeadlineMs;
};

}  // namespace

class TestUpdater : public QObject {
    Q_OBJECT
  private slots:
    // The reasons are pinned in English.
    void initTestCase() { installLanguage(LangEN); }
    void updates_data();
    void updates();
    void refusedDownloads_data();
    void refusedDownloads();
    void refusedPrograms_data();
    void refusedPrograms();
    void downloadEndsAtTheDeadline();
    void oldBackupCannotBeDeleted();
    void lastMoveFailsKeepsTheProgram();
    void launchFails();
    void unwritableProgram();
};

void TestUpdater::updates_data() {
    QTest::addColumn<QString>("runningName");
    // prehashed false makes the legacy kind of signature; oldBackup puts a stale backup in place
    // first, which must be replaced.
    QTest::addColumn<bool>("prehashed");
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<bool>("oldBackup");
    QTest::newRow("karvel") << kNewName << true << kRelease << false;
    QTest::newRow("legacy signature") << kNewName << false << kRelease << false;
    QTest::newRow("old backup present") << kNewName << true << kRelease << true;
    QTest::newRow("running file of another name")
        << QStringLiteral("karvel-2025.bin") << true << kRelease << false;
    QTest::newRow("running file without extension")
        << QStringLiteral("Karvel Vault") << true << kRelease << true;
}

void TestUpdater::updates() {
    QFETCH(QString, runningName);
    QFETCH(bool, prehashed);
    QFETCH(QByteArray, comment);
    QFETCH(bool, oldBackup);
    Fixture f(runningName);
    f.publish(newProgram(), f.signer.sign(newProgram(), prehashed, comment));
    const QString backup =
        f.program(QFileInfo(runningName).completeBaseName() + QStringLiteral(".bak"));
    if (oldBackup) writeFile(backup, "stale backup");

    // Update takes the signer's public key line; an empty result means it reached the launch and
    // quit.
    QCOMPARE(f.update(f.signer.publicKeyLine()), QString());

    const QString placed = f.program(kNewName);
    QCOMPARE(readFile(placed), newProgram());
    QCOMPARE(readFile(backup), kOldProgram);
    // Under another name the old program survives only as the backup, and the new one is placed as
    // kNewName.
    if (runningName != kNewName) QVERIFY(!QFile::exists(f.running));
    // The new program and the backup, and no download left under another name.
    QCOMPARE(f.files().size(), 2);
#ifndef Q_OS_WIN
    QVERIFY(QFileInfo(placed).permissions() & QFileDevice::ExeOwner);
    QVERIFY(QFileInfo(placed).permissions() & QFileDevice::ReadGroup);
#endif
    QCOMPARE(f.launched, QStringList{placed});
    QCOMPARE(f.quits, 1);
    // Order matters: signature first, then program, each requested once.
    QCOMPARE(f.server.requests(), (QStringList{kSignaturePath, kProgramPath}));
}

void TestUpdater::refusedDownloads_data() {
    QTest::addColumn<int>("programStatus");
    QTest::addColumn<int>("programBehaviour");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<int>("signatureStatus");
    // 0 publisher, 1 another key, 2 tampered comment, 3 publisher without the platform word
    QTest::addColumn<int>("signatureSource");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("advertised");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QStringList>("requests");
    // Behaviour travels as an int column and is cast back when the response is built.
    const auto answer = int(LocalHttpServer::Behaviour::Answer);
    // Messages are compared by prefix, so refused checks only that verification failed; the
    // platform row adds the full reason.
    const QString refused = Updater::verificationFailedText();
    const QStringList both{kSignaturePath, kProgramPath};
    const QStringList signatureOnly{kSignaturePath};
    QTest::newRow("good file, another key") << 200 << answer << newProgram() << 200 << 1 << true
                                            << kAdvertised << refused << signatureOnly;
    QTest::newRow("tampered trusted comment") << 200 << answer << newProgram() << 200 << 2 << true
                                              << kAdvertised << refused << signatureOnly;
    // A release for every platform is a release for none.
    QTest::newRow("comment without the platform")
        << 200 << answer << newProgram() << 200 << 3 << true << kAdvertised
        << refused +
               "its trusted comment \"karvel 2026.12.2\" names no platform; a release names "
               "the one it is built for, as in \"karvel 2026.12.2 " +
               releasePlatform() + "\"."
        << signatureOnly;
    QTest::newRow("file truncated on the server")
        << 200 << answer << newProgram().left(newProgram().size() / 2) << 200 << 0 << true
        << kAdvertised << refused << both;
    QTest::newRow("empty file") << 200 << answer << QByteArray() << 200 << 0 << true << kAdvertised
                                << refused << both;
    // Signature 404 ends the update before the program is asked for.
    QTest::newRow("unsigned") << 200 << answer << newProgram() << 404 << 0 << true << kAdvertised
                              << refused << signatureOnly;
    QTest::newRow("no publisher key built in") << 200 << answer << newProgram() << 200 << 0 << false
                                               << kAdvertised << refused << signatureOnly;
    QTest::newRow("HTTP error") << 404 << answer << newProgram() << 200 << 0 << true << kAdvertised
                                << QStringLiteral("Error transferring http://127.0.0.1:") << both;
    // A cut connection is a failed download, in the HTTP client's words or ours.
    QTest::newRow("connection cut in the middle")
        << 200 << int(LocalHttpServer::Behaviour::Truncate) << newProgram() << 200 << 0 << true
        << kAdvertised << QString() << both;
    QTest::newRow("advertised version not newer")
        << 200 << answer << newProgram() << 200 << 0 << true << kRunningVersion
        << QStringLiteral("There is no update to install: the advertised version \"2026.12.1\"")
        << QStringList();
}

void TestUpdater::refusedDownloads() {
    QFETCH(int, programStatus);
    QFETCH(int, programBehaviour);
    QFETCH(QByteArray, program);
    QFETCH(int, signatureStatus);
    QFETCH(int, signatureSource);
    QFETCH(bool, withKey);
    QFETCH(QString, advertised);
    QFETCH(QString, messageStart);
    QFETCH(QStringList, requests);
    Fixture f;
    TestSigner other;
    // The signature is always made over the whole new program.
    QByteArray signature =
        (signatureSource == 1 ? other : f.signer)
            .sign(newProgram(), true,
                  signatureSource == 3 ? QByteArray("karvel 2026.12.2") : kRelease);
    // Text of the signature file is edited after signing, so the trusted comment no longer matches
    // what was signed.
    if (signatureSource == 2) signature.replace("karvel 2026.12.2", "karvel 2026.12.3");
    f.server.serve(kProgramPath,
                   LocalHttpServer::Response{programStatus, program,
                                             LocalHttpServer::Behaviour(programBehaviour)});
    f.server.serve(kSignaturePath, LocalHttpServer::Response{signatureStatus, signature});

    const QString message = f.update(withKey ? f.signer.publicKeyLine() : QString(), advertised);

    // QVERIFY2 prints the actual message when it fails.
    QVERIFY2(!message.isEmpty() && message.startsWith(messageStart), qPrintable(message));
    // What cannot pass is found before the program file is asked for.
    QCOMPARE(f.server.requests(), requests);
    // Nothing of the download is left, and the running program is where it was, as it was.
    QCOMPARE(readFile(f.running), kOldProgram);
    // Only the untouched running file remains: no backup and no download.
    QCOMPARE(f.files(), QStringList{kNewName});
    QVERIFY(f.launched.isEmpty());
    QCOMPARE(f.quits, 0);
}

void TestUpdater::refusedPrograms_data() {
    // Each row is signed correctly with kRelease in refusedPrograms, so only the format check can
    // refuse it.
    QTest::addColumn<QByteArray>("program");  // signed by the publisher for this platform
    QTest::addColumn<QString>("reason");
    const QByteArray ours = newProgram();
    const QString notElf = QStringLiteral("it is not a program for %1 (not a runnable ELF file)")
                               .arg(releasePlatform());
    const QString otherProcessor =
        QStringLiteral("it is not a program for %1: it is built for another processor (")
            .arg(releasePlatform());
    QTest::newRow("not a program") << kNotAProgram << notElf;
    QTest::newRow("a script") << QByteArray("#!/bin/sh\nrm -rf ~\n") << notElf;
    // Offset 16 is the ELF type field, and 1 is the value the format test's object-file row
    // refuses.
    QTest::newRow("an object file") << withElfHalf(ours, 16, 1) << notElf;
    QTest::newRow("another processor") << withElfHalf(ours, 18, 0x7F7F) << otherProcessor;
    QByteArray otherWidth = ours;
    // Byte 4 is the ELF class, switched between 1 and 2 to give the other word size.
    otherWidth[4] = char(otherWidth.at(4) == 2 ? 1 : 2);
    QTest::newRow("another word size") << otherWidth << otherProcessor;
}

void TestUpdater::refusedPrograms() {
    QFETCH(QByteArray, program);
    QFETCH(QString, reason);
    Fixture f;
    f.publish(program, f.signer.sign(program, true, kRelease));
    const QString message = f.update(f.signer.publicKeyLine());
    // Reason follows the verification-failed text directly, naming the release platform.
    const QString start = Updater::verificationFailedText() + reason;
    QVERIFY2(message.startsWith(start), qPrintable(message));
    // Signed and whole, but it cannot run here: nothing is put in its place.
    QCOMPARE(readFile(f.running), kOldProgram);
    QCOMPARE(f.files(), QStringList{kNewName});
    QVERIFY(f.launched.isEmpty());
    QCOMPARE(f.quits, 0);
}

void TestUpdater::downloadEndsAtTheDeadline() {
    // Default deadline is 10 minutes, 600,000 ms.
    QCOMPARE(Updater::Settings().deadlineMs, 10 * 60 * 1000);
    // The program file starts and then stalls: the idle bound is far off, the deadline is not.
    Fixture f;
    // With a 10-minute idle bound and a 2-second deadline, only the deadline can end the stalled
    // download.
    f.idleTimeoutMs = 10 * 60 * 1000;
    f.deadlineMs = 2000;
    f.server.serve(kProgramPath,
                   LocalHttpServer::Response{200, newProgram(), LocalHttpServer::Behaviour::Stall});
    f.server.serve(kSignaturePath, f.signer.sign(newProgram(), true, kRelease));
    const QString message = f.update(f.signer.publicKeyLine());
    // Reached while the program file arrives, or on a slow machine while the signature does.
    QVERIFY2(message.contains(QStringLiteral("Timed out waiting for ") + f.server.baseUrl()),
             qPrintable(message));
    QCOMPARE(readFile(f.running), kOldProgram);
    QCOMPARE(f.files(), QStringList{kNewName});
    QVERIFY(f.launched.isEmpty());
}

void TestUpdater::oldBackupCannotBeDeleted() {
    Fixture f;
    f.publish(newProgram(), f.signer.sign(newProgram(), true, kRelease));
    // A folder with something in it cannot be removed as a file, whoever runs the test.
    QVERIFY(QDir(f.programDir).mkpath(QStringLiteral("karvel.bak/inside")));
    const QString message = f.update(f.signer.publicKeyLine());
    const QString start = QStringLiteral("Failed to delete existing karvel.bak: ");
    // Failure must come with the system's reason after the colon, so the message is longer than
    // the prefix.
    QVERIFY2(message.startsWith(start) && message.size() > start.size(), qPrintable(message));
    QCOMPARE(readFile(f.running), kOldProgram);
    QCOMPARE(f.files(), QStringList{kNewName});
    QVERIFY(f.launched.isEmpty());
}

void TestUpdater::lastMoveFailsKeepsTheProgram() {
    // The running program has another name and a folder named like the new program is in the
    // way: the download cannot take its place.
    Fixture f(QStringLiteral("karvel-old.bin"));
    // Folder named kNewName blocks the final rename of the download into place.
    QVERIFY(QDir(f.programDir).mkpath(kNewName + QStringLiteral("/inside")));
    f.publish(newProgram(), f.signer.sign(newProgram(), true, kRelease));
    const QString message = f.update(f.signer.publicKeyLine());
    // Download is kept as a hidden '.karvel-download-' file in the program folder until that
    // rename.
    const QString start = QStringLiteral("Failed to rename downloaded file ") + f.programDir +
                          QStringLiteral("/.karvel-download-");
    QVERIFY2(
        message.startsWith(start) && message.endsWith(QStringLiteral(" to ") + f.program(kNewName)),
        qPrintable(message));
    // The running program is back under its own name, and the download is gone.
    QCOMPARE(readFile(f.running), kOldProgram);
    // Running file was moved to its backup and then back; the blocking folder is not listed
    // because files() lists only files.
    QCOMPARE(f.files(), QStringList{QStringLiteral("karvel-old.bin")});
    QVERIFY(f.launched.isEmpty());

    // A running program that is not where it was said to be cannot be moved aside.
    Fixture gone;
    QVERIFY(QFile::remove(gone.running));
    gone.publish(newProgram(), gone.signer.sign(newProgram(), true, kRelease));
    QCOMPARE(gone.update(gone.signer.publicKeyLine()),
             QStringLiteral("Failed to rename the running executable to karvel.bak."));
    // Nothing is written when the first rename fails, so the folder stays empty.
    QCOMPARE(gone.files(), QStringList());
}

void TestUpdater::launchFails() {
    Fixture f;
    f.launcherWorks = false;
    f.publish(newProgram(), f.signer.sign(newProgram(), true, kRelease));
    QCOMPARE(f.update(f.signer.publicKeyLine()),
             QStringLiteral("Failed to start ") + f.program(kNewName));
    // New program stays in place after a failed launch, and the quitter is not called, so the old
    // process keeps running.
    QCOMPARE(readFile(f.program(kNewName)), newProgram());
    QCOMPARE(f.quits, 0);
}

void TestUpdater::unwritableProgram() {
    Fixture f;
    const QString folder = QFileInfo(f.running).absolutePath();
    const auto refuse = [](const QString& path) {
        // Each predicate refuses only the one path it was made with and allows every other.
        return [path](const QString& asked) { return asked != path; };
    };
    // unwritablePath returns the refused path, whether the folder or the running file; with
    // nothing refused it returns an empty string.
    QCOMPARE(Updater::unwritablePath(f.running, refuse(folder)), folder);
    QCOMPARE(Updater::unwritablePath(f.running, refuse(f.running)), f.running);
    QCOMPARE(Updater::unwritablePath(f.running, refuse(QString())), QString());
    // Temporary folder the fixture made is expected to be writable by Config::systemCanWrite.
    QCOMPARE(Updater::unwritablePath(f.running, &Config::systemCanWrite), QString());
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
