/*
 * Shared helpers for maintenance tests. They seed and read the vault table and settings row of an
 * open Database through SQL, and move raw bytes to and from files, so tests can compare states
 * before and after.
 */
#include "tests/maintenance/MaintenanceFixture.h"

#include <QFile>

#include "store/Database.h"

namespace karvel::test {

void addRecord(Database& db, const QString& guid, const QString& description, bool deleted) {
    // The five ? are bound in order: guid, description, notes, the deleted flag and deleted_at. In
    // 'p''w"1' the doubled quote is SQL's escape, so p'w"1 is stored.
    db.exec(QStringLiteral(
                "INSERT INTO vault (guid, category, type, description, field1_label, "
                "field1_value, field2_label, field2_value, field2_mask, notes, deleted, "
                "created_at, updated_at, deleted_at) VALUES (?, 'Bancos', 'Conta', ?, 'User:', "
                "'joão', 'Password:', 'p''w\"1', 1, ?, ?, '2024-01-02 03:04:05', "
                "'2024-05-06 07:08:09.123', ?)"),
            {guid, description, QStringLiteral("nota de ") + description, deleted ? 1 : 0,
             deleted ? QStringLiteral("2024-06-01 10:00:00.000")
                     : QStringLiteral("1900-01-01 00:00:01")});
}

QList<Row> vaultRows(Database& db) {
    // Ordering by guid gives a stable row order for comparisons.
    return db.query(QStringLiteral("SELECT * FROM vault ORDER BY guid")).rows.toList();
}

QStringList attachedSchemas(Database& db) {
    QStringList names;
    for (const Row& row : db.query(QStringLiteral("PRAGMA database_list")).rows) {
        const QString name = row.at(1).toString();
        if (name != QLatin1String("main") && name != QLatin1String("temp")) names.append(name);
    }
    return names;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure too and ends the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing file reads as an empty array.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString settingsRow(Database& db) {
    const ResultSet row =
        db.query(QStringLiteral("SELECT server, do_not_show_again_1 FROM settings WHERE line = 1"));
    if (row.rows.isEmpty()) return QStringLiteral("<none>");
    return row.rows.first().at(0).toString() + QLatin1Char('|') + row.rows.first().at(1).toString();
}

}  // namespace karvel::test
