// karvel-cli totp: the code of the one record that the search finds, on records brought in from
// other managers' exports, and the refusals when none or several are found.
#include <QDateTime>
#include <QFile>
#include <QTest>

#include "otp/Totp.h"
#include "store/Database.h"
#include "tests/cli/CliRunner.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// kSeed20 is stored bare in the inserted records and in the second export, while kSeed32 goes only
// into the first export's otpauth address, which pairs it with SHA256 and 8 digits.
const QString kSeed20 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString kSeed32 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");

// A short write counts as a failure too, and qFatal stops the whole run, because every code row
// below depends on these files being imported whole.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The codes of the value at the times around a run: a run may cross into the next period.
QStringList codesAround(const QString& value, qint64 from, qint64 to) {
    // The fixture value goes through the same library reader that test_totp checks, so a refusal
    // here means a broken fixture rather than a failing CLI, and the run stops.
    const otp::TotpReading reading = otp::readTotpField(value);
    if (!reading.ok) qFatal("fixture secret refused: %s", qPrintable(reading.error));
    QStringList codes;
    // The loop steps by one period and clamps the last step to `to`, so the code of the period the
    // run ended in is always included. For example, from=100, to=131, period 30 gives t=100, 130,
    // then 160 clamped to 131, and stops at 190 > 161. Repeated codes are harmless for contains().
    for (qint64 t = from; t <= to + reading.secret.period; t += reading.secret.period)
        codes.append(otp::totpCode(reading.secret, qMin(t, to)));
    return codes;
}

}  // namespace

// initTestCase builds one vault that every row of code and refusals searches. Each row runs the
// CLI afresh, with the password given on stdin.
class TestCliTotp : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void code_data();
    void code();
    void refusals_data();
    void refusals();

  private:
    // The vault is filled once. The rows only read it, so no row may change its records.
    TestVault vault_;
};

void TestCliTotp::initTestCase() {
    Database db;
    vault_.create(db);
    // These raw INSERTs put label and value pairs straight into field slots 2 to 4, bypassing
    // import, so the code field can sit in any slot and under either label spelling.
    const QString insert = QStringLiteral(
        "INSERT INTO vault (guid, description, field2_label, field2_value, field3_label, "
        "field3_value, field4_label, field4_value) VALUES (?,?,?,?,?,?,?,?)");
    // Two records with one-time codes under one word, one without, one whose secret is refused.
    db.exec(insert, {"{1}", "Correio pessoal", "Password:", "x", "url:", "", "TOTP:", kSeed20});
    // Record {2} keeps its seed in slot 3 under "OTP", with no colon, so the search must look at
    // every slot, not just slot 4.
    db.exec(insert, {"{2}", "Correio trabalho", "Password:", "x", "OTP", kSeed20, "other:", ""});
    // Record {3} is found by "antigo" but has no field that counts as a code field, which the
    // "none with a code" row relies on.
    db.exec(insert, {"{3}", "Correio antigo", "Password:", "x", "url:", "", "other:", "nada"});
    db.exec(insert, {"{4}", "Jogo", "Password:", "x", "url:", "", "TOTP:", "steam://" + kSeed20});
    // The database is closed before any CLI run opens the vault.
    db.close();

    // What the exports of KeePassXC and Bitwarden bring in: the code's field as "TOTP:".
    const QString keepass = vault_.home() + QStringLiteral("/keepassxc.csv");
    // This export carries a full otpauth address with SHA256 and 8 digits, so its code row expects
    // 8 digits.
    writeFile(keepass,
              "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
              "\"Last Modified\",\"Created\"\n"
              "\"Root\",\"GitHub\",\"me\",\"pw\",\"https://github.com\",\"\",\"otpauth://totp/"
              "GitHub:me?secret=" +
                  kSeed32.toUtf8() +
                  "&algorithm=SHA256&digits=8&period=30\",\"0\",\"2024-01-01T00:00:00Z\","
                  "\"2024-01-01T00:00:00Z\"\n");
    const QString bitwarden = vault_.home() + QStringLiteral("/bitwarden.csv");
    // The login_totp column holds the bare secret in lower case, which the reader accepts.
    writeFile(bitwarden,
              "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
              "login_password,login_totp\n"
              ",,login,Mastodon,,,0,https://mastodon.social,me,pw," +
                  kSeed20.toLower().toUtf8() + "\n");
    // Both files go through the CLI's own import, and a failure is fatal because two code rows
    // search for the records it brings in.
    for (const QString& file : {keepass, bitwarden}) {
        const CliResult r =
            runCli(vault_, {"--password-stdin", "import", file}, kPassword.toUtf8() + '\n');
        if (r.exitCode != 0) qFatal("import failed: %s", qPrintable(r.err));
    }
}

// The words follow "totp" on the command line. The rows show that matching ignores case
// ("TRABALHO") and accepts part of a word ("masto"), and that "--" ends the options.
void TestCliTotp::code_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("digits");
    QTest::newRow("bare secret under TOTP:") << QStringList{"pessoal"} << kSeed20 << 6;
    QTest::newRow("bare secret under OTP, two words")
        << QStringList{"correio", "TRABALHO"} << kSeed20 << 6;
    // Unlike the imported address, this one has no period=30, but the reader's default of 30
    // yields the same codes.
    QTest::newRow("KeePassXC's otpauth address")
        << QStringList{"github"}
        << "otpauth://totp/GitHub:me?secret=" + kSeed32 + "&algorithm=SHA256&digits=8" << 8;
    QTest::newRow("Bitwarden's bare secret") << QStringList{"mastodon"} << kSeed20 << 6;
    QTest::newRow("words after --") << QStringList{"--", "masto"} << kSeed20 << 6;
}

void TestCliTotp::code() {
    QFETCH(QStringList, words);
    QFETCH(QString, secret);
    QFETCH(int, digits);
    // The run is bracketed by the clock, because the CLI may read the time in either of two
    // periods if the run crosses a boundary.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const CliResult r =
        runCli(vault_, QStringList{"--password-stdin", "totp"} + words, kPassword.toUtf8() + '\n');
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Stdout must be exactly the code followed by one newline, and chopped(1) removes that
    // newline.
    QVERIFY2(r.out.endsWith('\n'), qPrintable(r.out));
    const QString code = r.out.chopped(1);
    QCOMPARE(code.size(), digits);
    QVERIFY2(codesAround(secret, before, after).contains(code), qPrintable(code));
}

// Exit code 1 is for searches that do not lead to exactly one code, and 2 is for usage errors.
// Stdout must stay empty in every row.
void TestCliTotp::refusals_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // "correio" finds three records, but only the two with code fields are counted and listed, so
    // "Correio antigo" is left out.
    QTest::newRow("several") << QStringList{"correio"} << 1
                             << QStringLiteral(
                                    "2 registos encontrados pela pesquisa têm um código de uso "
                                    "único; restrinja a pesquisa a um deles:\n"
                                    "  Correio pessoal\n"
                                    "  Correio trabalho\n");
    QTest::newRow("none with a code")
        << QStringList{"antigo"} << 1
        << QStringLiteral("Nenhum registo encontrado pela pesquisa tem um código de uso único.\n");
    // A search that finds nothing gets the same message as one that finds records without codes.
    QTest::newRow("nothing found")
        << QStringList{"zzz"} << 1
        << QStringLiteral("Nenhum registo encontrado pela pesquisa tem um código de uso único.\n");
    // The reader's refusal is prefixed with the record's description, "Jogo:".
    QTest::newRow("refused secret")
        << QStringList{"jogo"} << 1
        << QStringLiteral(
               "Jogo: os códigos steam: não são suportados: os códigos de uso único "
               "leem-se de endereços otpauth://totp/ ou de segredos em base32\n");
    QTest::newRow("no words") << QStringList{} << 2
                              << QStringLiteral(
                                     "o totp precisa das palavras de uma pesquisa que "
                                     "encontre um registo\n");
    QTest::newRow("unknown option")
        << QStringList{"--all"} << 2 << QStringLiteral("opção desconhecida --all\n");
}

void TestCliTotp::refusals() {
    QFETCH(QStringList, words);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const CliResult r =
        runCli(vault_, QStringList{"--password-stdin", "totp"} + words, kPassword.toUtf8() + '\n');
    // The error text is compared before the exit code, so a failing row shows the CLI's message
    // first.
    QCOMPARE(r.err, err);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
}

QTEST_GUILESS_MAIN(TestCliTotp)
#include "test_cli_totp.moc"
