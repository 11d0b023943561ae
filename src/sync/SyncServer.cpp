#include "sync/SyncServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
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

void closeDescriptor(qintptr descriptor) {
    QTcpSocket socket;
    if (socket.setSocketDescriptor(descriptor)) socket.abort();
}

}  // namespace

SyncServer::SyncServer(Database& db, SyncState& state, ServerEvents events)
    : db_(db), state_(state), events_(std::move(events)) {}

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
    for (const auto& thread : connections_) running += thread->isFinished() ? 0 : 1;
    return running;
}

void SyncServer::start(quint16 port, const QString& portText, const QHostAddress& address) {
    if (listening_) return;
    stopping_ = false;
    portText_ = portText;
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
}

void SyncServer::stop() {
    stopping_ = true;
    if (listener_) {
        listener_->wait();
        listener_.reset();
    }
    std::vector<std::unique_ptr<QThread>> threads;
    {
        std::lock_guard guard(connectionsMutex_);
        threads.swap(connections_);
    }
    // Every connection sees the stop flag within one wait slice and ends.
    for (const auto& thread : threads) thread->wait();
    listening_ = false;
    port_ = 0;
}

void SyncServer::reapFinished() {
    std::lock_guard guard(connectionsMutex_);
    std::erase_if(connections_, [](const std::unique_ptr<QThread>& thread) {
        if (!thread->isFinished()) return false;
        thread->wait();
        return true;
    });
}

void SyncServer::accept(qintptr descriptor) {
    reapFinished();
    std::lock_guard guard(connectionsMutex_);
    if (stopping_ || int(connections_.size()) >= kMaxConnections) {
        closeDescriptor(descriptor);
        return;
    }
    std::unique_ptr<QThread> thread(QThread::create([this, descriptor] { serve(descriptor); }));
    thread->start();
    connections_.push_back(std::move(thread));
}

void SyncServer::serve(qintptr descriptor) {
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(descriptor)) return;
    LineChannel channel(std::move(socket));
    channel.setStopFlag(&stopping_);
    channel.setWriteStallLimit(writeStallLimitMs_);
    const LogSink& log = events_.serverLog;
    // Any failure ends this connection only, without a reply and without a log line.
    try {
        if (state_.servicePort) channel.writeLine(serviceGreeting(portText_));
        for (;;) {
            logLine(log, QStringLiteral("Server: Received data"));
            const QByteArray line = channel.readLine();
            if (line == kGetCount) {
                logLine(log, QStringLiteral("Server: Received data: GET_COUNT"));
                const ResultSet result =
                    db_.query(QStringLiteral("select count(*) as total from vault"));
                const qint64 total = result.rows.at(0).at(0).toLongLong();
                logLine(log, QStringLiteral("Server: Sent Count: ") + QString::number(total),
                        LogLevel::Always);
                channel.writeLine(countReply(total));
            } else if (line == kGetRecords) {
                logLine(log, QStringLiteral("Server: Received data: GET_RECORDS"));
                logLine(log, QStringLiteral("Server: Entered if GET_RECORDS"));
                const std::vector<RecordLine> records = readRecordLines(db_, NullTimeStamp::Empty);
                events_.progress.maximum(int(records.size()));
                for (const RecordLine& record : records) {
                    channel.queueLine(record.json);
                    events_.progress.advance();
                }
                channel.queueLine(kEndMarker);
                channel.flush();
                logLine(log, QStringLiteral("Server: Sent all records to client"));
            } else {
                logLine(log, QStringLiteral("Server: Received data: "));
                logLine(log, QStringLiteral("Server: Entered else GET_RECORDS"));
                const ParsedLine parsed = parseJsonLine(line);
                if (parsed.kind == ParsedLine::NotJson) {
                    logLine(log, QStringLiteral("Server: Failed to parse JSON. Data received: "));
                    continue;
                }
                if (parsed.kind != ParsedLine::Object)
                    throw Error(QStringLiteral("The JSON value is not an object"));
                const QString guid = memberText(parsed.object, QStringLiteral("guid"));
                logLine(log, QStringLiteral("Server: Received JSON - ") + guid);
                QString status = QStringLiteral("ignored");
                if (!guid.startsWith(kTestPrefix)) {
                    logLine(log, QStringLiteral("Server: Handling RecordSync %1 %2").arg(guid, ""));
                    status = HandleRecordSync(db_, parsed.object, state_.merge, events_.clientLog);
                    logLine(log, QStringLiteral("Server: Record %1 %2").arg(guid, status));
                }
                channel.writeLine(statusReply(status, guid));
            }
        }
    } catch (...) {
    }
}

}  // namespace karvel::sync
