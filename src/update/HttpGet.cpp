/*
 * Runs one HTTP GET through a QNetworkAccessManager and streams the body into a caller's sink,
 * with idle, total and size limits. start() wires the reply's signals. Each failure path goes
 * through fail(), which records the first error and aborts the reply. The reply's finished()
 * signal reaches end(), which settles the outcome and calls finish(), and that emits finished()
 * exactly once. httpGet wraps this in a local event loop for callers that want to block.
 */
#include "update/HttpGet.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace karvel {

namespace {

bool statusOk(const QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

}  // namespace

HttpTransfer::HttpTransfer(QUrl url, HttpGetLimits limits, HttpSink sink, HttpSinkError sinkError,
                           QObject* parent)
    : QObject(parent),
      url_(std::move(url)),
      limits_(limits),
      sink_(std::move(sink)),
      sinkError_(std::move(sinkError)) {
    // Both timers share one timeout handler. The idle timer is only ever started when idleMs is
    // positive, and the total timer only when totalMs is positive, so 0 disables either one.
    idle_.setSingleShot(true);
    idle_.setInterval(limits_.idleMs);
    total_.setSingleShot(true);
    total_.setInterval(limits_.totalMs);
    const auto timedOut = [this] { fail(tr("Timed out waiting for %1").arg(url_.toString())); };
    connect(&idle_, &QTimer::timeout, this, timedOut);
    connect(&total_, &QTimer::timeout, this, timedOut);
}

HttpTransfer::~HttpTransfer() {
    // The reply is disconnected before the abort, so its finished() signal cannot call end() on an
    // object being destroyed.
    if (reply_) {
        // Going away mid-request: end it without reporting to anyone.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HttpTransfer::start() {
    // A second start(), or a start() after an invalid-address finish, does nothing.
    if (reply_ || done_) return;
    if (!url_.isValid() ||
        (url_.scheme() != QLatin1String("http") && url_.scheme() != QLatin1String("https"))) {
        finish(tr("Invalid update address: %1").arg(url_.toString()));
        return;
    }

    QNetworkRequest request(url_);
    // Exactly one GET: a redirect is an answer like any other non-success status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
#if QT_CONFIG(ssl)
    if (url_.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        request.setSslConfiguration(tls);
    }
#endif

    reply_ = manager_.get(request);
    const auto stillAlive = [this] {
        if (limits_.idleMs > 0) idle_.start();
    };
    // Refuses an over-large body as soon as the headers announce it, before any of the body is
    // handed to the sink.
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (limits_.maxBytes > 0 && length.isValid() && length.toLongLong() > limits_.maxBytes) {
            fail(tr("The answer from %1 is too large").arg(url_.toString()));
        }
    });
    // The data is read even when it will be discarded. This drains the reply's buffer and restarts
    // the idle timer, so an error page still counts as activity.
    connect(reply_, &QNetworkReply::readyRead, this, [this, stillAlive] {
        stillAlive();
        const QByteArray chunk = reply_->readAll();
        if (!error_.isEmpty() || !succeeded()) return;  // an error page is never content
        take(chunk);
    });
    connect(reply_, &QNetworkReply::downloadProgress, this, stillAlive);
    connect(reply_, &QNetworkReply::finished, this, &HttpTransfer::end);

    stillAlive();
    if (limits_.totalMs > 0) total_.start();
    // Covers a reply that is already finished when it is returned, since its finished() signal may
    // then have gone out before the connection above was made.
    if (reply_->isFinished()) end();
}

void HttpTransfer::abort(const QString& reason) {
    if (done_) return;
    fail(reason);
}

void HttpTransfer::fail(const QString& text) {
    // The first error wins. A later timeout or size error cannot replace the reason that started
    // the abort.
    if (error_.isEmpty()) error_ = text;
    if (reply_) reply_->abort();  // finished() follows, and with it end()
}

// The size check runs before the sink, so a chunk that crosses maxBytes is never handed to it.
// Progress is emitted only after the sink accepts the chunk.
void HttpTransfer::take(const QByteArray& chunk) {
    received_ += chunk.size();
    if (limits_.maxBytes > 0 && received_ > limits_.maxBytes) {
        fail(tr("The answer from %1 is too large").arg(url_.toString()));
    } else if (!sink_(chunk)) {
        fail(sinkError_ ? sinkError_() : tr("Cannot store the answer"));
    } else if (reply_) {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        emit progressed(received_, length.isValid() ? length.toLongLong() : -1);
    }
}

bool HttpTransfer::succeeded() const {
    return reply_ && statusOk(reply_);
}

void HttpTransfer::end() {
    // Clearing reply_ first makes any fail() called from take() below only record the error,
    // without aborting a reply that has already finished.
    if (done_ || !reply_) return;
    // From here on a failure only sets the error: the reply has already ended.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    idle_.stop();
    total_.stop();
    // The checks run in order: transport error, then non-2xx status, then trailing data, then
    // Content-Length. Each one only sets the error when none is set yet.
    if (error_.isEmpty() && reply->error() != QNetworkReply::NoError) {
        error_ = reply->errorString();
    }
    if (error_.isEmpty() && !statusOk(reply)) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        error_ =
            tr("Error transferring %1 - server replied: HTTP %2").arg(url_.toString()).arg(status);
    }
    if (error_.isEmpty()) {
        // Whatever arrived after the last readyRead.
        if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) take(rest);
    }
    if (error_.isEmpty()) {
        // A connection that ends early is not always an error to the HTTP client.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // For example, a Content-Length of 1000 with only 600 bytes taken produces the "(600 of
        // 1000 bytes)" error, even when Qt itself reported no error.
        if (length.isValid() && length.toLongLong() != received_) {
            error_ = tr("The connection closed before the whole answer from %1 arrived (%2 of %3 "
                        "bytes)")
                         .arg(url_.toString())
                         .arg(received_)
                         .arg(length.toLongLong());
        }
    }
    // The reply is the sender of the signal that got us here.
    reply->disconnect(this);
    reply->deleteLater();
    finish(error_);
}

void HttpTransfer::finish(const QString& error) {
    // done_ is set before the emit, so isFinished() is already true inside the receivers.
    done_ = true;
    error_ = error;
    // Last: a receiver may delete this transfer.
    emit finished(error);
}

QString httpGet(const QUrl& url, const HttpGetLimits& limits, const HttpSink& sink,
                const HttpSinkError& sinkError) {
    HttpTransfer transfer(url, limits, sink, sinkError);
    QEventLoop loop;
    QString error;
    QObject::connect(&transfer, &HttpTransfer::finished, &loop, [&](const QString& text) {
        error = text;
        loop.quit();
    });
    transfer.start();
    // start() can finish synchronously, for an invalid address, and the loop would then wait for a
    // signal that was already sent.
    if (!transfer.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application does; the request must not look complete then.
    if (!transfer.isFinished()) {
        const QString ended = HttpTransfer::tr("The request for %1 was ended").arg(url.toString());
        transfer.abort(ended);
        // Returns the "ended" text directly when the abort did not bring the transfer to an end,
        // so the caller never sees an empty, successful result.
        if (!transfer.isFinished()) return ended;
    }
    return error;
}

QString httpGetToMemory(const QUrl& url, const HttpGetLimits& limits, QByteArray& body) {
    body.clear();
    const QString error = httpGet(url, limits, [&body](const QByteArray& chunk) {
        body.append(chunk);
        return true;
    });
    // On any error the partly collected body is discarded, so the caller holds either the whole
    // body or nothing.
    if (!error.isEmpty()) body.clear();
    return error;
}

}  // namespace karvel
