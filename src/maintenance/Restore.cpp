#include "maintenance/Restore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Error.h"
#include "store/Database.h"

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Restore)
};

QStringList vaultColumns(Database::Session& session, const QString& schema) {
    const ResultSet info =
        session.query(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".table_info(vault)"));
    QStringList names;
    const int name = info.columnIndex(QStringLiteral("name"));
    for (const Row& row : info.rows) names.append(row.at(name).toString());
    return names;
}

}  // namespace

void RestoreSQLCipherDatabase(Database& db, const QString& backupFileName, const QString& password,
                              const LogSink& log) {
    // ATTACH would create an empty database at a path that does not exist.
    const QFileInfo file(backupFileName);
    if (!file.exists() || !file.isFile())
        throw Error(Text::tr("file not found: %1").arg(backupFileName));

    Database::Session session = db.session();
    bool attached = false;
    bool inTransaction = false;
    try {
        logLine(log, Text::tr("Opening db"));
        session.handle();

        logLine(log, Text::tr("attach db"));
        // With its own KEY clause the file's own salt is used, so every backup keyed by the
        // password in force opens, not only copies of this very file.
        // File name and key are bound values: the password never becomes SQL text.
        session.exec(QStringLiteral("ATTACH DATABASE ?1 AS backup_db KEY ?2;"),
                     {backupFileName, password});
        attached = true;

        // INSERT ... SELECT * matches columns by position only: a table with the same number of
        // columns under other names would put values into the wrong columns.
        const QStringList theirs = vaultColumns(session, QStringLiteral("backup_db"));
        if (!theirs.isEmpty() && theirs != vaultColumns(session, QStringLiteral("main")))
            throw Error(Text::tr("the vault table of the backup has other columns"));

        logLine(log, Text::tr("begin transaction"));
        session.exec(QStringLiteral("BEGIN TRANSACTION;"));
        inTransaction = true;

        logLine(log, Text::tr("delete main.vault"));
        session.exec(QStringLiteral("DELETE FROM main.vault;"));

        logLine(log, Text::tr("insert into"));
        session.exec(QStringLiteral("INSERT INTO main.vault SELECT * FROM backup_db.vault;"));

        logLine(log, Text::tr("commit"));
        session.exec(QStringLiteral("COMMIT;"));
        inTransaction = false;

        logLine(log, Text::tr("detattach db"));
        session.exec(QStringLiteral("DETACH DATABASE backup_db;"));
        attached = false;
    } catch (const Error&) {
        // The engine may have ended the transaction by itself already; that is fine too.
        if (inTransaction) {
            try {
                session.exec(QStringLiteral("ROLLBACK;"));
            } catch (const Error&) {
            }
        }
        if (attached) {
            try {
                session.exec(QStringLiteral("DETACH DATABASE backup_db;"));
            } catch (const Error&) {
            }
        }
        throw;
    }
}

}  // namespace karvel
