/*
 * Runs one side of the code exchange as a state machine fed one JSON line at a time. The typing
 * side (joiner) sends hello with a version and nonce; the showing side claims the code and answers
 * with its nonce, CPace share and name; the joiner replies with its share and name; the shower
 * sends its confirmation tag, the joiner checks it and sends its own, and the shower checks that,
 * marks the code used and sends "paired". Both sides bind the exchange to both TLS public keys
 * through channelId() and to both nonces. A wrong message kind, a malformed field or a failed
 * check goes through fail(), which gives the code back with the right outcome, drops the CPace
 * state and may send a "fail" line with a reason word.
 */
#include "pairing/PairingSession.h"

#include <sodium.h>

#include <cctype>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>

#include "pairing/CPace.h"
#include "pairing/PairingCode.h"
#include "pairing/PeerStore.h"
#include "platform/Error.h"

namespace karvel::pairing {

namespace {

// Texts that may reach the user (error messages).
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Pairing)
};

constexpr int kNonceBytes = 16;

QByteArray line(const QJsonObject& object) {
    // Compact JSON escapes newlines inside strings and adds none of its own, so each message stays
    // on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

// Exactly `size` bytes written as lower- or upper-case hexadecimal digits, else empty.
QByteArray bytesFromHex(const QJsonValue& value, int size) {
    const QByteArray text = value.toString().toLatin1();
    // Example: a 16-byte nonce needs exactly 32 digits; 31 or 33 give empty. The digit check is
    // needed because QByteArray::fromHex skips characters that are not hex digits instead of
    // rejecting them.
    if (text.size() != size * 2) return {};
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return QByteArray::fromHex(text);
}

QByteArray randomBytes(int size) {
    cpace::ensureSodium();
    QByteArray out(size, '\0');
    randombytes_buf(out.data(), size_t(size));
    return out;
}

// What a side offers as its name: printable, trimmed, at most kMaxNameLength characters.
QString cleanName(const QString& name) {
    QString out;
    for (QChar c : name)
        if (c.isPrint() || c.isSurrogate()) out += c;
    out = out.simplified().left(PairingSession::kMaxNameLength);
    // left() counts UTF-16 units and can split a pair; a high surrogate left dangling at the end
    // is removed.
    if (!out.isEmpty() && out.back().isHighSurrogate()) out.chop(1);
    return out;
}

// One word per failure on the wire; None has none.
const std::pair<PairingSession::Failure, const char*> kReasons[] = {
    {PairingSession::Failure::WrongCode, "mismatch"},
    {PairingSession::Failure::CodeExpired, "expired"},
    {PairingSession::Failure::CodeSpent, "spent"},
    {PairingSession::Failure::CodeVoid, "void"},
    {PairingSession::Failure::Busy, "busy"},
    {PairingSession::Failure::Version, "version"},
    {PairingSession::Failure::Protocol, "protocol"},
    {PairingSession::Failure::Closed, "closed"},
    {PairingSession::Failure::TimedOut, "timeout"},
};

}  // namespace

QByteArray PairingSession::reasonWord(Failure failure) {
    for (const auto& [f, word] : kReasons)
        if (f == failure) return word;
    // Unknown failures become "protocol", and reasonFrom maps unknown words back to Protocol, so
    // the two functions agree.
    return "protocol";
}

PairingSession::Failure PairingSession::reasonFrom(const QByteArray& word) {
    for (const auto& [f, w] : kReasons)
        if (word == w) return f;
    return Failure::Protocol;
}

std::unique_ptr<PairingSession> PairingSession::shower(PairingCode& code, const Identity& own,
                                                       const QSslCertificate& peerCertificate,
                                                       const QString& ownName) {
    // The session keeps a pointer to code, which must outlive it: the destructor may still release
    // a claim.
    return std::unique_ptr<PairingSession>(
        new PairingSession(true, &code, {}, own, peerCertificate, ownName));
}

std::unique_ptr<PairingSession> PairingSession::joiner(const QString& digits, const Identity& own,
                                                       const QSslCertificate& peerCertificate,
                                                       const QString& ownName) {
    return std::unique_ptr<PairingSession>(
        new PairingSession(false, nullptr, digits, own, peerCertificate, ownName));
}

PairingSession::PairingSession(bool isShower, PairingCode* code, QString digits,
                               const Identity& own, const QSslCertificate& peerCertificate,
                               const QString& ownName)
    : isShower_(isShower),
      code_(code),
      digits_(std::move(digits)),
      ownSpki_(spkiDer(own.certificate)),
      peerCertificate_(peerCertificate),
      ownName_(cleanName(ownName)) {}

PairingSession::~PairingSession() {
    // Destroying a running session counts as Closed, which gives back any claim it holds.
    if (state_ == State::Running) abort(Failure::Closed);
    sodium_memzero(digits_.data(), size_t(digits_.size()) * sizeof(QChar));
}

void PairingSession::releaseCode(int outcome) {
    // Only the shower ever sets holdsCode_, after a successful claim; a joiner's code_ is null and
    // never used.
    if (!holdsCode_) return;
    holdsCode_ = false;
    code_->release(PairingCode::Outcome(outcome));
}

QByteArray PairingSession::channelId() const {
    const QByteArray peerSpki = spkiDer(peerCertificate_);
    // Both sides put the shower's key first, so both compute the same channel id.
    return isShower_ ? cpace::lvCat({ownSpki_, peerSpki}) : cpace::lvCat({peerSpki, ownSpki_});
}

QList<QByteArray> PairingSession::fail(Failure reason, bool tell) {
    // Once A's tag went out, whoever is on the other side has had its one guess.
    releaseCode(
        int(tagShown_ ? PairingCode::Outcome::WrongTry : PairingCode::Outcome::NothingShown));
    party_.reset();
    state_ = State::Failed;
    failure_ = reason;
    step_ = Step::Done;
    if (!tell) return {};
    QJsonObject message{{QStringLiteral("pair"), QStringLiteral("fail")},
                        {QStringLiteral("reason"), QString::fromLatin1(reasonWord(reason))}};
    // Only the shower's wrong-code reply carries a count, read after release so it includes this
    // try; example: the first wrong try sends 2.
    if (isShower_ && reason == Failure::WrongCode) {
        triesLeft_ = code_->triesLeft();
        message.insert(QStringLiteral("tries_left"), triesLeft_);
    }
    return {line(message)};
}

void PairingSession::abort(Failure reason) {
    if (state_ != State::Running) return;
    // The typing side already knows the code was wrong; only the count of tries was missing.
    fail(step_ == Step::AwaitFailReply ? Failure::WrongCode : reason, false);
}

QList<QByteArray> PairingSession::start() {
    if (step_ != Step::Start) return {};
    // A session that cannot bind the exchange to both keys fails before any message.
    if (peerCertificate_.isNull() || ownSpki_.isEmpty()) return fail(Failure::Protocol);
    if (isShower_) {
        step_ = Step::AwaitHello;
        return {};
    }
    ownNonce_ = randomBytes(kNonceBytes);
    step_ = Step::AwaitShareA;
    return {line({{QStringLiteral("pair"), QStringLiteral("hello")},
                  {QStringLiteral("version"), kVersion},
                  {QStringLiteral("nonce"), hex(ownNonce_)}})};
}

QList<QByteArray> PairingSession::receive(const QByteArray& text) {
    if (state_ != State::Running) return {};
    if (step_ == Step::Start) {
        // A message that arrives before start() runs it first; if that ends the session, its fail
        // line is returned.
        const QList<QByteArray> first = start();
        if (state_ != State::Running) return first;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) return fail(Failure::Protocol);
    const QJsonObject message = doc.object();
    const QString kind = message.value(QStringLiteral("pair")).toString();

    // A "fail" line is accepted at any step.
    if (kind == QLatin1String("fail")) {
        const Failure reason =
            reasonFrom(message.value(QStringLiteral("reason")).toString().toLatin1());
        if (!isShower_) {
            // -1 when the count is absent, which pairingFailureText shows without a count.
            triesLeft_ = message.value(QStringLiteral("tries_left")).toInt(-1);
            return fail(step_ == Step::AwaitFailReply ? Failure::WrongCode : reason, false);
        }
        // B found A's tag wrong: a wrong try, and B hears how many are left.
        if (step_ == Step::AwaitTagB && reason == Failure::WrongCode) return fail(reason);
        return fail(reason, false);
    }

    switch (step_) {
        case Step::AwaitHello:
            if (kind == QLatin1String("hello")) return onHello(message);
            break;
        case Step::AwaitShareA:
            if (kind == QLatin1String("share")) return onShareFromA(message);
            break;
        case Step::AwaitShareB:
            if (kind == QLatin1String("share")) return onShareFromB(message);
            break;
        case Step::AwaitTagA:
            if (kind == QLatin1String("confirm")) return onTagFromA(message);
            break;
        case Step::AwaitTagB:
            if (kind == QLatin1String("confirm")) return onTagFromB(message);
            break;
        case Step::AwaitPaired:
            if (kind == QLatin1String("paired")) {
                // Only here, after the shower confirms, does the joiner count as paired.
                state_ = State::Paired;
                step_ = Step::Done;
                party_.reset();
                return {};
            }
            break;
        default:
            break;
    }
    // A kind that does not fit the current step, or any message after Done, is a protocol failure.
    return fail(Failure::Protocol);
}

QList<QByteArray> PairingSession::onHello(const QJsonObject& message) {
    // A missing version reads as 0 and fails as Version.
    if (message.value(QStringLiteral("version")).toInt() != kVersion) return fail(Failure::Version);
    const QByteArray peerNonce = bytesFromHex(message.value(QStringLiteral("nonce")), kNonceBytes);
    if (peerNonce.isEmpty()) return fail(Failure::Protocol);
    if (!code_->claim()) {
        switch (code_->status()) {
            case PairingCode::Status::Expired:
                return fail(Failure::CodeExpired);
            case PairingCode::Status::Spent:
                return fail(Failure::CodeSpent);
            case PairingCode::Status::Usable:
                // Usable but refused means another exchange holds the claim.
                return fail(Failure::Busy);
            default:
                return fail(Failure::CodeVoid);
        }
    }
    // From here on, fail() releases the claim.
    holdsCode_ = true;
    ownNonce_ = randomBytes(kNonceBytes);
    // Both sides concatenate the shower's nonce first, then the joiner's, so the CPace inputs
    // match.
    party_ = std::make_unique<cpace::Party>(cpace::Role::A, code_->digits().toLatin1(), channelId(),
                                            ownNonce_ + peerNonce, ownName_.toUtf8());
    step_ = Step::AwaitShareB;
    return {line({{QStringLiteral("pair"), QStringLiteral("share")},
                  {QStringLiteral("nonce"), hex(ownNonce_)},
                  {QStringLiteral("y"), hex(party_->share())},
                  {QStringLiteral("name"), ownName_}})};
}

QList<QByteArray> PairingSession::onShareFromA(const QJsonObject& message) {
    const QByteArray peerNonce = bytesFromHex(message.value(QStringLiteral("nonce")), kNonceBytes);
    const QByteArray share = bytesFromHex(message.value(QStringLiteral("y")), cpace::kElementBytes);
    const QJsonValue name = message.value(QStringLiteral("name"));
    if (peerNonce.isEmpty() || share.isEmpty() || !name.isString()) return fail(Failure::Protocol);
    // The name as sent is associated data: both sides must hash the same bytes.
    peerName_ = cleanName(name.toString());
    party_ = std::make_unique<cpace::Party>(cpace::Role::B, digits_.toLatin1(), channelId(),
                                            peerNonce + ownNonce_, ownName_.toUtf8());
    // The cleaned name is for display; CPace gets the bytes as sent.
    if (!party_->receive(share, name.toString().toUtf8())) return fail(Failure::Protocol);
    step_ = Step::AwaitTagA;
    return {line({{QStringLiteral("pair"), QStringLiteral("share")},
                  {QStringLiteral("y"), hex(party_->share())},
                  {QStringLiteral("name"), ownName_}})};
}

QList<QByteArray> PairingSession::onShareFromB(const QJsonObject& message) {
    const QByteArray share = bytesFromHex(message.value(QStringLiteral("y")), cpace::kElementBytes);
    const QJsonValue name = message.value(QStringLiteral("name"));
    if (share.isEmpty() || !name.isString()) return fail(Failure::Protocol);
    peerName_ = cleanName(name.toString());
    if (!party_->receive(share, name.toString().toUtf8())) return fail(Failure::Protocol);
    // Set before the tag leaves, so any failure from here on counts as a wrong try.
    tagShown_ = true;
    step_ = Step::AwaitTagB;
    return {line({{QStringLiteral("pair"), QStringLiteral("confirm")},
                  {QStringLiteral("tag"), hex(party_->ownTag())}})};
}

QList<QByteArray> PairingSession::onTagFromA(const QJsonObject& message) {
    const QByteArray tag = bytesFromHex(message.value(QStringLiteral("tag")), cpace::kTagBytes);
    if (!party_->verifyPeerTag(tag)) {
        // Keep listening for the count of tries left; the failure itself is settled.
        const QByteArray word = reasonWord(Failure::WrongCode);
        // The session stays Running to hear the shower's count of tries left; the failure is
        // already settled as WrongCode.
        party_.reset();
        step_ = Step::AwaitFailReply;
        return {line({{QStringLiteral("pair"), QStringLiteral("fail")},
                      {QStringLiteral("reason"), QString::fromLatin1(word)}})};
    }
    step_ = Step::AwaitPaired;
    return {line({{QStringLiteral("pair"), QStringLiteral("confirm")},
                  {QStringLiteral("tag"), hex(party_->ownTag())}})};
}

QList<QByteArray> PairingSession::onTagFromB(const QJsonObject& message) {
    const QByteArray tag = bytesFromHex(message.value(QStringLiteral("tag")), cpace::kTagBytes);
    if (!party_->verifyPeerTag(tag)) return fail(Failure::WrongCode);
    // Cleared before release so that fail(CodeVoid) below does not release the code a second time
    // and count a wrong try.
    holdsCode_ = false;
    // A code voided after the claim refuses the pairing; the joiner hears "void" and never reaches
    // Paired.
    if (!code_->release(PairingCode::Outcome::Paired)) return fail(Failure::CodeVoid);
    party_.reset();
    state_ = State::Paired;
    step_ = Step::Done;
    return {line({{QStringLiteral("pair"), QStringLiteral("paired")}})};
}

void PairingSession::storePeer(Database& db, const QString& address, quint16 port) const {
    if (state_ != State::Paired) throw Error(Text::tr("No pairing to store"));
    Peer peer;
    peer.pin = peerPin();
    peer.name = peerName_;
    // The name falls back to the certificate's common name, then to the short fingerprint of the
    // pin.
    if (peer.name.isEmpty()) {
        const QStringList names = peerCertificate_.subjectInfo(QSslCertificate::CommonName);
        peer.name = names.isEmpty() ? shortFingerprint(peer.pin) : names.first();
    }
    peer.certificate = peerCertificate_;
    peer.address = address;
    peer.port = port;
    // The pairing time is when it is stored, not when the exchange ended.
    peer.pairedAt = QDateTime::currentDateTimeUtc();
    addPeer(db, peer);
}

}  // namespace karvel::pairing
