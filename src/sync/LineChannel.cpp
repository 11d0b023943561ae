/*
 * Wraps a TCP or TLS socket as a blocking line reader and writer. The two connectTo overloads open
 * the socket and pass it to the constructor; the secure one first runs the handshake and the
 * policy verdict through completeHandshake. readLine pulls bytes through fill and takeAvailable
 * into one buffer and cuts lines out of it, while queueLine, writeLine and flush push lines out.
 * Every loop calls ensureUsable first and waits at most kSliceMs at a time, so cancel() or the
 * shared stop flag set on another thread ends any wait within that slice. touch() stamps the
 * activity clock on each finished line and on each write that made progress.
 */
#include "sync/LineChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <chrono>

#include "platform/Error.h"
#include "sync/Protocol.h"
#include "sync/TlsPolicy.h"

namespace karvel::sync {

namespace {

// Gives tr() the translation context LineChannel for the messages below.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(LineChannel)
};

// The longest a blocking wait runs before the cancel and stop flags are looked at again.
constexpr int kSliceMs = 50;
// The most a refusal waits for its closing alert to leave.
constexpr int kRefusalCloseMs = 250;
// Lines queued beyond this many bytes are pushed out before more are added.
constexpr qint64 kFlushThreshold = 64 * 1024;
// Qt reads no further ahead than this, so a peer cannot make the buffer grow without bound.
constexpr qint64 kSocketReadBuffer = 256 * 1024;

[[noreturn]] void closedError() {
    throw Error(Text::tr("Connection closed gracefully."));
}

}  // namespace

// steady_clock never goes back, so the difference of two readings is elapsed time even when the
// wall clock is changed.
qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void LineChannel::touch() {
    // Does nothing until setActivityClock has supplied a clock.
    if (activity_) activity_->store(steadyMs());
}

QSslConfiguration tls13Configuration(const TlsPolicy& policy) {
    QSslConfiguration config = policy.configuration;
    // The policy's configuration may allow older versions; this raises the floor to 1.3 and keeps
    // the rest of it.
    config.setProtocol(QSsl::TlsV1_3OrLater);
    return config;
}

void completeHandshake(QSslSocket& socket, const TlsPolicy& policy, int timeoutMs,
                       const std::function<bool()>& stopped) {
    // Each pass checks the stop callback, then a socket that fell back to unconnected (a failed
    // handshake), then the deadline. Each wait lasts min(kSliceMs, remaining time) but at least 1
    // ms: with 120 ms left it waits 50, with 3 ms left it waits 3.
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket.isEncrypted()) {
        if (stopped && stopped()) {
            socket.abort();
            throw Error(Text::tr("Connection closed."));
        }
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            throw Error(Text::tr("The secure connection failed: %1").arg(socket.errorString()));
        }
        if (deadline.hasExpired()) {
            socket.abort();
            throw Error(Text::tr("The secure connection timed out."));
        }
        socket.waitForEncrypted(
            int(qMin<qint64>(kSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
    // The configuration allows 1.3 or later, but only a session of exactly 1.3 is kept.
    if (socket.sessionProtocol() != QSsl::TlsV1_3) {
        socket.abort();
        throw Error(Text::tr("The secure connection failed: not TLS 1.3"));
    }
    // An empty text means accepted; without a verdict function the certificate is refused with "No
    // TLS policy".
    const QString refusal =
        policy.verdict ? policy.verdict(socket.peerCertificate()) : Text::tr("No TLS policy");
    if (!refusal.isEmpty()) {
        // A closing alert, not a reset, so that the other side reads no more than the refusal.
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(kRefusalCloseMs);
        // Whatever the close wait left undone, abort drops the socket before KeyRefused goes up.
        socket.abort();
        throw KeyRefused(refusal);
    }
}

LineChannel::LineChannel(std::unique_ptr<QTcpSocket> socket)
    : socket_(std::move(socket)), tls_(qobject_cast<QSslSocket*>(socket_.get())) {
    socket_->setReadBufferSize(kSocketReadBuffer);
    // Each line is one write already; no delay waiting for an acknowledgement either.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

LineChannel::~LineChannel() {
    close();
}

std::unique_ptr<LineChannel> LineChannel::connectTo(const QString& host, quint16 port,
                                                    int timeoutMs) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, port);
    if (!socket->waitForConnected(timeoutMs)) {
        // The error text is taken before abort() so it reports why the connect failed.
        const QString reason = socket->errorString();
        socket->abort();
        throw Error(reason);
    }
    return std::make_unique<LineChannel>(std::move(socket));
}

std::unique_ptr<LineChannel> LineChannel::connectTo(const QString& host, quint16 port,
                                                    int timeoutMs, const TlsPolicy& tls,
                                                    const std::atomic<bool>* cancel) {
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(tls13Configuration(tls));
    socket->connectToHost(host, port);
    // The deadline starts after connectToHost, so the handshake gets only what the connect left of
    // timeoutMs, at least 1 ms: with 5000 ms and a 1200 ms connect, about 3800.
    const QDeadlineTimer deadline(timeoutMs);
    if (!socket->waitForConnected(timeoutMs)) {
        const QString reason = socket->errorString();
        socket->abort();
        throw Error(reason);
    }
    socket->startClientEncryption();
    completeHandshake(*socket, tls, int(qMax<qint64>(1, deadline.remainingTime())),
                      [cancel] { return cancel && cancel->load(); });
    return std::make_unique<LineChannel>(std::move(socket));
}

bool LineChannel::isOpen() const {
    // Only the cancel flag is looked at here, not the stop flag.
    return !cancelled_ && socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void LineChannel::ensureUsable() const {
    // Cancel and stop are checked before a missing socket, so a cancelled channel reports
    // "Connection closed." even after close().
    if (cancelled_ || (stop_ && stop_->load())) throw Error(Text::tr("Connection closed."));
    if (!socket_) throw Error(Text::tr("Not connected."));
}

qint64 LineChannel::pendingBytes() const {
    // A TLS socket holds the records already encrypted apart from the bytes still to encrypt.
    return socket_->bytesToWrite() + (tls_ ? tls_->encryptedBytesToWrite() : 0);
}

void LineChannel::takeAvailable() {
    // When every byte is consumed the buffer is dropped and both offsets rebase to 0. Otherwise
    // the consumed head is cut only once it exceeds kSocketReadBuffer, so the buffer is not
    // shifted once per line. For example, pos_ at 300 KiB removes 300 KiB and moves searchFrom_
    // back by the same amount.
    if (pos_ > 0 && pos_ == buffer_.size()) {
        buffer_.clear();
        searchFrom_ -= pos_;
        pos_ = 0;
    } else if (pos_ > kSocketReadBuffer) {
        buffer_.remove(0, pos_);
        searchFrom_ -= pos_;
        pos_ = 0;
    }
    buffer_ += socket_->readAll();
}

void LineChannel::fill(qint64 deadlineMs) {
    QDeadlineTimer deadline(deadlineMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                           : QDeadlineTimer(deadlineMs));
    for (;;) {
        ensureUsable();
        // Bytes already received are taken before the connection state is checked, so data that
        // arrived just before the peer closed is still read. A negative deadlineMs waits forever
        // in kSliceMs slices.
        if (socket_->bytesAvailable() > 0) {
            takeAvailable();
            return;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState) closedError();
        if (deadline.hasExpired()) throw Error(Text::tr("Read timed out."));
        const int slice = int(qMin<qint64>(kSliceMs, qMax<qint64>(1, deadline.remainingTime())));
        // A false return may mean a timeout or a closed socket; the next two lines tell them
        // apart.
        if (socket_->waitForReadyRead(deadline.isForever() ? kSliceMs : slice)) continue;
        if (socket_->bytesAvailable() > 0) continue;
        if (socket_->state() != QAbstractSocket::ConnectedState) closedError();
    }
}

QByteArray LineChannel::readLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                : QDeadlineTimer(timeoutMs));
    for (;;) {
        ensureUsable();
        // Only bytes not scanned yet are searched, so a long line that arrives in many pieces is
        // scanned once.
        const qsizetype lf = buffer_.indexOf('\n', searchFrom_);
        if (lf >= 0) {
            // The limit counts every byte before the line feed, the carriage return included:
            // 16384 bytes pass, 16385 throw.
            if (lf - pos_ > kMaxLineBytes) throw Error(Text::tr("Max line length exceeded."));
            QByteArray line = buffer_.mid(pos_, lf - pos_);
            if (line.endsWith('\r')) line.chop(1);
            pos_ = lf + 1;
            searchFrom_ = pos_;
            touch();
            return line;
        }
        // Without a line feed, an unfinished line already longer than the limit fails at once
        // instead of waiting for its end.
        searchFrom_ = buffer_.size();
        if (buffer_.size() - pos_ > kMaxLineBytes)
            throw Error(Text::tr("Max line length exceeded."));
        // Once the deadline has passed, fill gets 0 and still takes any bytes already waiting
        // before it reports the timeout.
        fill(deadline.isForever() ? -1 : qMax<qint64>(0, deadline.remainingTime()));
    }
}

void LineChannel::queueLine(const QByteArray& line) {
    ensureUsable();
    if (socket_->state() != QAbstractSocket::ConnectedState) closedError();
    QByteArray out;
    out.reserve(line.size() + 2);
    out += line;
    out += "\r\n";
    // A short write means the socket did not take the whole line; its own error text becomes the
    // Error.
    if (socket_->write(out) != out.size()) throw Error(socket_->errorString());
    // Flushing whenever the queue passes 64 KiB keeps queued output near that size however many
    // lines are queued.
    if (pendingBytes() > kFlushThreshold) flush();
}

void LineChannel::writeLine(const QByteArray& line) {
    queueLine(line);
    flush();
}

void LineChannel::flush() {
    ensureUsable();
    socket_->flush();
    // The stall timer restarts whenever the pending bytes shrink, so writeStallLimitMs_ bounds a
    // stretch without progress, not the whole flush: a large send that drains a little in every
    // slice never times out.
    QDeadlineTimer stall(writeStallLimitMs_);
    while (pendingBytes() > 0) {
        ensureUsable();
        if (socket_->state() != QAbstractSocket::ConnectedState) closedError();
        const qint64 before = pendingBytes();
        socket_->waitForBytesWritten(kSliceMs);
        if (pendingBytes() < before) {
            stall.setRemainingTime(writeStallLimitMs_);
            touch();
        } else if (stall.hasExpired()) {
            throw Error(Text::tr("Write timed out."));
        }
    }
    touch();
}

void LineChannel::close() {
    if (!socket_) return;
    // Everything written has been flushed, so this closes at once with a normal FIN.
    socket_->disconnectFromHost();
    if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
    socket_.reset();
}

void LineChannel::moveToThread(QThread* thread) {
    // Without a socket there is nothing to move.
    if (socket_) socket_->moveToThread(thread);
}

}  // namespace karvel::sync
