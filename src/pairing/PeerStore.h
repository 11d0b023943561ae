#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <optional>

#include "pairing/Identity.h"

namespace karvel {
class Database;
}

namespace karvel::pairing {

// This vault's identity and the computers paired with it, kept in the vault itself (never in
// karvel.ini, which is plain text: nobody without the master password may read the key or add a
// pin). Two plain-SQL tables, made on first use, so that the stock sqlcipher shell reads and
// writes them too and a VACUUM INTO backup carries them as they are:
//
//   sync_identity (line 1 only, private_key PEM, certificate PEM, made_at)
//   sync_peers    (pin = 64 lower-case hex digits, name, certificate PEM, address, port, paired_at)
//
// Times are UTC texts "YYYY-MM-DD HH:MM:SS". Every function takes the connection lock for its
// statements and throws Error on a database failure.

struct Peer {
    QByteArray pin;  // SHA-256 of the peer's public key (32 bytes)
    QString name;    // the host name it offered, or what the user renamed it to
    QSslCertificate certificate;
    QString address;  // where it was last reached
    quint16 port = 0;
    QDateTime pairedAt;  // UTC
};

// The identity, made and stored when the vault has none yet.
Identity loadOrCreateIdentity(Database& db);
// A new key and certificate in place of the old ones; every pairing is forgotten with them, in
// one transaction.
Identity resetIdentity(Database& db);

// Stores a peer; a peer with the same pin is replaced (pairing again refreshes name and address).
void addPeer(Database& db, const Peer& peer);
// False when no peer has that pin.
bool renamePeer(Database& db, const QByteArray& pin, const QString& name);
// True when a peer other than pin already bears name (case aside): names pick peers, so two must
// never share one.
bool peerNameTaken(Database& db, const QByteArray& pin, const QString& name);
bool setPeerAddress(Database& db, const QByteArray& pin, const QString& address, quint16 port);
bool forgetPeer(Database& db, const QByteArray& pin);
// By name (case-insensitively), then by pairing time.
QList<Peer> listPeers(Database& db);
std::optional<Peer> findPeer(Database& db, const QByteArray& pin);

}  // namespace karvel::pairing
