/*
 * Builds the Qt TLS settings for a pairing connection from this vault's identity, with the side
 * deciding only whether the peer is asked for its certificate.
 */
#include "pairing/PairingTls.h"

#include <QSslSocket>

namespace karvel::pairing {

QSslConfiguration pairingTlsConfiguration(const Identity& own, TlsSide side) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_3OrLater);
    config.setLocalCertificate(own.certificate);
    config.setPrivateKey(own.privateKey);
    config.setCaCertificates({});
    config.setPeerVerifyMode(side == TlsSide::Listening ? QSslSocket::QueryPeer
                                                        : QSslSocket::VerifyNone);
    return config;
}

}  // namespace karvel::pairing
