#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace karvel::otp {

// The time-based one-time codes of RFC 6238, as authenticator apps and other password managers
// keep them: an otpauth://totp/ address, or a bare base32 secret in a field labelled TOTP or OTP.
// Reading a secret never throws: what cannot be read comes back as a message for the user, so that
// a malformed secret shows that message and never a wrong code. Everything here is safe to call
// from any thread.

enum class Algorithm { Sha1, Sha256, Sha512 };

struct TotpSecret {
    QByteArray key;  // the decoded secret
    QString issuer;
    QString account;
    Algorithm algorithm = Algorithm::Sha1;
    int digits = 6;
    int period = 30;  // seconds
};

// A secret read from a field's value: ok with the secret, or not ok with why, in the interface
// language.
struct TotpReading {
    bool ok = false;
    TotpSecret secret;
    QString error;
};

// True for a label that marks a bare secret: trimmed and without one trailing colon, TOTP or OTP in
// any case ("TOTP:", "otp").
bool isOneTimeCodeLabel(const QString& label);

// Whether a field holds a one-time code secret (good or malformed): its label marks one, or its
// value is an otpauth:// address. Such a field is never a password.
bool isOneTimeCodeField(const QString& label, const QString& value);

// Reads an otpauth://totp/ address. Refuses other schemes and otpauth's counter-based codes, a
// missing or malformed base32 secret, unknown algorithms, digits outside 6 to 8 and a period that
// is not a positive number of seconds.
TotpReading readTotpUri(const QString& uri);

// Reads what a one-time code field holds: an otpauth:// (or other scheme's) address as above, or a
// bare base32 secret with the defaults (SHA-1, 6 digits, 30 seconds).
TotpReading readTotpField(const QString& value);

// Decodes base32 (RFC 4648 alphabet, any case, blanks and '=' padding ignored); false for any other
// character or an empty result.
bool decodeBase32(const QString& text, QByteArray& out);

// The code for the Unix time `when`, made by liboath; throws Error when liboath refuses the secret.
QString totpCode(const TotpSecret& secret, qint64 when);

// Seconds until the code of `when` gives way to the next one (1 to period).
int secondsLeft(const TotpSecret& secret, qint64 when);

}  // namespace karvel::otp
