#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

namespace karvel::test {

// A small HTTP/1.1 server on 127.0.0.1 that answers GETs from a table, in the test's own thread
// (the client under test keeps the event loop turning while it waits).
class LocalHttpServer : public QObject {
    Q_OBJECT
  public:
    enum class Behaviour {
        Answer,    // status line, Content-Length, body
        Truncate,  // announces the whole body, sends half of it and hangs up
        Silent,    // takes the connection and never answers
        Stall,     // announces the whole body, sends half of it and then nothing, connection open
    };
    struct Response {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
    };

    LocalHttpServer();

    void serve(const QString& path, const QByteArray& body) { routes_[path] = {200, body}; }
    void serve(const QString& path, const Response& response) { routes_[path] = response; }

    QString baseUrl() const;
    QStringList requests() const { return requests_; }

  private:
    void answer(class QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, Response> routes_;
    QStringList requests_;
};

}  // namespace karvel::test
