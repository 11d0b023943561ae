// Who the sync server answers: approval once per address and run, the address filter, and room
// made for a newcomer when silent connections fill every slot. Every peer is on 127.0.0.0/8:
// RawClient binds other loopback addresses to play other hosts.
#include <QElapsedTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <memory>
#include <mutex>
#include <vector>

#include "store/Database.h"
#include "sync/AddressFilter.h"
#include "sync/Protocol.h"
#include "sync/SyncServer.h"
#include "sync/SyncState.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestVault.h"
#include "tests/sync/RawClient.h"
#include "tests/sync/ServeProcess.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::sync;
using namespace karvel::test;

namespace {

QHostAddress loopback(int last) {
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

}  // namespace

// Each slot runs between init and cleanup on a fresh vault holding the single record {A}, so
// GET_COUNT is answered with #COUNT#1 and GET_RECORDS with {A} and the end marker.
class TestSyncAdmission : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void approval_data();
    void approval();
    void oneQuestionPerAddressAtATime();
    void stopEndsAWaitingConnection();
    void addressBlocks_data();
    void addressBlocks();
    void filteredAddressIsClosedBeforeAnyReply();
    void roomIsMadeForANewHost();
    void aFullAddressMakesRoomOnlyAmongItsOwn();
    void aReaderOfALongAnswerIsNeverEvicted();
    void requestsKeepTheServerAwake();
    void cliServeAllows_data();
    void cliServeAllows();
    void cliServeRefusesAMalformedBlock();

  private:
    void startServer(bool withApproval);
    // Returns a copy taken under the mutex, because askApproval appends from a server connection
    // thread while the test thread polls.
    QList<QHostAddress> asked() {
        std::lock_guard guard(mutex_);
        return asked_;
    }

    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<SyncState> state_;
    std::unique_ptr<SyncServer> server_;
    std::mutex mutex_;
    QList<QHostAddress> asked_;
};

void TestSyncAdmission::init() {
    vault_ = std::make_unique<TestVault>();
    db_ = std::make_unique<Database>();
    vault_->create(*db_);
    insertRecord(*db_, QStringLiteral("{A}"), QStringLiteral("2024-01-01 00:00:00"));
    state_ = std::make_unique<SyncState>();
    // The fixture object lives through every slot and data row, so questions recorded by the
    // previous one are dropped here.
    asked_.clear();
}

void TestSyncAdmission::cleanup() {
    // The server is built on *db_ and *state_, so it is destroyed before the database it reads.
    server_.reset();
    db_.reset();
    vault_.reset();
}

// With withApproval, every question is recorded in asked_ and left unanswered until the test calls
// answerApproval; without it no askApproval hook is set, and those tests expect requests to be
// served without any question.
void TestSyncAdmission::startServer(bool withApproval) {
    ServerEvents events;
    if (withApproval) {
        events.askApproval = [this](const QHostAddress& peer) {
            std::lock_guard guard(mutex_);
            asked_.append(peer);
        };
    }
    server_ = std::make_unique<SyncServer>(*db_, *state_, events);
    // Port 0 lets the system pick a free port; tests read it back through server_->port().
    server_->start(0, QStringLiteral("50001"), QHostAddress::LocalHost);
    QVERIFY(server_->isListening());
}

// What each request gets before and after the user's answer.
void TestSyncAdmission::approval_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("needsApproval");
    QTest::addColumn<bool>("answer");
    // needsApproval rows are asked about before anything is answered; an empty reply means the
    // check reads records or nothing at all.
    QTest::addColumn<QByteArray>("reply");  // the first line answered when let in

    // A test message is answered with status ignored and needs no approval, as does GET_COUNT.
    const QByteArray test = R"({"guid":"#TEST# x"})";
    const QByteArray record =
        wireRecord(QStringLiteral("{B}"), QStringLiteral("2024-02-01 00:00:00"));
    QTest::newRow("count, unasked")
        << kGetCount << false << false << QByteArray(R"({"guid":"#COUNT#1"})");
    QTest::newRow("test message, unasked")
        << test << false << false << QByteArray(R"({"status":"ignored", "guid":"#TEST# x"})");
    QTest::newRow("records, yes") << kGetRecords << true << true << QByteArray();
    QTest::newRow("records, no") << kGetRecords << true << false << QByteArray();
    QTest::newRow("offer, yes") << record << true << true
                                << QByteArray(R"({"status":"inserted", "guid":"{B}"})");
    QTest::newRow("offer, no") << record << true << false << QByteArray();
}

void TestSyncAdmission::approval() {
    QFETCH(QByteArray, request);
    QFETCH(bool, needsApproval);
    QFETCH(bool, answer);
    QFETCH(QByteArray, reply);
    startServer(true);
    const QHostAddress host = loopback(2);
    RawClient client(server_->port(), host);
    QVERIFY(client.connected());
    client.send(request);
    if (!needsApproval) {
        // 30 s is a generous bound; readLine returns as soon as a line arrives.
        QCOMPARE(client.readLine(30000), std::optional(reply));
        QVERIFY(asked().isEmpty());
        return;
    }
    // Polls until exactly one question, for this host, has been recorded.
    QTRY_COMPARE_WITH_TIMEOUT(asked(), QList<QHostAddress>{host}, 30000);
    // Nothing leaves before the answer.
    QVERIFY(!client.readLine(300));
    server_->answerApproval(host, answer);
    if (!answer) {
        // After a no, the waiting connection is closed and the offered {B} is never stored.
        QVERIFY(client.closedByServer(30000));
        QCOMPARE(column(*db_, QStringLiteral("{B}"), QStringLiteral("guid")), QVariant());
        // Refused for the rest of the run: closed before any reply, and not asked again.
        RawClient again(server_->port(), host);
        again.send(kGetCount);
        QVERIFY(!again.readLine(1000));
        QVERIFY(again.closedByServer(30000));
        QCOMPARE(asked().size(), 1);
        // A new run asks again.
        server_->stop();
        // Stopping and starting the same server object begins a new run, which forgets the
        // refusal, so the same host is asked a second time.
        server_->start(0, QStringLiteral("50001"), QHostAddress::LocalHost);
        RawClient fresh(server_->port(), host);
        fresh.send(kGetRecords);
        QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 2, 30000);
        return;
    }
    if (request == kGetRecords) {
        // GET_RECORDS sends the one record {A}, then the end marker.
        QVERIFY(client.readLine(30000)->startsWith(R"({"guid":"{A}")"));
        QCOMPARE(client.readLine(30000), std::optional(kEndMarker));
    } else {
        QCOMPARE(client.readLine(30000), std::optional(reply));
    }
    // Approved for the run: another connection of the address is served without a question.
    RawClient second(server_->port(), host);
    second.send(kGetRecords);
    QVERIFY(second.readLine(30000)->startsWith("{\"guid\":\""));
    // Still one question in total: the approval covers every connection from the address for the
    // rest of the run.
    QCOMPARE(asked().size(), 1);
}

void TestSyncAdmission::oneQuestionPerAddressAtATime() {
    startServer(true);
    const QHostAddress host = loopback(3);
    RawClient first(server_->port(), host);
    RawClient second(server_->port(), host);
    first.send(kGetRecords);
    second.send(kGetRecords);
    // Two connections from one address wait at the same time, yet only one question is asked.
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 1, 30000);
    // The asking connection gives up; the answer still counts for the address.
    first.socket().abort();
    // Gives the server time to notice the abort; a second question would show up within this wait.
    QTest::qWait(200);
    QCOMPARE(asked().size(), 1);
    server_->answerApproval(host, true);
    QVERIFY(second.readLine(30000)->startsWith(R"({"guid":"{A}")"));
    RawClient retry(server_->port(), host);
    retry.send(kGetRecords);
    QVERIFY(retry.readLine(30000)->startsWith(R"({"guid":"{A}")"));
    QCOMPARE(asked().size(), 1);
}

void TestSyncAdmission::stopEndsAWaitingConnection() {
    startServer(true);
    RawClient client(server_->port(), loopback(4));
    client.send(kGetRecords);
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 1, 30000);
    server_->stop();  // joins the waiting connection's thread
    QVERIFY(client.closedByServer(30000));
    // No connection is left counted once stop has returned.
    QCOMPARE(server_->connectionCount(), 0);
}

void TestSyncAdmission::addressBlocks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("allowed");
    // Rows marked invalid must fail to parse, and their peer is not checked; a prefix over 32, a
    // host name, IPv6 text, trailing text and the empty string are all refused.
    QTest::newRow("address, same") << "127.0.0.2" << true << "127.0.0.2" << true;
    QTest::newRow("address, other") << "127.0.0.2" << true << "127.0.0.3" << false;
    QTest::newRow("block, in") << "192.168.1.0/24" << true << "192.168.1.200" << true;
    QTest::newRow("block, out") << "192.168.1.0/24" << true << "192.168.2.1" << false;
    QTest::newRow("everything") << "0.0.0.0/0" << true << "10.1.2.3" << true;
    // An IPv4-mapped IPv6 peer is matched against IPv4 blocks by its IPv4 part.
    QTest::newRow("mapped IPv6 peer") << "10.0.0.0/8" << true << "::ffff:10.1.2.3" << true;
    QTest::newRow("prefix too long") << "10.0.0.0/33" << false << "" << false;
    QTest::newRow("not an address") << "10.0.0" << false << "" << false;
    QTest::newRow("host name") << "localhost" << false << "" << false;
    QTest::newRow("IPv6") << "::1" << false << "" << false;
    QTest::newRow("stray text") << "10.0.0.1/8x" << false << "" << false;
    QTest::newRow("empty") << "" << false << "" << false;
}

void TestSyncAdmission::addressBlocks() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, peer);
    QFETCH(bool, allowed);
    const auto block = AddressFilter::parseBlock(text);
    QCOMPARE(block.has_value(), valid);
    if (!valid) return;
    AddressFilter filter;
    filter.add(*block);
    QCOMPARE(filter.allows(QHostAddress(peer)), allowed);
    // The default lets this computer in and nobody else.
    QVERIFY(AddressFilter::loopback().allows(QHostAddress(QStringLiteral("127.9.8.7"))));
    QVERIFY(!AddressFilter::loopback().allows(QHostAddress(peer)) || peer.startsWith("127."));
}

void TestSyncAdmission::filteredAddressIsClosedBeforeAnyReply() {
    std::vector<QString> lines;
    QMutex linesMutex;
    ServerEvents events;
    events.serverLog = [&](const QString& line, LogLevel) {
        QMutexLocker guard(&linesMutex);
        lines.push_back(line);
    };
    server_ = std::make_unique<SyncServer>(*db_, *state_, events);
    // The server logs into this function's locals: it goes before they do.
    const auto stop = qScopeGuard([this] { server_.reset(); });
    AddressFilter filter;
    filter.add(*AddressFilter::parseBlock(QStringLiteral("127.0.0.2")));
    // The lambda holds its own copy of the filter, which the server calls for each incoming peer.
    server_->setAddressFilter([filter](const QHostAddress& peer) { return filter.allows(peer); });
    server_->start(0, QStringLiteral("50001"), QHostAddress::LocalHost);
    for (int i = 0; i < 2; ++i) {
        RawClient outsider(server_->port(), loopback(3));
        outsider.send(kGetCount);
        QVERIFY(!outsider.readLine(1000));
        QVERIFY(outsider.closedByServer(30000));
    }
    RawClient insider(server_->port(), loopback(2));
    insider.send(kGetCount);
    QCOMPARE(insider.readLine(30000), std::optional(QByteArray(R"({"guid":"#COUNT#1"})")));
    QMutexLocker guard(&linesMutex);
    // Both refusals come from one address, yet the log mentions that address exactly once.
    QCOMPARE(std::count_if(lines.begin(), lines.end(),
                           [](const QString& l) { return l.contains("127.0.0.3"); }),
             1);
}

// 16 hosts hold 8 silent connections each: every slot is taken. A new host still gets in once
// those connections have been idle for the limit, and every one it displaces was silent.
void TestSyncAdmission::roomIsMadeForANewHost() {
    startServer(false);
    // The 800 ms wait below is longer than this 500 ms limit, so every silent connection counts as
    // idle by then.
    server_->setIdleLimit(500);
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int host = 0; host < 16; ++host) {
        for (int i = 0; i < SyncServer::kMaxConnectionsPerHost; ++i) {
            silent.push_back(std::make_unique<RawClient>(server_->port(), loopback(10 + host)));
            QVERIFY(silent.back()->connected());
        }
    }
    // 16 hosts times kMaxConnectionsPerHost fills every slot the server has.
    QTRY_COMPARE_WITH_TIMEOUT(server_->connectionCount(), SyncServer::kMaxConnections, 30000);
    QTest::qWait(800);  // every silent connection is idle now
    RawClient phone(server_->port(), loopback(200));
    phone.send(kGetCount);
    QCOMPARE(phone.readLine(30000), std::optional(QByteArray(R"({"guid":"#COUNT#1"})")));
    // Exactly one silent connection made room.
    QTRY_COMPARE_WITH_TIMEOUT(server_->connectionCount(), SyncServer::kMaxConnections, 30000);
    // Polls each silent client with a 1 ms wait; exactly one of them must have been closed to make
    // room for the phone.
    QTRY_COMPARE_WITH_TIMEOUT(
        std::count_if(silent.begin(), silent.end(), [](auto& c) { return c->closedByServer(1); }),
        qsizetype(1), 30000);
}

void TestSyncAdmission::aFullAddressMakesRoomOnlyAmongItsOwn() {
    startServer(false);
    server_->setIdleLimit(500);
    RawClient other(server_->port(), loopback(30));  // idle longest, but another address
    QTest::qWait(100);
    std::vector<std::unique_ptr<RawClient>> own;
    for (int i = 0; i < SyncServer::kMaxConnectionsPerHost; ++i)
        own.push_back(std::make_unique<RawClient>(server_->port(), loopback(31)));
    QTRY_COMPARE_WITH_TIMEOUT(server_->connectionCount(), SyncServer::kMaxConnectionsPerHost + 1,
                              30000);
    // Keep all but the first of its own busy, so that only the first is idle.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 800) {
        for (size_t i = 1; i < own.size(); ++i) {
            own[i]->send(kGetCount);
            QVERIFY(own[i]->readLine(30000));
        }
        QTest::qWait(50);
    }
    RawClient newcomer(server_->port(), loopback(31));
    newcomer.send(kGetCount);
    QVERIFY(newcomer.readLine(30000));
    QVERIFY(own[0]->closedByServer(30000));
    // Still connected after 200 ms.
    QVERIFY(!other.closedByServer(200));
}

// A phone reading a long GET_RECORDS answer keeps writing, so it is never the idle one, while
// silent hosts come and go around it.
void TestSyncAdmission::aReaderOfALongAnswerIsNeverEvicted() {
    // 3000 records with 200-character notes, keys zero-padded as in {R00042}, make an answer long
    // enough to be read while newcomers arrive.
    for (int i = 0; i < 3000; ++i)
        insertRecord(*db_, QStringLiteral("{R%1}").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("2024-01-01 00:00:00"),
                     {{"notes", QString(200, QLatin1Char('n'))}});
    startServer(false);
    // The 1600 ms wait below exceeds this 1500 ms limit, so every silent connection is idle before
    // the phone asks.
    server_->setIdleLimit(1500);
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int host = 0; host < 16; ++host) {
        // Host 0 opens one connection fewer, so the phone takes the last free slot and the server
        // is exactly full.
        for (int i = 0; i < SyncServer::kMaxConnectionsPerHost - (host == 0 ? 1 : 0); ++i)
            silent.push_back(std::make_unique<RawClient>(server_->port(), loopback(40 + host)));
    }
    RawClient phone(server_->port(), loopback(100));
    QTRY_COMPARE_WITH_TIMEOUT(server_->connectionCount(), SyncServer::kMaxConnections, 30000);
    QTest::qWait(1600);  // every silent connection is idle now
    phone.send(kGetRecords);
    int lines = 0;
    int newcomers = 0;
    std::vector<std::unique_ptr<RawClient>> late;
    for (;;) {
        const std::optional<QByteArray> line = phone.readLine(30000);
        QVERIFY2(line, "the phone lost its connection");
        if (*line == kEndMarker) break;
        ++lines;
        // Now and then a newcomer arrives and pushes an idle connection out.
        if (lines % 300 == 0 && newcomers < 8) {
            late.push_back(std::make_unique<RawClient>(server_->port(), loopback(150 + newcomers)));
            ++newcomers;
        }
    }
    // 3000 inserted records plus {A} from init.
    QCOMPARE(lines, 3001);
}

void TestSyncAdmission::requestsKeepTheServerAwake() {
    startServer(false);
    // An idle server's time since the last request grows past 2000 ms; one answered request must
    // bring it back under that.
    QTest::qWait(2000);
    QVERIFY(server_->msSinceLastRequest() >= 2000);
    RawClient client(server_->port(), loopback(5));
    client.send(kGetCount);
    QVERIFY(client.readLine(30000));
    QVERIFY(server_->msSinceLastRequest() < 2000);
}

void TestSyncAdmission::cliServeAllows_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("from");  // last part of the client's loopback address
    QTest::addColumn<bool>("answered");
    // Serve started without --allow prints a hint naming --allow-any on stderr; any --allow option
    // silences it.
    QTest::addColumn<bool>("warned");  // said that other addresses need --allow
    QTest::newRow("loopback by default") << QStringList{} << 2 << true << true;
    QTest::newRow("allowed address") << QStringList{"--allow", "127.0.0.2"} << 2 << true << false;
    QTest::newRow("other address") << QStringList{"--allow", "127.0.0.2"} << 3 << false << false;
    QTest::newRow("block, in") << QStringList{"--allow", "127.0.0.0/30"} << 3 << true << false;
    QTest::newRow("block, out") << QStringList{"--allow", "127.0.0.0/30"} << 4 << false << false;
    QTest::newRow("second block") << QStringList{"--allow", "127.0.0.8/32", "--allow", "127.0.0.4"}
                                  << 4 << true << false;
    QTest::newRow("any") << QStringList{"--allow-any"} << 9 << true << false;
}

void TestSyncAdmission::cliServeAllows() {
    QFETCH(QStringList, options);
    QFETCH(int, from);
    QFETCH(bool, answered);
    QFETCH(bool, warned);
    // Closes this process's handle on the vault, so that only the serve process has it open.
    db_.reset();
    Serve serve(*vault_, options);
    QVERIFY(serve.port() != 0);
    RawClient client(serve.port(), loopback(from));
    client.send(kGetCount);
    if (answered) {
        QCOMPARE(client.readLine(30000), std::optional(QByteArray(R"({"guid":"#COUNT#1"})")));
    } else {
        QVERIFY(!client.readLine(1000));
        QVERIFY(client.closedByServer(30000));
    }
    // SIGTERM must end serve normally with status 0; its stderr is read once it has ended.
    QCOMPARE(serve.stop(SIGTERM), 0);
    QCOMPARE(serve.err().contains(QStringLiteral("--allow-any")), warned);
}

void TestSyncAdmission::cliServeRefusesAMalformedBlock() {
    db_.reset();
    // A prefix over 32, --allow without a value, and --allow combined with --allow-any must each
    // make the program exit with status 2.
    for (const QStringList& options :
         {QStringList{"--allow", "127.0.0.0/40"}, QStringList{"--allow"},
          QStringList{"--allow", "127.0.0.1", "--allow-any"}}) {
        const CliResult result =
            runCli(*vault_, QStringList{"--password-stdin", "serve", "--port", "0"} + options,
                   kPassword.toUtf8() + "\n");
        QCOMPARE(result.exitCode, 2);
    }
}

// Runs every private slot, once per data row where a _data slot exists; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSyncAdmission)
#include "test_sync_admission.moc"
