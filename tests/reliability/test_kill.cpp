// Kills karvel-cli with SIGKILL at points spread over each long operation and checks that the
// vault then opens with its password, passes the integrity check and holds either the whole state
// before or the whole state after the operation; for a sync, every record is either merged or
// not, never half. KARVEL_KILL_POINTS sets the number of kill points per operation.
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <functional>

#include "i18n/Language.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "sync/SyncServer.h"
#include "tests/support/TestVault.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::test;

namespace {

const QByteArray kPasswordLine = kPassword.toUtf8() + "\n";

int killPoints() {
    const int wanted = qEnvironmentVariableIntValue("KARVEL_KILL_POINTS");
    return wanted > 0 ? wanted : 8;
}

// ---- vault contents ------------------------------------------------------------------------

// Adds count records "<prefix>-<i>" in one transaction; notes vary in length, a few are deleted.
void addRecords(Database& db, const QString& prefix, int count, const QString& updatedAt,
                int deletedEvery = 0) {
    Database::Session s = db.session();
    s.exec(QStringLiteral("BEGIN"));
    Statement insert = s.prepare(QStringLiteral(
        "INSERT INTO vault (guid, category, description, field1_value, "
        "field2_value, notes, deleted, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        const QString guid = QStringLiteral("{%1-%2}").arg(prefix).arg(i, 5, 10, QLatin1Char('0'));
        insert.bindAll({guid, QStringLiteral("Categoria %1").arg(i % 7),
                        QStringLiteral("Conta %1 de %2 çã").arg(i).arg(prefix),
                        QStringLiteral("user%1@example.org").arg(i),
                        QStringLiteral("pw-%1-%2").arg(prefix).arg(i),
                        QString(100 + (i * 37) % 400, QLatin1Char('a' + i % 26)),
                        deletedEvery > 0 && i % deletedEvery == 0, updatedAt});
        insert.run();
        insert.reset();
    }
    s.exec(QStringLiteral("COMMIT"));
}

// A new vault in home holding count records "<prefix>-<i>"; returns its path, with the
// connection closed.
QString vaultWith(const TestVault& home, const QString& prefix, int count,
                  const QString& updatedAt = QStringLiteral("2024-01-01 00:00:00"),
                  int deletedEvery = 0) {
    Database db;
    home.create(db);
    addRecords(db, prefix, count, updatedAt, deletedEvery);
    db.close();
    return home.databasePath();
}

// A vault's records as texts: by guid, and as one sorted list. Columns in `ignored` are left out
// (those that differ between two runs of the same operation: new guids, time stamps of now).
struct VaultRecords {
    QString failure;  // empty when the vault opened and passed the integrity check
    QMap<QString, QString> byGuid;
    QStringList sorted;
};

VaultRecords readVault(const QString& path, const QStringList& ignored) {
    VaultRecords records;
    Database db;
    db.setConnection(path, kPassword);
    try {
        const QString check =
            db.query(QStringLiteral("PRAGMA integrity_check")).rows.value(0).value(0).toString();
        if (check != QLatin1String("ok")) {
            records.failure = QStringLiteral("integrity check: ") + check;
            return records;
        }
        const ResultSet rows = db.query(QStringLiteral("SELECT * FROM vault"));
        const int guid = rows.columnIndex(QStringLiteral("guid"));
        for (const Row& row : rows.rows) {
            QStringList texts;
            for (int c = 0; c < row.size(); ++c) {
                if (!ignored.contains(rows.columns.at(c)))
                    texts.append(row.at(c).isNull() ? QStringLiteral("<null>")
                                                    : row.at(c).toString());
            }
            const QString text = texts.join(QLatin1Char('|'));
            records.byGuid.insert(row.at(guid).toString(), text);
            records.sorted.append(text);
        }
        records.sorted.sort();
    } catch (const Error& e) {
        records.failure = QStringLiteral("does not open: ") + e.message();
    }
    return records;
}

void copyVault(const QString& from, const QString& to) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(to + QLatin1String(suffix));
    if (!QFile::copy(from, to)) qFatal("cannot copy %s", qPrintable(from));
}

// ---- the child -----------------------------------------------------------------------------

// One karvel-cli run on a test home, with the master password on standard input.
class Child {
  public:
    Child(const TestVault& home, const QStringList& args) {
        QProcessEnvironment env = home.environment();
        // A killed child never reaches the leak check; in a finished one it would only blur
        // where the operation ends.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process_.setProcessEnvironment(env);
        process_.start(qEnvironmentVariable("KARVEL_CLI"),
                       QStringList{QStringLiteral("--password-stdin")} + args);
        if (!process_.waitForStarted()) qFatal("karvel-cli did not start");
        // The start of the process costs more than most operations and varies with the load;
        // the count of processor time starts when the child waits for its password.
        QDeadlineTimer deadline(120000);
        for (qint64 last = -1; !deadline.hasExpired() && running();) {
            process_.waitForFinished(20);
            const qint64 now = readTicks();
            if (now == last && state_ == 'S') break;
            last = now;
        }
        base_ = readTicks();
        process_.write(kPasswordLine);
        process_.closeWriteChannel();
    }
    ~Child() { kill(); }

    bool running() const { return process_.state() != QProcess::NotRunning; }
    // The processor time the child has used since it was given its password, in clock ticks:
    // unlike the time on the clock, it hardly depends on how busy the machine is.
    qint64 cpuTicks() { return readTicks() - base_; }
    // Lets the child run for up to ms while its output is collected.
    void run(int ms) {
        if (running()) process_.waitForFinished(ms);
        collect();
    }
    // Runs to the end and returns the exit status (-1 when it did not end normally), keeping
    // track of the processor time.
    int finishCounting() {
        while (running()) {
            cpuTicks();
            run(1);
        }
        return finish();
    }
    // Complete lines of standard error so far that start with one of the prefixes.
    int progress(const QByteArrayList& prefixes) {
        collect();
        const qsizetype end = err_.lastIndexOf('\n') + 1;
        for (qsizetype at = counted_; at < end;) {
            const qsizetype next = err_.indexOf('\n', at) + 1;
            const QByteArray line = err_.mid(at, next - at);
            for (const QByteArray& prefix : prefixes) lines_ += line.startsWith(prefix) ? 1 : 0;
            at = next;
        }
        counted_ = end;
        return lines_;
    }
    QByteArray readStdoutLine(int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!process_.canReadLine() && !deadline.hasExpired() && running())
            process_.waitForReadyRead(50);
        return process_.readLine().trimmed();
    }
    // SIGKILL; true when the child was still running.
    bool kill() {
        if (!running()) return false;
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(30000);
        return true;
    }
    // Waits for the end; the exit status, or -1 when it did not end normally.
    int finish() {
        process_.waitForFinished(120000);
        collect();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    QString err() const { return QString::fromUtf8(err_); }

  private:
    void collect() { err_ += process_.readAllStandardError(); }
    qint64 readTicks() {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
        if (stat.open(QIODevice::ReadOnly)) {
            // After the command name: the state, then utime and stime as the 12th and 13th.
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12) {
                state_ = fields.at(0).at(0);
                ticks_ = fields.at(11).toLongLong() + fields.at(12).toLongLong();
            }
        }
        return ticks_;
    }
    QProcess process_;
    qint64 ticks_ = 0;
    qint64 base_ = 0;
    char state_ = 0;
    QByteArray err_;
    qsizetype counted_ = 0;
    int lines_ = 0;
};

// What the kills of one operation found.
struct Tally {
    int points = 0;
    int killedRunning = 0;
    int before = 0;  // whole state before (per record: no record merged)
    int after = 0;   // whole state after (per record: every record merged)
    int mixed = 0;   // per record only: some records merged, the others not
    QString describe(const char* operation) const {
        return QStringLiteral(
                   "%1: %2 kill points, %3 killed while running; state before %4, "
                   "after %5, partly merged %6")
            .arg(QLatin1String(operation))
            .arg(points)
            .arg(killedRunning)
            .arg(before)
            .arg(after)
            .arg(mixed);
    }
};

// The whole state: now equals before or after. Returns a failure text or none.
QString checkWhole(const VaultRecords& now, const VaultRecords& before, const VaultRecords& after,
                   Tally& tally) {
    if (!now.failure.isEmpty()) return now.failure;
    if (now.sorted == before.sorted) {
        ++tally.before;
    } else if (now.sorted == after.sorted) {
        ++tally.after;
    } else {
        return QStringLiteral("neither the state before (%1 records) nor after (%2): %3 records")
            .arg(before.sorted.size())
            .arg(after.sorted.size())
            .arg(now.sorted.size());
    }
    return {};
}

// Record by record: each is as before or as after, never anything else.
QString checkPerRecord(const VaultRecords& now, const VaultRecords& before,
                       const VaultRecords& after, Tally* tally) {
    if (!now.failure.isEmpty()) return now.failure;
    QSet<QString> guids;
    for (const VaultRecords* r : {&now, &before, &after})
        for (auto it = r->byGuid.cbegin(); it != r->byGuid.cend(); ++it) guids.insert(it.key());
    int asBefore = 0;
    int asAfter = 0;
    for (const QString& guid : guids) {
        const QString value = now.byGuid.value(guid, QStringLiteral("<absent>"));
        const QString old = before.byGuid.value(guid, QStringLiteral("<absent>"));
        const QString merged = after.byGuid.value(guid, QStringLiteral("<absent>"));
        if (old == merged) {
            if (value != old)
                return QStringLiteral("record %1 changed though no merge changes it").arg(guid);
        } else if (value == old) {
            ++asBefore;
        } else if (value == merged) {
            ++asAfter;
        } else {
            return QStringLiteral("record %1 is neither as before nor as merged").arg(guid);
        }
    }
    if (tally) {
        if (asAfter == 0) {
            ++tally->before;
        } else if (asBefore == 0) {
            ++tally->after;
        } else {
            ++tally->mixed;
        }
    }
    return {};
}

}  // namespace

class TestKill : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void import();
    void restore();
    void purge();
    void backup();
    void syncAsClient();
    void serveWhileMerging();

  private:
    // Runs args once on a fresh copy of the template to the end (then fullRun() may look at the
    // result), then again for each kill point, killed at points spread over the processor time
    // and over the bytes written (as written() counts them) that the operation took; check()
    // inspects the home after each kill.
    void killOverTime(const char* operation, const QString& templatePath, const QStringList& args,
                      const std::function<qint64()>& written, const std::function<void()>& fullRun,
                      const std::function<QString(Tally&)>& check);
    // The bytes in the vault's write-ahead log: a transaction's pages go there.
    qint64 walBytes() const;

    std::unique_ptr<TestVault> home_;
    qint64 startupTicks_ = 0;  // karvel-cli up to the opened vault, measured here
};

void TestKill::initTestCase() {
    home_ = std::make_unique<TestVault>();
    Database db;
    home_->create(db);
    db.close();
    // The progress of a sync is counted on the client's log lines, in their English wording.
    SaveLanguage(home_->iniPath(), QStringLiteral("EN"));
    // An operation with nothing to do: the time every kill point must wait before it can land
    // inside the operation itself.
    Child child(*home_, {QStringLiteral("purge")});
    QCOMPARE(child.finishCounting(), 0);
    startupTicks_ = child.cpuTicks();
}

qint64 TestKill::walBytes() const {
    return QFileInfo(home_->databasePath() + QStringLiteral("-wal")).size();
}

void TestKill::killOverTime(const char* operation, const QString& templatePath,
                            const QStringList& args, const std::function<qint64()>& written,
                            const std::function<void()>& fullRun,
                            const std::function<QString(Tally&)>& check) {
    const QString vault = home_->databasePath();
    copyVault(templatePath, vault);
    Child full(*home_, args);
    qint64 fullWritten = 0;
    while (full.running()) {
        full.cpuTicks();
        fullWritten = qMax(fullWritten, written());
        full.run(1);
    }
    QVERIFY2(full.finish() == 0, qPrintable(full.err()));
    fullWritten = qMax(fullWritten, written());
    const qint64 fullTicks = full.cpuTicks();
    if (fullRun) fullRun();
    const qint64 from = qMin(startupTicks_, fullTicks * 3 / 4);

    // Half the points are spread over the processor time of the operation, the other half over
    // the bytes it writes, where a cut hurts most.
    const int pairs = (killPoints() + 1) / 2;
    Tally tally;
    for (int i = 0; i < 2 * pairs; ++i) {
        copyVault(templatePath, vault);
        const qint64 share = 2 * (i / 2) + 1;
        const qint64 ticks = from + (fullTicks - from) * share / (2 * pairs);
        const qint64 bytes = fullWritten * share / (2 * pairs);
        const bool byBytes = i % 2 == 1;
        Child child(*home_, args);
        while (child.running() && (byBytes ? written() < bytes : child.cpuTicks() < ticks))
            child.run(1);
        ++tally.points;
        tally.killedRunning += child.kill() ? 1 : 0;
        const QString failure = check(tally);
        QVERIFY2(
            failure.isEmpty(),
            qPrintable(
                QStringLiteral("killed at %1: %2")
                    .arg(byBytes
                             ? QStringLiteral("%1 of %2 bytes written").arg(bytes).arg(fullWritten)
                             : QStringLiteral("%1 of %2 clock ticks").arg(ticks).arg(fullTicks))
                    .arg(failure)));
    }
    qInfo(
        "%s; %lld clock ticks of processor time, the first %lld to open the vault; %lld bytes "
        "written",
        qPrintable(tally.describe(operation)), fullTicks, from, fullWritten);
    QVERIFY(tally.killedRunning > 0);
}

void TestKill::import() {
    TestVault source;
    const QString sourceVault = vaultWith(source, QStringLiteral("own"), 300);
    QFile csv(QDir(source.home()).filePath(QStringLiteral("records.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    for (int i = 0; i < 6000; ++i) {
        csv.write(QStringLiteral("Banco,Login,Conta %1 ç,User:,u%1,Password:,p%1,url:,"
                                 "https://example.org/%1,other:,,\"notas %2\r\nlinha 2\"\n")
                      .arg(i)
                      .arg(QString(i % 300, QLatin1Char('n')))
                      .toUtf8());
    }
    csv.close();

    // New guids and time stamps of now differ between runs; every other column must match.
    const QStringList ignored = {QStringLiteral("guid"), QStringLiteral("created_at"),
                                 QStringLiteral("updated_at")};
    const VaultRecords before = readVault(sourceVault, ignored);
    VaultRecords after;
    killOverTime(
        "import", sourceVault, {QStringLiteral("import"), csv.fileName()},
        [&] { return walBytes(); },
        [&] {
            after = readVault(home_->databasePath(), ignored);
            QCOMPARE(after.sorted.size(), before.sorted.size() + 6000);
        },
        [&](Tally& tally) {
            return checkWhole(readVault(home_->databasePath(), ignored), before, after, tally);
        });
}

void TestKill::restore() {
    TestVault source;
    TestVault backup;
    const QString sourceVault = vaultWith(source, QStringLiteral("now"), 2000);
    const QString backupVault =
        vaultWith(backup, QStringLiteral("then"), 4000, QStringLiteral("2023-01-01 00:00:00"), 9);
    const VaultRecords before = readVault(sourceVault, {});
    const VaultRecords after = readVault(backupVault, {});
    killOverTime(
        "restore", sourceVault, {QStringLiteral("restore"), backupVault},
        [&] { return walBytes(); }, {},
        [&](Tally& tally) {
            return checkWhole(readVault(home_->databasePath(), {}), before, after, tally);
        });
}

void TestKill::purge() {
    TestVault source;
    const QString sourceVault =
        vaultWith(source, QStringLiteral("p"), 6000, QStringLiteral("2024-01-01 00:00:00"), 2);
    const VaultRecords before = readVault(sourceVault, {});
    VaultRecords after = before;
    after.sorted.clear();
    for (const QString& text : before.sorted) {
        // The deleted flag is the 18th column.
        if (text.section(QLatin1Char('|'), 17, 17) == QLatin1String("0")) after.sorted.append(text);
    }
    QCOMPARE(after.sorted.size(), 3000);
    killOverTime(
        "purge", sourceVault, {QStringLiteral("purge")}, [&] { return walBytes(); }, {},
        [&](Tally& tally) {
            return checkWhole(readVault(home_->databasePath(), {}), before, after, tally);
        });
}

void TestKill::backup() {
    TestVault source;
    const QString sourceVault =
        vaultWith(source, QStringLiteral("b"), 8000, QStringLiteral("2024-01-01 00:00:00"), 5);
    const VaultRecords before = readVault(sourceVault, {});
    const QString folder = QDir(home_->home()).filePath(QStringLiteral("backups"));
    int complete = 0;
    int leftovers = 0;
    killOverTime(
        "backup", sourceVault, {QStringLiteral("backup"), QStringLiteral("--dir"), folder},
        [&] {
            // The copy under its work name, or under its final name once it is whole.
            qint64 bytes = 0;
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
                bytes += file.size();
            return bytes;
        },
        [&] { QDir(folder).removeRecursively(); },
        [&](Tally& tally) -> QString {
            QString failure =
                checkWhole(readVault(home_->databasePath(), {}), before, before, tally);
            if (!failure.isEmpty()) return failure;
            // A file under a backup's name is a whole backup, whenever the kill came.
            QDir dir(folder);
            for (const QString& name : dir.entryList(QDir::Files)) {
                const QString path = dir.filePath(name);
                if (name.startsWith(QLatin1String("karvel_")) &&
                    name.endsWith(QLatin1String(".db"))) {
                    const VaultRecords copy = readVault(path, {});
                    if (!copy.failure.isEmpty()) return name + QStringLiteral(": ") + copy.failure;
                    if (copy.sorted != before.sorted)
                        return name + QStringLiteral(" does not hold every record");
                    ++complete;
                } else {
                    ++leftovers;
                }
            }
            dir.removeRecursively();
            return {};
        });
    qInfo("backup: %d complete backup files found after a kill, %d unfinished work files", complete,
          leftovers);
}

void TestKill::syncAsClient() {
    // Both sides hold 500 shared records, each the newer copy of half of them, and 500 of their
    // own.
    const auto makeSide = [](const QString& path, const QString& own, int newerParity) {
        Database db;
        CreateDatabase(db, path, kPassword, {}, {});
        addRecords(db, QStringLiteral("shared"), 500, QStringLiteral("2024-01-01 00:00:00"));
        addRecords(db, own, 500, QStringLiteral("2024-01-01 00:00:00"));
        db.exec(QStringLiteral("UPDATE vault SET updated_at = '2025-01-01 00:00:00', notes = ? "
                               "WHERE guid LIKE '{shared-%' AND "
                               "CAST(substr(guid, 9, 5) AS INTEGER) % 2 = ?"),
                {own, newerParity});
        db.close();
    };
    TestVault serverHome;
    TestVault clientSource;
    const QString serverSource = QDir(serverHome.home()).filePath(QStringLiteral("server.db"));
    makeSide(clientSource.databasePath(), QStringLiteral("client"), 0);
    makeSide(serverSource, QStringLiteral("server"), 1);
    const QString serverVault = serverHome.databasePath();
    // A merge stamps synced_at with the time of the merge.
    const QStringList ignored = {QStringLiteral("synced_at")};

    Database serverDb;
    sync::SyncState state;
    std::unique_ptr<sync::SyncServer> server;
    const auto startServer = [&] {
        server.reset();
        serverDb.close();
        copyVault(serverSource, serverVault);
        serverDb.setConnection(serverVault, kPassword);
        server = std::make_unique<sync::SyncServer>(serverDb, state, sync::ServerEvents{});
        server->start(0, QString(), QHostAddress::LocalHost);
    };
    const auto syncArgs = [&] {
        return QStringList{QStringLiteral("--debug"), QStringLiteral("sync"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                           QString::number(server->port())};
    };
    // One line per record offered and per record merged.
    const QByteArrayList progress = {"Client C: Record ", "Client S: Record "};

    startServer();
    copyVault(clientSource.databasePath(), home_->databasePath());
    Child full(*home_, syncArgs());
    QVERIFY2(full.finish() == 0, qPrintable(full.err()));
    const int steps = full.progress(progress);
    QCOMPARE(steps, 1000 + 1500);
    server->stop();
    const VaultRecords clientBefore = readVault(clientSource.databasePath(), ignored);
    const VaultRecords clientAfter = readVault(home_->databasePath(), ignored);
    const VaultRecords serverBefore = readVault(serverSource, ignored);
    const VaultRecords serverAfter = readVault(serverVault, ignored);
    QVERIFY(clientAfter.byGuid.size() == 1500 && serverAfter.byGuid.size() == 1500);

    Tally tally;
    for (int i = 0; i < killPoints(); ++i) {
        startServer();
        copyVault(clientSource.databasePath(), home_->databasePath());
        const int at = steps * (2 * i + 1) / (2 * killPoints());
        Child child(*home_, syncArgs());
        while (child.running() && child.progress(progress) < at) child.run(1);
        ++tally.points;
        tally.killedRunning += child.kill() ? 1 : 0;
        server->stop();
        const QString clientFailure = checkPerRecord(readVault(home_->databasePath(), ignored),
                                                     clientBefore, clientAfter, &tally);
        QVERIFY2(clientFailure.isEmpty(), qPrintable(QStringLiteral("client, killed after %1 "
                                                                    "records: %2")
                                                         .arg(at)
                                                         .arg(clientFailure)));
        const QString serverFailure =
            checkPerRecord(readVault(serverVault, ignored), serverBefore, serverAfter, nullptr);
        QVERIFY2(serverFailure.isEmpty(), qPrintable(serverFailure));
    }
    server.reset();
    serverDb.close();
    qInfo("%s", qPrintable(tally.describe("sync")));
    QVERIFY(tally.killedRunning > 0);
    QVERIFY(tally.mixed > 0);
}

void TestKill::serveWhileMerging() {
    TestVault source;
    const QString sourceVault =
        vaultWith(source, QStringLiteral("s"), 1000, QStringLiteral("2024-06-01 00:00:00"));
    // Offers: 1000 new records, and for every record already held a copy that is newer for even
    // numbers and older for odd ones.
    QByteArray offers;
    for (int i = 0; i < 1000; ++i) {
        const QString n = QString::number(i).rightJustified(5, QLatin1Char('0'));
        offers +=
            wireRecord(QStringLiteral("{new-%1}").arg(n), QStringLiteral("2024-01-01 00:00:00"),
                       QStringLiteral("new %1").arg(i)) +
            "\r\n";
        offers += wireRecord(QStringLiteral("{s-%1}").arg(n),
                             i % 2 ? QStringLiteral("2024-01-01 00:00:00")
                                   : QStringLiteral("2025-01-01 00:00:00"),
                             QStringLiteral("offered %1").arg(i)) +
                  "\r\n";
    }
    const int replies = 2000;
    const QStringList ignored = {QStringLiteral("synced_at")};
    const QStringList serveArgs = {QStringLiteral("serve"), QStringLiteral("--port"),
                                   QStringLiteral("0"), QStringLiteral("--bind"),
                                   QStringLiteral("127.0.0.1")};

    // Starts the server on a fresh copy, offers every record at once and counts the replies
    // until stop(replies so far) says so; returns the number of replies read.
    const auto offerAll = [&](Child& child, const std::function<bool(int)>& stop) {
        const QByteArray listening = child.readStdoutLine(60000);
        if (!listening.startsWith("listening on port ")) return -1;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), listening.mid(18).toUShort());
        if (!socket.waitForConnected(10000)) return -1;
        socket.write(offers);
        int answered = 0;
        while (!stop(answered) && child.running()) {
            socket.waitForReadyRead(2);
            while (socket.canReadLine()) {
                socket.readLine();
                ++answered;
            }
        }
        return answered;
    };

    const VaultRecords before = readVault(sourceVault, ignored);
    copyVault(sourceVault, home_->databasePath());
    {
        Child full(*home_, serveArgs);
        QCOMPARE(offerAll(full, [&](int answered) { return answered == replies; }), replies);
        full.signal(SIGTERM);
        QCOMPARE(full.finish(), 0);
    }
    const VaultRecords after = readVault(home_->databasePath(), ignored);
    QCOMPARE(after.byGuid.size(), 2000);

    Tally tally;
    for (int i = 0; i < killPoints(); ++i) {
        copyVault(sourceVault, home_->databasePath());
        const int at = replies * (2 * i + 1) / (2 * killPoints());
        Child child(*home_, serveArgs);
        QVERIFY(offerAll(child, [&](int answered) { return answered >= at; }) >= at);
        ++tally.points;
        tally.killedRunning += child.kill() ? 1 : 0;
        const QString failure =
            checkPerRecord(readVault(home_->databasePath(), ignored), before, after, &tally);
        QVERIFY2(failure.isEmpty(),
                 qPrintable(QStringLiteral("killed after %1 replies: %2").arg(at).arg(failure)));
    }
    qInfo("%s", qPrintable(tally.describe("serve")));
    QCOMPARE(tally.killedRunning, tally.points);
    QVERIFY(tally.mixed > 0);
}

QTEST_GUILESS_MAIN(TestKill)
#include "test_kill.moc"
