/*
 * Tests the six-page introduction tour: its arrows and the title and opening text of each page in
 * the starting language. With do_not_show_again_1 at 0, login opens the tour in first-run mode
 * with Exit_Intro hidden. Its start label or the bar behind it stores the check box's state in the
 * settings row. Opened as help from another page, the tour stores nothing. A failed write throws
 * Error and leaves the tour as it was. storedSwitch reads the stored flag back, so each case
 * checks the write itself.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "app/pages/IntroPage.h"
#include "platform/Error.h"
#include "tests/app/WindowHelpers.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Reads the flag of the settings row whose line is 1.
QVariant storedSwitch(TestApp& app) {
    return app.ctx.db.query(QStringLiteral("select do_not_show_again_1 from settings where line=1"))
        .rows.value(0)
        .value(0);
}

// The tour in Portuguese, the language a test starts in.
const QString kTitles[] = {QStringLiteral("A sua segurança é a nossa prioridade."),
                           QStringLiteral("Sincronize os seus dados"),
                           QStringLiteral("Seguranças, restauro, importação e exportação"),
                           QStringLiteral("Funcionalidades do Karvel"),
                           QStringLiteral("Ficha inteligente"),
                           QStringLiteral("Acerca do Karvel")};
// Only the start of each text; the tests compare with startsWith.
const QString kOpenings[] = {
    QStringLiteral("A nossa aplicação utiliza CipherSQL com encriptação AES-256 para proteger os "
                   "seus dados sensíveis."),
    QStringLiteral("A sincronização funciona entre o telemóvel e o "),
    QStringLiteral("O Karvel efetua  backup e restore, no dispositivo local"),
    QStringLiteral("As funcionalidades do Karvel incluem:"),
    QStringLiteral("Os nomes dos campos são personalizáveis."),
    QStringLiteral("O Karvel é um cofre pessoal de palavras-passe"),
};

// Finds an arrow by page and direction, such as "Image_Intro_3_Next"; a missing arrow stops the
// run.
void clickArrow(TestApp& app, int page, const char* direction) {
    const QString name =
        QStringLiteral("Image_Intro_%1_%2").arg(page).arg(QLatin1String(direction));
    auto* arrow = app.window->findChild<QToolButton*>(name);
    if (!arrow) qFatal("no arrow %s", qPrintable(name));
    QTest::mouseClick(arrow, Qt::LeftButton);
}

}  // namespace

class TestIntroTour : public QObject {
    Q_OBJECT
  private slots:
    void pagesArrowsAndTexts();
    void firstRunMode_data();
    void firstRunMode();
    void helpModeWritesNothing();
    void startFailureKeepsTheTour();
};

void TestIntroTour::pagesArrowsAndTexts() {
    TestVault vault;
    TestApp app(vault);
    showWindow(app);
    QCOMPARE(introPage(app), 1);
    for (int page = 1; page <= 6; ++page) {
        QWidget* tab = app.window->findChild<QWidget*>(QStringLiteral("Tab_Intro_%1").arg(page));
        QVERIFY(tab);
        // Page 1 has no way back, page 6 no way on.
        QCOMPARE(bool(tab->findChild<QWidget*>(QStringLiteral("Image_Intro_%1_Prev").arg(page))),
                 page > 1);
        QCOMPARE(bool(tab->findChild<QWidget*>(QStringLiteral("Image_Intro_%1_Next").arg(page))),
                 page < 6);
        // Each page's title and text, named by their place in the tour.
        const int number = 29 + 2 * (page - 1);
        const auto* title = tab->findChild<QLabel*>(
            QStringLiteral("L_Intro_%1a_%2").arg(page).arg(number, 3, 10, QLatin1Char('0')));
        const auto* text = tab->findChild<QPlainTextEdit*>(
            QStringLiteral("L_Intro_%1b_%2").arg(page).arg(number + 1, 3, 10, QLatin1Char('0')));
        QVERIFY(title && text);
        QCOMPARE(title->text(), kTitles[page - 1]);
        QVERIFY2(text->toPlainText().startsWith(kOpenings[page - 1]),
                 qPrintable(text->toPlainText()));
        // The memo keeps line breaks as plain new lines.
        QVERIFY(!text->toPlainText().contains(QLatin1Char('\r')));
    }
    // No page but the login page shows before the vault is open.
    app.window->showHelp(1);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    app.login(kPassword, kPassword);
    showPage(app, QStringLiteral("Tab_Intro"));
    // Remembered to show that turning pages leaves lastTab alone.
    QWidget* last = app.window->lastTab();
    for (int page = 1; page < 6; ++page) {
        clickArrow(app, page, "Next");
        QCOMPARE(introPage(app), page + 1);
    }
    // The check box exists, reached through the last page.
    QVERIFY(app.window->findChild<QWidget*>(QStringLiteral("CheckBox_Do_Not_Show_Again_042")));
    for (int page = 6; page > 1; --page) {
        clickArrow(app, page, "Prev");
        QCOMPARE(introPage(app), page - 1);
    }
    // An arrow only turns the tour's page.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    QCOMPARE(app.window->lastTab(), last);
}

void TestIntroTour::firstRunMode_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("pressed");  // the white label or the blue bar behind it
    QTest::addColumn<int>("stored");
    // The label and the bar both start; the unticked row stores 0.
    QTest::newRow("ticked, label") << true << "L_Intro_Start_041" << 1;
    QTest::newRow("ticked, bar") << true << "Rectangle15" << 1;
    QTest::newRow("not ticked") << false << "L_Intro_Start_041" << 0;
}

void TestIntroTour::firstRunMode() {
    QFETCH(bool, ticked);
    QFETCH(QString, pressed);
    QFETCH(int, stored);
    TestVault vault;
    // 0 makes the tour open at login in first-run mode.
    makeVault(vault, 0);
    TestApp app(vault);
    showWindow(app);
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    // First-run mode hides the tour's exit.
    QVERIFY(control(app, "Exit_Intro")->isHidden());
    QCOMPARE(introPage(app), 1);
    for (int page = 1; page < 6; ++page) clickArrow(app, page, "Next");
    QCOMPARE(introPage(app), 6);

    control<QCheckBox>(app, "CheckBox_Do_Not_Show_Again_042")->setChecked(ticked);
    QTest::mouseClick(app.window->findChild<QWidget*>(pressed), Qt::LeftButton);

    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    // The exit shows again once the first-run tour is done.
    QVERIFY(!control(app, "Exit_Intro")->isHidden());
    QCOMPARE(storedSwitch(app).toInt(), stored);
}

void TestIntroTour::helpModeWritesNothing() {
    TestVault vault;
    makeVault(vault, 0);
    TestApp app(vault);
    showWindow(app);
    app.login(kPassword);
    // Leave the first-run tour without ticking, then ask for help from the sync page.
    app.window->introPage()->L_Intro_Start_041Click();
    showPage(app, QStringLiteral("Tab_Sync"));
    // Help asked from the sync page opens the tour on its second page.
    app.window->B_Help_SyncClick();
    QCOMPARE(introPage(app), 2);
    QVERIFY(!control(app, "Exit_Intro")->isHidden());

    control<QCheckBox>(app, "CheckBox_Do_Not_Show_Again_042")->setChecked(true);
    QTest::mouseClick(control(app, "L_Intro_Start_041"), Qt::LeftButton);
    // The start bar leads to the record list, not back to where help was asked.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    // Although the box is ticked, help mode leaves the stored 0 unchanged.
    QCOMPARE(storedSwitch(app).toInt(), 0);
}

void TestIntroTour::startFailureKeepsTheTour() {
    TestVault vault;
    makeVault(vault, 0);
    TestApp app(vault);
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    // Dropping the table makes the write of the flag fail.
    app.ctx.db.exec(QStringLiteral("DROP TABLE settings"));
    control<QCheckBox>(app, "CheckBox_Do_Not_Show_Again_042")->setChecked(true);
    // The failure goes on to the general error report; the tour stays as it was.
    QVERIFY_THROWS_EXCEPTION(Error, app.window->introPage()->L_Intro_Start_041Click());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    // Exit_Intro still hidden shows that the tour is still in first-run mode.
    QVERIFY(control(app, "Exit_Intro")->isHidden());
}

QTEST_MAIN(TestIntroTour)
#include "test_intro_tour.moc"
