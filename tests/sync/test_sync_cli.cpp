// karvel-cli serve and sync through the real executable, on 127.0.0.1.
#include <signal.h>

#include <QProcess>
#include <QTest>

#include "i18n/Language.h"
#include "store/Database.h"
#include "sync/Protocol.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestVault.h"
#include "tests/sync/FakeServer.h"
#include "tests/sync/RawClient.h"
#include "tests/sync/ServeProcess.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::test;

namespace {

const QString kSecret = QStringLiteral("segredo-cli");
const QByteArray kPasswordLine = kPassword.toUtf8() + "\n";

// Creates the vault's database and adds one record per guid. Every record has the same updated-at
// stamp and kSecret in its notes, so two vaults holding the same guid hold equal copies. An empty
// list leaves the vault with no records.
void makeVault(const TestVault& vault, const QStringList& guids) {
    Database db;
    vault.create(db);
    for (const QString& guid : guids)
        insertRecord(db, guid, QStringLiteral("2024-01-01 00:00:00"), {{"notes", kSecret}});
}

// Builds the expected stdout: the send summary, then the receive summary, each ended by a newline,
// with every CRLF turned into LF. This lets the expected text be written with the CRLF line ends
// of the summaries while still matching output whose lines end in LF. For example, ("a\r\nb", "c")
// gives "a\nb\nc\n".
QString summaries(const QString& send, const QString& receive) {
    return QString(send + QLatin1Char('\n') + receive + QLatin1Char('\n'))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

class TestSyncCli : public QObject {
    Q_OBJECT
  private slots:
    void serveAndSyncBothWays();
    void serveStopsOnEitherSignalWithClientsConnected_data();
    void serveStopsOnEitherSignalWithClientsConnected();
    void serveDebugLinesAndBusyPort();
    void syncFailures();
    void syncFailureExitsWithOne_data();
    void syncFailureExitsWithOne();
};

// Both vaults share {SHARED} with equal stamps, and each has one record of its own. On the first
// sync the client sends 2 records: {C1} is inserted and {SHARED} is ignored. It then receives the
// server's 3: {S1} is inserted, while {SHARED} and {C1} are ignored.
void TestSyncCli::serveAndSyncBothWays() {
    TestVault serverHome;
    TestVault clientHome;
    makeVault(serverHome, {QStringLiteral("{S1}"), QStringLiteral("{SHARED}")});
    makeVault(clientHome, {QStringLiteral("{C1}"), QStringLiteral("{SHARED}")});
    // The server's log lines are pinned in English; the summaries keep their one wording in
    // English too, for the programs that read them.
    for (const TestVault* home : {&serverHome, &clientHome})
        SaveLanguage(home->iniPath(), QStringLiteral("EN"));

    Serve serve(serverHome);
    QVERIFY(serve.port() != 0);
    const QStringList syncArgs = {QStringLiteral("--password-stdin"), QStringLiteral("sync"),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                  serve.portText()};
    // The same arguments serve both runs, and the password goes in on stdin each time.
    const CliResult first = runCli(clientHome, syncArgs, kPasswordLine);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out,
             summaries(QStringLiteral("#OK - Registos enviados com sucesso: \r\n"
                                      "inserted: 1\r\nupdated: 0\r\nignored: 1\r\ntotal: 2"),
                       QStringLiteral("#OK - Registos recebidos com sucesso\r\n"
                                      "inserted: 1\r\nupdated: 0\r\nignored: 2\r\ntotal: 3")));
    // kSecret is stored in every record's notes, so this check shows that record contents never
    // reach stderr.
    QVERIFY(!first.err.contains(kSecret));

    // Both vaults now hold the same three records, so the second run only ignores records.
    const CliResult second = runCli(clientHome, syncArgs, kPasswordLine);
    QCOMPARE(second.exitCode, 0);
    QVERIFY(second.out.contains(QStringLiteral("inserted: 0\nupdated: 0\nignored: 3\ntotal: 3")));

    // The server shuts down on SIGTERM and exits with 0; its log is read only after it has
    // stopped.
    QCOMPARE(serve.stop(SIGTERM), 0);
    const QString err = serve.err();
    // This is the count the server sent in reply to a GET_COUNT: the three records it holds after
    // the first run.
    QVERIFY(err.contains(QStringLiteral("Server: Sent Count: 3")));
    QVERIFY(err.contains(QStringLiteral("Server: Server stopped.")));
    QVERIFY(!err.contains(QStringLiteral("Server: Received data")));  // a debug line
    QVERIFY(!err.contains(kSecret));
    // After the runs, each vault, opened with the shared password, holds the same three records.
    for (const TestVault* home : {&serverHome, &clientHome}) {
        Database db;
        db.setConnection(home->databasePath(), kPassword);
        QCOMPARE(recordCount(db), qint64(3));
    }
}

// Each row stops a serving process with one of the two signals.
void TestSyncCli::serveStopsOnEitherSignalWithClientsConnected_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// One connection is left with an unfinished request and the other is idle after a complete
// exchange. Whichever signal is sent, the server must still exit with 0 and close both.
void TestSyncCli::serveStopsOnEitherSignalWithClientsConnected() {
    QFETCH(int, signal);
    TestVault home;
    makeVault(home, {});
    Serve serve(home);
    RawClient idle(serve.port());
    RawClient midRequest(serve.port());
    midRequest.sendRaw("GET_REC");
    idle.send("GET_COUNT");
    // On an empty vault, the count reply carries "#COUNT#0" in its guid field.
    QCOMPARE(idle.readLine(), std::optional(QByteArray(R"({"guid":"#COUNT#0"})")));
    const int status = serve.stop(signal);
    // The server's stderr is printed when the status is wrong, to help find the cause.
    QVERIFY2(status == 0, qPrintable(serve.err()));
    QVERIFY(idle.closedByServer());
    QVERIFY(midRequest.closedByServer());
}

// With --debug, the server logs each request it receives. A second serve on the same port must
// exit with 1 and must never report that it is listening.
void TestSyncCli::serveDebugLinesAndBusyPort() {
    TestVault home;
    makeVault(home, {});
    SaveLanguage(home.iniPath(), QStringLiteral("EN"));  // the debug line is pinned in English
    Serve serve(home, {QStringLiteral("--debug")});
    RawClient client(serve.port());
    client.send("GET_COUNT");
    // Waiting for the reply ensures the server has handled GET_COUNT, and so written its debug
    // line, before it is stopped.
    QVERIFY(client.readLine());

    const CliResult busy = runCli(
        home,
        {QStringLiteral("--password-stdin"), QStringLiteral("serve"), QStringLiteral("--port"),
         serve.portText(), QStringLiteral("--bind"), QStringLiteral("127.0.0.1")},
        kPasswordLine);
    QCOMPARE(busy.exitCode, 1);
    QVERIFY(!busy.out.contains(QStringLiteral("listening")));

    const int status = serve.stop(SIGINT);
    const QString err = serve.err();
    QVERIFY2(status == 0, qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("Server: Received data: GET_COUNT")));
}

// The sync command must fail with exit code 1 when no server is found, the host is malformed or
// the password is wrong.
void TestSyncCli::syncFailures() {
    TestVault home;
    makeVault(home, {QStringLiteral("{A}")});
    quint16 closed = 0;
    {
        // Listening on port 0 lets the system pick a free port. The server closes at the end of
        // this scope, so nothing listens on that port afterwards.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    const CliResult noServer =
        runCli(home, {"--password-stdin", "sync", "127.0.0.1", "--port", QString::number(closed)},
               kPasswordLine);
    QCOMPARE(noServer.exitCode, 1);
    QVERIFY(
        noServer.err.contains(QStringLiteral("Não foi encontrado o Servidor no IP: 127.0.0.1")));
    // A failure writes only to stderr and prints no summary.
    QVERIFY(noServer.out.isEmpty());

    // "127.0.0" has three parts, which makes it an invalid IP; the command fails with no port
    // given.
    const CliResult badHost = runCli(home, {"--password-stdin", "sync", "127.0.0"}, kPasswordLine);
    QCOMPARE(badHost.exitCode, 1);
    QVERIFY(badHost.err.contains(QStringLiteral("IP inválido")));

    const CliResult wrongPassword =
        runCli(home, {"--password-stdin", "sync", "127.0.0.1", "--port", QString::number(closed)},
               "Wr0ng!Password\n");
    QCOMPARE(wrongPassword.exitCode, 1);
    // A sync call without a host and without --password-stdin exits with 2, which sets it apart
    // from the runs that fail with 1.
    QCOMPARE(runCli(home, {"sync"}).exitCode, 2);
}

// Each row scripts one way the run can fail. The columns are: the guids in the local vault, the
// records the fake server hands out, the expected receive counts, and a text stderr must contain.
void TestSyncCli::syncFailureExitsWithOne_data() {
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QByteArrayList>("records");
    QTest::addColumn<QString>("receiveSummary");
    QTest::addColumn<QString>("error");
    // The send phase cannot read the reply to its record.
    QTest::newRow("send phase breaks")
        << QStringList{QStringLiteral("{A}")} << QByteArrayList{}
        << QStringLiteral("inserted: 0\r\nupdated: 0\r\nignored: 0\r\ntotal: 0") << QString();
    // The receive phase goes on past a record it cannot merge, but the run is no success.
    QTest::newRow("record cannot be merged")
        << QStringList{}
        << QByteArrayList{wireRecord(QStringLiteral("{BAD}"),
                                     QStringLiteral("2024-02-30 00:00:00")),
                          wireRecord(QStringLiteral("{GOOD}"),
                                     QStringLiteral("2024-01-01 00:00:00"))}
        << QStringLiteral("inserted: 1\r\nupdated: 0\r\nignored: 0\r\ntotal: 1")
        << QStringLiteral("Error inserting record locally:  - ");
}

// The fake server answers each local record with a line that is not JSON, which breaks the send
// phase. It then serves the receive phase. If the client sends anything other than the expected
// command, the script returns at once.
void TestSyncCli::syncFailureExitsWithOne() {
    QFETCH(QStringList, local);
    QFETCH(QByteArrayList, records);
    QFETCH(QString, receiveSummary);
    QFETCH(QString, error);
    TestVault home;
    makeVault(home, local);
    // The merge failure message is checked on stderr, so the vault's language is set to English.
    SaveLanguage(home.iniPath(), QStringLiteral("EN"));  // the merge failure is pinned in English
    FakeServer server([&](Peer& peer) {
        for (qsizetype i = 0; i < local.size(); ++i) {
            peer.readLine();
            peer.send("no JSON here");
        }
        // The script ends early if the client's next command is not the expected one.
        if (peer.readLine() != "GET_COUNT") return;
        peer.send(sync::countReply(records.size()));
        if (peer.readLine() != "GET_RECORDS") return;
        for (const QByteArray& record : records) peer.send(record);
        peer.send(sync::kEndMarker);
        peer.waitForClose();
    });
    const CliResult r =
        runCli(home, {"--password-stdin", "sync", "127.0.0.1", "--port", server.portText()},
               kPasswordLine);
    // Even when the receive summary reports OK, a failed phase makes the whole run exit with 1.
    QCOMPARE(r.exitCode, 1);
    // With no local records, the send phase has nothing to send, so it reports OK with all four
    // counts at zero.
    const QString sendSummary =
        local.isEmpty()
            ? QStringLiteral("#OK - Registos enviados com sucesso: \r\n") + counts(0, 0, 0, 0)
            : QStringLiteral("#ERRO - Ocorreu um erro ao enviar os registos");
    QCOMPARE(r.out,
             summaries(sendSummary, QStringLiteral("#OK - Registos recebidos com sucesso\r\n") +
                                        receiveSummary));
    QVERIFY(r.err.contains(error));
}

QTEST_GUILESS_MAIN(TestSyncCli)
#include "test_sync_cli.moc"
