#include "update/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#if QT_CONFIG(ssl)
#include <QSslConfiguration>
#endif

namespace karvel {

QString httpGet(const QUrl& url, const HttpGetLimits& limits,
                const std::function<bool(const QByteArray&)>& sink,
                const std::function<QString()>& sinkError) {
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return QStringLiteral("Invalid update address: ") + url.toString();
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Exactly one GET: a redirect is an answer like any other non-success status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
#if QT_CONFIG(ssl)
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        request.setSslConfiguration(tls);
    }
#endif

    QNetworkReply* reply = manager.get(request);
    QString error;
    qint64 received = 0;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(limits.idleMs);
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(limits.totalMs);
    const auto stillAlive = [&] {
        if (limits.idleMs > 0) idle.start();
    };

    const auto fail = [&](const QString& text) {
        if (error.isEmpty()) error = text;
        reply->abort();
    };
    const auto succeeded = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status < 300;
    };

    QObject::connect(&idle, &QTimer::timeout, &loop,
                     [&] { fail(QStringLiteral("Timed out waiting for ") + url.toString()); });
    QObject::connect(&total, &QTimer::timeout, &loop,
                     [&] { fail(QStringLiteral("Timed out waiting for ") + url.toString()); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (limits.maxBytes > 0 && length.isValid() && length.toLongLong() > limits.maxBytes) {
            fail(QStringLiteral("The answer from ") + url.toString() +
                 QStringLiteral(" is too large"));
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        stillAlive();
        const QByteArray chunk = reply->readAll();
        if (!error.isEmpty() || !succeeded()) return;  // an error page is never content
        received += chunk.size();
        if (limits.maxBytes > 0 && received > limits.maxBytes) {
            fail(QStringLiteral("The answer from ") + url.toString() +
                 QStringLiteral(" is too large"));
        } else if (!sink(chunk)) {
            fail(sinkError ? sinkError() : QStringLiteral("Cannot store the answer"));
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&] { stillAlive(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    stillAlive();
    if (limits.totalMs > 0) total.start();
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    total.stop();

    if (error.isEmpty() && reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
    }
    if (error.isEmpty() && !succeeded()) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        error = QStringLiteral("Error transferring ") + url.toString() +
                QStringLiteral(" - server replied: HTTP %1").arg(status);
    }
    if (error.isEmpty()) {
        // Whatever arrived after the last readyRead.
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty()) {
            received += rest.size();
            if (limits.maxBytes > 0 && received > limits.maxBytes) {
                error = QStringLiteral("The answer from ") + url.toString() +
                        QStringLiteral(" is too large");
            } else if (!sink(rest)) {
                error = sinkError ? sinkError() : QStringLiteral("Cannot store the answer");
            }
        }
    }
    if (error.isEmpty()) {
        // A connection that ends early is not always an error to the HTTP client.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() != received) {
            error =
                QStringLiteral("The connection closed before the whole answer from ") +
                url.toString() +
                QStringLiteral(" arrived (%1 of %2 bytes)").arg(received).arg(length.toLongLong());
        }
    }
    delete reply;
    return error;
}

QString httpGetToMemory(const QUrl& url, const HttpGetLimits& limits, QByteArray& body) {
    body.clear();
    const QString error = httpGet(url, limits, [&body](const QByteArray& chunk) {
        body.append(chunk);
        return true;
    });
    if (!error.isEmpty()) body.clear();
    return error;
}

}  // namespace karvel
