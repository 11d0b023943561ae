#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QMutex>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>

#include "pairing/SecureSync.h"
#include "store/Database.h"
#include "sync/SyncClient.h"
#include "sync/SyncServer.h"
#include "tests/pairing/PairingPeers.h"
#include "tests/pairing/TwoVaults.h"
#include "tests/support/TestVault.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::pairing;
using test::Joiner;
using test::Shower;

namespace {

constexpr int kWaitMs = 30000;
// The host as a string, used both to connect and as the address that peers are stored with.
const QString kHome = QStringLiteral("127.0.0.1");
const QHostAddress kRelay(QStringLiteral("127.0.0.2"));
// Non-ASCII text, so the wire check also covers multi-byte UTF-8.
const QString kSecret = QStringLiteral("Zé-Coração-secret");

// Builds a braced guid from a side tag and a number zero-padded to twelve digits; for example,
// guidOf("a", 1) gives {a-0000-4000-8000-000000000001}.
QString guidOf(const QString& side, int i) {
    return QStringLiteral("{%1-0000-4000-8000-%2}").arg(side).arg(i, 12, 10, QLatin1Char('0'));
}

// A few records whose guids and notes must never be seen on the wire.
void addRecords(Database& db, const QString& side) {
    // Three records per side, with day digits 1 to 3 from i + 1, each with notes of kSecret
    // followed by the side tag.
    for (int i = 0; i < 3; ++i) {
        test::insertRecord(db, guidOf(side, i), QStringLiteral("2025-01-0%1 10:00:00").arg(i + 1),
                           {{QStringLiteral("notes"), kSecret + side}});
    }
}

// Another key with a certificate that carries the same subject as the one it imitates.
Identity impostorOf(const Identity& real) {
    // The fake key comes from makeIdentity, and only its certificate is replaced.
    Identity fake = makeIdentity();
    const QByteArray keyPem = fake.privateKey.toPem();
    // The private key is read back from PEM into an OpenSSL key so that it can sign the new
    // certificate.
    BIO* keyBio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    X509* cert = X509_new();
    X509_set_version(cert, X509_VERSION_3);
    // A version 3 certificate with a fixed serial whose subject holds only the copied common name.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    const QByteArray cn = real.commonName().toLatin1();
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.constData()),
                               int(cn.size()), -1, 0);
    // Issuer equal to subject, and signed below by its own key, so the certificate is self-signed.
    X509_set_issuer_name(cert, name);
    // Valid from one hour in the past to 365 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    // Signed with SHA-256 by the fake key, then written out as PEM and loaded into a
    // QSslCertificate.
    X509_sign(cert, key, EVP_sha256());
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    fake.certificate = QSslCertificate(QByteArray(data, int(size)), QSsl::Pem);
    // The OpenSSL objects are freed only after QByteArray(data, size) has copied the PEM bytes out
    // of the memory BIO.
    BIO_free(out);
    X509_free(cert);
    EVP_PKEY_free(key);
    return fake;
}

// Makes the vault's stored identity the given one, as a stolen or forged vault would hold it.
void storeIdentity(Database& db, const Identity& identity) {
    loadOrCreateIdentity(db);
    // The UPDATE has no WHERE clause, so it rewrites every row of sync_identity with the given key
    // and certificate.
    db.exec(QStringLiteral("UPDATE sync_identity SET private_key = ?, certificate = ?"),
            {QString::fromLatin1(identity.privateKey.toPem()),
             QString::fromLatin1(identity.certificate.toPem())});
}

Peer peerFor(const Identity& identity, const QString& name, const QString& address = kHome,
             quint16 port = 0) {
    // Fields in order: pin, name, certificate, address, port and an empty last member; the port
    // defaults to 0.
    return {identity.pin(), name, identity.certificate, address, port, {}};
}

// One copy of the program: a vault, its secure listener and what that listener logged.
struct Computer {
    // db is held by reference, so the vault must outlive the Computer.
    explicit Computer(Database& db) : db(db) {}
    // Stops the listener in the destructor body, before any member, the server included, is
    // destroyed.
    ~Computer() { server.stop(); }

    void listen() {
        server.setTls(secureServerPolicy(db));
        // Neither applies on the secure listener: a pinned key is the approval.
        server.setAddressFilter([](const QHostAddress&) { return false; });
        // Port 0 lets the system pick; tests read it back through server.port().
        server.start(0, QStringLiteral("0"), QHostAddress::LocalHost);
    }
    // Joins under the same mutex that the log callback appends under, since the server may log
    // from another thread.
    QString log() {
        QMutexLocker lock(&mutex);
        return lines.join(QLatin1Char('\n'));
    }
    // Builds a new SyncClient on each call, while clientState is shared across calls.
    sync::FullSyncResult syncWith(const Peer& peer, const QString& host, quint16 port) {
        sync::SyncClient client(db, clientState, {});
        return secureFullSync(db, client, peer, host, port);
    }

    Database& db;
    QMutex mutex;
    QStringList lines;
    // Raised by the server's approval callback; the sync tests expect it to stay at zero, since a
    // pinned key is the approval.
    std::atomic<int> approvalsAsked{0};
    sync::SyncState serverState;
    sync::SyncState clientState;
    // Declared after db, mutex, lines and both states, so all of them are built before the
    // server's callbacks can reach them.
    sync::SyncServer server{db, serverState,
                            sync::ServerEvents{[this](const QString& line, LogLevel) {
                                                   QMutexLocker lock(&mutex);
                                                   lines.append(line);
                                               },
                                               {},
                                               {},
                                               [this](const QHostAddress&) { ++approvalsAsked; }}};
};

// Listens on 127.0.0.2 on a thread of its own and serves one connection after another: the
// forwarding kind passes every byte on to 127.0.0.1 (at the port of the moment) and keeps a copy;
// the terminating kind ends TLS itself with its own certificate and keeps what arrives inside.
class Relay {
  public:
    enum class Kind { Forwarding, TerminatingTls };
    Relay(Kind kind, Identity own = {}) : kind_(kind), own_(std::move(own)) {
        std::promise<quint16> ready;
        std::future<quint16> port = ready.get_future();
        thread_.reset(QThread::create([this, &ready] { run(ready); }));
        thread_->start();
        port_ = port.get();
    }
    ~Relay() {
        // Setting stop_ ends the accept loop and the loops of each connection, and wait() joins
        // the thread before the members go.
        stop_ = true;
        thread_->wait();
    }
    quint16 port() const { return port_; }
    // Atomic, because the test thread retargets while the relay thread reads the value at each new
    // forwarded connection.
    void setTarget(quint16 port) { target_ = port; }
    QByteArray bytes() {
        QMutexLocker lock(&mutex_);
        return bytes_;
    }
    int handshakes() const { return handshakes_; }
    int connections() const { return connections_; }

  private:
    // Hands out accepted descriptors, so that each becomes the socket of the kind wanted.
    class Listener : public QTcpServer {
      public:
        std::vector<qintptr> pending;

      protected:
        // Keeps the descriptor instead of building a QTcpSocket, so that run can wrap it in the
        // socket class of its kind.
        void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
    };

    // Accepts in 20 ms polls and serves each connection to its end before taking the next, so
    // connections go one at a time. connections_ counts a connection only after its handler has
    // returned.
    void run(std::promise<quint16>& ready) {
        Listener server;
        if (!server.listen(kRelay, 0)) {
            ready.set_value(0);
            return;
        }
        ready.set_value(server.serverPort());
        while (!stop_) {
            server.waitForNewConnection(20);
            for (const qintptr descriptor : std::exchange(server.pending, {})) {
                if (kind_ == Kind::Forwarding)
                    forward(descriptor);
                else
                    terminate(descriptor);
                ++connections_;
            }
        }
    }
    void keep(const QByteArray& data) {
        // Locked because the test thread reads bytes_ through bytes().
        QMutexLocker lock(&mutex_);
        bytes_ += data;
    }
    // Both sockets live on the relay thread and use blocking waits; a bad descriptor, or a target
    // that does not connect within kWaitMs, drops the connection without copying anything.
    void forward(qintptr descriptor) {
        QTcpSocket in;
        if (!in.setSocketDescriptor(descriptor)) return;
        QTcpSocket out;
        out.connectToHost(kHome, target_);
        if (!out.waitForConnected(kWaitMs)) return;
        // Each row is one direction: read from the first socket and write to the second.
        QTcpSocket* const ends[2][2] = {{&in, &out}, {&out, &in}};
        while (!stop_) {
            bool moved = false;
            for (const auto& end : ends) {
                // Waits up to 5 ms only when nothing is buffered, which keeps each pass over both
                // directions short.
                if (end[0]->bytesAvailable() == 0) end[0]->waitForReadyRead(5);
                const QByteArray data = end[0]->readAll();
                if (data.isEmpty()) continue;
                moved = true;
                keep(data);
                end[1]->write(data);
                end[1]->flush();
            }
            // Ends only when a side has gone and the pass moved nothing, so bytes already buffered
            // when a side closes still get through.
            const bool gone = in.state() != QAbstractSocket::ConnectedState ||
                              out.state() != QAbstractSocket::ConnectedState;
            if (gone && !moved) break;
        }
        out.disconnectFromHost();
        in.disconnectFromHost();
    }
    // Ends TLS as the listening side with own_; a handshake that fails within kWaitMs returns
    // without being counted.
    void terminate(qintptr descriptor) {
        QSslSocket tls;
        if (!tls.setSocketDescriptor(descriptor)) return;
        tls.setSslConfiguration(pairingTlsConfiguration(own_, TlsSide::Listening));
        tls.startServerEncryption();
        if (!tls.waitForEncrypted(kWaitMs)) return;
        ++handshakes_;
        // Whatever the client sends inside TLS, until it leaves.
        while (!stop_ && tls.state() == QAbstractSocket::ConnectedState) {
            tls.waitForReadyRead(20);
            keep(tls.readAll());
        }
        // One last read takes what arrived together with the close.
        keep(tls.readAll());
    }

    Kind kind_;
    Identity own_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stop_{false};
    std::atomic<quint16> target_{0};
    quint16 port_ = 0;
    QMutex mutex_;
    QByteArray bytes_;
    std::atomic<int> handshakes_{0};
    std::atomic<int> connections_{0};
};

}  // namespace

class TestSecureSync : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void pairThenSyncConverges_data();
    void pairThenSyncConverges();
    void relayEndingTlsGetsNoLine();
    void impostorWithTheSameNameIsRefused_data();
    void impostorWithTheSameNameIsRefused();
    void secureClientFailsClosedAgainstPlainServer();
    void stopReturnsWithHandshakeStalledHalfWay();
};

void TestSecureSync::initTestCase() {
    // Every test here needs a TLS backend, so the run fails at once without one.
    QVERIFY(QSslSocket::supportsSsl());
}

void TestSecureSync::pairThenSyncConverges_data() {
    QTest::addColumn<bool>("throughCapture");
    QTest::newRow("direct") << false;
    QTest::newRow("through a byte capture on 127.0.0.2") << true;
}

void TestSecureSync::pairThenSyncConverges() {
    // One row connects directly; the other runs both pairing and sync through the forwarding relay
    // so the raw bytes can be checked.
    QFETCH(bool, throughCapture);
    test::TwoVaults v;
    addRecords(v.homeDb, QStringLiteral("a"));
    addRecords(v.officeDb, QStringLiteral("b"));
    Computer home(v.homeDb);
    Computer office(v.officeDb);
    home.listen();
    Relay capture(Relay::Kind::Forwarding);
    if (throughCapture && capture.port() == 0) QSKIP("127.0.0.2 cannot be bound here");
    const QString host = throughCapture ? kRelay.toString() : kHome;

    // Pairing: home shows the code, office types it.
    PairingCode code;
    Shower shower(v.home, code);
    QVERIFY(shower.listen());
    // The capture is pointed at the pairing listener first, then retargeted at the sync listener
    // below.
    capture.setTarget(shower.server.serverPort());
    Joiner joiner(v.office, code.digits());
    joiner.connectTo(QHostAddress(host),
                     throughCapture ? capture.port() : shower.server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(shower.done() && joiner.done(), kWaitMs);
    QCOMPARE(joiner.session->state(), PairingSession::State::Paired);
    // Home stores office with port 0; office stores home at the host it connected to, also with
    // port 0, and its port is checked after the sync.
    shower.session->storePeer(v.homeDb, kHome, 0);
    joiner.session->storePeer(v.officeDb, host, 0);

    // The secure sync, office to home, found by the address it was paired at.
    const quint16 port = throughCapture ? capture.port() : home.server.port();
    capture.setTarget(home.server.port());
    const std::optional<Peer> peer = findPeerByAddressOrName(v.officeDb, host);
    QVERIFY(peer);
    const sync::FullSyncResult result = office.syncWith(*peer, host, port);
    QCOMPARE(result.outcome, sync::FullSyncResult::Outcome::Synced);
    QVERIFY2(!result.keyRefused, qPrintable(result.connectError));
    // Office's own three come back and are ignored.
    QVERIFY2(result.receiveResult.endsWith(test::counts(3, 0, 3, 6)),
             qPrintable(result.receiveResult));

    // Both vaults converge, each still holds the other's pin, and the address is the last one.
    for (Database* db : {&v.homeDb, &v.officeDb}) {
        QCOMPARE(test::recordCount(*db), 6);
        QCOMPARE(test::column(*db, guidOf(QStringLiteral("b"), 2), QStringLiteral("notes")),
                 QVariant(kSecret + QStringLiteral("b")));
    }
    QVERIFY(findPeer(v.homeDb, v.office.pin()));
    QCOMPARE(findPeer(v.officeDb, v.home.pin())->port, port);
    // Pinned connections never reached the approval callback.
    QCOMPARE(home.approvalsAsked.load(), 0);

    // The rest inspects the captured bytes, so it applies only to the capture row.
    if (!throughCapture) return;
    const QByteArray wire = capture.bytes();
    // More than 1000 bytes shows that real traffic passed through the capture.
    QVERIFY(wire.size() > 1000);
    QVERIFY(wire.startsWith("\x16\x03"));  // TLS from the first byte
    // Record text, guids from both sides, command words, the pairing digits and the pairing JSON
    // key must all be missing from the captured bytes.
    const QList<QByteArray> forbidden = {kSecret.toUtf8(),
                                         "Coração",
                                         "GET_RECORDS",
                                         "GET_COUNT",
                                         "{\"guid\"",
                                         guidOf(QStringLiteral("a"), 0).toLatin1(),
                                         guidOf(QStringLiteral("b"), 1).toLatin1(),
                                         code.digits().toLatin1(),
                                         "\"pair\""};
    // The message names the text that was found.
    for (const QByteArray& text : forbidden) QVERIFY2(!wire.contains(text), text.constData());
}

void TestSecureSync::relayEndingTlsGetsNoLine() {
    test::TwoVaults v;
    addRecords(v.officeDb, QStringLiteral("b"));
    // The relay's key differs from home's, and office has pinned home's key for the relay's
    // address.
    const Identity relayKey = makeIdentity();
    Relay relay(Relay::Kind::TerminatingTls, relayKey);
    if (relay.port() == 0) QSKIP("127.0.0.2 cannot be bound here");
    const Peer home = peerFor(v.home, QStringLiteral("home"), kRelay.toString());
    addPeer(v.officeDb, home);
    Computer office(v.officeDb);

    const sync::FullSyncResult result = office.syncWith(home, kRelay.toString(), relay.port());
    QCOMPARE(result.outcome, sync::FullSyncResult::Outcome::ConnectFailed);
    QVERIFY(result.keyRefused);
    QVERIFY(result.connectError.contains(shortFingerprint(v.home.pin())));
    QVERIFY(result.connectError.contains(shortFingerprint(relayKey.pin())));
    // connections_ rises only after terminate returns, so passing this wait also means the client
    // has left.
    QTRY_COMPARE_WITH_TIMEOUT(relay.connections(), 1, kWaitMs);
    QCOMPARE(relay.handshakes(), 1);  // the refusal came after TLS, from the pin
    // No plaintext arrived inside TLS: the client refused before sending a line.
    QCOMPARE(relay.bytes(), QByteArray());
    // The pin and the address are as they were.
    QCOMPARE(findPeer(v.officeDb, v.home.pin())->port, quint16(0));
}

void TestSecureSync::impostorWithTheSameNameIsRefused_data() {
    QTest::addColumn<bool>("impostorServes");
    QTest::newRow("impostor listens in home's place") << true;
    QTest::newRow("impostor connects in office's place") << false;
}

void TestSecureSync::impostorWithTheSameNameIsRefused() {
    QFETCH(bool, impostorServes);
    test::TwoVaults v;
    addRecords(v.homeDb, QStringLiteral("a"));
    addRecords(v.officeDb, QStringLiteral("b"));
    // Both real vaults are paired with each other before the impostor appears.
    addPeer(v.homeDb, peerFor(v.office, QStringLiteral("office")));
    addPeer(v.officeDb, peerFor(v.home, QStringLiteral("home")));
    // The impostor's vault holds the real vault's pairing, but a key of its own.
    test::TestVault forgedVault;
    Database forgedDb;
    forgedVault.create(forgedDb);
    addRecords(forgedDb, QStringLiteral("c"));
    // The row chooses who is imitated: home when the impostor serves, office when it connects.
    const Identity imitated = impostorServes ? v.home : v.office;
    const Identity fake = impostorOf(imitated);
    QCOMPARE(fake.commonName(), imitated.commonName());
    QVERIFY(fake.pin() != imitated.pin());
    storeIdentity(forgedDb, fake);
    // The forged vault pins the side it talks to, so it differs from a real pairing only in its
    // key.
    addPeer(forgedDb, impostorServes ? peerFor(v.office, QStringLiteral("office"))
                                     : peerFor(v.home, QStringLiteral("home")));

    // Exactly one of the two Computers runs on the forged vault; the client always expects home's
    // real pin.
    Computer server(impostorServes ? forgedDb : v.homeDb);
    Computer client(impostorServes ? v.officeDb : forgedDb);
    server.listen();
    const sync::FullSyncResult result =
        client.syncWith(peerFor(v.home, QStringLiteral("home")), kHome, server.server.port());

    if (impostorServes) {
        // The real office refuses the forged server and names both fingerprints.
        QVERIFY(result.keyRefused);
        QVERIFY(result.connectError.contains(shortFingerprint(v.home.pin())));
        QVERIFY(result.connectError.contains(shortFingerprint(fake.pin())));
    } else {
        // The forged client raises no key refusal of its own; home's log naming the fake
        // fingerprint shows that the server saw the foreign key.
        QVERIFY(!result.keyRefused);
        QTRY_VERIFY_WITH_TIMEOUT(server.log().contains(shortFingerprint(fake.pin())), kWaitMs);
    }
    // No record went either way.
    QCOMPARE(test::recordCount(server.db), 3);
    QCOMPARE(test::recordCount(client.db), 3);
    // GET_COUNT never shows up in the server log.
    QVERIFY(!server.log().contains(QStringLiteral("GET_COUNT")));
}

void TestSecureSync::secureClientFailsClosedAgainstPlainServer() {
    test::TwoVaults v;
    addRecords(v.homeDb, QStringLiteral("a"));
    addRecords(v.officeDb, QStringLiteral("b"));
    sync::SyncState state;
    // An ordinary listener started with an empty policy, so it speaks no TLS.
    sync::SyncServer plain(v.homeDb, state, {});
    plain.start(0, QStringLiteral("0"), QHostAddress::LocalHost);
    sync::SyncState clientState;
    sync::SyncClient client(v.officeDb, clientState, {});
    // The plain server never answers a ClientHello; the wait for it need not be the full one.
    client.setReplyTimeout(3000);
    const sync::FullSyncResult result = secureFullSync(
        v.officeDb, client, peerFor(v.home, QStringLiteral("home")), kHome, plain.port());
    // Stopped before the checks, since the result is already in hand.
    plain.stop();

    // The secure client gives up instead of going on in plain text, and neither vault changes.
    QCOMPARE(result.outcome, sync::FullSyncResult::Outcome::ConnectFailed);
    QVERIFY(!result.connectError.isEmpty());
    QCOMPARE(test::recordCount(v.homeDb), 3);
    QCOMPARE(test::recordCount(v.officeDb), 3);
}

void TestSecureSync::stopReturnsWithHandshakeStalledHalfWay() {
    test::TwoVaults v;
    Computer home(v.homeDb);
    home.listen();
    const quint16 port = home.server.port();
    // A raw TCP socket, so the bytes can stop partway through a TLS record.
    QTcpSocket raw;
    raw.connectToHost(kHome, port);
    QVERIFY(raw.waitForConnected(kWaitMs));
    // A handshake record that announces 512 bytes and brings 40 of them.
    raw.write(QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + QByteArray(29, 'x'));
    QVERIFY(raw.waitForBytesWritten(kWaitMs));
    // Waits until the server holds the connection, so stop meets a handshake still in progress.
    QTRY_COMPARE_WITH_TIMEOUT(home.server.connectionCount(), 1, kWaitMs);

    // stop must return even though that handshake is still waiting for the other 472 bytes.
    home.server.stop();
    QVERIFY(!home.server.isListening());
    QCOMPARE(home.server.connectionCount(), 0);
    QTcpSocket again;
    again.connectToHost(kHome, port);
    // The port no longer accepts connections.
    QVERIFY(!again.waitForConnected(kWaitMs));
}

QTEST_GUILESS_MAIN(TestSecureSync)
#include "test_secure_sync.moc"
