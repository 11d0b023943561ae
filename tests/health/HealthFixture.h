#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>

#include "store/Database.h"
#include "tests/support/TestVault.h"

namespace karvel::test {

// One stored record of the health fixture.
struct HealthRec {
    QString guid;
    QString description;
    QString label2 = QStringLiteral("Password:");
    QString value2;
    QString updatedAt = QStringLiteral("2026-01-10 10:00:00.000");
    QString createdAt = QStringLiteral("2025-12-01 09:00:00");
    int deleted = 0;
};

// The day the fixture's report is made: a year before it is 2025-06-01.
inline const QDateTime kReportDay(QDate(2026, 6, 1), QTime(12, 0));

// A weak password (a dictionary word and a digit, two kinds), a strong pair used twice, an old
// record, a long password of one kind only, and records whose second value is no password.
inline const QList<HealthRec>& healthRecords() {
    static const QList<HealthRec> records = {
        {.guid = "{W}", .description = "Webmail", .value2 = "password1"},
        {.guid = "{R1}", .description = "Banco A", .value2 = "Tr0ub4dor&3xK!long"},
        {.guid = "{R2}", .description = "Banco B", .value2 = "Tr0ub4dor&3xK!long"},
        {.guid = "{O}",
         .description = "Antigo",
         .value2 = "Zq8#mP2!vL9@wX4$",
         .updatedAt = "2020-01-01 08:00:00.000"},
        {.guid = "{S}", .description = "Forte", .value2 = "Hj7$kL2#nB5!qW8e"},
        {.guid = "{P}", .description = "Frase", .value2 = "correct horse battery staple zebra"},
        {.guid = "{T}",
         .description = "Com código",
         .label2 = "OTP code",
         .value2 = "otpauth://totp/x?secret=MZXW6"},
        {.guid = "{U}", .description = "Utilizador", .label2 = "User:", .value2 = "abc"},
        {.guid = "{D}", .description = "Apagado", .value2 = "123", .deleted = 1},
        {.guid = "{N}",
         .description = "Nunca alterado",
         .value2 = "Yt5%rE3@wQ1!zX7&",
         .updatedAt = "1900-01-01 00:00:01",
         .createdAt = "2026-02-01 10:00:00"},
    };
    return records;
}

inline void makeHealthVault(const TestVault& vault) {
    Database db;
    vault.create(db);
    for (const HealthRec& r : healthRecords()) {
        db.exec(QStringLiteral("INSERT INTO vault (guid, description, field1_label, field1_value, "
                               "field2_label, field2_value, deleted, updated_at, created_at) "
                               "VALUES (?,?,?,?,?,?,?,?,?)"),
                {r.guid, r.description, QStringLiteral("User:"), QStringLiteral("me"), r.label2,
                 r.value2, r.deleted, r.updatedAt, r.createdAt});
    }
    db.close();
}

inline QByteArray sha1Hex(const QString& password) {
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
}

// A breached list in the downloadable form: `filler` made-up hashes with the given ones among
// them, ordered by hash, each line "HASH:COUNT" ended by lineEnd. Returns the lines as written.
inline QList<QByteArray> writeBreachedFile(const QString& path,
                                           const QList<QPair<QByteArray, qint64>>& listed,
                                           int filler, const QByteArray& lineEnd = "\n") {
    QList<QByteArray> lines;
    for (const auto& [hash, count] : listed) lines.append(hash + ':' + QByteArray::number(count));
    for (int i = 0; i < filler; ++i)
        lines.append(
            QCryptographicHash::hash("filler" + QByteArray::number(i), QCryptographicHash::Sha1)
                .toHex()
                .toUpper() +
            ':' + QByteArray::number(i + 1));
    std::sort(lines.begin(), lines.end());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    for (const QByteArray& line : lines) file.write(line + lineEnd);
    return lines;
}

}  // namespace karvel::test
