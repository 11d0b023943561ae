#include "pairing/SecureSync.h"

#include <QCoreApplication>
#include <QSslSocket>

#include "pairing/Identity.h"

namespace karvel::pairing {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(SecureSync)
};

// Mutual TLS 1.3 with this vault's certificate. Qt's chain check is told to pass every
// certificate through (every key here is self-signed): the policy's verdict on the presented
// key is the one check, and it runs before the first line.
QSslConfiguration mutualConfiguration(const Identity& own) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_3OrLater);
    config.setLocalCertificate(own.certificate);
    config.setPrivateKey(own.privateKey);
    config.setCaCertificates({});
    config.setPeerVerifyMode(QSslSocket::QueryPeer);
    return config;
}

// Empty when the presented key belongs to a paired computer (asked at each handshake, so that a
// computer paired while the listener runs is let in), else why not.
QString pairedKeyVerdict(Database& db, const QSslCertificate& presented) {
    const QByteArray pin = pinOf(presented);
    if (pin.isEmpty()) return Text::tr("no certificate presented");
    if (!findPeer(db, pin)) return Text::tr("key %1 is not paired").arg(shortFingerprint(pin));
    return {};
}

}  // namespace

sync::TlsPolicy secureServerPolicy(Database& db) {
    const Identity own = loadOrCreateIdentity(db);
    return {mutualConfiguration(own),
            [&db](const QSslCertificate& presented) { return pairedKeyVerdict(db, presented); }};
}

sync::TlsPolicy secureClientPolicy(Database& db, const Peer& peer) {
    const Identity own = loadOrCreateIdentity(db);
    return {mutualConfiguration(own), [peer](const QSslCertificate& presented) {
                const QByteArray pin = pinOf(presented);
                return pin == peer.pin ? QString() : keyChangedMessage(peer, pin);
            }};
}

sync::FullSyncResult secureFullSync(Database& db, sync::SyncClient& client, const Peer& peer,
                                    const QString& host, quint16 port,
                                    const std::atomic<bool>* cancel) {
    client.setTls(secureClientPolicy(db, peer));
    sync::FullSyncResult result = client.fullSync(host, QString::number(port), cancel);
    if (result.outcome == sync::FullSyncResult::Outcome::Synced)
        setPeerAddress(db, peer.pin, host, port);
    return result;
}

QString keyChangedMessage(const Peer& peer, const QByteArray& presentedPin) {
    const QString presented =
        presentedPin.isEmpty() ? Text::tr("none") : shortFingerprint(presentedPin);
    return Text::tr(
               "\"%1\" presented a different key (paired %2, now %3). Nothing was sent. If "
               "Karvel was reinstalled there, forget this computer and pair again.")
        .arg(peer.name, shortFingerprint(peer.pin), presented);
}

std::optional<Peer> peerAt(Database& db, const QString& address) {
    for (const Peer& peer : listPeers(db)) {
        if (!peer.address.isEmpty() && peer.address == address) return peer;
    }
    return std::nullopt;
}

std::optional<Peer> findPeerByAddressOrName(Database& db, const QString& hostOrName) {
    if (std::optional<Peer> byAddress = peerAt(db, hostOrName)) return byAddress;
    for (const Peer& peer : listPeers(db)) {
        if (peer.name.compare(hostOrName, Qt::CaseInsensitive) == 0) return peer;
    }
    return std::nullopt;
}

}  // namespace karvel::pairing
