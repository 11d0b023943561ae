#pragma once

#include <QStringList>
#include <QVariantList>

#include "store/Database.h"
#include "sync/RecordJson.h"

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

// A whole record JSON as a peer sends it: every text holds its member's name, flags are false,
// time stamps are 2024-01-01 00:00:00 but for updated_at.
inline QByteArray wireRecord(const QString& guid, const QString& updatedAt,
                             const QString& notes = QStringLiteral("notes")) {
    sync::JsonWriter w;
    for (const sync::RecordMember& m : sync::kRecordMembers) {
        const QString name = QLatin1String(m.name);
        if (m.kind == sync::MemberKind::Flag) {
            w.flag(m.name, false);
        } else if (name == QLatin1String("guid")) {
            w.text(m.name, guid);
        } else if (name == QLatin1String("updated_at")) {
            w.text(m.name, updatedAt);
        } else if (m.kind == sync::MemberKind::Time) {
            w.text(m.name, QStringLiteral("2024-01-01 00:00:00"));
        } else {
            w.text(m.name, name == QLatin1String("notes") ? notes : name);
        }
    }
    return w.finish();
}

// The four counts of a sync summary.
inline QString counts(int inserted, int updated, int ignored, int total) {
    return QStringLiteral("inserted: %1\r\nupdated: %2\r\nignored: %3\r\ntotal: %4")
        .arg(inserted)
        .arg(updated)
        .arg(ignored)
        .arg(total);
}

inline qint64 recordCount(Database& db) {
    return db.query(QStringLiteral("SELECT count(*) FROM vault")).rows.first().first().toLongLong();
}

}  // namespace karvel::test
