#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace karvel {

// The records of a comma-separated file as other password managers write it (RFC 4180): a field
// is either plain, or quoted with every double quote inside it doubled; a quoted field may hold
// commas and line ends. Line ends are LF, CR LF or a lone CR; inside a value each becomes CR LF,
// the program's own line break. Empty lines hold no record.
struct CsvTable {
    QList<QStringList> records;
    QList<qint64> lines;  // the line (from 1) on which each record starts
};

// Reads UTF-8 bytes (a leading byte-order mark skipped). Pure: no file, no state. Fails with Error
// on text that is not UTF-8, on a NUL character and on a quotation that the file never closes.
CsvTable readRfc4180(QByteArrayView bytes);

}  // namespace karvel
