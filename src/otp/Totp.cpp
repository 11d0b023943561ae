#include "otp/Totp.h"

#include <liboath/oath.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>
#include <mutex>
#include <optional>

#include "platform/Error.h"

namespace karvel::otp {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Totp)
};

const QLatin1String kScheme("otpauth://");

TotpReading refused(const QString& why) {
    TotpReading reading;
    reading.error = why;
    return reading;
}

// A parameter of the address, as a number in [low, high]; nothing when it is not one.
std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// liboath keeps global state that its initialisation sets up; once per process is enough.
void initOath() {
    // The status lives beside the flag, so a failed start is reported again on every later call
    // and never retried.
    static std::once_flag once;
    static int status = OATH_OK;
    std::call_once(once, [] { status = oath_init(); });
    if (status != OATH_OK)
        throw Error(Text::tr("the one-time code library did not start: %1")
                        .arg(QString::fromUtf8(oath_strerror(status))));
}

}  // namespace

bool isOneTimeCodeLabel(const QString& label) {
    // Example: " totp: " trims to "totp:", loses its colon and matches; "TOTP::" keeps one colon
    // and does not.
    QString name = label.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.compare(QLatin1String("TOTP"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("OTP"), Qt::CaseInsensitive) == 0;
}

bool isOneTimeCodeField(const QString& label, const QString& value) {
    // Only the value's start is checked, so a malformed otpauth address still counts and shows its
    // reading error.
    return isOneTimeCodeLabel(label) || value.trimmed().startsWith(kScheme, Qt::CaseInsensitive);
}

bool decodeBase32(const QString& text, QByteArray& out) {
    // Five bits per character are gathered and a byte is emitted whenever eight wait; fewer than
    // eight left at the end are dropped, so "MZXQ" gives two bytes from twenty bits.
    out.clear();
    quint32 buffer = 0;
    int bits = 0;
    bool padding = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int value = -1;
        if (u >= u'A' && u <= u'Z')
            value = u - u'A';
        else if (u >= u'a' && u <= u'z')
            value = u - u'a';
        else if (u >= u'2' && u <= u'7')
            value = u - u'2' + 26;
        else if (u == u' ' || u == u'\t')
            continue;
        else if (u == u'=') {
            padding = true;
            continue;
        } else {
            return false;
        }
        // Padding ends the text; nothing but more padding may follow it.
        if (padding) return false;
        // The buffer is never masked: old bits fall off the top, and fewer than eight unread bits
        // remain after each byte.
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return !out.isEmpty();
}

TotpReading readTotpUri(const QString& uri) {
    const QString text = uri.trimmed();
    if (!text.startsWith(kScheme, Qt::CaseInsensitive)) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        return refused(Text::tr("%1 codes are not supported: one-time codes are read from "
                                "otpauth://totp/ addresses or base32 secrets")
                           .arg(colon > 0 ? text.left(colon + 1) : text.left(20)));
    }
    const QString rest = text.mid(kScheme.size());
    // The type runs to the first '/' or '?'; with neither, the whole rest is the type and there is
    // no label or query.
    const qsizetype typeEnd = rest.indexOf(QRegularExpression(QStringLiteral("[/?]")));
    const QString type = rest.left(typeEnd < 0 ? rest.size() : typeEnd);
    if (type.compare(QLatin1String("hotp"), Qt::CaseInsensitive) == 0)
        return refused(
            Text::tr("counter-based one-time codes (otpauth://hotp) are not supported, "
                     "only time-based ones (otpauth://totp)"));
    if (type.compare(QLatin1String("totp"), Qt::CaseInsensitive) != 0)
        return refused(Text::tr("one-time codes of type \"%1\" are not supported, only time-based "
                                "ones (otpauth://totp)")
                           .arg(type.left(20)));

    TotpReading reading;
    TotpSecret& secret = reading.secret;
    const QString afterType = typeEnd < 0 ? QString() : rest.mid(typeEnd);
    const qsizetype query = afterType.indexOf(QLatin1Char('?'));
    QString label = query < 0 ? afterType : afterType.left(query);
    if (label.startsWith(QLatin1Char('/'))) label.remove(0, 1);
    label = QUrl::fromPercentEncoding(label.toUtf8());
    const qsizetype issuerEnd = label.indexOf(QLatin1Char(':'));
    secret.account = (issuerEnd < 0 ? label : label.mid(issuerEnd + 1)).trimmed();
    if (issuerEnd >= 0) secret.issuer = label.left(issuerEnd).trimmed();

    bool hasSecret = false;
    const QStringList parameters =
        query < 0 ? QStringList() : afterType.mid(query + 1).split(QLatin1Char('&'));
    for (const QString& parameter : parameters) {
        const qsizetype equals = parameter.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? parameter : parameter.left(equals)).toLower();
        const QString value =
            equals < 0 ? QString() : QUrl::fromPercentEncoding(parameter.mid(equals + 1).toUtf8());
        if (name == QLatin1String("secret")) {
            // An empty secret is skipped, not refused; a later secret parameter replaces an
            // earlier one, as decodeBase32 clears the key first.
            if (value.trimmed().isEmpty()) continue;
            if (!decodeBase32(value, secret.key))
                return refused(Text::tr("the one-time code secret is not valid base32"));
            hasSecret = true;
        } else if (name == QLatin1String("issuer")) {
            // The parameter is the newer convention and wins over the label's prefix.
            if (!value.isEmpty()) secret.issuer = value;
        } else if (name == QLatin1String("algorithm")) {
            const QString algorithm = value.toUpper();
            if (algorithm == QLatin1String("SHA1"))
                secret.algorithm = Algorithm::Sha1;
            else if (algorithm == QLatin1String("SHA256"))
                secret.algorithm = Algorithm::Sha256;
            else if (algorithm == QLatin1String("SHA512"))
                secret.algorithm = Algorithm::Sha512;
            else
                return refused(Text::tr("the one-time code algorithm \"%1\" is not supported "
                                        "(SHA1, SHA256 or SHA512)")
                                   .arg(value.left(20)));
        } else if (name == QLatin1String("digits")) {
            const std::optional<int> digits = numberIn(value, 6, 8);
            if (!digits)
                return refused(
                    Text::tr("a one-time code has 6 to 8 digits, not \"%1\"").arg(value.left(20)));
            secret.digits = *digits;
        } else if (name == QLatin1String("period")) {
            // A day is far beyond any authenticator's period, and keeps the arithmetic small.
            const std::optional<int> period = numberIn(value, 1, 86400);
            if (!period)
                return refused(Text::tr("the one-time code period must be a number of seconds "
                                        "from 1 to 86400, not \"%1\"")
                                   .arg(value.left(20)));
            secret.period = *period;
        }
    }
    // Checked after the loop, so a bad algorithm, digits or period is reported before a missing
    // secret.
    if (!hasSecret) return refused(Text::tr("the one-time code address holds no secret"));
    reading.ok = true;
    return reading;
}

TotpReading readTotpField(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) return refused(Text::tr("the one-time code field holds no secret"));
    // Any scheme goes to readTotpUri, so an http address is refused with its scheme named rather
    // than as bad base32.
    if (text.contains(QLatin1String("://"))) return readTotpUri(text);
    TotpReading reading;
    if (!decodeBase32(text, reading.secret.key))
        return refused(Text::tr("the one-time code secret is not valid base32"));
    reading.ok = true;
    return reading;
}

QString totpCode(const TotpSecret& secret, qint64 when) {
    initOath();
    int flags = 0;
    if (secret.algorithm == Algorithm::Sha256) flags = OATH_TOTP_HMAC_SHA256;
    if (secret.algorithm == Algorithm::Sha512) flags = OATH_TOTP_HMAC_SHA512;
    char code[16] = {};
    const int status =
        oath_totp_generate2(secret.key.constData(), size_t(secret.key.size()), time_t(when),
                            unsigned(secret.period), 0, unsigned(secret.digits), flags, code);
    if (status != OATH_OK)
        throw Error(Text::tr("the one-time code could not be made: %1")
                        .arg(QString::fromUtf8(oath_strerror(status))));
    return QString::fromLatin1(code);
}

int secondsLeft(const TotpSecret& secret, qint64 when) {
    // The double modulo keeps the offset in [0, period) for negative times: period 30 at 95 leaves
    // 25, at -5 leaves 5, at 90 the full 30.
    const qint64 into = ((when % secret.period) + secret.period) % secret.period;
    return int(secret.period - into);
}

}  // namespace karvel::otp
