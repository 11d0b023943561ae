/*
 * Reads and writes the vault's one settings row through Database's query and exec.
 */
#include "store/VaultSettings.h"

#include "store/Database.h"

namespace karvel::vaultSettings {

bool introDismissed(Database& db) {
    const ResultSet row = db.query(QStringLiteral("select * from settings where line=1"));
    // A missing row counts as dismissed; otherwise only the text "1" in the column does.
    return row.rows.isEmpty() ||
           row.value(0, QStringLiteral("do_not_show_again_1")).toString() == QLatin1String("1");
}

void dismissIntro(Database& db) {
    db.exec(QStringLiteral("UPDATE settings SET do_not_show_again_1=1 where line=1"));
}

QString syncServer(Database& db) {
    const ResultSet row =
        db.query(QStringLiteral("select * from settings where trim(server)<>'' "));
    return row.rows.isEmpty() ? QString() : row.value(0, QStringLiteral("server")).toString();
}

void setSyncServer(Database& db, const QString& address) {
    // The address is passed as a bound value, never spliced into the SQL text.
    db.exec(QStringLiteral("UPDATE settings SET server = :server WHERE line = 1"), {address});
}

}  // namespace karvel::vaultSettings
