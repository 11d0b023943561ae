/*
 * Parses comma-separated text record by record over a CsvReader, which supplies characters, line
 * numbers and runs of text. readRfc4180Record walks quoted and plain fields, adding each consumed
 * character count to a RecordLength started at the record's line. readRfc4180 wraps a byte copy in
 * a QBuffer and collects every record with that line.
 */
#include "maintenance/Rfc4180.h"

#include <QBuffer>
#include <QCoreApplication>

#include "maintenance/CsvReader.h"
#include "platform/Error.h"

namespace karvel {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Rfc4180)
};

}  // namespace

bool readRfc4180Record(CsvReader& reader, QStringList& fields, qint64& line) {
    fields.clear();
    while (reader.peek() == CsvReader::kLineEnd) reader.next();
    if (reader.peek() == CsvReader::kEnd) return false;
    line = reader.line();
    RecordLength length(line);
    QString field;
    for (;;) {
        if (reader.peek() == '"') {
            reader.next();
            length.add(1);
            for (;;) {
                for (qsizetype run; (run = reader.takeUntil(u'"', u'"', field)) > 0;)
                    length.add(run);
                const int c = reader.next();
                if (c == CsvReader::kEnd)
                    throw Error(Text::tr("the quotation opened in the record on line %1 "
                                         "is never closed")
                                    .arg(line));
                // Any line end inside quotes is stored and counted as CR LF, two characters,
                // whatever form the file used.
                if (c == CsvReader::kLineEnd) {
                    length.add(2);
                    field.append(QStringLiteral("\r\n"));
                    continue;
                }
                length.add(1);
                // A lone quote closes the field; a doubled one adds one literal quote and the
                // quotation goes on.
                if (reader.peek() != '"') break;
                reader.next();
                length.add(1);
                field.append(u'"');
            }
        }
        // A plain field, or what some writers leave after a closing quote: taken as it is.
        for (qsizetype run; (run = reader.takeUntil(u',', u',', field)) > 0;) length.add(run);
        fields.append(field);
        field.clear();
        if (reader.next() != ',') return true;
        length.add(1);
    }
}

CsvTable readRfc4180(QByteArrayView bytes) {
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    CsvTable table;
    QStringList fields;
    qint64 line = 0;
    while (readRfc4180Record(reader, fields, line)) {
        table.records.append(fields);
        table.lines.append(line);
    }
    return table;
}

}  // namespace karvel
