#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/LogSink.h"

class QObject;
class QThread;

namespace karvel::sync {

// True for a dotted-decimal IPv4 address: four parts, each a decimal number from 0 to 255.
bool IsValidIPv4(const QString& text);

// Time limits of the two connection attempts of a probe or of the two passes of a scan.
inline constexpr int kFirstAttemptMs = 200;
inline constexpr int kSecondAttemptMs = 500;

// True when a TCP connection to ip:port can be made within 200 ms, or else within 500 ms. Nothing
// is sent; the connection is closed at once.
bool Check4Server(const QString& ip, quint16 port, const LogSink& clientLog);

// This computer's addresses as the platform's network interfaces report them.
QList<QHostAddress> systemAddresses();
// "Total IP's: N" to the log (always), then every address that is not 127.0.0.1 and not IPv6,
// each followed by CR LF.
QString GetWindowsLocalIPAddress(const QList<QHostAddress>& addresses, const LogSink& clientLog);

// What a scan shows while it runs. Every call runs on the receiving thread while the scan waits
// for it.
struct ScanEvents {
    std::function<void(const QString& text)> showProgress;  // the scan's progress box
    LogSink clientLog;
    // The found address, or an empty text when none answered.
    std::function<void(const QString& address)> finished;
};

// One scan of the /24 network of an address for a listening sync server, on a worker thread of
// its own: host numbers 1 to 254 in order, each with a 200 ms limit, and, only if none answered,
// a second pass with 500 ms. One connection attempt at a time.
class ServerScan {
  public:
    // Hands a function to the thread that receives the events; it may drop it (the receiver is
    // going), and the scan then ends at its next step once cancelled.
    using Poster = std::function<void(std::function<void()>)>;

    ServerScan(Poster post, ScanEvents events);
    // context lives on the thread that receives the events; calls go through its event queue.
    ServerScan(QObject* context, ScanEvents events);
    // Ends a running scan early (at its next step) and waits for its thread.
    ~ServerScan();
    ServerScan(const ServerScan&) = delete;
    ServerScan& operator=(const ServerScan&) = delete;

    // Returns at once. A port text that is no integer ends the scan before it probes anything,
    // without any event.
    void start(const QString& address, const QString& portText);
    bool isFinished() const;

  private:
    void run(const QString& address, const QString& portText);
    // Runs fn on the context's thread and waits; false when the scan was cancelled meanwhile.
    bool handOff(std::function<void()> fn);

    Poster post_;
    ScanEvents events_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace karvel::sync
