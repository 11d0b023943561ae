#include <QDir>
#include <QFileInfo>
#include <QLabel>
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

const QString kVersionPath = QStringLiteral("/webservices/karvel/karvel.ver");

QByteArray versionFile(const QString& latest) {
    return R"({"versions":{"windows":{"latest_version":")" + latest.toUtf8() + "\"}}}";
}

// What a case changes about the installation or its settings.
enum class Setting { None, PlantedDownload, HttpElsewhere, ReadOnlyFolder, Packaged };

QString statusLabel(TestApp& app) {
    return control<QLabel>(app, "l_karvel_044")->text();
}

// A window whose update service is the given local server (through karvel.ini).
struct ServedApp {
    explicit ServedApp(const QByteArray& versionBody) {
        service.serve(kVersionPath, versionBody);
        writeIni(vault, "[Update]\nBaseUrl=" + service.baseUrl().toLatin1() + "\n");
        app = std::make_unique<TestApp>(vault);
    }
    LocalHttpServer service;
    TestVault vault;
    std::unique_ptr<TestApp> app;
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
};

void TestUpdatePage::startPage_data() {
    const QString local = GetAppVersionWindows(programVersion());
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<bool>("pending");
    QTest::newRow("newer") << versionFile(QStringLiteral("9999.1.1")) << "9999.1.1" << true;
    QTest::newRow("same") << versionFile(local) << local << false;
    // Text order: a longer text with the same start sorts after, whatever its value.
    QTest::newRow("same with a digit more") << versionFile(local + "0") << local + "0" << true;
    QTest::newRow("older") << versionFile(QStringLiteral("1.0.0")) << "1.0.0" << false;
    QTest::newRow("member missing") << QByteArray(R"({"versions":{}})") << QString() << false;
    QTest::newRow("not JSON") << QByteArray("9999.1.1") << QString() << false;
}

void TestUpdatePage::startPage() {
    QFETCH(QByteArray, body);
    QFETCH(QString, remote);
    QFETCH(bool, pending);
    ServedApp served(body);
    TestApp& app = *served.app;
    QCOMPARE(served.service.requests(), QStringList{kVersionPath});
    QCOMPARE(app.ctx.remoteVersionText, remote);
    QCOMPARE(app.ctx.updatePending, pending);
    QCOMPARE(currentPage(app),
             pending ? QStringLiteral("Tab_Update") : QStringLiteral("Tab_Login"));
    QCOMPARE(statusLabel(app), updateStatusText(LangPT, app.ctx.versionText, remote, pending));
    // The update page ignores the back key.
    quint16 escape = 27;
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
    QCOMPARE(statusLabel(app), QStringLiteral("Erro ao verificar as atualizações disponíveis\r\n"));
}

void TestUpdatePage::flagsSwitchTheStatusText() {
    ServedApp served(versionFile(QStringLiteral("9999.1.1")));
    TestApp& app = *served.app;
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
    QTest::mouseClick(control<QToolButton>(app, "Button6"), Qt::LeftButton);
    QCOMPARE(statusLabel(app),
             updateStatusText(LangEN, app.ctx.versionText, QStringLiteral("9999.1.1"), true));
    QCOMPARE(control<QPushButton>(app, "b_update_045")->text(),
             app.ctx.translations.text(45, LangEN));
    QTest::mouseClick(control<QToolButton>(app, "Button3"), Qt::LeftButton);
    QCOMPARE(statusLabel(app),
             updateStatusText(LangPT, app.ctx.versionText, QStringLiteral("9999.1.1"), true));
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
}

void TestUpdatePage::updateOutcomes_data() {
    const QByteArray ours = releasePlatform().toUtf8();
    const QString refused = Updater::verificationFailedText();
    QTest::addColumn<QByteArray>("comment");  // the trusted comment the publisher signed
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("message");  // what the update button says; empty: it installs
    QTest::newRow("newer signed release")
        << "karvel 9999.1.1 " + ours << int(Setting::None) << QString();
    // Nobody but Karvel chooses where its download goes.
    QTest::newRow("file planted at the old temporary path")
        << "karvel 9999.1.1 " + ours << int(Setting::PlantedDownload) << QString();
    QTest::newRow("older signed release advertised as newer")
        << "karvel 2001.1.1 " + ours << int(Setting::None)
        << refused + "it is signed as version 2001.1.1, but version 9999.1.1 is advertised.";
    QTest::newRow("release for another platform")
        << QByteArray("karvel 9999.1.1 plan9-mips") << int(Setting::None)
        << refused + "it is signed for plan9-mips, and this program runs on " + ours + ".";
    QTest::newRow("comment naming another version")
        << "karvel 9999.1.10 " + ours << int(Setting::None)
        << refused + "it is signed as version 9999.1.10, but version 9999.1.1 is advertised.";
    QTest::newRow("comment naming no release")
        << QByteArray("timestamp:1700000000\tfile:karvel.dat") << int(Setting::None)
        << refused +
               "its trusted comment \"timestamp:1700000000\tfile:karvel.dat\" does not name a "
               "release in the form \"karvel VERSION [PLATFORM]\".";
    // Ignored like any invalid setting: the built-in service says there is nothing newer.
    QTest::newRow("http base URL of another machine")
        << "karvel 9999.1.1 " + ours << int(Setting::HttpElsewhere) << QString();
    QTest::newRow("program folder not writable")
        << "karvel 9999.1.1 " + ours << int(Setting::ReadOnlyFolder)
        << QStringLiteral("(names the folder, made below)");
    QTest::newRow("build for a package manager")
        << "karvel 9999.1.1 " + ours << int(Setting::Packaged)
        << updateBlockedText(LangPT, true, QString());
}

void TestUpdatePage::updateOutcomes() {
    QFETCH(QByteArray, comment);
    QFETCH(int, setting);
    QFETCH(QString, message);
    const QByteArray oldProgram = "the old program";
    const QByteArray newProgram = QByteArray("the new program ").repeated(1000);
    const QString newer = QStringLiteral("9999.1.1");
    const QString kDataPath = QStringLiteral("/webservices/karvel/karvel.dat");
    TestSigner publisher;
    LocalHttpServer service;  // the built-in update service
    LocalHttpServer elsewhere;
    service.serve(kVersionPath, versionFile(newer));
    service.serve(kDataPath, newProgram);
    service.serve(kDataPath + ".minisig", publisher.sign(newProgram, true, comment));

    TestVault vault;
    QTemporaryDir folder;
    const QString running = folder.filePath(QStringLiteral("karvel"));
    writeFile(running, oldProgram);
    Config& config = vault.config();
    config.updateBaseUrl = service.baseUrl();
    config.updatePublicKey = publisher.publicKeyLine();
    config.programFile = running;
    const QString planted = QDir(config.tempFolder).filePath(QStringLiteral("karvel.dat"));
    switch (Setting(setting)) {
        case Setting::PlantedDownload:
            writeFile(planted, "a program planted by another account");
            break;
        case Setting::HttpElsewhere:
            // Connecting to 0.0.0.0 reaches this machine, so a mistake stays on the loopback.
            elsewhere.serve(kVersionPath, versionFile(newer));
            elsewhere.serve(kDataPath, "another program");
            service.serve(kVersionPath, versionFile(GetAppVersionWindows(programVersion())));
            writeIni(vault, "[Update]\nBaseUrl=http://0.0.0.0:" +
                                elsewhere.baseUrl().section(':', -1).toLatin1() + "\n");
            break;
        case Setting::ReadOnlyFolder:
            config.canWrite = [dir = folder.path()](const QString& path) {
                return QFileInfo(path).absoluteFilePath() != QFileInfo(dir).absoluteFilePath();
            };
            message = updateBlockedText(LangPT, false, QFileInfo(folder.path()).absoluteFilePath());
            break;
        case Setting::Packaged:
            config.packaged = true;
            break;
        case Setting::None:
            break;
    }
    const bool blocked =
        Setting(setting) == Setting::ReadOnlyFolder || Setting(setting) == Setting::Packaged;

    TestApp app(vault);
    showWindow(app);
    UpdatePage* page = app.window->updatePage();
    QStringList launched;
    int quits = 0;
    page->setLauncher([&launched](const QString& path) {
        launched.append(path);
        return true;
    });
    page->setQuitter([&quits] { ++quits; });
    auto* continueButton = control<QPushButton>(app, "b_continue_047");
    QCOMPARE(continueButton->text(), QStringLiteral("Continuar sem atualizar"));
    QCOMPARE(control<QPushButton>(app, "b_update_045")->text(), QStringLiteral("Atualizar"));
    const auto folderFiles = [&folder] {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };

    if (Setting(setting) == Setting::HttpElsewhere) {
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

        if (message.isEmpty()) {
            QCOMPARE(app.dialogs.messages, QStringList());
            QCOMPARE(readFile(running), newProgram);
            QCOMPARE(readFile(folder.filePath(QStringLiteral("karvel.bak"))), oldProgram);
            QCOMPARE(folderFiles(), (QStringList{"karvel", "karvel.bak"}));
            QCOMPARE(launched, QStringList{running});
            QCOMPARE(quits, 1);
            if (Setting(setting) == Setting::PlantedDownload) {
                QCOMPARE(readFile(planted), QByteArray("a program planted by another account"));
            }
            return;
        }
        QCOMPARE(app.dialogs.messages, QStringList{message});
        // A copy that cannot update itself asks the service for nothing more.
        if (blocked) QCOMPARE(service.requests(), QStringList{kVersionPath});
        QVERIFY(launched.isEmpty());
        QCOMPARE(quits, 0);
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
        QVERIFY(continueButton->isVisible());
        QTest::mouseClick(continueButton, Qt::LeftButton);
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    }
    // Refused: the program and its folder are exactly as they were.
    QCOMPARE(readFile(running), oldProgram);
    QCOMPARE(folderFiles(), QStringList{"karvel"});
}

QTEST_MAIN(TestUpdatePage)
#include "test_update_page.moc"
