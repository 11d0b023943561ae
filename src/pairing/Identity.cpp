/*
 * Generates the vault's TLS identity with OpenSSL and hands it to Qt. It makes a fresh P-256 key
 * and a self-signed X.509 v3 certificate with a random serial and a random common name, writes
 * both as PEM, and loads them into QSslKey and QSslCertificate. Any OpenSSL step that fails goes
 * through fail(), which throws an Error naming only that step. The remaining functions derive pins
 * from a certificate's public key: spkiDer gives its DER form, pinOf hashes that with SHA-256, and
 * shortFingerprint formats the start of a pin for people to compare.
 */
#include "pairing/Identity.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <memory>

#include "platform/Error.h"

namespace karvel::pairing {

namespace {

// Texts that may reach the user (error messages).
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Pairing)
};

// Adapts an OpenSSL free function into a unique_ptr deleter, so each object is freed on every exit
// from makeIdentity, including the throw from fail().
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// OpenSSL's error queue may hold details about key material; only the step that failed is said.
[[noreturn]] void fail(const char* step) {
    // Emptying the queue keeps stale errors from reaching later OpenSSL calls on this thread.
    ERR_clear_error();
    throw Error(Text::tr("Could not make the sync identity (%1)").arg(QLatin1String(step)));
}

// These OpenSSL calls return 1 on success; 0 and negative values both count as failure.
void check(int ok, const char* step) {
    if (ok != 1) fail(step);
}

// BIO_get_mem_data only points data at the BIO's buffer; the QByteArray constructor copies those
// bytes, so the result outlives the BIO.
QByteArray readAll(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

void setTime(ASN1_TIME* field, const QDateTime& when, const char* step) {
    // ASN1_TIME_set takes seconds since the epoch, so the time zone of the QDateTime does not
    // change the stored instant.
    if (ASN1_TIME_set(field, time_t(when.toSecsSinceEpoch())) == nullptr) fail(step);
}

}  // namespace

Identity makeIdentity(const QDateTime& madeAt) {
    const QDateTime made = madeAt.toUTC();
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) fail("key");

    CertPtr cert(X509_new());
    if (!cert) fail("certificate");
    check(X509_set_version(cert.get(), X509_VERSION_3), "version");

    // A random positive serial; RFC 5280 allows up to 20 bytes.
    unsigned char serial[8];
    check(RAND_bytes(serial, sizeof serial), "serial");
    // With the top bit of the first byte clear, the DER INTEGER needs no leading zero byte, so the
    // serial stays within 8 bytes.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet =
        bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr;
    // The BIGNUM is freed before fail() can throw, so it is released on both paths.
    BN_free(bn);
    if (!serialSet) fail("serial");

    unsigned char nameBytes[8];
    check(RAND_bytes(nameBytes, sizeof nameBytes), "name");
    // 8 random bytes become 16 lower-case hex digits, so the name is 23 characters: "karvel-" plus
    // those digits.
    const QByteArray commonName =
        "karvel-" + QByteArray(reinterpret_cast<const char*>(nameBytes), sizeof nameBytes).toHex();
    X509_NAME* name = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(commonName.constData()),
                                     int(commonName.size()), -1, 0),
          "name");
    // Issuer equal to subject, and the signature below made with the certificate's own key, make
    // it self-signed.
    check(X509_set_issuer_name(cert.get(), name), "issuer");

    setTime(X509_getm_notBefore(cert.get()), made.addYears(-1), "validity");
    setTime(X509_getm_notAfter(cert.get()), made.addYears(30), "validity");
    check(X509_set_pubkey(cert.get(), key.get()), "public key");
    // X509_sign returns the signature length on success and 0 or less on error, so check() cannot
    // be used here.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) fail("signature");

    // The secure-memory BIO clears the key text when it is freed.
    BioPtr keyBio(BIO_new(BIO_s_secmem()));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    if (!keyBio || !certBio) fail("memory");
    check(PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr),
          "key PEM");
    check(PEM_write_bio_X509(certBio.get(), cert.get()), "certificate PEM");

    Identity identity;
    QByteArray keyPem = readAll(keyBio.get());
    identity.privateKey = QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    // Overwrites this copy of the key text once Qt has parsed it; the text inside keyBio is
    // cleared when that BIO is freed.
    keyPem.fill('\0');
    identity.certificate = QSslCertificate(readAll(certBio.get()), QSsl::Pem);
    identity.madeAt = made;
    // Catches Qt failing to parse either PEM; the half-built identity is dropped by the throw.
    if (identity.isNull()) fail("Qt key");
    return identity;
}

QByteArray Identity::pin() const {
    return pinOf(certificate);
}

QString Identity::commonName() const {
    const QStringList names = certificate.subjectInfo(QSslCertificate::CommonName);
    return names.isEmpty() ? QString() : names.first();
}

QByteArray spkiDer(const QSslCertificate& certificate) {
    // An empty result marks a null certificate; pinOf passes it on and PairingSession refuses to
    // start with it.
    if (certificate.isNull()) return {};
    return certificate.publicKey().toDer();
}

QByteArray pinOf(const QSslCertificate& certificate) {
    const QByteArray der = spkiDer(certificate);
    if (der.isEmpty()) return {};
    return QCryptographicHash::hash(der, QCryptographicHash::Sha256);
}

QString shortFingerprint(const QByteArray& pin) {
    const QString hex = QString::fromLatin1(pin.left(4).toHex().toUpper());
    // A pin under 4 bytes, such as the empty pin of a null certificate, gives fewer than 8 digits
    // and so an empty string.
    if (hex.size() < 8) return {};
    return hex.left(4) + QLatin1Char('-') + hex.mid(4);
}

}  // namespace karvel::pairing
