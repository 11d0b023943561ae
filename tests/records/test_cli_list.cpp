// karvel-cli list: the window's list query from a terminal.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QTest>

#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "tests/cli/CliRunner.h"
#include "tests/records/RecordsFixture.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Bytes and exit status of one run; exitCode stays -1 unless the process ended normally (see the
// exit-status check below), so a crash shows as -1 and not as a code.
struct TerminalRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs karvel-cli with standard output and/or standard error on a pseudo-terminal (in raw mode, so
// the bytes arrive as written), the other streams on pipes.
TerminalRun runOnTerminal(const TestVault& vault, const QStringList& args, const QByteArray& input,
                          bool outOnTerminal, bool errOnTerminal) {
    // Both ends of the pseudo-terminal. The parent keeps master for reading and closes its own
    // slave right after start, so once the child exits no process still holds the slave end.
    int master = -1;
    int slave = -1;
    // cfmakeraw turns off output processing as well as echo, so a "\n" written by the child is not
    // turned into "\r\n" and the terminal bytes can be compared exactly with the expected text.
    termios raw{};
    cfmakeraw(&raw);
    // Without a pseudo-terminal no row of this kind can run, so qFatal stops the whole run instead
    // of failing one row.
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) qFatal("no pseudo-terminal");
    QProcess cli;
    cli.setProcessEnvironment(vault.environment());
    // This lambda runs in the child after the fork and before the exec, so it captures the
    // descriptor and flags by value. dup2 puts the slave end on the chosen standard streams, and
    // the original slave descriptor is then closed so only those copies stay open. Any stream not
    // redirected here stays on the QProcess pipe.
    cli.setChildProcessModifier([slave, outOnTerminal, errOnTerminal] {
        if (outOnTerminal) ::dup2(slave, STDOUT_FILENO);
        if (errOnTerminal) ::dup2(slave, STDERR_FILENO);
        ::close(slave);
    });
    // The program path comes from the KARVEL_CLI environment variable; if it is unset, the program
    // name is empty and the waitForStarted check below stops the run.
    cli.start(qEnvironmentVariable("KARVEL_CLI"), args);
    ::close(slave);
    if (!cli.waitForStarted()) qFatal("karvel-cli did not start");
    // The input (the password line) goes to standard input, and the channel is closed so a reader
    // that waits for end of input gets it.
    cli.write(input);
    cli.closeWriteChannel();
    // The wait is capped at 60000 ms; the exit status read further down decides what the run
    // reports.
    cli.waitForFinished(60000);
    // The child has gone, so the terminal holds all it wrote; then reading it fails.
    QByteArray terminal;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The master is non-blocking (set just above), so the loop drains what the child left and
    // stops at the first read that returns 0 or fails, instead of waiting for more. Reads are done
    // in chunks of this size.
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) terminal.append(buffer, n);
    ::close(master);
    TerminalRun run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    // A stream sent to the terminal takes the terminal's bytes, and a stream left on a pipe takes
    // that pipe. If both were on the terminal, out and err would each hold the same mixed bytes,
    // so every row puts at most one stream there.
    run.out = outOnTerminal ? terminal : cli.readAllStandardOutput();
    run.err = errOnTerminal ? terminal : cli.readAllStandardError();
    return run;
}

// A description of printable text mixed with control characters (ESC, BEL, the C1 character
// U+009B) and a tab. It is stored in the hostile vault and also used to build the expected raw
// bytes for a pipe.
const QString kHostile = QStringLiteral("Banco \x1b]0;owned\x07 \x1b[2J \u009b31m end\ttab");

}  // namespace

// The three vaults are built once in initTestCase and shared by every row. Each row starts
// karvel-cli as its own process, so rows do not share any state in the command.
class TestCliList : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void lists_data();
    void lists();
    void refusals_data();
    void refusals();
    void folds_data();
    void folds();
    void controlsReachNoTerminal_data();
    void controlsReachNoTerminal();
    void sameBytesAsWholeList_data();
    void sameBytesAsWholeList();

  private:
    // Four records, one of them deleted: the base for lists and refusals.
    std::unique_ptr<TestVault> vault_;
    // Accent, case and ligature variants of the same words, for search folding and sort order.
    std::unique_ptr<TestVault> folds_;
    // Holds only the record with control characters, used by the terminal rows.
    std::unique_ptr<TestVault> hostile_;
};

void TestCliList::initTestCase() {
    vault_ = std::make_unique<TestVault>();
    // Record {4} has deleted = 1, so only --deleted lists it. Record {3} has a description
    // starting with "--" to test option parsing, and a value1 that looks like SQL.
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

    folds_ = std::make_unique<TestVault>();
    // Two records share the description "angela plain" ({02} and {13}), so their place in the list
    // shows that ties are broken by guid. Record {04} matches "angela" only through its notes.
    makeVault(*folds_,
              {{.guid = QStringLiteral("{01}"), .description = QStringLiteral("Ângela Marques")},
               {.guid = QStringLiteral("{02}"), .description = QStringLiteral("angela plain")},
               {.guid = QStringLiteral("{03}"), .description = QStringLiteral("ÂNGELA CAPS")},
               {.guid = QStringLiteral("{04}"),
                .description = QStringLiteral("Partilhas"),
                .notes = QStringLiteral("Shared with Ângela")},
               {.guid = QStringLiteral("{05}"), .description = QStringLiteral("niño")},
               {.guid = QStringLiteral("{06}"), .description = QStringLiteral("nino plain")},
               {.guid = QStringLiteral("{07}"), .description = QStringLiteral("Évora")},
               {.guid = QStringLiteral("{08}"),
                .description = QStringLiteral("Ônibus"),
                .value1 = QStringLiteral("ÚLTIMO")},
               {.guid = QStringLiteral("{09}"), .description = QStringLiteral("abacate")},
               {.guid = QStringLiteral("{10}"), .description = QStringLiteral("Ábaco")},
               {.guid = QStringLiteral("{11}"),
                .description = QStringLiteral("Zebra"),
                .value2 = QStringLiteral("riscas")},
               {.guid = QStringLiteral("{12}"), .description = QStringLiteral("ﬁnanças")},
               {.guid = QStringLiteral("{13}"), .description = QStringLiteral("angela plain")}});
    // A peer may send a description that would drive a terminal.
    hostile_ = std::make_unique<TestVault>();
    makeVault(*hostile_, {{.guid = QStringLiteral("{H}"), .description = kHostile}});

    // Peers may send NULL texts; a NULL counts as empty and hides nothing else.
    Database db;
    // makeVault has already closed folds_, so it is opened again here to write NULLs straight into
    // record {11}. Its description "Zebra" and its value2 "riscas" must still be found by the
    // "zebra riscas" row.
    db.setConnection(folds_->databasePath(), kPassword);
    db.exec(
        QStringLiteral("update vault set notes = NULL, field1_value = NULL where guid = '{11}'"));
    db.close();
}

void TestCliList::lists_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    // Sorted by folded description: "--opcao" < "accao" < "joao", because '-' sorts before
    // letters. The deleted "antigo" is left out.
    QTest::newRow("all, in list order")
        << QStringList{} << QStringLiteral("--opção\nacção\nJoão\n");
    // SILVA appears only in the notes of {1} and "joao" only in its description folded, so both
    // words must match, each possibly in a different column.
    QTest::newRow("words joined, every one needed")
        << QStringList{"joao", "SILVA"} << QStringLiteral("João\n");
    QTest::newRow("accents") << QStringList{"ACÇÃO"} << QStringLiteral("acção\n");
    // The search is case-free, but --category matches exactly: "bank" finds {2} and not the "Bank"
    // of {1}.
    QTest::newRow("exact category")
        << QStringList{"--category", "bank"} << QStringLiteral("acção\n");
    QTest::newRow("type") << QStringList{"--type", "Web"} << QStringLiteral("acção\n");
    QTest::newRow("deleted") << QStringList{"--deleted"} << QStringLiteral("antigo\n");
    // With --guids, each line starts with the guid and a tab.
    QTest::newRow("guids") << QStringList{"--guids", "joao"} << QStringLiteral("{1}\tJoão\n");
    // "--" ends the options, so "--op" is a search word and matches "--opção".
    QTest::newRow("words after --") << QStringList{"--", "--op"} << QStringLiteral("--opção\n");
    // A quote and an SQL word are matched as plain text against the value1 of {3}.
    QTest::newRow("hostile words") << QStringList{"x';", "DROP"} << QStringLiteral("--opção\n");
    // No match still exits 0, with empty output.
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
    // A wrong password exits with 1, and command-line errors exit with 2. The two command-line
    // rows send the password without a newline.
    QTest::newRow("wrong password") << QStringList{} << QByteArray("Wr0ng!Pass\n") << 1
                                    << QStringLiteral("Palavra chave incorreta");
    QTest::newRow("unknown option") << QStringList{"--colour"} << kPassword.toUtf8() << 2
                                    << QStringLiteral("opção desconhecida --colour");
    QTest::newRow("option without value") << QStringList{"--category"} << kPassword.toUtf8() << 2
                                          << QStringLiteral("--category precisa de um valor");
}

void TestCliList::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const CliResult r = runCli(*vault_, QStringList{"--password-stdin", "list"} + args, input);
    QCOMPARE(r.exitCode, exitCode);
    // Only the start of standard error is compared, so text after the message is not checked.
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void TestCliList::folds_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("guids");
    // Any spelling of "angela" gives this order. The folded descriptions sort "angela caps" ({03})
    // < "angela marques" ({01}) < "angela plain" ({02}, then {13} by guid), then {04}, whose
    // folded description "partilhas" comes last.
    const QStringList angela = {"{03}", "{01}", "{02}", "{13}", "{04}"};
    QTest::newRow("no search: folded description, then guid")
        << QStringList{} << QStringList{"{09}", "{10}", "{03}", "{01}", "{02}", "{13}", "{07}",
                                        "{12}", "{05}", "{06}", "{08}", "{04}", "{11}"};
    QTest::newRow("angela") << QStringList{"angela"} << angela;
    QTest::newRow("Ângela") << QStringList{"Ângela"} << angela;
    QTest::newRow("ângela") << QStringList{"ângela"} << angela;
    QTest::newRow("ÂNGELA") << QStringList{"ÂNGELA"} << angela;
    // "%" keeps its LIKE meaning of any run of characters, and "_" stands for exactly one
    // character.
    QTest::newRow("percent keeps its meaning") << QStringList{"ang%la"} << angela;
    QTest::newRow("underscore is one letter") << QStringList{"_ngela"} << angela;
    // Both the plain word and the accented one find niño and nino plain, because both sides are
    // folded.
    QTest::newRow("NINO") << QStringList{"NINO"} << QStringList{"{05}", "{06}"};
    QTest::newRow("niño") << QStringList{"niño"} << QStringList{"{05}", "{06}"};
    QTest::newRow("evora") << QStringList{"evora"} << QStringList{"{07}"};
    // Each word is in a different column of {08}: "onibus" in the description and "ultimo" in
    // value1.
    QTest::newRow("two columns, two words")
        << QStringList{"ultimo", "onibus"} << QStringList{"{08}"};
    // The "ﬁ" ligature folds to "fi", so FINANÇAS finds {12}.
    QTest::newRow("compatibility ligature") << QStringList{"FINANÇAS"} << QStringList{"{12}"};
    QTest::newRow("a record with NULL texts") << QStringList{"zebra riscas"} << QStringList{"{11}"};
    // Quotes are not removed, so "\"angela\"" matches nothing.
    QTest::newRow("quotes are part of the word") << QStringList{"\"angela\""} << QStringList{};
    // The word spans the end of the description and the start of value1 of {08}. This shows the
    // searched text joins the columns with nothing between them.
    QTest::newRow("a word across two columns") << QStringList{"ÔNIBUSÚLT"} << QStringList{"{08}"};
}

void TestCliList::folds() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, guids);
    // "--guids" and "--" are always passed, so every word, even one starting with "--", is a
    // search word. Each line then starts with a guid.
    const CliResult r =
        runCli(*folds_, QStringList{"--password-stdin", "list", "--guids", "--"} + args,
               kPassword.toUtf8() + '\n');
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QStringList listed;
    // SkipEmptyParts drops the empty piece after the last newline, so empty output gives an empty
    // list. Order matters in the comparison.
    for (const QString& line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        listed.append(line.section(QLatin1Char('\t'), 0, 0));
    QCOMPARE(listed, guids);
}

// On a terminal, control characters (tab aside) show as escapes, on whichever stream is one; a
// pipe gets the stored bytes as they are.
void TestCliList::controlsReachNoTerminal_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("outOnTerminal");
    QTest::addColumn<bool>("errOnTerminal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QByteArray escaped = "Banco \\x1b]0;owned\\x07 \\x1b[2J \\u009b31m end\ttab\n";
    QTest::newRow("standard output a terminal")
        << QStringList{"--password-stdin", "list"} << true << false << 0 << escaped << QByteArray();
    // Here the terminal is standard error, which stays empty because the run succeeds. Standard
    // output is a pipe and gets the raw UTF-8 of kHostile.
    QTest::newRow("standard output a pipe: the bytes as stored")
        << QStringList{"--password-stdin", "list"} << false << true << 0 << kHostile.toUtf8() + '\n'
        << QByteArray();
    QTest::newRow("standard error a terminal")
        << QStringList{"--password-stdin", "list", "--\x1b[2J"} << false << true << 2
        << QByteArray() << QByteArray("opção desconhecida --\\x1b[2J\n");
    QTest::newRow("standard error a pipe")
        << QStringList{"--password-stdin", "list", "--\x1b[2J"} << true << false << 2
        << QByteArray() << QByteArray("opção desconhecida --\x1b[2J\n");
}

void TestCliList::controlsReachNoTerminal() {
    QFETCH(QStringList, args);
    QFETCH(bool, outOnTerminal);
    QFETCH(bool, errOnTerminal);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    const TerminalRun r =
        runOnTerminal(*hostile_, args, kPassword.toUtf8() + '\n', outOnTerminal, errOnTerminal);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    QCOMPARE(r.err, err);
}

// Read as it streams, the list writes to a pipe the very bytes that the whole-result list of the
// window's record cursor gives, line by line.
void TestCliList::sameBytesAsWholeList_data() {
    // Each row gives the command-line words and the same request as RecordListQuery options. The
    // search is the words joined by one space.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("search");
    QTest::addColumn<std::optional<QString>>("category");
    QTest::addColumn<std::optional<QString>>("type");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("guids");
    const std::optional<QString> any;
    QTest::newRow("all") << QStringList{} << QString() << any << any << false << false;
    QTest::newRow("all, with guids")
        << QStringList{"--guids"} << QString() << any << any << false << true;
    QTest::newRow("a word through the index")
        << QStringList{"ângela"} << QStringLiteral("ângela") << any << any << false << false;
    QTest::newRow("two words, guids")
        << QStringList{"--guids", "zebra", "RISCAS"} << QStringLiteral("zebra RISCAS") << any << any
        << false << true;
    // A two-letter word, which the row name ties to the exact search path and not to the index.
    // The test compares only the bytes.
    QTest::newRow("a short word, exact path")
        << QStringList{"ni"} << QStringLiteral("ni") << any << any << false << false;
    QTest::newRow("wildcards") << QStringList{"a%o"} << QStringLiteral("a%o") << any << any << false
                               << false;
    // The category is given as "Bank", so on vault_ the exact match finds {1} only.
    QTest::newRow("category") << QStringList{"--category", "Bank"} << QString()
                              << std::optional<QString>(QStringLiteral("Bank")) << any << false
                              << false;
    QTest::newRow("type and word")
        << QStringList{"--type", "Web", "acção"} << QStringLiteral("acção") << any
        << std::optional<QString>(QStringLiteral("Web")) << false << false;
    QTest::newRow("deleted, guids")
        << QStringList{"--deleted", "--guids"} << QString() << any << any << true << true;
    QTest::newRow("nothing") << QStringList{"zzzz"} << QStringLiteral("zzzz") << any << any << false
                             << false;
}

void TestCliList::sameBytesAsWholeList() {
    QFETCH(QStringList, args);
    QFETCH(QString, search);
    QFETCH(std::optional<QString>, category);
    QFETCH(std::optional<QString>, type);
    QFETCH(bool, deleted);
    QFETCH(bool, guids);
    // Every row is checked on both vaults, so a row with no hits in one vault still compares its
    // output there.
    for (TestVault* vault : {vault_.get(), folds_.get()}) {
        Database db;
        db.setConnection(vault->databasePath(), kPassword);
        RecordCursor cursor(db);
        // The expected output is built in this process from the window's RecordCursor and the same
        // list query. The connection is closed before the command runs.
        cursor.open(buildRecordListQuery(
            {.searchText = search, .category = category, .type = type, .showDeleted = deleted}));
        QByteArray expected;
        for (int row = 0; row < cursor.rowCount(); ++row) {
            // Each line is the optional guid and tab, then the description and a newline: the same
            // format the command writes to a pipe.
            if (guids) expected += cursor.text(row, QStringLiteral("guid")).toUtf8() + '\t';
            expected += cursor.text(row, QStringLiteral("description")).toUtf8() + '\n';
        }
        db.close();
        // Both streams are on pipes (false, false), so the pseudo-terminal is opened but the child
        // writes nothing to it, and the bytes are read just as the command streams them.
        const TerminalRun r = runOnTerminal(*vault, QStringList{"--password-stdin", "list"} + args,
                                            kPassword.toUtf8() + '\n', false, false);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out, expected);
    }
}

// A GUI-less main, since these tests drive only processes and the store.
QTEST_GUILESS_MAIN(TestCliList)
#include "test_cli_list.moc"
