/*
 * Runs console text on the vault: query-like text goes through the session's query and returns its
 * rows, anything else runs as a batch through sqlite3_exec on the raw handle.
 */
#include "maintenance/SqlConsole.h"

#include <sqlite3.h>

#include "platform/Error.h"
#include "store/Database.h"

namespace karvel {

bool isQueryText(const QString& text) {
    const QString start = text.left(6);
    return start.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 ||
           start.compare(QLatin1String("PRAGMA"), Qt::CaseInsensitive) == 0;
}

SqlConsoleResult runConsoleSql(Database& db, const QString& text) {
    SqlConsoleResult outcome;
    Database::Session session = db.session();
    if (isQueryText(text)) {
        outcome.result = session.query(text);
        outcome.opened = true;
        return outcome;
    }
    char* error = nullptr;
    sqlite3* handle = session.handle();
    // The error text SQLite allocates is copied, then freed; without one, the handle's last
    // message is used.
    if (sqlite3_exec(handle, text.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
        sqlite3_free(error);
        throw Error(message);
    }
    return outcome;
}

QString consoleCellText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

}  // namespace karvel
