#include <QFile>
#include <QHash>
#include <QTest>

#include "pairing/CPace.h"

using namespace karvel::pairing::cpace;

namespace {

// The draft's vectors, "name = hex" per line.
QHash<QString, QByteArray> loadVectors() {
    QHash<QString, QByteArray> vectors;
    QFile file(QStringLiteral(KARVEL_CPACE_VECTORS));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return vectors;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        vectors.insert(QString::fromLatin1(line.left(eq).trimmed()),
                       QByteArray::fromHex(line.mid(eq + 1).trimmed()));
    }
    return vectors;
}

const QByteArray kSpkiA = QByteArrayLiteral("spki of the computer that shows the code");
const QByteArray kSpkiB = QByteArrayLiteral("spki of the computer that types it");
const QByteArray kSid = QByteArrayLiteral("0123456789abcdef0123456789abcdef");

// One run between two fresh parties; true when both accept the other's tag.
bool runBoth(const QByteArray& codeA, const QByteArray& codeB, const QByteArray& ciA,
             const QByteArray& ciB) {
    Party a(Role::A, codeA, ciA, kSid, "home");
    Party b(Role::B, codeB, ciB, kSid, "office");
    if (!b.receive(a.share(), "home") || !a.receive(b.share(), "office")) return false;
    // A's tag first; B answers only when it holds.
    if (!b.verifyPeerTag(a.ownTag())) return false;
    return a.verifyPeerTag(b.ownTag());
}

}  // namespace

class TestPairingCpace : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void lengthPrefixIsLeb128_data();
    void lengthPrefixIsLeb128();
    void generatorMatchesDraft();
    void sharesMatchDraft();
    void intermediateKeyMatchesDraft();
    void scalarMultMatchesDraft();
    void invalidElementsAbort_data();
    void invalidElementsAbort();
    void sameCodeConfirmsOnBothSides();
    void differentInputsFailConfirmation_data();
    void differentInputsFailConfirmation();
    void tagsAreNotInterchangeable();

  private:
    QHash<QString, QByteArray> v_;
};

void TestPairingCpace::initTestCase() {
    v_ = loadVectors();
    QVERIFY2(v_.size() >= 20, "the vector file could not be read");
}

void TestPairingCpace::lengthPrefixIsLeb128_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("empty") << 0 << QByteArray::fromHex("00");
    QTest::newRow("127") << 127 << QByteArray::fromHex("7f");
    QTest::newRow("128") << 128 << QByteArray::fromHex("8001");
    QTest::newRow("16384") << 16384 << QByteArray::fromHex("808001");
}

void TestPairingCpace::lengthPrefixIsLeb128() {
    QFETCH(int, length);
    QFETCH(QByteArray, prefix);
    const QByteArray data(length, 'x');
    QCOMPARE(prependLen(data), prefix + data);
}

void TestPairingCpace::generatorMatchesDraft() {
    QCOMPARE(generatorString(kDsi, v_["PRS"], v_["CI"], v_["sid"]).toHex(),
             v_["generator_string"].toHex());
    QCOMPARE(calculateGenerator(v_["PRS"], v_["CI"], v_["sid"]).toHex(), v_["g"].toHex());
}

void TestPairingCpace::sharesMatchDraft() {
    Party a(Role::A, v_["PRS"], v_["CI"], v_["sid"], v_["ADa"], v_["ya"]);
    Party b(Role::B, v_["PRS"], v_["CI"], v_["sid"], v_["ADb"], v_["yb"]);
    QCOMPARE(a.share().toHex(), v_["Ya"].toHex());
    QCOMPARE(b.share().toHex(), v_["Yb"].toHex());
    QCOMPARE(scalarMultVfy(v_["ya"], v_["Yb"]).toHex(), v_["K"].toHex());
    QCOMPARE(scalarMultVfy(v_["yb"], v_["Ya"]).toHex(), v_["K"].toHex());
}

void TestPairingCpace::intermediateKeyMatchesDraft() {
    QCOMPARE(transcriptIr(v_["Ya"], v_["ADa"], v_["Yb"], v_["ADb"]).toHex(),
             v_["transcript_ir"].toHex());
    QCOMPARE(intermediateKey(v_["sid"], v_["K"], v_["transcript_ir"]).toHex(),
             v_["ISK_IR"].toHex());

    // The same key from both parties run with the draft's scalars.
    Party a(Role::A, v_["PRS"], v_["CI"], v_["sid"], v_["ADa"], v_["ya"]);
    Party b(Role::B, v_["PRS"], v_["CI"], v_["sid"], v_["ADb"], v_["yb"]);
    QVERIFY(a.receive(b.share(), v_["ADb"]));
    QVERIFY(b.receive(a.share(), v_["ADa"]));
    QCOMPARE(a.intermediateKey().toHex(), v_["ISK_IR"].toHex());
    QCOMPARE(b.intermediateKey().toHex(), v_["ISK_IR"].toHex());
}

void TestPairingCpace::scalarMultMatchesDraft() {
    QCOMPARE(scalarMultVfy(v_["valid_s"], v_["valid_X"]).toHex(), v_["valid_result"].toHex());
}

void TestPairingCpace::invalidElementsAbort_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("non-canonical") << QStringLiteral("invalid_Y1");
    QTest::newRow("identity") << QStringLiteral("invalid_Y2");
}

void TestPairingCpace::invalidElementsAbort() {
    QFETCH(QString, name);
    const QByteArray bad = v_[name];
    QCOMPARE(bad.size(), kElementBytes);
    QVERIFY(scalarMultVfy(v_["valid_s"], bad).isEmpty());

    // Either side receiving it aborts and has no key, so it can make no tag.
    Party a(Role::A, "123456", kSpkiA, kSid, "home");
    QVERIFY(!a.receive(bad, "office"));
    QVERIFY(!a.hasKey());
    QVERIFY(a.ownTag().isEmpty());
    Party b(Role::B, "123456", kSpkiA, kSid, "office");
    QVERIFY(!b.receive(bad, "home"));
    QVERIFY(!b.verifyPeerTag(QByteArray(kTagBytes, '\0')));
}

void TestPairingCpace::sameCodeConfirmsOnBothSides() {
    const QByteArray ci = lvCat({kSpkiA, kSpkiB});
    Party a(Role::A, "482913", ci, kSid, "home");
    Party b(Role::B, "482913", ci, kSid, "office");
    QVERIFY(a.share() != b.share());
    QVERIFY(b.receive(a.share(), "home"));
    QVERIFY(a.receive(b.share(), "office"));
    QCOMPARE(a.intermediateKey(), b.intermediateKey());
    QCOMPARE(a.intermediateKey().size(), kIskBytes);
    QVERIFY(b.verifyPeerTag(a.ownTag()));
    QVERIFY(a.verifyPeerTag(b.ownTag()));
    // A second share is refused: the scalar is used once.
    QVERIFY(!a.receive(b.share(), "office"));
}

void TestPairingCpace::differentInputsFailConfirmation_data() {
    const QByteArray ci = lvCat({kSpkiA, kSpkiB});
    QTest::addColumn<QByteArray>("codeB");
    QTest::addColumn<QByteArray>("ciB");
    QTest::newRow("other code") << QByteArray("482914") << ci;
    // A relay that ends TLS on each side shows each its own key: the channels differ.
    QTest::newRow("other key seen")
        << QByteArray("482913") << lvCat({QByteArray("spki of the relay"), kSpkiB});
    QTest::newRow("keys swapped") << QByteArray("482913") << lvCat({kSpkiB, kSpkiA});
}

void TestPairingCpace::differentInputsFailConfirmation() {
    QFETCH(QByteArray, codeB);
    QFETCH(QByteArray, ciB);
    const QByteArray ciA = lvCat({kSpkiA, kSpkiB});
    QVERIFY(!runBoth("482913", codeB, ciA, ciB));
    // The same run with matching inputs confirms, so the failure above is the inputs' doing.
    QVERIFY(runBoth("482913", "482913", ciA, ciA));
}

void TestPairingCpace::tagsAreNotInterchangeable() {
    const QByteArray ci = lvCat({kSpkiA, kSpkiB});
    Party a(Role::A, "000001", ci, kSid, "home");
    Party b(Role::B, "000001", ci, kSid, "office");
    QVERIFY(b.receive(a.share(), "home"));
    QVERIFY(a.receive(b.share(), "office"));
    QVERIFY(a.ownTag() != b.ownTag());
    // A reflected tag is not the other side's.
    QVERIFY(!a.verifyPeerTag(a.ownTag()));
    QVERIFY(!b.verifyPeerTag(b.ownTag()));
    // Different associated data (a changed name) changes the transcript and so the tags.
    Party b2(Role::B, "000001", ci, kSid, "office");
    Party a2(Role::A, "000001", ci, kSid, "home");
    QVERIFY(b2.receive(a2.share(), "home"));
    QVERIFY(a2.receive(b2.share(), "offlce"));
    QVERIFY(!b2.verifyPeerTag(a2.ownTag()));
}

QTEST_GUILESS_MAIN(TestPairingCpace)
#include "test_pairing_cpace.moc"
