// The window locks after a minute in the background, after a while without input, when the desktop
// says over D-Bus that the session locks or the machine sleeps, and at "Lock now". The D-Bus cases
// run against two private buses that this test starts (a session-type daemon in the system bus's
// role), with a fake logind and fake screen savers on them.
#include <poll.h>
#include <unistd.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <memory>
#include <thread>

#include "app/InactivityWatch.h"
#include "app/LongWork.h"
#include "app/SessionWatcher.h"
#include "tests/app/WindowHelpers.h"
#include "tests/update/LocalHttpServer.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// GetSessionByPID returns this path, the session signals are emitted on it, and lockCases checks
// that the watcher ends up holding it.
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_3test");

// logind's manager as far as the window uses it. Each delay inhibitor handed out is the write end
// of a pipe: its read end sees the hang-up once every copy of the write end is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
  public:
    // Only the last pipe's read end can still be open; Inhibit closes each earlier one.
    ~FakeLogind() override {
        if (readEnd >= 0) ::close(readEnd);
    }
    // The arguments of the latest Inhibit call.
    QStringList inhibitArguments;
    // Counts Inhibit calls over the whole run, because one fake serves every test function; tests
    // therefore compare against a value taken before they start.
    int inhibits = 0;
    int readEnd = -1;  // of the last inhibitor handed out
    // The pid passed to the latest GetSessionByPID.
    uint askedPid = 0;

  public slots:
    // ExportAllSlots exports each public slot under the slot's own name, so these names must match
    // logind's member names exactly.
    QDBusObjectPath GetSessionByPID(uint pid) {
        askedPid = pid;
        return QDBusObjectPath(kSessionPath);
    }
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        inhibitArguments = {what, who, why, mode};
        ++inhibits;
        int ends[2];
        if (::pipe(ends) != 0) qFatal("no pipe");
        // Only the newest inhibitor stays observable; closing the older read end keeps descriptors
        // from piling up across tests.
        if (readEnd >= 0) ::close(readEnd);
        readEnd = ends[0];
        const QDBusUnixFileDescriptor handedOut(ends[1]);  // a copy of its own
        ::close(ends[1]);
        // The local write end is closed above, so the read end hangs up only after the window
        // closes its received copy.
        return handedOut;
    }
};

// A zero timeout makes poll return at once. A live writer with no data gives 0 and so false;
// POLLHUP appears only once no write end is left.
bool inhibitorReleased(int readEnd) {
    pollfd p{readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

// A dbus-daemon child process; its address, or empty when it did not start.
QString startBus(QProcess& daemon, const QString& program) {
    // --print-address writes the bus address as the first line of stdout. --nofork keeps the
    // daemon as this QProcess child, so terminate reaches it. --session gives both buses the
    // session configuration.
    daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--print-address"),
                           QStringLiteral("--nofork")});
    if (!daemon.waitForStarted(30000)) return {};
    // Waits, up to 30 s for each chunk, until a whole line is buffered. A daemon that never prints
    // gives an empty address.
    while (!daemon.canReadLine()) {
        if (!daemon.waitForReadyRead(30000)) return {};
    }
    return QString::fromUtf8(daemon.readLine()).trimmed();
}

void emitOnBus(QDBusConnection bus, const QString& path, const QString& interface,
               const QString& member, const QVariantList& arguments) {
    // A signal has no destination; the bus delivers it to every connection with a matching rule,
    // which is why the tests call settleWindowBuses before emitting.
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, member);
    signal.setArguments(arguments);
    if (!bus.send(signal)) qFatal("cannot send %s", qPrintable(member));
}

// Once a blocking call on the window's own connections has returned, the bus has every match rule
// that the window asked for before it.
void settleWindowBuses() {
    // Only the blocking round trip matters here, not the answer.
    for (QDBusConnection bus : {QDBusConnection::systemBus(), QDBusConnection::sessionBus()}) {
        (void)bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
}

void pressCtrlL(TestApp& app) {
    // Sends the shortcut where a real key press would arrive, the focused enabled widget, and
    // falls back to the window when there is none.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->isEnabled() ? focus : app.window.get(), Qt::Key_L,
                    Qt::ControlModifier);
}

void makeActive(TestApp& app) {
    // Only the Ctrl+L cases and lockNowOnlyOnAnOpenVault need an active window; the other cases
    // run without showing it.
    showWindow(app);
    app.window->activateWindow();
    if (!QTest::qWaitForWindowActive(app.window.get())) qFatal("the window does not activate");
}

// Long work that runs until released; released at the latest when it goes, before the window.
struct HeldWork {
    explicit HeldWork(TestApp& app) {
        // The function polls release every 5 ms and then ends with an empty Finish. In lockCases,
        // work is declared after app, so it is destroyed first.
        app.window->navigator().longWork().start(QStringLiteral("held"), [this](const auto&) {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return LongWork::Finish();
        });
    }
    ~HeldWork() { release = true; }
    std::atomic<bool> release{false};
};

}  // namespace

// QtTest runs initTestCase before every other slot and cleanupTestCase after them, whatever their
// place in this list, so the buses exist before the first case.
class TestIdleLock : public QObject {
    Q_OBJECT
  private slots:
    void countFollowsActivation();
    void lockAndReturn_data();
    void lockAndReturn();
    void lockOnTheUpdatePageBeforeAnyLogin();
    void initTestCase();
    void cleanupTestCase();
    void lockCases_data();
    void lockCases();
    void sleepWaitsForTheLock();
    void inputRestartsTheInactivityCount();
    void inactivityIntervalFromIni_data();
    void inactivityIntervalFromIni();
    void lockNowOnlyOnAnOpenVault();

  private:
    // Skips a D-Bus case when the machine has no dbus-daemon; fails when it has one that did not
    // come up.
    bool needBuses();

    // A daemon started with the session configuration that stands in the system bus's role.
    QProcess systemDaemon_;
    QProcess sessionDaemon_;
    // True when no dbus-daemon is found; only the D-Bus cases skip, and the others still run.
    bool noDaemon_ = false;
    QString busProblem_;  // empty when both buses and the fakes are up
    // Kept for the whole run because it stays registered on fake-system until cleanupTestCase.
    std::unique_ptr<FakeLogind> logind_;
};

void TestIdleLock::initTestCase() {
    // Before anything in this process touches D-Bus: libdbus reads the bus addresses once.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // Returning early leaves the bus addresses unset, and needBuses skips.
    if (program.isEmpty()) {
        noDaemon_ = true;
        return;
    }
    const QString system = startBus(systemDaemon_, program);
    const QString session = startBus(sessionDaemon_, program);
    if (system.isEmpty() || session.isEmpty()) {
        busProblem_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.toUtf8());

    // Named connections of their own, so the fakes answer on connections other than the window's
    // default ones; the tests look them up again by these names.
    QDBusConnection fakeSystem =
        QDBusConnection::connectToBus(system, QStringLiteral("fake-system"));
    QDBusConnection fakeSession =
        QDBusConnection::connectToBus(session, QStringLiteral("fake-session"));
    logind_ = std::make_unique<FakeLogind>();
    // Both screen-saver names are owned but export no object; the screen-saver cases only emit
    // signals on fake-session.
    const bool up =
        fakeSystem.registerService(kLogind) &&
        fakeSystem.registerObject(kLogindPath, logind_.get(), QDBusConnection::ExportAllSlots) &&
        fakeSession.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
        fakeSession.registerService(QStringLiteral("org.gnome.ScreenSaver"));
    if (!up) busProblem_ = QStringLiteral("the fake services did not register");
}

void TestIdleLock::cleanupTestCase() {
    // The fake connections are dropped before their daemons are stopped.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-system"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-session"));
    for (QProcess* daemon : {&systemDaemon_, &sessionDaemon_}) {
        daemon->terminate();
        daemon->waitForFinished(30000);
    }
}

bool TestIdleLock::needBuses() {
    if (noDaemon_) {
        // qSkip only records the skip; the caller must return at once on false.
        QTest::qSkip("dbus-daemon is not installed", __FILE__, __LINE__);
        return false;
    }
    if (!busProblem_.isEmpty()) {
        // Likewise, qFail only records; the caller returns on false.
        QTest::qFail(qPrintable(busProblem_), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// trigger is a D-Bus member or service name, "inactivity", the button's object name, or "Ctrl+L".
// page is where the lock happens and where the next login must return. duringWork holds long work
// during the lock.
void TestIdleLock::lockCases_data() {
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("duringWork");
    QTest::newRow("no input") << "inactivity"
                              << "Tab_Sync" << false;
    QTest::newRow("logind Lock") << "Lock"
                                 << "Tab_Edit" << false;
    QTest::newRow("logind LockedHint") << "LockedHint"
                                       << "Tab_Debug" << false;
    QTest::newRow("logind PrepareForSleep") << "PrepareForSleep"
                                            << "Tab_Main" << false;
    QTest::newRow("freedesktop screen saver") << "org.freedesktop.ScreenSaver"
                                              << "Tab_SQL" << false;
    QTest::newRow("GNOME screen saver") << "org.gnome.ScreenSaver"
                                        << "Tab_Main" << false;
    QTest::newRow("Lock now button") << "b_lock_now"
                                     << "Tab_Main" << false;
    QTest::newRow("Ctrl+L") << "Ctrl+L"
                            << "Tab_Edit" << false;
    QTest::newRow("Ctrl+L during long work") << "Ctrl+L"
                                             << "Tab_Debug" << true;
    QTest::newRow("logind Lock during long work") << "Lock"
                                                  << "Tab_Debug" << true;
}

void TestIdleLock::lockCases() {
    QFETCH(QString, trigger);
    QFETCH(QString, page);
    QFETCH(bool, duringWork);
    // Every other trigger is sent over D-Bus.
    const bool overDBus = trigger != QLatin1String("inactivity") &&
                          trigger != QLatin1String("b_lock_now") &&
                          trigger != QLatin1String("Ctrl+L");
    if (overDBus && !needBuses()) return;
    TestVault vault;
    makeVault(vault, 1);
    // Only the inactivity row gets 200 ms. The others get an hour, so inactivity cannot lock first
    // and pass for the trigger.
    const int inactivityMs = trigger == QLatin1String("inactivity") ? 200 : 3600000;
    TestApp app(vault, [&](Config& config) { config.inactivityLockMs = inactivityMs; });
    if (trigger == QLatin1String("Ctrl+L")) makeActive(app);
    SessionWatcher* watcher = app.window->sessionWatcher();
    if (overDBus) {
        // The watcher asks logind for its session by pid after start-up, so the test waits for the
        // path before emitting anything on it. askedPid shows the process's own pid was used.
        QTRY_VERIFY_WITH_TIMEOUT(!watcher->sessionPath().isEmpty(), 30000);
        QCOMPARE(watcher->sessionPath(), kSessionPath);
        QCOMPARE(logind_->askedPid, uint(QCoreApplication::applicationPid()));
        // The window's match rules must be in place before any signal is emitted.
        settleWindowBuses();
    }
    app.login(kPassword);
    showPage(app, page);
    std::unique_ptr<HeldWork> work;
    if (duringWork) work = std::make_unique<HeldWork>(app);

    // Counts lockNow from the watcher, which shows the D-Bus signal itself was understood, apart
    // from the page change checked later.
    QSignalSpy heard(watcher, &SessionWatcher::lockNow);
    // Looked up by the names from initTestCase; they are unused in the rows that do not go over
    // D-Bus.
    const QDBusConnection system(QStringLiteral("fake-system"));
    const QDBusConnection session(QStringLiteral("fake-session"));
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    if (trigger == QLatin1String("b_lock_now")) {
        auto* button = control<QToolButton>(app, "b_lock_now");
        // A test starts in Portuguese, so this is the Portuguese tooltip; lockNowOnlyOnAnOpenVault
        // checks the English one.
        QCOMPARE(button->toolTip(), QStringLiteral("Bloquear agora"));
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (trigger == QLatin1String("Ctrl+L")) {
        pressCtrlL(app);
    } else if (trigger == QLatin1String("Lock")) {
        emitOnBus(system, kSessionPath, sessionInterface, trigger, {});
    } else if (trigger == QLatin1String("LockedHint")) {
        // PropertiesChanged carries the interface, the map of changed properties and the list of
        // invalidated ones.
        emitOnBus(system, kSessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                  QStringLiteral("PropertiesChanged"),
                  {sessionInterface, QVariantMap{{trigger, true}}, QStringList()});
    } else if (trigger == QLatin1String("PrepareForSleep")) {
        // true announces the coming sleep; sleepWaitsForTheLock sends false for the resume.
        emitOnBus(system, kLogindPath, QStringLiteral("org.freedesktop.login1.Manager"), trigger,
                  {true});
    } else if (overDBus) {
        // The object path comes from the service name: "org.gnome.ScreenSaver" gives
        // "/org/gnome/ScreenSaver". The same name also serves as the interface.
        const QString path =
            QLatin1Char('/') + QString(trigger).replace(QLatin1Char('.'), QLatin1Char('/'));
        emitOnBus(session, path, trigger, QStringLiteral("ActiveChanged"), {true});
    }
    // Exactly one lockNow: a second one for the same signal would fail this check.
    if (overDBus) QTRY_COMPARE_WITH_TIMEOUT(heard.count(), 1, 30000);

    if (duringWork) {
        // The lock waits for the end of the work, and then comes at once.
        QCOMPARE(currentPage(app), page);
        // Releasing the flag ends the work function; finishLongWork then lets the window handle
        // the finished work.
        work->release = true;
        app.finishLongWork();
    }
    // The vault is locked, not closed: the database stays open and lastTab still names the page,
    // so the next login returns there.
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(app), QStringLiteral("Tab_Login"), 30000);
    QVERIFY(app.ctx.db.isOpen());
    QCOMPARE(app.window->lastTab()->objectName(), page);
    app.login(kPassword);
    QCOMPARE(currentPage(app), page);
}

void TestIdleLock::sleepWaitsForTheLock() {
    if (!needBuses()) return;
    TestVault vault;
    makeVault(vault, 1);
    // Measured relative to the count so far, because earlier test functions may have called
    // Inhibit already.
    const int inhibitsBefore = logind_->inhibits;
    TestApp app(vault);
    SessionWatcher* watcher = app.window->sessionWatcher();
    // The delay inhibitor is taken at start-up, before any login.
    QTRY_VERIFY_WITH_TIMEOUT(watcher->holdsSleepDelay(), 30000);
    QCOMPARE(logind_->inhibits, inhibitsBefore + 1);
    QCOMPARE(logind_->inhibitArguments,
             QStringList({"sleep", "Karvel", "lock the vault before suspend", "delay"}));
    const int firstReadEnd = logind_->readEnd;
    // At this point the window still holds the write end.
    QVERIFY(!inhibitorReleased(firstReadEnd));
    settleWindowBuses();
    app.login(kPassword);
    showPage(app, QStringLiteral("Tab_Sync"));

    const QDBusConnection system(QStringLiteral("fake-system"));
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    emitOnBus(system, kLogindPath, manager, QStringLiteral("PrepareForSleep"), {true});
    // logind may go on with the sleep once the inhibitor is let go: by then the window is locked.
    QTRY_VERIFY_WITH_TIMEOUT(inhibitorReleased(firstReadEnd), 30000);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QVERIFY(!watcher->holdsSleepDelay());

    // After the resume the next sleep is delayed again; the resume itself locks nothing.
    app.login(kPassword);
    // false announces the resume.
    emitOnBus(system, kLogindPath, manager, QStringLiteral("PrepareForSleep"), {false});
    QTRY_VERIFY_WITH_TIMEOUT(watcher->holdsSleepDelay(), 30000);
    // A second Inhibit call, so readEnd now belongs to the new pipe; the first read end was closed
    // in Inhibit.
    QCOMPARE(logind_->inhibits, inhibitsBefore + 2);
    // The resume leaves the page unchanged.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Sync"));
}

void TestIdleLock::inputRestartsTheInactivityCount() {
    TestVault vault;
    makeVault(vault, 1);
    // A one-hour interval keeps the count from locking during the test.
    TestApp app(vault, [](Config& config) { config.inactivityLockMs = 3600000; });
    app.login(kPassword);
    InactivityWatch* watch = app.window->inactivityWatch();
    QCOMPARE(watch->interval(), 3600000);
    QVERIFY(watch->isCounting());
    auto* search = control<QLineEdit>(app, "v_pesquisa");

    // QTRY_VERIFY polls up to its default timeout until a second without input has passed.
    QTRY_VERIFY(watch->inactiveMs() >= 1000);
    // QTest::keyClick counts as input and restarts the count.
    QTest::keyClick(search, Qt::Key_A);
    QVERIFY(watch->inactiveMs() < 1000);
    // What the program sends itself is not input.
    QTRY_VERIFY(watch->inactiveMs() >= 1000);
    QKeyEvent own(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(search, &own);
    QVERIFY(watch->inactiveMs() >= 1000);
    // The window never locked, since the interval is an hour.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
}

void TestIdleLock::inactivityIntervalFromIni_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("intervalMs");
    // No file gives 600000 ms, ten minutes. "3" gives 3 × 60000 = 180000. "0" gives 0, meaning no
    // count at all. A negative value or a non-number falls back to 600000.
    QTest::newRow("no file") << QByteArray() << 600000;
    QTest::newRow("3 minutes") << QByteArray("[Security]\nInactivityLockMinutes=3\n") << 180000;
    QTest::newRow("0: never") << QByteArray("[Security]\nInactivityLockMinutes=0\n") << 0;
    QTest::newRow("negative") << QByteArray("[Security]\nInactivityLockMinutes=-2\n") << 600000;
    QTest::newRow("not a number") << QByteArray("[Security]\nInactivityLockMinutes=ten\n")
                                  << 600000;
}

void TestIdleLock::inactivityIntervalFromIni() {
    QFETCH(QByteArray, ini);
    QFETCH(int, intervalMs);
    TestVault vault;
    if (!ini.isEmpty()) writeIni(vault, ini);
    // The static reading is checked on its own first, then the interval that the window actually
    // uses.
    QCOMPARE(InactivityWatch::intervalFrom(vault.iniPath()), intervalMs);
    TestApp app(vault);
    QCOMPARE(app.window->inactivityWatch()->interval(), intervalMs);
    // The watch counts only with a positive interval.
    QCOMPARE(app.window->inactivityWatch()->isCounting(), intervalMs > 0);
}

void TestIdleLock::lockNowOnlyOnAnOpenVault() {
    TestVault vault;
    makeVault(vault, 1);
    // English here, so the tooltip text can be checked in that language.
    writeIni(vault, "[Settings]\nSelectedLanguage=EN\n");
    TestApp app(vault);
    makeActive(app);
    QSignalSpy locks(&app.window->navigator(), &Navigator::lockFired);
    auto* button = control<QToolButton>(app, "b_lock_now");
    QCOMPARE(button->toolTip(), QStringLiteral("Lock now"));

    // Before the first login: nothing to lock.
    pressCtrlL(app);
    button->click();
    QCOMPARE(locks.count(), 0);
    QVERIFY(!app.window->navigator().isLocked());

    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    pressCtrlL(app);
    QCOMPARE(locks.count(), 1);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));

    // Locked, on the login page: nothing more.
    pressCtrlL(app);
    button->click();
    QCOMPARE(locks.count(), 1);
}

void TestIdleLock::countFollowsActivation() {
    TestVault vault;
    TestApp app(vault);
    // The background timer, separate from the inactivity watch.
    QTimer* timer = app.window->idleTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("Timer_Idle"));
    QCOMPARE(timer->interval(), app.ctx.config.idleLockMs);
    // One minute is the configured background lock time.
    QCOMPARE(app.ctx.config.idleLockMs, 60000);
    QVERIFY(!timer->isActive());

    app.window->FormDeactivate();
    QVERIFY(timer->isActive());
    // Right after a deactivation the count starts from the full interval, within 5 s of it.
    QVERIFY(timer->remainingTime() > timer->interval() - 5000);
    // Coming back within the minute cancels the lock; leaving again starts a fresh count.
    app.window->FormActivate();
    QVERIFY(!timer->isActive());
    app.window->FormDeactivate();
    QVERIFY(timer->isActive());
    // No login has happened, so this is still the login page; deactivation alone changes no page.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));

    // The tick switches the lock off: it fires once per stay in the background.
    app.window->Timer_IdleTimer();
    QVERIFY(!timer->isActive());
}

void TestIdleLock::lockAndReturn_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("help");  // 0: none; else the help icon asked for on that page
    QTest::addColumn<QString>("returnsTo");
    // One row for each page, named after it, with no help and a return to the same page.
    for (const char* page : {"Tab_Main", "Tab_Edit", "Tab_Sync", "Tab_Debug", "Tab_SQL"}) {
        QTest::addRow("%s", page) << page << 0 << page;
    }
    // In the help rows the return goes to the page where help was asked, not to Tab_Intro.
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
    // Text left in the second field shows that the lock clears both password fields.
    password2->setText(QStringLiteral("left over"));

    app.window->FormDeactivate();
    // The tick is called directly instead of waiting out the minute.
    app.window->Timer_IdleTimer();

    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(password1->text(), QString());
    QCOMPARE(password2->text(), QString());
    QVERIFY(!app.window->idleTimer()->isActive());
    // Locked, not logged out: the vault stays open and the master password stays in memory.
    QVERIFY(app.ctx.db.isOpen());
    QCOMPARE(app.ctx.masterPassword.value(), kPassword);
    // After help, lastTab still names the page that help was asked from.
    QCOMPARE(app.window->lastTab()->objectName(), returnsTo);

    app.login(kPassword);
    QCOMPARE(currentPage(app), returnsTo);
    // Neither the lock nor the return showed any message.
    QCOMPARE(app.dialogs.messages, QStringList());
}

void TestIdleLock::lockOnTheUpdatePageBeforeAnyLogin() {
    // The served version is far above any local one, so the update page shows at start-up; an http
    // loopback base URL is accepted from karvel.ini.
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
    // The lock happened before any login, so no database is open.
    QVERIFY(!app.ctx.db.isOpen());
    // Nothing was open yet, so this is the run's first login.
    app.login(kPassword);
    // The first login goes to the record list, not back to the update page.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    QVERIFY(app.ctx.db.isOpen());
}

QTEST_MAIN(TestIdleLock)
#include "test_idle_lock.moc"
