/*
 * Qt Test cases for the update page, each run against a LocalHttpServer on the loopback that
 * serves a version file and, for full runs, a signed program file. ServedApp only checks what the
 * window decides at start-up. Installation goes further: clicking update either replaces a
 * temporary program file, keeping a backup and recording a launch and a quit, or leaves it
 * untouched and records a message. The window runs its version check while it is being built, as
 * startPage shows by reading the requests right after construction. So every server entry and
 * Config change must be in place before ServedApp builds its TestApp or Installation::open() runs.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/pages/UpdatePage.h"
#include "i18n/UpdateStatus.h"
#include "platform/VersionInfo.h"
#include "tests/app/WindowHelpers.h"
#include "tests/update/LocalHttpServer.h"
#include "tests/update/ProgramFile.h"
#include "tests/update/TestSigner.h"
#include "update/ReleaseComment.h"
#include "update/Updater.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Requested once while the window is built; the page compares the latest_version found here with
// its own version.
const QString kVersionPath = QStringLiteral("/webservices/karvel/karvel.ver");
// Fetched only after the update button is clicked; its signature is served at this path plus
// ".minisig".
const QString kDataPath = QStringLiteral("/webservices/karvel/karvel.dat");

// Only the "windows" entry is written, and the text is spliced in as it is. For example,
// "9999.1.1" gives {"versions":{"windows":{"latest_version":"9999.1.1"}}}.
QByteArray versionFile(const QString& latest) {
    return R"({"versions":{"windows":{"latest_version":")" + latest.toUtf8() + "\"}}}";
}

// What a case changes about the installation or its settings.
enum class Setting { None, PlantedDownload, HttpElsewhere, ReadOnlyFolder, Packaged, NotAProgram };

QString statusLabel(TestApp& app) {
    return control<QLabel>(app, "l_karvel_044")->text();
}

// A window whose update service is the given local server (through karvel.ini).
struct ServedApp {
    // The body is served and the ini written before TestApp exists, because constructing TestApp
    // already sends the version request.
    explicit ServedApp(const QByteArray& versionBody) {
        service.serve(kVersionPath, versionBody);
        writeIni(vault, "[Update]\nBaseUrl=" + service.baseUrl().toLatin1() + "\n");
        app = std::make_unique<TestApp>(vault);
    }
    // Members are destroyed in reverse order, so app goes before the vault and server it uses.
    LocalHttpServer service;
    TestVault vault;
    std::unique_ptr<TestApp> app;
};

// Must still be in the running file after any refused or cancelled update, and must be in
// karvel.bak after a successful one.
const QByteArray kOldProgram = "the old program";

// The stand-in for the running program, alone in a folder, and the update service that publishes
// its successor; the page takes notes instead of starting a program or ending this one.
struct Installation {
    // The version file always advertises 9999.1.1, so an update is pending. programFile points the
    // page at this temporary copy, and the publisher's public key lets its signatures verify.
    Installation() {
        running = folder.filePath(QStringLiteral("karvel"));
        writeFile(running, kOldProgram);
        service.serve(kVersionPath, versionFile(QStringLiteral("9999.1.1")));
        Config& config = vault.config();
        config.updateBaseUrl = service.baseUrl();
        config.updatePublicKey = publisher.publicKeyLine();
        config.programFile = running;
    }

    // Publishes a program file and its signature with this trusted comment.
    void publish(const LocalHttpServer::Response& program, const QByteArray& comment) {
        // The signature is made over the whole body, even when the response is set to stall
        // partway through.
        service.serve(kDataPath, program);
        service.serve(kDataPath + ".minisig", publisher.sign(program.body, true, comment));
    }

    // The window, shown, with its update page taking notes.
    void open() {
        // The TestApp is built only here, after publish() and any Config changes a case makes.
        app = std::make_unique<TestApp>(vault);
        showWindow(*app);
        UpdatePage* page = app->window->updatePage();
        // The launcher reports success and only records the path; the quitter only counts.
        page->setLauncher([this](const QString& path) {
            launched.append(path);
            return true;
        });
        page->setQuitter([this] { ++quits; });
    }

    // Hidden files are included and names sorted, so any leftover download or temporary file
    // changes the list.
    QStringList files() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Declared before app, so app is destroyed first while the server, vault and folder still
    // exist.
    TestSigner publisher;
    LocalHttpServer service;  // the built-in update service
    TestVault vault;
    QTemporaryDir folder;
    QString running;
    std::unique_ptr<TestApp> app;
    QStringList launched;
    int quits = 0;
};

}  // namespace

class TestUpdatePage : public QObject {
    Q_OBJECT
  private slots:
    void startPage_data();
    void startPage();
    void unreachableServiceOpensTheLogin();
    void flagsSwitchTheStatusText();
    void updateOutcomes_data();
    void updateOutcomes();
    void cancelDuringTheDownload_data();
    void cancelDuringTheDownload();
};

void TestUpdatePage::startPage_data() {
    // The running program's own version text, used for the rows that must not count as newer.
    const QString local = GetAppVersionWindows(programVersion());
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("pending");
    QTest::newRow("newer") << versionFile(QStringLiteral("9999.1.1")) << "9999.1.1" << true;
    QTest::newRow("same") << versionFile(local) << local << false;
    // By value, part by part: the next build is newer however its number is written.
    QStringList parts = local.split(QLatin1Char('.'));
    parts.last() = QString::number(parts.last().toInt() + 1);
    const QString next = parts.join(QLatin1Char('.'));
    QTest::newRow("next build") << versionFile(next) << next << true;
    // A release-candidate suffix on an otherwise newer version does not make an update pending.
    QTest::newRow("next build's release candidate")
        << versionFile(next + "-rc1") << next + "-rc1" << false;
    QTest::newRow("older") << versionFile(QStringLiteral("1.0.0")) << "1.0.0" << false;
    // Both malformed answers leave the remote version empty and open the login page.
    QTest::newRow("member missing") << QByteArray(R"({"versions":{}})") << QString() << false;
    QTest::newRow("not JSON") << QByteArray("9999.1.1") << QString() << false;
}

void TestUpdatePage::startPage() {
    QFETCH(QByteArray, body);
    QFETCH(QString, remote);
    QFETCH(bool, pending);
    ServedApp served(body);
    TestApp& app = *served.app;
    // Exactly one request is made at start-up, and only for the version file.
    QCOMPARE(served.service.requests(), QStringList{kVersionPath});
    QCOMPARE(app.ctx.remoteVersionText, remote);
    QCOMPARE(app.ctx.updatePending, pending);
    QCOMPARE(currentPage(app),
             pending ? QStringLiteral("Tab_Update") : QStringLiteral("Tab_Login"));
    // The label must match updateStatusText for the same local, remote and pending values,
    // whichever page is shown.
    QCOMPARE(statusLabel(app), updateStatusText(app.ctx.versionText, remote, pending));
    // The update page ignores the back key.
    quint16 escape = 27;
    // FormKeyUp gets the key code directly; the page must stay the same afterwards.
    app.window->FormKeyUp(escape);
    QCOMPARE(currentPage(app),
             pending ? QStringLiteral("Tab_Update") : QStringLiteral("Tab_Login"));
}

void TestUpdatePage::unreachableServiceOpensTheLogin() {
    TestVault vault;  // its update service is 127.0.0.1:9, where nothing listens
    TestApp app(vault);
    QCOMPARE(app.ctx.remoteVersionText, QString());
    QVERIFY(!app.ctx.updatePending);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    // A failed check still opens the login page, with this fixed text ending in CRLF.
    QCOMPARE(statusLabel(app), QStringLiteral("Erro ao verificar as atualizações disponíveis\r\n"));
}

void TestUpdatePage::flagsSwitchTheStatusText() {
    ServedApp served(versionFile(QStringLiteral("9999.1.1")));
    TestApp& app = *served.app;
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
    QCOMPARE(control<QPushButton>(app, "b_cancel_update")->text(), QStringLiteral("Cancelar"));
    // After Button6 the buttons read "Cancel" and "Update", yet the status label still equals
    // updateStatusText.
    QTest::mouseClick(control<QToolButton>(app, "Button6"), Qt::LeftButton);
    QCOMPARE(statusLabel(app),
             updateStatusText(app.ctx.versionText, QStringLiteral("9999.1.1"), true));
    QCOMPARE(control<QPushButton>(app, "b_cancel_update")->text(), QStringLiteral("Cancel"));
    QCOMPARE(control<QPushButton>(app, "b_update_045")->text(), QStringLiteral("Update"));
    // Button3 brings the "Cancelar" text back, and the window stays on the update page throughout.
    QTest::mouseClick(control<QToolButton>(app, "Button3"), Qt::LeftButton);
    QCOMPARE(statusLabel(app),
             updateStatusText(app.ctx.versionText, QStringLiteral("9999.1.1"), true));
    QCOMPARE(control<QPushButton>(app, "b_cancel_update")->text(), QStringLiteral("Cancelar"));
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
}

void TestUpdatePage::updateOutcomes_data() {
    // The platform name that a valid signed comment must end with, as in "karvel VERSION
    // PLATFORM".
    const QByteArray ours = releasePlatform().toUtf8();
    const QString refused = Updater::verificationFailedText();
#ifdef Q_OS_WIN
    // The executable format named in the message for a signed file that is not a program.
    const QString container = QStringLiteral("PE");
#else
    const QString container = QStringLiteral("ELF");
#endif
    QTest::addColumn<QByteArray>("comment");  // the trusted comment the publisher signed
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("message");  // what the update button says; empty: it installs
    QTest::newRow("newer signed release")
        << "karvel 9999.1.1 " + ours << int(Setting::None) << QString();
    // Nobody but Karvel chooses where its download goes.
    QTest::newRow("file planted at the old temporary path")
        << "karvel 9999.1.1 " + ours << int(Setting::PlantedDownload) << QString();
    // The version in the signed comment must equal the advertised one; an older signed version is
    // refused even with a valid signature.
    QTest::newRow("older signed release advertised as newer")
        << "karvel 2001.1.1 " + ours << int(Setting::None)
        << refused + "está assinada como versão 2001.1.1, mas a versão anunciada é 9999.1.1.";
    QTest::newRow("release for another platform")
        << QByteArray("karvel 9999.1.1 plan9-mips") << int(Setting::None)
        << refused + "está assinada para plan9-mips, e este programa corre em " + ours + ".";
    // 9999.1.10 is refused against 9999.1.1, so the match is exact, not a prefix.
    QTest::newRow("comment naming another version")
        << "karvel 9999.1.10 " + ours << int(Setting::None)
        << refused + "está assinada como versão 9999.1.10, mas a versão anunciada é 9999.1.1.";
    QTest::newRow("comment naming no release")
        << QByteArray("timestamp:1700000000\tfile:karvel.dat") << int(Setting::None)
        << refused +
               "o seu comentário assinado \"timestamp:1700000000\tfile:karvel.dat\" não indica "
               "uma versão na forma \"karvel VERSÃO PLATAFORMA\".";
    QTest::newRow("comment without the platform")
        << QByteArray("karvel 9999.1.1") << int(Setting::None)
        << refused +
               "o seu comentário assinado \"karvel 9999.1.1\" não indica a plataforma; uma versão "
               "indica aquela para que foi feita, como em \"karvel 9999.1.1 " +
               ours + "\".";
    QTest::newRow("signed, but not a program for this platform")
        << "karvel 9999.1.1 " + ours << int(Setting::NotAProgram)
        << refused + "não é um programa para " + ours + " (não é um ficheiro " + container +
               " executável).";
    // Ignored like any invalid setting: the built-in service says there is nothing newer.
    QTest::newRow("http base URL of another machine")
        << "karvel 9999.1.1 " + ours << int(Setting::HttpElsewhere) << QString();
    // Replaced in updateOutcomes by updateBlockedText for the folder's absolute path, which is
    // known only once the folder exists.
    QTest::newRow("program folder not writable")
        << "karvel 9999.1.1 " + ours << int(Setting::ReadOnlyFolder)
        << QStringLiteral("(names the folder, made below)");
    QTest::newRow("build for a package manager")
        << "karvel 9999.1.1 " + ours << int(Setting::Packaged)
        << updateBlockedText(true, QString());
}

void TestUpdatePage::updateOutcomes() {
    QFETCH(QByteArray, comment);
    QFETCH(int, setting);
    QFETCH(QString, message);
    // NotAProgram serves 16000 bytes of repeated text (16 characters times 1000); every other case
    // serves the text wrapped as an executable for this platform.
    const QByteArray newProgram = Setting(setting) == Setting::NotAProgram
                                      ? QByteArray("the new program ").repeated(1000)
                                      : programForThisPlatform("the new program ");
    const QString newer = QStringLiteral("9999.1.1");
    Installation copy;
    copy.publish({200, newProgram}, comment);
    LocalHttpServer& service = copy.service;
    LocalHttpServer elsewhere;
    TestVault& vault = copy.vault;
    Config& config = vault.config();
    // The name a download would get in the configured temporary folder. The PlantedDownload case
    // writes a file there first and expects it unchanged after a successful update.
    const QString planted = QDir(config.tempFolder).filePath(QStringLiteral("karvel.dat"));
    switch (Setting(setting)) {
        case Setting::PlantedDownload:
            writeFile(planted, "a program planted by another account");
            break;
        case Setting::HttpElsewhere:
            // Connecting to 0.0.0.0 reaches this machine, so a mistake stays on the loopback.
            elsewhere.serve(kVersionPath, versionFile(newer));
            elsewhere.serve(kDataPath, "another program");
            // The built-in service reports the local version, so only the ignored BaseUrl could
            // have offered an update.
            service.serve(kVersionPath, versionFile(GetAppVersionWindows(programVersion())));
            writeIni(vault, "[Update]\nBaseUrl=http://0.0.0.0:" +
                                elsewhere.baseUrl().section(':', -1).toLatin1() + "\n");
            break;
        case Setting::ReadOnlyFolder:
            // Only the program folder is reported as not writable, compared by absolute path;
            // every other path, the temporary folder included, stays writable.
            config.canWrite = [dir = copy.folder.path()](const QString& path) {
                return QFileInfo(path).absoluteFilePath() != QFileInfo(dir).absoluteFilePath();
            };
            message = updateBlockedText(false, QFileInfo(copy.folder.path()).absoluteFilePath());
            break;
        case Setting::Packaged:
            config.packaged = true;
            break;
        case Setting::NotAProgram:
        case Setting::None:
            break;
    }
    // Blocked cases show their reason before any click, and must not fetch the program file.
    const bool blocked =
        Setting(setting) == Setting::ReadOnlyFolder || Setting(setting) == Setting::Packaged;

    copy.open();
    TestApp& app = *copy.app;
    auto* continueButton = control<QPushButton>(app, "b_continue_047");
    QCOMPARE(continueButton->text(), QStringLiteral("Continuar sem atualizar"));
    QCOMPARE(control<QPushButton>(app, "b_update_045")->text(), QStringLiteral("Atualizar"));

    if (Setting(setting) == Setting::HttpElsewhere) {
        // The http BaseUrl is never contacted; the built-in service answers the one version
        // request, and with nothing newer the login page opens.
        QCOMPARE(elsewhere.requests(), QStringList());
        QCOMPARE(service.requests(), QStringList{kVersionPath});
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    } else {
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
        // Where the update cannot be made, the page says why and offers the way on at once.
        QCOMPARE(continueButton->isVisible(), blocked);
        QCOMPARE(control<QLabel>(app, "l_update_blocked")->isVisible(), blocked);
        if (blocked) QCOMPARE(control<QLabel>(app, "l_update_blocked")->text(), message);

        QTest::mouseClick(control<QPushButton>(app, "b_update_045"), Qt::LeftButton);
        // Waits up to 30 seconds for whichever ending comes first: a quit after installing, or a
        // message after refusing.
        QTRY_VERIFY_WITH_TIMEOUT(copy.quits > 0 || !app.dialogs.messages.isEmpty(), 30000);

        if (message.isEmpty()) {
            QCOMPARE(app.dialogs.messages, QStringList());
            // On success the file at the same path holds the new bytes, the old bytes are in
            // karvel.bak, and nothing else remains in the folder.
            QCOMPARE(readFile(copy.running), newProgram);
            QCOMPARE(readFile(copy.folder.filePath(QStringLiteral("karvel.bak"))), kOldProgram);
            QCOMPARE(copy.files(), (QStringList{"karvel", "karvel.bak"}));
            // The new program is started once at the running path, and only then does the page
            // quit once.
            QCOMPARE(copy.launched, QStringList{copy.running});
            QCOMPARE(copy.quits, 1);
            if (Setting(setting) == Setting::PlantedDownload) {
                QCOMPARE(readFile(planted), QByteArray("a program planted by another account"));
            }
            return;
        }
        QCOMPARE(app.dialogs.messages, QStringList{message});
        // A copy that cannot update itself asks the service for nothing more.
        if (blocked) QCOMPARE(service.requests(), QStringList{kVersionPath});
        // A refusal starts nothing and quits nothing, and the page stays put until the continue
        // button leads on to the login page.
        QVERIFY(copy.launched.isEmpty());
        QCOMPARE(copy.quits, 0);
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
        QVERIFY(continueButton->isVisible());
        QTest::mouseClick(continueButton, Qt::LeftButton);
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    }
    // Refused: the program and its folder are exactly as they were.
    QCOMPARE(readFile(copy.running), kOldProgram);
    QCOMPARE(copy.files(), QStringList{"karvel"});
}

void TestUpdatePage::cancelDuringTheDownload_data() {
    QTest::addColumn<bool>("byLock");  // else the cancel button
    QTest::newRow("cancel button") << false;
    QTest::newRow("lock") << true;
}

void TestUpdatePage::cancelDuringTheDownload() {
    QFETCH(bool, byLock);
    Installation copy;
    // Half of the program file arrives, then nothing more for as long as the test runs.
    copy.publish({200, programForThisPlatform(QByteArray("the new program ").repeated(20000)),
                  LocalHttpServer::Behaviour::Stall},
                 "karvel 9999.1.1 " + releasePlatform().toUtf8());
    copy.open();
    TestApp& app = *copy.app;
    auto* update = control<QPushButton>(app, "b_update_045");
    auto* cancel = control<QPushButton>(app, "b_cancel_update");
    auto* continueButton = control<QPushButton>(app, "b_continue_047");
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
    // The cancel button is shown only while an update runs.
    QVERIFY(!cancel->isVisible());

    QTest::mouseClick(update, Qt::LeftButton);
    // The click has come back while the download goes on: the window keeps taking input.
    QVERIFY(cancel->isVisible());
    // Update stays disabled while the download runs, so a second download cannot start.
    QVERIFY(!update->isEnabled());
    // Part of the program file has arrived (the download's file has no name in the folder).
    auto* progress = control<QProgressBar>(app, "pb_update");
    QVERIFY(progress->isVisible());
    // Waits for the first bytes. Because the server stalls, the value must then stay below the
    // maximum.
    QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 30000);
    QVERIFY(progress->value() < progress->maximum());

    if (byLock) {
        // Deactivating the window and then firing the idle timer locks it, which moves to the
        // login page and must also end the download.
        app.window->FormDeactivate();
        app.window->Timer_IdleTimer();
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    } else {
        QTest::mouseClick(cancel, Qt::LeftButton);
    }

    // The update has ended: nothing was left behind, and the program is where and as it was.
    // (isHidden: after the lock the whole page is out of sight.)
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isHidden(), 30000);
    QVERIFY(progress->isHidden());
    // Only the original file remains, so the partial download left no named file behind.
    QCOMPARE(copy.files(), QStringList{"karvel"});
    QCOMPARE(readFile(copy.running), kOldProgram);
    QVERIFY(copy.launched.isEmpty());
    QCOMPARE(copy.quits, 0);
    QCOMPARE(app.dialogs.messages, QStringList());
    // After the lock the update page is out of sight, so its buttons are checked only in the
    // cancel-button case.
    if (byLock) return;
    // A cancelled update can be started again, and continuing without it still leads to the login
    // page.
    QVERIFY(update->isEnabled());
    QVERIFY(continueButton->isVisible());
    QTest::mouseClick(continueButton, Qt::LeftButton);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
}

// The moc include below is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUpdatePage)
#include "test_update_page.moc"
