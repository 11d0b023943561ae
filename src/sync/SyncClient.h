#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/LogSink.h"
#include "sync/SyncState.h"

class QThread;

namespace karvel {
class Database;
}

namespace karvel::sync {

class LineChannel;
struct RecordLine;

// What the client reports while it runs. Called on the thread that runs the phase; the send
// phase runs on a worker, so the caller hands the calls to its own thread.
struct ClientEvents {
    LogSink clientLog;         // the client's lines, also the merge's
    LogSink debugLog;          // merge failures of the receive phase
    Progress sendProgress;     // the send phase
    Progress receiveProgress;  // the receive phase
    // A received record could not be merged; the text to show the user.
    std::function<void(const QString& message)> mergeFailed;
};

// The client side of a sync over one connection: offering every local record (send phase),
// then fetching and merging every record of the server (receive phase).
class SyncClient {
  public:
    // How long the client waits for any reply before it counts the connection as broken: long
    // enough for a phone on a slow wireless network, short enough not to hang a sync for ever.
    static constexpr int kDefaultReplyTimeoutMs = 30000;

    SyncClient(Database& db, SyncState& state, ClientEvents events);
    ~SyncClient();
    SyncClient(const SyncClient&) = delete;
    SyncClient& operator=(const SyncClient&) = delete;

    void setReplyTimeout(int ms) { replyTimeoutMs_ = ms; }

    enum class ConnectOutcome { Connected, Failed, DisconnectFailed };
    // Closes any earlier connection, then connects to host at the port of portText.
    ConnectOutcome IdTCPClient1_Connect(const QString& host, const QString& portText);
    // Closes the connection; false when it could not be closed (a send phase still holds it,
    // which is then made to fail).
    bool IdTCPClient1_Disconnect();
    // Closes the connection from any state: a running phase fails at its next step.
    void stop();

    bool isConnected() const;
    // A send phase is running on the worker thread.
    bool isBusy() const { return busy_; }
    // Cancels a running send phase, waits for its thread and closes the connection; the send
    // phase's result is never reported.
    void shutdown();

    // The send phase; returns the send summary or its error text.
    QString SyncRecords();
    // The receive phase; returns the receive summary or its error text.
    QString Request_Records();
    // GET_COUNT: the server's count, or 0 when the reply has another shape. Throws when the
    // exchange fails.
    qint64 Request_Record_Count();

    // Runs the send phase on a worker thread; done receives its result on this object's thread.
    void startSendPhase(std::function<void(const QString& result)> done);

    // The connection test: connects (failing when already connected), sends the test message,
    // logs the reply and closes. Every line is logged always; nothing is thrown.
    void SendTestMessage(const QString& host, const QString& portText);

  private:
    LineChannel& channel();
    void open(const QString& host, quint16 port);
    void SendNextRecord(const RecordLine& record, std::optional<QString>& unstamped);
    void Update_sync_at(const QString& guid);
    void closeChannel();

    Database& db_;
    SyncState& state_;
    ClientEvents events_;
    int replyTimeoutMs_ = kDefaultReplyTimeoutMs;

    std::unique_ptr<LineChannel> channel_;
    bool busy_ = false;
    std::unique_ptr<QThread> sendThread_;
    // Lives on the owner's thread; the worker's result is queued to it, and the queue is
    // dropped with it.
    std::unique_ptr<QObject> anchor_;
};

}  // namespace karvel::sync
