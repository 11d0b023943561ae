#include "maintenance/CsvExport.h"

#include <QCoreApplication>
#include <QSaveFile>

#include "platform/Error.h"
#include "store/Database.h"
#include "store/RecordListQuery.h"

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(CsvExport)
};

}  // namespace

QString csvField(const QString& value) {
    QString text = value;
    // A pair of double quotes gives one quote whether or not a quotation is open.
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const bool needsQuotation = value.contains(QLatin1Char(',')) ||
                                value.contains(QLatin1Char('\r')) ||
                                value.contains(QLatin1Char('\n'));
    if (!needsQuotation) return text;
    // One quotation around the whole value: the quotes that open and close it are separated by at
    // least one comma or line end, so no run of quotes can be read as a pair in their place.
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString csvRecord(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line.append(QLatin1Char(','));
        line.append(csvField(fields.at(i)));
    }
    return line;
}

QString spreadsheetSafe(const QString& value) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (value.isEmpty() || !formulaStarts.contains(value.front())) return value;
    return QLatin1Char('\'') + value;
}

QString exportSpreadsheetWarning() {
    return Text::tr(
        "This file is for importing into Karvel. It is not safe to open in a spreadsheet as it "
        "is: a value that begins with =, +, -, @ or a tab can run as a formula. For viewing, "
        "write a copy with karvel-cli export --spreadsheet-safe.");
}

int ExportVaultToCSV(Database& db, const QString& fileName, const ProgressCallback& progress,
                     CsvExportUse use, StreamLock lock) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(Text::tr("Could not write %1: %2").arg(fileName, file.errorString()));
    // Every secret of the vault in the clear: nobody else may read it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The mark lets spreadsheets see UTF-8, and keeps a value's own leading mark from being taken
    // for it.
    QByteArray out("\xEF\xBB\xBF");
    int written = 0;
    const QString kept = QStringLiteral("FROM vault WHERE NOT coalesce(deleted, 0)");
    qint64 total = -1;
    if (progress)
        total = db.query(QStringLiteral("SELECT count(*) ") + kept).rows.at(0).at(0).toLongLong();
    bool failed = false;
    // Rows are written out batch by batch as they are read.
    streamRows(
        db,
        QStringLiteral("SELECT category, type, description, field1_label, field1_value, "
                       "field2_label, field2_value, field3_label, field3_value, field4_label, "
                       "field4_value, notes ") +
            kept + QStringLiteral(" ORDER BY rowid"),
        {},
        [&, fields = QStringList()](const Statement& select) mutable {
            fields.clear();
            for (int i = 0; i < 12; ++i) {
                const QString value = select.column(i).toString();
                fields.append(use == CsvExportUse::Spreadsheet ? spreadsheetSafe(value) : value);
            }
            out.append(csvRecord(fields).toUtf8());
            out.append("\r\n");
            ++written;
        },
        [&] {
            if (progress) progress(written, total);
            if (failed || out.size() < 1 << 16) return;
            failed = file.write(out) != out.size();
            out.clear();
        },
        lock);
    if (failed || file.write(out) != out.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw Error(Text::tr("Could not write %1: %2").arg(fileName, reason));
    }
    return written;
}

}  // namespace karvel
