// Address test, probe, the server scan on loopback and the local address list.
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "i18n/Interface.h"
#include "sync/Discovery.h"

using namespace karvel;
using namespace karvel::sync;

namespace {

// A port on which nothing listens on 127.0.0.1.
quint16 closedPort() {
    // Listening on port 0 lets the system choose the port, and the server closes when the function
    // returns.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

class TestSyncDiscovery : public QObject {
    Q_OBJECT
  private slots:
    // The log lines and errors pinned here are the English ones.
    void initTestCase() { installLanguage(LangEN); }
    void isValidIPv4_data();
    void isValidIPv4();
    void probe();
    void scanFindsTheServer();
    void scanFindsNothing();
    void scanWithBadPortDoesNothing();
    void scanEndsWhenDestroyed();
    void localAddresses();

  private:
    QStringList progress_;
    QStringList log_;
    QStringList results_;
    QEventLoop* loop_ = nullptr;
    ScanEvents events();
    // Runs the event loop until the scan's result arrives (QTRY's polling would add a pause to
    // every one of the scan's hand-offs).
    void waitForResult();
};

// Each call clears the recorded progress, log and results, so every scan starts empty. finished
// ends the wait of waitForResult if one is running.
ScanEvents TestSyncDiscovery::events() {
    progress_.clear();
    log_.clear();
    results_.clear();
    ScanEvents e;
    e.showProgress = [this](const QString& text) { progress_.append(text); };
    e.clientLog = [this](const QString& line, LogLevel) { log_.append(line); };
    e.finished = [this](const QString& found) {
        results_.append(found);
        if (loop_) loop_->quit();
    };
    return e;
}

void TestSyncDiscovery::waitForResult() {
    QEventLoop loop;
    loop_ = &loop;
    // The wait is capped at 60 s, so a scan that never finishes cannot hang the test.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    loop_ = nullptr;
}

// Leading zeros are accepted. A trailing blank, a part above 255, and any address that is not IPv4
// are rejected.
void TestSyncDiscovery::isValidIPv4_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "10.0.0.5" << true;
    QTest::newRow("three parts") << "10.0.0" << false;
    QTest::newRow("trailing dot") << "10.0.0.5." << false;
    QTest::newRow("256") << "10.0.0.256" << false;
    QTest::newRow("empty part") << "10..0.5" << false;
    QTest::newRow("all zeros") << "0.0.0.0" << true;
    QTest::newRow("broadcast") << "255.255.255.255" << true;
    QTest::newRow("leading zeros") << "010.000.0.0001" << true;
    QTest::newRow("letter") << "10.0.0.a" << false;
    QTest::newRow("sign") << "10.0.0.-1" << false;
    QTest::newRow("blank") << "10.0.0.5 " << false;
    QTest::newRow("huge part") << "10.0.0.99999999999" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("IPv6") << "::1" << false;
}

void TestSyncDiscovery::isValidIPv4() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidIPv4(text), valid);
}

// A listening port logs that a server was found, and a closed port logs that none was. An invalid
// address returns false without logging anything.
void TestSyncDiscovery::probe() {
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QStringList log;
    const LogSink sink = [&log](const QString& line, LogLevel) { log.append(line); };
    QVERIFY(Check4Server(QStringLiteral("127.0.0.1"), listener.serverPort(), sink));
    QCOMPARE(log, QStringList{QStringLiteral("Server found at IP: 127.0.0.1")});

    log.clear();
    QVERIFY(!Check4Server(QStringLiteral("127.0.0.1"), closedPort(), sink));
    QCOMPARE(log, QStringList{QStringLiteral("Server not found at IP: 127.0.0.1")});

    log.clear();
    QVERIFY(!Check4Server(QStringLiteral("127.0.0"), listener.serverPort(), sink));
    QVERIFY(log.isEmpty());
}

// The scan goes through 127.0.0.x from .1 upward with a 200 ms timeout, even though it was given
// .37 with blanks around it. It fails 19 times and finds the server at .20. That gives 21 progress
// lines: 20 tries and one report of the find.
void TestSyncDiscovery::scanFindsTheServer() {
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress(QStringLiteral("127.0.0.20")), 0));
    ServerScan scan(this, events());
    scan.start(QStringLiteral(" 127.0.0.37 "), QString::number(listener.serverPort()));
    waitForResult();
    QCOMPARE(results_, QStringList{QStringLiteral("127.0.0.20")});
    QTRY_VERIFY(scan.isFinished());

    QCOMPARE(progress_.size(), 21);
    QCOMPARE(progress_.first(), QStringLiteral("Trying 127.0.0.1 - timeout: 200"));
    QCOMPARE(progress_.at(19), QStringLiteral("Trying 127.0.0.20 - timeout: 200"));
    QCOMPARE(progress_.last(), QStringLiteral("Server found at 127.0.0.20 -  timeout: 200 ms"));
    QCOMPARE(log_.count(QStringLiteral("Client: ERROR")), 19);
    QCOMPARE(log_.last(), QStringLiteral("Server found at 127.0.0.20"));

    // The found server saw one connection and not a single byte on it.
    QVERIFY(listener.hasPendingConnections() || listener.waitForNewConnection(1000));
    std::unique_ptr<QTcpSocket> seen(listener.nextPendingConnection());
    QVERIFY(seen);
    QTRY_COMPARE(seen->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(seen->readAll().isEmpty());
}

// With nothing listening, the scan makes two passes over .1 to .254: the first at 200 ms and the
// second at 500 ms. That gives 508 tries, and the result is an empty string. Index 253 is the last
// try of the first pass and index 254 the first of the second.
void TestSyncDiscovery::scanFindsNothing() {
    ServerScan scan(this, events());
    scan.start(QStringLiteral("127.0.0.37"), QString::number(closedPort()));
    waitForResult();
    QCOMPARE(results_, QStringList{QString()});
    QCOMPARE(progress_.size(), 2 * 254);
    QCOMPARE(progress_.at(253), QStringLiteral("Trying 127.0.0.254 - timeout: 200"));
    QCOMPARE(progress_.at(254), QStringLiteral("Trying 127.0.0.1 - timeout: 500"));
    QCOMPARE(log_.count(QStringLiteral("Client: ERROR")), 2 * 254);
}

// A port that is not a number leaves the scan finished with no progress and no result.
void TestSyncDiscovery::scanWithBadPortDoesNothing() {
    ServerScan scan(this, events());
    scan.start(QStringLiteral("127.0.0.37"), QStringLiteral("port"));
    QTRY_VERIFY(scan.isFinished());
    QCoreApplication::processEvents();
    QVERIFY(progress_.isEmpty());
    QVERIFY(results_.isEmpty());
}

// A scan destroyed before its first hand-off never reports a result.
void TestSyncDiscovery::scanEndsWhenDestroyed() {
    auto scan = std::make_unique<ServerScan>(this, events());
    scan->start(QStringLiteral("127.0.0.37"), QString::number(closedPort()));
    // No event is processed here, so the scan waits on its first hand-off until it is destroyed.
    scan.reset();
    QCoreApplication::processEvents();
    QVERIFY(results_.isEmpty());
}

// The loopback address and both IPv6 addresses are dropped, and each remaining address is followed
// by CRLF. The total counts all five inputs and is logged at the Always level. With only loopback
// as input, the result is empty.
void TestSyncDiscovery::localAddresses() {
    QStringList log;
    const QList<QHostAddress> addresses = {
        QHostAddress(QStringLiteral("127.0.0.1")), QHostAddress(QStringLiteral("10.0.0.2")),
        QHostAddress(QStringLiteral("::1")), QHostAddress(QStringLiteral("fe80::1")),
        QHostAddress(QStringLiteral("192.168.1.5"))};
    LogLevel level = LogLevel::Debug;
    const QString result =
        GetWindowsLocalIPAddress(addresses, [&](const QString& line, LogLevel l) {
            log.append(line);
            level = l;
        });
    QCOMPARE(result, QStringLiteral("10.0.0.2\r\n192.168.1.5\r\n"));
    QCOMPARE(log, QStringList{QStringLiteral("Total IP's: 5")});
    QCOMPARE(level, LogLevel::Always);
    QCOMPARE(GetWindowsLocalIPAddress({QHostAddress(QStringLiteral("127.0.0.1"))}, {}), QString());
}

QTEST_GUILESS_MAIN(TestSyncDiscovery)
#include "test_sync_discovery.moc"
