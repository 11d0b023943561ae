#pragma once

#include <QByteArray>
#include <QString>

namespace karvel::test {

// A minisign key pair made on the spot, and signatures in minisign's file format.
class TestSigner {
  public:
    TestSigner();

    // The base64 line of the public key, as it is built into the program.
    QString publicKeyLine() const;
    // The whole minisign.pub text (comment line and key line).
    QString publicKeyFile() const;

    // A .minisig text for data: prehashed ("ED", minisign's default) or legacy ("Ed").
    QByteArray sign(
        const QByteArray& data, bool prehashed = true,
        const QByteArray& trustedComment = "timestamp:1700000000\tfile:karvel.dat") const;

  private:
    unsigned char keyId_[8];
    unsigned char publicKey_[32];
    unsigned char secretKey_[64];
};

}  // namespace karvel::test
