// karvel-cli pair and peers through the real executable, on 127.0.0.1.
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "pairing/PeerStore.h"
#include "store/Database.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Timeout for each wait for output; Running::wait allows twice this, 60 s, for a whole command to
// end.
constexpr int kWaitMs = 30000;
// Every command here runs with --password-stdin, so this line is always written first.
const QByteArray kPasswordLine = kPassword.toUtf8() + "\n";

// Opens the vault directly and returns the short fingerprint of its identity's pin, the value the
// other side's peers listing must show.
QString fingerprintOf(const TestVault& vault) {
    Database db;
    db.setConnection(vault.databasePath(), kPassword);
    return pairing::shortFingerprint(pairing::loadOrCreateIdentity(db).pin());
}

// `karvel-cli peers`: one line per paired computer.
QStringList peerLines(const TestVault& vault) {
    const CliResult r =
        runCli(vault, {QStringLiteral("--password-stdin"), QStringLiteral("peers")}, kPasswordLine);
    // A failure is only logged; the caller still gets the output split as is.
    if (r.exitCode != 0) qWarning("peers: %s", qPrintable(r.err));
    // SkipEmptyParts drops the empty entry after the final newline, so a vault with no peers gives
    // an empty list.
    return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A karvel-cli command that runs until it is done or killed, and prints "listening on port N"
// first.
class Running {
  public:
    Running(const TestVault& vault, const QStringList& args) {
        process_.setProcessEnvironment(vault.environment());
        // The password flag goes before every command, matching the password line written next.
        process_.start(qEnvironmentVariable("KARVEL_CLI"),
                       QStringList{QStringLiteral("--password-stdin")} + args);
        process_.write(kPasswordLine);
        // Closing standard input after the password line means any later read by the command sees
        // end of file.
        process_.closeWriteChannel();
        // The constructor blocks until the first line arrives or the wait times out.
        const QString listening = readLine();
        if (listening.startsWith(QLatin1String("listening on port ")))
            port_ = listening.mid(18).toUShort();
    }
    ~Running() {
        // Kills a command the test never waited for, so a failed check does not leave a listener
        // running.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    QString portText() const { return QString::number(port_); }
    int wait() {
        // Returns -2 if still running after 60 s, -1 after a crash or kill, otherwise the exit
        // code.
        if (!process_.waitForFinished(kWaitMs * 2)) return -2;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Ends it the way a user at the terminal would.
    int interrupt() {
        // On Unix terminate sends SIGTERM; the callers expect the command to take it as a clean
        // stop and exit 0.
        process_.terminate();
        return wait();
    }
    QString err() { return QString::fromUtf8(process_.readAllStandardError()); }
    QString readLine() {
        // Waits until a whole line is buffered or no data comes for 30 s; on timeout the returned
        // text is whatever partial line there is, possibly empty.
        while (!process_.canReadLine() && process_.waitForReadyRead(kWaitMs)) {
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

  private:
    QProcess process_;
    quint16 port_ = 0;
};

// A running `karvel-cli pair --show-code` on a port of the system's choosing.
class ShowCode : public Running {
  public:
    explicit ShowCode(const TestVault& vault)
        : Running(vault,
                  {QStringLiteral("pair"), QStringLiteral("--show-code"), QStringLiteral("--port"),
                   QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")}),
          code_(readLine()) {}
    const QString& code() const { return code_; }

  private:
    QString code_;
};

// The code is typed on standard input after the password, never passed as an argument, since
// --code is a usage error (see usageErrors).
CliResult join(const TestVault& vault, const ShowCode& shower, const QString& code) {
    return runCli(vault,
                  {QStringLiteral("--password-stdin"), QStringLiteral("pair"),
                   QStringLiteral("127.0.0.1"), QStringLiteral("--port"), shower.portText()},
                  kPasswordLine + code.toUtf8() + "\n");
}

// The Database goes out of scope on return, before any karvel-cli run opens the file.
void makeVault(const TestVault& vault) {
    Database db;
    vault.create(db);
}

}  // namespace

class TestCliPair : public QObject {
    Q_OBJECT
  private slots:
    void pairsAndBothListTheOther();
    void wrongCodesStoreNothingAndSpendTheCode();
    void forgetAndResetIdentity();
    void renames();
    void secureServeAndSyncConverge();
    void usageErrors_data();
    void usageErrors();
};

void TestCliPair::pairsAndBothListTheOther() {
    TestVault home;
    TestVault office;
    makeVault(home);
    makeVault(office);
    ShowCode shower(home);
    // The code is exactly six decimal digits.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(shower.code()).hasMatch());

    const CliResult joined = join(office, shower, shower.code());
    QVERIFY2(joined.exitCode == 0, qPrintable(joined.err));
    // The showing side exits 0 once one computer has joined.
    QCOMPARE(shower.wait(), 0);
    // The code is never echoed by the typing side.
    QVERIFY(!joined.out.contains(shower.code()) && !joined.err.contains(shower.code()));

    const QStringList homePeers = peerLines(home);
    const QStringList officePeers = peerLines(office);
    QCOMPARE(homePeers.size(), 1);
    QCOMPARE(officePeers.size(), 1);
    const QStringList atHome = homePeers.first().split(QLatin1Char('\t'));
    const QStringList atOffice = officePeers.first().split(QLatin1Char('\t'));
    // Each peers line holds four tab-separated fields; field 0 is the name used for forget and
    // rename, field 1 the fingerprint, 2 the address, 3 the port.
    QCOMPARE(atHome.size(), 4);
    QCOMPARE(atOffice.size(), 4);
    // Each side lists the other's fingerprint, not its own.
    QCOMPARE(atHome.at(1), fingerprintOf(office));
    QCOMPARE(atOffice.at(1), fingerprintOf(home));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$"))
                .match(atHome.at(1))
                .hasMatch());
    QCOMPARE(atHome.at(2), QStringLiteral("127.0.0.1"));
    QCOMPARE(atOffice.at(2), QStringLiteral("127.0.0.1"));
    // The joining side records the port it connected to.
    QCOMPARE(atOffice.at(3), shower.portText());
}

void TestCliPair::wrongCodesStoreNothingAndSpendTheCode() {
    TestVault home;
    TestVault office;
    makeVault(home);
    makeVault(office);
    ShowCode shower(home);
    QCOMPARE(shower.code().size(), 6);
    // One more than the real code, wrapped and zero-padded: 999999 gives 000000 and 012345 gives
    // 012346, so it always differs yet stays six digits.
    const QString wrong =
        QString::number((shower.code().toInt() + 1) % 1000000).rightJustified(6, QLatin1Char('0'));
    for (int i = 0; i < 3; ++i) {
        const CliResult r = join(office, shower, wrong);
        QCOMPARE(r.exitCode, 1);
        // Each wrong try is refused with status 1 and a single line of error.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    }
    // Three wrong tries void the code: the showing side gives up.
    QCOMPARE(shower.wait(), 1);
    QVERIFY(peerLines(home).isEmpty());
    QVERIFY(peerLines(office).isEmpty());
    // Once the code is spent the right code fails too, and nothing gets stored.
    const CliResult late = join(office, shower, shower.code());
    QCOMPARE(late.exitCode, 1);
    QVERIFY(peerLines(office).isEmpty());
}

void TestCliPair::forgetAndResetIdentity() {
    TestVault home;
    TestVault office;
    makeVault(home);
    makeVault(office);
    {
        ShowCode shower(home);
        QCOMPARE(join(office, shower, shower.code()).exitCode, 0);
        QCOMPARE(shower.wait(), 0);
    }
    QStringList lines = peerLines(home);
    QCOMPARE(lines.size(), 1);

    const QStringList forgetArgs = {QStringLiteral("--password-stdin"), QStringLiteral("peers"),
                                    QStringLiteral("--forget")};
    QCOMPARE(
        runCli(home, forgetArgs + QStringList{QStringLiteral("nobody")}, kPasswordLine).exitCode,
        1);
    const QString homeName = peerLines(office).first().split(QLatin1Char('\t')).at(0);
    QCOMPARE(runCli(office, forgetArgs + QStringList{homeName}, kPasswordLine).exitCode, 0);
    QVERIFY(peerLines(office).isEmpty());
    // Forgetting is one-sided: home still lists office exactly as before.
    QCOMPARE(peerLines(home), lines);

    const QString before = fingerprintOf(home);
    const CliResult reset = runCli(home,
                                   {QStringLiteral("--password-stdin"), QStringLiteral("peers"),
                                    QStringLiteral("--reset-identity")},
                                   kPasswordLine);
    QCOMPARE(reset.exitCode, 0);
    // A reset gives a new fingerprint, prints it on standard error and drops every stored peer.
    QVERIFY(fingerprintOf(home) != before);
    QVERIFY(reset.err.contains(fingerprintOf(home)));
    QVERIFY(peerLines(home).isEmpty());
}

// One vault for every case: each karvel-cli run pays for opening the vault.
void TestCliPair::renames() {
    TestVault vault;
    {
        Database db;
        vault.create(db);
        // Stored directly: no pairing needed to name them.
        for (const QString& name : {QStringLiteral("Home"), QStringLiteral("Office")}) {
            pairing::Peer peer;
            // A 32-byte pin filled with the name's first letter, so the two peers get distinct
            // pins without pairing.
            peer.pin = QByteArray(32, name.at(0).toLatin1());
            peer.name = name;
            pairing::addPeer(db, peer);
        }
    }
    const auto rename = [&](const QString& name, const QString& newName) {
        const CliResult r = runCli(vault,
                                   {QStringLiteral("--password-stdin"), QStringLiteral("peers"),
                                    QStringLiteral("--rename"), name, newName},
                                   kPasswordLine);
        // Success and refusal alike say so in one line.
        return r.err.count(QLatin1Char('\n')) == 1 ? r.exitCode : -1;
    };
    QCOMPARE(rename(QStringLiteral("nobody"), QStringLiteral("Attic")), 1);
    // Fails because another peer is already named Office, so name clashes ignore case, just as
    // "office" finds Office on the next line.
    QCOMPARE(rename(QStringLiteral("Home"), QStringLiteral("OFFICE")), 1);
    QCOMPARE(rename(QStringLiteral("office"), QStringLiteral("Attic")), 0);
    QStringList names;
    for (const QString& line : peerLines(vault))
        names.append(line.section(QLatin1Char('\t'), 0, 0));
    // Listed as Attic then Home, not in the order they were added.
    QCOMPARE(names, (QStringList{QStringLiteral("Attic"), QStringLiteral("Home")}));
}

void TestCliPair::secureServeAndSyncConverge() {
    TestVault home;
    TestVault office;
    for (const TestVault* vault : {&home, &office}) {
        Database db;
        vault->create(db);
        // Each vault gets its own guid, so after a sync both must hold two rows.
        db.exec(QStringLiteral("INSERT INTO vault (guid, updated_at, notes) VALUES (?, ?, ?)"),
                {QStringLiteral("{guid-of-%1}").arg(vault == &home ? 1 : 2),
                 QStringLiteral("2025-01-01 10:00:00"), QStringLiteral("secret")});
    }
    {
        ShowCode shower(home);
        QCOMPARE(join(office, shower, shower.code()).exitCode, 0);
        QCOMPARE(shower.wait(), 0);
    }
    const QString homeName = peerLines(office).first().split(QLatin1Char('\t')).at(0);
    Running server(home,
                   {QStringLiteral("serve"), QStringLiteral("--secure"), QStringLiteral("--port"),
                    QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
    // Port 0 lets the system pick a free port; a nonzero port shows the server printed its
    // listening line.
    QVERIFY(server.portText() != QLatin1String("0"));

    // Office names home by its name; the address is the one recorded at pairing.
    const CliResult synced =
        runCli(office,
               {QStringLiteral("--password-stdin"), QStringLiteral("sync"),
                QStringLiteral("--secure"), homeName, QStringLiteral("--port"), server.portText()},
               kPasswordLine);
    QVERIFY2(synced.exitCode == 0, qPrintable(synced.err));
    // The server keeps running after one sync and must end with status 0 when terminated.
    QCOMPARE(server.interrupt(), 0);
    for (const TestVault* vault : {&home, &office}) {
        Database db;
        db.setConnection(vault->databasePath(), kPassword);
        // Both vaults now hold both rows.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM vault")).rows.first().first(),
                 QVariant(2));
    }
    // The sync stores the port it used, replacing the one recorded at pairing.
    QCOMPARE(peerLines(office).first().split(QLatin1Char('\t')).at(3), server.portText());

    // A computer that is not paired is never tried: one line, status 1.
    const CliResult unknown = runCli(office,
                                     {QStringLiteral("--password-stdin"), QStringLiteral("sync"),
                                      QStringLiteral("--secure"), QStringLiteral("127.0.0.9")},
                                     kPasswordLine);
    QCOMPARE(unknown.exitCode, 1);
    QCOMPARE(unknown.err.count(QLatin1Char('\n')), 1);
}

// Every row must exit with 2 and print nothing on standard output; the vault exists, so the
// refusal comes from the arguments alone.
void TestCliPair::usageErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no host") << QStringList{QStringLiteral("pair")};
    QTest::newRow("host and --show-code") << QStringList{
        QStringLiteral("pair"), QStringLiteral("127.0.0.1"), QStringLiteral("--show-code")};
    QTest::newRow("code as an argument")
        << QStringList{QStringLiteral("pair"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--code"), QStringLiteral("123456")};
    QTest::newRow("not an address")
        << QStringList{QStringLiteral("pair"), QStringLiteral("home.lan")};
    QTest::newRow("forget and reset")
        << QStringList{QStringLiteral("peers"), QStringLiteral("--forget"), QStringLiteral("x"),
                       QStringLiteral("--reset-identity")};
    QTest::newRow("peers positional") << QStringList{QStringLiteral("peers"), QStringLiteral("x")};
    QTest::newRow("rename without a new name")
        << QStringList{QStringLiteral("peers"), QStringLiteral("--rename"), QStringLiteral("x")};
    QTest::newRow("rename and forget")
        << QStringList{QStringLiteral("peers"), QStringLiteral("--rename"), QStringLiteral("x"),
                       QStringLiteral("y"),     QStringLiteral("--forget"), QStringLiteral("x")};
    QTest::newRow("rename and reset")
        << QStringList{QStringLiteral("peers"), QStringLiteral("--reset-identity"),
                       QStringLiteral("--rename"), QStringLiteral("x"), QStringLiteral("y")};
    QTest::newRow("secure serve with --allow-any") << QStringList{
        QStringLiteral("serve"), QStringLiteral("--secure"), QStringLiteral("--allow-any")};
    QTest::newRow("secure serve with --allow")
        << QStringList{QStringLiteral("serve"), QStringLiteral("--allow"),
                       QStringLiteral("127.0.0.1"), QStringLiteral("--secure")};
    QTest::newRow("secure sync without a host")
        << QStringList{QStringLiteral("sync"), QStringLiteral("--secure")};
}

void TestCliPair::usageErrors() {
    QFETCH(QStringList, args);
    TestVault vault;
    makeVault(vault);
    const CliResult r =
        runCli(vault, QStringList{QStringLiteral("--password-stdin")} + args, kPasswordLine);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliPair)
#include "test_cli_pair.moc"
