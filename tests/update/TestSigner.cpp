/*
 * Makes a fresh Ed25519 key pair and a random 8-byte key id with libsodium, and writes keys and
 * signatures in minisign's text layout. The key line and the signature line both start with a
 * two-letter algorithm tag followed by the key id. sign() also signs the signature bytes joined
 * with the trusted comment, so the comment cannot be changed on its own.
 */
#include "tests/update/TestSigner.h"

#include <sodium.h>

namespace karvel::test {

TestSigner::TestSigner() {
    // sodium_init must succeed before any other libsodium call here.
    if (sodium_init() < 0) qFatal("libsodium cannot start");
    crypto_sign_keypair(publicKey_, secretKey_);
    randombytes_buf(keyId_, sizeof keyId_);
}

QString TestSigner::publicKeyLine() const {
    QByteArray raw("Ed");
    raw.append(reinterpret_cast<const char*>(keyId_), sizeof keyId_);
    raw.append(reinterpret_cast<const char*>(publicKey_), sizeof publicKey_);
    // The key is "Ed" plus the key id plus the public key, 2 + 8 + 32 = 42 bytes, which is 56
    // base64 characters.
    return QString::fromLatin1(raw.toBase64());
}

QString TestSigner::publicKeyFile() const {
    return QStringLiteral("untrusted comment: minisign public key made by a test\n") +
           publicKeyLine() + QLatin1Char('\n');
}

QByteArray TestSigner::sign(const QByteArray& data, bool prehashed,
                            const QByteArray& trustedComment) const {
    unsigned char signature[crypto_sign_BYTES];
    if (prehashed) {
        // Prehashed form: the data is hashed with crypto_generichash (BLAKE2b) at its largest
        // 64-byte output, and that hash is signed. The legacy branch signs the raw bytes.
        unsigned char hash[crypto_generichash_BYTES_MAX];
        crypto_generichash(hash, sizeof hash,
                           reinterpret_cast<const unsigned char*>(data.constData()),
                           quint64(data.size()), nullptr, 0);
        crypto_sign_detached(signature, nullptr, hash, sizeof hash, secretKey_);
    } else {
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             quint64(data.size()), secretKey_);
    }
    // The tag tells the reader which of the two was signed: "ED" for the hash, "Ed" for the raw
    // data.
    QByteArray body(prehashed ? "ED" : "Ed");
    body.append(reinterpret_cast<const char*>(keyId_), sizeof keyId_);
    body.append(reinterpret_cast<const char*>(signature), sizeof signature);

    // The global signature covers the 64 signature bytes followed by the trusted comment text.
    QByteArray global(reinterpret_cast<const char*>(signature), sizeof signature);
    global.append(trustedComment);
    unsigned char globalSignature[crypto_sign_BYTES];
    crypto_sign_detached(globalSignature, nullptr,
                         reinterpret_cast<const unsigned char*>(global.constData()),
                         quint64(global.size()), secretKey_);

    // Four lines, each ending in a newline: the untrusted comment, the base64 signature, the
    // trusted comment and the base64 global signature.
    return "untrusted comment: signature from a test key\n" + body.toBase64() +
           "\ntrusted comment: " + trustedComment + "\n" +
           QByteArray(reinterpret_cast<const char*>(globalSignature), sizeof globalSignature)
               .toBase64() +
           "\n";
}

}  // namespace karvel::test
