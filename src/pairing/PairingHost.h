#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <list>
#include <memory>

#include "pairing/Identity.h"
#include "pairing/PairingCode.h"
#include "pairing/PairingSession.h"

class QSslServer;
class QSslSocket;

namespace karvel {
class Database;
}

namespace karvel::pairing {

class PairingChannel;

// What a failed exchange tells the user; triesLeft -1 when unknown.
QString pairingFailureText(PairingSession::Failure failure, int triesLeft);
// "Paired with "<name>", key 7F3A-91C2".
QString pairedText(const PairingSession& session);

// The side that shows the code: listens with TLS 1.3 on one port, makes the code and runs an
// exchange per connection until one pairs, the code runs out of tries or time, or voidCode()
// withdraws it. Event-driven, on the thread that made it. The code is a secret while it shows:
// it is never logged.
class PairingHost : public QObject {
    Q_OBJECT
  public:
    PairingHost(const Identity& own, const QString& ownName, QObject* parent = nullptr);
    ~PairingHost() override;

    // False when the port cannot be opened (errorString says why).
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 serverPort() const;

    QString code() const { return code_.digits(); }
    qint64 msLeft() const { return code_.msLeft(); }
    PairingCode::Status codeStatus() const { return code_.status(); }
    // Listening, with a code that may still pair a computer.
    bool isWaiting() const;
    // Withdraws the code: it pairs nobody any more, the listener closes and running exchanges end.
    void voidCode();

    // After paired(): the exchange that paired, and where the other computer came from.
    const PairingSession* pairedSession() const { return paired_; }
    QString pairedAddress() const { return pairedAddress_; }
    // Stores the paired computer in the vault (its port unknown: 0).
    void storePeer(Database& db) const;
    // Closes the paired connection once its last line has left, waiting up to waitMs for that
    // (0: without waiting; the connection closes by itself while this object lives).
    void farewell(int waitMs);

  signals:
    void paired();
    // One exchange failed; the code may still be good for another.
    void failed(const QString& text);
    // The code ran out of time or tries without pairing anybody; the listener has closed.
    void expired(const QString& text);

  private:
    struct Exchange {
        QPointer<QSslSocket> socket;
        std::unique_ptr<PairingSession> session;
        std::unique_ptr<PairingChannel> channel;
    };
    void accept();
    void exchangeFinished(Exchange& exchange);
    void end(const QString& expiredText);
    void abortOthers();

    Identity own_;
    QString ownName_;
    PairingCode code_;
    QSslServer* server_;
    QTimer expiry_;
    // The code must outlive its exchanges (a session gives its claim back when it ends).
    std::list<Exchange> exchanges_;
    const PairingSession* paired_ = nullptr;
    QString pairedAddress_;
    bool ended_ = false;
};

// The side that types the code: connects with TLS 1.3 to the showing computer and runs the
// exchange. Event-driven, on the thread that made it; one attempt per object.
class PairingJoin : public QObject {
    Q_OBJECT
  public:
    PairingJoin(const Identity& own, const QString& ownName, QObject* parent = nullptr);
    ~PairingJoin() override;

    void start(const QString& host, quint16 port, const QString& digits);
    // Breaks the attempt off; neither signal follows.
    void cancel();

    const PairingSession* session() const { return session_.get(); }
    // After paired(): stores the computer with the address and port it was reached at.
    void storePeer(Database& db) const;
    void farewell(int waitMs);

  signals:
    void paired();
    void failed(const QString& text);

  private:
    void fail(const QString& text);

    Identity own_;
    QString ownName_;
    QString host_;
    quint16 port_ = 0;
    QString digits_;
    QSslSocket* socket_;
    QTimer handshakeLimit_;
    std::unique_ptr<PairingSession> session_;
    std::unique_ptr<PairingChannel> channel_;
    bool done_ = false;
};

}  // namespace karvel::pairing
