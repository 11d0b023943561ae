#include <QDir>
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
#include "tests/update/TestSigner.h"
#include "update/Updater.h"

using namespace karvel;
using namespace karvel::test;

namespace {

const QString kVersionPath = QStringLiteral("/webservices/karvel/karvel.ver");

QByteArray versionFile(const QString& latest) {
    return R"({"versions":{"windows":{"latest_version":")" + latest.toUtf8() + "\"}}}";
}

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
    void updateButton_data();
    void updateButton();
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

void TestUpdatePage::updateButton_data() {
    QTest::addColumn<bool>("goodSignature");
    QTest::newRow("signed by the publisher") << true;
    QTest::newRow("signed by someone else") << false;
}

void TestUpdatePage::updateButton() {
    QFETCH(bool, goodSignature);
    ServedApp served(versionFile(QStringLiteral("9999.1.1")));
    TestApp& app = *served.app;
    TestSigner publisher;
    TestSigner someoneElse;
    const QByteArray program = "the new program";
    served.service.serve(QStringLiteral("/webservices/karvel/karvel.dat"), program);
    served.service.serve(QStringLiteral("/webservices/karvel/karvel.dat.minisig"),
                         (goodSignature ? publisher : someoneElse).sign(program));
    app.ctx.config.updatePublicKey = publisher.publicKeyLine();

    // A stand-in for the running program, and a launcher and quitter that only take notes.
    QTemporaryDir folder;
    const QString running = folder.filePath(QStringLiteral("karvel"));
    {
        QFile file(running);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the old program");
    }
    UpdatePage* page = app.window->updatePage();
    page->setRunningProgram(running);
    QStringList launched;
    int quits = 0;
    page->setLauncher([&launched](const QString& path) {
        launched.append(path);
        return true;
    });
    page->setQuitter([&quits] { ++quits; });

    QTest::mouseClick(control<QPushButton>(app, "b_update_045"), Qt::LeftButton);

    if (goodSignature) {
        QCOMPARE(app.dialogs.messages, QStringList());
        QCOMPARE(launched, QStringList{running});
        QCOMPARE(quits, 1);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("karvel.bak"))));
    } else {
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY(app.dialogs.messages[0].startsWith(Updater::verificationFailedText()));
        QVERIFY(launched.isEmpty());
        QCOMPARE(quits, 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"karvel"});
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));
    }
    QVERIFY(!QFile::exists(QDir(app.ctx.config.tempFolder).filePath(QStringLiteral("karvel.dat"))));
}

QTEST_MAIN(TestUpdatePage)
#include "test_update_page.moc"
