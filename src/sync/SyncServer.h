#pragma once

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/LogSink.h"
#include "store/Snapshot.h"
#include "sync/SyncState.h"
#include "sync/TlsPolicy.h"

class QTcpSocket;
class QThread;

namespace karvel {
class Database;
}

namespace karvel::sync {

// What the server reports while it runs. Called on its connection threads; the caller hands the
// calls to its own thread.
struct ServerEvents {
    LogSink serverLog;  // the server's own lines
    LogSink clientLog;  // the merge's lines
    Progress progress;  // one GET_RECORDS answer
    // When set, an address must be approved once per run before it is sent a record or may
    // offer one: the server calls this (once per address at a time) and holds that address's
    // requests until answerApproval() comes. GET_COUNT and the test message need no approval.
    std::function<void(const QHostAddress& peer)> askApproval;
};

class LineChannel;

// The sync server: listens on one port, serves each connection on a thread of its own and
// answers the requests of the sync protocol from the vault.
//
// Nothing here changes the bytes of the protocol; who gets an answer is decided around it. An
// address filter closes connections from addresses not allowed before their first byte, and an
// approval hook (ServerEvents::askApproval) holds an address's first record-revealing request
// until the user answers.
//
// No one host of the network can shut the others out: each address may hold only a few
// connections; when the server (or the newcomer's address) is full, the connection idle longest
// makes room, and only when none is idle is the newcomer refused (closed at once, logged once per
// address). Keepalive probes end connections to peers that vanished, and a GET_RECORDS answer is
// read from a snapshot on a connection of its own and written in batches, so a peer that stops
// reading holds neither the vault lock nor a copy of the vault.
class SyncServer {
  public:
    // More simultaneous connections than this are closed as soon as they arrive, so that a flood
    // cannot exhaust the process's threads or descriptors.
    static constexpr int kMaxConnections = 128;
    // The most simultaneous connections from one remote address.
    static constexpr int kMaxConnectionsPerHost = 8;
    // A connection that carries nothing for this long is probed; a peer that answers no probe is
    // dropped about a minute later.
    static constexpr int kKeepAliveIdleSeconds = 60;

    SyncServer(Database& db, SyncState& state, ServerEvents events);
    ~SyncServer();
    SyncServer(const SyncServer&) = delete;
    SyncServer& operator=(const SyncServer&) = delete;

    // Starts listening on address:port (every local IPv4 address by default). portText is what
    // the greeting repeats. Does nothing while already listening. Throws Error with the reason
    // when the port cannot be opened.
    void start(quint16 port, const QString& portText,
               const QHostAddress& address = QHostAddress::AnyIPv4);
    // Stops listening, closes every connection and waits for every thread to end.
    void stop();

    // How long an answer may make no progress because the peer stopped reading before that
    // connection is dropped (connections started afterwards).
    void setWriteStallLimit(int ms) { writeStallLimitMs_ = ms; }
    // A connection that has received no complete line and written no byte for this long counts
    // as idle, and may be closed to make room for a newcomer.
    void setIdleLimit(int ms) { idleLimitMs_ = ms; }
    static constexpr int kDefaultIdleLimitMs = 30000;
    // Which remote addresses may connect at all; everyone when unset. Set before start().
    void setAddressFilter(std::function<bool(const QHostAddress&)> allowed) {
        addressFilter_ = std::move(allowed);
    }

    // Makes this server a secure listener: TLS 1.3 only, each connection's handshake finished and
    // the presented certificate accepted by the policy before any line is read or written. The
    // policy's acceptance is the approval (askApproval is never called) and the address filter
    // does not apply; the limits on connections and the keepalive do. Set before start().
    void setTls(TlsPolicy policy) { tls_ = std::move(policy); }
    bool isSecure() const { return tls_.has_value(); }

    // Any thread: the user's answer for an address asked about through askApproval. Yes holds
    // for the rest of the run; No closes that address's connections and refuses it until the
    // server starts again. Ignored when the server is not running.
    void answerApproval(const QHostAddress& peer, bool approved);
    // Milliseconds since the last request line arrived (or since the start).
    qint64 msSinceLastRequest() const;

    bool isListening() const;
    // The port actually listened on (useful when started on port 0).
    quint16 port() const;
    int connectionCount() const;

  private:
    // What the accepting thread needs to know of a running connection, shared with its thread.
    struct Activity {
        std::atomic<qint64> lastMs{0};  // steady clock, see LineChannel
        std::atomic<bool> awaitingApproval{false};
        std::atomic<bool> evicted{false};  // closed to make room; no longer counted
        LineChannel* channel = nullptr;    // guarded by connectionsMutex_
    };
    struct Connection {
        std::unique_ptr<QThread> thread;
        QHostAddress peer;
        std::shared_ptr<Activity> activity;
    };
    enum class Approval { Asking, Approved, Refused };

    void accept(qintptr descriptor);
    QString admit(const QHostAddress& peer);
    void serve(qintptr descriptor, const QHostAddress& peer, std::shared_ptr<Activity> activity);
    void sendAllRecords(LineChannel& channel);
    void reapFinished();
    // Logs a refusal once per address and run.
    void logRefusal(const QHostAddress& peer, const QString& refusal);
    // The accepted connection after its TLS handshake and the policy's verdict; null when
    // either failed or the server stops meanwhile (the connection is then closed).
    std::unique_ptr<QTcpSocket> secureSocket(qintptr descriptor, const QHostAddress& peer,
                                             const Activity& activity);
    // Blocks until the address is approved (true) or refused or the server stops (false).
    bool awaitApproval(const QHostAddress& peer, Activity& activity);

    Database& db_;
    SyncState& state_;
    ServerEvents events_;

    std::unique_ptr<QThread> listener_;
    std::unique_ptr<QThread> warmUp_;  // makes the first read connection ahead
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listening_{false};
    std::atomic<quint16> port_{0};
    QString portText_;
    std::atomic<int> writeStallLimitMs_{30000};
    std::atomic<int> idleLimitMs_{kDefaultIdleLimitMs};
    std::atomic<qint64> lastRequestMs_{0};
    std::function<bool(const QHostAddress&)> addressFilter_;
    std::optional<TlsPolicy> tls_;

    SnapshotSource snapshots_;

    mutable std::mutex connectionsMutex_;
    std::vector<Connection> connections_;
    // Addresses whose refusal has been logged in this run.
    QSet<QHostAddress> refusalLogged_;
    // The user's answers in this run; guarded by connectionsMutex_.
    QHash<QHostAddress, Approval> approvals_;
    std::condition_variable approvalChanged_;
};

}  // namespace karvel::sync
