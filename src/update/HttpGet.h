#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkReply;

namespace karvel {

struct HttpGetLimits {
    // The whole request, connection included, ends after this long; 0 means no overall bound.
    int totalMs = 0;
    // The request ends when nothing arrives for this long (the connection phase included).
    int idleMs = 30000;
    // A body larger than this is refused; 0 means no bound.
    qint64 maxBytes = 0;
};

// Takes the next piece of a body; false ends the request.
using HttpSink = std::function<bool(const QByteArray&)>;
// The error text when the sink refused a piece.
using HttpSinkError = std::function<QString()>;

// One HTTP GET, no redirects followed, TLS 1.2 or later for https, run by the event loop of the
// thread that starts it, so that the thread goes on with its other work meanwhile. The body goes
// to the sink in the order it arrives, only when the server answered with a success status; a
// sink that returns false ends the request with sinkError as its error text.
class HttpTransfer : public QObject {
    Q_OBJECT
  public:
    HttpTransfer(QUrl url, HttpGetLimits limits, HttpSink sink, HttpSinkError sinkError = {},
                 QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Sends the request. finished() follows once, possibly before start() returns (an address
    // that is not http or https is never asked).
    void start();
    // Ends the request with reason as its error text, unless it has already ended.
    void abort(const QString& reason);
    bool isFinished() const { return done_; }

  signals:
    // error is empty when the whole body arrived and the sink took it.
    void finished(const QString& error);
    // The sink has taken `received` bytes of the body; total is -1 when the server did not say.
    void progressed(qint64 received, qint64 total);

  private:
    void fail(const QString& text);
    void take(const QByteArray& chunk);
    bool succeeded() const;
    void end();
    void finish(const QString& error);

    QUrl url_;
    HttpGetLimits limits_;
    HttpSink sink_;
    HttpSinkError sinkError_;
    QNetworkAccessManager manager_;
    QNetworkReply* reply_ = nullptr;
    QTimer idle_;
    QTimer total_;
    QString error_;
    qint64 received_ = 0;
    bool done_ = false;
};

// The same request, waited for: blocks the calling thread but keeps its event loop running for
// everything except user input. Returns an empty text on success, otherwise the error text of the
// HTTP client (or of the sink).
QString httpGet(const QUrl& url, const HttpGetLimits& limits, const HttpSink& sink,
                const HttpSinkError& sinkError = {});

// The same, collecting the body in memory.
QString httpGetToMemory(const QUrl& url, const HttpGetLimits& limits, QByteArray& body);

}  // namespace karvel
