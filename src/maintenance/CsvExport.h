#pragma once

#include <QString>
#include <QStringList>

#include "maintenance/Progress.h"

namespace karvel {

class Database;

// One value written so that the import reads it back unchanged. Only CR LF line breaks survive
// the trip: the import turns every line end inside a value into CR LF.
QString csvField(const QString& value);
// Fields joined by commas, without a line end.
QString csvRecord(const QStringList& fields);

// Writes every record that is not deleted, in the import's 12-field format (category to notes),
// UTF-8, one record per CR LF line, to fileName (readable by its owner only). The file appears
// whole or not at all. Returns how many records were written; throws Error on failure. progress
// counts records.
int ExportVaultToCSV(Database& db, const QString& fileName, const ProgressCallback& progress = {});

}  // namespace karvel
