/*
 * Keeps this vault's sync identity and its paired peers in two SQL tables inside the vault,
 * turning rows into Identity and Peer values and back. Every public function works through a
 * session and first makes sure both tables exist. Pins are stored as lower-case hex text and times
 * as UTC text in one fixed format, so lookups by pin and ordering by time work on the stored text.
 * Only resetIdentity groups its writes in a transaction.
 */
#include "pairing/PeerStore.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/Error.h"
#include "store/Database.h"

namespace karvel::pairing {

namespace {

// Texts that may reach the user (error messages).
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Pairing)
};

// Fixed width with the largest field first, so text order is time order; it is also the text form
// SQLite's CURRENT_TIMESTAMP default writes.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString timeText(const QDateTime& when) {
    return when.toUTC().toString(kTimeFormat);
}

// The stored text holds no zone, so the parsed time is marked UTC, undoing timeText's conversion.
QDateTime timeFrom(const QVariant& text) {
    QDateTime when = QDateTime::fromString(text.toString(), kTimeFormat);
    when.setTimeSpec(Qt::UTC);
    return when;
}

// Two hex characters per byte, so a 32-byte pin becomes the 64-character key of sync_peers.
QString pinText(const QByteArray& pin) {
    return QString::fromLatin1(pin.toHex());
}

// Made on first use, so that vaults of every age have them.
void ensureTables(Database::Session& session) {
    // The CHECK on line admits a single row, so the identity is always row 1.
    session.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_identity (line INTEGER PRIMARY KEY CHECK (line = 1), "
        "private_key TEXT NOT NULL, certificate TEXT NOT NULL, made_at TIMESTAMP NOT NULL)"));
    session.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS sync_peers (pin TEXT PRIMARY KEY, name TEXT DEFAULT '', "
        "certificate TEXT DEFAULT '', address TEXT DEFAULT '', port INTEGER DEFAULT 0, "
        "paired_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"));
}

void storeIdentity(Database::Session& session, const Identity& identity) {
    QByteArray keyPem = identity.privateKey.toPem();
    session.exec(QStringLiteral("INSERT OR REPLACE INTO sync_identity "
                                "(line, private_key, certificate, made_at) VALUES (1, ?, ?, ?)"),
                 {QString::fromLatin1(keyPem), QString::fromLatin1(identity.certificate.toPem()),
                  timeText(identity.madeAt)});
    // Overwrites this buffer's copy of the key text once the row is written.
    keyPem.fill('\0');
}

const QString kPeerColumns =
    QStringLiteral("SELECT pin, name, certificate, address, port, paired_at FROM sync_peers");

Peer peerFrom(const Row& row) {
    Peer peer;
    peer.pin = QByteArray::fromHex(row.at(0).toString().toLatin1());
    peer.name = row.at(1).toString();
    peer.certificate = QSslCertificate(row.at(2).toString().toLatin1(), QSsl::Pem);
    peer.address = row.at(3).toString();
    peer.port = quint16(row.at(4).toUInt());
    peer.pairedAt = timeFrom(row.at(5));
    return peer;
}

// Runs body between BEGIN IMMEDIATE, which takes the write lock before the first statement, and
// COMMIT. On any exception it rolls back and rethrows the first exception; an Error thrown by
// ROLLBACK is dropped so it cannot hide that exception.
template <typename Body>
auto inTransaction(Database::Session& session, Body body) {
    session.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        auto result = body();
        session.exec(QStringLiteral("COMMIT"));
        return result;
    } catch (...) {
        try {
            session.exec(QStringLiteral("ROLLBACK"));
        } catch (const Error&) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
}

}  // namespace

Identity loadOrCreateIdentity(Database& db) {
    auto session = db.session();
    ensureTables(session);
    const ResultSet rs = session.query(QStringLiteral(
        "SELECT private_key, certificate, made_at FROM sync_identity WHERE line = 1"));
    // A stored row must parse back into a usable key and certificate; if not, it is reported as
    // damaged rather than replaced.
    if (!rs.rows.isEmpty()) {
        Identity identity;
        identity.privateKey =
            QSslKey(rs.rows[0][0].toString().toLatin1(), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
        identity.certificate = QSslCertificate(rs.rows[0][1].toString().toLatin1(), QSsl::Pem);
        identity.madeAt = timeFrom(rs.rows[0][2]);
        if (identity.isNull()) throw Error(Text::tr("The stored sync identity is damaged"));
        return identity;
    }
    // A new identity is made only when no row exists, and it is stored without a transaction.
    const Identity identity = makeIdentity();
    storeIdentity(session, identity);
    return identity;
}

Identity resetIdentity(Database& db) {
    const Identity identity = makeIdentity();
    auto session = db.session();
    ensureTables(session);
    // The peers are deleted and the new identity is stored in one transaction, so a failure keeps
    // the old key together with its pairings.
    return inTransaction(session, [&] {
        session.exec(QStringLiteral("DELETE FROM sync_peers"));
        storeIdentity(session, identity);
        return identity;
    });
}

void addPeer(Database& db, const Peer& peer) {
    auto session = db.session();
    ensureTables(session);
    // A pairing time that is not valid is stored as the current UTC time.
    session.exec(
        QStringLiteral("INSERT OR REPLACE INTO sync_peers "
                       "(pin, name, certificate, address, port, paired_at) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {pinText(peer.pin), peer.name, QString::fromLatin1(peer.certificate.toPem()), peer.address,
         int(peer.port),
         timeText(peer.pairedAt.isValid() ? peer.pairedAt : QDateTime::currentDateTimeUtc())});
}

bool renamePeer(Database& db, const QByteArray& pin, const QString& name) {
    auto session = db.session();
    ensureTables(session);
    return session.exec(QStringLiteral("UPDATE sync_peers SET name = ? WHERE pin = ?"),
                        {name, pinText(pin)}) > 0;
}

bool peerNameTaken(Database& db, const QByteArray& pin, const QString& name) {
    const QList<Peer> peers = listPeers(db);
    // Compares in memory across all peers. The peer's own pin is skipped, so keeping its name or
    // changing only its case is not a clash.
    return std::any_of(peers.begin(), peers.end(), [&](const Peer& peer) {
        return peer.pin != pin && peer.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool setPeerAddress(Database& db, const QByteArray& pin, const QString& address, quint16 port) {
    auto session = db.session();
    ensureTables(session);
    return session.exec(QStringLiteral("UPDATE sync_peers SET address = ?, port = ? WHERE pin = ?"),
                        {address, int(port), pinText(pin)}) > 0;
}

bool forgetPeer(Database& db, const QByteArray& pin) {
    auto session = db.session();
    ensureTables(session);
    return session.exec(QStringLiteral("DELETE FROM sync_peers WHERE pin = ?"), {pinText(pin)}) > 0;
}

QList<Peer> listPeers(Database& db) {
    auto session = db.session();
    ensureTables(session);
    const ResultSet rs =
        session.query(kPeerColumns + QStringLiteral(" ORDER BY name COLLATE NOCASE, paired_at"));
    QList<Peer> peers;
    for (const Row& row : rs.rows) peers.append(peerFrom(row));
    return peers;
}

std::optional<Peer> findPeer(Database& db, const QByteArray& pin) {
    auto session = db.session();
    ensureTables(session);
    const ResultSet rs =
        session.query(kPeerColumns + QStringLiteral(" WHERE pin = ?"), {pinText(pin)});
    // The pin is the primary key, so at most one row comes back.
    if (rs.rows.isEmpty()) return std::nullopt;
    return peerFrom(rs.rows.first());
}

}  // namespace karvel::pairing
