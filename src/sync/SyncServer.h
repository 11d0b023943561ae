#pragma once

#include <QHostAddress>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/LogSink.h"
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

// The sync server: listens on one port, serves each connection on a thread of its own and
// answers the requests of the sync protocol from the vault.
class SyncServer {
  public:
    // More simultaneous connections than this are closed as soon as they arrive, so that a flood
    // cannot exhaust the process's threads or descriptors.
    static constexpr int kMaxConnections = 128;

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
    struct Connection;
    void listen(quint16 port, const QHostAddress& address);
    void accept(qintptr descriptor);
    void serve(qintptr descriptor);
    void reapFinished();

    Database& db_;
    SyncState& state_;
    ServerEvents events_;

    std::unique_ptr<QThread> listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listening_{false};
    std::atomic<quint16> port_{0};
    QString portText_;
    std::atomic<int> writeStallLimitMs_{30000};

    mutable std::mutex connectionsMutex_;
    std::vector<std::unique_ptr<QThread>> connections_;
};

}  // namespace karvel::sync
