#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/LogSink.h"
#include "sync/SyncState.h"
#include "sync/TlsPolicy.h"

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

// What one full sync came to.
struct FullSyncResult {
    enum class Outcome {
        Synced,         // both phases ran (each may still have failed: see the results)
        ConnectFailed,  // the connection could not be made
        Cancelled,      // cut off from outside before both phases ran
    };
    Outcome outcome = Outcome::Cancelled;
    // Why the connection could not be made (ConnectFailed), for the user.
    QString connectError;
    // The server's key was refused by the TLS policy: no line was sent.
    bool keyRefused = false;
    bool earlierConnectionStuck = false;  // an earlier connection could not be closed first
    QString sendResult;
    QString receiveResult;
    bool disconnectFailed = false;
    int mergeFailures = 0;  // received records that could not be merged
    QString firstMergeFailure;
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
    // The wording of the phases' summaries; the fixed one unless a window shows them.
    void setSummaryWording(SummaryWording wording) { wording_ = wording; }

    // With a policy, every later connection speaks TLS 1.3 and sends its first line only after
    // the policy accepted the server's certificate; it never falls back to plain. Without one
    // (the default), the plain protocol.
    void setTls(std::optional<TlsPolicy> policy) { tls_ = std::move(policy); }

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

    // A whole sync on the calling thread, which owns the connection from its opening to its
    // close: the connection, the send phase, the receive phase and the close (the caller probes
    // the address first). While
    // it runs, setting *cancel from any thread cuts it off within a fraction of a second; a
    // record being merged is merged whole or not at all. Nothing is thrown.
    FullSyncResult fullSync(const QString& host, const QString& portText,
                            const std::atomic<bool>* cancel = nullptr);

    // The connection test: connects (failing when already connected), sends the test message,
    // logs the reply and closes. Every line is logged always; nothing is thrown.
    void SendTestMessage(const QString& host, const QString& portText);

  private:
    LineChannel& channel();
    void open(const QString& host, quint16 port);
    void SendNextRecord(const RecordLine& record, std::optional<QString>& unstamped);
    void Update_sync_at(const QString& guid);
    void closeChannel();

    std::optional<qint64> askCount();
    bool cancelled() const { return cancel_ && cancel_->load(); }

    Database& db_;
    SyncState& state_;
    ClientEvents events_;
    int replyTimeoutMs_ = kDefaultReplyTimeoutMs;
    SummaryWording wording_ = SummaryWording::Fixed;
    // The flag that cuts off a full sync; set only for its length.
    const std::atomic<bool>* cancel_ = nullptr;
    int mergeFailures_ = 0;
    QString firstMergeFailure_;

    std::optional<TlsPolicy> tls_;
    // Why the last connection attempt failed, and whether it was the key.
    QString connectError_;
    bool keyRefused_ = false;

    std::unique_ptr<LineChannel> channel_;
    bool busy_ = false;
    std::unique_ptr<QThread> sendThread_;
    // Lives on the owner's thread; the worker's result is queued to it, and the queue is
    // dropped with it.
    std::unique_ptr<QObject> anchor_;
};

}  // namespace karvel::sync
