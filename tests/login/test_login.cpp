/*
 * Drives the login page of a full TestApp, both on a vault with no database yet and on vaults made
 * by makeVault. Each test builds a fresh TestVault and TestApp and types passwords through
 * app.login. Results are read from the scripted dialog messages, the current page's object name,
 * the context's database and the settings ini file. Idle locks are forced by calling
 * Timer_IdleTimer directly, so a later login runs against a database that is still open.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "app/MainWindow.h"
#include "app/pages/LoginPage.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/app/WindowHelpers.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using karvel::test::kPassword;
using karvel::test::TestApp;
using karvel::test::TestVault;

namespace {

using karvel::test::control;
using karvel::test::currentPage;
using karvel::test::makeVault;
using karvel::test::writeIni;

QByteArray readIni(const TestVault& vault) {
    QFile f(vault.iniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
  private slots:
    void firstRunRefusals_data();
    void firstRunRefusals();
    void firstRunTrimsAndOpensTheTour();
    void secondRunNeedsOneBox();
    void wrongPasswordStaysOnLogin();
    void weakPasswordRefusedOnExistingVault();
    void reloginAfterLockComparesExactly();
    void waitAfterWrongPasswords_data();
    void waitAfterWrongPasswords();
    void wrongPasswordMakesTheButtonWait_data();
    void wrongPasswordMakesTheButtonWait();
    void eyeButtonSwitchesBothBoxes();
    void storedLanguage_data();
    void storedLanguage();
    void flagButtonsAndCombos();
    void captionAndStartPage();
    void closingClearsClipboardAndConnection();
};

void TestLogin::firstRunRefusals_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    // Here the two boxes differ. In the next rows they match, but the password is weak.
    QTest::newRow("differ") << kPassword << QStringLiteral("Str0ng!Pasz")
                            << QStringLiteral("As palavras passe não são iguais");
    // "abcdefg1" has only lowercase letters and digits, two classes where three are needed.
    // "Ab1!xyz" has all four classes but only 7 characters. The messages hold \r\n as shown.
    QTest::newRow("weak: two classes")
        << QStringLiteral("abcdefg1") << QStringLiteral("abcdefg1")
        << QStringLiteral(
               "A palavra chave tem que obedecer aos seguintes requisitos de "
               "segurança:\r\nmínimo de 8 posições e 3 dos seguintes: "
               "maiúsculas, minúsculas, numeros, simbolos");
    QTest::newRow("weak: seven")
        << QStringLiteral("Ab1!xyz") << QStringLiteral("Ab1!xyz")
        << QStringLiteral(
               "A palavra chave tem que obedecer aos seguintes requisitos de "
               "segurança:\r\nmínimo de 8 posições e 3 dos seguintes: "
               "maiúsculas, minúsculas, numeros, simbolos");
}

void TestLogin::firstRunRefusals() {
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    TestVault vault;
    TestApp app(vault);
    // The second box shows only while no database file exists.
    QVERIFY(!control(app, "Layout_Login_Password_2")->isHidden());
    app.login(password, confirmation);
    QCOMPARE(app.dialogs.messages, QStringList{message});
    // A refusal leaves no database file behind and no open connection.
    QVERIFY(!QFile::exists(vault.databasePath()));
    QVERIFY(!app.ctx.db.isOpen());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
}

void TestLogin::firstRunTrimsAndOpensTheTour() {
    TestVault vault;
    TestApp app(vault);
    // Spaces, tab and newline around the text are trimmed from both boxes. Both then equal
    // kPassword and match.
    app.login(QStringLiteral("  ") + kPassword + QStringLiteral(" \t"),
              QStringLiteral("\n") + kPassword + QStringLiteral("  "));
    QCOMPARE(app.dialogs.messages, QStringList());
    QVERIFY(QFile::exists(vault.databasePath()));
    QCOMPARE(app.ctx.masterPassword.value(), kPassword);
    // The boxes are emptied once the login has done its work; the trimmed text is the key
    // (below).
    QCOMPARE(control<QLineEdit>(app, "v_password_1")->text(), QString());
    QCOMPARE(control<QLineEdit>(app, "v_password_2")->text(), QString());
    QVERIFY(control(app, "v_password_2")->isHidden());
    // A fresh settings row has do_not_show_again_1 = 0: the tour, with no way back, leading to the
    // list.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    QVERIFY(control(app, "Exit_Intro")->isHidden());
    QCOMPARE(control<QStackedWidget>(app, "TabControl_Intro")->currentWidget()->objectName(),
             QStringLiteral("Tab_Intro_1"));
    QCOMPARE(app.window->lastTab()->objectName(), QStringLiteral("Tab_Main"));
    // The trimmed text is the key.
    Database other;
    QVERIFY(CreateDatabase(other, vault.databasePath(), kPassword, QString(), LogSink()).ok);
}

void TestLogin::secondRunNeedsOneBox() {
    TestVault vault;
    // With 1 as second argument the login leads straight to Tab_Main; with 0, as below, it opens
    // the tour.
    makeVault(vault, 1);
    TestApp app(vault);
    QVERIFY(control(app, "Layout_Login_Password_2")->isHidden());
    // Once a database exists, the confirmation box is not read.
    app.login(kPassword, QStringLiteral("ignored"));
    QCOMPARE(app.dialogs.messages, QStringList());
    QVERIFY(app.ctx.db.isOpen());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
}

void TestLogin::wrongPasswordStaysOnLogin() {
    TestVault vault;
    makeVault(vault, 1);
    TestApp app(vault);
    app.login(QStringLiteral("Wr0ng!Pass"));
    // A first login that fails adds the database path after \r\n; a re-login after a lock does
    // not.
    QCOMPARE(app.dialogs.messages,
             QStringList{QStringLiteral("Palavra chave incorreta\r\n(Database path:") +
                         vault.databasePath() + QLatin1Char(')')});
    QVERIFY(!app.ctx.db.isOpen());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    // The next press is again a first login.
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
}

// A vault made with a weak password still refuses it, and the database is not left open.
void TestLogin::weakPasswordRefusedOnExistingVault() {
    TestVault vault;
    Database db;
    vault.create(db, QStringLiteral("abcdefg1"));
    db.close();
    TestApp app(vault);
    app.login(QStringLiteral("abcdefg1"));
    QCOMPARE(app.dialogs.messages.size(), 1);
    QVERIFY(app.dialogs.messages[0].startsWith(QStringLiteral("A palavra chave tem que obedecer")));
    QVERIFY(!app.ctx.db.isOpen());
}

void TestLogin::reloginAfterLockComparesExactly() {
    TestVault vault;
    makeVault(vault, 0);
    TestApp app(vault);
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    app.window->Change_2_Main_Tab();

    // After the lock the connection stays open and the box is emptied.
    app.window->Timer_IdleTimer();
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(control<QLineEdit>(app, "v_password_1")->text(), QString());
    QVERIFY(app.ctx.db.isOpen());

    // Unlike the first login, this text is not trimmed: a trailing space makes it wrong.
    app.login(kPassword + QLatin1Char(' '));
    QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Palavra chave incorreta")});
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    QCOMPARE(app.dialogs.messages.size(), 1);
}

// wait = base × 2^(wrong−1), capped at 30000 ms. Base 1000 gives 1000, 2000, 4000, and 16000 for
// the fifth. The sixth would be 32000, so the cap holds from there on, as the fortieth shows. Base
// 10 with three wrong gives 10×4 = 40; base 0 always gives 0.
void TestLogin::waitAfterWrongPasswords_data() {
    QTest::addColumn<int>("baseMs");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("first") << 1000 << 1 << 1000;
    QTest::newRow("second") << 1000 << 2 << 2000;
    QTest::newRow("third") << 1000 << 3 << 4000;
    QTest::newRow("fifth") << 1000 << 5 << 16000;
    QTest::newRow("sixth: the longest") << 1000 << 6 << 30000;
    QTest::newRow("fortieth") << 1000 << 40 << 30000;
    QTest::newRow("short base") << 10 << 3 << 40;
    QTest::newRow("no base") << 0 << 7 << 0;
}

void TestLogin::waitAfterWrongPasswords() {
    QFETCH(int, baseMs);
    QFETCH(int, wrong);
    QFETCH(int, waitMs);
    QCOMPARE(LoginPage::waitAfterWrongPasswords(baseMs, wrong), waitMs);
    // The default Config base is 1000 ms, so the first wait shown in the UI is 1 s.
    QCOMPARE(Config().loginWaitBaseMs, 1000);
}

void TestLogin::wrongPasswordMakesTheButtonWait_data() {
    QTest::addColumn<bool>("afterLock");
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("waitText");  // %1: the seconds
    QTest::newRow("first login, Portuguese")
        << false << QByteArray() << QStringLiteral("Tente de novo dentro de %1 s");
    QTest::newRow("after a lock, English")
        << true << QByteArray("[Settings]\nSelectedLanguage=EN\n")
        << QStringLiteral("Try again in %1 s");
}

void TestLogin::wrongPasswordMakesTheButtonWait() {
    QFETCH(bool, afterLock);
    QFETCH(QByteArray, ini);
    QFETCH(QString, waitText);
    TestVault vault;
    makeVault(vault, 1);
    if (!ini.isEmpty()) writeIni(vault, ini);
    TestApp app(vault);
    auto* button = control<QPushButton>(app, "B_Login_000");
    auto* box = control<QLineEdit>(app, "v_password_1");
    auto* countdown = control<QLabel>(app, "l_login_wait");
    const QString wrong = QStringLiteral("Wr0ng!Pass");
    if (afterLock) {
        app.login(kPassword);
        // A good login, then a lock, so the wrong password below is a re-login against the open
        // database.
        app.window->Timer_IdleTimer();
    }
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));

    app.login(wrong);
    QCOMPARE(app.dialogs.messages.size(), 1);
    QVERIFY(!button->isEnabled());
    QVERIFY(!countdown->isHidden());
    // A 1000 ms base shows as 1 second.
    QCOMPARE(countdown->text(), waitText.arg(1));
    // Even the right password is dropped while the button waits: a click, Enter in the box, the
    // handler itself.
    box->setText(kPassword);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Return);
    app.window->loginPage()->B_Login_000Click();
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(app.dialogs.messages.size(), 1);
    // The database is open only in the lock case, where the earlier login opened it.
    QCOMPARE(app.ctx.db.isOpen(), afterLock);

    // The wait ends by itself; the next wrong password waits twice as long.
    app.login(wrong);
    QCOMPARE(app.dialogs.messages.size(), 2);
    // The second wrong password doubles the wait to 2 s.
    QCOMPARE(countdown->text(), waitText.arg(2));
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    // A successful login enables the button again and hides the countdown.
    QVERIFY(button->isEnabled());
    QVERIFY(countdown->isHidden());

    // A right password starts the count again.
    app.window->Timer_IdleTimer();
    app.login(wrong);
    // The success reset the count, so the wait is 1 s again.
    QCOMPARE(countdown->text(), waitText.arg(1));
}

void TestLogin::eyeButtonSwitchesBothBoxes() {
    TestVault vault;
    TestApp app(vault);
    auto* eye = control<QToolButton>(app, "b_login_pass_eye_1");
    auto* p1 = control<QLineEdit>(app, "v_password_1");
    auto* p2 = control<QLineEdit>(app, "v_password_2");
    // imageIndex 1 goes with hidden text and 0 with shown text. One eye button sets the echo mode
    // of both boxes.
    QCOMPARE(eye->property("imageIndex").toInt(), 1);
    QCOMPARE(p1->echoMode(), QLineEdit::Password);
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(eye->property("imageIndex").toInt(), 0);
    QCOMPARE(p1->echoMode(), QLineEdit::Normal);
    QCOMPARE(p2->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(p1->echoMode(), QLineEdit::Password);
    QCOMPARE(p2->echoMode(), QLineEdit::Password);
}

void TestLogin::storedLanguage_data() {
    QTest::addColumn<QByteArray>("ini");  // "-" for none
    QTest::addColumn<QString>("loginCaption");
    QTest::addColumn<int>("comboIndex");
    QTest::newRow("no file") << QByteArray("-") << QStringLiteral("Confirmar") << 0;
    QTest::newRow("EN") << QByteArray("[Settings]\nSelectedLanguage=EN\n")
                        << QStringLiteral("Confirm") << 1;
    // The value is case-sensitive: "en" is not recognised and Portuguese is used, as it is for an
    // unreadable file.
    QTest::newRow("en") << QByteArray("[Settings]\nSelectedLanguage=en\n")
                        << QStringLiteral("Confirmar") << 0;
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00garbage[[") << QStringLiteral("Confirmar")
                             << 0;
}

void TestLogin::storedLanguage() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, loginCaption);
    QFETCH(int, comboIndex);
    TestVault vault;
    if (ini != "-") writeIni(vault, ini);
    TestApp app(vault);
    QCOMPARE(control<QPushButton>(app, "B_Login_000")->text(), loginCaption);
    QCOMPARE(control<QComboBox>(app, "ComboBox_Language_Main")->currentIndex(), comboIndex);
    QCOMPARE(control<QComboBox>(app, "ComboBox_Language_Intro")->currentIndex(), comboIndex);
    // The file is rewritten only with the value it already holds ("EN"), or not at all.
    if (ini == "-") {
        QVERIFY(!QFile::exists(vault.iniPath()));
    } else if (comboIndex == 1) {
        QVERIFY(readIni(vault).contains("SelectedLanguage=EN"));
    } else {
        // The bytes are unchanged, so an unknown value is not replaced.
        QCOMPARE(readIni(vault), ini);
    }
}

void TestLogin::flagButtonsAndCombos() {
    TestVault vault;
    makeVault(vault, 1);
    TestApp app(vault);
    // The flag button switches to English and writes the ini at once, before any login.
    QTest::mouseClick(control<QToolButton>(app, "Button5"), Qt::LeftButton);
    QCOMPARE(control<QPushButton>(app, "B_Login_000")->text(), QStringLiteral("Confirm"));
    QCOMPARE(app.ctx.language, LangEN);
    QVERIFY(readIni(vault).contains("SelectedLanguage=EN"));
    // The flag buttons leave the combos alone until the login applies the language to them.
    QCOMPARE(control<QComboBox>(app, "ComboBox_Language_Main")->currentIndex(), 0);
    app.login(QStringLiteral("Wr0ng!Pass"));
    // The error message already follows the flag's language.
    QVERIFY(app.dialogs.messages.last().startsWith(QStringLiteral("Incorrect password\r\n")));
    app.login(kPassword);
    QCOMPARE(control<QComboBox>(app, "ComboBox_Language_Main")->currentIndex(), 1);
    QCOMPARE(control<QComboBox>(app, "ComboBox_Language_Intro")->currentIndex(), 1);

    // Moving the intro combo alone sets the language, saves it and relabels the pages.
    control<QComboBox>(app, "ComboBox_Language_Intro")->setCurrentIndex(0);
    QCOMPARE(app.ctx.language, LangPT);
    QVERIFY(readIni(vault).contains("SelectedLanguage=PT"));
    QCOMPARE(control<QLabel>(app, "L_Pesquisa_002")->text(), QStringLiteral("Pesquisa:"));
    // One combo does not move the other.
    QCOMPARE(control<QComboBox>(app, "ComboBox_Language_Main")->currentIndex(), 1);
}

void TestLogin::captionAndStartPage() {
    TestVault vault;
    TestApp app(vault);
    // The title is "Karvel - ver. " plus the version text and " - ".
    QVERIFY(app.window->windowTitle().startsWith(QStringLiteral("Karvel - ver. ") +
                                                 app.ctx.versionText + QStringLiteral(" - ")));
    // The update service is unreachable in tests: no update pending, the login page first.
    QCOMPARE(app.ctx.remoteVersionText, QString());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(app.window->tabControlMain()->count(), 9);
    for (const char* page : {"Tab_Login", "Tab_Update", "Tab_Main", "Tab_Edit", "Tab_Debug",
                             "Tab_SQL", "Tab_Sync", "Tab_Intro", "Tab_Health"}) {
        // The failure message names the page that was not found.
        QVERIFY2(app.window->tabControlMain()->findChild<QWidget*>(QLatin1String(page)), page);
    }
}

void TestLogin::closingClearsClipboardAndConnection() {
    TestVault vault;
    makeVault(vault, 1);
    TestApp app(vault);
    app.login(kPassword);
    QVERIFY(app.ctx.db.isOpen());
    QApplication::clipboard()->setText(QStringLiteral("secret value"));
    // Closing the window empties the clipboard and closes the database connection.
    app.window->close();
    QCOMPARE(QApplication::clipboard()->text(), QString());
    QVERIFY(!app.ctx.db.isOpen());
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
