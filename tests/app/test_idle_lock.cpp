#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "tests/app/WindowHelpers.h"
#include "tests/update/LocalHttpServer.h"

using namespace karvel;
using namespace karvel::test;

class TestIdleLock : public QObject {
    Q_OBJECT
  private slots:
    void countFollowsActivation();
    void lockAndReturn_data();
    void lockAndReturn();
    void lockOnTheUpdatePageBeforeAnyLogin();
};

void TestIdleLock::countFollowsActivation() {
    TestVault vault;
    TestApp app(vault);
    QTimer* timer = app.window->idleTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("Timer_Idle"));
    QCOMPARE(timer->interval(), app.ctx.config.idleLockMs);
    QCOMPARE(app.ctx.config.idleLockMs, 60000);
    QVERIFY(!timer->isActive());

    app.window->FormDeactivate();
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() > timer->interval() - 5000);
    // Coming back within the minute cancels the lock; leaving again starts a fresh count.
    app.window->FormActivate();
    QVERIFY(!timer->isActive());
    app.window->FormDeactivate();
    QVERIFY(timer->isActive());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));

    // The tick switches the lock off: it fires once per stay in the background.
    app.window->Timer_IdleTimer();
    QVERIFY(!timer->isActive());
}

void TestIdleLock::lockAndReturn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("help");  // 0: none; else the help icon asked for on that page
    QTest::addColumn<QString>("returnsTo");
    for (const char* page : {"Tab_Main", "Tab_Edit", "Tab_Sync", "Tab_Debug", "Tab_SQL"}) {
        QTest::addRow("%s", page) << page << 0 << page;
    }
    QTest::newRow("help asked on Tab_Main") << "Tab_Main" << 4 << "Tab_Main";
    QTest::newRow("help asked on Tab_Sync") << "Tab_Sync" << 2 << "Tab_Sync";
}

void TestIdleLock::lockAndReturn() {
    QFETCH(QString, page);
    QFETCH(int, help);
    QFETCH(QString, returnsTo);
    TestVault vault;
    makeVault(vault, 1);
    TestApp app(vault);
    app.login(kPassword);
    showPage(app, page);
    if (help) {
        app.window->showHelp(help);
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    }
    auto* password1 = control<QLineEdit>(app, "v_password_1");
    auto* password2 = control<QLineEdit>(app, "v_password_2");
    password2->setText(QStringLiteral("left over"));

    app.window->FormDeactivate();
    app.window->Timer_IdleTimer();

    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(password1->text(), QString());
    QCOMPARE(password2->text(), QString());
    QVERIFY(!app.window->idleTimer()->isActive());
    // Locked, not logged out: the vault stays open and the master password stays in memory.
    QVERIFY(app.ctx.db.isOpen());
    QCOMPARE(app.ctx.globalPassword, kPassword);
    QCOMPARE(app.window->lastTab()->objectName(), returnsTo);

    app.login(kPassword);
    QCOMPARE(currentPage(app), returnsTo);
    QCOMPARE(app.dialogs.messages, QStringList());
}

void TestIdleLock::lockOnTheUpdatePageBeforeAnyLogin() {
    LocalHttpServer service;
    service.serve(QStringLiteral("/webservices/karvel/karvel.ver"),
                  R"({"versions":{"windows":{"latest_version":"9999.1.1"}}})");
    TestVault vault;
    makeVault(vault, 1);
    writeIni(vault, "[Update]\nBaseUrl=" + service.baseUrl().toLatin1() + "\n");
    TestApp app(vault);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Update"));

    app.window->FormDeactivate();
    app.window->Timer_IdleTimer();
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(app.window->lastTab()->objectName(), QStringLiteral("Tab_Update"));
    QVERIFY(!app.ctx.db.isOpen());
    // Nothing was open yet, so this is the run's first login.
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    QVERIFY(app.ctx.db.isOpen());
}

QTEST_MAIN(TestIdleLock)
#include "test_idle_lock.moc"
