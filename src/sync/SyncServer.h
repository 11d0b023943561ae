#pragma once

#include <QHostAddress>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/LogSink.h"
#include "store/Snapshot.h"
#include "sync/SyncState.h"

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
};

class LineChannel;

// The sync server: listens on one port, serves each connection on a thread of its own and
// answers the requests of the sync protocol from the vault.
//
// No one host of the network can shut the others out: each address may hold only a few
// connections, a refused connection is closed at once (and logged once per address), keepalive
// probes end connections to peers that vanished, and a GET_RECORDS answer is read from a snapshot
// on a connection of its own and written in batches, so a peer that stops reading holds neither
// the vault lock nor a copy of the vault.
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

    bool isListening() const;
    // The port actually listened on (useful when started on port 0).
    quint16 port() const;
    int connectionCount() const;

  private:
    struct Connection {
        std::unique_ptr<QThread> thread;
        QHostAddress peer;
    };
    void accept(qintptr descriptor);
    void serve(qintptr descriptor);
    void sendAllRecords(LineChannel& channel);
    void reapFinished();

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

    SnapshotSource snapshots_;

    mutable std::mutex connectionsMutex_;
    std::vector<Connection> connections_;
    // Addresses whose refusal has been logged in this run.
    QSet<QHostAddress> refusalLogged_;
};

}  // namespace karvel::sync
