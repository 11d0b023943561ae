#include "maintenance/CsvImport.h"

#include <QFile>
#include <QFileInfo>

#include "maintenance/CsvReader.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Guid.h"

namespace karvel {

namespace {

const QString kInsertSql = QStringLiteral(
    "INSERT INTO vault (guid, category, type, description,  field1_label, field1_value,  "
    "field2_label, field2_value,  field3_label, field3_value,  field4_label, field4_value,  notes) "
    "VALUES (:guid, :category, :type, :description,  :field1_label, :field1_value,  "
    ":field2_label, :field2_value,  :field3_label, :field3_value,  :field4_label, :field4_value,  "
    ":notes)");

}  // namespace

int ImportCSVToSQLCipher(const QString& csvFileName, Database& db) {
    const QFileInfo info(csvFileName);
    QFile file(csvFileName);
    QString reason;
    if (!info.exists()) {
        reason = QStringLiteral("the file does not exist");
    } else if (!info.isFile()) {
        reason = QStringLiteral("not a file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    }
    if (!reason.isEmpty())
        throw Error(QStringLiteral("Could not open ") + csvFileName + QStringLiteral(": ") +
                    reason);
    return ImportCSVToSQLCipher(file, db);
}

int ImportCSVToSQLCipher(QIODevice& device, Database& db) {
    Database::Session session = db.session();
    Statement insert = session.prepare(kInsertSql);
    session.exec(QStringLiteral("BEGIN TRANSACTION"));
    try {
        CsvReader reader(device);
        QStringList values;
        int added = 0;
        while (!reader.atEnd()) {
            ParseCSVLine(reader, values);
            if (values.size() < 12) continue;
            insert.reset();
            // Named parameters are numbered in the order they first appear: :guid is 1, then the
            // twelve fields in the file's order.
            insert.bind(1, NewGuid());
            for (int i = 0; i < 12; ++i) insert.bind(i + 2, values.at(i));
            insert.run();
            ++added;
        }
        insert.reset();
        session.exec(QStringLiteral("COMMIT"));
        return added;
    } catch (const Error& e) {
        insert.reset();
        try {
            session.exec(QStringLiteral("ROLLBACK"));
        } catch (const Error&) {
            // The engine ends the transaction by itself on some failures.
        }
        throw Error(QStringLiteral("Error importing CSV: ") + e.message());
    }
}

}  // namespace karvel
