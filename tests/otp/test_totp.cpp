// One-time codes: the reader of otpauth://totp/ addresses and bare secrets, and the codes liboath
// makes from what it read.
#include <QTest>

#include "i18n/Interface.h"
#include "otp/Totp.h"
#include "platform/Error.h"

using namespace karvel;
using namespace karvel::otp;

namespace {

// The seeds of RFC 6238's reference vectors, base32-encoded.
const QString kSeed20 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
// As RFC 6238 does for SHA-256 and SHA-512, these repeat the 20-byte seed's digits to 32 and 64
// bytes; the reads rows show kSeed32 reading to a 32-byte key.
const QString kSeed32 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");
const QString kSeed64 = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQ"
    "OJQGEZDGNA=");

}  // namespace

class TestTotp : public QObject {
    Q_OBJECT
  private slots:
    // Error texts are compared in English. refusalsInPortuguese switches languages and back.
    void initTestCase() { installLanguage(LangEN); }
    void rfc6238Vectors_data();
    void rfc6238Vectors();
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void bareSecrets_data();
    void bareSecrets();
    void labels_data();
    void labels();
    void secondsLeft_data();
    void secondsLeft();
    void refusalsInPortuguese();
};

// Each time expands into three rows, one per algorithm, each with the seed length that algorithm's
// vector uses.
void TestTotp::rfc6238Vectors_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("code");
    // Times are qint64 and printed with %lld because 20000000000 does not fit in 32 bits.
    const struct {
        qint64 time;
        const char *sha1, *sha256, *sha512;
    } vectors[] = {
        {59, "94287082", "46119246", "90693936"},
        {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"},
        {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"},
        {20000000000, "65353130", "77737706", "47863826"},
    };
    for (const auto& v : vectors) {
        QTest::addRow("SHA1 %lld", v.time) << "SHA1" << kSeed20 << v.time << v.sha1;
        QTest::addRow("SHA256 %lld", v.time) << "SHA256" << kSeed32 << v.time << v.sha256;
        QTest::addRow("SHA512 %lld", v.time) << "SHA512" << kSeed64 << v.time << v.sha512;
    }
}

void TestTotp::rfc6238Vectors() {
    QFETCH(QString, algorithm);
    QFETCH(QString, seed);
    QFETCH(qint64, time);
    QFETCH(QString, code);
    // Each vector passes through the address reader with digits=8 and period=30, so reading and
    // code generation are tested together against the RFC's 8-digit values.
    const TotpReading reading = readTotpUri(
        QStringLiteral("otpauth://totp/RFC:6238?secret=%1&algorithm=%2&digits=8&period=30")
            .arg(seed, algorithm));
    QVERIFY2(reading.ok, qPrintable(reading.error));
    QCOMPARE(totpCode(reading.secret, time), code);
}

void TestTotp::reads_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("issuer");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("period");
    QTest::addColumn<QByteArray>("key");
    // A bare label with only a secret gets the defaults: SHA1, 6 digits, 30 seconds, and no
    // issuer.
    QTest::newRow("defaults") << "otpauth://totp/alice?secret=" + kSeed20 << QString() << "alice"
                              << int(Algorithm::Sha1) << 6 << 30
                              << QByteArray("12345678901234567890");
    // Percent escapes in the label are decoded, and the text before ':' becomes the issuer.
    QTest::newRow("issuer in the label, escaped")
        << "otpauth://totp/ACME%20Co:alice%40example.com?secret=" + kSeed20 + "&digits=7"
        << "ACME Co"
        << "alice@example.com" << int(Algorithm::Sha1) << 7 << 30
        << QByteArray("12345678901234567890");
    // The issuer parameter overrides the label's prefix, the algorithm name is accepted in lower
    // case, and an unknown parameter (image) is ignored.
    QTest::newRow("issuer parameter wins, every parameter")
        << "otpauth://totp/Old:bob?issuer=New&secret=" + kSeed32 +
               "&algorithm=sha256&digits=8&period=60&image=x"
        << "New"
        << "bob" << int(Algorithm::Sha256) << 8 << 60
        << QByteArray("12345678901234567890123456789012");
    // Surrounding blanks are trimmed, and the scheme, the type and the base32 letters are all read
    // without regard to case.
    QTest::newRow("upper-case scheme and type, lower-case secret, blanks around")
        << "  OTPAUTH://TOTP/x?secret=" + kSeed20.toLower() + "&algorithm=SHA512  " << QString()
        << "x" << int(Algorithm::Sha512) << 6 << 30 << QByteArray("12345678901234567890");
    // With no label, issuer and account both stay empty, and the padded secret still reads to the
    // key "foo".
    QTest::newRow("no label") << "otpauth://totp?secret=MZXW6===" << QString() << QString()
                              << int(Algorithm::Sha1) << 6 << 30 << QByteArray("foo");
}

void TestTotp::reads() {
    QFETCH(QString, uri);
    QFETCH(QString, issuer);
    QFETCH(QString, account);
    QFETCH(int, algorithm);
    QFETCH(int, digits);
    QFETCH(int, period);
    QFETCH(QByteArray, key);
    const TotpReading reading = readTotpField(uri);
    QVERIFY2(reading.ok, qPrintable(reading.error));
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.secret.issuer, issuer);
    QCOMPARE(reading.secret.account, account);
    QCOMPARE(int(reading.secret.algorithm), algorithm);
    QCOMPARE(reading.secret.digits, digits);
    QCOMPARE(reading.secret.period, period);
    QCOMPARE(reading.secret.key, key);
    // Whatever digit count was read must be the length of the code produced.
    QCOMPARE(totpCode(reading.secret, 1234567890).size(), digits);
}

void TestTotp::refuses_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    const QString good = "otpauth://totp/a?secret=" + kSeed20;
    // '1' is not in the base32 alphabet (A to Z and 2 to 7).
    QTest::newRow("bad base32") << "otpauth://totp/a?secret=GEZ1GNBV"
                                << "the one-time code secret is not valid base32";
    // Padding must end the secret, and any letter after it is refused.
    QTest::newRow("text after padding") << "otpauth://totp/a?secret=MZXW6===A"
                                        << "the one-time code secret is not valid base32";
    QTest::newRow("unknown algorithm")
        << good + "&algorithm=MD5"
        << "the one-time code algorithm \"MD5\" is not supported (SHA1, SHA256 or SHA512)";
    // A missing parameter, an empty value and a missing query all give the same message.
    QTest::newRow("missing secret") << "otpauth://totp/a?issuer=x"
                                    << "the one-time code address holds no secret";
    QTest::newRow("empty secret") << "otpauth://totp/a?secret=&digits=6"
                                  << "the one-time code address holds no secret";
    QTest::newRow("no parameters") << "otpauth://totp/a"
                                   << "the one-time code address holds no secret";
    // Digits outside 6 to 8 and non-numbers are refused, and the message quotes the raw text.
    QTest::newRow("digits 5") << good + "&digits=5"
                              << "a one-time code has 6 to 8 digits, not \"5\"";
    QTest::newRow("digits 9") << good + "&digits=9"
                              << "a one-time code has 6 to 8 digits, not \"9\"";
    QTest::newRow("digits not a number") << good + "&digits=six"
                                         << "a one-time code has 6 to 8 digits, not \"six\"";
    // The period must lie between 1 and 86400 seconds, so zero and negative values are refused.
    QTest::newRow("period 0")
        << good + "&period=0"
        << "the one-time code period must be a number of seconds from 1 to 86400, not \"0\"";
    QTest::newRow("period negative")
        << good + "&period=-30"
        << "the one-time code period must be a number of seconds from 1 to 86400, not \"-30\"";
    // hotp gets its own message, while other otpauth types get a generic one that names the type.
    QTest::newRow("hotp") << "otpauth://hotp/a?secret=" + kSeed20 + "&counter=1"
                          << "counter-based one-time codes (otpauth://hotp) are not supported, "
                             "only time-based ones (otpauth://totp)";
    QTest::newRow("other otpauth type")
        << "otpauth://motp/a?secret=" + kSeed20
        << "one-time codes of type \"motp\" are not supported, only time-based ones "
           "(otpauth://totp)";
    QTest::newRow("steam") << "steam://" + kSeed20
                           << "steam: codes are not supported: one-time codes are read from "
                              "otpauth://totp/ addresses or base32 secrets";
    // A field of only blanks gets the field message, not the address message.
    QTest::newRow("empty field") << "   "
                                 << "the one-time code field holds no secret";
    // Bare secrets go through the same base32 check as secrets inside addresses.
    QTest::newRow("bare secret with a bad letter")
        << "JBSWY3DPEHPK3PX1"
        << "the one-time code secret is not valid base32";
}

void TestTotp::refuses() {
    QFETCH(QString, value);
    QFETCH(QString, error);
    const TotpReading reading = readTotpField(value);
    QVERIFY(!reading.ok);
    QCOMPARE(reading.error, error);
}

void TestTotp::bareSecrets_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("key");
    // The blanks inside the grouped secret are dropped and the case is folded, and the padded form
    // decodes like the padded form inside an address.
    QTest::newRow("plain") << kSeed20 << QByteArray("12345678901234567890");
    QTest::newRow("grouped in fours, lower case")
        << "gezd gnbv gy3t qojq gezd gnbv gy3t qojq" << QByteArray("12345678901234567890");
    QTest::newRow("padded") << "MZXW6===" << QByteArray("foo");
}

void TestTotp::bareSecrets() {
    QFETCH(QString, value);
    QFETCH(QByteArray, key);
    const TotpReading reading = readTotpField(value);
    QVERIFY2(reading.ok, qPrintable(reading.error));
    QCOMPARE(reading.secret.key, key);
    // A bare secret carries no parameters, so it always gets the defaults.
    QCOMPARE(reading.secret.digits, 6);
    QCOMPARE(reading.secret.period, 30);
    QCOMPARE(int(reading.secret.algorithm), int(Algorithm::Sha1));
    // RFC 6238's SHA-1 vector at T=59, its last six digits.
    if (key == "12345678901234567890") QCOMPARE(totpCode(reading.secret, 59), "287082");
}

void TestTotp::labels_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("oneTimeLabel");
    QTest::addColumn<bool>("oneTimeField");
    // A code label is TOTP or OTP in any case, with surrounding blanks and at most one trailing
    // colon. "TOTP::" and "TOTP code" are not code labels.
    QTest::newRow("TOTP:") << "TOTP:" << kSeed20 << true << true;
    QTest::newRow("otp, blanks") << "  otp " << kSeed20 << true << true;
    // A code label makes a code field even when its value is empty.
    QTest::newRow("Otp:") << "Otp:" << QString() << true << true;
    QTest::newRow("two colons") << "TOTP::" << kSeed20 << false << false;
    QTest::newRow("other word") << "TOTP code" << kSeed20 << false << false;
    QTest::newRow("address under any label")
        << "other:"
        << " otpauth://totp/a?secret=" + kSeed20 << false << true;
    QTest::newRow("hotp address under any label") << "other:"
                                                  << "otpauth://hotp/a" << false << true;
    QTest::newRow("web address") << "url:"
                                 << "https://example.com" << false << false;
}

void TestTotp::labels() {
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(bool, oneTimeLabel);
    QFETCH(bool, oneTimeField);
    QCOMPARE(isOneTimeCodeLabel(label), oneTimeLabel);
    QCOMPARE(isOneTimeCodeField(label, value), oneTimeField);
}

void TestTotp::secondsLeft_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("left");
    // All three rows fit the rule of period minus (time mod period). For example, 1234567890 mod
    // 60 = 30, which leaves 30 seconds.
    QTest::newRow("start of a step") << 30 << qint64(60) << 30;
    QTest::newRow("last second") << 30 << qint64(59) << 1;
    QTest::newRow("middle") << 60 << qint64(1234567890) << 30;
}

void TestTotp::secondsLeft() {
    QFETCH(int, period);
    QFETCH(qint64, time);
    QFETCH(int, left);
    // Only the period is set on the secret, and these rows rely on secondsLeft reading it.
    TotpSecret secret;
    secret.period = period;
    QCOMPARE(otp::secondsLeft(secret, time), left);
}

void TestTotp::refusalsInPortuguese() {
    installLanguage(LangPT);
    const TotpReading reading =
        readTotpField(QStringLiteral("otpauth://totp/a?secret=%1&digits=9").arg(kSeed20));
    // English is restored before the checks, because a failing QVERIFY returns at once and would
    // otherwise leave Portuguese in place for the tests that follow.
    installLanguage(LangEN);
    QVERIFY(!reading.ok);
    QCOMPARE(reading.error,
             QStringLiteral("um código de uso único tem de 6 a 8 dígitos, não \"9\""));
}

QTEST_GUILESS_MAIN(TestTotp)
#include "test_totp.moc"
