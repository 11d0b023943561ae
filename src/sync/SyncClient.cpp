/*
 * The client half of a sync, over a line channel that is plain or TLS by the configured policy. In
 * the send phase each local record goes out as a JSON line and its status reply is read, and
 * synced_at is stamped for every answered record. In the receive phase the client asks for the
 * count, requests every record and merges each line into the vault until the end marker. fullSync
 * runs connect, send, receive and disconnect in order on the calling thread. startSendPhase runs
 * only the send phase on a worker, and busy_ makes connect and disconnect refuse until it reports.
 */
#include "sync/SyncClient.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <climits>

#include "platform/Error.h"
#include "store/Database.h"
#include "sync/LineChannel.h"
#include "sync/Protocol.h"
#include "sync/RecordJson.h"
#include "sync/RecordMerge.h"
#include "sync/WireTime.h"

namespace karvel::sync {

namespace {

// Gives tr() the SyncClient context, so every message here is translated under that one name.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(SyncClient)
};

}  // namespace

SyncClient::SyncClient(Database& db, SyncState& state, ClientEvents events)
    : db_(db), state_(state), events_(std::move(events)), anchor_(std::make_unique<QObject>()) {}

SyncClient::~SyncClient() {
    // Joins any running worker before the members it uses are destroyed.
    shutdown();
}

void SyncClient::shutdown() {
    // Cancelled first, so that a worker blocked in a read or write returns and wait() below can
    // end.
    if (channel_) channel_->cancel();
    if (sendThread_) {
        sendThread_->wait();
        sendThread_.reset();
    }
    // The finished send phase's report waits on the anchor; it goes unheard with it.
    anchor_ = std::make_unique<QObject>();
    busy_ = false;
    closeChannel();
}

LineChannel& SyncClient::channel() {
    if (!channel_) throw Error(Text::tr("Not connected."));
    return *channel_;
}

bool SyncClient::isConnected() const {
    // False while a send phase runs, because the worker is then the channel's user.
    return !busy_ && channel_ && channel_->isOpen();
}

void SyncClient::closeChannel() {
    if (!channel_) return;
    channel_->close();
    channel_.reset();
}

void SyncClient::open(const QString& host, quint16 port) {
    // A channel that exists but is no longer open is not an obstacle: closeChannel discards it
    // before the new one is made.
    if (busy_ || (channel_ && channel_->isOpen())) throw Error(Text::tr("Already connected."));
    closeChannel();
    channel_ = tls_ ? LineChannel::connectTo(host, port, replyTimeoutMs_, *tls_, cancel_)
                    : LineChannel::connectTo(host, port, replyTimeoutMs_);
    // Given after connecting, so that every later read and write also sees the cancel flag.
    if (cancel_) channel_->setStopFlag(cancel_);
}

SyncClient::ConnectOutcome SyncClient::IdTCPClient1_Connect(const QString& host,
                                                            const QString& portText) {
    // Cleared up front so a result never carries an earlier attempt's error or key refusal.
    connectError_.clear();
    keyRefused_ = false;
    // This only fails while a send phase runs; nothing is opened then, and the caller sees
    // DisconnectFailed.
    if (!IdTCPClient1_Disconnect()) {
        logLine(events_.clientLog, Text::tr("Client: Error disconecting from server"));
        return ConnectOutcome::DisconnectFailed;
    }
    try {
        const quint16 port = portFromText(portText);
        logLine(events_.clientLog, Text::tr("Client: Connecting to server..."));
        open(host, port);
        logLine(events_.clientLog, Text::tr("Client: Connected to server OK"));
        // open either throws or leaves a channel; this still checks that the channel is really
        // open.
        return isConnected() ? ConnectOutcome::Connected : ConnectOutcome::Failed;
    } catch (const KeyRefused& e) {
        // A refused key is also logged at the Always level, while other connection errors are only
        // stored for the caller.
        keyRefused_ = true;
        connectError_ = e.message();
        logLine(events_.clientLog, connectError_, LogLevel::Always);
        return ConnectOutcome::Failed;
    } catch (const Error& e) {
        connectError_ = e.message();
        return ConnectOutcome::Failed;
    }
}

bool SyncClient::IdTCPClient1_Disconnect() {
    if (busy_) {
        if (channel_) channel_->cancel();
        logLine(events_.clientLog,
                Text::tr("Client: Error during disconnection - a send phase is running"));
        return false;
    }
    closeChannel();
    logLine(events_.clientLog, Text::tr("Client: Disconnected"));
    return true;
}

void SyncClient::stop() {
    if (!channel_) return;
    channel_->cancel();
    // While busy, the worker still uses the channel, so it is only cancelled here and not
    // destroyed.
    if (!busy_) closeChannel();
}

void SyncClient::Update_sync_at(const QString& guid) {
    // The stamp is the current local time, bound as text.
    db_.exec(QStringLiteral("UPDATE vault SET synced_at = :synced_at WHERE guid = :guid"),
             {boundText(nowLocal()), guid});
}

// A record that could not be read throws, which ends the whole phase. Only the four known statuses
// mark the record answered and count it; any other status is logged but leaves it unstamped.
void SyncClient::SendNextRecord(const RecordLine& record, std::optional<QString>& unstamped) {
    if (!record.error.isEmpty()) throw Error(record.error);
    logLine(events_.clientLog, Text::tr("Client: Parsed JSON OK: %1").arg(record.guid));
    channel().writeLine(record.json);
    // The previous record's stamp is written while the peer works on this one.
    if (unstamped) {
        Update_sync_at(*unstamped);
        unstamped.reset();
    }
    // With records A and B: A is written and answered, so unstamped becomes A. Then B is written,
    // A is stamped and B's reply sets unstamped to B. The caller stamps B at the end.
    const ParsedLine reply = parseJsonLine(channel().readLine(replyTimeoutMs_));
    if (reply.kind != ParsedLine::Object) throw Error(Text::tr("The reply is not a JSON object"));
    const QString status = memberText(reply.object, QStringLiteral("status"));
    if (status == QLatin1String("inserted") || status == QLatin1String("updated") ||
        status == QLatin1String("ignored") || status == QLatin1String("deleted")) {
        unstamped = record.guid;
        state_.send.count(status);
    }
    logLine(events_.clientLog, Text::tr("Client C: Record %1 %2").arg(record.guid, status));
}

QString SyncClient::SyncRecords() {
    state_.servicePort = false;
    bool ok = true;
    // An answered record whose synced_at is still to be written.
    std::optional<QString> unstamped;
    try {
        const std::vector<RecordLine> records = readRecordLines(db_, NullTimeStamp::Fail);
        events_.sendProgress.maximum(int(records.size()));
        for (const RecordLine& record : records) {
            SendNextRecord(record, unstamped);
            events_.sendProgress.advance();
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // Every answered record keeps its stamp, also when the phase broke off after it.
    try {
        if (unstamped) Update_sync_at(*unstamped);
    } catch (const std::exception&) {
        ok = false;
    }
    logLine(events_.clientLog, Text::tr("Client: Disconnected from server"));
    return ok ? sendSummary(state_.send, wording_) : sendFailed(wording_);
}

std::optional<qint64> SyncClient::askCount() {
    channel().writeLine(kGetCount);
    // The raw reply is logged before it is parsed, so a reply that is not a count still shows up
    // in the log.
    const QString line = QString::fromUtf8(channel().readLine(replyTimeoutMs_));
    logLine(events_.clientLog, line);
    const std::optional<qint64> count = countFromReply(line);
    // A reply that is not a count gives no value rather than an error; exchange failures still
    // throw from the channel.
    if (!count) return std::nullopt;
    logLine(events_.clientLog, QString::number(*count));
    logLine(events_.clientLog, Text::tr("Records: %1").arg(*count), LogLevel::Always);
    return count;
}

qint64 SyncClient::Request_Record_Count() {
    return askCount().value_or(0);
}

QString SyncClient::Request_Records() {
    state_.servicePort = false;
    const LogSink& log = events_.clientLog;
    bool ok = true;
    try {
        const std::optional<qint64> announced = askCount();
        const qint64 count = announced.value_or(0);
        // A server that announced its count may send a little more than that (records added
        // meanwhile), but not without end; one that announced nothing readable is not held to it.
        const qint64 most = announced ? 2 * count + 100 : -1;
        qint64 lines = 0;
        // Clamped because the progress maximum is an int while the count is 64-bit.
        events_.receiveProgress.maximum(int(qMin<qint64>(count, INT_MAX)));
        logLine(log, Text::tr("Client: Receiving %1 records").arg(count), LogLevel::Always);
        logLine(log, Text::tr("Client: Connected to server OK"));
        channel().writeLine(kGetRecords);
        logLine(log, Text::tr("Client: Sent \"%1\" command to server")
                         .arg(QString::fromLatin1(kGetRecords)));
        for (;;) {
            const QByteArray line = channel().readLine(replyTimeoutMs_);
            if (line == kEndMarker) break;
            // The end marker is tested first, so it is never counted; non-JSON lines below are
            // counted.
            if (most >= 0 && ++lines > most)
                throw Error(Text::tr("The server sent more records than it announced"));
            if (cancelled()) throw Error(Text::tr("Connection closed."));
            const ParsedLine parsed = parseJsonLine(line);
            // A line that is not JSON is skipped without a log line or a progress step.
            if (parsed.kind == ParsedLine::NotJson) continue;
            if (parsed.kind != ParsedLine::Object)
                throw Error(Text::tr("The JSON value is not an object"));
            // Only an Error from the merge is caught here, so one bad record does not end the
            // phase. Any other exception reaches the outer catch and fails the phase.
            try {
                HandleRecordSync(db_, parsed.object, state_.merge, log);
                logLine(log, Text::tr("Client: Inserted record with GUID: %1")
                                 .arg(parsed.object.value(QStringLiteral("guid")).toString()));
                events_.receiveProgress.advance();
            } catch (const Error& e) {
                const QString message =
                    Text::tr("Error inserting record locally:  - %1").arg(e.message());
                logLine(events_.debugLog, message);
                logLine(events_.debugLog, parsed.object.value(QStringLiteral("guid")).toString());
                // The count covers the receive phase, and it is reset only by fullSync. The
                // message of the first failure is kept for the result.
                if (mergeFailures_++ == 0) firstMergeFailure_ = message;
                if (events_.mergeFailed) events_.mergeFailed(message);
            }
        }
        logLine(log, Text::tr("Client: All records received."));
    } catch (const std::exception&) {
        ok = false;
    }
    logLine(log, Text::tr("Client: Disconnected from server"));
    return ok ? receiveSummary(state_.merge, wording_) : receiveFailed(wording_);
}

void SyncClient::startSendPhase(std::function<void(const QString& result)> done) {
    // Set before the worker exists, so connect and disconnect already refuse while the thread
    // starts.
    busy_ = true;
    QThread* home = QThread::currentThread();
    QObject* anchor = anchor_.get();
    sendThread_.reset(QThread::create([this, home, anchor, done = std::move(done)] {
        const QString result = SyncRecords();
        // Qt lets only an object's current thread push it to another thread, so the worker hands
        // the channel back before it reports.
        if (channel_) channel_->moveToThread(home);
        QMetaObject::invokeMethod(
            anchor,
            [this, done, result] {
                // The worker's function has returned by now, so this join is short. Resetting the
                // thread here frees startSendPhase to be called again.
                sendThread_->wait();
                sendThread_.reset();
                busy_ = false;
                done(result);
            },
            Qt::QueuedConnection);
    }));
    // Moved before start(), so the channel's first use is already on the worker's thread.
    if (channel_) channel_->moveToThread(sendThread_.get());
    sendThread_->start();
}

FullSyncResult SyncClient::fullSync(const QString& host, const QString& portText,
                                    const std::atomic<bool>* cancel) {
    cancel_ = cancel;
    mergeFailures_ = 0;
    firstMergeFailure_.clear();
    // Runs on every return path: the connection is closed and the cancel flag is forgotten, so
    // later calls are not cut off by it.
    const auto forget = qScopeGuard([this] {
        closeChannel();
        cancel_ = nullptr;
    });
    FullSyncResult result;
    // Cancelled before anything starts, it returns the default outcome Cancelled without
    // connecting.
    if (cancelled()) return result;
    const ConnectOutcome connected = IdTCPClient1_Connect(host, portText);
    result.earlierConnectionStuck = connected == ConnectOutcome::DisconnectFailed;
    if (connected != ConnectOutcome::Connected) {
        result.outcome = FullSyncResult::Outcome::ConnectFailed;
        result.connectError = connectError_;
        result.keyRefused = keyRefused_;
        return result;
    }
    logLine(events_.clientLog, Text::tr("Connected"), LogLevel::Always);
    result.sendResult = SyncRecords();
    // The receive phase runs even when the send phase failed. Each phase's own text says how it
    // ended.
    result.receiveResult = Request_Records();
    result.mergeFailures = mergeFailures_;
    result.firstMergeFailure = firstMergeFailure_;
    result.outcome =
        cancelled() ? FullSyncResult::Outcome::Cancelled : FullSyncResult::Outcome::Synced;
    result.disconnectFailed = !IdTCPClient1_Disconnect();
    return result;
}

void SyncClient::SendTestMessage(const QString& host, const QString& portText) {
    state_.servicePort = false;
    const LogSink& log = events_.clientLog;
    const auto always = [&log](const QString& line) { logLine(log, line, LogLevel::Always); };
    try {
        const quint16 port = portFromText(portText);
        always(Text::tr("Client: Connecting to server..."));
        // Throws "Already connected." when a connection is open; the outer catch logs it.
        open(host, port);
        always(Text::tr("Client: Connected to server OK"));
        const QByteArray message = testMessage();
        channel().writeLine(message);
        always(Text::tr("Client: Sent JSON \"%1\" to server").arg(QString::fromUtf8(message)));
        // A failed reply is logged on its own line, and the channel is still closed below.
        try {
            always(Text::tr("Client: Server response: %1")
                       .arg(QString::fromUtf8(channel().readLine(replyTimeoutMs_))));
        } catch (const Error& e) {
            always(Text::tr("Client: Error receiving response - %1").arg(e.message()));
        }
        closeChannel();
        always(Text::tr("Client: Disconnected from server"));
    } catch (const Error& e) {
        always(Text::tr("Client: Connection Error - %1").arg(e.message()));
    }
}

}  // namespace karvel::sync
