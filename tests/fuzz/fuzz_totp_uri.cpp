// The reader of one-time code secrets over arbitrary text, and the codes made from what it reads.
// Checks: a reading is either a secret or a message, never both or neither; a secret read has a
// key, 6 to 8 digits, a period of 1 to 86400 seconds, and gives a code of exactly that many decimal
// digits with 1 to period seconds left; the same text reads the same with blanks around it; a text
// that is no otpauth://totp/ address and holds "://" is always refused.

#include <QCoreApplication>

#include "otp/Totp.h"
#include "tests/fuzz/FuzzSupport.h"

using karvel::fuzz::require;
using karvel::fuzz::visible;
using namespace karvel::otp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    qint64 when = 0;
    for (int i = 0; i < 8; ++i) when = (when << 8) | data[i];
    // Times an authenticator meets: up to the year 5000 and back to 1970.
    when = qAbs(when % 95617584000LL);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 8), qsizetype(size - 8));

    const TotpReading reading = readTotpField(text);
    require(reading.ok == reading.error.isEmpty(), "a secret or a message, not both",
            visible(text));
    const TotpReading padded = readTotpField(QStringLiteral(" ") + text + QStringLiteral("\t"));
    require(padded.ok == reading.ok && padded.error == reading.error &&
                padded.secret.key == reading.secret.key,
            "blanks around change nothing", visible(text));
    if (text.contains(QLatin1String("://")) &&
        !text.trimmed().startsWith(QLatin1String("otpauth://totp"), Qt::CaseInsensitive))
        require(!reading.ok, "only otpauth://totp addresses are read", visible(text));
    if (!reading.ok) return 0;

    const TotpSecret& secret = reading.secret;
    require(!secret.key.isEmpty(), "a secret has a key", visible(text));
    require(secret.digits >= 6 && secret.digits <= 8, "6 to 8 digits", visible(text));
    require(secret.period >= 1 && secret.period <= 86400, "a period of 1 to 86400 s",
            visible(text));
    const QString code = totpCode(secret, when);
    bool digitsOnly = code.size() == secret.digits;
    for (const QChar c : code) digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    require(digitsOnly, "a code of the secret's digits", visible(text) + QLatin1Char('/') + code);
    const int left = secondsLeft(secret, when);
    require(left >= 1 && left <= secret.period, "1 to period seconds left", visible(text));
    return 0;
}
