// The sync client against a scripted fake server, and two vaults syncing through the real server
// and client.
#include <QJsonDocument>
#include <QTest>
#include <mutex>

#include "i18n/Interface.h"
#include "store/Database.h"
#include "sync/Protocol.h"
#include "sync/RecordJson.h"
#include "sync/SyncClient.h"
#include "sync/SyncServer.h"
#include "tests/support/TestVault.h"
#include "tests/sync/FakeServer.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::sync;
using test::counts;
using test::FakeServer;
using test::Peer;

namespace {

// This is the synced_at value of a record the client has not stamped; the checks compare against
// it to see whether a status reply stamped a record.
const QString kNever = QStringLiteral("1900-01-01 00:00:01");

// A line that is not JSON, or that has no guid field, gives an empty string.
QString guidOf(const QByteArray& line) {
    return QJsonDocument::fromJson(line).object().value(QStringLiteral("guid")).toString();
}

// Every record of a vault as the wire carries it, without synced_at, which differs by design.
QList<QJsonObject> wireRecords(Database& db) {
    // Records are read with NullTimeStamp::Empty, and synced_at is removed from each. Two vaults
    // that have converged then compare equal even though their sync stamps differ.
    QList<QJsonObject> records;
    for (const RecordLine& line : readRecordLines(db, NullTimeStamp::Empty)) {
        QJsonObject o = parseJsonLine(line.json).object;
        o.remove(QStringLiteral("synced_at"));
        records.append(o);
    }
    return records;
}

// This is the expected return of a send phase; counts supplies the four count lines.
QString sent(int inserted, int updated, int ignored, int total) {
    return QStringLiteral("#OK - Registos enviados com sucesso: \r\n") +
           counts(inserted, updated, ignored, total);
}

// This is the expected return of a receive phase, with the same four count lines as the send
// summary.
QString received(int inserted, int updated, int ignored, int total) {
    return QStringLiteral("#OK - Registos recebidos com sucesso\r\n") +
           counts(inserted, updated, ignored, total);
}

}  // namespace

class TestSyncClient : public QObject {
    Q_OBJECT
  private slots:
    // The log lines and errors pinned here are the English ones.
    void initTestCase() { installLanguage(LangEN); }
    void init();
    void cleanup();
    void statusesOddCountAndFailedMerge();
    void serverClosingMidRecords();
    void sendPhaseFailures_data();
    void sendPhaseFailures();
    void nullTimeStampStopsTheSendPhase();
    void sendPhaseOnWorkerThenReceiveOnCaller();
    void stopDuringSendPhase();
    void connectionTest();
    void twoVaultsConverge();

  private:
    // Each entry keeps the line, its level and whether the callback ran on the test's thread, so
    // the tests can check where and at what level each line was logged.
    struct LogEntry {
        QString line;
        LogLevel level;
        bool onMainThread;
    };
    QStringList lines(const QList<LogEntry>& entries) const;
    std::unique_ptr<SyncClient> makeClient(Database& db, SyncState& state);

    std::unique_ptr<test::TestVault> vault_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SyncState> state_;
    std::unique_ptr<SyncClient> client_;
    std::mutex mutex_;
    QList<LogEntry> clientLog_;
    QList<LogEntry> debugLog_;
    QStringList mergeFailures_;
    // A value of -1 means the progress maximum was never set.
    std::atomic<int> sendMax_{-1};
    std::atomic<int> receiveMax_{-1};
    std::atomic<int> sendSteps_{0};
    std::atomic<bool> stepsOffMainThread_{false};
};

QStringList TestSyncClient::lines(const QList<LogEntry>& entries) const {
    QStringList out;
    for (const LogEntry& e : entries) out.append(e.line);
    return out;
}

// Wires each client event to the test's records. The log callbacks take mutex_ and record whether
// they ran on the creating thread, because the send phase can call them from a worker. The short
// 2000 ms reply timeout keeps a test that fails from hanging for long.
std::unique_ptr<SyncClient> TestSyncClient::makeClient(Database& db, SyncState& state) {
    QThread* main = QThread::currentThread();
    ClientEvents events;
    events.clientLog = [this, main](const QString& line, LogLevel level) {
        std::lock_guard guard(mutex_);
        clientLog_.append({line, level, QThread::currentThread() == main});
    };
    events.debugLog = [this, main](const QString& line, LogLevel level) {
        std::lock_guard guard(mutex_);
        debugLog_.append({line, level, QThread::currentThread() == main});
    };
    events.sendProgress.setMaximum = [this](int max) { sendMax_ = max; };
    events.sendProgress.step = [this, main] {
        ++sendSteps_;
        if (QThread::currentThread() != main) stepsOffMainThread_ = true;
    };
    events.receiveProgress.setMaximum = [this](int max) { receiveMax_ = max; };
    events.mergeFailed = [this](const QString& message) { mergeFailures_.append(message); };
    auto client = std::make_unique<SyncClient>(db, state, events);
    client->setReplyTimeout(2000);
    return client;
}

// Each test gets a fresh vault, state and client, and all recorded events and counters are reset.
void TestSyncClient::init() {
    vault_ = std::make_unique<test::TestVault>();
    db_ = std::make_unique<Database>();
    vault_->create(*db_);
    state_ = std::make_unique<SyncState>();
    clientLog_.clear();
    debugLog_.clear();
    mergeFailures_.clear();
    sendMax_ = -1;
    receiveMax_ = -1;
    sendSteps_ = 0;
    stepsOffMainThread_ = false;
    client_ = makeClient(*db_, *state_);
}

// The client is reset first because it was built on the database and the state.
void TestSyncClient::cleanup() {
    client_.reset();
    state_.reset();
    db_.reset();
    vault_.reset();
}

// Four records are sent, and the server replies to them in order with "inserted", "updated",
// "deleted" and "bogus". The send summary reports 1 inserted, 1 updated and a total of 3, so the
// bogus status is left out of the total.
void TestSyncClient::statusesOddCountAndFailedMerge() {
    for (const char* guid : {"{A}", "{B}", "{C}", "{D}"})
        test::insertRecord(*db_, QLatin1String(guid), QStringLiteral("2024-01-01 00:00:00"));
    const std::vector<RecordLine> offered = readRecordLines(*db_, NullTimeStamp::Fail);
    QList<QByteArray> seen;
    FakeServer server([&](Peer& peer) {
        for (const char* status : {"inserted", "updated", "deleted", "bogus"}) {
            const QByteArray line = peer.readLine().value_or("");
            seen.append(line);
            peer.send(statusReply(QLatin1String(status), guidOf(line)));
        }
        if (peer.readLine() != "GET_COUNT") return;
        // This count is sent bare, not through countReply. The client takes it as zero records:
        // receiveMax_ stays 0, it logs "Receiving 0 records" and it logs no "Records: " line. It
        // still reads the records that follow.
        peer.send("#COUNT#2");
        if (peer.readLine() != "GET_RECORDS") return;
        peer.send(test::wireRecord(QStringLiteral("{R1}"), QStringLiteral("2024-02-01 00:00:00")));
        peer.send("not json");
        // February 30 is not a date, so this record cannot be merged. The client reports the
        // failure and goes on to {R3}. The non-JSON line before it is counted nowhere: the summary
        // reports 2 inserted out of a total of 2.
        peer.send(test::wireRecord(QStringLiteral("{R2}"), QStringLiteral("2024-02-30 00:00:00")));
        peer.send(test::wireRecord(QStringLiteral("{R3}"), QStringLiteral("2024-02-01 00:00:00")));
        peer.send(kEndMarker);
        peer.waitForClose();
    });

    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), server.portText()),
             SyncClient::ConnectOutcome::Connected);
    QCOMPARE(client_->SyncRecords(), sent(1, 1, 0, 3));
    QCOMPARE(sendMax_.load(), 4);
    QCOMPARE(sendSteps_.load(), 4);
    QCOMPARE(seen.size(), 4);
    // The server received exactly the lines readRecordLines offered, in the same order.
    for (int i = 0; i < 4; ++i) QCOMPARE(seen[i], offered[size_t(i)].json);
    // Every recognised status stamps the record; an unknown one leaves it alone.
    for (const char* guid : {"{A}", "{B}", "{C}"})
        QVERIFY(test::column(*db_, QLatin1String(guid), QStringLiteral("synced_at")) != kNever);
    QCOMPARE(test::column(*db_, QStringLiteral("{D}"), QStringLiteral("synced_at")).toString(),
             kNever);

    QCOMPARE(client_->Request_Records(), received(2, 0, 0, 2));
    QCOMPARE(receiveMax_.load(), 0);
    const QString failure =
        QStringLiteral("Error inserting record locally:  - Invalid date and time in 'updated_at'");
    QCOMPARE(mergeFailures_, QStringList{failure});
    // The debug log gets the failure message and then the guid of the record that failed.
    QCOMPARE(lines(debugLog_), (QStringList{failure, QStringLiteral("{R2}")}));
    QVERIFY(test::column(*db_, QStringLiteral("{R1}"), QStringLiteral("guid")).isValid());
    QVERIFY(!test::column(*db_, QStringLiteral("{R2}"), QStringLiteral("guid")).isValid());
    QVERIFY(test::column(*db_, QStringLiteral("{R3}"), QStringLiteral("guid")).isValid());
    const QStringList log = lines(clientLog_);
    QVERIFY(!log.filter(QStringLiteral("Records: ")).size());
    QVERIFY(log.contains(QStringLiteral("Client: Receiving 0 records")));
    QVERIFY(log.contains(QStringLiteral("Client C: Record {C} deleted")));
    QVERIFY(log.contains(QStringLiteral("Client: Inserted record with GUID: {R3}")));
    QVERIFY(client_->IdTCPClient1_Disconnect());
    QVERIFY(!client_->isConnected());
}

// The server promises 3 records, sends one, and then closes the connection. The record that
// arrived is kept, the phase returns an error, and the promised count is logged at the Always
// level.
void TestSyncClient::serverClosingMidRecords() {
    FakeServer server([](Peer& peer) {
        if (peer.readLine() != "GET_COUNT") return;
        peer.send(countReply(3));
        if (peer.readLine() != "GET_RECORDS") return;
        peer.send(test::wireRecord(QStringLiteral("{R1}"), QStringLiteral("2024-02-01 00:00:00")));
    });
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), server.portText()),
             SyncClient::ConnectOutcome::Connected);
    QCOMPARE(client_->Request_Records(),
             QStringLiteral("#ERRO - Ocorreu um erro ao receber os registos"));
    QCOMPARE(receiveMax_.load(), 3);
    QCOMPARE(test::recordCount(*db_), qint64(1));
    bool recordsLoggedAlways = false;
    for (const LogEntry& e : clientLog_)
        recordsLoggedAlways |= e.line == QLatin1String("Records: 3") && e.level == LogLevel::Always;
    QVERIFY(recordsLoggedAlways);
    QCOMPARE(lines(clientLog_).last(), QStringLiteral("Client: Disconnected from server"));
}

void TestSyncClient::sendPhaseFailures_data() {
    // "wait" is a signal to the script and is never sent: the server holds the connection open
    // without replying.
    QTest::addColumn<QByteArray>("reply");  // empty: none, the server closes
    QTest::newRow("not JSON") << QByteArray("what?");
    QTest::newRow("not an object") << QByteArray("[1]");
    QTest::newRow("no status") << QByteArray(R"({"guid":"{A}"})");
    QTest::newRow("no reply within the time limit") << QByteArray("wait");
    QTest::newRow("connection closed") << QByteArray();
}

// A 300 ms reply timeout makes the "wait" row end quickly. In every row, the send phase fails and
// {A} stays unstamped. When the server answered at all, the later receive phase returns a summary
// of zeros; when it closed or stayed silent, the receive phase fails too.
void TestSyncClient::sendPhaseFailures() {
    QFETCH(QByteArray, reply);
    client_->setReplyTimeout(300);
    test::insertRecord(*db_, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"));
    test::insertRecord(*db_, QStringLiteral("{B}"), QStringLiteral("2024-01-01 00:00:00"));
    FakeServer server([reply](Peer& peer) {
        if (!peer.readLine()) return;
        if (reply.isEmpty()) return;
        if (reply == "wait") {
            peer.waitForClose();
            return;
        }
        peer.send(reply);
        // The receive phase still runs on the same connection.
        if (peer.readLine() != "GET_COUNT") return;
        peer.send(countReply(0));
        if (peer.readLine() != "GET_RECORDS") return;
        peer.send(kEndMarker);
        peer.waitForClose();
    });
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), server.portText()),
             SyncClient::ConnectOutcome::Connected);
    QCOMPARE(client_->SyncRecords(),
             QStringLiteral("#ERRO - Ocorreu um erro ao enviar os registos"));
    QCOMPARE(test::column(*db_, QStringLiteral("{A}"), QStringLiteral("synced_at")).toString(),
             kNever);
    QCOMPARE(lines(clientLog_).last(), QStringLiteral("Client: Disconnected from server"));
    const QString expected = reply.isEmpty() || reply == "wait"
                                 ? QStringLiteral("#ERRO - Ocorreu um erro ao receber os registos")
                                 : received(0, 0, 0, 0);
    QCOMPARE(client_->Request_Records(), expected);
    client_->IdTCPClient1_Disconnect();
}

// {B} has a null created_at. The send phase sends {A}, stops at {B} and never sends {C}. The
// server therefore sees three lines: {A}, GET_COUNT, and the command that follows it.
void TestSyncClient::nullTimeStampStopsTheSendPhase() {
    test::insertRecord(*db_, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"));
    test::insertRecord(*db_, QStringLiteral("{B}"), QStringLiteral("2024-01-01 00:00:00"),
                       {{QStringLiteral("created_at"), QVariant()}});
    test::insertRecord(*db_, QStringLiteral("{C}"), QStringLiteral("2024-01-01 00:00:00"));
    QList<QByteArray> seen;
    FakeServer server(test::answeringPeer(QStringLiteral("inserted"), {}, 0, &seen));
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), server.portText()),
             SyncClient::ConnectOutcome::Connected);
    QCOMPARE(client_->SyncRecords(),
             QStringLiteral("#ERRO - Ocorreu um erro ao enviar os registos"));
    QCOMPARE(client_->Request_Records(), received(0, 0, 0, 0));
    client_->IdTCPClient1_Disconnect();
    // The lines the server saw are read only after its script has finished.
    QTRY_VERIFY(server.finished());
    QCOMPARE(seen.size(), 3);
    QCOMPARE(guidOf(seen[0]), QStringLiteral("{A}"));
    QCOMPARE(seen[1], QByteArray("GET_COUNT"));
    QVERIFY(test::column(*db_, QStringLiteral("{A}"), QStringLiteral("synced_at")) != kNever);
    QCOMPARE(test::column(*db_, QStringLiteral("{C}"), QStringLiteral("synced_at")).toString(),
             kNever);
}

// Twenty records {00} to {19}: the arguments pad i to two digits, so 7 gives "{07}". The send
// phase runs on a worker thread, calls its callback on the main thread, and the client reports
// busy until then.
void TestSyncClient::sendPhaseOnWorkerThenReceiveOnCaller() {
    for (int i = 0; i < 20; ++i)
        test::insertRecord(*db_, QStringLiteral("{%1}").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("2024-01-01 00:00:00"));
    FakeServer server(test::answeringPeer(
        QStringLiteral("ignored"),
        {test::wireRecord(QStringLiteral("{R}"), QStringLiteral("2024-01-01 00:00:00"))}));
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), server.portText()),
             SyncClient::ConnectOutcome::Connected);
    QString sendResult;
    bool doneOnMain = false;
    client_->startSendPhase([&](const QString& result) {
        sendResult = result;
        doneOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    QVERIFY(client_->isBusy());
    QTRY_VERIFY(!sendResult.isEmpty());
    QVERIFY(doneOnMain);
    QVERIFY(!client_->isBusy());
    QCOMPARE(sendResult, sent(0, 0, 20, 20));
    QVERIFY(stepsOffMainThread_.load());
    // The connection came back with the result: the receive phase uses it here.
    QCOMPARE(client_->Request_Records(), received(1, 0, 0, 1));
    QVERIFY(client_->IdTCPClient1_Disconnect());
}

// The server never replies, and the default timeout is long. The send phase therefore ends only
// because stop() is called, which the short 2000 ms wait proves.
void TestSyncClient::stopDuringSendPhase() {
    test::insertRecord(*db_, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"));
    FakeServer server([](Peer& peer) { peer.waitForClose(); });  // never answers
    client_->setReplyTimeout(SyncClient::kDefaultReplyTimeoutMs);
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), server.portText()),
             SyncClient::ConnectOutcome::Connected);
    QString sendResult;
    client_->startSendPhase([&](const QString& result) { sendResult = result; });
    QTRY_COMPARE(sendMax_.load(), 1);
    // While the worker holds the connection, closing it makes the phase fail at once.
    QVERIFY(!client_->IdTCPClient1_Disconnect());
    client_->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!sendResult.isEmpty(), 2000);
    QCOMPARE(sendResult, QStringLiteral("#ERRO - Ocorreu um erro ao enviar os registos"));
    QCOMPARE(client_->Request_Records(),
             QStringLiteral("#ERRO - Ocorreu um erro ao receber os registos"));
    QVERIFY(client_->IdTCPClient1_Disconnect());
}

// SendTestMessage connects, sends one test JSON, logs the server's reply and disconnects. Every
// line is logged at the Always level, and no record is stored.
void TestSyncClient::connectionTest() {
    SyncState serverState;
    SyncServer server(*db_, serverState, {});
    server.start(0, QString(), QHostAddress::LocalHost);
    const QString port = QString::number(server.port());

    client_->SendTestMessage(QStringLiteral("127.0.0.1"), port);
    QCOMPARE(lines(clientLog_),
             (QStringList{
                 QStringLiteral("Client: Connecting to server..."),
                 QStringLiteral("Client: Connected to server OK"),
                 QStringLiteral(R"(Client: Sent JSON "{"guid":"#TEST# Coração"}" to server)"),
                 QStringLiteral(
                     R"(Client: Server response: {"status":"ignored", "guid":"#TEST# Coração"})"),
                 QStringLiteral("Client: Disconnected from server")}));
    for (const LogEntry& e : clientLog_) QCOMPARE(e.level, LogLevel::Always);
    QVERIFY(!client_->isConnected());
    QCOMPARE(test::recordCount(*db_), qint64(0));

    // With the connection open already, the test fails and leaves that connection alone.
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), port),
             SyncClient::ConnectOutcome::Connected);
    clientLog_.clear();
    client_->SendTestMessage(QStringLiteral("127.0.0.1"), port);
    QCOMPARE(lines(clientLog_).last(),
             QStringLiteral("Client: Connection Error - Already connected."));
    QVERIFY(client_->isConnected());
    QVERIFY(client_->IdTCPClient1_Disconnect());

    clientLog_.clear();
    // A port that is not a number gives one error line and no attempt to connect.
    client_->SendTestMessage(QStringLiteral("127.0.0.1"), QStringLiteral("port"));
    QCOMPARE(lines(clientLog_),
             QStringList{
                 QStringLiteral("Client: Connection Error - 'port' is not a valid integer value")});

    // After the server stops, both the test message and Connect fail.
    server.stop();
    clientLog_.clear();
    client_->SendTestMessage(QStringLiteral("127.0.0.1"), port);
    QVERIFY(lines(clientLog_).last().startsWith(QStringLiteral("Client: Connection Error - ")));
    QCOMPARE(client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), port),
             SyncClient::ConnectOutcome::Failed);
}

// Before the sync, the client holds {S1}, {S2}, {S3}, {A1} and {D1}. The send phase reports 1
// updated ({S1}), 1 inserted ({A1}) and 3 ignored ({S2}, {S3}, {D1}), for a total of 5. The
// receive phase then gets the server's 6 records: 1 inserted ({B1}), 2 updated ({S2}, {D1}) and 3
// ignored.
void TestSyncClient::twoVaultsConverge() {
    test::TestVault serverVault;
    Database serverDb;
    serverVault.create(serverDb);
    // Copies with equal time stamps are the same copy; the others differ in their notes.
    const auto both = [&](const QString& guid, const QString& here, const QString& there) {
        const bool same = here == there;
        if (!here.isEmpty())
            test::insertRecord(*db_, guid, here, {{"notes", guid + (same ? "" : " here")}});
        if (!there.isEmpty())
            test::insertRecord(serverDb, guid, there, {{"notes", guid + (same ? "" : " there")}});
    };
    both("{S1}", "2024-01-02 00:00:00", "2024-01-01 00:00:00");      // newer here
    // The server's stamp here is newer by a fraction of a second: it has a .250 part.
    both("{S2}", "2024-01-01 00:00:00", "2024-01-02 00:00:00.250");  // newer there
    both("{S3}", "2024-01-01 00:00:00", "2024-01-01 00:00:00");      // the same
    both("{A1}", "2024-01-01 00:00:00", {});
    both("{B1}", {}, "2024-01-01 00:00:00");
    both("{D1}", "2024-01-01 00:00:00", "2024-01-05 00:00:00");
    // Soft-deleted there after the copies parted.
    serverDb.exec(
        QStringLiteral("UPDATE vault SET deleted = 1, updated_at = '2024-01-06 00:00:00' "
                       "WHERE guid = '{D1}'"));

    SyncState serverState;
    SyncServer server(serverDb, serverState, {});
    server.start(0, QString(), QHostAddress::LocalHost);
    const QString port = QString::number(server.port());
    // The server's first answer of records waits for the key derivation of its read connection,
    // which takes seconds on a busy machine under the sanitizers.
    client_->setReplyTimeout(SyncClient::kDefaultReplyTimeoutMs);

    // Counters are cleared before each run so that the second run's counts do not include the
    // first's. If the connection fails, or the send phase gives no result within 10 s, the run
    // returns an empty list.
    const auto fullSync = [&] {
        state_->clearCounters();
        if (client_->IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), port) !=
            SyncClient::ConnectOutcome::Connected)
            return QStringList();
        QString sendResult;
        client_->startSendPhase([&](const QString& result) { sendResult = result; });
        if (!QTest::qWaitFor([&] { return !sendResult.isEmpty(); }, 10000)) return QStringList();
        const QString receiveResult = client_->Request_Records();
        client_->IdTCPClient1_Disconnect();
        return QStringList{sendResult, receiveResult};
    };

    QCOMPARE(fullSync(), (QStringList{sent(1, 1, 3, 5), received(1, 2, 3, 6)}));
    QCOMPARE(wireRecords(*db_), wireRecords(serverDb));
    QCOMPARE(test::column(*db_, QStringLiteral("{S2}"), QStringLiteral("notes")).toString(),
             QStringLiteral("{S2} there"));
    QCOMPARE(test::column(serverDb, QStringLiteral("{S1}"), QStringLiteral("notes")).toString(),
             QStringLiteral("{S1} here"));
    QCOMPARE(test::column(*db_, QStringLiteral("{D1}"), QStringLiteral("deleted")).toInt(), 1);
    QCOMPARE(test::recordCount(*db_), qint64(6));

    // After convergence, both phases ignore all 6 records.
    QCOMPARE(fullSync(), (QStringList{sent(0, 0, 6, 6), received(0, 0, 6, 6)}));
    QCOMPARE(wireRecords(*db_), wireRecords(serverDb));
}

QTEST_GUILESS_MAIN(TestSyncClient)
#include "test_sync_client.moc"
