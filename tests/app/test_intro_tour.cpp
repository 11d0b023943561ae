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

QVariant storedSwitch(TestApp& app) {
    return app.ctx.db.query(QStringLiteral("select do_not_show_again_1 from settings where line=1"))
        .rows.value(0)
        .value(0);
}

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
        // Title and text are rows 29 + 2(page-1) and the one after.
        const int row = 29 + 2 * (page - 1);
        const auto* title = tab->findChild<QLabel*>(Translations::controlName(row));
        const auto* text = tab->findChild<QPlainTextEdit*>(Translations::controlName(row + 1));
        QVERIFY(title && text);
        QCOMPARE(title->text(), app.ctx.translations.text(row, LangPT));
        // The memo keeps line breaks as plain new lines.
        QCOMPARE(text->toPlainText(),
                 app.ctx.translations.text(row + 1, LangPT).replace(QLatin1String("\r\n"), "\n"));
        QVERIFY(!text->toPlainText().isEmpty());
    }
    // No page but the login page shows before the vault is open.
    app.window->showHelp(1);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    app.login(kPassword, kPassword);
    showPage(app, QStringLiteral("Tab_Intro"));
    QWidget* last = app.window->lastTab();
    for (int page = 1; page < 6; ++page) {
        clickArrow(app, page, "Next");
        QCOMPARE(introPage(app), page + 1);
    }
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
    QTest::newRow("ticked, label") << true << "L_Intro_Start_041" << 1;
    QTest::newRow("ticked, bar") << true << "Rectangle15" << 1;
    QTest::newRow("not ticked") << false << "L_Intro_Start_041" << 0;
}

void TestIntroTour::firstRunMode() {
    QFETCH(bool, ticked);
    QFETCH(QString, pressed);
    QFETCH(int, stored);
    TestVault vault;
    makeVault(vault, 0);
    TestApp app(vault);
    showWindow(app);
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    QVERIFY(control(app, "Exit_Intro")->isHidden());
    QCOMPARE(introPage(app), 1);
    for (int page = 1; page < 6; ++page) clickArrow(app, page, "Next");
    QCOMPARE(introPage(app), 6);

    control<QCheckBox>(app, "CheckBox_Do_Not_Show_Again_042")->setChecked(ticked);
    QTest::mouseClick(app.window->findChild<QWidget*>(pressed), Qt::LeftButton);

    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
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
    app.window->B_Help_SyncClick();
    QCOMPARE(introPage(app), 2);
    QVERIFY(!control(app, "Exit_Intro")->isHidden());

    control<QCheckBox>(app, "CheckBox_Do_Not_Show_Again_042")->setChecked(true);
    QTest::mouseClick(control(app, "L_Intro_Start_041"), Qt::LeftButton);
    // The start bar leads to the record list, not back to where help was asked.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    QCOMPARE(storedSwitch(app).toInt(), 0);
}

void TestIntroTour::startFailureKeepsTheTour() {
    TestVault vault;
    makeVault(vault, 0);
    TestApp app(vault);
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    app.ctx.db.exec(QStringLiteral("DROP TABLE settings"));
    control<QCheckBox>(app, "CheckBox_Do_Not_Show_Again_042")->setChecked(true);
    // The failure goes on to the general error report; the tour stays as it was.
    QVERIFY_THROWS_EXCEPTION(Error, app.window->introPage()->L_Intro_Start_041Click());
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    QVERIFY(control(app, "Exit_Intro")->isHidden());
}

QTEST_MAIN(TestIntroTour)
#include "test_intro_tour.moc"
