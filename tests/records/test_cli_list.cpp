// karvel-cli list: the window's list query from a terminal.
#include <QTest>

#include "tests/cli/CliRunner.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

class TestCliList : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void lists_data();
    void lists();
    void refusals_data();
    void refusals();

  private:
    std::unique_ptr<TestVault> vault_;
};

void TestCliList::initTestCase() {
    vault_ = std::make_unique<TestVault>();
    makeVault(
        *vault_,
        {{.guid = QStringLiteral("{1}"),
          .description = QStringLiteral("João"),
          .category = QStringLiteral("Bank"),
          .notes = QStringLiteral("Silva")},
         {.guid = QStringLiteral("{2}"),
          .description = QStringLiteral("acção"),
          .category = QStringLiteral("bank"),
          .type = QStringLiteral("Web")},
         {.guid = QStringLiteral("{3}"),
          .description = QStringLiteral("--opção"),
          .value1 = QStringLiteral("x'; DROP")},
         {.guid = QStringLiteral("{4}"), .description = QStringLiteral("antigo"), .deleted = 1}});
}

void TestCliList::lists_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::newRow("all, in list order")
        << QStringList{} << QStringLiteral("--opção\nacção\nJoão\n");
    QTest::newRow("words joined, every one needed")
        << QStringList{"joao", "SILVA"} << QStringLiteral("João\n");
    QTest::newRow("accents") << QStringList{"ACÇÃO"} << QStringLiteral("acção\n");
    QTest::newRow("exact category")
        << QStringList{"--category", "bank"} << QStringLiteral("acção\n");
    QTest::newRow("type") << QStringList{"--type", "Web"} << QStringLiteral("acção\n");
    QTest::newRow("deleted") << QStringList{"--deleted"} << QStringLiteral("antigo\n");
    QTest::newRow("guids") << QStringList{"--guids", "joao"} << QStringLiteral("{1}\tJoão\n");
    QTest::newRow("words after --") << QStringList{"--", "--op"} << QStringLiteral("--opção\n");
    QTest::newRow("hostile words") << QStringList{"x';", "DROP"} << QStringLiteral("--opção\n");
    QTest::newRow("nothing found") << QStringList{"zzz"} << QString();
}

void TestCliList::lists() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const CliResult r =
        runCli(*vault_, QStringList{"--password-stdin", "list"} + args, kPassword.toUtf8() + '\n');
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, out);
}

void TestCliList::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::newRow("wrong password") << QStringList{} << QByteArray("Wr0ng!Pass\n") << 1
                                    << QStringLiteral("Palavra chave incorreta");
    QTest::newRow("unknown option") << QStringList{"--colour"} << kPassword.toUtf8() << 2
                                    << QStringLiteral("unknown option --colour");
    QTest::newRow("option without value") << QStringList{"--category"} << kPassword.toUtf8() << 2
                                          << QStringLiteral("--category needs a value");
}

void TestCliList::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const CliResult r = runCli(*vault_, QStringList{"--password-stdin", "list"} + args, input);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

QTEST_GUILESS_MAIN(TestCliList)
#include "test_cli_list.moc"
