/*
 * Reads and writes the zone-less time stamps of the sync protocol by character position. Parsing
 * checks each numeric field and then asks Qt whether the date and the time exist. Writing
 * zero-pads each field to a fixed width. Every value is built or relabelled as Qt::UTC without any
 * conversion, so times compare as they were written.
 */
#include "sync/WireTime.h"

#include <QCoreApplication>

#include "platform/Error.h"

namespace karvel::sync {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(WireTime)
};

// One part of a positional time stamp: the characters from position `from` (counted from 1) for
// `length` characters, shortened where the text ends. -1 when it is empty or not all digits.
int part(const QString& text, qsizetype from, qsizetype length) {
    // mid() shortens the piece at the end of the text, so part("12", 1, 4) reads "12" as 12 rather
    // than failing. A sign, a space or a letter gives -1.
    const QString piece = text.mid(from - 1, length);
    if (piece.isEmpty()) return -1;
    int value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The six parts are read before any check, so a short or malformed text fails as soon as one part
// is -1. The validity checks then reject values such as month 13 or second 60.
std::optional<QDateTime> positional(const QString& text, int milliseconds) {
    const int year = part(text, 1, 4);
    const int month = part(text, 6, 2);
    const int day = part(text, 9, 2);
    const int hour = part(text, 12, 2);
    const int minute = part(text, 15, 2);
    const int second = part(text, 18, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return {};
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, milliseconds))
        return {};
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, milliseconds), Qt::UTC);
}

// Left-pads with zeros to the given width, so 7 at width 2 gives "07". A value longer than the
// width is kept whole, so year 12345 stays at five digits.
void pad(QString& out, int value, int width) {
    const QString digits = QString::number(value);
    for (qsizetype i = digits.size(); i < width; ++i) out += QLatin1Char('0');
    out += digits;
}

}  // namespace

QDateTime JSONDate_To_Datetime(const QString& text) {
    const std::optional<QDateTime> when = positional(text, 0);
    if (!when) throw Error(Text::tr("Invalid date and time"));
    return *when;
}

std::optional<QDateTime> storedDateTime(const QString& text) {
    int milliseconds = 0;
    // Position 19 (counted from 0) is just after the seconds. A ".5" suffix gives digits = 1 and
    // ms = 5, which is scaled to 500. ".25" gives 250. Digits beyond the third are ignored. A dot
    // that is followed by no digit leaves milliseconds at 0.
    if (text.size() > 19 && text.at(19) == QLatin1Char('.')) {
        const int ms = part(text, 21, 3);
        if (ms >= 0) {
            const qsizetype digits = qMin<qsizetype>(3, text.size() - 20);
            milliseconds = digits == 1 ? ms * 100 : digits == 2 ? ms * 10 : ms;
        }
    }
    return positional(text, milliseconds);
}

QString wireText(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString out;
    out.reserve(19);
    pad(out, d.year(), 4);
    out += QLatin1Char('-');
    pad(out, d.month(), 2);
    out += QLatin1Char('-');
    pad(out, d.day(), 2);
    out += QLatin1Char(' ');
    pad(out, t.hour(), 2);
    out += QLatin1Char(':');
    pad(out, t.minute(), 2);
    out += QLatin1Char(':');
    pad(out, t.second(), 2);
    return out;
}

QString boundText(const QDateTime& when) {
    QString out = wireText(when);
    out += QLatin1Char('.');
    pad(out, when.time().msec(), 3);
    return out;
}

// Keeps the local wall-clock date and time and labels them UTC without shifting them, matching how
// the wire times are held.
QDateTime nowLocal() {
    const QDateTime local = QDateTime::currentDateTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

}  // namespace karvel::sync
