#include "maintenance/CsvImport.h"

#include <QFile>
#include <QFileInfo>

#include "maintenance/CsvReader.h"
#include "maintenance/Rfc4180.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Guid.h"

namespace karvel {

namespace {

const QString kColumns = QStringLiteral(
    "guid, category, type, description,  field1_label, field1_value,  "
    "field2_label, field2_value,  field3_label, field3_value,  field4_label, field4_value,  notes");
const QString kValues = QStringLiteral(
    ":guid, :category, :type, :description,  :field1_label, :field1_value,  "
    ":field2_label, :field2_value,  :field3_label, :field3_value,  :field4_label, :field4_value,  "
    ":notes");
const QString kInsertSql = QStringLiteral("INSERT INTO vault (") + kColumns +
                           QStringLiteral(") VALUES (") + kValues + QLatin1Char(')');
// Entries of other managers bring their own time stamps; without them the table's default holds.
const QString kInsertWithTimesSql = QStringLiteral("INSERT INTO vault (") + kColumns +
                                    QStringLiteral(", created_at, updated_at) VALUES (") + kValues +
                                    QStringLiteral(
                                        ", coalesce(:created_at, CURRENT_TIMESTAMP), "
                                        "coalesce(:updated_at, CURRENT_TIMESTAMP))");

void openForImport(QFile& file) {
    const QFileInfo info(file.fileName());
    QString reason;
    if (!info.exists()) {
        reason = QStringLiteral("the file does not exist");
    } else if (!info.isFile()) {
        reason = QStringLiteral("not a file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    }
    if (!reason.isEmpty())
        throw Error(QStringLiteral("Could not open ") + file.fileName() + QStringLiteral(": ") +
                    reason);
}

// Runs addAll inside one transaction on the prepared insert; on any failure rolls back, so no
// record of the file stays, and fails with "Error importing CSV: " and the reason.
template <typename AddAll>
int inOneTransaction(Database& db, const QString& sql, AddAll addAll) {
    Database::Session session = db.session();
    Statement insert = session.prepare(sql);
    session.exec(QStringLiteral("BEGIN TRANSACTION"));
    try {
        const int added = addAll(insert);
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

// Binds the fresh guid and the 12 texts; named parameters are numbered in the order they first
// appear: :guid is 1, then the twelve fields in the file's order.
void bindRecord(Statement& insert, const QStringList& fields) {
    insert.reset();
    insert.bind(1, NewGuid());
    for (int i = 0; i < 12; ++i) insert.bind(i + 2, fields.at(i));
}

int importForeign(QIODevice& device, Database& db, CsvFormat format,
                  const CsvImportOptions& options) {
    return inOneTransaction(db, kInsertWithTimesSql, [&](Statement& insert) {
        const qint64 total = device.isSequential() ? -1 : device.size();
        CsvReader reader(device);
        ForeignEntries entries(reader, format, options.labels);
        ForeignRecord entry;
        int added = 0;
        while (entries.next(entry)) {
            bindRecord(insert, entry.fields);
            insert.bind(14, entry.createdAt);
            insert.bind(15, entry.updatedAt);
            insert.run();
            ++added;
            if (options.progress) options.progress(device.pos(), total);
        }
        return added;
    });
}

CsvImportResult importOwnFormat(QIODevice& device, Database& db, const ImportProgress& progress) {
    CsvImportResult result;
    result.added = inOneTransaction(db, kInsertSql, [&](Statement& insert) {
        const qint64 total = device.isSequential() ? -1 : device.size();
        CsvReader reader(device);
        QStringList values;
        int added = 0;
        while (!reader.atEnd()) {
            const qint64 line = reader.line();
            ParseCSVLine(reader, values);
            if (progress) progress(device.pos(), total);
            if (values.size() < 12) {
                // An empty or blank line is spacing, not a record that went missing.
                const bool blank = values.size() == 1 && values.constFirst().trimmed().isEmpty();
                if (!blank) result.skipped.add(line);
                continue;
            }
            if (values.size() > 12) result.cut.add(line);
            bindRecord(insert, values);
            insert.run();
            ++added;
        }
        return added;
    });
    return result;
}

// "3, 7" or, past the lines kept, "1, 2, 3, 4, 5, ...".
QString lineList(const LeftOutRecords& rows) {
    QStringList lines;
    for (const qint64 line : rows.firstLines) lines.append(QString::number(line));
    if (rows.count > rows.firstLines.size()) lines.append(QStringLiteral("..."));
    return lines.join(QStringLiteral(", "));
}

}  // namespace

void LeftOutRecords::add(qint64 line) {
    ++count;
    if (firstLines.size() < kShown) firstLines.append(line);
}

int ImportCSVToSQLCipher(const QString& csvFileName, Database& db) {
    QFile file(csvFileName);
    openForImport(file);
    return ImportCSVToSQLCipher(file, db);
}

int ImportCSVToSQLCipher(QIODevice& device, Database& db, const ImportProgress& progress) {
    return importOwnFormat(device, db, progress).added;
}

QStringList importLeftOutReport(const CsvImportResult& result, TLanguage language) {
    const bool en = language == LangEN;
    QStringList report;
    const auto add = [&](const LeftOutRecords& rows, const QString& what) {
        if (rows.count == 0) return;
        const bool one = rows.count == 1;
        const QString lines = en ? (one ? QStringLiteral("line ") : QStringLiteral("lines "))
                                 : (one ? QStringLiteral("linha ") : QStringLiteral("linhas "));
        report.append(what + QString::number(rows.count) + QStringLiteral(" (") + lines +
                      lineList(rows) + QLatin1Char(')'));
    };
    add(result.skipped, en ? QStringLiteral("Rows skipped (fewer than 12 fields): ")
                           : QStringLiteral("Linhas ignoradas (menos de 12 campos): "));
    add(result.cut, en ? QStringLiteral("Rows cut to their first 12 fields (more than 12): ")
                       : QStringLiteral("Linhas cortadas nos 12 primeiros campos (mais de 12): "));
    return report;
}

QString importSummary(const CsvImportResult& result) {
    return QStringLiteral("Records added: %1 (%2 CSV)")
        .arg(result.added)
        .arg(csvFormatName(result.format));
}

std::optional<CsvFormat> detectCsvFormat(QByteArrayView start) {
    qsizetype end = 0;
    while (end < start.size() && start.at(end) != '\n' && start.at(end) != '\r') ++end;
    try {
        const CsvTable table = readRfc4180(start.first(end));
        if (table.records.size() == 1) return detectCsvFormat(table.records.constFirst());
    } catch (const Error&) {
        // Not a header a known manager writes.
    }
    return std::nullopt;
}

CsvImportResult ImportCsvFile(const QString& fileName, Database& db,
                              const CsvImportOptions& options) {
    QFile file(fileName);
    openForImport(file);
    CsvImportResult result;
    std::optional<CsvFormat> format = options.format;
    // A header never spans lines, so the first line tells the format.
    if (!format) format = detectCsvFormat(QByteArrayView(file.peek(64 * 1024)));
    if (!format || *format == CsvFormat::Karvel) return importOwnFormat(file, db, options.progress);
    result.format = *format;
    result.added = importForeign(file, db, *format, options);
    return result;
}

}  // namespace karvel
