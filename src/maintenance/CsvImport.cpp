#include "maintenance/CsvImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <array>
#include <vector>

#include "maintenance/CsvReader.h"
#include "maintenance/Rfc4180.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Guid.h"

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(CsvImport)
};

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
        reason = Text::tr("the file does not exist");
    } else if (!info.isFile()) {
        reason = Text::tr("not a file");
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    }
    if (!reason.isEmpty())
        throw Error(Text::tr("Could not open %1: %2").arg(file.fileName(), reason));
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
        throw Error(Text::tr("Error importing CSV: %1").arg(e.message()));
    }
}

// How many records the rest of a file can hold at most: one per line. Zero when the device cannot
// be read twice.
qint64 mostRecords(QIODevice& device) {
    if (device.isSequential()) return 0;
    const qint64 start = device.pos();
    qint64 lines = 1;
    char last = 0;
    for (QByteArray chunk; !(chunk = device.read(1 << 20)).isEmpty();) {
        // CR LF is one line end, a CR or an LF alone is one too.
        for (const char c : chunk) {
            if (c == '\r' || (c == '\n' && last != '\r')) ++lines;
            last = c;
        }
    }
    device.seek(start);
    return lines;
}

// Fresh guids for the records of one file, handed out in ascending order. Each is as random as
// NewGuid's, but each record's sorts after the one before, so the vault's guid index takes them in
// one ordered sweep. Taken in random order, every insert lands on a random page of that index, and
// once the index outgrows the page cache each record costs a page read and a page written back:
// a million records took over 20 times as long as a hundred thousand.
class AscendingGuids {
  public:
    explicit AscendingGuids(qint64 count) {
        guids_.resize(size_t(count));
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(guids_.data()),
                                              guids_.size() * sizeof(Bytes) / sizeof(quint32));
        for (Bytes& bytes : guids_) {
            bytes[6] = uchar((bytes[6] & 0x0F) | 0x40);  // version 4
            bytes[8] = uchar((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
        }
        // Byte order is the order of the written guids: fixed-width hex, dashes at fixed places.
        std::sort(guids_.begin(), guids_.end());
    }

    QString next() {
        if (next_ == guids_.size()) return NewGuid();
        const Bytes& bytes = guids_[next_++];
        return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())))
            .toString(QUuid::WithBraces)
            .toUpper();
    }

  private:
    using Bytes = std::array<uchar, 16>;
    std::vector<Bytes> guids_;
    size_t next_ = 0;
};

// Binds a fresh guid and the 12 texts; named parameters are numbered in the order they first
// appear: :guid is 1, then the twelve fields in the file's order.
void bindRecord(Statement& insert, AscendingGuids& guids, const QStringList& fields) {
    insert.reset();
    insert.bind(1, guids.next());
    for (int i = 0; i < 12; ++i) insert.bind(i + 2, fields.at(i));
}

int importForeign(QIODevice& device, Database& db, CsvFormat format,
                  const CsvImportOptions& options) {
    return inOneTransaction(db, kInsertWithTimesSql, [&](Statement& insert) {
        const qint64 total = device.isSequential() ? -1 : device.size();
        AscendingGuids guids(mostRecords(device));
        CsvReader reader(device);
        ForeignEntries entries(reader, format, options.labels);
        ForeignRecord entry;
        int added = 0;
        while (entries.next(entry)) {
            bindRecord(insert, guids, entry.fields);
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
        AscendingGuids guids(mostRecords(device));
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
            bindRecord(insert, guids, values);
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

QStringList importLeftOutReport(const CsvImportResult& result) {
    QStringList report;
    // `what` holds the count as %1 and the lines as %2.
    const auto add = [&](const LeftOutRecords& rows, const QString& what) {
        if (rows.count == 0) return;
        const QString lines = rows.count == 1 ? Text::tr("line %1") : Text::tr("lines %1");
        report.append(what.arg(rows.count).arg(lines.arg(lineList(rows))));
    };
    add(result.skipped, Text::tr("Rows skipped (fewer than 12 fields): %1 (%2)"));
    add(result.cut, Text::tr("Rows cut to their first 12 fields (more than 12): %1 (%2)"));
    return report;
}

QString importSummary(const CsvImportResult& result, SummaryReader reader) {
    const QString text = reader == SummaryReader::Person
                             ? Text::tr("Records added: %1 (%2 CSV)")
                             : QStringLiteral("Records added: %1 (%2 CSV)");
    return text.arg(result.added).arg(csvFormatName(result.format));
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
