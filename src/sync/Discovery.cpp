/*
 * Looks for a sync server by making plain TCP connections. Check4Server probes one address with
 * two time limits. ServerScan walks a /24 network on its own QThread and sends each progress and
 * log event to the receiving thread through handOff, which posts a call and blocks the worker
 * until the call has run or the scan is cancelled.
 */
#include "sync/Discovery.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>

#include "platform/Error.h"
#include "sync/Protocol.h"

namespace karvel::sync {

bool IsValidIPv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        if (part.isEmpty()) return false;
        for (const QChar c : part) {
            // Only ASCII digits are allowed, which rejects the signs and spaces that toInt would
            // otherwise accept.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        }
        bool ok = false;
        // "256" fails here; leading zeros pass, so "010" reads as 10.
        if (part.toInt(&ok) > 255 || !ok) return false;
    }
    return true;
}

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Discovery)
};

bool tryConnect(QTcpSocket& socket, const QString& ip, quint16 port, int limitMs) {
    socket.connectToHost(ip, port);
    const bool connected = socket.waitForConnected(limitMs);
    // abort drops the connection at once and resets the socket, so the same socket can make the
    // next attempt.
    socket.abort();
    return connected;
}

}  // namespace

bool Check4Server(const QString& ip, quint16 port, const LogSink& clientLog) {
    if (!IsValidIPv4(ip)) return false;
    QTcpSocket socket;
    // Stops at the first limit under which a connection succeeds.
    for (const int limit : {kFirstAttemptMs, kSecondAttemptMs}) {
        if (tryConnect(socket, ip, port, limit)) {
            logLine(clientLog, Text::tr("Server found at IP: %1").arg(ip));
            return true;
        }
    }
    logLine(clientLog, Text::tr("Server not found at IP: %1").arg(ip));
    return false;
}

QList<QHostAddress> systemAddresses() {
    return QNetworkInterface::allAddresses();
}

QString GetWindowsLocalIPAddress(const QList<QHostAddress>& addresses, const LogSink& clientLog) {
    logLine(clientLog, Text::tr("Total IP's: %1").arg(addresses.size()), LogLevel::Always);
    QString result;
    for (const QHostAddress& address : addresses) {
        const QString text = address.toString();
        if (text == QLatin1String("127.0.0.1") || text.contains(QLatin1Char(':'))) continue;
        result += text + QStringLiteral("\r\n");
    }
    return result;
}

ServerScan::ServerScan(Poster post, ScanEvents events)
    : post_(std::move(post)), events_(std::move(events)) {}

ServerScan::ServerScan(QObject* context, ScanEvents events)
    : ServerScan(
          [context](std::function<void()> fn) {
              // The call is queued: fn runs later on context's thread through its event loop, and
              // Qt drops it if context is destroyed first.
              QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
          },
          std::move(events)) {}

ServerScan::~ServerScan() {
    cancelled_ = true;
    // The flag makes the worker leave at its next check, and wait then joins the thread, which
    // captures this.
    if (thread_) thread_->wait();
}

bool ServerScan::isFinished() const {
    return !thread_ || thread_->isFinished();
}

void ServerScan::start(const QString& address, const QString& portText) {
    thread_.reset(QThread::create([this, address, portText] { run(address, portText); }));
    thread_->start();
}

bool ServerScan::handOff(std::function<void()> fn) {
    if (cancelled_) return false;
    // The waiting side keeps its own reference: a call dropped with a destroyed context never
    // releases, and the cancel flag ends the wait instead.
    auto done = std::make_shared<QSemaphore>();
    post_([fn = std::move(fn), done] {
        fn();
        done->release();
    });
    // Polls every 50 ms so that a cancel is noticed even when the posted call never runs.
    while (!done->tryAcquire(1, 50)) {
        if (cancelled_) return false;
    }
    return true;
}

void ServerScan::run(const QString& address, const QString& portText) {
    quint16 port = 0;
    try {
        // A port that does not parse ends the run with no event, not even finished.
        port = portFromText(portText);
    } catch (const Error&) {
        return;
    }
    const QString trimmed = address.trimmed();
    const QString prefix = trimmed.left(trimmed.lastIndexOf(QLatin1Char('.')));

    QTcpSocket probe;
    QString found;
    for (const int limit : {kFirstAttemptMs, kSecondAttemptMs}) {
        // The found check ends the pass at the first host that answers.
        for (int host = 1; host <= 254 && found.isEmpty(); ++host) {
            const QString candidate = prefix + QLatin1Char('.') + QString::number(host);
            const QString trying = Text::tr("Trying %1 - timeout: %2").arg(candidate).arg(limit);
            if (!handOff([this, trying] {
                    if (events_.showProgress) events_.showProgress(trying);
                    logLine(events_.clientLog, trying);
                }))
                return;
            if (tryConnect(probe, candidate, port, limit)) {
                found = candidate;
                const QString text =
                    Text::tr("Server found at %1 -  timeout: %2 ms").arg(candidate).arg(limit);
                if (!handOff([this, text, candidate] {
                        if (events_.showProgress) events_.showProgress(text);
                        logLine(events_.clientLog, Text::tr("Server found at %1").arg(candidate));
                    }))
                    return;
            } else if (!handOff(
                           [this] { logLine(events_.clientLog, Text::tr("Client: ERROR")); })) {
                return;
            }
            if (cancelled_) return;
        }
        if (!found.isEmpty()) break;
    }
    // Reports the found address, or an empty text; this is never reached after a cancel or a bad
    // port.
    handOff([this, found] {
        if (events_.finished) events_.finished(found);
    });
}

}  // namespace karvel::sync
