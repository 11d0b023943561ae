#pragma once

#include <QString>
#include <atomic>
#include <optional>

#include "pairing/PeerStore.h"
#include "sync/SyncClient.h"
#include "sync/TlsPolicy.h"

namespace karvel {
class Database;
}

namespace karvel::pairing {

// The secure listener's policy: this vault's identity, TLS 1.3 only, the connecting side must
// present a certificate, and only a key whose pin is among the paired computers (looked up at
// each handshake, so a computer paired while the listener runs is let in) is accepted.
sync::TlsPolicy secureServerPolicy(Database& db);

// The policy of a secure sync to one paired computer: this vault's certificate as the client's,
// TLS 1.3 only, and only that computer's pinned key accepted. Any other key is refused with a
// message that names the paired and the presented fingerprints.
sync::TlsPolicy secureClientPolicy(Database& db, const Peer& peer);

// A whole sync with a paired computer at host:port (its secure listener), over TLS with
// secureClientPolicy and never over the plain protocol; the client keeps that policy afterwards.
// After a sync that ran, the address and port are recorded as the computer's last ones.
sync::FullSyncResult secureFullSync(Database& db, sync::SyncClient& client, const Peer& peer,
                                    const QString& host, quint16 port,
                                    const std::atomic<bool>* cancel = nullptr);

// The refusal a client reports when a paired computer presents another key.
QString keyChangedMessage(const Peer& peer, const QByteArray& presentedPin);

// The paired computer last reached at this address, if any: a sync aimed there must go to its
// secure port and never over the plain protocol.
std::optional<Peer> peerAt(Database& db, const QString& address);
// A paired computer by its recorded address, else by its name (ignoring case).
std::optional<Peer> findPeerByAddressOrName(Database& db, const QString& hostOrName);

}  // namespace karvel::pairing
