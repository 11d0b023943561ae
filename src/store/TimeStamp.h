#pragma once

#include <QDateTime>
#include <QString>

namespace karvel::timestamp {

// The stored text for "never".
inline constexpr const char* kNever = "1900-01-01 00:00:01";

// YYYY-MM-DD HH:MM:SS.mmm, the form the program writes when it binds a date-time.
QString toStoredText(const QDateTime& when);
// The current local time in the stored form.
QString nowLocal();
// Reads any of the three stored forms (with or without milliseconds, or the sentinel);
// an invalid QDateTime when the text is none of them.
QDateTime fromStoredText(const QString& text);

}  // namespace karvel::timestamp
