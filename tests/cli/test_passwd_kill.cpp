// A password change killed at any moment (kill -9) is undone or finished when karvel-cli starts
// again: the vault opens with exactly one of the two passwords and holds every record, no "tmp_"
// file stays, and a parked "old_" copy goes at the first successful login.
//
// The kill points are system calls of the change (strace injects SIGKILL at the entry of the
// chosen call, so the call never runs); a first, untouched run under strace numbers the calls.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "passwords/MasterPasswordChange.h"
#include "store/Database.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

const QString kNew = QStringLiteral("N3w'Pass\"word");
const QString kTraced = QStringLiteral("openat,rename,renameat,renameat2,unlink,unlinkat");

// One system call of the child's main thread, as strace printed it.
struct Call {
    QString name;
    int number = 0;  // its count among the calls of that name, from 1
    QString text;
};

// A vault of a few records, the same for every run.
void fillVault(const TestVault& vault) {
    Database db;
    vault.create(db);
    for (int i = 0; i < 40; ++i) {
        db.exec(
            QStringLiteral("INSERT INTO vault (guid, description, field2_value, deleted) "
                           "VALUES (?, ?, ?, ?)"),
            {QStringLiteral("{G%1}").arg(i, 3, 10, QLatin1Char('0')),
             QStringLiteral("record %1").arg(i), QStringLiteral("secret %1").arg(i), i % 7 == 0});
    }
    db.close();
}

struct Run {
    bool killed = false;
    QList<Call> calls;
};

// karvel-cli passwd under strace; inject is empty for the run that only numbers the calls.
Run passwdUnderStrace(const TestVault& vault, const QString& inject) {
    const QString log = QDir(vault.home()).filePath(QStringLiteral("strace.log"));
    QStringList args = {QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                        QStringLiteral("trace=") + kTraced};
    if (!inject.isEmpty()) args << QStringLiteral("-e") << inject;
    args << qEnvironmentVariable("KARVEL_CLI") << QStringLiteral("--vault") << vault.databasePath()
         << QStringLiteral("--password-stdin") << QStringLiteral("passwd");
    QProcess strace;
    QProcessEnvironment env = vault.environment();
    // Under a tracer the leak checker cannot stop the threads it inspects.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    strace.setProcessEnvironment(env);
    strace.start(QStringLiteral("strace"), args);
    if (!strace.waitForStarted()) qFatal("strace did not start");
    strace.write(
        (kPassword + QLatin1Char('\n') + kNew + QLatin1Char('\n') + kNew + QLatin1Char('\n'))
            .toUtf8());
    strace.closeWriteChannel();
    strace.waitForFinished(120000);

    Run run;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) return run;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QRegularExpression call(QStringLiteral("^(\\d+) +(\\w+)\\((.*)$"));
    QString mainPid;
    QHash<QString, int> counts;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("+++ killed by SIGKILL"))) run.killed = true;
        const QRegularExpressionMatch m = call.match(line);
        if (!m.hasMatch()) continue;
        if (mainPid.isEmpty()) mainPid = m.captured(1);
        if (m.captured(1) != mainPid) continue;
        const QString name = m.captured(2);
        run.calls.append({name, ++counts[name], m.captured(3)});
    }
    QFile::remove(log);
    return run;
}

int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

CliResult listWith(const TestVault& vault, const QString& password) {
    return runCli(
        vault,
        {QStringLiteral("--vault"), vault.databasePath(), QStringLiteral("--password-stdin"),
         QStringLiteral("list"), QStringLiteral("--guids")},
        (password + QLatin1Char('\n')).toUtf8());
}

}  // namespace

class TestPasswdKill : public QObject {
    Q_OBJECT

    QList<Call> calls_;  // of a change that was left alone
    QString expectedList_;

    // The first call after position `after` whose name is one of names and whose text matches.
    int find(const QStringList& names, const QString& pattern, int after = -1) const {
        const QRegularExpression re(pattern);
        for (int i = after + 1; i < calls_.size(); ++i) {
            if (names.contains(calls_.at(i).name) && re.match(calls_.at(i).text).hasMatch())
                return i;
        }
        return -1;
    }
    int findLast(const QStringList& names, const QString& pattern, int before) const {
        const QRegularExpression re(pattern);
        for (int i = before - 1; i >= 0; --i) {
            if (names.contains(calls_.at(i).name) && re.match(calls_.at(i).text).hasMatch())
                return i;
        }
        return -1;
    }

  private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            QSKIP("strace is not installed (scripts/setup.sh installs it)");
        TestVault vault;
        fillVault(vault);
        const CliResult before = listWith(vault, kPassword);
        QCOMPARE(before.exitCode, 0);
        expectedList_ = before.out;
        QVERIFY(expectedList_.count(QLatin1Char('\n')) >= 34);
        const Run run = passwdUnderStrace(vault, QString());
        QVERIFY(!run.killed);
        calls_ = run.calls;
        QCOMPARE(listWith(vault, kNew).out, expectedList_);
    }

    void killedChangeIsUndoneOrFinished_data() {
        QTest::addColumn<int>("call");           // index into calls_, -1: not killed
        QTest::addColumn<bool>("newPassword");   // which password opens the vault afterwards
        QTest::addColumn<bool>("vaultMissing");  // the state the kill left, before the start
        QTest::addColumn<int>("parked");         // old_ files that wait for a successful login

        const QStringList open = {QStringLiteral("openat")};
        const QStringList rename = {QStringLiteral("rename"), QStringLiteral("renameat"),
                                    QStringLiteral("renameat2")};
        const QStringList unlink = {QStringLiteral("unlink"), QStringLiteral("unlinkat")};
        const QString tmp = QStringLiteral("/tmp_[0-9a-z]{16}_karvel\\.db\"");
        const QString vaultFile = QStringLiteral("/Documents/karvel\\.db\"");
        const int park = find(rename, QStringLiteral("/Documents/karvel\\.db\".*/old_"));
        const int place = find(rename, tmp + QStringLiteral(".*/Documents/karvel\\.db\""));
        QVERIFY(park > 0 && place > park);

        QTest::newRow("creating the new file")
            << find(open, tmp + QStringLiteral(".*O_EXCL")) << false << false << 0;
        QTest::newRow("attaching the new file to copy into it")
            << findLast(open, tmp, park) << false << false << 0;
        QTest::newRow("copying, with the new file's journal open")
            << findLast(open, QStringLiteral("/tmp_[0-9a-z]{16}_karvel\\.db-journal\""), park)
            << false << false << 0;
        QTest::newRow("parking the old file") << park << false << false << 0;
        QTest::newRow("moving the new file into place") << place << false << true << 0;
        QTest::newRow("proving the new file") << find(open, vaultFile, place) << true << false << 1;
        QTest::newRow("removing the parked file")
            << find(unlink, QStringLiteral("/old_[0-9a-z]{16}_karvel\\.db\""), place) << true
            << false << 1;
        QTest::newRow("not killed") << -1 << true << false << 0;
    }

    void killedChangeIsUndoneOrFinished() {
        QFETCH(int, call);
        QFETCH(bool, newPassword);
        QFETCH(bool, vaultMissing);
        QFETCH(int, parked);
        QVERIFY(call >= -1 && call < calls_.size());

        TestVault vault;
        fillVault(vault);
        const QString work = passwordWorkFolder(vault.documents());
        if (call >= 0) {
            const Call& at = calls_.at(call);
            const Run run = passwdUnderStrace(
                vault,
                QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(at.name).arg(at.number));
            QVERIFY2(run.killed, qPrintable(at.name + QLatin1Char('(') + at.text));
            QCOMPARE(!QFile::exists(vault.databasePath()), vaultMissing);
        } else {
            QVERIFY(!passwdUnderStrace(vault, QString()).killed);
        }
        const QString right = newPassword ? kNew : kPassword;
        const QString wrong = newPassword ? kPassword : kNew;

        // Starting again: the wrong one of the two passwords is refused and removes nothing.
        const CliResult refused = listWith(vault, wrong);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(passwordWorkFiles(work, QStringLiteral("tmp_"), vault.databasePath()).isEmpty());
        QCOMPARE(passwordWorkFiles(work, QStringLiteral("old_"), vault.databasePath()).size(),
                 parked);

        const CliResult listed = listWith(vault, right);
        QCOMPARE(listed.exitCode, 0);
        QCOMPARE(listed.out, expectedList_);
        QVERIFY(QDir(work).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(modeOf(vault.databasePath()), 0600);
        if (QFileInfo::exists(work)) QCOMPARE(modeOf(work), 0700);
    }
};

QTEST_GUILESS_MAIN(TestPasswdKill)
#include "test_passwd_kill.moc"
