#include "health/BreachedHashes.h"

#include <QCoreApplication>

#include "platform/Error.h"

namespace karvel::health {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(BreachedHashes)
};

// Longer than any well-formed line (40 digits, a colon, a count of up to 19 digits, CR LF), so one
// read always holds a whole line or shows that the file is not of this form.
constexpr qint64 kReadSize = 128;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

BreachedHashFile::BreachedHashFile(const QString& path) : file_(path) {
    // Unbuffered: each probe reads only its own few bytes, not a buffer's worth around them.
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(Text::tr("could not open the breached-password file %1: %2")
                        .arg(path, file_.errorString()));
    size_ = file_.size();
}

QByteArray BreachedHashFile::readAt(qint64 offset, qint64 size) {
    QByteArray bytes;
    if (!file_.seek(offset) || (bytes = file_.read(size)).isNull())
        throw Error(
            Text::tr("could not read the breached-password file: %1").arg(file_.errorString()));
    return bytes;
}

bool BreachedHashFile::lineFrom(qint64 offset, Line& line) {
    const auto malformed = [&](qint64 at) {
        return Error(Text::tr("the breached-password file has a line that is not a SHA-1 hash "
                              "(40 hexadecimal digits), a colon and a count, at byte %1")
                         .arg(at));
    };
    // One read usually holds both the end of the line that `offset` falls in and the next line.
    qint64 start = offset > 0 ? offset - 1 : 0;
    QByteArray text = readAt(start, 2 * kReadSize);
    if (offset > 0) {
        // The byte before tells whether `offset` starts a line; else the line runs past it.
        const qsizetype newline = text.indexOf('\n');
        if (newline < 0 && start + text.size() >= size_) return false;  // the last line
        if (newline < 0 || newline >= kReadSize) throw malformed(offset);
        text.remove(0, newline + 1);
        start += newline + 1;
    }
    if (start >= size_) return false;
    const qsizetype newline = text.indexOf('\n');
    if (newline >= 0) text.truncate(newline);
    if (text.size() >= kReadSize) throw malformed(start);
    line.start = start;
    line.end = start + text.size() + (newline >= 0 ? 1 : 0);
    if (text.endsWith('\r')) text.chop(1);

    bool ok = text.size() > 41 && text.at(40) == ':';
    for (qsizetype i = 0; ok && i < 40; ++i) ok = isHex(text.at(i));
    for (qsizetype i = 41; ok && i < text.size(); ++i) ok = text.at(i) >= '0' && text.at(i) <= '9';
    if (ok) line.count = text.mid(41).toLongLong(&ok);
    if (!ok) throw malformed(line.start);
    line.hash = text.left(40).toUpper();
    return true;
}

qint64 BreachedHashFile::count(const QByteArray& sha1) {
    const QByteArray wanted = sha1.toHex().toUpper();
    // Lines starting before `low` hold smaller hashes, those starting at or after `high` larger
    // ones; every line the search reads must fall between the two it last met, or the file is not
    // in order.
    qint64 low = 0;
    qint64 high = size_;
    QByteArray lowHash;
    QByteArray highHash;
    Line line;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (!lineFrom(middle, line) || line.start >= high) {
            high = middle;
            continue;
        }
        if ((!lowHash.isEmpty() && line.hash <= lowHash) ||
            (!highHash.isEmpty() && line.hash >= highHash))
            throw Error(Text::tr("the breached-password file is not ordered by hash (the line at "
                                 "byte %1 is out of place)")
                            .arg(line.start));
        if (line.hash == wanted) return line.count;
        if (line.hash < wanted) {
            low = line.end;
            lowHash = line.hash;
        } else {
            high = line.start;
            highHash = line.hash;
        }
    }
    return 0;
}

}  // namespace karvel::health
