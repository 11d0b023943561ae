#pragma once

#include <QString>
#include <QStringList>

#include "i18n/Language.h"
#include "maintenance/Progress.h"
#include "store/RecordListQuery.h"

namespace karvel {

class Database;

// One value written so that the import reads it back unchanged. Only CR LF line breaks survive
// the trip: the import turns every line end inside a value into CR LF.
QString csvField(const QString& value);
// Fields joined by commas, without a line end.
QString csvRecord(const QStringList& fields);

// Whom an export is for. The import reads back every value as it is, but a spreadsheet takes a
// cell that begins with =, +, -, @, a tab or a carriage return for a formula, and a peer can plant
// such a value through sync. The copy for viewing puts an apostrophe before such a value, so that
// it shows as text; that copy no longer imports the same values.
enum class CsvExportUse { Import, Spreadsheet };

// A value as the copy for viewing writes it (before the quoting of csvField).
QString spreadsheetSafe(const QString& value);

// Writes every record that is not deleted, in the import's 12-field format (category to notes),
// UTF-8, one record per CR LF line, to fileName (readable by its owner only). The file appears
// whole or not at all. Returns how many records were written; throws Error on failure. progress
// counts records and is called under the vault lock unless `lock` releases it between batches of
// rows.
int ExportVaultToCSV(Database& db, const QString& fileName, const ProgressCallback& progress = {},
                     CsvExportUse use = CsvExportUse::Import,
                     StreamLock lock = StreamLock::HeldThroughout);

// What an export's confirmation adds about the file it wrote for the import: it is not safe to
// open in a spreadsheet as it is. In the interface language.
QString exportSpreadsheetWarning();

}  // namespace karvel
