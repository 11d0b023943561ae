/*
 * Runs karvel-cli init end to end: it creates a vault from a password read on standard input,
 * refuses mismatched, weak or missing confirmations, and rejects bad command lines. Each case
 * starts from a fresh TestVault and checks both the status and whether a database file was left at
 * the vault's path. Messages are compared word for word in the language stored in the vault's ini
 * file, and with no stored language they come out in Portuguese, the same as the PT row.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "i18n/Language.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestVault.h"

using namespace karvel::test;

class TestCliInit : public QObject {
    Q_OBJECT
  private slots:
    void createsVaultInDocuments_data();
    void createsVaultInDocuments();
    void refusals_data();
    void refusals();
    void usage_data();
    void usage();
};

void TestCliInit::createsVaultInDocuments_data() {
    // The messages for people follow the language the window stored ("" for no karvel.ini).
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("created");
    QTest::newRow("none") << QString() << QStringLiteral("Tabela vault criada com sucesso em: ");
    QTest::newRow("EN") << QStringLiteral("EN")
                        << QStringLiteral("Table vault created successfully at: ");
    QTest::newRow("PT") << QStringLiteral("PT")
                        << QStringLiteral("Tabela vault criada com sucesso em: ");
}

void TestCliInit::createsVaultInDocuments() {
    QFETCH(QString, stored);
    QFETCH(QString, created);
    TestVault vault;
    if (!stored.isEmpty()) karvel::SaveLanguage(vault.iniPath(), stored);
    // --debug is passed, yet the password must still not appear on standard error, which is
    // checked below.
    const CliResult r = runCli(
        vault,
        {QStringLiteral("--password-stdin"), QStringLiteral("--debug"), QStringLiteral("init")},
        "  Str0ng!Pass \nStr0ng!Pass\n");
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QFile::exists(vault.databasePath()));
    // The success message ends with the full database path, so this also confirms where the vault
    // was made.
    QVERIFY2(r.err.contains(created + vault.databasePath()), qPrintable(r.err));
    QVERIFY(!r.err.contains(QStringLiteral("Str0ng")));
    // The trimmed password is the key, and the standard shell reads the schema and the settings
    // row.
    int status = -1;
    const QString out = sqlcipherShell(vault.databasePath(), kPassword,
                                       QStringLiteral("select * from settings;"), &status);
    QCOMPARE(status, 0);
    // The shell separates columns with '|', so the last output line is the single settings row
    // with values 1, empty and 0.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')).last(), QStringLiteral("1||0"));

    // Never over an existing vault.
    const CliResult again =
        runCli(vault, {QStringLiteral("--password-stdin"), QStringLiteral("init")},
               "Str0ng!Pass\nStr0ng!Pass\n");
    // A second init over an existing vault fails with status 1 and exactly one line of error.
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(again.err.count(QLatin1Char('\n')), 1);
}

void TestCliInit::refusals_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("differ") << QByteArray("Str0ng!Pass\nStr0ng!Pasz\n")
                            << QStringLiteral("As palavras passe não são iguais");
    QTest::newRow("weak")
        << QByteArray("abcdefg1\nabcdefg1\n")
        << QStringLiteral(
               "A palavra chave tem que obedecer aos seguintes requisitos de segurança: "
               "mínimo de 8 posições e 3 dos seguintes: maiúsculas, minúsculas, numeros, simbolos");
    QTest::newRow("no confirmation")
        << QByteArray("Str0ng!Pass\n") << QStringLiteral("não há palavra-passe na entrada padrão");
}

void TestCliInit::refusals() {
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    TestVault vault;
    const CliResult r =
        runCli(vault, {QStringLiteral("--password-stdin"), QStringLiteral("init")}, input);
    QCOMPARE(r.exitCode, 1);
    // The whole error stream must be the message and one newline, with nothing else printed.
    QCOMPARE(r.err, message + QLatin1Char('\n'));
    // A refused init leaves no database file behind.
    QVERIFY(!QFile::exists(vault.databasePath()));
}

void TestCliInit::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Usage mistakes exit with 2, kept apart from the 1 of refused passwords; help exits 0 and
    // prints its usage on standard output.
    QTest::newRow("no command") << QStringList() << 2;
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 2;
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--verbose"), QStringLiteral("init")} << 2;
    QTest::newRow("init with an argument")
        << QStringList{QStringLiteral("init"), QStringLiteral("extra")} << 2;
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0;
    QTest::newRow("init help") << QStringList{QStringLiteral("init"), QStringLiteral("--help")}
                               << 0;
}

void TestCliInit::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    TestVault vault;
    const CliResult r = runCli(vault, args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(!QFile::exists(vault.databasePath()));
    if (exitCode == 0) QVERIFY(r.out.contains(QStringLiteral("usage: karvel-cli")));
}

QTEST_GUILESS_MAIN(TestCliInit)
#include "test_cli_init.moc"
