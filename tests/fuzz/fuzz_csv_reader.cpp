// The import's reader over arbitrary bytes. The first byte says how the bytes arrive: 0 as one
// file, 255 as one line of the rest repeated past the record size limit (in one run of 256, as
// one file in the others), anything else as a stream
// handing out that many bytes per read (so UTF-8 sequences and CR LF pairs fall apart between
// reads). Checks, against a plain reading of the whole text by the format's rules:
// - bytes that are not UTF-8 or hold a NUL are refused, and only those;
// - a record is refused for its size only when it is long, and always when it is very long;
// - everything else reads as exactly the records of the plain reading.

#include <QBuffer>
#include <QIODevice>
#include <QStringDecoder>
#include <cstring>
#include <optional>

#include "maintenance/CsvReader.h"
#include "platform/Error.h"
#include "tests/fuzz/FuzzSupport.h"

using karvel::CsvReader;
using karvel::fuzz::require;
using karvel::fuzz::visible;

namespace {

// A stream that hands out at most `piece` bytes per read.
class TricklingDevice : public QIODevice {
  public:
    TricklingDevice(const QByteArray& data, qsizetype piece) : data_(data), piece_(piece) {}
    bool isSequential() const override { return true; }

  protected:
    qint64 readData(char* out, qint64 maxSize) override {
        const qint64 n = qMin<qint64>(qMin<qint64>(maxSize, piece_), data_.size() - pos_);
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray data_;
    qsizetype piece_;
    qsizetype pos_ = 0;
};

struct Record {
    QStringList fields;
    qsizetype span = 0;  // UTF-16 units of the text it was read from, its last line end excluded
};

// The format read the simple way, over the whole decoded text at once.
QVector<Record> plainReading(const QString& text) {
    QVector<Record> records;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        Record record;
        const qsizetype start = pos;
        QString field;
        bool quoted = false;
        for (;;) {
            if (pos >= n) break;  // inside a quotation: the open field is dropped
            qsizetype end = pos;
            while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
            for (qsizetype i = pos; i < end; ++i) {
                const QChar c = text[i];
                if (c == u'"') {
                    if (i + 1 < end && text[i + 1] == u'"') {
                        field += u'"';
                        ++i;
                    } else {
                        quoted = !quoted;
                    }
                } else if (c == u',' && !quoted) {
                    record.fields.append(field);
                    field.clear();
                } else {
                    field += c;
                }
            }
            record.span = end - start;
            pos = end;
            if (pos < n)
                pos += (text[pos] == u'\r' && pos + 1 < n && text[pos + 1] == u'\n') ? 2 : 1;
            if (!quoted) {
                record.fields.append(field);
                break;
            }
            field += QStringLiteral("\r\n");
        }
        records.append(record);
    }
    return records;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uchar mode = data[0];
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray unit = bytes;
    // A long file costs a thousand small ones, so one such run in 256 makes it (always the first,
    // so that a reproducer run alone does).
    static unsigned runs = 0;
    const bool longFile = mode == 255 && runs++ % 256 == 0;
    if (longFile) {
        // One long line: a file of many short records costs seconds per run and tests nothing
        // more than the small files do.
        if (bytes.isEmpty() || bytes.contains('\n') || bytes.contains('\r')) return 0;
        bytes.reserve(2 * CsvReader::kMaxRecordLength + 16 + unit.size());
        while (bytes.size() <= 2 * CsvReader::kMaxRecordLength + 16) bytes += unit;
    }

    // A file past the size limit is one line: one record, as valid as the text it repeats.
    const bool keepFields = !longFile;
    const std::optional<QString> text = strictUtf8(keepFields ? bytes : unit);
    const bool hasNul = bytes.contains('\0');
    QVector<Record> expected;
    if (text && keepFields) expected = plainReading(*text);
    if (text && !keepFields)
        expected.append(Record{{}, text->size() * (bytes.size() / unit.size())});
    qsizetype longest = 0;
    for (const Record& r : expected) longest = qMax(longest, r.span);

    QBuffer buffer(&bytes);
    TricklingDevice stream(bytes, mode);
    QIODevice& device = (mode == 0 || longFile) ? static_cast<QIODevice&>(buffer) : stream;
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    QVector<QStringList> read;
    qsizetype records = 0;
    QString error;
    try {
        CsvReader reader(device);
        QStringList values;
        while (!reader.atEnd()) {
            ParseCSVLine(reader, values);
            if (keepFields) read.append(values);
            // Every record takes at least one character of the text.
            require(++records <= bytes.size(), "each record consumes input");
        }
    } catch (const karvel::Error& e) {
        error = e.message();
    }

    if (!text || hasNul) {
        require(!error.isEmpty(), "text that is not UTF-8 or holds a NUL is refused");
        require(!error.contains(QLatin1String("not UTF-8")) || !text,
                "only text that is not UTF-8 is refused as such", error);
        require(!error.contains(QLatin1String("NUL")) || hasNul,
                "only text with a NUL is refused for it", error);
        return 0;
    }
    if (error.contains(QLatin1String("longer than"))) {
        // The size counts characters, a quote pair once and a line end inside a value twice, so it
        // lies between half and twice the record's span.
        require(2 * longest > CsvReader::kMaxRecordLength, "only a long record is refused", error);
        return 0;
    }
    require(error.isEmpty(), "valid text reads without failure", error);
    require(longest <= 2 * CsvReader::kMaxRecordLength, "a very long record is refused");
    require(records == expected.size(), "as many records as the plain reading",
            QStringLiteral("read %1, expected %2").arg(records).arg(expected.size()));
    for (qsizetype i = 0; i < read.size(); ++i) {
        require(read[i] == expected[i].fields, "records read as the plain reading",
                QStringLiteral("record %1: read %2, expected %3")
                    .arg(i)
                    .arg(visible(read[i]), visible(expected[i].fields)));
    }
    return 0;
}
