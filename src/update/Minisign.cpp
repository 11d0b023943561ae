#include "update/Minisign.h"

#include <sodium.h>

#include <QFile>
#include <QList>
#include <algorithm>
#include <functional>

namespace karvel::minisign {

namespace {

const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");
const QByteArray kLegacyAlgorithm = QByteArrayLiteral("Ed");
const QByteArray kHashedAlgorithm = QByteArrayLiteral("ED");
// minisign refuses longer lines; so do we, which also bounds what a hostile server can make us
// parse.
constexpr qsizetype kMaxLine = 8192;
constexpr qint64 kChunk = 1 << 20;

bool initSodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> decodeBase64(const QByteArray& line, qsizetype expectedSize) {
    const auto decoded =
        QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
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

// Feeds the message to `consume` in pieces; false when it cannot be read.
using Reader = std::function<bool(const std::function<void(const QByteArray&)>& consume)>;

QString verify(const Reader& read, const QByteArray& signatureText, const QString& publicKey) {
    if (!initSodium()) return QStringLiteral("the signature library cannot start");
    const std::optional<PublicKey> key = parsePublicKey(publicKey);
    if (!key) return QStringLiteral("no valid publisher key is built into this program");
    QString error;
    const std::optional<Signature> sig = parseSignature(signatureText, &error);
    if (!sig) return error;
    if (sig->keyId != key->keyId) return QStringLiteral("it is signed with another key");

    bool verified = false;
    if (sig->prehashed) {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
        const bool readable = read([&state](const QByteArray& piece) {
            crypto_generichash_update(&state,
                                      reinterpret_cast<const unsigned char*>(piece.constData()),
                                      quint64(piece.size()));
        });
        if (!readable) return QStringLiteral("the downloaded file cannot be read");
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash_final(&state, hash, sizeof hash);
        verified = crypto_sign_verify_detached(sig->signature.data(), hash, sizeof hash,
                                               key->key.data()) == 0;
    } else {
        QByteArray whole;
        const bool readable = read([&whole](const QByteArray& piece) { whole.append(piece); });
        if (!readable) return QStringLiteral("the downloaded file cannot be read");
        verified =
            crypto_sign_verify_detached(sig->signature.data(),
                                        reinterpret_cast<const unsigned char*>(whole.constData()),
                                        quint64(whole.size()), key->key.data()) == 0;
    }
    if (!verified) return QStringLiteral("the signature does not match the file");

    // The trusted comment is bound to the file's signature by a second signature over both.
    QByteArray global(reinterpret_cast<const char*>(sig->signature.data()),
                      qsizetype(sig->signature.size()));
    global.append(sig->trustedComment);
    if (crypto_sign_verify_detached(sig->globalSignature.data(),
                                    reinterpret_cast<const unsigned char*>(global.constData()),
                                    quint64(global.size()), key->key.data()) != 0) {
        return QStringLiteral("the trusted comment does not match its signature");
    }
    return {};
}

}  // namespace

std::optional<PublicKey> parsePublicKey(const QString& text) {
    QByteArray keyLine;
    const QList<QByteArray> lines = text.toLatin1().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = stripLineEnd(raw).trimmed();
        if (line.isEmpty() || line.startsWith(kUntrustedPrefix.trimmed())) continue;
        if (!keyLine.isEmpty()) return std::nullopt;  // more than one key
        keyLine = line;
    }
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
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.size() != 4) return fail("the signature file is not in minisign format");
    for (QByteArray& line : lines) {
        if (line.size() > kMaxLine) return fail("the signature file is not in minisign format");
        line = stripLineEnd(line);
    }
    if (!lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix)) {
        return fail("the signature file is not in minisign format");
    }
    const std::optional<QByteArray> body = decodeBase64(lines[1], 2 + 8 + 64);
    const std::optional<QByteArray> global = decodeBase64(lines[3], 64);
    if (!body || !global) return fail("the signature file is not in minisign format");

    Signature sig;
    const QByteArray algorithm = body->left(2);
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

QString verifyFile(const QString& path, const QByteArray& signatureText, const QString& publicKey) {
    return verify(
        [&path](const std::function<void(const QByteArray&)>& consume) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return false;
            while (!file.atEnd()) {
                const QByteArray piece = file.read(kChunk);
                if (piece.isEmpty() && file.error() != QFileDevice::NoError) return false;
                consume(piece);
            }
            return file.error() == QFileDevice::NoError;
        },
        signatureText, publicKey);
}

QString verifyData(const QByteArray& data, const QByteArray& signatureText,
                   const QString& publicKey) {
    return verify(
        [&data](const std::function<void(const QByteArray&)>& consume) {
            consume(data);
            return true;
        },
        signatureText, publicKey);
}

}  // namespace karvel::minisign
