#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

namespace karvel {

struct HttpGetLimits {
    // The whole request, connection included, ends after this long; 0 means no overall bound.
    int totalMs = 0;
    // The request ends when nothing arrives for this long (the connection phase included).
    int idleMs = 30000;
    // A body larger than this is refused; 0 means no bound.
    qint64 maxBytes = 0;
};

// One HTTP GET, no redirects followed, TLS 1.2 or later for https. The body goes to `sink` in the
// order it arrives, only when the server answered with a success status; a sink that returns
// false ends the request with sinkError as its error text. Blocks the calling thread but keeps
// its event loop running for everything except user input. Returns an empty text on success,
// otherwise the error text of the HTTP client (or of the sink).
QString httpGet(const QUrl& url, const HttpGetLimits& limits,
                const std::function<bool(const QByteArray&)>& sink,
                const std::function<QString()>& sinkError = {});

// The same, collecting the body in memory.
QString httpGetToMemory(const QUrl& url, const HttpGetLimits& limits, QByteArray& body);

}  // namespace karvel
