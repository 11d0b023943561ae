// karvel-cli health on the fixture vault: the summary and the findings as text for people (in
// their language) and as CSV for programs, the breached list, and the failures.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/Language.h"
#include "store/TimeStamp.h"
#include "tests/cli/CliRunner.h"
#include "tests/health/HealthFixture.h"

using namespace karvel;
using namespace karvel::test;

// Runs the command-line health report against the fixture vault through runCli and checks its
// standard output, standard error and exit code.
class TestCliHealth : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void csv();
    void text_data();
    void text();
    void failures_data();
    void failures();

  private:
    // Every call starts with "--password-stdin health" and sends the vault password and a newline
    // on standard input, so each test passes only the health options.
    CliResult run(const QStringList& args) {
        return runCli(vault_, QStringList{"--password-stdin", "health"} + args,
                      kPassword.toUtf8() + '\n');
    }

    TestVault vault_;
    // Path of the breached list written by initTestCase and passed with --breached.
    QString breached_;
};

// The command uses the real clock, not kReportDay, so records other than {O} and {N} are moved to
// ten days ago. Without this they would keep the fixture's fixed time and could show as old. Only
// {N}'s created_at moves; only one old finding is expected, so {N}'s age is taken from created_at.
void TestCliHealth::initTestCase() {
    makeHealthVault(vault_);
    // The program's clock is the real one: every record but the old one changed days ago.
    Database db;
    db.setConnection(vault_.databasePath(), kPassword);
    const QString recent = timestamp::toStoredText(QDateTime::currentDateTime().addDays(-10));
    db.exec(QStringLiteral("update vault set updated_at = ? where guid <> '{O}' and guid <> '{N}'"),
            {recent});
    db.exec(QStringLiteral("update vault set created_at = ? where guid = '{N}'"), {recent});
    db.close();
    breached_ = vault_.home() + QStringLiteral("/breached.txt");
    // Only Webmail's password is in the list, among 50 filler hashes, with count 12, which gives
    // breached total=1 and seen=12.
    writeBreachedFile(breached_, {{sha1Hex(QStringLiteral("password1")), 12}}, 50);
}

void TestCliHealth::csv() {
    const CliResult r = run({"--breached", breached_, "--format", "csv"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n');
    // Twelve parts: the header, four totals, six findings, and the empty string after the final
    // newline.
    QCOMPARE(lines.size(), 12);
    // Total rows leave the description empty and come in the order weak, reused, old, breached.
    QCOMPARE(lines.mid(0, 5),
             (QStringList{"description,kind,detail", ",weak,total=2", ",reused,total=2",
                          ",old,total=1", ",breached,total=1"}));
    // Entropy is matched by a pattern with one decimal digit, so only the layout is checked.
    QVERIFY2(QRegularExpression("^Frase,weak,entropy=\\d+\\.\\d;rule=fail$")
                 .match(lines.at(5))
                 .hasMatch(),
             qPrintable(lines.at(5)));
    QVERIFY2(QRegularExpression("^Webmail,weak,entropy=\\d+\\.\\d;rule=fail$")
                 .match(lines.at(6))
                 .hasMatch(),
             qPrintable(lines.at(6)));
    QCOMPARE(lines.mid(7),
             (QStringList{"Banco A,reused,group=1;size=2", "Banco B,reused,group=1;size=2",
                          "Antigo,old,changed=2020-01-01", "Webmail,breached,seen=12", ""}));
    // No password reaches the output.
    for (const HealthRec& rec : healthRecords()) QVERIFY(!r.out.contains(rec.value2));
}

// An empty language means Portuguese is saved as PT. The English row has no --breached, so its
// breached summary says "not checked" and there is no breached finding.
void TestCliHealth::text_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<QString>("reusedLine");
    QTest::newRow("Portuguese, breached list")
        << QString() << QStringList{"--breached", breached_}
        << QStringList{"Palavras-passe fracas: 2", "Palavras-passe repetidas: 2",
                       "Registos sem alterações há um ano: 1", "Palavras-passe divulgadas: 1"}
        << "Banco A\tpalavra-passe repetida\tgrupo 1: 2 registos partilham esta palavra-passe";
    QTest::newRow("English, no breached list")
        << "EN" << QStringList{}
        << QStringList{"Weak passwords: 2", "Reused passwords: 2",
                       "Records not changed for a year: 1",
                       "Breached passwords: not checked (no --breached file)"}
        << "Banco A\treused password\tgroup 1: 2 records share this password";
}

void TestCliHealth::text() {
    QFETCH(QString, language);
    QFETCH(QStringList, args);
    QFETCH(QStringList, summary);
    QFETCH(QString, reusedLine);
    SaveLanguage(vault_.iniPath(), language.isEmpty() ? QStringLiteral("PT") : language);
    const CliResult r = run(args);
    // PT is restored before any check, because a failing QCOMPARE returns at once and would leave
    // English for the failures test, which expects Portuguese text.
    SaveLanguage(vault_.iniPath(), QStringLiteral("PT"));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n');
    QCOMPARE(lines.mid(0, 4), summary);
    // With the list: two weak, two reused, one old and one breached finding. Without it the
    // breached one is missing.
    const int findings = language.isEmpty() ? 6 : 5;
    QCOMPARE(lines.size(), 4 + findings + 1);
    QVERIFY2(lines.at(4).startsWith("Frase\t"), qPrintable(lines.at(4)));
    QCOMPARE(lines.at(6), reusedLine);
    for (const HealthRec& rec : healthRecords()) QVERIFY(!r.out.contains(rec.value2));
}

// Usage errors exit with 2 and a failed report with 1. The texts are Portuguese because the saved
// language is PT.
void TestCliHealth::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("unknown format")
        << QStringList{"--format", "json"} << 2 << "--format aceita text ou csv, não json\n";
    QTest::newRow("missing list") << QStringList{"--breached", "/nonexistent/list.txt"} << 1
                                  << "Falha no relatório de saúde das palavras-passe: não foi "
                                     "possível abrir o ficheiro de palavras-passe divulgadas "
                                     "/nonexistent/list.txt: ";
    // An empty expected prefix makes the check accept any message, as long as one is written.
    QTest::newRow("extra word") << QStringList{"weak"} << 2 << "";
}

void TestCliHealth::failures() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const CliResult r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    // Every failure must write something to standard error, even when no prefix is given.
    QVERIFY2(r.err.startsWith(err) && !r.err.isEmpty(), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

QTEST_GUILESS_MAIN(TestCliHealth)
#include "test_cli_health.moc"
