#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace karvel::sync {

// Time stamps travel without a zone and are compared as they stand, so every date-time of the
// sync is held as a zone-less value (marked Qt::UTC, never converted).

// Reads a wire time stamp by position: year 1-4, month 6-7, day 9-10, hour 12-13, minute 15-16,
// second 18-19; the separators and anything after position 19 are not looked at. Throws
// Error("Invalid date and time") when a part is not a decimal number or the date-time does not
// exist.
QDateTime JSONDate_To_Datetime(const QString& text);

// Reads a stored time stamp the same way, keeping milliseconds when ".mmm" follows the seconds;
// none when the text is no date-time.
std::optional<QDateTime> storedDateTime(const QString& text);

// "yyyy-mm-dd hh:nn:ss"
QString wireText(const QDateTime& when);
// "yyyy-mm-dd hh:nn:ss.zzz", the form in which the program binds a date-time.
QString boundText(const QDateTime& when);
// The current local time as a zone-less value.
QDateTime nowLocal();

}  // namespace karvel::sync
