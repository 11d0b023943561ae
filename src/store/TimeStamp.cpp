/*
 * Converts date-times to and from the stored text "yyyy-MM-dd HH:mm:ss.zzz" in local time; reading
 * also accepts the form without milliseconds.
 */
#include "store/TimeStamp.h"

namespace karvel::timestamp {

QString toStoredText(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString nowLocal() {
    return toStoredText(QDateTime::currentDateTime());
}

QDateTime fromStoredText(const QString& text) {
    const QString trimmed = text.trimmed();
    QDateTime result = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The fallback form without milliseconds also reads kNever.
    if (!result.isValid())
        result = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return result;
}

}  // namespace karvel::timestamp
