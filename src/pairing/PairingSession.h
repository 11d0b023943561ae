#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <memory>

#include "pairing/Identity.h"

namespace karvel {
class Database;
}

namespace karvel::pairing {

class PairingCode;
namespace cpace {
class Party;
}

// One pairing exchange, as a state machine that takes the other side's lines and returns the
// lines to send; the transport (a TLS connection that trusts no certificate yet) is the caller's.
// The computer showing the code is CPace's A, the one typing it B. CPace's channel identifier is
// lv_cat(A's public key, B's public key) as each side saw them in TLS, so a relay that ends TLS
// on both sides makes the keys differ and the confirmation fail unless it guessed the code.
//
// Lines (compact JSON, B speaks first; nonces 16 bytes and shares/tags in hexadecimal):
//   B: {"pair":"hello","version":1,"nonce":nB}
//   A: {"pair":"share","nonce":nA,"y":Ya,"name":A's host name}     sid = nA || nB
//   B: {"pair":"share","y":Yb,"name":B's host name}
//   A: {"pair":"confirm","tag":Ta}
//   B: {"pair":"confirm","tag":Tb}          only after Ta checked out
//   A: {"pair":"paired"}
// Either side may instead send {"pair":"fail","reason":R} and stop; A adds "tries_left" when
// the reason is "mismatch". R is one of mismatch, expired, spent, void, busy, version, protocol.
class PairingSession {
  public:
    enum class State { Running, Paired, Failed };
    enum class Failure {
        None,
        WrongCode,  // the codes differed (or a relay sat between the two)
        CodeExpired,
        CodeSpent,
        CodeVoid,
        Busy,      // another exchange holds the code
        Version,   // the other side speaks another version of this exchange
        Protocol,  // a line that does not belong here
        Closed,    // the connection ended before the exchange did
        TimedOut,
    };

    static constexpr int kVersion = 1;
    // The name each side offers is cut to this many characters.
    static constexpr int kMaxNameLength = 64;

    // The side that shows the code (which must outlive the session: a session that ends
    // unfinished gives its claim back, as a wrong try once A's tag went out). peerCertificate:
    // what the other side presented in TLS.
    static std::unique_ptr<PairingSession> shower(PairingCode& code, const Identity& own,
                                                  const QSslCertificate& peerCertificate,
                                                  const QString& ownName);
    // The side that types it.
    static std::unique_ptr<PairingSession> joiner(const QString& digits, const Identity& own,
                                                  const QSslCertificate& peerCertificate,
                                                  const QString& ownName);
    ~PairingSession();
    PairingSession(const PairingSession&) = delete;
    PairingSession& operator=(const PairingSession&) = delete;

    // The lines to send first (the joiner's hello; none for the shower).
    QList<QByteArray> start();
    // One line received, without its line ending; returns the lines to send in answer.
    QList<QByteArray> receive(const QByteArray& line);
    // The transport ended or gave up; a running exchange fails with this reason.
    void abort(Failure reason);

    State state() const { return state_; }
    Failure failure() const { return failure_; }
    // On the typing side after a wrong code: what the showing side said is left; -1 unknown.
    int triesLeft() const { return triesLeft_; }

    // After Paired: the other computer's pin, certificate and the name it offered (its
    // certificate's name when it offered none).
    QByteArray peerPin() const { return pinOf(peerCertificate_); }
    const QSslCertificate& peerCertificate() const { return peerCertificate_; }
    const QString& peerName() const { return peerName_; }

    // Stores the paired computer in the vault, with the address and port it was reached at.
    // Only after Paired.
    void storePeer(Database& db, const QString& address, quint16 port) const;

    // The wire's word for a failure reason, and back (Protocol for an unknown word).
    static QByteArray reasonWord(Failure failure);
    static Failure reasonFrom(const QByteArray& word);

  private:
    enum class Step {
        Start,
        AwaitHello,
        AwaitShareA,
        AwaitShareB,
        AwaitTagA,
        AwaitTagB,
        AwaitPaired,
        AwaitFailReply,
        Done
    };
    PairingSession(bool isShower, PairingCode* code, QString digits, const Identity& own,
                   const QSslCertificate& peerCertificate, const QString& ownName);

    QList<QByteArray> fail(Failure reason, bool tell = true);
    QList<QByteArray> onHello(const QJsonObject& message);
    QList<QByteArray> onShareFromA(const QJsonObject& message);
    QList<QByteArray> onShareFromB(const QJsonObject& message);
    QList<QByteArray> onTagFromA(const QJsonObject& message);
    QList<QByteArray> onTagFromB(const QJsonObject& message);
    QByteArray channelId() const;
    void releaseCode(int outcome);

    bool isShower_;
    PairingCode* code_;
    bool holdsCode_ = false;
    bool tagShown_ = false;
    QString digits_;
    QByteArray ownSpki_;
    QSslCertificate peerCertificate_;
    QString ownName_;
    QString peerName_;
    QByteArray ownNonce_;
    std::unique_ptr<cpace::Party> party_;
    Step step_ = Step::Start;
    State state_ = State::Running;
    Failure failure_ = Failure::None;
    int triesLeft_ = -1;
};

}  // namespace karvel::pairing
