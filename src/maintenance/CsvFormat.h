#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace karvel {

// The CSV files the import takes: the program's own 12-field format (no header) and the exports
// of other password managers, each known by its header record.
enum class CsvFormat { Karvel, KeePassXC, Bitwarden, Chrome, Firefox };

// The name shown after an import ("KeePassXC", "Chrome/Chromium", ...).
QString csvFormatName(CsvFormat format);
// The name on the command line: karvel, keepassxc, bitwarden, chrome, firefox.
QString csvFormatKey(CsvFormat format);
std::optional<CsvFormat> csvFormatFromKey(const QString& key);
QStringList csvFormatKeys();

// The header records a format is written with (the newest first; older versions wrote fewer
// columns). Empty for the program's own format.
QList<QStringList> csvFormatHeaders(CsvFormat format);

// The foreign format whose header is exactly this record, if any.
std::optional<CsvFormat> detectCsvFormat(const QStringList& firstRecord);

}  // namespace karvel
