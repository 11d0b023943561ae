#pragma once

#include <QObject>
#include <QTimer>

class QIODevice;

namespace karvel::pairing {

class PairingSession;

// Runs a PairingSession over an open device of lines (a QSslSocket once encrypted, in practice):
// each line written ends in CR LF, a line read ends at a line feed (a carriage return before it
// is dropped). Event-driven, on the thread of the device; owns neither the device nor the
// session. finished() comes once, when the session is no longer running: paired, failed, the
// peer gone, a line over kMaxLineBytes, or the time limit reached (a stalled peer must not hold
// the code). Closing the connection afterwards is the caller's, which lets the last line leave.
class PairingChannel : public QObject {
    Q_OBJECT
  public:
    static constexpr qint64 kMaxLineBytes = 4096;
    static constexpr int kDefaultTimeLimitMs = 60000;

    PairingChannel(QIODevice* device, PairingSession* session, QObject* parent = nullptr);

    void setTimeLimit(int ms) { timeLimitMs_ = ms; }
    // Sends the session's first lines and starts reading.
    void start();
    bool isFinished() const { return finished_; }

  signals:
    void finished();

  private:
    void readLines();
    void send(const QList<QByteArray>& lines);
    void closed();
    void lost(int reason);
    void checkFinished();

    QIODevice* device_;
    PairingSession* session_;
    QTimer timer_;
    int timeLimitMs_ = kDefaultTimeLimitMs;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace karvel::pairing
