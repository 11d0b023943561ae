#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "maintenance/CsvFormat.h"
#include "maintenance/ForeignCsv.h"
#include "maintenance/Progress.h"

class QIODevice;

namespace karvel {

class Database;

// An import reports how many bytes of the file it has read.
using ImportProgress = ProgressCallback;

// Adds one record with a fresh guid for every record of the file that has at least 12 fields
// (category to notes; further fields ignored, shorter records skipped), all in one transaction:
// either every usable record is added or none. Returns how many were added. A file that cannot be
// opened fails with its own text; anything later fails with "Error importing CSV: " and the reason.
int ImportCSVToSQLCipher(const QString& csvFileName, Database& db);
// The same from an open device.
int ImportCSVToSQLCipher(QIODevice& device, Database& db, const ImportProgress& progress = {});

struct CsvImportOptions {
    std::optional<CsvFormat> format;  // unset: known by the first record, else the own format
    ImportLabels labels = ImportLabels::forLanguage(LangPT);
    ImportProgress progress;
};

// Records of the program's own format that were not taken whole: how many, and the lines where the
// first kShown of them start.
struct LeftOutRecords {
    static constexpr int kShown = 5;
    int count = 0;
    QList<qint64> firstLines;

    void add(qint64 line);
};

struct CsvImportResult {
    int added = 0;
    CsvFormat format = CsvFormat::Karvel;
    LeftOutRecords skipped;  // fewer than 12 fields; empty and blank lines are not counted
    LeftOutRecords cut;      // more than 12 fields, imported with their first 12
};

// Imports the program's own format as above, or another manager's export (known by its header
// record, or forced): one record per entry, all in one transaction. A file whose records do not
// match its header is refused with the line where the first such record starts, and nothing is
// added. Fails as ImportCSVToSQLCipher does.
CsvImportResult ImportCsvFile(const QString& fileName, Database& db,
                              const CsvImportOptions& options);

// Who reads an import's last word: a person, in the interface language, or a program reading
// karvel-cli's standard output, which gets one fixed wording whatever the language.
enum class SummaryReader { Program, Person };

// "Records added: N (Format CSV)", the last word of an import.
QString importSummary(const CsvImportResult& result, SummaryReader reader = SummaryReader::Program);

// One line for the records skipped and one for those cut, in the language installed; none when
// every record was taken whole.
QStringList importLeftOutReport(const CsvImportResult& result);

// The foreign format whose header opens these bytes, if any; reads the first line only.
std::optional<CsvFormat> detectCsvFormat(QByteArrayView start);

}  // namespace karvel
