#pragma once

#include <QString>

class QIODevice;

namespace karvel {

class Database;

// Adds one record with a fresh guid for every record of the file that has at least 12 fields
// (category to notes; further fields ignored, shorter records skipped), all in one transaction:
// either every usable record is added or none. Returns how many were added. A file that cannot be
// opened fails with its own text; anything later fails with "Error importing CSV: " and the reason.
int ImportCSVToSQLCipher(const QString& csvFileName, Database& db);
// The same from an open device.
int ImportCSVToSQLCipher(QIODevice& device, Database& db);

}  // namespace karvel
