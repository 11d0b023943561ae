/*
 * Checks the password strength rule two ways: through meetsStrengthRule and through
 * CheckPasswordComplexity with a length of 8, three required classes and every class on. It then
 * varies each switch of CheckPasswordComplexity, and checks that checkMasterPassword reports
 * differing texts before weakness.
 */
#include <QTest>

#include "passwords/MasterPassword.h"
#include "passwords/PasswordStrength.h"

using namespace karvel;

class TestStrength : public QObject {
    Q_OBJECT
  private slots:
    void rule_data();
    void rule();
    void switches_data();
    void switches();
    void masterPasswordChecks();
};

void TestStrength::rule_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("passes");
    QTest::newRow("upper lower digit") << QStringLiteral("Abcdefg1") << true;
    QTest::newRow("lowered: two classes") << QStringLiteral("abcdefg1") << false;
    QTest::newRow("seven units") << QStringLiteral("Ab1!xyz") << false;
    // Tildes count as no symbol, so A and a give only two classes.
    QTest::newRow("tildes count for nothing") << QStringLiteral("Aa~~~~~~") << false;
    QTest::newRow("a digit for a tilde") << QStringLiteral("Aa1~~~~~") << true;
    // Back-quote, blank and accented letters add no third class to A and a.
    QTest::newRow("back-quote, blank, accents") << QStringLiteral("Aa` éçã ") << false;
    QTest::newRow("symbols and digits only") << QStringLiteral("!\"#$%&'()*+,-./12") << false;
    // Symbols from several ASCII ranges count, giving lower, digit and symbol.
    QTest::newRow("every symbol range") << QStringLiteral("a1:@[_{}") << true;
    QTest::newRow("brace and bar are symbols") << QStringLiteral("Abcdef{|") << true;
    // Length is counted in UTF-16 units: one emoji is two.
    QTest::newRow("surrogates count twice") << QStringLiteral("Ab1🔐🔐") << false;
    // Three units for Ab1, four for the two emoji and one for x make eight.
    QTest::newRow("surrogates reach eight") << QStringLiteral("Ab1🔐🔐x") << true;
    QTest::newRow("empty") << QString() << false;
}

void TestStrength::rule() {
    QFETCH(QString, password);
    QFETCH(bool, passes);
    QCOMPARE(meetsStrengthRule(password), passes);
    // Both functions must agree on every row.
    QCOMPARE(CheckPasswordComplexity(password, 8, 3, true, true, true, true), passes);
}

void TestStrength::switches_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("symbols");
    QTest::addColumn<bool>("passes");
    // With upper off, ABCDE1!! counts only digit and symbol, two of the three required.
    QTest::newRow("upper off") << QStringLiteral("ABCDE1!!") << 8 << 3 << false << true << true
                               << true << false;
    QTest::newRow("upper on") << QStringLiteral("ABCDE1!!") << 8 << 3 << true << true << true
                              << true << true;
    QTest::newRow("two conditions")
        << QStringLiteral("abcdefg1") << 8 << 2 << true << true << true << true << true;
    // Eight units fall short of a minimum of nine, even with only one condition.
    QTest::newRow("longer minimum")
        << QStringLiteral("Abcdefg1") << 9 << 1 << true << true << true << true << false;
    // With every class off, no condition can be met, so even one required fails.
    QTest::newRow("all off") << QStringLiteral("Abcdefg1!") << 8 << 1 << false << false << false
                             << false << false;
}

void TestStrength::switches() {
    QFETCH(QString, password);
    QFETCH(int, minLength);
    QFETCH(int, conditions);
    QFETCH(bool, upper);
    QFETCH(bool, lower);
    QFETCH(bool, numbers);
    QFETCH(bool, symbols);
    QFETCH(bool, passes);
    QCOMPARE(
        CheckPasswordComplexity(password, minLength, conditions, upper, lower, numbers, symbols),
        passes);
}

void TestStrength::masterPasswordChecks() {
    const QString strong = QStringLiteral("Str0ng!Pass");
    const QString other = QStringLiteral("Str0ng!Pasz");
    const QString weak = QStringLiteral("weakpass1");
    // A nullptr confirmation means there is no second text to compare.
    QCOMPARE(checkMasterPassword(strong, &strong), MasterPasswordProblem::None);
    QCOMPARE(checkMasterPassword(strong, nullptr), MasterPasswordProblem::None);
    QCOMPARE(checkMasterPassword(strong, &other), MasterPasswordProblem::Differ);
    // Differing texts are reported before the strength rule.
    QCOMPARE(checkMasterPassword(weak, &strong), MasterPasswordProblem::Differ);
    QCOMPARE(checkMasterPassword(weak, &weak), MasterPasswordProblem::TooWeak);
}

QTEST_GUILESS_MAIN(TestStrength)
#include "test_strength.moc"
