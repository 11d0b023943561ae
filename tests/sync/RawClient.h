#pragma once

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <optional>

namespace karvel::test {

// A bare TCP client for speaking to the sync server byte by byte, on 127.0.0.1 only. from
// chooses another loopback address as the client's own (127.0.0.2 plays another host).
class RawClient {
  public:
    explicit RawClient(quint16 port, const QHostAddress& from = {}) {
        if (!from.isNull()) socket_.bind(from);
        socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
        connected_ = socket_.waitForConnected(5000);
    }

    bool connected() const { return connected_; }

    void sendRaw(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.waitForBytesWritten(5000);
    }
    void send(const QByteArray& line) { sendRaw(line + "\r\n"); }

    // The next line without CR LF, or none when nothing came within timeoutMs or the server
    // closed the connection.
    std::optional<QByteArray> readLine(int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!socket_.canReadLine()) {
            if (socket_.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
                return std::nullopt;
            socket_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        QByteArray line = socket_.readLine();
        if (line.endsWith("\r\n")) line.chop(2);
        return line;
    }

    // True when the server closed the connection within timeoutMs (unread data is discarded).
    bool closedByServer(int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (socket_.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket_.readAll();
            socket_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        return socket_.state() != QAbstractSocket::ConnectedState;
    }

    QTcpSocket& socket() { return socket_; }

  private:
    QTcpSocket socket_;
    bool connected_ = false;
};

}  // namespace karvel::test
