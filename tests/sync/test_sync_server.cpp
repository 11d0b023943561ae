// The sync server against a bare socket client on 127.0.0.1.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <mutex>

#include "i18n/Interface.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "sync/Protocol.h"
#include "sync/RecordJson.h"
#include "sync/SyncServer.h"
#include "tests/support/TestVault.h"
#include "tests/sync/RawClient.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::sync;
using test::RawClient;

namespace {

// Notes text for every record the tests offer unless they pass other notes; several tests check
// that no log line contains it, so record content must never reach the logs.
const QString kSecret = QStringLiteral("segredo-42");

// Passes kSecret as the default notes to test::wireRecord, so each offered record carries the
// secret unless a test overrides it.
QByteArray recordLine(const QString& guid, const QString& updatedAt,
                      const QString& notes = kSecret) {
    return test::wireRecord(guid, updatedAt, notes);
}

// Builds the exact reply line the server should send for a guid, for direct comparison with what
// the client reads.
QByteArray status(const char* status, const QString& guid) {
    return statusReply(QLatin1String(status), guid);
}

}  // namespace

// Each private slot runs against a fresh vault, database and listening server that init() builds
// and cleanup() tears down. Tests talk to the server only through RawClient sockets, then check
// replies, database rows, SyncState counters and the captured log lines.
class TestSyncServer : public QObject {
    Q_OBJECT
  private slots:
    // The log lines and errors pinned here are the English ones.
    void initTestCase() { installLanguage(LangEN); }
    void init();
    void cleanup();
    void countAndRecords();
    void emptyVaultAnswersOnlyTheEndMarker();
    void offersAreMerged();
    void testMessageTouchesNothing();
    void unreadableLinesGetNoReply_data();
    void unreadableLinesGetNoReply();
    void failuresCloseOnlyThatConnection_data();
    void failuresCloseOnlyThatConnection();
    void lineLimit_data();
    void lineLimit();
    void twoConnectionsAtOnce();
    void greetingWhileServicePortFlagIsSet();
    void stopClosesEveryConnectionQuickly();
    void clientThatStopsReadingLosesOnlyItsConnection();
    void floodIsBounded();
    void oneHostCannotShutOthersOut();
    void startTwiceKeepsThePortAndBusyPortFails();

  private:
    // The server is built over references to *db_ and *state_, so these must outlive server_.
    std::unique_ptr<test::TestVault> vault_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SyncState> state_;
    std::unique_ptr<SyncServer> server_;
    // Guards serverLog_ and clientLog_, which the event callbacks append to while allLogs() and
    // logCount() read them.
    std::mutex logMutex_;
    QStringList serverLog_;
    QStringList clientLog_;
    // Starts at -1, so a test can tell "setMaximum was never called" apart from a maximum of 0.
    std::atomic<int> progressMax_{-1};
    std::atomic<int> progressSteps_{0};
    QStringList allLogs();
    int logCount(const QString& prefix);
    // Enough data that a client which stops reading leaves the server stuck writing.
    void fillWithLargeRecords();
};

// Returns a copy, server lines first, so callers can loop over it without holding the lock.
QStringList TestSyncServer::allLogs() {
    std::lock_guard guard(logMutex_);
    return serverLog_ + clientLog_;
}

// Counts only server log lines that begin with prefix; tests use it to prove a refusal was logged
// exactly once.
int TestSyncServer::logCount(const QString& prefix) {
    std::lock_guard guard(logMutex_);
    return int(std::count_if(serverLog_.cbegin(), serverLog_.cend(),
                             [&prefix](const QString& line) { return line.startsWith(prefix); }));
}

// Inserts 3000 rows with guids "{0}" to "{2999}", each with 8000 characters of notes (about 24
// million characters in all). One transaction makes the rows commit together.
void TestSyncServer::fillWithLargeRecords() {
    Database::Session s = db_->session();
    s.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 3000; ++i) {
        s.exec(QStringLiteral("INSERT INTO vault (guid, notes) VALUES (?, ?)"),
               {QStringLiteral("{%1}").arg(i), QString(8000, QLatin1Char('x'))});
    }
    s.exec(QStringLiteral("COMMIT"));
}

// Runs before every test function, so no test sees rows, counters or log lines left by another.
void TestSyncServer::init() {
    vault_ = std::make_unique<test::TestVault>();
    db_ = std::make_unique<Database>();
    vault_->create(*db_);
    state_ = std::make_unique<SyncState>();
    serverLog_.clear();
    clientLog_.clear();
    progressMax_ = -1;
    progressSteps_ = 0;
    ServerEvents events;
    events.serverLog = [this](const QString& line, LogLevel) {
        std::lock_guard guard(logMutex_);
        serverLog_.append(line);
    };
    events.clientLog = [this](const QString& line, LogLevel) {
        std::lock_guard guard(logMutex_);
        clientLog_.append(line);
    };
    events.progress.setMaximum = [this](int max) { progressMax_ = max; };
    events.progress.step = [this] { ++progressSteps_; };
    server_ = std::make_unique<SyncServer>(*db_, *state_, events);
    // Port 0 leaves the port choice to the system, so the test reads the real port back. The
    // string "50001" comes back as the service-port greeting in greetingWhileServicePortFlagIsSet.
    server_->start(0, QStringLiteral("50001"), QHostAddress::LocalHost);
    QVERIFY(server_->isListening());
    QVERIFY(server_->port() != 0);
}

// Destroys in the reverse order of creation, server first, since it holds references to the state
// and the database.
void TestSyncServer::cleanup() {
    server_.reset();
    state_.reset();
    db_.reset();
    vault_.reset();
}

// Rows go in as {C}, {A}, {B} with rising updated_at for A to C. The deleted {A} is still counted
// and sent, and {B}'s null created_at must show up as an empty string.
void TestSyncServer::countAndRecords() {
    test::insertRecord(*db_, QStringLiteral("{C}"), QStringLiteral("2024-01-03 00:00:00"),
                       {{QStringLiteral("notes"), kSecret}});
    test::insertRecord(*db_, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"),
                       {{QStringLiteral("deleted"), 1}});
    test::insertRecord(*db_, QStringLiteral("{B}"), QStringLiteral("2024-01-02 00:00:00"),
                       {{QStringLiteral("created_at"), QVariant()}});
    const std::vector<RecordLine> expected = readRecordLines(*db_, NullTimeStamp::Empty);

    RawClient client(server_->port());
    QVERIFY(client.connected());
    // Asked twice to show that a repeated count gives the same answer.
    client.send("GET_COUNT");
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#3"})")));
    client.send("GET_COUNT");
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#3"})")));

    client.send("GET_RECORDS");
    QStringList guids;
    // Each reply line must match the expected JSON byte for byte, in the order readRecordLines
    // gives.
    for (const RecordLine& record : expected) {
        QCOMPARE(client.readLine(), std::optional(record.json));
        guids.append(record.guid);
    }
    QCOMPARE(guids, (QStringList{"{A}", "{B}", "{C}"}));
    QCOMPARE(client.readLine(), std::optional(kEndMarker));
    QVERIFY(expected[1].json.contains(R"("created_at":"")"));
    // Polled, because the progress callbacks may still be running after the client has read every
    // line.
    QTRY_COMPARE(progressSteps_.load(), 3);
    QCOMPARE(progressMax_.load(), 3);

    client.send("GET_COUNT");
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#3"})")));
    // The answer changes nothing.
    QCOMPARE(test::column(*db_, QStringLiteral("{A}"), QStringLiteral("synced_at")).toString(),
             QStringLiteral("1900-01-01 00:00:01"));
    QTRY_VERIFY(allLogs().contains(QStringLiteral("Server: Sent all records to client")));
    QVERIFY(allLogs().contains(QStringLiteral("Server: Sent Count: 3")));
    QVERIFY(allLogs().contains(QStringLiteral("Server: Received data: GET_RECORDS")));
    // Notes were sent over the wire but must never appear in any log line.
    for (const QString& line : allLogs()) QVERIFY(!line.contains(kSecret));
}

// With no rows, GET_RECORDS yields the end marker alone, and setMaximum is still called with 0
// (not left at -1).
void TestSyncServer::emptyVaultAnswersOnlyTheEndMarker() {
    RawClient client(server_->port());
    client.send("GET_RECORDS");
    QCOMPARE(client.readLine(), std::optional(kEndMarker));
    client.send("GET_COUNT");
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
    QTRY_COMPARE(progressMax_.load(), 0);
}

// Trace: first offer is inserted; the same timestamp again is ignored; one second newer updates
// notes to "newer"; an hour older is ignored. That gives inserted 1, updated 1, ignored 2, total
// 4, and the final notes "newer".
void TestSyncServer::offersAreMerged() {
    const QString guid = QStringLiteral("{OFFER}");
    RawClient client(server_->port());
    client.send(recordLine(guid, QStringLiteral("2024-03-05 12:00:00")));
    QCOMPARE(client.readLine(), std::optional(status("inserted", guid)));
    client.send(recordLine(guid, QStringLiteral("2024-03-05 12:00:00")));
    QCOMPARE(client.readLine(), std::optional(status("ignored", guid)));
    client.send(recordLine(guid, QStringLiteral("2024-03-05 12:00:01"), QStringLiteral("newer")));
    QCOMPARE(client.readLine(), std::optional(status("updated", guid)));
    client.send(recordLine(guid, QStringLiteral("2024-03-05 11:00:00"), QStringLiteral("older")));
    QCOMPARE(client.readLine(), std::optional(status("ignored", guid)));

    QCOMPARE(test::column(*db_, guid, QStringLiteral("notes")).toString(), QStringLiteral("newer"));
    QCOMPARE(state_->merge.inserted.load(), 1);
    QCOMPARE(state_->merge.updated.load(), 1);
    QCOMPARE(state_->merge.ignored.load(), 2);
    QCOMPARE(state_->merge.total.load(), 4);
    QTRY_VERIFY(allLogs().contains(QStringLiteral("Server: Record {OFFER} updated")));
    // The list match is exact, so the trailing blank is part of the expected log line.
    QVERIFY(allLogs().contains(QStringLiteral("Server: Handling RecordSync {OFFER} ")));
    for (const QString& line : allLogs()) QVERIFY(!line.contains(kSecret));
}

// Both the protocol's test message and any guid with the test prefix must be answered "ignored"
// without adding a row, counting a merge or writing a client log line.
void TestSyncServer::testMessageTouchesNothing() {
    RawClient client(server_->port());
    client.send(testMessage());
    QCOMPARE(client.readLine(), std::optional(status("ignored", kTestGuid)));
    // Any guid with the test prefix is a test, whatever else the object holds.
    client.send(recordLine(QStringLiteral("#TEST#x"), QStringLiteral("2024-01-01 00:00:00")));
    QCOMPARE(client.readLine(), std::optional(status("ignored", QStringLiteral("#TEST#x"))));
    QCOMPARE(test::recordCount(*db_), qint64(0));
    QCOMPARE(state_->merge.total.load(), 0);
    // The lock is held to the end of the function while clientLog_ is read.
    std::lock_guard guard(logMutex_);
    QVERIFY(clientLog_.isEmpty());
}

// The "command and a blank" and "lower-case command" rows show commands match only exactly. The
// last row is 3000 opening and 3000 closing brackets.
void TestSyncServer::unreadableLinesGetNoReply_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("not JSON") << QByteArray("hello");
    QTest::newRow("lower-case command") << QByteArray("get_count");
    QTest::newRow("command and a blank") << QByteArray("GET_COUNT ");
    QTest::newRow("empty line") << QByteArray();
    QTest::newRow("invalid UTF-8") << QByteArray("{\"guid\":\"\xc3\x28\"}");
    QTest::newRow("deeply nested") << QByteArray(3000, '[') + QByteArray(3000, ']');
}

// Replies on one connection come in order, so if the unreadable line had drawn a reply, it would
// be read before the count.
void TestSyncServer::unreadableLinesGetNoReply() {
    QFETCH(QByteArray, line);
    RawClient client(server_->port());
    client.send(line);
    client.send("GET_COUNT");
    // The first thing that comes back is the count: the unreadable line got nothing.
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
    QTRY_VERIFY(
        allLogs().contains(QStringLiteral("Server: Failed to parse JSON. Data received: ")));
}

// Unlike the unreadable lines, these rows are JSON the server reads but rejects as a record, and
// for these it closes the connection. "2024-02-30" is a date that does not exist.
void TestSyncServer::failuresCloseOnlyThatConnection_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("array") << QByteArray("[1,2]");
    QTest::newRow("number") << QByteArray("42");
    QTest::newRow("no guid") << QByteArray(R"({"notes":"x"})");
    QTest::newRow("guid only") << QByteArray(R"({"guid":"{X}"})");
    QByteArray noUpdated = recordLine(QStringLiteral("{X}"), QStringLiteral("2024-01-01 00:00:00"));
    // Removes the field together with its trailing comma so the rest stays valid JSON. This
    // depends on wireRecord's exact field order and spacing.
    noUpdated.replace(R"("updated_at":"2024-01-01 00:00:00",)", "");
    QTest::newRow("no updated_at") << noUpdated;
    QTest::newRow("unreadable time stamp")
        << recordLine(QStringLiteral("{X}"), QStringLiteral("2024-02-30 00:00:00"));
    QTest::newRow("guid of the wrong type") << QByteArray(R"({"guid":[1]})");
}

// other is opened before the failing connection and next after it, to show that both existing and
// later connections are untouched.
void TestSyncServer::failuresCloseOnlyThatConnection() {
    QFETCH(QByteArray, line);
    RawClient other(server_->port());
    RawClient client(server_->port());
    client.send(line);
    QVERIFY(client.closedByServer());
    QCOMPARE(test::recordCount(*db_), qint64(0));
    other.send("GET_COUNT");
    QCOMPARE(other.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
    RawClient next(server_->port());
    next.send("GET_COUNT");
    QCOMPARE(next.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
}

// Trace: 16383+2=16385 bytes accepted, 16384+2=16386 refused, 16384+1=16385 accepted,
// 16385+1=16386 refused. So a line of at most 16385 bytes including its ending passes, and a CR
// counts toward that length.
void TestSyncServer::lineLimit_data() {
    QTest::addColumn<int>("textBytes");
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("16383 and CR LF") << 16383 << QByteArray("\r\n") << true;
    QTest::newRow("16384 and CR LF") << 16384 << QByteArray("\r\n") << false;
    QTest::newRow("16384 and LF") << 16384 << QByteArray("\n") << true;
    QTest::newRow("16385 and LF") << 16385 << QByteArray("\n") << false;
    QTest::newRow("no line feed at all") << 20000 << QByteArray() << false;
}

void TestSyncServer::lineLimit() {
    QFETCH(int, textBytes);
    QFETCH(QByteArray, ending);
    QFETCH(bool, accepted);
    const QString guid = QStringLiteral("{LONG}");
    // A record whose JSON text is exactly textBytes long (the accent takes two bytes).
    const int base =
        int(recordLine(guid, QStringLiteral("2024-01-01 00:00:00"), QString("")).size());
    const QString notes = QStringLiteral("ç") + QString(textBytes - base - 2, QLatin1Char('n'));
    const QByteArray line = recordLine(guid, QStringLiteral("2024-01-01 00:00:00"), notes);
    QCOMPARE(line.size(), qsizetype(textBytes));

    RawClient client(server_->port());
    // sendRaw so that nothing follows the chosen ending; the 20000-byte row has no line feed at
    // all.
    client.sendRaw(line + ending);
    if (accepted) {
        QCOMPARE(client.readLine(), std::optional(status("inserted", guid)));
        QCOMPARE(test::column(*db_, guid, QStringLiteral("notes")).toString(), notes);
    } else {
        QVERIFY(client.closedByServer());
        QCOMPARE(test::recordCount(*db_), qint64(0));
    }
}

// A half-sent request on one connection must not hold up another. After the second inserts {TWO},
// finishing the first request returns a count of 1.
void TestSyncServer::twoConnectionsAtOnce() {
    RawClient first(server_->port());
    RawClient second(server_->port());
    first.sendRaw("GET_CO");  // half a request stays pending on the first connection
    second.send(recordLine(QStringLiteral("{TWO}"), QStringLiteral("2024-01-01 00:00:00")));
    QCOMPARE(second.readLine(), std::optional(status("inserted", QStringLiteral("{TWO}"))));
    first.sendRaw("UNT\r\n");
    QCOMPARE(first.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#1"})")));
    second.send("GET_COUNT");
    QCOMPARE(second.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#1"})")));
    QCOMPARE(server_->connectionCount(), 2);
}

// The greeting is sent on connect only while servicePort is set. The plain connection, made after
// the flag is cleared, reads the count reply as its first line.
void TestSyncServer::greetingWhileServicePortFlagIsSet() {
    state_->servicePort = true;
    RawClient greeted(server_->port());
    QCOMPARE(greeted.readLine(), std::optional(QByteArray("SERVICE_PORT:50001")));
    state_->servicePort = false;
    RawClient plain(server_->port());
    plain.send("GET_COUNT");
    QCOMPARE(plain.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
}

// Three connections are open at stop: one idle, one partway through a request, and one whose
// GET_RECORDS answer is stuck because its read buffer holds one byte.
void TestSyncServer::stopClosesEveryConnectionQuickly() {
    fillWithLargeRecords();
    RawClient idle(server_->port());
    RawClient midRequest(server_->port());
    midRequest.sendRaw(R"({"guid":"{HALF}","cat)");
    RawClient notReading(server_->port());
    notReading.socket().setReadBufferSize(1);
    notReading.send("GET_RECORDS");
    QTRY_COMPARE(server_->connectionCount(), 3);
    // At least one step shows sending has begun. After the wait, the missing "Sent all" line shows
    // the answer is still stuck mid-send.
    QTRY_VERIFY(progressSteps_.load() > 0);
    QTest::qWait(200);
    QVERIFY(!allLogs().contains(QStringLiteral("Server: Sent all records to client")));

    const quint16 port = server_->port();
    QElapsedTimer timer;
    timer.start();
    server_->stop();
    // stop() must return within 1000 ms despite the stuck writer; on failure the message prints
    // the elapsed time.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!server_->isListening());
    QCOMPARE(server_->connectionCount(), 0);
    QVERIFY(idle.closedByServer());
    QVERIFY(midRequest.closedByServer());
    // A read buffer size of 0 lifts the limit, so the client can drain what was sent and then see
    // the close.
    notReading.socket().setReadBufferSize(0);
    QVERIFY(notReading.closedByServer());
    QVERIFY(!RawClient(port).connected());
    QVERIFY(!allLogs().contains(QStringLiteral("Server: Sent all records to client")));
}

// With a short write-stall limit, the connection that stops reading is dropped, while a second
// connection is answered in the meantime (3000 rows from fillWithLargeRecords).
void TestSyncServer::clientThatStopsReadingLosesOnlyItsConnection() {
    fillWithLargeRecords();
    server_->setWriteStallLimit(300);
    RawClient notReading(server_->port());
    notReading.socket().setReadBufferSize(1);
    notReading.send("GET_RECORDS");
    QTRY_VERIFY(progressSteps_.load() > 0);
    RawClient other(server_->port());
    other.send("GET_COUNT");
    QCOMPARE(other.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#3000"})")));
    // The stalled answer is given up: only the other connection is left.
    QTRY_COMPARE_WITH_TIMEOUT(server_->connectionCount(), 1, 10000);
    QVERIFY(!allLogs().contains(QStringLiteral("Server: Sent all records to client")));
    other.send("GET_COUNT");
    QVERIFY(other.readLine());
}

// The number of hosts times the per-host share must equal kMaxConnections exactly, since the count
// is then compared with it. Each host uses its own 127.0.1.N source address.
void TestSyncServer::floodIsBounded() {
    // Many hosts, each within its own share, fill every slot; one more host is turned away.
    std::vector<std::unique_ptr<RawClient>> flood;
    const int hosts = SyncServer::kMaxConnections / SyncServer::kMaxConnectionsPerHost;
    for (int host = 0; host < hosts; ++host) {
        const QHostAddress from(QStringLiteral("127.0.1.%1").arg(host + 1));
        for (int i = 0; i < SyncServer::kMaxConnectionsPerHost; ++i)
            flood.push_back(std::make_unique<RawClient>(server_->port(), from));
    }
    QTRY_COMPARE(server_->connectionCount(), SyncServer::kMaxConnections);
    // This address has no connections of its own, so only the overall limit can refuse it, and the
    // logged reason is the overall one.
    RawClient refused(server_->port(), QHostAddress(QStringLiteral("127.0.2.1")));
    QVERIFY(refused.closedByServer());
    QTRY_COMPARE(logCount(QStringLiteral(
                     "Server: Refused connections from 127.0.2.1: too many connections")),
                 1);
    // Destroying the clients closes them; the server must free every slot and then serve a new
    // client.
    flood.clear();
    QTRY_COMPARE(server_->connectionCount(), 0);
    RawClient after(server_->port());
    after.send("GET_COUNT");
    QCOMPARE(after.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
}

// A long stall limit keeps the stalled reader's connection open through the whole test. This shows
// that a stalled answer, a flooding address and later writes together do not stop a third address
// from syncing.
void TestSyncServer::oneHostCannotShutOthersOut() {
    fillWithLargeRecords();
    server_->setWriteStallLimit(120000);  // the stalled reader must outlast the phone's sync
    const qint64 before = test::recordCount(*db_);
    // A reader on 127.0.0.3 asks for every record and never reads: far more than the socket
    // buffers hold, so its answer stalls.
    RawClient stalled(server_->port(), QHostAddress(QStringLiteral("127.0.0.3")));
    stalled.socket().setReadBufferSize(1);
    stalled.send("GET_RECORDS");
    QTRY_VERIFY(progressSteps_.load() > 0);
    // The stalled answer was sized when it was asked for: the 3000 rows present then.
    QCOMPARE(progressMax_.load(), int(before));

    // 127.0.0.2 opens 300 connections and leaves them idle.
    const QHostAddress flooder(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 300; ++i)
        idle.push_back(std::make_unique<RawClient>(server_->port(), flooder));
    // Only the stalled reader and the flooder's per-host share stay connected.
    QTRY_COMPARE(server_->connectionCount(), 1 + SyncServer::kMaxConnectionsPerHost);
    int refused = 0;
    // Counts the flooder connections the server closed.
    for (const auto& client : idle) refused += client->closedByServer(300) ? 1 : 0;
    QTRY_COMPARE(logCount(QStringLiteral("Server: Refused connections from 127.0.0.2: "
                                         "too many connections from this address")),
                 1);

    // The vault connection is free while the stalled answer waits: the window can write.
    test::insertRecord(*db_, QStringLiteral("{AFTER}"), QStringLiteral("2024-01-01 00:00:00"));

    // The phone, from yet another address, syncs in full.
    RawClient phone(server_->port());
    phone.send(recordLine(QStringLiteral("{PHONE}"), QStringLiteral("2024-03-05 12:00:00")));
    QCOMPARE(phone.readLine(), std::optional(status("inserted", QStringLiteral("{PHONE}"))));
    phone.send("GET_COUNT");
    // The two new rows, {AFTER} and {PHONE}, raise the count to before+2.
    QCOMPARE(phone.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#)") +
                                             QByteArray::number(before + 2) + QByteArray(R"("})")));
    phone.send("GET_RECORDS");
    qint64 received = 0;
    for (;;) {
        // A longer per-line wait, since the full vault is large.
        const std::optional<QByteArray> line = phone.readLine(20000);
        QVERIFY(line);
        if (*line == kEndMarker) break;
        ++received;
    }
    QCOMPARE(received, before + 2);

    // The stalled reader, once it reads, gets the records as they stood when it asked.
    stalled.socket().setReadBufferSize(0);
    qint64 stalledRecords = 0;
    for (;;) {
        const std::optional<QByteArray> line = stalled.readLine(20000);
        QVERIFY(line);
        if (*line == kEndMarker) break;
        // Neither row added after its request may appear in the stalled reader's answer.
        QVERIFY(!line->contains("{AFTER}") && !line->contains("{PHONE}"));
        ++stalledRecords;
    }
    QCOMPARE(stalledRecords, before);
    // All but the host's share were refused, and the refusals were logged once.
    QCOMPARE(refused, 300 - SyncServer::kMaxConnectionsPerHost);
    // Across every address, only one refusal line was logged.
    QCOMPARE(logCount(QStringLiteral("Server: Refused connections from")), 1);
}

// Calling start on a running server keeps its port. A second server on the same port must throw an
// Error with a message and not listen, while the first keeps answering.
void TestSyncServer::startTwiceKeepsThePortAndBusyPortFails() {
    const quint16 port = server_->port();
    server_->start(0, QStringLiteral("x"), QHostAddress::LocalHost);
    QCOMPARE(server_->port(), port);

    SyncState state;
    SyncServer second(*db_, state, {});
    try {
        second.start(port, QString::number(port), QHostAddress::LocalHost);
        QFAIL("a port in use was opened twice");
    } catch (const Error& e) {
        QVERIFY(!e.message().isEmpty());
    }
    QVERIFY(!second.isListening());
    RawClient client(port);
    client.send("GET_COUNT");
    QCOMPARE(client.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
}

QTEST_GUILESS_MAIN(TestSyncServer)
#include "test_sync_server.moc"
