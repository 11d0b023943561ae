#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>

namespace karvel {

class CsvReader;

// The records of a comma-separated file as other password managers write it (RFC 4180): a field
// is either plain, or quoted with every double quote inside it doubled; a quoted field may hold
// commas and line ends. Line ends are LF, CR LF or a lone CR; inside a value each becomes CR LF,
// the program's own line break. Empty lines hold no record.
struct CsvTable {
    QList<QStringList> records;
    QList<qint64> lines;  // the line (from 1) on which each record starts
};

// Reads the next record from reader into fields (cleared first) and the line where it starts
// into line; false when no record is left. Only one record is held at a time, and it is bounded
// like the program's own format (CsvReader::kMaxRecordLength). Fails with Error on a longer
// record, on a quotation that the file never closes, and as the reader does on text that is not
// UTF-8 or holds a NUL character.
bool readRfc4180Record(CsvReader& reader, QStringList& fields, qint64& line);

// Every record of UTF-8 bytes (a leading byte-order mark skipped), for short texts such as a
// header line.
CsvTable readRfc4180(QByteArrayView bytes);

}  // namespace karvel
