/*
 * Drives a PairingSession over a line-based QIODevice. start() connects the device's read and
 * close signals, arms a single-shot time limit and sends the session's opening lines; readLines()
 * hands each complete line to the session and writes back whatever it returns. The paths that can
 * end an exchange (a line read, the device closing, an over-long line, the timer) all end in
 * checkFinished(), which emits finished() only once, when the session has left Running. lost()
 * turns device trouble into a session abort with a Failure reason.
 */
#include "pairing/PairingChannel.h"

#include <QAbstractSocket>
#include <QIODevice>

#include "pairing/PairingSession.h"

namespace karvel::pairing {

PairingChannel::PairingChannel(QIODevice* device, PairingSession* session, QObject* parent)
    : QObject(parent), device_(device), session_(session) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this,
            [this] { lost(int(PairingSession::Failure::TimedOut)); });
}

void PairingChannel::start() {
    // Without this guard a second start() would connect the signals twice and read each line
    // twice.
    if (started_) return;
    started_ = true;
    connect(device_, &QIODevice::readyRead, this, &PairingChannel::readLines);
    connect(device_, &QIODevice::readChannelFinished, this, &PairingChannel::closed);
    connect(device_, &QIODevice::aboutToClose, this, &PairingChannel::closed);
    if (auto* socket = qobject_cast<QAbstractSocket*>(device_)) {
        connect(socket, &QAbstractSocket::disconnected, this, &PairingChannel::closed);
        connect(socket, &QAbstractSocket::errorOccurred, this, &PairingChannel::closed);
    }
    timer_.start(timeLimitMs_);
    send(session_->start());
    // The session may already have ended inside start(), for instance with a null peer
    // certificate, so finished() can come before any line is read.
    checkFinished();
    // Lines that arrived before the start have had their readyRead already.
    readLines();
}

void PairingChannel::readLines() {
    while (!finished_ && session_->state() == PairingSession::State::Running) {
        if (!device_->canReadLine()) {
            // No line feed yet but more than kMaxLineBytes waiting means the line can only end
            // over the limit, so the exchange fails instead of buffering without bound.
            if (device_->bytesAvailable() > kMaxLineBytes) {
                lost(int(PairingSession::Failure::Protocol));
                return;
            }
            break;
        }
        QByteArray line = device_->readLine(kMaxLineBytes + 2);
        // A line longer than the limit comes back cut off, without its line feed, and is refused
        // the same way.
        if (!line.endsWith('\n')) {
            lost(int(PairingSession::Failure::Protocol));
            return;
        }
        line.chop(1);
        // Example: both "abc\r\n" and "abc\n" reach the session as "abc".
        if (line.endsWith('\r')) line.chop(1);
        send(session_->receive(line));
    }
    checkFinished();
}

void PairingChannel::send(const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines) device_->write(line + "\r\n");
}

void PairingChannel::closed() {
    // The last lines may have come with the end of the connection.
    if (device_->isReadable()) readLines();
    lost(int(PairingSession::Failure::Closed));
}

void PairingChannel::lost(int reason) {
    if (finished_) return;
    // Turns the int back into the Failure that the lambdas and readLines() passed in.
    session_->abort(PairingSession::Failure(reason));
    checkFinished();
}

void PairingChannel::checkFinished() {
    if (finished_ || session_->state() == PairingSession::State::Running) return;
    finished_ = true;
    // Stops a late timeout from calling lost() after the end.
    timer_.stop();
    emit finished();
}

}  // namespace karvel::pairing
