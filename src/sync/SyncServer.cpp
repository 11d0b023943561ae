#include "sync/SyncServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>

#include "platform/Error.h"
#include "store/Database.h"
#include "sync/LineChannel.h"
#include "sync/Protocol.h"
#include "sync/RecordJson.h"
#include "sync/RecordMerge.h"

namespace karvel::sync {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(SyncServer)
};

// Hands every accepted descriptor to the server instead of queueing a socket object, so that
// each connection's socket is created on the thread that serves it.
class Listener : public QTcpServer {
  public:
    explicit Listener(std::function<void(qintptr)> onIncoming)
        : onIncoming_(std::move(onIncoming)) {}

  protected:
    void incomingConnection(qintptr descriptor) override { onIncoming_(descriptor); }

  private:
    std::function<void(qintptr)> onIncoming_;
};

constexpr int kAcceptSliceMs = 50;
// Unanswered keepalive probes, and the time between them, before a silent peer counts as gone.
constexpr int kKeepAliveProbes = 6;
constexpr int kKeepAliveIntervalSeconds = 10;
// Refusals are logged for at most this many addresses in one run.
constexpr qsizetype kMaxRefusalsLogged = 256;
// A connection waiting for the user's answer looks at the stop flag at least this often.
constexpr std::chrono::milliseconds kApprovalSlice{100};
// A TLS handshake that has not finished in this time is dropped (it also counts as idle, and
// makes room for a newcomer, long before that).
constexpr int kHandshakeLimitMs = 30000;

QHostAddress peerOf(qintptr descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&address));
}

void setKeepAlive(qintptr descriptor) {
    const int fd = int(descriptor);
    const int on = 1;
    const int idle = SyncServer::kKeepAliveIdleSeconds;
    const int interval = kKeepAliveIntervalSeconds;
    const int probes = kKeepAliveProbes;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// "Server: Received data: " and the command received; a record line is not repeated.
QString receivedLine(const QByteArray& command) {
    return Text::tr("Server: Received data: %1").arg(QString::fromLatin1(command));
}

}  // namespace

SyncServer::SyncServer(Database& db, SyncState& state, ServerEvents events)
    : db_(db), state_(state), events_(std::move(events)), snapshots_(db) {}

SyncServer::~SyncServer() {
    stop();
}

bool SyncServer::isListening() const {
    return listening_;
}

quint16 SyncServer::port() const {
    return port_;
}

int SyncServer::connectionCount() const {
    std::lock_guard guard(connectionsMutex_);
    int running = 0;
    for (const Connection& c : connections_) running += c.thread->isFinished() ? 0 : 1;
    return running;
}

qint64 SyncServer::msSinceLastRequest() const {
    return steadyMs() - lastRequestMs_;
}

void SyncServer::answerApproval(const QHostAddress& peer, bool approved) {
    {
        std::lock_guard guard(connectionsMutex_);
        if (!listening_ || stopping_) return;
        approvals_.insert(peer, approved ? Approval::Approved : Approval::Refused);
        if (!approved) {
            for (const Connection& c : connections_) {
                if (c.peer == peer && c.activity->channel) c.activity->channel->cancel();
            }
        }
    }
    approvalChanged_.notify_all();
}

bool SyncServer::awaitApproval(const QHostAddress& peer, Activity& activity) {
    // On the secure listener, the accepted key was the approval.
    if (!events_.askApproval || tls_) return true;
    std::unique_lock lock(connectionsMutex_);
    if (!approvals_.contains(peer)) {
        approvals_.insert(peer, Approval::Asking);
        lock.unlock();
        events_.askApproval(peer);
        lock.lock();
    }
    // Waiting for a person is not idleness: this connection is never closed to make room.
    activity.awaitingApproval = true;
    const auto done = qScopeGuard([&activity] {
        activity.lastMs = steadyMs();
        activity.awaitingApproval = false;
    });
    for (;;) {
        if (stopping_) return false;
        switch (approvals_.value(peer, Approval::Asking)) {
            case Approval::Approved:
                return true;
            case Approval::Refused:
                return false;
            case Approval::Asking:
                break;
        }
        approvalChanged_.wait_for(lock, kApprovalSlice);
    }
}

void SyncServer::start(quint16 port, const QString& portText, const QHostAddress& address) {
    if (listening_) return;
    stopping_ = false;
    portText_ = portText;
    {
        std::lock_guard guard(connectionsMutex_);
        refusalLogged_.clear();
        approvals_.clear();
    }
    lastRequestMs_ = steadyMs();
    auto ready = std::make_shared<std::promise<QString>>();
    std::future<QString> outcome = ready->get_future();
    listener_.reset(QThread::create([this, port, address, ready] {
        Listener server([this](qintptr descriptor) { accept(descriptor); });
        if (!server.listen(address, port)) {
            ready->set_value(server.errorString());
            return;
        }
        port_ = server.serverPort();
        listening_ = true;
        ready->set_value(QString());
        while (!stopping_) {
            bool timedOut = false;
            if (!server.waitForNewConnection(kAcceptSliceMs, &timedOut) && !timedOut) {
                // Out of descriptors or a like failure: give closing connections time.
                QThread::msleep(kAcceptSliceMs);
            }
        }
        server.close();
    }));
    listener_->start();
    const QString failure = outcome.get();
    if (!failure.isEmpty()) {
        listener_->wait();
        listener_.reset();
        throw Error(failure);
    }
    // The first GET_RECORDS should not wait for the key derivation of its read connection, and
    // no request should wait behind it either: it runs on a thread of its own.
    warmUp_.reset(QThread::create([this] { snapshots_.prepare(); }));
    warmUp_->start();
}

void SyncServer::stop() {
    stopping_ = true;
    approvalChanged_.notify_all();
    if (listener_) {
        listener_->wait();
        listener_.reset();
    }
    std::vector<Connection> threads;
    {
        std::lock_guard guard(connectionsMutex_);
        threads.swap(connections_);
    }
    // Every connection sees the stop flag within one wait slice and ends.
    for (const Connection& c : threads) c.thread->wait();
    if (warmUp_) {
        warmUp_->wait();
        warmUp_.reset();
    }
    snapshots_.release();
    listening_ = false;
    port_ = 0;
}

void SyncServer::reapFinished() {
    std::lock_guard guard(connectionsMutex_);
    std::erase_if(connections_, [](const Connection& c) {
        if (!c.thread->isFinished()) return false;
        c.thread->wait();
        return true;
    });
}

// Under connectionsMutex_: empty when the newcomer may come in (making room for it if need be),
// else why it is refused.
QString SyncServer::admit(const QHostAddress& peer) {
    if (!tls_ && addressFilter_ && !addressFilter_(peer)) return Text::tr("address not allowed");
    if (approvals_.value(peer, Approval::Asking) == Approval::Refused)
        return Text::tr("refused by the user");
    int total = 0;
    int fromPeer = 0;
    for (const Connection& c : connections_) {
        if (c.activity->evicted || c.thread->isFinished()) continue;
        ++total;
        if (c.peer == peer) ++fromPeer;
    }
    const bool peerFull = fromPeer >= kMaxConnectionsPerHost;
    if (!peerFull && total < kMaxConnections) return {};
    // The connection idle longest makes room; when the newcomer's own address is full, only
    // that address's connections are candidates.
    const qint64 now = steadyMs();
    Activity* oldest = nullptr;
    for (const Connection& c : connections_) {
        Activity& a = *c.activity;
        if (a.evicted || c.thread->isFinished() || a.awaitingApproval) continue;
        if (peerFull && c.peer != peer) continue;
        if (now - a.lastMs < idleLimitMs_) continue;
        if (!oldest || a.lastMs < oldest->lastMs) oldest = &a;
    }
    if (!oldest) {
        return peerFull ? Text::tr("too many connections from this address")
                        : Text::tr("too many connections");
    }
    oldest->evicted = true;
    if (oldest->channel) oldest->channel->cancel();
    return {};
}

void SyncServer::accept(qintptr descriptor) {
    reapFinished();
    const QHostAddress peer = peerOf(descriptor);
    QString refusal;
    {
        std::lock_guard guard(connectionsMutex_);
        if (stopping_) {
            ::close(int(descriptor));
            return;
        }
        refusal = admit(peer);
        if (refusal.isEmpty()) {
            setKeepAlive(descriptor);
            auto activity = std::make_shared<Activity>();
            activity->lastMs = steadyMs();
            Connection c{
                std::unique_ptr<QThread>(QThread::create(
                    [this, descriptor, peer, activity] { serve(descriptor, peer, activity); })),
                peer, activity};
            c.thread->start();
            connections_.push_back(std::move(c));
            return;
        }
    }
    // Closed before anything is read or written: a refused peer costs no thread and no wait.
    ::close(int(descriptor));
    logRefusal(peer, refusal);
}

void SyncServer::logRefusal(const QHostAddress& peer, const QString& refusal) {
    {
        std::lock_guard guard(connectionsMutex_);
        if (refusalLogged_.contains(peer) || refusalLogged_.size() >= kMaxRefusalsLogged) return;
        refusalLogged_.insert(peer);
    }
    logLine(events_.serverLog,
            Text::tr("Server: Refused connections from %1: %2").arg(peer.toString(), refusal),
            LogLevel::Always);
}

std::unique_ptr<QTcpSocket> SyncServer::secureSocket(qintptr descriptor, const QHostAddress& peer,
                                                     const Activity& activity) {
    auto socket = std::make_unique<QSslSocket>();
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        return nullptr;
    }
    socket->setSslConfiguration(tls13Configuration(*tls_));
    socket->startServerEncryption();
    try {
        completeHandshake(*socket, *tls_, kHandshakeLimitMs,
                          [this, &activity] { return stopping_ || activity.evicted; });
    } catch (const KeyRefused& refused) {
        logRefusal(peer, refused.message());
        return nullptr;
    } catch (const Error&) {
        return nullptr;
    }
    return socket;
}

void SyncServer::sendAllRecords(LineChannel& channel) {
    SnapshotSource::Snapshot snapshot = snapshots_.begin();
    Statement count = snapshot.prepare(QStringLiteral("select count(*) from vault"));
    count.step();
    events_.progress.maximum(int(count.column(0).toLongLong()));
    Statement select = snapshot.prepare(QStringLiteral("SELECT * FROM vault order by guid"));
    QStringList columns;
    for (int i = 0; i < select.columnCount(); ++i) columns.append(select.columnName(i));
    const RecordJsonWriter writer(columns);
    // The channel pushes its buffer out whenever a batch of lines has gathered, so no more than
    // one batch is held here, and a peer that stops reading stalls only this connection.
    while (select.step()) {
        channel.queueLine(writer.write(select.currentRow(), NullTimeStamp::Empty));
        events_.progress.advance();
    }
    channel.queueLine(kEndMarker);
    channel.flush();
}

void SyncServer::serve(qintptr descriptor, const QHostAddress& peer,
                       std::shared_ptr<Activity> activity) {
    // On the secure listener nothing is read or written before the key is accepted.
    std::unique_ptr<QTcpSocket> socket;
    if (tls_) {
        socket = secureSocket(descriptor, peer, *activity);
        if (!socket) return;
    } else {
        socket = std::make_unique<QTcpSocket>();
        if (!socket->setSocketDescriptor(descriptor)) {
            ::close(int(descriptor));
            return;
        }
    }
    LineChannel channel(std::move(socket));
    channel.setStopFlag(&stopping_);
    channel.setWriteStallLimit(writeStallLimitMs_);
    channel.setActivityClock(&activity->lastMs);
    {
        std::lock_guard guard(connectionsMutex_);
        if (activity->evicted) return;
        activity->channel = &channel;
    }
    const auto unregister = qScopeGuard([this, &activity] {
        std::lock_guard guard(connectionsMutex_);
        activity->channel = nullptr;
    });
    const LogSink& log = events_.serverLog;
    // Any failure ends this connection only, without a reply and without a log line.
    try {
        if (state_.servicePort) channel.writeLine(serviceGreeting(portText_));
        for (;;) {
            logLine(log, Text::tr("Server: Received data"));
            const QByteArray line = channel.readLine();
            lastRequestMs_ = steadyMs();
            if (line == kGetCount) {
                logLine(log, receivedLine(kGetCount));
                const ResultSet result =
                    db_.query(QStringLiteral("select count(*) as total from vault"));
                const qint64 total = result.rows.at(0).at(0).toLongLong();
                logLine(log, Text::tr("Server: Sent Count: %1").arg(total), LogLevel::Always);
                channel.writeLine(countReply(total));
            } else if (line == kGetRecords) {
                logLine(log, receivedLine(kGetRecords));
                logLine(log, Text::tr("Server: Entered if GET_RECORDS"));
                if (!awaitApproval(peer, *activity)) return;
                sendAllRecords(channel);
                logLine(log, Text::tr("Server: Sent all records to client"));
            } else {
                logLine(log, receivedLine({}));
                logLine(log, Text::tr("Server: Entered else GET_RECORDS"));
                const ParsedLine parsed = parseJsonLine(line);
                if (parsed.kind == ParsedLine::NotJson) {
                    logLine(log, Text::tr("Server: Failed to parse JSON. Data received: "));
                    continue;
                }
                if (parsed.kind != ParsedLine::Object)
                    throw Error(Text::tr("The JSON value is not an object"));
                const QString guid = memberText(parsed.object, QStringLiteral("guid"));
                logLine(log, Text::tr("Server: Received JSON - %1").arg(guid));
                QString status = QStringLiteral("ignored");
                if (!guid.startsWith(kTestPrefix)) {
                    if (!awaitApproval(peer, *activity)) return;
                    logLine(log,
                            Text::tr("Server: Handling RecordSync %1 %2").arg(guid, QString()));
                    status = HandleRecordSync(db_, parsed.object, state_.merge, events_.clientLog);
                    logLine(log, Text::tr("Server: Record %1 %2").arg(guid, status));
                }
                channel.writeLine(statusReply(status, guid));
            }
        }
    } catch (...) {
    }
}

}  // namespace karvel::sync
