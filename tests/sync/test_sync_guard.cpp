// The sync page decides who gets an answer and whom the vault goes to: the lock and leaving the
// page stop the server, each address is approved once per run, the client asks before a new
// server, and a sync ends in one answer. On the real window with scripted dialogs; every peer is
// on 127.0.0.0/8.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include "app/MainWindow.h"
#include "app/pages/SyncPage.h"
#include "store/Database.h"
#include "sync/Protocol.h"
#include "sync/SyncServer.h"
#include "tests/app/WindowHelpers.h"
#include "tests/support/TestVault.h"
#include "tests/sync/FakeServer.h"
#include "tests/sync/RawClient.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::test;

namespace {

const QHostAddress kOtherHost(QStringLiteral("127.0.0.2"));

// Port 0 makes the system pick an unused port. The probe closes when it goes out of scope at
// return, so the page can bind the number it hands back.
QString freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QString::number(probe.serverPort());
}

}  // namespace

// Each slot runs against a fresh vault and a logged-in window built by init, with the sync page
// bound to loopback and a free port already in the port field; cleanup tears both down.
class TestSyncGuard : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void serverStopsWhenThePageIsLeft_data();
    void serverStopsWhenThePageIsLeft();
    void lockedWindowAnswersNothing();
    void eachAddressIsApprovedOnce();
    void lockClosesAnOpenQuestionAsNo();
    void idleServerStopsByItself();
    void newServerIsAskedAbout();
    void lockCutsARunningSyncOff();
    void oneBoxForFailedMerges();
    void receivingStopsPastTheAnnouncedCount();

  private:
    // Looks a widget up by object name in the app's window through the shared helper and returns
    // it as T.
    template <typename T = QWidget>
    T* control(const char* name) {
        return test::control<T>(*app_, name);
    }
    void click(const char* name) {
        QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton);
    }
    void openTab() { showPage(*app_, QStringLiteral("Tab_Sync")); }
    QString memo(const char* name) { return control<QPlainTextEdit>(name)->toPlainText(); }
    SyncPage& page() { return *app_->window->syncPage(); }
    ScriptedDialogs& dialogs() { return app_->dialogs; }
    // The port is read back from the same field that init filled with a free port, so callers get
    // the port the server was started on.
    quint16 startServer() {
        openTab();
        click("B_START_SERVER_010");
        return control<QLineEdit>("v_port_server")->text().toUShort();
    }
    // Calls the idle timer's handler directly, so the window locks at once instead of after the
    // idle time. The page needs a new login afterwards.
    void lock() { app_->window->Timer_IdleTimer(); }
    // The host combo and the port field together name the peer for the client. The port field is
    // the same one the server reads, so the port typed here overrides the one init put there.
    void syncWith(const QString& portText) {
        openTab();
        control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
        control<QLineEdit>("v_port_server")->setText(portText);
        click("B_START_SYNC_011");
    }

    // Declared before app_ because the app opens this vault; cleanup resets them in the reverse
    // order.
    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<TestApp> app_;
};

// The inner scope closes its Database before TestApp opens the same vault, so the window starts
// from the settings and record written here.
void TestSyncGuard::init() {
    vault_ = std::make_unique<TestVault>();
    {
        Database db;
        vault_->create(db);
        db.exec(QStringLiteral("update settings set do_not_show_again_1 = 1"));
        // Record {A} carries notes "segredo". eachAddressIsApprovedOnce looks for that word to
        // tell that a records reply really held vault data.
        insertRecord(db, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"),
                     {{"notes", QStringLiteral("segredo")}});
    }
    app_ = std::make_unique<TestApp>(*vault_);
    app_->login(kPassword);
    page().setListenAddress(QHostAddress::LocalHost);
    page().setAddressSource([] { return QList<QHostAddress>(); });
    control<QLineEdit>("v_port_server")->setText(freePort());
}

void TestSyncGuard::cleanup() {
    app_.reset();
    vault_.reset();
}

// Each row is a control that must stop the running server: the stop button itself, and the two
// ways of leaving the page.
void TestSyncGuard::serverStopsWhenThePageIsLeft_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("stop button") << "B_Stop_Server";
    QTest::newRow("help") << "B_Help_Sync";
    QTest::newRow("back arrow") << "Exit_Tab_Sync";
}

void TestSyncGuard::serverStopsWhenThePageIsLeft() {
    QFETCH(QString, how);
    app_->window->UpdateUI(LangEN);  // the stop's log line is pinned in English
    const quint16 port = startServer();
    QVERIFY(page().isServerListening());
    // A client that is already connected must be dropped when the server stops, not only refused
    // afterwards.
    RawClient client(port, kOtherHost);
    QVERIFY(client.connected());
    click(how.toLatin1().constData());
    QVERIFY(!page().isServerListening());
    QVERIFY(client.closedByServer(30000));
    // A fresh connection to the same port must fail, which shows the listening socket is gone and
    // not just idle.
    QVERIFY(!RawClient(port, kOtherHost).connected());
    QVERIFY(memo("Memo_WS_Server").endsWith(QStringLiteral("Server: Server stopped.")));
}

void TestSyncGuard::lockedWindowAnswersNothing() {
    const quint16 port = startServer();
    RawClient client(port, kOtherHost);
    QVERIFY(client.connected());
    lock();
    QVERIFY(!page().isServerListening());
    QVERIFY(client.closedByServer(30000));
    // Whether the connection itself succeeds is left open. The rule checked is that a records
    // request gets no line back within 2 s.
    RawClient late(port, kOtherHost);
    if (late.connected()) {
        late.send(sync::kGetRecords);
        QVERIFY(!late.readLine(2000));
    }
    // The next login finds the page saying why the server stopped.
    app_->login(kPassword);
    QCOMPARE(app_->window->currentPage()->objectName(), QStringLiteral("Tab_Sync"));
    // The text is Portuguese because this slot never switches the window to English.
    QVERIFY(memo("Memo_WS_Server")
                .contains(QStringLiteral("Servidor: o bloqueio do Karvel parou o servidor.")));
    QVERIFY(!page().isServerListening());
}

void TestSyncGuard::eachAddressIsApprovedOnce() {
    // With holdLater set, the scripted dialogs stay open until answerLater is called. The server
    // is then held at its question, and openLaterCount shows how many questions are waiting.
    dialogs().holdLater = true;
    const quint16 port = startServer();
    const QHostAddress refused(QStringLiteral("127.0.0.3"));
    // Both clients connect before any question is asked. Connecting alone is not what triggers
    // approval.
    RawClient yes(port, kOtherHost);
    RawClient no(port, refused);
    yes.send(sync::kGetRecords);
    // The records request is what raises the question. It names the peer's address, 127.0.0.2.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().openLaterCount(), 1, 30000);
    QCOMPARE(dialogs().questions.last(),
             QStringLiteral("Permitir que 127.0.0.2 leia e altere os registos?"));
    dialogs().answerLater(true);
    // After approval the records come line by line, and the end marker closes the reply.
    QVERIFY(yes.readLine(30000)->contains("segredo"));
    QCOMPARE(yes.readLine(30000), std::optional(sync::kEndMarker));

    no.send(sync::kGetCount);  // answered without a question
    QVERIFY(no.readLine(30000));
    no.send(sync::kGetRecords);
    // The count goes back to 1 because the first question was answered and closed. This is the
    // refused peer's own question.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().openLaterCount(), 1, 30000);
    dialogs().answerLater(false);
    // A refusal closes that peer's connection rather than sending an empty reply.
    QVERIFY(no.closedByServer(30000));

    yes.send(sync::kGetRecords);  // approved for the run
    QVERIFY(yes.readLine(30000)->contains("segredo"));
    // Two questions in total, one per address. The second records request from the approved peer
    // asked nothing.
    QCOMPARE(dialogs().questions.size(), 2);
    const QString log = memo("Memo_WS_Server");
    QVERIFY(log.contains(QStringLiteral("Servidor: 127.0.0.2 pode ler e alterar os registos.")));
    QVERIFY(log.contains(
        QStringLiteral("Servidor: 127.0.0.3 recusado até o servidor voltar a arrancar.")));
}

// A lock that arrives while a question is open must close the dialog and treat it as a no. The
// peer then gets no line and loses its connection.
void TestSyncGuard::lockClosesAnOpenQuestionAsNo() {
    dialogs().holdLater = true;
    const quint16 port = startServer();
    RawClient client(port, kOtherHost);
    client.send(sync::kGetRecords);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().openLaterCount(), 1, 30000);
    lock();
    QCOMPARE(dialogs().openLaterCount(), 0);
    QVERIFY(!client.readLine(1000));
    QVERIFY(client.closedByServer(30000));
}

void TestSyncGuard::idleServerStopsByItself() {
    // With a short idle limit and no client ever connecting, the server is expected to stop on its
    // own and log the stop.
    page().setIdleStop(300);
    startServer();
    QTRY_VERIFY_WITH_TIMEOUT(!page().isServerListening(), 30000);
    QVERIFY(memo("Memo_WS_Server").contains(QStringLiteral("Servidor: parado ao fim de")));
}

void TestSyncGuard::newServerIsAskedAbout() {
    QList<QByteArray> seen;
    {
        // seen collects what the peer received, so the check after the block can tell whether the
        // client sent anything at all.
        FakeServer server(answeringPeer(QStringLiteral("inserted"), {}, 0, &seen));
        // The next held question, the one about the unknown server, is answered no.
        dialogs().laterAnswers.enqueue(false);
        syncWith(server.portText());
        // The sync button comes back enabled once the client has given up, so this waits for the
        // refusal to finish.
        QTRY_VERIFY_WITH_TIMEOUT(control("B_START_SYNC_011")->isEnabled(), 30000);
        QCOMPARE(dialogs().questions,
                 QStringList{QStringLiteral(
                     "Sincronizar com 127.0.0.1 (enviar todos os registos e receber os dele)?")});
        // A refused server ends the attempt without any message box.
        QVERIFY(dialogs().messages.isEmpty());
    }
    QVERIFY(seen.isEmpty());  // nothing was sent: not even a request

    // Yes syncs, and the address is remembered in the vault: no question the next time.
    for (int round = 0; round < 2; ++round) {
        FakeServer server(answeringPeer(QStringLiteral("inserted")));
        syncWith(server.portText());
        QTRY_COMPARE_WITH_TIMEOUT(dialogs().messages.size(), round + 1, 30000);
        QVERIFY(dialogs().messages.last().startsWith(QStringLiteral("#OK")));
    }
    // Only two questions in all: the refused one before the loop, and the first round of the loop.
    // The second round syncs without asking.
    QCOMPARE(dialogs().questions.size(), 2);
}

// Fifty more records besides {A} give the send phase 51 records, enough to still be running when
// the lock comes.
void TestSyncGuard::lockCutsARunningSyncOff() {
    {
        Database& db = app_->ctx.db;
        for (int i = 0; i < 50; ++i)
            insertRecord(db, QStringLiteral("{S%1}").arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("2024-01-01 00:00:00"));
    }
    // The third argument slows every reply, the same way the page tests simulate a slow peer, so
    // the sync is still in flight at the lock.
    FakeServer server(answeringPeer(QStringLiteral("inserted"), {}, 100));
    syncWith(server.portText());
    QTRY_VERIFY_WITH_TIMEOUT(page().isSyncRunning(), 30000);
    // Waiting for progress above zero places the lock after sending has begun, not before the
    // first record.
    QTRY_VERIFY_WITH_TIMEOUT(control<QProgressBar>("ProgressBar1")->value() > 0, 30000);
    lock();
    QTRY_VERIFY_WITH_TIMEOUT(!page().isSyncRunning(), 30000);
    // A sync cut off by the lock ends without the result box. Its only trace is the client log
    // line.
    QVERIFY(dialogs().messages.isEmpty());
    QVERIFY(memo("Memo_WS_Client")
                .contains(
                    QStringLiteral("Cliente: o bloqueio do Karvel interrompeu a sincronização.")));
    // Cut off well before the end.
    QVERIFY(control<QProgressBar>("ProgressBar1")->value() < 50);
}

// Thirty records that hold only a guid, so none of them can be read into a row (see
// test_sync_merge).
void TestSyncGuard::oneBoxForFailedMerges() {
    QList<QByteArray> broken;
    for (int i = 0; i < 30; ++i)
        broken.append(QStringLiteral(R"({"guid":"{X%1}"})").arg(i).toUtf8());
    FakeServer server(answeringPeer(QStringLiteral("inserted"), broken));
    app_->window->UpdateUI(LangEN);  // the merge failure is pinned in English
    syncWith(server.portText());
    // The failed merges are summed up in one box giving the count and the first error, followed by
    // the usual #OK result. That makes two boxes, not 31.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().messages.size(), 2, 30000);
    // A short wait and a recount show that no late box for the other failures follows.
    QTest::qWait(200);
    QCOMPARE(dialogs().messages.size(), 2);
    QVERIFY(dialogs().messages.first().startsWith(
        QStringLiteral("30 received records could not be saved. The first: "
                       "Error inserting record locally:  - ")));
    QVERIFY(dialogs().messages.last().startsWith(QStringLiteral("#OK")));
}

// The peer announces one record and then floods. The client must stop after the announced count
// and report a receive error instead of storing everything sent.
void TestSyncGuard::receivingStopsPastTheAnnouncedCount() {
    const QByteArray record =
        wireRecord(QStringLiteral("{N}"), QStringLiteral("2024-01-01 00:00:00"));
    // Announces one record, then sends without end.
    FakeServer server([record](Peer& peer) {
        for (;;) {
            const std::optional<QByteArray> line = peer.readLine();
            // An empty line means the client closed the connection, which ends the peer.
            if (!line) return;
            if (*line == sync::kGetCount) {
                peer.send(sync::countReply(1));
            } else if (*line == sync::kGetRecords) {
                // isOpen stops the flood as soon as the client hangs up, so the peer does not
                // write up to 100000 lines into a closed socket.
                for (int i = 0; i < 100000 && peer.isOpen(); ++i) peer.send(record);
                return;
            } else {
                // Any other line, such as the records the client sends, is answered with an
                // "ignored" status so that the send phase completes.
                peer.send(sync::statusReply(QStringLiteral("ignored"), QStringLiteral("{A}")));
            }
        }
    });
    syncWith(server.portText());
    // Exactly one message, the receive error, and no #OK box.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs().messages.size(), 1, 30000);
    QVERIFY(dialogs().messages.first().endsWith(
        QStringLiteral("#ERRO - Ocorreu um erro ao receber os registos")));
}

QTEST_MAIN(TestSyncGuard)
#include "test_sync_guard.moc"
