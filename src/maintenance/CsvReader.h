#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

namespace karvel {

// Reads the import format's text: UTF-8 (a leading byte-order mark skipped), line ends LF, CR LF
// or a lone CR. The file is read in chunks, so its size never matters for memory; a record is
// bounded by kMaxRecordLength instead. Text that is not valid UTF-8, or holds NUL characters, is
// refused with Error rather than stored as replacement characters.
class CsvReader {
  public:
    // Far beyond any real record; it keeps a file of one endless line from eating the memory.
    static constexpr qsizetype kMaxRecordLength = qsizetype(1) << 20;

    // What next() returns besides a UTF-16 unit.
    static constexpr int kEnd = -1;
    static constexpr int kLineEnd = -2;

    // The device must be open for reading.
    explicit CsvReader(QIODevice& device);

    // True when no character is left.
    bool atEnd();
    // The next UTF-16 unit, kLineEnd for one line end, or kEnd.
    int next();
    // What next() would return, without moving.
    int peek();
    // Moves the ordinary characters ahead onto field in bulk, up to a line end or stopA or stopB,
    // but only as many as are read ahead already: returns how many it took, 0 when a line end, a
    // stop character or the end comes next.
    qsizetype takeUntil(char16_t stopA, char16_t stopB, QString& field);
    // The line (from 1) on which the next character stands.
    qint64 line() const { return line_; }

  private:
    bool ensure(qsizetype count);
    void readChunk();
    void decode(const QByteArray& bytes, bool final);
    [[noreturn]] void notUtf8() const;

    QIODevice& device_;
    QString buffer_;
    qsizetype pos_ = 0;
    QByteArray pending_;  // an incomplete UTF-8 sequence at the end of the last chunk
    bool eof_ = false;
    bool bomChecked_ = false;
    qint64 line_ = 1;
    qint64 decodedLine_ = 1;  // where the decoder stands, ahead of line_
    bool lastByteWasCR_ = false;
    qint64 bytesRead_ = 0;
    qint64 expectedSize_ = -1;
};

// Counts the UTF-16 units of one record, commas and line ends included, and fails with Error once
// they pass CsvReader::kMaxRecordLength, naming the line where the record starts.
class RecordLength {
  public:
    explicit RecordLength(qint64 firstLine) : firstLine_(firstLine) {}
    void add(qsizetype units);

  private:
    qint64 firstLine_;
    qsizetype length_ = 0;
};

// Reads the next record into values (cleared first), one entry per field: commas separate fields;
// a pair of double quotes on one line gives one double quote; any other double quote opens or
// closes a quotation; while one is open commas belong to the field and a line end becomes CR LF;
// when the file ends inside a quotation the field being read is dropped.
void ParseCSVLine(CsvReader& reader, QStringList& values);

}  // namespace karvel
