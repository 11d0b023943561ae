// The sync tab on the real window, with scripted dialogs; every peer is on 127.0.0.1.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/pages/SyncPage.h"
#include "store/Database.h"
#include "sync/SyncServer.h"
#include "sync/SyncState.h"
#include "tests/support/TestVault.h"
#include "tests/sync/FakeServer.h"
#include "tests/sync/RawClient.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::test;
using karvel::test::counts;

namespace {

// A port on 127.0.0.1 that nothing listens on right now.
QString freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The probe closes at return, leaving the port free but chosen.
    return QString::number(probe.serverPort());
}

// Runs the event loop until the condition holds; unlike QTRY it adds no pause per event, which
// matters for the scan's many hand-offs.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    // An early check returns without running an event loop when the condition already holds.
    if (condition()) return true;
    QEventLoop loop;
    QTimer poll;
    // A 1 ms poll quits the loop as soon as the condition holds. The single shot quits it at the
    // timeout. Both timers are destroyed when the function returns.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The result is the condition's value at the end, so a timeout gives false unless the
    // condition became true at the last moment.
    return condition();
}

}  // namespace

class TestSyncPage : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void controlsAndDebugTools();
    void openingOffersTheStoredServer();
    void helpAndLockDoNotReopen();
    void serverStartTwiceAndLeave();
    void serverStartFailures();
    void logsFollowTheDebugSwitch();
    void fullSyncKeepsTheWindowResponsive_data();
    void fullSyncKeepsTheWindowResponsive();
    void fullSyncRefusals();
    void findLocalAddresses_data();
    void findLocalAddresses();
    void scanFindsOwnServerAndStoresIt();
    void scanFindsNothing();
    void testTools();
    void closingTheWindowStopsServerAndClient();
    void destroyingTheWindowStopsItsWorkers();

  private:
    template <typename T = QWidget>
    T* control(const char* name) {
        return app_->control<T>(name);
    }
    void click(const char* name) { app_->click(name); }
    void openTab() { app_->window->showPage(app_->window->syncPage()); }
    // The window in that language; the tests start in Portuguese.
    void speak(TLanguage language) { app_->window->UpdateUI(language); }
    // Splits the memo into lines and drops empty ones, so comparisons do not depend on blank
    // lines.
    QStringList memo(const char* name) {
        return control<QPlainTextEdit>(name)->toPlainText().split(QLatin1Char('\n'),
                                                                  Qt::SkipEmptyParts);
    }
    QStringList& messages() { return app_->dialogs.messages; }
    SyncPage& page() { return *app_->window->syncPage(); }

    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<TestApp> app_;
};

// Every slot starts logged in on Tab_Main, with the server on loopback, no local addresses and a
// free port in the field.
void TestSyncPage::init() {
    vault_ = std::make_unique<TestVault>();
    {
        Database db;
        vault_->create(db);
        db.exec(QStringLiteral("update settings set do_not_show_again_1 = 1"));
    }
    app_ = std::make_unique<TestApp>(*vault_);
    app_->login(kPassword);
    QCOMPARE(app_->window->currentPage()->objectName(), QStringLiteral("Tab_Main"));
    page().setListenAddress(QHostAddress::LocalHost);
    page().setAddressSource([] { return QList<QHostAddress>(); });
    control<QLineEdit>("v_port_server")->setText(freePort());
}

void TestSyncPage::cleanup() {
    app_.reset();
    vault_.reset();
}

void TestSyncPage::controlsAndDebugTools() {
    speak(LangEN);
    openTab();
    QCOMPARE(app_->window->currentPage()->objectName(), QStringLiteral("Tab_Sync"));
    // Each control must exist under its object name somewhere in the window.
    for (const char* name :
         {"Exit_Tab_Sync",      "B_Help_Sync",       "v_scan",         "ProgressBar1",
          "ProgressBar2",       "v_port_server",     "dbl_ip",         "l_host",
          "B_START_SERVER_010", "B_START_SYNC_011",  "B_Find_IP_012",  "B_Scan4Server_013",
          "B_SEND_RECORDS",     "B_REQUEST_RECORDS", "P_Test_String",  "v_test",
          "B_SEND_HELLO",       "L_WS_Status",       "L_Server",       "Memo_WS_Server",
          "L_Client",           "Memo_WS_Client",    "B_Clear_WS_026", "P_Sync_Log"}) {
        QVERIFY2(app_->window->findChild<QWidget*>(QLatin1String(name)), name);
    }
    QCOMPARE(control<QLabel>("L_WS_Status")->text(), QStringLiteral("Not connected"));
    QCOMPARE(control<QLineEdit>("v_test")->text(), QStringLiteral("Hello!"));
    // The four test tools show only while the debug box is checked, and hide again when it is
    // cleared.
    const char* tools[] = {"B_SEND_RECORDS", "B_REQUEST_RECORDS", "P_Test_String", "B_SEND_HELLO"};
    for (const char* tool : tools) QVERIFY(control(tool)->isHidden());
    control<QCheckBox>("c_debug_009")->setChecked(true);
    for (const char* tool : tools) QVERIFY(!control(tool)->isHidden());
    control<QCheckBox>("c_debug_009")->setChecked(false);
    for (const char* tool : tools) QVERIFY(control(tool)->isHidden());

    click("B_Help_Sync");
    QCOMPARE(app_->window->currentPage()->objectName(), QStringLiteral("Tab_Intro"));
}

// The stored server is offered when the tab opens. Opening from Tab_Main also resets the merge
// counter and the first progress bar to 0 of 100.
void TestSyncPage::openingOffersTheStoredServer() {
    app_->ctx.db.exec(QStringLiteral("update settings set server = '192.168.1.20'"));
    page().syncState().merge.total = 5;
    control<QProgressBar>("ProgressBar1")->setValue(40);
    openTab();
    QCOMPARE(control<QComboBox>("dbl_ip")->currentText(), QStringLiteral("192.168.1.20"));
    QCOMPARE(page().syncState().merge.total.load(), 0);
    QCOMPARE(control<QProgressBar>("ProgressBar1")->value(), 0);
    QCOMPARE(control<QProgressBar>("ProgressBar1")->maximum(), 100);
    // The server log takes half the log panel's height, rounded.
    QCOMPARE(control("Memo_WS_Server")->height(), qRound(control("P_Sync_Log")->height() / 2.0));

    click("Exit_Tab_Sync");
    QCOMPARE(app_->window->currentPage()->objectName(), QStringLiteral("Tab_Main"));
    // A stored value that is not an IP address is not offered, so the text typed before stays.
    app_->ctx.db.exec(QStringLiteral("update settings set server = 'not.an.ip.address'"));
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("10.0.0.9"));
    openTab();
    QCOMPARE(control<QComboBox>("dbl_ip")->currentText(), QStringLiteral("10.0.0.9"));
}

// Unlike opening from Tab_Main, returning from help or after a lock and login does not count as
// opening, so the counter keeps its 3.
void TestSyncPage::helpAndLockDoNotReopen() {
    openTab();
    page().syncState().merge.total = 3;
    click("B_Help_Sync");
    openTab();  // the intro's back arrow returns here
    QCOMPARE(page().syncState().merge.total.load(), 3);
    app_->window->Timer_IdleTimer();
    app_->login(kPassword);
    openTab();
    QCOMPARE(page().syncState().merge.total.load(), 3);
}

void TestSyncPage::serverStartTwiceAndLeave() {
    speak(LangEN);
    openTab();
    const QString port = control<QLineEdit>("v_port_server")->text();
    // Starting the server resets the send counter.
    page().syncState().send.total = 7;
    click("B_START_SERVER_010");
    QCOMPARE(page().syncState().send.total.load(), 0);
    QCOMPARE(control<QLabel>("L_WS_Status")->text(), QStringLiteral("Working as server"));
    QCOMPARE(memo("Memo_WS_Server"),
             QStringList{QStringLiteral("Server: Server started, waiting for connections...")});
    RawClient client(port.toUShort());
    client.send("GET_COUNT");
    // Count 0, since this vault has no records.
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));

    // A second press clears the logs and says it again; the server keeps its port.
    control<QLineEdit>("v_port_server")->setText(freePort());
    click("B_START_SERVER_010");
    QTRY_COMPARE(memo("Memo_WS_Server"),
                 QStringList{QStringLiteral("Server: Server started, waiting for connections...")});
    client.send("GET_COUNT");
    QVERIFY(client.readLine());
    // The status says what the server does in the language chosen meanwhile.
    speak(LangPT);
    QCOMPARE(control<QLabel>("L_WS_Status")->text(), QStringLiteral("A funcionar como servidor"));
    speak(LangEN);

    // Leaving stops the server, drops its client, frees the port and resets the status, all
    // without a message box.
    click("Exit_Tab_Sync");
    QVERIFY(!page().isServerListening());
    QVERIFY(client.closedByServer());
    QVERIFY(!RawClient(port.toUShort()).connected());
    QCOMPARE(control<QLabel>("L_WS_Status")->text(), QStringLiteral("Not connected"));
    QCOMPARE(memo("Memo_WS_Server").last(), QStringLiteral("Server: Server stopped."));
    QCOMPARE(app_->window->currentPage()->objectName(), QStringLiteral("Tab_Main"));
    QVERIFY(messages().isEmpty());
}

void TestSyncPage::serverStartFailures() {
    speak(LangEN);
    openTab();
    QTcpServer occupant;
    // Another socket already holds this port, so the start must fail. The port is freed when
    // occupant goes out of scope.
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    control<QPlainTextEdit>("Memo_WS_Server")->appendPlainText(QStringLiteral("old line"));
    control<QLineEdit>("v_port_server")->setText(QString::number(occupant.serverPort()));
    click("B_START_SERVER_010");
    // The failure gives one message box, clears the old log line and leaves the status unchanged.
    QCOMPARE(messages().size(), 1);
    QVERIFY(!page().isServerListening());
    QVERIFY(memo("Memo_WS_Server").isEmpty());
    QCOMPARE(control<QLabel>("L_WS_Status")->text(), QStringLiteral("Not connected"));

    // A port that is not a number gets its own message.
    control<QLineEdit>("v_port_server")->setText(QStringLiteral("abc"));
    click("B_START_SERVER_010");
    QCOMPARE(messages().last(), QStringLiteral("'abc' is not a valid integer value"));
}

void TestSyncPage::logsFollowTheDebugSwitch() {
    speak(LangEN);
    openTab();
    const quint16 port = control<QLineEdit>("v_port_server")->text().toUShort();
    click("B_START_SERVER_010");
    {
        RawClient client(port);
        client.send("GET_COUNT");
        QVERIFY(client.readLine());
    }
    // With debug off, summary lines such as the count still reach the log, but the raw received
    // data does not.
    QTRY_VERIFY(memo("Memo_WS_Server").contains(QStringLiteral("Server: Sent Count: 0")));
    QVERIFY(!memo("Memo_WS_Server").contains(QStringLiteral("Server: Received data")));

    control<QCheckBox>("c_debug_009")->setChecked(true);
    RawClient client(port);
    client.send("GET_COUNT");
    QVERIFY(client.readLine());
    QTRY_VERIFY(
        memo("Memo_WS_Server").contains(QStringLiteral("Server: Received data: GET_COUNT")));

    // The clear button empties both the server log and the client log.
    click("B_Clear_WS_026");
    QVERIFY(memo("Memo_WS_Server").isEmpty());
    QVERIFY(memo("Memo_WS_Client").isEmpty());
}

void TestSyncPage::fullSyncKeepsTheWindowResponsive_data() {
    // The language travels as an int and is cast back to TLanguage before use.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("connected");
    QTest::newRow("PT") << int(LangPT)
                        << QStringLiteral("#OK - Registos enviados com sucesso: \r\n")
                        << QStringLiteral("#OK - Registos recebidos com sucesso\r\n")
                        << QStringLiteral("Ligado");
    QTest::newRow("EN") << int(LangEN) << QStringLiteral("#OK - Records sent successfully: \r\n")
                        << QStringLiteral("#OK - Records received successfully\r\n")
                        << QStringLiteral("Connected");
}

// Five local records go out, and the peer sends one record {R} back. Every reply is slowed so that
// the sync takes long enough to measure.
void TestSyncPage::fullSyncKeepsTheWindowResponsive() {
    QFETCH(int, language);
    QFETCH(QString, sent);
    QFETCH(QString, received);
    QFETCH(QString, connected);
    speak(TLanguage(language));
    for (int i = 0; i < 5; ++i)
        insertRecord(app_->ctx.db, QStringLiteral("{L%1}").arg(i),
                     QStringLiteral("2024-01-01 00:00:00"));
    // A peer that takes its time over every reply, as a phone on a slow network would.
    FakeServer server(answeringPeer(
        QStringLiteral("inserted"),
        {wireRecord(QStringLiteral("{R}"), QStringLiteral("2024-01-01 00:00:00"))}, 60));
    openTab();
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
    control<QLineEdit>("v_port_server")->setText(server.portText());
    click("B_START_SYNC_011");
    // The click has returned while the records are still going out.
    QVERIFY(messages().isEmpty());
    QVERIFY(!control("B_START_SYNC_011")->isEnabled());
    // The ticker fires only while the event loop runs. More than five ticks before the result
    // shows the window kept handling events during the sync.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 1, 10000);
    QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));

    // One box joins the send summary and the receive summary, each followed by its counts.
    QCOMPARE(messages().first(),
             sent + counts(5, 0, 0, 5) + QStringLiteral("\r\n") + received + counts(1, 0, 0, 1));
    QVERIFY(memo("Memo_WS_Client").contains(connected));
    // The first bar's maximum is the number of local records sent, here 5, and it ends full.
    QCOMPARE(control<QProgressBar>("ProgressBar1")->maximum(), 5);
    QCOMPARE(control<QProgressBar>("ProgressBar1")->value(), 5);
    QCOMPARE(control<QProgressBar>("ProgressBar2")->value(), 1);
    QVERIFY(control("B_START_SYNC_011")->isEnabled());
    // The five local records plus the received {R} make six rows.
    QCOMPARE(recordCount(app_->ctx.db), qint64(6));
}

void TestSyncPage::fullSyncRefusals() {
    openTab();
    // "10.0.0" has only three parts, so it is refused before any connection is tried.
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("10.0.0"));
    click("B_START_SYNC_011");
    QCOMPARE(messages(), QStringList{QStringLiteral("IP inválido")});

    // A valid address with nothing listening on the free port from init gives the not-found text,
    // which quotes the scan button's own label.
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
    click("B_START_SYNC_011");
    QCOMPARE(messages().size(), 2);
    QCOMPARE(messages().last(),
             QStringLiteral("Não foi encontrado o Servidor no IP: 127.0.0.1\r\nUtilize a opção, ") +
                 control<QPushButton>("B_Scan4Server_013")->text() +
                 QStringLiteral(", e volte a tentar o sincronismo se o servidor for encontrado\r\n"
                                "Certifique-se que a aplicação Windows está na mesma rede do "
                                "dispositivo Android (LAN ou WiFi)"));
}

void TestSyncPage::findLocalAddresses_data() {
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    // The loopback and IPv6 entries never reach the list. The rows differ in how many addresses
    // are left and whether one is in the 192 range, which decides the text chosen and the label.
    QTest::newRow("two, one in the 192 range")
        << QStringList{"127.0.0.1", "10.0.0.2", "fe80::1", "192.168.1.5"}
        << QStringList{"10.0.0.2", "192.168.1.5"} << "192.168.1.5"
        << "Client: ";
    QTest::newRow("one") << QStringList{"127.0.0.1", "10.0.0.2"} << QStringList{"10.0.0.2"}
                         << "10.0.0.2"
                         << "Server:";
    QTest::newRow("loopback only")
        << QStringList{"127.0.0.1", "::1"} << QStringList{} << "typed before"
        << "Server:";
}

void TestSyncPage::findLocalAddresses() {
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, list);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QList<QHostAddress> hosts;
    for (const QString& a : addresses) hosts.append(QHostAddress(a));
    page().setAddressSource([hosts] { return hosts; });
    speak(LangEN);
    openTab();
    auto* ip = control<QComboBox>("dbl_ip");
    ip->setEditText(QStringLiteral("typed before"));
    // Set beforehand so the check at the end shows that the find clears it.
    page().syncState().servicePort = true;
    click("B_Find_IP_012");
    QStringList items;
    for (int i = 0; i < ip->count(); ++i) items.append(ip->itemText(i));
    QCOMPARE(items, list);
    QCOMPARE(ip->currentText(), text);
    QCOMPARE(control<QLabel>("l_host")->text(), label);
    // The total counts every address the source gave, including the ones filtered out.
    QCOMPARE(memo("Memo_WS_Client"),
             QStringList{QStringLiteral("Total IP's: %1").arg(addresses.size())});
    QVERIFY(!page().syncState().servicePort);
}

void TestSyncPage::scanFindsOwnServerAndStoresIt() {
    speak(LangEN);
    openTab();
    click("B_START_SERVER_010");
    QVERIFY(page().isServerListening());
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.37"));
    click("B_Scan4Server_013");
    // The flag is already false when the click returns, before the scan reports anything.
    QVERIFY(!page().syncState().servicePort);
    QVERIFY(waitUntil([this] { return !messages().isEmpty(); }));
    QCOMPARE(messages(), QStringList{QStringLiteral("Server found at IP 127.0.0.1")});
    // The combo is replaced by the single address found, and that address is stored in settings.
    QCOMPARE(control<QComboBox>("dbl_ip")->count(), 1);
    QCOMPARE(control<QComboBox>("dbl_ip")->currentText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(control<QLabel>("l_host")->text(), QStringLiteral("Server: "));
    QCOMPARE(control<QLineEdit>("v_scan")->text(),
             QStringLiteral("Server found at 127.0.0.1 -  timeout: 200 ms"));
    QCOMPARE(app_->ctx.db.query(QStringLiteral("select server from settings")).rows.first().first(),
             QVariant(QStringLiteral("127.0.0.1")));

    // The next opening of the tab offers it again.
    click("Exit_Tab_Sync");
    control<QComboBox>("dbl_ip")->setEditText(QString());
    openTab();
    QCOMPARE(control<QComboBox>("dbl_ip")->currentText(), QStringLiteral("127.0.0.1"));

    speak(LangPT);
    QCOMPARE(control<QLabel>("l_host")->text(), QStringLiteral("Servidor: "));
    // A typed address that is not valid is refused before any scan.
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0"));
    click("B_Scan4Server_013");
    QCOMPARE(messages().last(), QStringLiteral("IP inválido"));
}

void TestSyncPage::scanFindsNothing() {
    speak(LangEN);
    openTab();
    // The stored server is set first so the check below can show that a failed scan leaves it
    // untouched.
    app_->ctx.db.exec(QStringLiteral("update settings set server = '10.1.1.1'"));
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.37"));
    click("B_Scan4Server_013");
    QVERIFY(waitUntil([this] { return !messages().isEmpty(); }, 60000));
    QCOMPARE(messages(), QStringList{QStringLiteral("Server not found!")});
    QCOMPARE(control<QComboBox>("dbl_ip")->currentText(), QStringLiteral("127.0.0.37"));
    QCOMPARE(control<QLabel>("l_host")->text(), QStringLiteral("Server:"));
    QCOMPARE(app_->ctx.db.query(QStringLiteral("select server from settings")).rows.first().first(),
             QVariant(QStringLiteral("10.1.1.1")));
    // The scan field is left on the last address tried, .254 of the typed /24.
    QCOMPARE(control<QLineEdit>("v_scan")->text(),
             QStringLiteral("Trying 127.0.0.254 - timeout: 500"));
}

void TestSyncPage::testTools() {
    speak(LangEN);
    openTab();
    control<QCheckBox>("c_debug_009")->setChecked(true);
    click("B_START_SERVER_010");
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
    // Hello goes to the page's own server, which answers "ignored" for a test guid. The client
    // logs the reply and then its disconnect.
    click("B_SEND_HELLO");
    const QStringList client = memo("Memo_WS_Client");
    QVERIFY(client.contains(QStringLiteral(
        R"(Client: Server response: {"status":"ignored", "guid":"#TEST# Coração"})")));
    QCOMPARE(client.last(), QStringLiteral("Client: Disconnected from server"));
    QVERIFY(messages().isEmpty());

    speak(LangPT);
    // Without a connection: no records sends nothing and reports the counts as they stand.
    click("B_SEND_RECORDS");
    QCOMPARE(messages().last(),
             QStringLiteral("#OK - Registos enviados com sucesso: \r\n") + counts(0, 0, 0, 0));
    // Once there is a record, the send tool reports the send error, and the request tool reports
    // the receive error.
    insertRecord(app_->ctx.db, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"));
    click("B_SEND_RECORDS");
    QCOMPARE(messages().last(), QStringLiteral("#ERRO - Ocorreu um erro ao enviar os registos"));
    click("B_REQUEST_RECORDS");
    QCOMPARE(messages().last(), QStringLiteral("#ERRO - Ocorreu um erro ao receber os registos"));
    // A host that is not an IP address is refused before any sending.
    control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("nowhere"));
    click("B_SEND_RECORDS");
    QCOMPARE(messages().last(), QStringLiteral("IP inválido"));
}

void TestSyncPage::closingTheWindowStopsServerAndClient() {
    openTab();
    const quint16 port = control<QLineEdit>("v_port_server")->text().toUShort();
    click("B_START_SERVER_010");
    RawClient client(port);
    QVERIFY(client.connected());
    // Closing the window stops the server and drops its connected client.
    app_->window->close();
    QVERIFY(!page().isServerListening());
    QVERIFY(client.closedByServer());
}

QTEST_MAIN(TestSyncPage)
#include "test_sync_page.moc"

// A window that goes without being closed (a test, the application quitting, a failed start)
// still stops its server, its client's send phase and its scans before any part of it goes; the
// workers' log lines and progress steps die with the hand-off instead of reaching freed widgets.
void TestSyncPage::destroyingTheWindowStopsItsWorkers() {
    // 120 records keep the client's send phase busy long enough to be cut off partway through.
    for (int i = 0; i < 120; ++i)
        insertRecord(app_->ctx.db, QStringLiteral("{D%1}").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("2024-01-01 00:00:00"));
    // Each round waits 0, 7, 14 … 77 ms before destroying the window, so the destruction lands at
    // different points of the exchange.
    for (int round = 0; round < 12; ++round) {
        // Round 0 uses the window built by init. Later rounds rebuild it after the reset at the
        // end of the previous round.
        if (!app_) {
            app_ = std::make_unique<TestApp>(*vault_);
            app_->login(kPassword);
            page().setListenAddress(QHostAddress::LocalHost);
            control<QLineEdit>("v_port_server")->setText(freePort());
        }
        // Every line flows: the debug switch is on.
        control<QCheckBox>("c_debug_009")->setChecked(true);
        openTab();
        click("B_START_SERVER_010");
        QVERIFY(page().isServerListening());
        // The window's own client sends every record to the window's own server, and a scan of
        // the loopback network runs beside them.
        control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
        click("B_START_SYNC_011");
        click("B_Scan4Server_013");
        // Let the exchange get under way for a varying while, then destroy the window mid-flight.
        QTest::qWait(round * 7);
        // Read before the reset, since the field goes away with the window.
        const quint16 port = control<QLineEdit>("v_port_server")->text().toUShort();
        app_.reset();
        // Nothing of the server is left: its port is free again at once.
        QTcpServer again;
        // Listening on the same port succeeds only if the destroyed window's server socket is
        // already closed.
        QVERIFY(again.listen(QHostAddress::LocalHost, port));
    }
}
