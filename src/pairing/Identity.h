#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace karvel::pairing {

// This vault's TLS identity for syncing with other copies of the program: an ECDSA P-256 key and
// a self-signed certificate for it. Peers pin the public key, not the certificate bytes, so a
// certificate could be re-issued for the same key without breaking a pairing.
//
// The private key is a secret: it lives in the vault and in memory only, and is never logged.
struct Identity {
    QSslKey privateKey;
    QSslCertificate certificate;
    QDateTime madeAt;  // UTC

    bool isNull() const { return privateKey.isNull() || certificate.isNull(); }
    // SHA-256 of the public key's SubjectPublicKeyInfo (32 bytes).
    QByteArray pin() const;
    // "karvel-" and 16 lower-case hexadecimal digits.
    QString commonName() const;
};

// A new key and certificate: CN karvel-<16 hex>, valid from one year before madeAt to 30 years
// after it (two computers' clocks may differ, and the pin should outlive the install). Throws
// Error when OpenSSL fails.
Identity makeIdentity(const QDateTime& madeAt = QDateTime::currentDateTimeUtc());

// The DER SubjectPublicKeyInfo of a certificate's public key, as the peer presented it.
QByteArray spkiDer(const QSslCertificate& certificate);
// SHA-256 of spkiDer(certificate); empty for a null certificate.
QByteArray pinOf(const QSslCertificate& certificate);
// The short form people compare: the pin's first 8 hexadecimal digits, upper case, as "7F3A-91C2".
QString shortFingerprint(const QByteArray& pin);

}  // namespace karvel::pairing
