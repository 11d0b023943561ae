// The small rules behind the editor: the hiding rule, new guids and the password generator.
#include <QSet>
#include <QTest>

#include "passwords/PasswordGenerator.h"
#include "store/FieldMasking.h"
#include "store/Guid.h"

using namespace karvel;

class TestRecordRules : public QObject {
    Q_OBJECT
  private slots:
    void maskPassword_data();
    void maskPassword();
    void newGuid();
    void generator_data();
    void generator();
    void generatorWithoutClasses();
    void generatorDrawsEveryCharacterEvenly();
    void uniformDrawStaysInRange();
};

void TestRecordRules::maskPassword_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("hidden");
    // Matching ignores case and surrounding spaces, and a keyword counts wherever it occurs inside
    // the label.
    QTest::newRow("default label") << QStringLiteral("Password:") << true;
    QTest::newRow("palavra passe") << QStringLiteral("  Palavra Passe ") << true;
    QTest::newRow("Palavra-passe, the login's own spelling")
        << QStringLiteral("Palavra-passe:") << true;
    QTest::newRow("Senha") << QStringLiteral("Senha:") << true;
    QTest::newRow("PIN") << QStringLiteral("PIN") << true;
    QTest::newRow("Código") << QStringLiteral("Código") << true;
    QTest::newRow("codigo") << QStringLiteral("codigo do cartão") << true;
    QTest::newRow("code") << QStringLiteral("Access code") << true;
    QTest::newRow("Secret") << QStringLiteral("Secret") << true;
    QTest::newRow("multicanal") << QStringLiteral("MultiCanal") << true;
    QTest::newRow("hash sign") << QStringLiteral("nº #") << true;
    // "Shopping" is hidden because it contains "pin" ("Shop-pin-g").
    QTest::newRow("substring counts") << QStringLiteral("Shopping") << true;
    QTest::newRow("Utilizador") << QStringLiteral("Utilizador") << false;
    QTest::newRow("url") << QStringLiteral("url:") << false;
    QTest::newRow("empty") << QString() << false;
    // Letters separated by spaces do not form a keyword, so "p i n" stays visible.
    QTest::newRow("spaced letters") << QStringLiteral("p i n") << false;
}

void TestRecordRules::maskPassword() {
    QFETCH(QString, label);
    QFETCH(bool, hidden);
    QCOMPARE(MaskPassword(label), hidden);
}

void TestRecordRules::newGuid() {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString guid = NewGuid();
        // 38 characters are the two braces plus 32 hex digits and 4 hyphens. Position 15 falls
        // right after "{", 8 digits, "-", 4 digits and "-".
        QCOMPARE(guid.size(), 38);
        QVERIFY(guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')));
        QCOMPARE(guid, guid.toUpper());
        QCOMPARE(guid.at(15), QLatin1Char('4'));  // a random (version 4) GUID
        seen.insert(guid);
    }
    // All 200 guids must be distinct.
    QCOMPARE(seen.size(), 200);
}

void TestRecordRules::generator_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("symbols");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("allowed");
    const QString all = QLatin1String(kGeneratorSymbols) + QLatin1String(kGeneratorDigits) +
                        QLatin1String(kGeneratorLower) + QLatin1String(kGeneratorUpper);
    QTest::newRow("stored options") << 16 << true << true << true << true << all;
    QTest::newRow("digits only") << 4 << false << true << false << false
                                 << QStringLiteral("0123456789");
    QTest::newRow("symbols and upper")
        << 40 << true << false << false << true
        << QLatin1String(kGeneratorSymbols) + QLatin1String(kGeneratorUpper);
    // Lengths of zero or below are expected to give an empty password, not a problem text.
    QTest::newRow("length 0") << 0 << true << true << true << true << all;
    QTest::newRow("negative length") << -3 << true << true << true << true << all;
}

void TestRecordRules::generator() {
    QFETCH(int, length);
    QFETCH(bool, symbols);
    QFETCH(bool, numbers);
    QFETCH(bool, lower);
    QFETCH(bool, upper);
    QFETCH(QString, allowed);
    // The union has exactly 88 characters only when all four classes are on; "digits only", for
    // example, has 10.
    QCOMPARE(allowed.size() == 88, symbols && numbers && lower && upper);
    QString problem;
    const QString password =
        GenerateRandomPassword(length, symbols, numbers, lower, upper, &problem);
    // qMax turns the negative length -3 into an expected size of 0.
    QCOMPARE(password.size(), qMax(0, length));
    QCOMPARE(problem, QString());
    // If a character falls outside the allowed set, the failure message prints the whole password.
    for (QChar c : password) QVERIFY2(allowed.contains(c), qPrintable(password));
}

void TestRecordRules::generatorWithoutClasses() {
    for (int length : {16, 0}) {
        QString problem;
        // With no class selected the result is empty, even for length 0. The empty-set problem is
        // reported whatever the length.
        QCOMPARE(GenerateRandomPassword(length, false, false, false, false, &problem), QString());
        QCOMPARE(problem, QStringLiteral("Character set is empty! No options selected."));
    }
}

void TestRecordRules::generatorDrawsEveryCharacterEvenly() {
    // 100,000 draws over 88 characters: about 1136 each, with a spread near 34; a bias towards
    // the first characters of the set, or a character never drawn, shows far outside 20%.
    const QString password = GenerateRandomPassword(100000, true, true, true, true);
    QHash<QChar, int> counts;
    for (QChar c : password) ++counts[c];
    // Every one of the 88 characters must appear at least once.
    QCOMPARE(counts.size(), 88);
    // 909 and 1364 are about 80% and 120% of 1136, which is 100000 / 88.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        QVERIFY2(it.value() > 909 && it.value() < 1364, qPrintable(QString(it.key())));
}

void TestRecordRules::uniformDrawStaysInRange() {
    // A range of one leaves only 0 as a possible draw.
    for (int i = 0; i < 1000; ++i) QCOMPARE(secureUniform(1), 0u);
    QSet<quint32> seen;
    for (int i = 0; i < 1000; ++i) {
        const quint32 draw = secureUniform(3);
        QVERIFY(draw < 3);
        seen.insert(draw);
    }
    // 1000 draws over three values are expected to hit each of them.
    QCOMPARE(seen.size(), 3);
    // At the largest range, every draw must still stay below the bound.
    for (int i = 0; i < 1000; ++i) QVERIFY(secureUniform(0xFFFFFFFFu) < 0xFFFFFFFFu);
}

// The rules need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestRecordRules)
#include "test_record_rules.moc"
