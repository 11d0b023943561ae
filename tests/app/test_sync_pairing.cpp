// Two windows pair through the sync page's controls (the code read from one, typed into the
// other), then sync over TLS; every peer is on 127.0.0.1.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "app/MainWindow.h"
#include "app/pages/SyncPage.h"
#include "pairing/PairingHost.h"
#include "pairing/PeerStore.h"
#include "store/Database.h"
#include "tests/support/TestVault.h"
#include "tests/sync/SyncTestUtil.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Upper bound for every QTRY wait and connect attempt in this file; the QTRY loops return as soon
// as their condition holds.
constexpr int kWaitMs = 30000;

// A port on 127.0.0.1 that nothing listens on right now.
QString freePort() {
    // Port 0 lets the system pick an unused port; the probe is destroyed on return, which releases
    // that number for a window to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QString::number(probe.serverPort());
}

// One window on a vault of its own, logged in, on its sync page, listening on loopback only.
struct Side {
    Side() {
        {
            // The inner block ends db's lifetime before TestApp opens the same vault; the settings
            // update turns off the intro tour, as makeRecords in test_trust does.
            Database db;
            vault.create(db);
            db.exec(QStringLiteral("update settings set do_not_show_again_1 = 1"));
        }
        app = std::make_unique<TestApp>(vault);
        app->login(kPassword);
        // The listeners bind to loopback, and the address source returns an empty list; the
        // pairing test then expects L_Pair_Info to name 127.0.0.1.
        page().setListenAddress(QHostAddress::LocalHost);
        page().setAddressSource([] { return QList<QHostAddress>(); });
        // Each Side picks its own plain and secure port, so two Sides in one test ask for separate
        // numbers.
        control<QLineEdit>("v_port_server")->setText(freePort());
        control<QLineEdit>("v_port_secure")->setText(freePort());
        app->window->showPage(&page());
    }
    template <typename T = QWidget>
    T* control(const char* name) {
        return app->control<T>(name);
    }
    SyncPage& page() { return *app->window->syncPage(); }
    Database& db() { return app->ctx.db; }
    QString fingerprint() {
        // Read from this Side's own database, so after B_Reset_Identity it yields the new key's
        // fingerprint, which the pairing test relies on.
        return pairing::shortFingerprint(pairing::loadOrCreateIdentity(db()).pin());
    }
    QString clientLog() { return control<QPlainTextEdit>("Memo_WS_Client")->toPlainText(); }

    TestVault vault;
    std::unique_ptr<TestApp> app;
};

}  // namespace

class TestSyncPairing : public QObject {
    Q_OBJECT
  private slots:
    void pairThroughThePagesThenSyncSecurely();
    void codeIsVoidAfterTheLock_data();
    void codeIsVoidAfterTheLock();
    void unpairedAddressSyncsPlainAndSaysSo();
    void renamesTheSelectedPeer_data();
    void renamesTheSelectedPeer();
};

void TestSyncPairing::pairThroughThePagesThenSyncSecurely() {
    Side shower;
    Side joiner;
    shower.app->click("B_Pair_New");
    // The code must be exactly six digits; on failure the message prints the code.
    const QString code = shower.control<QLabel>("L_Pair_Code")->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch(),
             qPrintable(code));
    const QString securePort = shower.control<QLineEdit>("v_port_secure")->text();
    // The info label must carry both the secure port and the loopback address, the two values the
    // joiner types in.
    QVERIFY(shower.control<QLabel>("L_Pair_Info")->text().contains(securePort));
    QVERIFY(shower.control<QLabel>("L_Pair_Info")->text().contains(QStringLiteral("127.0.0.1")));

    joiner.control<QLineEdit>("v_pair_address")->setText(QStringLiteral("127.0.0.1"));
    joiner.control<QLineEdit>("v_pair_port")->setText(securePort);
    joiner.control<QLineEdit>("v_pair_code")->setText(code);
    joiner.app->click("B_Pair_With");

    auto* showerPeers = shower.control<QListWidget>("List_Peers");
    auto* joinerPeers = joiner.control<QListWidget>("List_Peers");
    // Each side adds its peer asynchronously; QTRY polls for up to kWaitMs until each list holds
    // exactly one entry.
    QTRY_COMPARE_WITH_TIMEOUT(showerPeers->count(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(joinerPeers->count(), 1, kWaitMs);
    // Each lists the other's short fingerprint, and both said so with it.
    QVERIFY(showerPeers->item(0)->text().contains(joiner.fingerprint()));
    QVERIFY(joinerPeers->item(0)->text().contains(shower.fingerprint()));
    QTRY_VERIFY_WITH_TIMEOUT(!shower.app->dialogs.messages.isEmpty(), kWaitMs);
    QVERIFY(shower.app->dialogs.messages.last().contains(joiner.fingerprint()));
    QVERIFY(joiner.app->dialogs.messages.last().contains(shower.fingerprint()));
    // Once pairing succeeds the code is withdrawn: the flag is off and the label is empty, the
    // same state codeIsVoidAfterTheLock checks after a lock.
    QVERIFY(!shower.page().isPairingCodeShown());
    QVERIFY(shower.control<QLabel>("L_Pair_Code")->text().isEmpty());

    // The shower runs the secure listener only; the joiner's sync to its address goes there.
    shower.control<QCheckBox>("c_secure_only")->setChecked(true);
    // With c_secure_only checked, starting the server brings up the secure listener and leaves the
    // plain one down.
    shower.app->click("B_START_SERVER_010");
    QVERIFY(shower.page().isSecureListening());
    QVERIFY(!shower.page().isServerListening());
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost,
                        shower.control<QLineEdit>("v_port_server")->text().toUShort());
    // Passes if the connect attempt fails or times out, or if the socket ends in any state other
    // than connected.
    QVERIFY(!plain.waitForConnected(kWaitMs) || plain.state() != QAbstractSocket::ConnectedState);

    // One record on each side, with distinct guids and timestamps, so after a two-way sync each
    // database must hold 2.
    insertRecord(shower.db(), QStringLiteral("guid-shower"), QStringLiteral("2024-01-01 10:00:00"),
                 {{QStringLiteral("description"), QStringLiteral("from the shower")}});
    insertRecord(joiner.db(), QStringLiteral("guid-joiner"), QStringLiteral("2024-01-02 10:00:00"),
                 {{QStringLiteral("description"), QStringLiteral("from the joiner")}});
    // UpdateUI with LangEN puts the client in English, the language of the "not encrypted" text
    // its log is checked for.
    joiner.app->window->UpdateUI(LangEN);
    joiner.control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
    // The count before the press; a larger count marks the sync's report, and isSyncRunning then
    // confirms that the sync ended.
    const qsizetype before = joiner.app->dialogs.messages.size();
    joiner.app->click("B_START_SYNC_011");
    QTRY_VERIFY_WITH_TIMEOUT(joiner.app->dialogs.messages.size() > before, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!joiner.page().isSyncRunning(), kWaitMs);
    QCOMPARE(recordCount(shower.db()), 2);
    QCOMPARE(recordCount(joiner.db()), 2);
    QCOMPARE(column(shower.db(), QStringLiteral("guid-joiner"), QStringLiteral("description")),
             QVariant(QStringLiteral("from the joiner")));
    QVERIFY(!joiner.clientLog().contains(QStringLiteral("not encrypted")));
    // No question about a new server: the pinned key is the approval on both sides.
    QVERIFY(joiner.app->dialogs.questions.isEmpty());
    QVERIFY(shower.app->dialogs.questions.isEmpty());

    // The shower makes a new key: the joiner's next sync refuses it before any line, names both
    // fingerprints and offers only to forget it.
    const QString oldKey = shower.fingerprint();
    // The queued true answers the confirmation that B_Reset_Identity asks for; the reset empties
    // the shower's peer list while its secure listener keeps running.
    shower.app->dialogs.answers.enqueue(true);
    shower.app->click("B_Reset_Identity");
    QCOMPARE(showerPeers->count(), 0);
    const QString newKey = shower.fingerprint();
    QVERIFY(newKey != oldKey);
    QVERIFY(shower.page().isSecureListening());
    insertRecord(joiner.db(), QStringLiteral("guid-after"), QStringLiteral("2024-01-04 10:00:00"));
    joiner.app->click("B_START_SYNC_011");
    // Exactly one question must come up on the joiner, naming both the old and the new
    // fingerprint; its peer entry then goes, and the shower still holds 2 records, so guid-after
    // never arrived.
    QTRY_COMPARE_WITH_TIMEOUT(joiner.app->dialogs.questions.size(), 1, kWaitMs);
    const QString refusal = joiner.app->dialogs.questions.first();
    QVERIFY2(refusal.contains(oldKey) && refusal.contains(newKey), qPrintable(refusal));
    QTRY_COMPARE_WITH_TIMEOUT(joinerPeers->count(), 0, kWaitMs);
    QCOMPARE(recordCount(shower.db()), 2);
}

void TestSyncPairing::codeIsVoidAfterTheLock_data() {
    // byLeaving chooses how the code is withdrawn: the sync page's exit button or the navigator's
    // lock.
    QTest::addColumn<bool>("byLeaving");
    QTest::newRow("lock") << false;
    QTest::newRow("leaving the page") << true;
}

void TestSyncPairing::codeIsVoidAfterTheLock() {
    QFETCH(bool, byLeaving);
    Side shower;
    shower.app->click("B_Pair_New");
    const QString code = shower.control<QLabel>("L_Pair_Code")->text();
    QCOMPARE(code.size(), 6);
    QVERIFY(shower.page().isPairingCodeShown());
    if (byLeaving) {
        shower.app->click("Exit_Tab_Sync");
    } else {
        shower.app->window->navigator().lock();
    }
    QVERIFY(!shower.page().isPairingCodeShown());
    QVERIFY(shower.control<QLabel>("L_Pair_Code")->text().isEmpty());

    // The code shown before pairs nobody now.
    Database other;
    TestVault otherVault;
    otherVault.create(other);
    // A third vault with an identity of its own tries the withdrawn code against the shower's
    // secure port; it must fail without pairing, and both ends must list no peers.
    pairing::PairingJoin join(pairing::loadOrCreateIdentity(other), QStringLiteral("other"));
    QSignalSpy failed(&join, &pairing::PairingJoin::failed);
    QSignalSpy paired(&join, &pairing::PairingJoin::paired);
    join.start(QStringLiteral("127.0.0.1"),
               shower.control<QLineEdit>("v_port_secure")->text().toUShort(), code);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWaitMs);
    QCOMPARE(paired.size(), 0);
    QVERIFY(pairing::listPeers(shower.db()).isEmpty());
    QVERIFY(pairing::listPeers(other).isEmpty());
}

void TestSyncPairing::unpairedAddressSyncsPlainAndSaysSo() {
    Side server;
    Side client;
    server.app->click("B_START_SERVER_010");
    QVERIFY(server.page().isServerListening());
    QVERIFY(server.page().isSecureListening());
    // The client's plain port is set to the server's; no pairing exists, so no key is pinned for
    // this address.
    client.control<QLineEdit>("v_port_server")
        ->setText(server.control<QLineEdit>("v_port_server")->text());
    client.app->window->UpdateUI(LangEN);
    client.control<QComboBox>("dbl_ip")->setEditText(QStringLiteral("127.0.0.1"));
    insertRecord(client.db(), QStringLiteral("guid-plain"), QStringLiteral("2024-01-03 10:00:00"));
    client.app->click("B_START_SYNC_011");
    // The server reaching one record shows that the plain sync carried the client's record across.
    QTRY_COMPARE_WITH_TIMEOUT(recordCount(server.db()), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!client.page().isSyncRunning(), kWaitMs);
    QVERIFY2(client.clientLog().contains(QStringLiteral("not encrypted")),
             qPrintable(client.clientLog()));
}

void TestSyncPairing::renamesTheSelectedPeer_data() {
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<bool>("refused");
    const QStringList unchanged{QStringLiteral("Home"), QStringLiteral("Office")};
    // Surrounding spaces are trimmed, so " Attic " is stored as "Attic"; listPeers then yields
    // Attic before Home, as the renamed Office moves up.
    QTest::newRow("ok") << QStringLiteral(" Attic ")
                        << QStringList{QStringLiteral("Attic"), QStringLiteral("Home")} << false;
    // "home" clashes with "Home" when case is ignored, and an all-space name trims to empty; both
    // leave the names as they were and add one message.
    QTest::newRow("taken, case aside") << QStringLiteral("home") << unchanged << true;
    QTest::newRow("empty") << QStringLiteral("  ") << unchanged << true;
}

void TestSyncPairing::renamesTheSelectedPeer() {
    QFETCH(QString, newName);
    QFETCH(QStringList, namesAfter);
    QFETCH(bool, refused);
    Side side;
    // Stored directly: no pairing needed to name them.
    for (const QString& name : {QStringLiteral("Home"), QStringLiteral("Office")}) {
        pairing::Peer peer;
        // Each pin is 32 copies of the name's first letter, so Office's is 32 "O" bytes, the value
        // the last check expects on the selected item.
        peer.pin = QByteArray(32, name.at(0).toLatin1());
        peer.name = name;
        pairing::addPeer(side.db(), peer);
    }
    // Leaving and re-entering the sync page is followed by a check that List_Peers shows the two
    // peers stored directly above.
    side.app->click("Exit_Tab_Sync");
    side.app->window->showPage(&side.page());
    auto* peers = side.control<QListWidget>("List_Peers");
    auto* name = side.control<QLineEdit>("v_peer_name");
    QCOMPARE(peers->count(), 2);
    // Row 1 is Office, the second name in stored order; selecting it fills v_peer_name.
    peers->setCurrentRow(1);
    QCOMPARE(name->text(), QStringLiteral("Office"));

    const qsizetype messagesBefore = side.app->dialogs.messages.size();
    name->setText(newName);
    side.app->click("B_Peer_Rename");
    QStringList names;
    for (const pairing::Peer& peer : pairing::listPeers(side.db())) names.append(peer.name);
    QCOMPARE(names, namesAfter);
    // A refused rename adds exactly one message; a successful one adds none.
    QCOMPARE(side.app->dialogs.messages.size(), messagesBefore + (refused ? 1 : 0));
    // The list shows the stored names and keeps the renamed computer selected.
    QCOMPARE(peers->count(), 2);
    // Each row starts with the stored name followed by two spaces, in the order listPeers returns
    // them.
    for (int row = 0; row < peers->count(); ++row)
        QVERIFY(peers->item(row)->text().startsWith(namesAfter.at(row) + QStringLiteral("  ")));
    if (!refused) QCOMPARE(name->text(), QStringLiteral("Attic"));
    QCOMPARE(peers->currentItem()->data(Qt::UserRole).toByteArray(), QByteArray(32, 'O'));
}

QTEST_MAIN(TestSyncPairing)
#include "test_sync_pairing.moc"
