/*
 * Turns a device's bytes into UTF-16 text one chunk at a time and hands it to ParseCSVLine as
 * single units, line ends or bulk runs. readChunk drops the consumed front of buffer_, reads up to
 * 64 KiB after any bytes pending_ kept from the last chunk, and decode checks them and appends
 * them; ensure calls readChunk until enough units are buffered, and next, peek and takeUntil read
 * only through it. decodedLine_ counts lines as bytes are decoded, for error messages, while line_
 * counts the line ends next has handed out.
 */
#include "maintenance/CsvReader.h"

#include <QCoreApplication>
#include <QIODevice>

#include "platform/Error.h"

namespace karvel {

namespace {

constexpr qint64 kChunkSize = 64 * 1024;

struct Text {
    Q_DECLARE_TR_FUNCTIONS(CsvReader)
};

}  // namespace

// For a seekable device, the bytes from here to the end; readChunk compares this with the bytes it
// read to notice a file that changed size, and sequential devices keep -1 and skip that check.
CsvReader::CsvReader(QIODevice& device) : device_(device) {
    if (!device_.isSequential()) expectedSize_ = device_.size() - device_.pos();
}

void CsvReader::notUtf8() const {
    throw Error(Text::tr("the file is not UTF-8 text (invalid byte sequence on line %1); save it "
                         "as UTF-8 and import it again")
                    .arg(decodedLine_));
}

void CsvReader::decode(const QByteArray& bytes, bool final) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            // Runs of ASCII, most of any file, go over in one piece.
            qsizetype end = i;
            for (; end < n && p[end] < 0x80; ++end) {
                const uchar a = p[end];
                if (a == 0) {
                    throw Error(
                        Text::tr("the file holds a NUL character on line %1, so it is not a text "
                                 "file")
                            .arg(decodedLine_));
                }
                // A CR counts a line at once and an LF right after it does not, so CR LF, a lone
                // CR and a lone LF each advance decodedLine_ by one; lastByteWasCR_ carries this
                // across chunk boundaries.
                if (a == '\n') {
                    if (!lastByteWasCR_) ++decodedLine_;
                } else if (a == '\r') {
                    ++decodedLine_;
                }
                lastByteWasCR_ = a == '\r';
            }
            buffer_.append(QLatin1StringView(reinterpret_cast<const char*>(p + i), end - i));
            i = end;
            continue;
        }
        lastByteWasCR_ = false;
        int length;
        char32_t code;
        char32_t smallest;
        // The lead byte gives the sequence length, its payload bits and the smallest code that
        // length may carry; a continuation byte (10xxxxxx) or a byte from 0xF8 up fits no branch
        // and is refused. For example 0xC3 0xA9 gives length 2 and code (0x03 << 6) | 0x29 = 0xE9.
        if ((b & 0xE0) == 0xC0) {
            length = 2, code = b & 0x1F, smallest = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, code = b & 0x0F, smallest = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, code = b & 0x07, smallest = 0x10000;
        } else {
            notUtf8();
        }
        const qsizetype available = qMin<qsizetype>(length, n - i);
        for (qsizetype k = 1; k < available; ++k) {
            const uchar c = p[i + k];
            if ((c & 0xC0) != 0x80) notUtf8();
            code = (code << 6) | (c & 0x3F);
        }
        // A sequence cut by the chunk's end waits in pending_ for readChunk to put before the next
        // bytes; at the end of the file it can never finish, so it is refused.
        if (available < length) {
            if (final) notUtf8();
            pending_ = bytes.mid(i);
            return;
        }
        // Overlong forms, UTF-16 surrogates and values beyond Unicode are not UTF-8.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) notUtf8();
        if (code >= 0x10000) {
            buffer_.append(QChar::highSurrogate(code));
            buffer_.append(QChar::lowSurrogate(code));
        } else {
            buffer_.append(QChar(char16_t(code)));
        }
        i += length;
    }
}

void CsvReader::readChunk() {
    buffer_.remove(0, pos_);
    pos_ = 0;
    QByteArray chunk = pending_;
    pending_.clear();
    const qsizetype kept = chunk.size();
    chunk.resize(kept + kChunkSize);
    const qint64 got = device_.read(chunk.data() + kept, kChunkSize);
    if (got < 0) throw Error(Text::tr("could not read the file: %1").arg(device_.errorString()));
    chunk.resize(kept + got);
    bytesRead_ += got;
    if (got == 0) {
        eof_ = true;
        if (expectedSize_ >= 0 && bytesRead_ != expectedSize_)
            throw Error(Text::tr("the file changed while it was being read"));
    }
    decode(chunk, eof_);
    if (!bomChecked_ && !buffer_.isEmpty()) {
        bomChecked_ = true;
        if (buffer_.at(0) == QChar(0xFEFF)) buffer_.remove(0, 1);
    }
}

bool CsvReader::ensure(qsizetype count) {
    while (buffer_.size() - pos_ < count && !eof_) readChunk();
    return buffer_.size() - pos_ >= count;
}

bool CsvReader::atEnd() {
    return !ensure(1);
}

int CsvReader::next() {
    if (!ensure(1)) return kEnd;
    const char16_t c = buffer_.at(pos_++).unicode();
    if (c == u'\n') {
        ++line_;
        return kLineEnd;
    }
    if (c == u'\r') {
        // The LF of a CR LF may sit in the next chunk; ensure fetches it so the pair still makes
        // one line end.
        if (ensure(1) && buffer_.at(pos_) == QLatin1Char('\n')) ++pos_;
        ++line_;
        return kLineEnd;
    }
    return c;
}

int CsvReader::peek() {
    if (!ensure(1)) return kEnd;
    const char16_t c = buffer_.at(pos_).unicode();
    return c == u'\n' || c == u'\r' ? kLineEnd : c;
}

qsizetype CsvReader::takeUntil(char16_t stopA, char16_t stopB, QString& field) {
    // ensure refills only when the buffer is used up, so the run stops at the buffer's end and the
    // caller's loop takes the rest on its next call.
    ensure(1);
    const QStringView ahead = QStringView(buffer_).mid(pos_);
    qsizetype run = 0;
    while (run < ahead.size()) {
        const char16_t u = ahead[run].unicode();
        if (u == stopA || u == stopB || u == u'\r' || u == u'\n') break;
        ++run;
    }
    field.append(ahead.first(run));
    pos_ += run;
    return run;
}

void RecordLength::add(qsizetype units) {
    length_ += units;
    if (length_ > CsvReader::kMaxRecordLength) {
        throw Error(Text::tr("the record on line %1 is longer than %2 characters")
                        .arg(firstLine_)
                        .arg(CsvReader::kMaxRecordLength));
    }
}

void ParseCSVLine(CsvReader& reader, QStringList& values) {
    values.clear();
    QString field;
    bool quoted = false;
    // Commas count too: a line of nothing but commas would otherwise make endless empty fields.
    RecordLength length(reader.line());
    for (;;) {
        // At the end of the file this leaves values empty on the first pass, or, inside an open
        // quotation, holding the fields before it without the unfinished one.
        if (reader.atEnd()) return;
        for (;;) {
            // Ordinary characters go over in runs; only the four special ones are looked at alone.
            const qsizetype run = reader.takeUntil(u'"', u',', field);
            if (run > 0) {
                length.add(run);
                continue;
            }
            const int c = reader.next();
            if (c == CsvReader::kLineEnd || c == CsvReader::kEnd) break;
            length.add(1);
            // Two quotes in a row give one literal quote whether or not a quotation is open, so
            // x""y reads as x"y; a single quote toggles quoting, so in a,"b,c" the second field is
            // b,c.
            if (c == '"') {
                if (reader.peek() == '"') {
                    reader.next();
                    field.append(QLatin1Char('"'));
                } else {
                    quoted = !quoted;
                }
            } else if (c == ',' && !quoted) {
                values.append(field);
                field.clear();
            } else {
                field.append(QChar(char16_t(c)));
            }
        }
        // An unquoted line end ends the record, so a blank line yields one empty field; inside a
        // quotation the line end joins the field as CR LF and reading goes on over the next line.
        if (!quoted) {
            values.append(field);
            return;
        }
        length.add(2);
        field.append(QStringLiteral("\r\n"));
    }
}

}  // namespace karvel
