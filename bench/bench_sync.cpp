// A full sync between two vaults of 10,000 records (half shared with different update times, half
// on one side only) through Karvel's own server and client over 127.0.0.1, against the bare
// ceiling of the same work: one plain request/reply line round trip on loopback and one
// SELECT-then-INSERT-or-UPDATE on SQLCipher per record that the sync moves. Then the same sync
// repeated with nothing changed. Last, the phone's full sync against `karvel-cli serve` while one
// other host holds 300 idle connections and a stalled GET_RECORDS reader, against the same sync
// with nothing held: the sync's time and the server process's memory. And the phone's full sync
// while sixteen hosts fill every slot of the server with silent connections, against the same
// sync with nothing held.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/VaultGenerator.h"
#include "pairing/SecureSync.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "sync/RecordJson.h"
#include "sync/SyncClient.h"
#include "sync/SyncServer.h"
#include "tests/pairing/PairingPeers.h"

namespace {

using namespace karvel;
using Clock = std::chrono::steady_clock;

constexpr int kHalf = 5000;

void makeVault(const QString& path, const QString& ownPrefix, int newerParity) {
    QFile::remove(path);
    Database db;
    const OpenOutcome created =
        CreateDatabase(db, path, bench::kBenchPassword, QStringLiteral("wrong"), LogSink());
    if (!created.ok) qFatal("%s", qPrintable(created.message));
    bench::fillVault(db, kHalf, QStringLiteral("shared"));
    bench::fillVault(db, kHalf, ownPrefix);
    // Each side holds the newer copy of half of the shared records.
    db.exec(QStringLiteral("UPDATE vault SET updated_at = '2026-01-02 10:00:00.000' WHERE guid "
                           "LIKE '{shared-%' AND CAST(substr(guid, 9, 8) AS INTEGER) % 2 = ?"),
            {newerParity});
    db.close();
}

struct SyncFixture {
    QTemporaryDir dir;
    QString templateA = dir.filePath(QStringLiteral("a.db"));
    QString templateB = dir.filePath(QStringLiteral("b.db"));
    QString workA = dir.filePath(QStringLiteral("work-a.db"));
    QString workB = dir.filePath(QStringLiteral("work-b.db"));

    SyncFixture() {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "karvel_bench";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        makeVault(templateA, QStringLiteral("onlya"), 0);
        makeVault(templateB, QStringLiteral("onlyb"), 1);
    }

    // Fresh copies of both vaults, opened.
    void reset(Database& a, Database& b) {
        a.close();
        b.close();
        for (const auto& [from, to] : {std::pair{templateA, workA}, std::pair{templateB, workB}}) {
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(to + QLatin1String(suffix));
            QFile::copy(from, to);
        }
        a.setConnection(workA, bench::kBenchPassword);
        b.setConnection(workB, bench::kBenchPassword);
        a.open();
        b.open();
    }
};

SyncFixture& fixture() {
    static SyncFixture f;
    return f;
}

// ---- the bare ceiling ----------------------------------------------------------------------

// A peer that answers every line at once with a short status line, on raw sockets.
class EchoPeer {
  public:
    EchoPeer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoPeer() {
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

  private:
    void serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        static const char reply[] = "{\"status\":\"inserted\", \"guid\":\"{x}\"}\r\n";
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\n') ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
            }
        }
        ::close(fd);
    }
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A connection to 127.0.0.1:port; from (when given) is the address it comes from, and a receive
// buffer size other than 0 is set before connecting.
int connectTo(int port, const char* from = nullptr, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void roundTrip(int fd, const std::string& line) {
    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    char buffer[256];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0 || buffer[n - 1] == '\n') return;
    }
}

// One record as the ceiling moves it: its wire line and its 22 column values.
struct BareRecord {
    std::string line;
    std::vector<std::string> texts;  // by column; flags as "0"/"1"
};

std::vector<BareRecord> bareRecords(Database& db) {
    std::vector<BareRecord> records;
    const std::vector<sync::RecordLine> lines =
        sync::readRecordLines(db, sync::NullTimeStamp::Empty);
    const ResultSet rows = db.query(QStringLiteral("SELECT * FROM vault ORDER BY guid"));
    for (size_t i = 0; i < lines.size(); ++i) {
        BareRecord r;
        r.line = lines[i].json.toStdString() + "\r\n";
        for (const QVariant& v : rows.rows.at(qsizetype(i)))
            r.texts.push_back(v.toString().toStdString());
        records.push_back(std::move(r));
    }
    return records;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) qFatal("%s", sqlite3_errmsg(db));
}

// One round trip and one SELECT-then-INSERT-or-UPDATE per record, prepared statements reused.
void bareMerge(Database& target, const std::vector<BareRecord>& records, int fd) {
    Database::Session session = target.session();
    sqlite3* db = session.handle();
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    check(
        sqlite3_prepare_v2(db, "SELECT updated_at FROM vault WHERE guid = ?", -1, &select, nullptr),
        db);
    std::string marks = "?";
    for (int i = 1; i < 22; ++i) marks += ",?";
    check(sqlite3_prepare_v2(db, ("INSERT INTO vault VALUES (" + marks + ")").c_str(), -1, &insert,
                             nullptr),
          db);
    check(sqlite3_prepare_v2(
              db,
              "UPDATE vault SET category=?2, type=?3, description=?4, field1_label=?5, "
              "field1_value=?6, field1_mask=?7, field2_label=?8, field2_value=?9, "
              "field2_mask=?10, field3_label=?11, field3_value=?12, field3_mask=?13, "
              "field4_label=?14, field4_value=?15, field4_mask=?16, notes=?17, "
              "deleted=?18, created_at=?19, updated_at=?20, deleted_at=?21, "
              "synced_at=?22 WHERE guid=?1",
              -1, &update, nullptr),
          db);
    for (const BareRecord& r : records) {
        roundTrip(fd, r.line);
        sqlite3_bind_text(select, 1, r.texts[0].c_str(), int(r.texts[0].size()), SQLITE_STATIC);
        const bool found = sqlite3_step(select) == SQLITE_ROW;
        sqlite3_reset(select);
        sqlite3_stmt* write = found ? update : insert;
        for (int c = 0; c < 22; ++c)
            sqlite3_bind_text(write, c + 1, r.texts[size_t(c)].c_str(),
                              int(r.texts[size_t(c)].size()), SQLITE_STATIC);
        check(sqlite3_step(write), db);
        sqlite3_reset(write);
    }
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_finalize(update);
}

// The ceiling of one full sync, on fresh copies of both vaults; returns seconds, moved records.
std::pair<double, size_t> runCeiling(SyncFixture& f, Database& a, Database& b) {
    f.reset(a, b);
    const std::vector<BareRecord> offered = bareRecords(a);
    EchoPeer peer;
    const int fd = connectTo(peer.port());
    const auto start = Clock::now();
    bareMerge(b, offered, fd);  // what the send phase moves
    const auto sent = Clock::now();
    const std::vector<BareRecord> answered = bareRecords(b);
    const auto resumed = Clock::now();
    bareMerge(a, answered, fd);  // what the receive phase moves
    const auto end = Clock::now();
    ::close(fd);
    const double seconds = std::chrono::duration<double>(sent - start).count() +
                           std::chrono::duration<double>(end - resumed).count();
    return {seconds, offered.size() + answered.size()};
}

// ---- Karvel's sync -------------------------------------------------------------------------

struct SyncRun {
    QString sendSummary;
    QString receiveSummary;
    int moved = 0;
};

SyncRun fullSync(sync::SyncClient& client, sync::SyncState& state, quint16 port) {
    state.clearCounters();
    client.IdTCPClient1_Connect(QStringLiteral("127.0.0.1"), QString::number(port));
    SyncRun run;
    run.sendSummary = client.SyncRecords();
    run.receiveSummary = client.Request_Records();
    client.IdTCPClient1_Disconnect();
    run.moved = state.send.total + state.merge.total;
    return run;
}

// Each round measures the ceiling and then Karvel's sync on fresh copies, so that both see the
// same load on the machine; the reported time is the sync's.
void runKarvelSync(benchmark::State& state, bool repeat, const QString& expectedSend,
                   const QString& expectedReceive) {
    SyncFixture& f = fixture();
    Database a;
    Database b;
    double ceilingSeconds = 0;
    double syncSeconds = 0;
    size_t ceilingMoved = 0;
    int moved = 0;
    for (auto _ : state) {
        const auto [ceiling, ceilingRecords] = runCeiling(f, a, b);
        ceilingSeconds += ceiling;
        ceilingMoved = ceilingRecords;

        f.reset(a, b);
        sync::SyncState serverState;
        sync::SyncState clientState;
        sync::SyncServer server(b, serverState, {});
        server.start(0, QString(), QHostAddress::LocalHost);
        sync::SyncClient client(a, clientState, {});
        if (repeat) fullSync(client, clientState, server.port());
        const auto start = Clock::now();
        const SyncRun run = fullSync(client, clientState, server.port());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        syncSeconds += seconds;
        moved = run.moved;
        if (run.sendSummary != expectedSend || run.receiveSummary != expectedReceive) {
            state.SkipWithError(
                qPrintable(run.sendSummary + QStringLiteral(" / ") + run.receiveSummary));
        }
        server.stop();
    }
    a.close();
    b.close();
    const double rounds = double(state.iterations());
    state.counters["records"] = moved;
    state.counters["records_per_s"] = moved / (syncSeconds / rounds);
    state.counters["ceiling_records_per_s"] = double(ceilingMoved) / (ceilingSeconds / rounds);
    // Time per record moved, against the ceiling's time per record.
    state.counters["x_ceiling"] = (syncSeconds / moved) / (ceilingSeconds / double(ceilingMoved));
}

void BM_Sync_Full(benchmark::State& state) {
    runKarvelSync(state, false,
                  QStringLiteral("#OK - Registos enviados com sucesso: \r\ninserted: 5000\r\n"
                                 "updated: 2500\r\nignored: 2500\r\ntotal: 10000"),
                  QStringLiteral("#OK - Registos recebidos com sucesso\r\ninserted: 5000\r\n"
                                 "updated: 2500\r\nignored: 7500\r\ntotal: 15000"));
}
BENCHMARK(BM_Sync_Full)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_Sync_Repeat(benchmark::State& state) {
    runKarvelSync(state, true,
                  QStringLiteral("#OK - Registos enviados com sucesso: \r\ninserted: 0\r\n"
                                 "updated: 0\r\nignored: 15000\r\ntotal: 15000"),
                  QStringLiteral("#OK - Registos recebidos com sucesso\r\ninserted: 0\r\n"
                                 "updated: 0\r\nignored: 15000\r\ntotal: 15000"));
}
BENCHMARK(BM_Sync_Repeat)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// ---- the secure sync against the plain one -------------------------------------------------

// The same full sync of fresh copies, plain and then over pinned TLS 1.3 (both vaults paired),
// in each round; the reported time is the secure sync's, the counters hold both and their ratio.
void BM_Sync_SecureVsPlain(benchmark::State& state) {
    SyncFixture& f = fixture();
    Database a;
    Database b;
    double plainSeconds = 0;
    double secureSeconds = 0;
    for (auto _ : state) {
        QString summaries[2];
        for (const bool secure : {false, true}) {
            f.reset(a, b);
            sync::SyncState serverState;
            sync::SyncState clientState;
            sync::SyncServer server(b, serverState, {});
            sync::SyncClient client(a, clientState, {});
            if (secure) {
                const pairing::Identity ia = pairing::loadOrCreateIdentity(a);
                const pairing::Identity ib = pairing::loadOrCreateIdentity(b);
                const pairing::Peer peerB{ib.pin(), QStringLiteral("b"), ib.certificate, {}, 0, {}};
                pairing::addPeer(a, peerB);
                pairing::addPeer(b, {ia.pin(), QStringLiteral("a"), ia.certificate, {}, 0, {}});
                server.setTls(pairing::secureServerPolicy(b));
                client.setTls(pairing::secureClientPolicy(a, peerB));
            }
            server.start(0, QString(), QHostAddress::LocalHost);
            const auto start = Clock::now();
            const SyncRun run = fullSync(client, clientState, server.port());
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (secure ? secureSeconds : plainSeconds) += seconds;
            if (secure) state.SetIterationTime(seconds);
            summaries[secure] = run.sendSummary + run.receiveSummary;
            server.stop();
        }
        if (summaries[0] != summaries[1] || !summaries[1].contains(QLatin1String("total: 15000")))
            state.SkipWithError(qPrintable(summaries[1]));
    }
    a.close();
    b.close();
    const double rounds = double(state.iterations());
    state.counters["plain_ms"] = 1000 * plainSeconds / rounds;
    state.counters["secure_ms"] = 1000 * secureSeconds / rounds;
    state.counters["x_plain"] = secureSeconds / plainSeconds;
}
BENCHMARK(BM_Sync_SecureVsPlain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// One pairing on loopback: the TLS 1.3 set-up and the code exchange to its end (storing the pins
// is left out).
void BM_Pairing(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        state.PauseTiming();
        const pairing::Identity home = pairing::makeIdentity();
        const pairing::Identity office = pairing::makeIdentity();
        state.ResumeTiming();
        pairing::PairingCode code;
        test::Shower shower(home, code);
        shower.listen();
        test::Joiner joiner(office, code.digits());
        joiner.connectTo(test::kPairingHome, shower.server.serverPort());
        while (!(shower.done() && joiner.done()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (joiner.session->state() != pairing::PairingSession::State::Paired)
            state.SkipWithError("not paired");
    }
}
BENCHMARK(BM_Pairing)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the phone's sync while another host holds the server ----------------------------------

QString cliPath() {
    const QString fromEnv = qEnvironmentVariable("KARVEL_CLI");
    return fromEnv.isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/../src/cli/karvel-cli")
               : fromEnv;
}

// `karvel-cli serve` on a vault, on 127.0.0.1; stopped with SIGTERM.
class ServeProcess {
  public:
    explicit ServeProcess(const QString& vault) {
        process_.start(cliPath(),
                       {QStringLiteral("--vault"), vault, QStringLiteral("--password-stdin"),
                        QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        process_.write((bench::kBenchPassword + QLatin1Char('\n')).toUtf8());
        process_.closeWriteChannel();
        while (!process_.canReadLine() && process_.waitForReadyRead(30000)) {
        }
        const QByteArray line = process_.readLine().trimmed();
        if (!line.startsWith("listening on port "))
            qFatal("karvel-cli serve did not start (%s): %s", qPrintable(cliPath()),
                   process_.readAllStandardError().constData());
        port_ = line.mid(18).toUShort();
    }
    ~ServeProcess() {
        ::kill(pid_t(process_.processId()), SIGTERM);
        process_.waitForFinished(30000);
    }
    quint16 port() const { return port_; }
    // A memory figure of the process from /proc (VmRSS: now, VmHWM: the peak), in MiB.
    double memoryMiB(const char* field) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qsizetype(strlen(field)) + 1)
                           .trimmed()
                           .split(' ')
                           .first()
                           .toDouble() /
                       1024.0;
        }
        return 0;
    }

  private:
    QProcess process_;
    quint16 port_ = 0;
};

// One host of the network (127.0.0.2) opens 300 connections and leaves them idle; another
// (127.0.0.3) asks for every record and never reads.
class HostileHosts {
  public:
    explicit HostileHosts(int port) {
        for (int i = 0; i < 300; ++i) idle_.push_back(connectTo(port, "127.0.0.2"));
        stalled_ = connectTo(port, "127.0.0.3", 4096);
        static const char request[] = "GET_RECORDS\r\n";
        ::send(stalled_, request, sizeof request - 1, MSG_NOSIGNAL);
        // Time for the answer to fill every buffer on the way.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~HostileHosts() {
        for (const int fd : idle_) ::close(fd);
        ::close(stalled_);
    }

  private:
    std::vector<int> idle_;
    int stalled_ = -1;
};

// Sixteen hosts (127.0.0.10 to .25) hold eight silent connections each: every one of the
// server's 128 slots. They stay silent for longer than the idle limit (30 s), so that the phone's
// connection from 127.0.0.1 gets in by closing the idlest one.
class Crowd {
  public:
    explicit Crowd(int port) {
        for (int host = 10; host < 26; ++host) {
            const std::string from = "127.0.0." + std::to_string(host);
            for (int i = 0; i < sync::SyncServer::kMaxConnectionsPerHost; ++i)
                silent_.push_back(connectTo(port, from.c_str()));
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(sync::SyncServer::kDefaultIdleLimitMs + 1000));
    }
    ~Crowd() {
        for (const int fd : silent_) ::close(fd);
    }

  private:
    std::vector<int> silent_;
};

// The phone's full sync against `karvel-cli serve`, with or without Load (made on the server's
// port) held meanwhile: the sync's time and the server process's memory.
template <typename Load>
void runPhoneSync(benchmark::State& state) {
    const bool loaded = state.range(0) != 0;
    SyncFixture& f = fixture();
    Database a;
    Database b;
    double rss = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.reset(a, b);
        b.close();
        ServeProcess server(f.workB);
        std::unique_ptr<Load> load;
        if (loaded) load = std::make_unique<Load>(server.port());
        sync::SyncState clientState;
        sync::SyncClient phone(a, clientState, {});
        state.ResumeTiming();
        const sync::FullSyncResult run =
            phone.fullSync(QStringLiteral("127.0.0.1"), QString::number(server.port()));
        state.PauseTiming();
        if (!run.sendResult.startsWith(QLatin1String("#OK")) ||
            !run.receiveResult.startsWith(QLatin1String("#OK"))) {
            state.SkipWithError(
                qPrintable(run.sendResult + QStringLiteral(" / ") + run.receiveResult));
        }
        rss = server.memoryMiB("VmRSS:");
        peak = server.memoryMiB("VmHWM:");
        state.ResumeTiming();
    }
    a.close();
    state.counters["server_rss_MiB"] = rss;
    state.counters["server_peak_MiB"] = peak;
}

void BM_Sync_PhoneWhileHeld(benchmark::State& state) {
    runPhoneSync<HostileHosts>(state);
}
BENCHMARK(BM_Sync_PhoneWhileHeld)
    ->ArgName("held")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Sync_PhoneWhileCrowded(benchmark::State& state) {
    runPhoneSync<Crowd>(state);
}
BENCHMARK(BM_Sync_PhoneWhileCrowded)
    ->ArgName("crowded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
