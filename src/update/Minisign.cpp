/*
 * Verifies minisign signatures with libsodium. The key and signature texts are parsed into
 * fixed-size byte arrays. A Verifier then checks the key id and the trusted comment's global
 * signature up front, and takes the file in pieces through add(). Prehashed ("ED") signatures feed
 * a BLAKE2b hash as the pieces arrive, while legacy ("Ed") ones buffer the whole file. finish()
 * runs the final Ed25519 check, and the first problem found anywhere sticks and is what finish()
 * reports.
 */
#include "update/Minisign.h"

#include <sodium.h>

#include <QFile>
#include <QList>
#include <algorithm>

namespace karvel::minisign {

namespace {

const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");
const QByteArray kLegacyAlgorithm = QByteArrayLiteral("Ed");
const QByteArray kHashedAlgorithm = QByteArrayLiteral("ED");
// minisign refuses longer lines; so do we, which also bounds what a hostile server can make us
// parse.
constexpr qsizetype kMaxLine = 8192;
// verifyFile reads the file in 1 MiB (1048576-byte) pieces.
constexpr qint64 kChunk = 1 << 20;

bool initSodium() {
    // The static makes sodium_init run once per process, and its result is remembered for every
    // later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> decodeBase64(const QByteArray& line, qsizetype expectedSize) {
    const auto decoded =
        QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
    // Base64 that is malformed, or that decodes to any other length, is refused. This is what lets
    // copyInto read fixed offsets without further bounds checks.
    if (!decoded || decoded.decoded.size() != expectedSize) return std::nullopt;
    return decoded.decoded;
}

template <size_t N>
void copyInto(std::array<unsigned char, N>& target, const QByteArray& source, qsizetype offset) {
    std::copy_n(reinterpret_cast<const unsigned char*>(source.constData()) + offset, N,
                target.begin());
}

QByteArray stripLineEnd(QByteArray line) {
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return line;
}

}  // namespace

std::optional<PublicKey> parsePublicKey(const QString& text) {
    QByteArray keyLine;
    const QList<QByteArray> lines = text.toLatin1().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = stripLineEnd(raw).trimmed();
        // Blank lines and comment lines are skipped. If no key line is found, keyLine stays empty,
        // decodes to 0 bytes instead of 42, and the parse fails.
        if (line.isEmpty() || line.startsWith(kUntrustedPrefix.trimmed())) continue;
        if (!keyLine.isEmpty()) return std::nullopt;  // more than one key
        keyLine = line;
    }
    // 42 bytes: a 2-byte algorithm tag, which must be "Ed", an 8-byte key id and a 32-byte Ed25519
    // public key.
    const std::optional<QByteArray> raw = decodeBase64(keyLine, 2 + 8 + 32);
    if (!raw || raw->left(2) != kLegacyAlgorithm) return std::nullopt;
    PublicKey key;
    copyInto(key.keyId, *raw, 2);
    copyInto(key.key, *raw, 10);
    return key;
}

std::optional<Signature> parseSignature(const QByteArray& text, QString* error) {
    const auto fail = [error](const char* why) {
        if (error) *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    QList<QByteArray> lines = text.split('\n');
    // One trailing newline leaves an empty last element. Dropping it lets a file that ends in a
    // line break still count exactly four lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() != 4) return fail("the signature file is not in minisign format");
    for (QByteArray& line : lines) {
        // The length is checked before the line end is stripped, so the CR and LF count toward
        // kMaxLine.
        if (line.size() > kMaxLine) return fail("the signature file is not in minisign format");
        line = stripLineEnd(line);
    }
    if (!lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix)) {
        return fail("the signature file is not in minisign format");
    }
    // The second line decodes to 74 bytes (a 2-byte tag, an 8-byte key id and a 64-byte
    // signature). The fourth line is the 64-byte global signature.
    const std::optional<QByteArray> body = decodeBase64(lines[1], 2 + 8 + 64);
    const std::optional<QByteArray> global = decodeBase64(lines[3], 64);
    if (!body || !global) return fail("the signature file is not in minisign format");

    Signature sig;
    const QByteArray algorithm = body->left(2);
    // "ED" marks a signature over the BLAKE2b hash of the file, and "Ed" one over the file's
    // bytes. Any other tag is refused.
    if (algorithm == kHashedAlgorithm) {
        sig.prehashed = true;
    } else if (algorithm != kLegacyAlgorithm) {
        return fail("the signature uses an unknown algorithm");
    }
    copyInto(sig.keyId, *body, 2);
    copyInto(sig.signature, *body, 10);
    sig.trustedComment = lines[2].mid(kTrustedPrefix.size());
    copyInto(sig.globalSignature, *global, 0);
    return sig;
}

struct Verifier::State {
    QString problem;
    std::optional<PublicKey> key;
    std::optional<Signature> signature;
    crypto_generichash_state hash{};
    QByteArray whole;  // legacy form only
    qint64 received = 0;
    bool finished = false;
};

Verifier::Verifier(const QByteArray& signatureText, const QString& publicKey)
    : state_(std::make_unique<State>()) {
    // Each failed step records its reason in problem and returns. add() and finish() then report
    // that reason without looking at any data.
    State& s = *state_;
    if (!initSodium()) {
        s.problem = QStringLiteral("the signature library cannot start");
        return;
    }
    s.key = parsePublicKey(publicKey);
    if (!s.key) {
        s.problem = QStringLiteral("no valid publisher key is built into this program");
        return;
    }
    s.signature = parseSignature(signatureText, &s.problem);
    if (!s.signature) return;
    const Signature& sig = *s.signature;
    if (sig.keyId != s.key->keyId) {
        s.problem = QStringLiteral("it is signed with another key");
        return;
    }
    // The trusted comment is bound to the file's signature by a second signature over both, so
    // it can be believed before the file arrives: the file must then match that same signature.
    QByteArray global(reinterpret_cast<const char*>(sig.signature.data()),
                      qsizetype(sig.signature.size()));
    // The signed message is the 64 signature bytes followed by the trusted comment text, exactly
    // as it stood after the prefix.
    global.append(sig.trustedComment);
    if (crypto_sign_verify_detached(sig.globalSignature.data(),
                                    reinterpret_cast<const unsigned char*>(global.constData()),
                                    quint64(global.size()), s.key->key.data()) != 0) {
        s.problem = QStringLiteral("the trusted comment does not match its signature");
        return;
    }
    if (sig.prehashed) {
        // A 64-byte BLAKE2b with no key. finish() must read the same length that is set here.
        crypto_generichash_init(&s.hash, nullptr, 0, crypto_generichash_BYTES_MAX);
    }
}

Verifier::~Verifier() = default;

bool Verifier::add(const QByteArray& piece) {
    State& s = *state_;
    if (!s.problem.isEmpty()) return false;
    // After a finish() with no problem, any further piece is an error, so the outcome cannot
    // change once it has been reported.
    if (s.finished) {
        s.problem = QStringLiteral("more of the file came after its end");
        return false;
    }
    s.received += piece.size();
    if (s.signature->prehashed) {
        crypto_generichash_update(&s.hash,
                                  reinterpret_cast<const unsigned char*>(piece.constData()),
                                  quint64(piece.size()));
        return true;
    }
    // The size check runs before the append, so the buffer never grows past kLegacyMaxBytes. The
    // partly buffered file is freed as soon as the limit is crossed.
    if (s.received > kLegacyMaxBytes) {
        s.problem = QStringLiteral(
            "a legacy (Ed) signature is accepted only for files up to 64 MiB; this file needs "
            "minisign's default, prehashed signature");
        s.whole.clear();
        return false;
    }
    s.whole.append(piece);
    return true;
}

QString Verifier::finish() {
    State& s = *state_;
    if (!s.problem.isEmpty()) return s.problem;
    // A repeated finish() after success returns empty again without hashing twice. After a
    // failure, the check above keeps returning the problem.
    if (s.finished) return {};
    s.finished = true;
    const Signature& sig = *s.signature;
    bool verified = false;
    if (sig.prehashed) {
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&s.hash, hash, sizeof hash);
        verified = crypto_sign_verify_detached(sig.signature.data(), hash, sizeof hash,
                                               s.key->key.data()) == 0;
    } else {
        verified =
            crypto_sign_verify_detached(sig.signature.data(),
                                        reinterpret_cast<const unsigned char*>(s.whole.constData()),
                                        quint64(s.whole.size()), s.key->key.data()) == 0;
        s.whole.clear();
    }
    if (!verified) {
        s.problem = QStringLiteral("the signature does not match the file");
        return s.problem;
    }
    return {};
}

QByteArray Verifier::trustedComment() const {
    // This is available whenever the signature parsed, even when a later check failed. It is a
    // trusted value only when finish() returned empty.
    return state_->signature ? state_->signature->trustedComment : QByteArray();
}

QString verifyFile(const QString& path, const QByteArray& signatureText, const QString& publicKey) {
    Verifier verifier(signatureText, publicKey);
    // A signature or key that cannot pass is told before the file is even opened.
    if (!verifier.add({})) return verifier.finish();
    const QString unreadable = QStringLiteral("the downloaded file cannot be read");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kChunk);
        if (file.error() != QFileDevice::NoError) return unreadable;
        // After a refused piece the loop stops reading, and finish() returns the recorded problem.
        if (!verifier.add(piece)) break;
    }
    return verifier.finish();
}

QString verifyData(const QByteArray& data, const QByteArray& signatureText,
                   const QString& publicKey) {
    Verifier verifier(signatureText, publicKey);
    // add()'s result can be ignored here, because finish() returns the same problem that add()
    // recorded.
    verifier.add(data);
    return verifier.finish();
}

}  // namespace karvel::minisign
