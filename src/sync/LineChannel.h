#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class QSslSocket;
class QTcpSocket;
class QThread;

namespace karvel::sync {

struct TlsPolicy;

// One TCP connection carrying lines: CR LF after each written line, the bytes up to a line feed
// (without a carriage return before it) for each line read, at most kMaxLineBytes before the line
// feed. Blocking, on the thread that owns the socket; every wait is cut into short slices so that
// cancel() or the stop flag ends it from another thread within a fraction of a second.
//
// Every failure (peer gone, line over the limit, time limit, cancel) throws Error.
class LineChannel {
  public:
    explicit LineChannel(std::unique_ptr<QTcpSocket> socket);
    ~LineChannel();
    LineChannel(const LineChannel&) = delete;
    LineChannel& operator=(const LineChannel&) = delete;

    // Opens a connection within timeoutMs; throws Error with the socket's text on failure.
    static std::unique_ptr<LineChannel> connectTo(const QString& host, quint16 port, int timeoutMs);
    // The same over TLS 1.3 with the policy: the handshake within timeoutMs (cut short when
    // *cancel is set), then the policy's verdict on the server's certificate, before the channel
    // exists at all. Throws KeyRefused when the verdict refuses, Error on any other failure;
    // never falls back to the plain protocol.
    static std::unique_ptr<LineChannel> connectTo(const QString& host, quint16 port, int timeoutMs,
                                                  const TlsPolicy& tls,
                                                  const std::atomic<bool>* cancel);

    // Any thread: makes the current and every later operation fail.
    void cancel() { cancelled_ = true; }
    // A flag shared by all connections of a server; set means stop.
    void setStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
    // How long a write may make no progress before the peer counts as gone.
    void setWriteStallLimit(int ms) { writeStallLimitMs_ = ms; }
    // Kept at the steady clock's time (steadyMs()) of the last complete line read and of the
    // last bytes that went out, for whoever judges how idle the connection is.
    void setActivityClock(std::atomic<qint64>* lastActivity) { activity_ = lastActivity; }

    bool isOpen() const;

    // The next line without its line ending; timeoutMs < 0 waits as long as it takes.
    QByteArray readLine(int timeoutMs = -1);
    // Sends one line (CR LF appended) in one write and waits until it has gone out.
    void writeLine(const QByteArray& line);
    // Adds a line to the output; it goes out at the latest with the next flush().
    void queueLine(const QByteArray& line);
    void flush();

    void close();
    // Hands the socket to another thread; only from the thread that owns it now.
    void moveToThread(QThread* thread);

  private:
    void ensureUsable() const;
    qint64 pendingBytes() const;
    void touch();
    void fill(qint64 deadlineMs);
    void takeAvailable();

    std::unique_ptr<QTcpSocket> socket_;
    QSslSocket* tls_ = nullptr;  // socket_, when it speaks TLS
    QByteArray buffer_;
    qsizetype pos_ = 0;         // first unread byte of buffer_
    qsizetype searchFrom_ = 0;  // bytes before this hold no line feed
    std::atomic<bool> cancelled_{false};
    const std::atomic<bool>* stop_ = nullptr;
    int writeStallLimitMs_ = 30000;
    std::atomic<qint64>* activity_ = nullptr;
};

// Runs the TLS handshake begun on socket to its end in short waits (TLS 1.3 only), then asks the
// policy about the certificate the other side presented. Throws Error when the handshake fails,
// takes longer than timeoutMs or stopped() turns true, KeyRefused when the verdict refuses.
void completeHandshake(QSslSocket& socket, const TlsPolicy& policy, int timeoutMs,
                       const std::function<bool()>& stopped);
// The policy's configuration, held to TLS 1.3.
QSslConfiguration tls13Configuration(const TlsPolicy& policy);

// Milliseconds of a monotonic clock, comparable between threads.
qint64 steadyMs();

}  // namespace karvel::sync
