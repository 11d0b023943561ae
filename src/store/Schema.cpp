/*
 * Builds the vault file's schema and opens the connection that holds it. ConnectDataBase points
 * the Database at a path and password and opens it. CreateDatabase connects, then runs the four
 * Get_*_SQL statements in order, then the record list's indexes. RecreateTable drops the vault
 * table and runs CreateDatabase again, which closes and reopens the connection. Each catches the
 * Database's Error, logs it to the LogSink and returns an OpenOutcome holding a message instead of
 * throwing. The four schema statements use IF NOT EXISTS or OR IGNORE, so running them on an
 * existing file leaves what is there untouched.
 */
#include "store/Schema.h"

#include <QCoreApplication>

#include "platform/Error.h"
#include "store/Database.h"
#include "store/RecordListQuery.h"

namespace karvel {

namespace {

// Gives tr() the Database translation context, so these messages are translated under that context
// rather than one of their own.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Database)
};

}  // namespace

QString Get_Create_Settings_SQL() {
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS settings (line INTEGER DEFAULT 1 PRIMARY KEY, server TEXT "
        "DEFAULT "
        "'', do_not_show_again_1 INTEGER DEFAULT 0);");
}

QString Get_Insert_Settings_SQL() {
    // OR IGNORE makes this a no-op when row 1 already exists, so every open can run it; with line
    // defaulting to 1, the table keeps a single row.
    return QStringLiteral("INSERT OR IGNORE INTO settings (line) VALUES (1);");
}

QString Get_Create_Vault_SQL() {
    // Every text column defaults to '' and every flag to 0; deleted_at and synced_at start at a
    // fixed early timestamp rather than NULL, so comparisons on them never meet NULL.
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS vault (guid TEXT DEFAULT '' PRIMARY KEY, category TEXT DEFAULT "
        "'' , "
        "type TEXT DEFAULT '' , description TEXT DEFAULT '' , field1_label TEXT DEFAULT '', "
        "field1_value "
        "TEXT DEFAULT '' , field1_mask BOOLEAN DEFAULT 0, field2_label TEXT DEFAULT '', "
        "field2_value TEXT "
        "DEFAULT '' , field2_mask BOOLEAN DEFAULT 0, field3_label TEXT DEFAULT '', field3_value "
        "TEXT "
        "DEFAULT '' , field3_mask BOOLEAN DEFAULT 0, field4_label TEXT DEFAULT '', field4_value "
        "TEXT "
        "DEFAULT '' , field4_mask BOOLEAN DEFAULT 0, notes TEXT DEFAULT '', deleted BOOLEAN "
        "DEFAULT 0, "
        "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, updated_at TIMESTAMP DEFAULT "
        "CURRENT_TIMESTAMP, "
        "deleted_at TIMESTAMP DEFAULT '1900-01-01 00:00:01', synced_at TIMESTAMP DEFAULT "
        "'1900-01-01 "
        "00:00:01' );");
}

QString Get_Create_Index_SQL() {
    // Lets queries that filter or sort on synced_at use an index instead of scanning vault.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS idx_synced_at ON vault (synced_at);");
}

OpenOutcome ConnectDataBase(Database& db, const QString& path, const QString& password,
                            const QString& incorrectPasswordMessage, const LogSink& log) {
    // Closing first lets the same Database be pointed at a new path or key. It is also how
    // RecreateTable, through CreateDatabase, reopens the connection.
    db.close();
    db.setConnection(path, password);
    try {
        db.open();
        logLine(log, Text::tr("Success connecting/creating database at: %1").arg(path));
        return {true, {}};
    } catch (const Error& e) {
        // Closes again so a failed open does not leave the Database open on that path.
        db.close();
        logLine(log, Text::tr("Error connecting to and creating database at: %1 - %2")
                         .arg(path, e.message()));
        // Every failure, whatever e says, is reported as the wrong-password text; the error itself
        // goes only to the log. E.g. for path vault.db the user sees that text, a line break, then
        // (Database path:vault.db).
        return {false, incorrectPasswordMessage + Text::tr("\r\n(Database path:%1)").arg(path)};
    }
}

OpenOutcome CreateDatabase(Database& db, const QString& path, const QString& password,
                           const QString& incorrectPasswordMessage, const LogSink& log) {
    OpenOutcome connected = ConnectDataBase(db, path, password, incorrectPasswordMessage, log);
    // A failed connect already carries its message, so it is passed back unchanged.
    if (!connected.ok) return connected;
    try {
        // Order matters: settings must exist before its row is inserted, and vault before its
        // index. The first statement that throws stops the loop, and the connection is then
        // closed.
        for (const QString& sql : {Get_Create_Settings_SQL(), Get_Insert_Settings_SQL(),
                                   Get_Create_Vault_SQL(), Get_Create_Index_SQL()}) {
            db.exec(sql);
        }
        logLine(log, Text::tr("Table vault created successfully at: %1").arg(path));
    } catch (const Error& e) {
        db.close();
        logLine(log, Text::tr("Error creating table vault at: %1 - %2").arg(path, e.message()));
        return {false,
                Text::tr("Could not reach the database at: %1\r\n%2").arg(path, e.message())};
    }
    // The category and type lists read these; without them (a read-only vault) they still work,
    // reading every record.
    try {
        for (const QString& sql : listIndexesSQL()) db.exec(sql);
    } catch (const Error&) {
    }
    return {true, {}};
}

OpenOutcome RecreateTable(Database& db, const QString& path, const QString& password,
                          const QString& incorrectPasswordMessage, const LogSink& log) {
    try {
        // CreateDatabase reports its own failures through its outcome, so the catch below sees
        // only an Error from this DROP.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS vault"));
        OpenOutcome created = CreateDatabase(db, path, password, incorrectPasswordMessage, log);
        if (!created.ok) return created;
        logLine(log, Text::tr("table vault recreated"));
        return {true, {}};
    } catch (const Error& e) {
        logLine(log, Text::tr("Error recreating table %1").arg(e.message()));
        return {false, Text::tr("Error recreating table: %1").arg(e.message())};
    }
}

}  // namespace karvel
