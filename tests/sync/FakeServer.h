#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "sync/Protocol.h"

namespace karvel::test {

// One end of a scripted connection, used on the fake server's thread.
class Peer {
  public:
    explicit Peer(QTcpSocket& socket) : socket_(socket) {}
    // The next line without its ending; none when the client closed or nothing came in 5 s.
    std::optional<QByteArray> readLine() {
        while (!socket_.canReadLine()) {
            if (socket_.state() != QAbstractSocket::ConnectedState) return std::nullopt;
            if (!socket_.waitForReadyRead(5000) && !socket_.canReadLine()) return std::nullopt;
        }
        QByteArray line = socket_.readLine();
        if (line.endsWith("\r\n")) line.chop(2);
        return line;
    }
    void send(const QByteArray& line) {
        socket_.write(line + "\r\n");
        socket_.waitForBytesWritten(5000);
    }
    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // Waits until the client has closed its end.
    void waitForClose() {
        while (socket_.state() == QAbstractSocket::ConnectedState) {
            socket_.readAll();
            if (!socket_.waitForReadyRead(5000)) break;
        }
    }

  private:
    QTcpSocket& socket_;
};

// A server on 127.0.0.1 that plays a script on the first connection that sends something, on a
// thread of its own, then closes that connection.
class FakeServer {
  public:
    explicit FakeServer(std::function<void(Peer&)> script) {
        auto ready = std::make_shared<std::promise<quint16>>();
        std::future<quint16> port = ready->get_future();
        thread_.reset(QThread::create([script = std::move(script), ready] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            ready->set_value(server.serverPort());
            std::unique_ptr<QTcpSocket> socket;
            for (;;) {
                if (!server.hasPendingConnections() && !server.waitForNewConnection(10000)) return;
                socket.reset(server.nextPendingConnection());
                // A probe opens and closes without a byte; the script is for the next one.
                if (socket->bytesAvailable() > 0 || socket->waitForReadyRead(5000)) break;
            }
            Peer peer(*socket);
            script(peer);
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(1000);
        }));
        thread_->start();
        port_ = port.get();
    }
    ~FakeServer() { thread_->wait(); }

    quint16 port() const { return port_; }
    QString portText() const { return QString::number(port_); }
    // True once the script has run to its end.
    bool finished() const { return thread_->isFinished(); }

  private:
    std::unique_ptr<QThread> thread_;
    quint16 port_ = 0;
};

// A well-behaved peer until the client closes: every offered record is answered with status
// (after delayMs), GET_COUNT with the number of records, GET_RECORDS with records and the end
// marker. Every line received is appended to seen when given; seen must outlive the script.
inline std::function<void(Peer&)> answeringPeer(const QString& status,
                                                QList<QByteArray> records = {}, int delayMs = 0,
                                                QList<QByteArray>* seen = nullptr) {
    return [=](Peer& peer) {
        for (;;) {
            const std::optional<QByteArray> line = peer.readLine();
            if (!line) return;
            if (seen) seen->append(*line);
            if (*line == "GET_COUNT") {
                peer.send(sync::countReply(records.size()));
            } else if (*line == "GET_RECORDS") {
                for (const QByteArray& record : records) peer.send(record);
                peer.send(sync::kEndMarker);
            } else {
                QThread::msleep(delayMs);
                const QString guid = QJsonDocument::fromJson(*line)
                                         .object()
                                         .value(QStringLiteral("guid"))
                                         .toString();
                peer.send(sync::statusReply(status, guid));
            }
        }
    };
}

}  // namespace karvel::test
