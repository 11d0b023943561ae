#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include "pairing/Identity.h"
#include "pairing/PairingChannel.h"
#include "pairing/PairingCode.h"
#include "pairing/PairingSession.h"
#include "pairing/PairingTls.h"
#include "pairing/PeerStore.h"
#include "store/Database.h"
#include "tests/pairing/PairingPeers.h"
#include "tests/pairing/TwoVaults.h"

using namespace karvel;
using namespace karvel::pairing;
using Failure = PairingSession::Failure;
using State = PairingSession::State;
using test::Joiner;
using test::Shower;

namespace {

// Upper bound for each QTRY wait; QTRY polls, so a passing test usually ends well before it.
constexpr int kWaitMs = 30000;
const QHostAddress kHome(QStringLiteral("127.0.0.1"));
// A second loopback address keeps the relay's listener apart from the shower's; where it cannot be
// bound, the relay test skips.
const QHostAddress kRelay(QStringLiteral("127.0.0.2"));

// A man in the middle on 127.0.0.2: it ends TLS towards each side with its own certificate and
// passes the bytes inside on unchanged.
struct Relay {
    // The listening configuration serves the joiner and the connecting one reaches the shower. The
    // upstream connection starts only when a client arrives, so bytes the joiner sends before the
    // upstream handshake ends wait in held.
    Relay(const Identity& own, quint16 homePort) {
        server.setSslConfiguration(pairingTlsConfiguration(own, TlsSide::Listening));
        upstream.setSslConfiguration(pairingTlsConfiguration(own, TlsSide::Connecting));
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server,
                         [this, homePort] {
                             // Only the latest accepted socket is kept; the QPointer turns null if
                             // that socket is deleted, which the upstream handlers check.
                             downstream = qobject_cast<QSslSocket*>(server.nextPendingConnection());
                             QObject::connect(downstream, &QIODevice::readyRead, &server, [this] {
                                 const QByteArray bytes = downstream->readAll();
                                 // passed gathers the bytes of both directions for the later check
                                 // that the exchange was relayed.
                                 passed += bytes;
                                 if (upstream.isEncrypted())
                                     upstream.write(bytes);
                                 else
                                     held += bytes;
                             });
                             upstream.connectToHostEncrypted(kHome.toString(), homePort);
                         });
        // Flushes, in order, what arrived during the upstream handshake and empties held so
        // nothing is sent twice.
        QObject::connect(&upstream, &QSslSocket::encrypted, &upstream,
                         [this] { upstream.write(std::exchange(held, {})); });
        QObject::connect(&upstream, &QIODevice::readyRead, &upstream, [this] {
            const QByteArray bytes = upstream.readAll();
            passed += bytes;
            if (downstream) downstream->write(bytes);
        });
        // When the shower's side closes, the joiner's side is closed too, so both sessions can
        // finish.
        QObject::connect(&upstream, &QAbstractSocket::disconnected, &upstream, [this] {
            if (downstream) downstream->disconnectFromHost();
        });
    }
    // Port 0 lets the system pick; the test reads it back through server.serverPort().
    bool listen() { return server.listen(kRelay, 0); }

    QSslServer server;
    QPointer<QSslSocket> downstream;
    QSslSocket upstream;
    QByteArray held;
    QByteArray passed;
};

}  // namespace

// Each private slot is one Qt Test case; the identities are members so that the tests without
// vaults can share them.
class TestPairingTls : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void pairsOverTls13AndBothStoreTheOther();
    void wrongCodeStoresNothing();
    void relayWithItsOwnCertificatesFailsOnBothSides();
    void strayPeerGivesTheCodeBack_data();
    void strayPeerGivesTheCodeBack();

  private:
    Identity home_;
    Identity office_;
    Identity relay_;
};

void TestPairingTls::initTestCase() {
    // Every test here needs a TLS backend, so the run fails at once without one.
    QVERIFY(QSslSocket::supportsSsl());
    home_ = makeIdentity();
    office_ = makeIdentity();
    relay_ = makeIdentity();
}

void TestPairingTls::pairsOverTls13AndBothStoreTheOther() {
    test::TwoVaults v;
    const Identity& home = v.home;
    const Identity& office = v.office;
    Database& homeDb = v.homeDb;
    Database& officeDb = v.officeDb;

    // A default-built code whose own digits go to the joiner, so the right code is typed.
    PairingCode code;
    Shower shower(home, code);
    QVERIFY(shower.listen());
    Joiner joiner(office, code.digits());
    joiner.connectTo(kHome, shower.server.serverPort());
    // QTRY keeps the event loop running while it waits, which is what lets the sockets and
    // sessions progress.
    QTRY_VERIFY_WITH_TIMEOUT(shower.done() && joiner.done(), kWaitMs);

    QCOMPARE(joiner.protocol, QSsl::TlsV1_3);
    QCOMPARE(shower.protocol, QSsl::TlsV1_3);
    QCOMPARE(shower.session->state(), State::Paired);
    QCOMPARE(joiner.session->state(), State::Paired);
    // Each saw the other's real key in TLS.
    QCOMPARE(pinOf(shower.peerSeen), office.pin());
    QCOMPARE(joiner.session->peerPin(), home.pin());
    // A successful pairing consumes the code.
    QCOMPARE(code.status(), PairingCode::Status::Used);

    // The shower stores the joiner with port 0, while the joiner stores the shower's listening
    // port, checked two lines below.
    shower.session->storePeer(homeDb, kHome.toString(), 0);
    joiner.session->storePeer(officeDb, kHome.toString(), shower.server.serverPort());
    // Each vault finds the other by its pin and holds the other's name.
    QCOMPARE(findPeer(homeDb, office.pin())->name, QStringLiteral("office"));
    QCOMPARE(findPeer(officeDb, home.pin())->name, QStringLiteral("home"));
    QCOMPARE(findPeer(officeDb, home.pin())->port, shower.server.serverPort());
}

void TestPairingTls::wrongCodeStoresNothing() {
    // The typed digits swap the last two, 482913 against 482931, so the codes differ.
    PairingCode code(QStringLiteral("482913"), {});
    Shower shower(home_, code);
    QVERIFY(shower.listen());
    Joiner joiner(office_, QStringLiteral("482931"));
    joiner.connectTo(kHome, shower.server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(shower.done() && joiner.done(), kWaitMs);

    QCOMPARE(shower.session->failure(), Failure::WrongCode);
    QCOMPARE(joiner.session->failure(), Failure::WrongCode);
    // The count of tries left reached the typing side before the connection closed.
    QCOMPARE(joiner.session->triesLeft(), 2);
    // Both sides agree: of three tries, one wrong one leaves two.
    QCOMPARE(code.triesLeft(), 2);
}

void TestPairingTls::relayWithItsOwnCertificatesFailsOnBothSides() {
    PairingCode code;
    Shower shower(home_, code);
    QVERIFY(shower.listen());
    // The relay forwards to the shower's port, and the joiner is pointed at the relay instead.
    Relay relay(relay_, shower.server.serverPort());
    if (!relay.listen()) QSKIP("127.0.0.2 cannot be bound here");
    // The right code, typed at the relay's address.
    Joiner joiner(office_, code.digits());
    joiner.connectTo(kRelay, relay.server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(shower.done() && joiner.done(), kWaitMs);

    // Each side met the relay's key, not the other's.
    QCOMPARE(pinOf(shower.peerSeen), relay_.pin());
    QCOMPARE(pinOf(joiner.socket.peerCertificate()), relay_.pin());
    QVERIFY(relay.passed.contains("\"pair\":\"confirm\""));  // it did relay the exchange
    // Although the digits were right, both sides report WrongCode, and one try is spent, 3 down to
    // 2.
    QCOMPARE(shower.session->failure(), Failure::WrongCode);
    QCOMPARE(joiner.session->failure(), Failure::WrongCode);
    QCOMPARE(code.triesLeft(), 2);
}

// Each row gives what a stray client sends inside TLS, whether it then closes, and the failure the
// shower must report.
void TestPairingTls::strayPeerGivesTheCodeBack_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<Failure>("failure");
    // A well-formed opening line that is never followed by a code exchange.
    const QByteArray hello =
        R"({"pair":"hello","version":1,"nonce":"00112233445566778899aabbccddeeff"})"
        "\r\n";
    QTest::newRow("says hello, then nothing") << hello << false << Failure::TimedOut;
    QTest::newRow("says hello and leaves") << hello << true << Failure::Closed;
    // hello followed by kMaxLineBytes + 10 bytes with no line end, so the second line grows past
    // the limit.
    QTest::newRow("line over the limit")
        << hello + QByteArray(PairingChannel::kMaxLineBytes + 10, 'x') << false
        << Failure::Protocol;
}

void TestPairingTls::strayPeerGivesTheCodeBack() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, leaves);
    QFETCH(Failure, failure);
    PairingCode code;
    Shower shower(home_, code);
    // A short limit only where it is what the row tests; elsewhere the limit must not come first.
    shower.timeLimitMs = failure == Failure::TimedOut ? 2000 : kWaitMs;
    QVERIFY(shower.listen());
    // The stray has a valid identity and completes TLS, but it says nothing more of pairing.
    QSslSocket stray;
    stray.setSslConfiguration(pairingTlsConfiguration(office_, TlsSide::Connecting));
    // Writes only once encrypted, so the bytes travel inside TLS.
    QObject::connect(&stray, &QSslSocket::encrypted, &stray, [&] {
        stray.write(sent);
        if (leaves) stray.disconnectFromHost();
    });
    stray.connectToHostEncrypted(kHome.toString(), shower.server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(shower.done(), kWaitMs);

    QCOMPARE(shower.session->failure(), failure);
    // No tag was shown: no try spent, and the code is free for the real computer.
    QCOMPARE(code.triesLeft(), 3);
    // claim succeeding shows that the code is still unused.
    QVERIFY(code.claim());
}

// Qt Test entry point with a core application only, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestPairingTls)
#include "test_pairing_tls.moc"
