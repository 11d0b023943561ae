#include "tests/update/LocalHttpServer.h"

#include <QTcpSocket>

namespace karvel::test {

LocalHttpServer::LocalHttpServer() {
    // Port 0 is implied, so the system picks a free port; baseUrl() reports it.
    if (!server_.listen(QHostAddress::LocalHost)) qFatal("cannot listen on 127.0.0.1");
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

QString LocalHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LocalHttpServer::answer(QTcpSocket* socket) {
    // Requests may arrive over several readyRead signals, so the bytes so far live in the socket's
    // "request" property.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    // "answered" stops a second reply if more bytes come after the header.
    if (!request.contains("\r\n\r\n") || socket->property("answered").toBool()) return;
    socket->setProperty("answered", true);

    // The path is the second word of the request line, e.g. "/a" in "GET /a HTTP/1.1"; a shorter
    // line records an empty path.
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = words.size() >= 2 ? QString::fromLatin1(words[1]) : QString();
    requests_.append(path);
    const Response response = routes_.value(path, Response{404, "not found"});
    if (response.behaviour == Behaviour::Silent) return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) +
                      (response.status < 400 ? " OK" : " Not Found") + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const bool half =
        response.behaviour == Behaviour::Truncate || response.behaviour == Behaviour::Stall;
    socket->write(half ? response.body.left(response.body.size() / 2) : response.body);
    // Stall leaves the connection open, so the client sees a partial body and no end.
    if (response.behaviour != Behaviour::Stall) socket->disconnectFromHost();
}

}  // namespace karvel::test
