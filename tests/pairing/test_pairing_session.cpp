#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "pairing/CPace.h"
#include "pairing/Identity.h"
#include "pairing/PairingCode.h"
#include "pairing/PairingSession.h"
#include "pairing/PeerStore.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "tests/pairing/TwoVaults.h"

using namespace karvel;
using namespace karvel::pairing;
using Failure = PairingSession::Failure;
using State = PairingSession::State;

namespace {

// A clock the test moves by hand.
struct FakeClock {
    qint64 now = 1000;
    PairingCode::Clock clock() {
        return [this] { return now; };
    }
};

// Passes lines between two sessions until neither has anything to say; the B side speaks first.
// `tamper` may change a line on its way (index counts every line passed).
void pump(PairingSession& a, PairingSession& b,
          const std::function<QByteArray(int, QByteArray)>& tamper = {}) {
    a.start();
    QList<QByteArray> toA = b.start();
    QList<QByteArray> toB;
    int index = 0;
    while (!toA.isEmpty() || !toB.isEmpty()) {
        for (QByteArray line : std::exchange(toA, {})) {
            if (tamper) line = tamper(index, line);
            ++index;
            toB += a.receive(line);
        }
        for (QByteArray line : std::exchange(toB, {})) {
            if (tamper) line = tamper(index, line);
            ++index;
            toA += b.receive(line);
        }
    }
}

QJsonObject parse(const QByteArray& line) {
    return QJsonDocument::fromJson(line).object();
}

// One code shown by "home"; open() starts a new exchange on it with "office" typing `typed`.
// seenByA / seenByB: the certificate each side saw in TLS (the other's, unless a relay sat
// between them).
struct Exchange {
    FakeClock clock;
    PairingCode code;
    const Identity& home;
    const Identity& office;
    std::unique_ptr<PairingSession> a;
    std::unique_ptr<PairingSession> b;

    Exchange(const QString& shown, const Identity& homeId, const Identity& officeId)
        : code(shown, clock.clock()), home(homeId), office(officeId) {}
    void open(const QString& typed, const QSslCertificate& seenByA = QSslCertificate(),
              const QSslCertificate& seenByB = QSslCertificate()) {
        a = PairingSession::shower(code, home, seenByA.isNull() ? office.certificate : seenByA,
                                   QStringLiteral("home"));
        b = PairingSession::joiner(typed, office, seenByB.isNull() ? home.certificate : seenByB,
                                   QStringLiteral("office"));
    }
};

}  // namespace

class TestPairingSession : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void codeIsSixUniformDigits();
    void codeExpiresAfterThreeMinutes();
    void codeIsHeldByOneExchangeAtATime();
    void sameCodePairsBothSides();
    void wrongCodeFailsOnBothSidesAndCountsTries();
    void threeWrongTriesVoidTheCode();
    void relayWithItsOwnKeysFails();
    void unusableCodeIsRefusedBeforeAnyShare_data();
    void unusableCodeIsRefusedBeforeAnyShare();
    void codeVoidedDuringExchangeStoresNothing();
    void identityShareIsRefused();
    void peerThatLeavesAfterTheTagSpendsATry();
    void oddLinesFailTheExchange_data();
    void oddLinesFailTheExchange();
    void bothSidesStoreEachOther();

  private:
    Identity home_;
    Identity office_;
    Identity relay_;
};

void TestPairingSession::initTestCase() {
    home_ = makeIdentity();
    office_ = makeIdentity();
    relay_ = makeIdentity();
}

void TestPairingSession::codeIsSixUniformDigits() {
    QSet<QString> seen;
    QList<int> firstDigits(10, 0);
    for (int i = 0; i < 400; ++i) {
        const PairingCode code;
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code.digits()).hasMatch(),
                 "not six digits");
        seen.insert(code.digits());
        ++firstDigits[code.digits().at(0).digitValue()];
    }
    // 400 draws from a million: a repeat has a chance of about 8 %; a broken source repeats a lot.
    QVERIFY(seen.size() >= 398);
    // Leading zeros are kept and every first digit occurs (each has a chance of 1 - 0.9^400).
    for (int count : firstDigits) QVERIFY(count > 0);
}

void TestPairingSession::codeExpiresAfterThreeMinutes() {
    FakeClock clock;
    PairingCode code(QStringLiteral("123456"), clock.clock());
    QCOMPARE(code.status(), PairingCode::Status::Usable);
    QCOMPARE(code.msLeft(), 180000);
    QCOMPARE(code.triesLeft(), 3);
    clock.now += 179999;
    QCOMPARE(code.msLeft(), 1);
    QVERIFY(code.claim());
    code.release(PairingCode::Outcome::NothingShown);
    clock.now += 1;
    QCOMPARE(code.status(), PairingCode::Status::Expired);
    QCOMPARE(code.msLeft(), 0);
    QCOMPARE(code.triesLeft(), 0);
    QVERIFY(!code.claim());
}

void TestPairingSession::codeIsHeldByOneExchangeAtATime() {
    FakeClock clock;
    PairingCode code(QStringLiteral("123456"), clock.clock());
    QVERIFY(code.claim());
    QVERIFY(!code.claim());
    QVERIFY(!code.release(PairingCode::Outcome::WrongTry));
    QCOMPARE(code.triesLeft(), 2);
    QVERIFY(code.claim());
    QVERIFY(code.release(PairingCode::Outcome::Paired));
    QCOMPARE(code.status(), PairingCode::Status::Used);
    QVERIFY(!code.claim());
}

void TestPairingSession::sameCodePairsBothSides() {
    FakeClock clock;
    PairingCode code(QStringLiteral("048213"), clock.clock());
    auto a = PairingSession::shower(code, home_, office_.certificate, QStringLiteral("home"));
    auto b = PairingSession::joiner(QStringLiteral("048213"), office_, home_.certificate,
                                    QStringLiteral("office\tpc"));
    QStringList kinds;
    pump(*a, *b, [&](int, QByteArray line) {
        kinds << parse(line).value(QStringLiteral("pair")).toString();
        return line;
    });
    QCOMPARE(kinds, (QStringList{"hello", "share", "share", "confirm", "confirm", "paired"}));
    QCOMPARE(a->state(), State::Paired);
    QCOMPARE(b->state(), State::Paired);
    QCOMPARE(a->peerPin(), office_.pin());
    QCOMPARE(b->peerPin(), home_.pin());
    QCOMPARE(a->peerName(), QStringLiteral("officepc"));  // the tab is not printable
    QCOMPARE(b->peerName(), QStringLiteral("home"));
    QCOMPARE(code.status(), PairingCode::Status::Used);
}

void TestPairingSession::wrongCodeFailsOnBothSidesAndCountsTries() {
    Exchange x(QStringLiteral("482913"), home_, office_);
    x.open(QStringLiteral("482914"));
    QByteArray lastLine;
    pump(*x.a, *x.b, [&](int, QByteArray line) { return lastLine = line; });
    QCOMPARE(x.a->state(), State::Failed);
    QCOMPARE(x.b->state(), State::Failed);
    QCOMPARE(x.a->failure(), Failure::WrongCode);
    QCOMPARE(x.b->failure(), Failure::WrongCode);
    QCOMPARE(x.b->triesLeft(), 2);
    QCOMPARE(x.code.triesLeft(), 2);
    // B never sent its own tag: it stopped at A's.
    QCOMPARE(parse(lastLine).value(QStringLiteral("reason")).toString(),
             QStringLiteral("mismatch"));
}

void TestPairingSession::threeWrongTriesVoidTheCode() {
    Exchange x(QStringLiteral("482913"), home_, office_);
    for (int i = 0; i < 3; ++i) {
        x.open(QStringLiteral("%1").arg(111111 * (i + 1)));
        pump(*x.a, *x.b);
        QCOMPARE(x.b->failure(), Failure::WrongCode);
        QCOMPARE(x.b->triesLeft(), 2 - i);
    }
    QCOMPARE(x.code.status(), PairingCode::Status::Spent);
    x.open(QStringLiteral("482913"));
    pump(*x.a, *x.b);
    QCOMPARE(x.a->failure(), Failure::CodeSpent);
    QCOMPARE(x.b->failure(), Failure::CodeSpent);
}

void TestPairingSession::relayWithItsOwnKeysFails() {
    // A relay that ends TLS on both sides shows each side its own certificate and passes the
    // lines on unchanged, code included: the two channel identifiers differ.
    Exchange x(QStringLiteral("482913"), home_, office_);
    x.open(QStringLiteral("482913"), relay_.certificate, relay_.certificate);
    pump(*x.a, *x.b);
    QCOMPARE(x.a->failure(), Failure::WrongCode);
    QCOMPARE(x.b->failure(), Failure::WrongCode);
    QCOMPARE(x.code.triesLeft(), 2);
}

void TestPairingSession::unusableCodeIsRefusedBeforeAnyShare_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<Failure>("failure");
    QTest::newRow("expired") << 0 << Failure::CodeExpired;
    QTest::newRow("voided") << 1 << Failure::CodeVoid;
    QTest::newRow("held by another exchange") << 2 << Failure::Busy;
    QTest::newRow("used") << 3 << Failure::CodeVoid;
}

void TestPairingSession::unusableCodeIsRefusedBeforeAnyShare() {
    QFETCH(int, how);
    QFETCH(Failure, failure);
    Exchange x(QStringLiteral("482913"), home_, office_);
    if (how == 0) x.clock.now += PairingCode::kValidMs;
    if (how == 1) x.code.voidCode();
    if (how == 2) QVERIFY(x.code.claim());
    if (how == 3) {
        QVERIFY(x.code.claim());
        QVERIFY(x.code.release(PairingCode::Outcome::Paired));
    }
    x.open(QStringLiteral("482913"));
    int lines = 0;
    pump(*x.a, *x.b, [&](int, QByteArray line) {
        ++lines;
        return line;
    });
    QCOMPARE(lines, 2);  // hello, fail
    QCOMPARE(x.a->failure(), failure);
    QCOMPARE(x.b->failure(), failure);
}

void TestPairingSession::codeVoidedDuringExchangeStoresNothing() {
    Exchange x(QStringLiteral("482913"), home_, office_);
    x.open(QStringLiteral("482913"));
    // The window locks while B's tag is on its way.
    pump(*x.a, *x.b, [&](int index, QByteArray line) {
        if (index == 4) x.code.voidCode();
        return line;
    });
    QCOMPARE(x.a->failure(), Failure::CodeVoid);
    QCOMPARE(x.b->failure(), Failure::CodeVoid);
}

void TestPairingSession::identityShareIsRefused() {
    Exchange x(QStringLiteral("482913"), home_, office_);
    x.open(QStringLiteral("482913"));
    const QString identity = QString(cpace::kElementBytes * 2, QLatin1Char('0'));
    pump(*x.a, *x.b, [&](int index, QByteArray line) {
        if (index != 2) return line;
        QJsonObject message = parse(line);
        message.insert(QStringLiteral("y"), identity);
        return QJsonDocument(message).toJson(QJsonDocument::Compact);
    });
    QCOMPARE(x.a->failure(), Failure::Protocol);
    QCOMPARE(x.b->failure(), Failure::Protocol);
    // A showed no tag, so no try was spent.
    QCOMPARE(x.code.triesLeft(), 3);
}

void TestPairingSession::peerThatLeavesAfterTheTagSpendsATry() {
    Exchange x(QStringLiteral("482913"), home_, office_);
    {
        x.open(QStringLiteral("000000"));
        x.a->start();
        QList<QByteArray> toA = x.b->start();
        QList<QByteArray> toB = x.a->receive(toA.first());
        toA = x.b->receive(toB.first());
        toB = x.a->receive(toA.first());  // A's tag: the guess can now be checked
        QCOMPARE(parse(toB.first()).value(QStringLiteral("pair")).toString(),
                 QStringLiteral("confirm"));
        x.a->abort(Failure::Closed);
        QCOMPARE(x.a->failure(), Failure::Closed);
        x.a.reset();
        x.b.reset();
    }
    QCOMPARE(x.code.triesLeft(), 2);
    {
        // One that leaves before: no try spent, and the claim is given back.
        x.open(QStringLiteral("000000"));
        x.a->start();
        x.a->receive(QByteArrayLiteral(R"({"pair":"hello","version":1,"nonce":")") +
                     QByteArray(32, 'a') + "\"}");
        QVERIFY(!x.code.claim());
        x.a.reset();
    }
    QCOMPARE(x.code.triesLeft(), 2);
    QVERIFY(x.code.claim());
}

void TestPairingSession::oddLinesFailTheExchange_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Failure>("failure");
    QTest::newRow("not JSON") << QByteArray("GET_COUNT") << Failure::Protocol;
    QTest::newRow("other version")
        << QByteArray(R"({"pair":"hello","version":2,"nonce":"00112233445566778899aabbccddeeff"})")
        << Failure::Version;
    QTest::newRow("short nonce") << QByteArray(R"({"pair":"hello","version":1,"nonce":"0011"})")
                                 << Failure::Protocol;
    QTest::newRow("tag first") << QByteArray(R"({"pair":"confirm","tag":"00"})")
                               << Failure::Protocol;
}

void TestPairingSession::oddLinesFailTheExchange() {
    QFETCH(QByteArray, line);
    QFETCH(Failure, failure);
    FakeClock clock;
    PairingCode code(QStringLiteral("482913"), clock.clock());
    auto a = PairingSession::shower(code, home_, office_.certificate, QStringLiteral("home"));
    a->start();
    const QList<QByteArray> answer = a->receive(line);
    QCOMPARE(a->state(), State::Failed);
    QCOMPARE(a->failure(), failure);
    QCOMPARE(answer.size(), 1);
    QCOMPARE(parse(answer.first()).value(QStringLiteral("reason")).toString(),
             QString::fromLatin1(PairingSession::reasonWord(failure)));
    QCOMPARE(code.triesLeft(), 3);
}

void TestPairingSession::bothSidesStoreEachOther() {
    test::TwoVaults v;
    const Identity& home = v.home;
    const Identity& office = v.office;
    Database& homeDb = v.homeDb;
    Database& officeDb = v.officeDb;

    Exchange x(QStringLiteral("999999"), home, office);
    x.open(QStringLiteral("999999"));
    QVERIFY_THROWS_EXCEPTION(Error, x.a->storePeer(homeDb, QStringLiteral("127.0.0.1"), 1));
    pump(*x.a, *x.b);
    QCOMPARE(x.a->state(), State::Paired);
    x.a->storePeer(homeDb, QStringLiteral("127.0.0.1"), 0);
    x.b->storePeer(officeDb, QStringLiteral("127.0.0.1"), 50002);

    const std::optional<Peer> atHome = findPeer(homeDb, office.pin());
    QVERIFY(atHome.has_value());
    QCOMPARE(atHome->name, QStringLiteral("office"));
    QCOMPARE(atHome->certificate, office.certificate);
    const std::optional<Peer> atOffice = findPeer(officeDb, home.pin());
    QVERIFY(atOffice.has_value());
    QCOMPARE(atOffice->name, QStringLiteral("home"));
    QCOMPARE(atOffice->port, quint16(50002));
}

QTEST_GUILESS_MAIN(TestPairingSession)
#include "test_pairing_session.moc"
