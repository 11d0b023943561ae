#include "sync/KnownServers.h"

#include "store/Database.h"

namespace karvel::sync {

namespace {

// Made on first use, so that vaults of every age have it.
void ensureTable(Database& db) {
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_servers (address TEXT PRIMARY KEY)"));
}

}  // namespace

bool isKnownServer(Database& db, const QString& address) {
    ensureTable(db);
    return !db.query(QStringLiteral("SELECT 1 FROM sync_servers WHERE address = :address"),
                     {address})
                .rows.isEmpty();
}

void rememberServer(Database& db, const QString& address) {
    ensureTable(db);
    db.exec(QStringLiteral("INSERT OR IGNORE INTO sync_servers (address) VALUES (:address)"),
            {address});
}

}  // namespace karvel::sync
