#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QDir>
#include <QSslSocket>
#include <QTest>

#include "maintenance/Backup.h"
#include "maintenance/Restore.h"
#include "pairing/Identity.h"
#include "pairing/PeerStore.h"
#include "store/Database.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::pairing;
using karvel::test::kPassword;
using karvel::test::sqlcipherShell;
using karvel::test::TestVault;

namespace {

// The public key's DER as OpenSSL itself writes it, to hold Qt's bytes against.
QByteArray opensslSpki(const QSslCertificate& cert) {
    const QByteArray pem = cert.toPem();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (x509 == nullptr) return {};
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(X509_get0_pubkey(x509), &der);
    QByteArray out = length > 0 ? QByteArray(reinterpret_cast<char*>(der), length) : QByteArray();
    OPENSSL_free(der);
    X509_free(x509);
    return out;
}

Peer samplePeer(const QString& name, char fill) {
    Peer peer;
    peer.pin = QByteArray(32, fill);
    peer.name = name;
    peer.certificate = makeIdentity().certificate;
    peer.address = QStringLiteral("127.0.0.1");
    peer.port = 50002;
    peer.pairedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    return peer;
}

// A vault with its identity and one paired computer, "office".
struct VaultWithPeer {
    TestVault vault;
    Database db;
    Identity id;
    Peer office = samplePeer(QStringLiteral("office"), 'a');

    VaultWithPeer() {
        vault.create(db);
        id = loadOrCreateIdentity(db);
        addPeer(db, office);
    }
};

QString shell(const QString& path, const QString& sql) {
    int code = -1;
    const QString out = sqlcipherShell(path, kPassword, sql, &code);
    return code == 0 ? out : QStringLiteral("exit %1: %2").arg(code).arg(out);
}

}  // namespace

class TestPairingIdentity : public QObject {
    Q_OBJECT
  private slots:
    void certificateHasNameKeyAndValidity();
    void pinIsTheSpkiHashOpenSslWouldGive();
    void shortFingerprint_data();
    void shortFingerprint();
    void identityIsMadeOnceAndReloaded();
    void resetMakesNewKeyAndForgetsPeers();
    void peersAreAddedRenamedAndForgotten();
    void tablesArePlainSqlForTheShell();
    void backupCarriesIdentityAndPeers();
    void restoreKeepsThisVaultsIdentityAndPeers();
};

void TestPairingIdentity::certificateHasNameKeyAndValidity() {
    const QDateTime made(QDate(2026, 12, 15), QTime(16, 0, 0), Qt::UTC);
    const Identity id = makeIdentity(made);
    QVERIFY(!id.isNull());
    QCOMPARE(id.madeAt, made);
    QVERIFY(QRegularExpression(QStringLiteral("^karvel-[0-9a-f]{16}$"))
                .match(id.commonName())
                .hasMatch());
    QVERIFY(id.certificate.isSelfSigned());
    QCOMPARE(id.certificate.issuerInfo(QSslCertificate::CommonName), QStringList{id.commonName()});
    QCOMPARE(id.certificate.effectiveDate(), made.addYears(-1));
    QCOMPARE(id.certificate.expiryDate(), made.addYears(30));
    QCOMPARE(id.privateKey.algorithm(), QSsl::Ec);
    QCOMPARE(id.privateKey.type(), QSsl::PrivateKey);
    QCOMPARE(id.privateKey.length(), 256);
    QCOMPARE(id.certificate.publicKey().algorithm(), QSsl::Ec);

    // Another identity: another key and another name.
    const Identity other = makeIdentity(made);
    QVERIFY(other.pin() != id.pin());
    QVERIFY(other.commonName() != id.commonName());
}

void TestPairingIdentity::pinIsTheSpkiHashOpenSslWouldGive() {
    const Identity id = makeIdentity();
    const QByteArray spki = opensslSpki(id.certificate);
    QVERIFY(!spki.isEmpty());
    QCOMPARE(spkiDer(id.certificate).toHex(), spki.toHex());
    QCOMPARE(id.pin(), QCryptographicHash::hash(spki, QCryptographicHash::Sha256));
    QCOMPARE(id.pin().size(), 32);
    // The key Qt reads back from the PEM belongs to the certificate: TLS accepts the pair.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(id.certificate);
    config.setPrivateKey(id.privateKey);
    QCOMPARE(config.privateKey().toPem(), id.privateKey.toPem());
}

void TestPairingIdentity::shortFingerprint_data() {
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sample") << QByteArray::fromHex("7f3a91c2aabbccdd")
                            << QStringLiteral("7F3A-91C2");
    QTest::newRow("zeros") << QByteArray(32, '\0') << QStringLiteral("0000-0000");
    QTest::newRow("too short") << QByteArray::fromHex("7f3a91") << QString();
}

void TestPairingIdentity::shortFingerprint() {
    QFETCH(QByteArray, pin);
    QFETCH(QString, shown);
    QCOMPARE(pairing::shortFingerprint(pin), shown);
}

void TestPairingIdentity::identityIsMadeOnceAndReloaded() {
    TestVault vault;
    Database db;
    vault.create(db);
    const Identity first = loadOrCreateIdentity(db);
    QVERIFY(!first.isNull());
    const Identity again = loadOrCreateIdentity(db);
    QCOMPARE(again.pin(), first.pin());
    QCOMPARE(again.certificate, first.certificate);
    QCOMPARE(again.privateKey.toPem(), first.privateKey.toPem());
    QCOMPARE(again.madeAt, first.madeAt.addMSecs(-first.madeAt.time().msec()));

    // And after the vault is closed and opened again.
    db.close();
    Database reopened;
    reopened.setConnection(vault.databasePath(), kPassword);
    QCOMPARE(loadOrCreateIdentity(reopened).pin(), first.pin());
    QCOMPARE(
        reopened.query(QStringLiteral("SELECT count(*) FROM sync_identity")).rows[0][0].toInt(), 1);
}

void TestPairingIdentity::resetMakesNewKeyAndForgetsPeers() {
    TestVault vault;
    Database db;
    vault.create(db);
    const Identity old = loadOrCreateIdentity(db);
    addPeer(db, samplePeer(QStringLiteral("office"), 'a'));
    addPeer(db, samplePeer(QStringLiteral("laptop"), 'b'));
    QCOMPARE(listPeers(db).size(), 2);

    const Identity fresh = resetIdentity(db);
    QVERIFY(fresh.pin() != old.pin());
    QVERIFY(fresh.commonName() != old.commonName());
    QVERIFY(listPeers(db).isEmpty());
    QCOMPARE(loadOrCreateIdentity(db).pin(), fresh.pin());
    QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM sync_identity")).rows[0][0].toInt(), 1);
}

void TestPairingIdentity::peersAreAddedRenamedAndForgotten() {
    TestVault vault;
    Database db;
    vault.create(db);
    const Peer office = samplePeer(QStringLiteral("office"), 'a');
    const Peer laptop = samplePeer(QStringLiteral("Laptop"), 'b');
    addPeer(db, office);
    addPeer(db, laptop);

    const QList<Peer> peers = listPeers(db);
    QCOMPARE(peers.size(), 2);
    QCOMPARE(peers[0].name, QStringLiteral("Laptop"));  // by name, case aside
    QCOMPARE(peers[1].name, QStringLiteral("office"));
    QCOMPARE(peers[1].pin, office.pin);
    QCOMPARE(peers[1].certificate, office.certificate);
    QCOMPARE(peers[1].address, QStringLiteral("127.0.0.1"));
    QCOMPARE(peers[1].port, quint16(50002));
    QCOMPARE(peers[1].pairedAt, office.pairedAt);

    QVERIFY(renamePeer(db, office.pin, QStringLiteral("Escritório")));
    QVERIFY(setPeerAddress(db, office.pin, QStringLiteral("127.0.0.3"), 50010));
    const std::optional<Peer> found = findPeer(db, office.pin);
    QVERIFY(found.has_value());
    QCOMPARE(found->name, QStringLiteral("Escritório"));
    QCOMPARE(found->address, QStringLiteral("127.0.0.3"));
    QCOMPARE(found->port, quint16(50010));

    // Pairing again with the same key replaces the row rather than adding one.
    Peer again = office;
    again.name = QStringLiteral("office-2");
    addPeer(db, again);
    QCOMPARE(listPeers(db).size(), 2);
    QCOMPARE(findPeer(db, office.pin)->name, QStringLiteral("office-2"));

    QVERIFY(forgetPeer(db, office.pin));
    QVERIFY(!findPeer(db, office.pin).has_value());
    QVERIFY(!forgetPeer(db, office.pin));
    QVERIFY(!renamePeer(db, office.pin, QStringLiteral("x")));
    QCOMPARE(listPeers(db).size(), 1);
}

void TestPairingIdentity::tablesArePlainSqlForTheShell() {
    TestVault vault;
    Database db;
    vault.create(db);
    const Identity id = loadOrCreateIdentity(db);
    addPeer(db, samplePeer(QStringLiteral("office"), 'a'));
    db.close();

    const QString pinHex = QString::fromLatin1(QByteArray(32, 'a').toHex());
    QCOMPARE(shell(vault.databasePath(),
                   QStringLiteral("SELECT substr(private_key, 1, 30), substr(certificate, 1, 27), "
                                  "length(made_at) FROM sync_identity;\n"
                                  "SELECT pin, name, address, port FROM sync_peers;")),
             QStringLiteral("ok\n-----BEGIN EC PRIVATE KEY-----|-----BEGIN CERTIFICATE-----|19\n"
                            "%1|office|127.0.0.1|50002\n")
                 .arg(pinHex));

    // The shell writes a peer; the program reads it.
    const QString pin2 = QString::fromLatin1(QByteArray(32, 'c').toHex());
    QCOMPARE(shell(vault.databasePath(),
                   QStringLiteral("INSERT INTO sync_peers (pin, name, address, port, paired_at) "
                                  "VALUES ('%1', 'shell', '127.0.0.2', 50004, "
                                  "'2026-01-02 03:04:05');")
                       .arg(pin2)),
             QStringLiteral("ok\n"));
    db.setConnection(vault.databasePath(), kPassword);
    const std::optional<Peer> peer = findPeer(db, QByteArray(32, 'c'));
    QVERIFY(peer.has_value());
    QCOMPARE(peer->name, QStringLiteral("shell"));
    QCOMPARE(peer->port, quint16(50004));
    QCOMPARE(peer->pairedAt, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QCOMPARE(loadOrCreateIdentity(db).pin(), id.pin());
}

void TestPairingIdentity::backupCarriesIdentityAndPeers() {
    VaultWithPeer v;
    TestVault& vault = v.vault;
    Database& db = v.db;
    const Identity& id = v.id;
    const Peer& office = v.office;

    const QString copy = QDir(vault.home()).filePath(QStringLiteral("copy.db"));
    backupTo(db, copy, LogSink());

    Database restored;
    restored.setConnection(copy, kPassword);
    const Identity fromCopy = loadOrCreateIdentity(restored);
    QCOMPARE(fromCopy.pin(), id.pin());
    QCOMPARE(fromCopy.privateKey.toPem(), id.privateKey.toPem());
    const QList<Peer> peers = listPeers(restored);
    QCOMPARE(peers.size(), 1);
    QCOMPARE(peers[0].pin, office.pin);
    QCOMPARE(peers[0].certificate, office.certificate);
}

void TestPairingIdentity::restoreKeepsThisVaultsIdentityAndPeers() {
    // A backup of a vault with another identity and another peer...
    TestVault other;
    Database otherDb;
    other.create(otherDb);
    loadOrCreateIdentity(otherDb);
    addPeer(otherDb, samplePeer(QStringLiteral("elsewhere"), 'e'));
    otherDb.exec(
        QStringLiteral("INSERT INTO vault (guid, description) VALUES ('{R}', 'restored')"));
    const QString backup = QDir(other.home()).filePath(QStringLiteral("other.db"));
    backupTo(otherDb, backup, LogSink());

    // ...restored here brings its records, not its identity or pins.
    VaultWithPeer v;
    Database& db = v.db;
    const Identity& id = v.id;
    const Peer& office = v.office;
    RestoreSQLCipherDatabase(db, backup, kPassword, LogSink());

    QCOMPARE(db.query(QStringLiteral("SELECT description FROM vault")).rows.value(0).value(0),
             QVariant(QStringLiteral("restored")));
    QCOMPARE(loadOrCreateIdentity(db).pin(), id.pin());
    const QList<Peer> peers = listPeers(db);
    QCOMPARE(peers.size(), 1);
    QCOMPARE(peers[0].pin, office.pin);
}

QTEST_GUILESS_MAIN(TestPairingIdentity)
#include "test_pairing_identity.moc"
