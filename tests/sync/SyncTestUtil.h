#pragma once

#include <QStringList>
#include <QVariantList>

#include "store/Database.h"

namespace karvel::test {

// The vault's columns in table order, for tests that write whole rows.
inline const QStringList kVaultColumns = {
    QStringLiteral("guid"),        QStringLiteral("category"),     QStringLiteral("type"),
    QStringLiteral("description"), QStringLiteral("field1_label"), QStringLiteral("field1_value"),
    QStringLiteral("field1_mask"), QStringLiteral("field2_label"), QStringLiteral("field2_value"),
    QStringLiteral("field2_mask"), QStringLiteral("field3_label"), QStringLiteral("field3_value"),
    QStringLiteral("field3_mask"), QStringLiteral("field4_label"), QStringLiteral("field4_value"),
    QStringLiteral("field4_mask"), QStringLiteral("notes"),        QStringLiteral("deleted"),
    QStringLiteral("created_at"),  QStringLiteral("updated_at"),   QStringLiteral("deleted_at"),
    QStringLiteral("synced_at")};

// Inserts a row with the given guid and updated_at; other columns keep their defaults unless
// named in extra (column -> value).
inline void insertRecord(Database& db, const QString& guid, const QString& updatedAt,
                         const QVariantMap& extra = {}) {
    QStringList columns = {QStringLiteral("guid"), QStringLiteral("updated_at")};
    QVariantList values = {guid, updatedAt};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        columns.append(it.key());
        values.append(it.value());
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
    db.exec(QStringLiteral("INSERT INTO vault (%1) VALUES (%2)")
                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
}

// One column of one record, or an invalid QVariant when there is no such record.
inline QVariant column(Database& db, const QString& guid, const QString& name) {
    const ResultSet r =
        db.query(QStringLiteral("SELECT %1 FROM vault WHERE guid = ?").arg(name), {guid});
    return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
}

inline qint64 recordCount(Database& db) {
    return db.query(QStringLiteral("SELECT count(*) FROM vault")).rows.first().first().toLongLong();
}

}  // namespace karvel::test
