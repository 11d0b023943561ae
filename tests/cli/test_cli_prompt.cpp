// The password prompt of karvel-cli: echo comes back when the prompt is interrupted, and a
// password longer than the reader takes is refused, never cut.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "i18n/Language.h"
#include "store/Database.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// The longest password accepted; one byte more must be refused.
constexpr int kMaxPasswordBytes = 1024;

// A password of exactly `bytes` bytes that passes the strength rule.
QString longPassword(int bytes) {
    // "Aa1!" covers upper case, lower case, digit and symbol, so the 'x' padding keeps the
    // strength rule; longPassword(1024) is 4 + 1020 bytes, and bytes must be at least 4.
    return QStringLiteral("Aa1!") + QString(bytes - 4, QLatin1Char('x'));
}

// karvel-cli with a pseudo-terminal as its controlling terminal and standard streams.
class TerminalCli {
  public:
    TerminalCli(const TestVault& vault, const QStringList& args) {
        // The master end stays with the test; the slave end becomes the child's terminal and
        // standard streams.
        if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) qFatal("no pty");
        QList<QByteArray> argv = {qEnvironmentVariable("KARVEL_CLI").toLocal8Bit()};
        for (const QString& a : args) argv.append(a.toLocal8Bit());
        QList<QByteArray> env;
        const QProcessEnvironment e = vault.environment();
        for (const QString& key : e.keys()) env.append((key + '=' + e.value(key)).toLocal8Bit());
        // Arguments and environment are converted before fork, so the child only passes ready
        // pointers to execve; argv and env must stay alive until then.
        std::vector<char*> cargv, cenv;
        for (QByteArray& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (QByteArray& a : env) cenv.push_back(a.data());
        cenv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // A new session with the slave as controlling terminal lets a typed Ctrl-C reach the
            // child as SIGINT and lets it switch echo off and on.
            setsid();
            ioctl(slave_, TIOCSCTTY, 0);
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            execve(cargv[0], cargv.data(), cenv.data());
            // Status 127 if execve fails; _exit skips the parent's exit handlers.
            _exit(127);
        }
    }
    ~TerminalCli() {
        // Kills and reaps a child that finish never reaped, so no process outlives the check.
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
        close(master_);
        // The slave stays open in the parent, so echoOn can still read the terminal flags after
        // the child has ended.
        close(slave_);
    }

    // Reads what the program wrote until it contains text (or 60 s pass).
    bool waitFor(const QByteArray& text) {
        QElapsedTimer timer;
        timer.start();
        while (!output_.contains(text) && timer.elapsed() < 60000) drain();
        return output_.contains(text);
    }
    // Reads what is there within 100 ms.
    void drain() {
        pollfd p{master_, POLLIN, 0};
        // Waits up to 100 ms and reads at most 4096 bytes per call, so callers loop.
        if (poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) output_.append(buffer, n);
        }
    }
    bool echoOn() const {
        termios t{};
        tcgetattr(slave_, &t);
        // The prompt must clear ECHO on the terminal while reading and set it again afterwards.
        return t.c_lflag & ECHO;
    }
    // Waits up to 60 s for echo to be as wanted.
    bool waitForEcho(bool on) const {
        QElapsedTimer timer;
        timer.start();
        while (echoOn() != on && timer.elapsed() < 60000) QTest::qSleep(10);
        return echoOn() == on;
    }
    void type(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            // Writing to the master is typing at the terminal; a partial write is continued and an
            // error stops it.
            const ssize_t n = write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
    }
    // The wait status once the program ended (within 60 s), else -1.
    int finish() {
        QElapsedTimer timer;
        timer.start();
        // Output keeps being drained while waiting, so the child can keep writing to the terminal
        // until it ends.
        while (timer.elapsed() < 60000) {
            drain();
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                // pid_ -1 marks the child as reaped, so the destructor neither kills nor waits.
                pid_ = -1;
                return status_;
            }
        }
        return -1;
    }
    const QByteArray& output() const { return output_; }
    // Sends the signal straight to the child, not through the terminal.
    void signal(int number) const { kill(pid_, number); }

  private:
    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    int status_ = 0;
    QByteArray output_;
};

}  // namespace

class TestCliPrompt : public QObject {
    Q_OBJECT
  private slots:
    // Files it makes are owner-only and it never leaves a core file: checked on a running
    // karvel-cli that waits for its password.
    void startsWithUmask077AndNoCoreFile() {
        TestVault vault;
        Database db;
        vault.create(db);
        db.close();
        // Standard input stays open, so the program sits waiting for its password while /proc is
        // read.
        QProcess cli;
        cli.setProcessEnvironment(vault.environment());
        cli.start(qEnvironmentVariable("KARVEL_CLI"),
                  {QStringLiteral("--password-stdin"), QStringLiteral("list")});
        QVERIFY(cli.waitForStarted());
        const QString proc = QStringLiteral("/proc/%1/").arg(cli.processId());
        auto read = [&proc](const char* name) {
            QFile file(proc + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
        };
        QElapsedTimer timer;
        timer.start();
        // The umask is polled because it may be set only after start; 0077 leaves new files
        // readable by the owner only.
        while (!read("status").contains(QStringLiteral("Umask:\t0077")) && timer.elapsed() < 60000)
            QTest::qSleep(10);
        QVERIFY2(read("status").contains(QStringLiteral("Umask:\t0077")),
                 qPrintable(read("status")));
        // In the limits file the soft and hard core sizes must both be 0.
        const QRegularExpression core(QStringLiteral("Max core file size +0 +0 "));
        QVERIFY2(core.match(read("limits")).hasMatch(), qPrintable(read("limits")));
        // Closing standard input gives the waiting prompt end of file, so the program ends.
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(60000));
    }

    void interruptedPromptGivesEchoBack_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("typed");  // sent through the terminal instead, when given
        // Ctrl-C is typed as byte 0x03 so the terminal itself raises SIGINT; the other signals are
        // sent with kill.
        QTest::newRow("Ctrl-C") << SIGINT << QByteArray("\x03");
        QTest::newRow("hang-up") << SIGHUP << QByteArray();
        QTest::newRow("kill") << SIGTERM << QByteArray();
    }

    void interruptedPromptGivesEchoBack() {
        QFETCH(int, signal);
        QFETCH(QByteArray, typed);
        TestVault vault;
        Database db;
        vault.create(db);
        db.close();
        TerminalCli cli(vault, {QStringLiteral("list")});
        QVERIFY(cli.waitFor("Palavra-passe: "));
        // Echo must be off before anything is typed, so the half password reaches a live prompt.
        QVERIFY(cli.waitForEcho(false));
        cli.type("half a passw");
        if (typed.isEmpty())
            cli.signal(signal);
        else
            cli.type(typed);
        const int status = cli.finish();
        // The program must die from the same signal rather than exit, and the terminal must have
        // echo back on.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), signal);
        QVERIFY(cli.echoOn());
    }

    void tooLongPasswordIsRefused_data() {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("accepted");
        // Each length is tried through the terminal prompt and through --password-stdin.
        for (const bool terminal : {false, true}) {
            const char* source = terminal ? "terminal" : "stdin";
            QTest::addRow("%s, at the limit", source) << terminal << kMaxPasswordBytes << true;
            QTest::addRow("%s, one byte more", source)
                << terminal << kMaxPasswordBytes + 1 << false;
            QTest::addRow("%s, far more", source) << terminal << 3000 << false;
        }
    }

    void tooLongPasswordIsRefused() {
        QFETCH(bool, terminal);
        QFETCH(int, bytes);
        QFETCH(bool, accepted);
        TestVault vault;
        Database db;
        // The vault is keyed by the password itself, so that its whole length matters.
        vault.create(db, longPassword(bytes));
        SaveLanguage(vault.iniPath(), QStringLiteral("EN"));  // the prompt and refusal in English
        // One known row, so an accepted password shows up as "alpha" in the listing.
        db.exec(QStringLiteral("INSERT INTO vault (guid, description) VALUES ('{A}', 'alpha')"));
        db.close();
        // The newline ends the line, so one byte over the limit makes a 1026-byte line.
        const QByteArray line = longPassword(bytes).toUtf8() + '\n';
        int exitCode = -1;
        QString output;  // standard output and error together
        if (terminal) {
            TerminalCli cli(vault, {QStringLiteral("list")});
            QVERIFY(cli.waitFor("Password: "));
            QVERIFY(cli.waitForEcho(false));
            cli.type(line);
            const int status = cli.finish();
            QVERIFY(WIFEXITED(status));
            exitCode = WEXITSTATUS(status);
            output = QString::fromUtf8(cli.output());
        } else {
            const CliResult r =
                runCli(vault, {QStringLiteral("--password-stdin"), QStringLiteral("list")}, line);
            exitCode = r.exitCode;
            output = r.out + r.err;
        }
        if (accepted) {
            QCOMPARE(exitCode, 0);
            QVERIFY2(output.contains(QStringLiteral("alpha")), qPrintable(output.right(300)));
        } else {
            // A refusal exits 1 with the English message naming the 1024-byte limit; a cut
            // password would instead fail to open the vault.
            QCOMPARE(exitCode, 1);
            QVERIFY2(
                output.contains(QStringLiteral("The password is too long: at most 1024 bytes")),
                qPrintable(output.right(300)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliPrompt)
#include "test_cli_prompt.moc"
