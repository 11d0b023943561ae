/*
 * Drives the main window of a logged-in one-record vault through its key and page-switching
 * handlers and checks which page each key leads to. Each slot runs between init, which builds a
 * fresh TestVault and TestApp and asserts that the start page is Tab_Main, and cleanup, which
 * destroys the app before the vault it was built on. KeySpy counts only the key events that get
 * past the window's own handling, so a count of zero means the key was consumed. runBackArrow
 * supplies the reference destination against which the Back and Escape keys are compared.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/pages/EditorPage.h"
#include "app/pages/MaintenancePage.h"
#include "app/pages/SqlConsolePage.h"
#include "app/pages/SyncPage.h"
#include "tests/app/WindowHelpers.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Counts the key events that reach one object.
class KeySpy : public QObject {
  public:
    // Installs itself as the target's event filter when constructed, so counting starts only then;
    // events sent before the spy exists are not seen.
    explicit KeySpy(QObject* target) { target->installEventFilter(this); }
    int presses = 0;
    int releases = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        if (event->type() == QEvent::KeyRelease) ++releases;
        // Returning false lets every event go on to the target, so the spy only observes and never
        // changes what the widget receives.
        return false;
    }
};

// The back arrow of each page that has one, as the owning page offers it.
void runBackArrow(TestApp& app, const QString& page) {
    MainWindow& w = *app.window;
    // Only the four pages named here run anything; backKeyOnEachPage calls this only for rows
    // whose leaves flag is true, which are exactly these four pages.
    if (page == QLatin1String("Tab_Edit")) w.editorPage()->Exit_Tab_EditClick();
    if (page == QLatin1String("Tab_Sync")) w.syncPage()->Exit_Tab_SyncClick();
    if (page == QLatin1String("Tab_SQL")) w.sqlConsolePage()->Exit_Tab_SQLClick();
    if (page == QLatin1String("Tab_Debug")) w.maintenancePage()->Exit_Tab_DebugClick();
}

}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void keyCodes_data();
    void keyCodes();
    void backKeyOnEachPage_data();
    void backKeyOnEachPage();
    void backKeyBeatsShortcutsAndSparesOtherKeys();
    void lastTabSkipsLoginAndIntro();
    void helpIcons_data();
    void helpIcons();
    void onScreenKeyboardShrinksTheEditor();

  private:
    // Declared before app_, so even without cleanup the members would be destroyed app first;
    // cleanup resets them in that same order.
    std::unique_ptr<TestVault> vault_;
    std::unique_ptr<TestApp> app_;
};

void TestNavigation::init() {
    vault_ = std::make_unique<TestVault>();
    makeVault(*vault_, 1);
    app_ = std::make_unique<TestApp>(*vault_);
    app_->login(kPassword);
    QCOMPARE(currentPage(*app_), QStringLiteral("Tab_Main"));
}

void TestNavigation::cleanup() {
    // The app goes first because it was constructed from *vault_.
    app_.reset();
    vault_.reset();
}

void TestNavigation::keyCodes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keyboardVisible");
    QTest::addColumn<int>("after");
    // The value in after is what FormKeyUp leaves in the code; 0 marks a consumed key, per the
    // check in keyCodes.
    QTest::newRow("Escape") << 27 << false << 0;
    QTest::newRow("Escape, keyboard shown") << 27 << true << 0;
    QTest::newRow("hardware back") << 137 << false << 0;
    // With the keyboard shown, the hardware back code comes back unchanged (137 in, 137 out), so
    // the page stays Tab_Debug, while Escape in the same state is still consumed.
    QTest::newRow("hardware back, keyboard shown") << 137 << true << 137;
    QTest::newRow("Enter") << 13 << false << 13;
    // 393 is 137 plus 256, per the tag; it comes back unchanged, so the page stays Tab_Debug and
    // only 137 itself acts as hardware back.
    QTest::newRow("137 + 256") << 393 << false << 393;
}

void TestNavigation::keyCodes() {
    QFETCH(int, key);
    QFETCH(bool, keyboardVisible);
    QFETCH(int, after);
    TestApp& app = *app_;
    if (keyboardVisible) app.window->FormVirtualKeyboardShown(QRectF(0, 500, 480, 300));
    QCOMPARE(app.ctx.keyboardVisible, keyboardVisible);
    showPage(app, QStringLiteral("Tab_Debug"));
    quint16 code = quint16(key);
    // FormKeyUp takes the code by reference and may zero it, so the result is read back from code.
    app.window->FormKeyUp(code);
    QCOMPARE(int(code), after);
    // A consumed key leaves the maintenance tab the way its back arrow does.
    QCOMPARE(currentPage(app),
             after == 0 ? QStringLiteral("Tab_Main") : QStringLiteral("Tab_Debug"));
    // Hides the keyboard so the flag is false again whichever row ran.
    app.window->FormVirtualKeyboardHidden(QRectF());
    QVERIFY(!app.ctx.keyboardVisible);
}

void TestNavigation::backKeyOnEachPage_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<bool>("keyboardVisible");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<bool>("leaves");
    // Pages without a back arrow: Escape is consumed but the page stays, so arrowLeadsTo remains
    // the page itself.
    for (const char* page : {"Tab_Main", "Tab_Login", "Tab_Update", "Tab_Intro"}) {
        QTest::addRow("Escape on %s", page)
            << page << int(Qt::Key_Escape) << false << true << false;
    }
    for (const char* page : {"Tab_Edit", "Tab_Sync", "Tab_SQL", "Tab_Debug"}) {
        QTest::addRow("Escape on %s", page) << page << int(Qt::Key_Escape) << false << true << true;
        QTest::addRow("back button on %s", page)
            << page << int(Qt::Key_Back) << false << true << true;
    }
    // The only row where the key is not consumed: the back button with the keyboard up reaches the
    // control once as a press and once as a release, and the page does not change, like code 137
    // passing through in keyCodes.
    QTest::newRow("back button with the on-screen keyboard")
        << "Tab_Edit" << int(Qt::Key_Back) << true << false << false;
    QTest::newRow("Escape with the on-screen keyboard")
        << "Tab_SQL" << int(Qt::Key_Escape) << true << true << true;
}

void TestNavigation::backKeyOnEachPage() {
    QFETCH(QString, page);
    QFETCH(int, qtKey);
    QFETCH(bool, keyboardVisible);
    QFETCH(bool, consumed);
    QFETCH(bool, leaves);
    TestApp& app = *app_;

    // Where the page's own back arrow leads from here.
    QString arrowLeadsTo = page;
    // The destination is taken from running the page's own back arrow and reading where it lands;
    // the QVERIFY ensures the arrow really moved, and showPage below returns to the page under
    // test.
    if (leaves) {
        showPage(app, page);
        runBackArrow(app, page);
        arrowLeadsTo = currentPage(app);
        QVERIFY(arrowLeadsTo != page);
    }

    showPage(app, page);
    if (keyboardVisible) app.window->FormVirtualKeyboardShown(QRectF());
    // The tab widget's child named after the page gets the key, so the spy sees exactly what the
    // page would receive.
    QWidget* receiver = app.window->tabControlMain()->findChild<QWidget*>(page);
    KeySpy spy(receiver);
    QTest::keyClick(receiver, Qt::Key(qtKey));

    QCOMPARE(currentPage(app), arrowLeadsTo);
    // A consumed key never reaches the control that had it.
    QCOMPARE(spy.presses, consumed ? 0 : 1);
    QCOMPARE(spy.releases, consumed ? 0 : 1);
}

void TestNavigation::backKeyBeatsShortcutsAndSparesOtherKeys() {
    TestApp& app = *app_;
    auto* search = control<QLineEdit>(app, "v_pesquisa");
    // A shortcut on Escape somewhere in the window does not fire first.
    QShortcut shortcut(QKeySequence(Qt::Key_Escape), app.window.get());
    shortcut.setContext(Qt::ApplicationShortcut);
    QSignalSpy fired(&shortcut, &QShortcut::activated);
    KeySpy spy(search);
    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(fired.count(), 0);
    QCOMPARE(spy.presses, 0);
    // Other keys go where they always go.
    QTest::keyClicks(search, QStringLiteral("ab"));
    QCOMPARE(search->text(), QStringLiteral("ab"));
    QCOMPARE(spy.presses, 2);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    // A window of its own (a message box, a pop-up) keeps its Escape.
    QWidget other;
    KeySpy otherSpy(&other);
    QTest::keyClick(&other, Qt::Key_Escape);
    QCOMPARE(otherSpy.presses, 1);
}

void TestNavigation::lastTabSkipsLoginAndIntro() {
    TestApp& app = *app_;
    // Pairs moves[i] with recorded[i]: moving to Tab_Intro or Tab_Login leaves lastTab on the page
    // before it (Tab_Sync stays through Intro and Login), while every other page, Tab_Update
    // included, is recorded.
    const QStringList moves = {"Tab_Sync",   "Tab_Intro", "Tab_Login", "Tab_Edit",  "Tab_Intro",
                               "Tab_Update", "Tab_Login", "Tab_SQL",   "Tab_Debug", "Tab_Login"};
    const QStringList recorded = {"Tab_Sync",   "Tab_Sync",   "Tab_Sync", "Tab_Edit",  "Tab_Edit",
                                  "Tab_Update", "Tab_Update", "Tab_SQL",  "Tab_Debug", "Tab_Debug"};
    for (int i = 0; i < moves.size(); ++i) {
        showPage(app, moves[i]);
        QCOMPARE(app.window->lastTab()->objectName(), recorded[i]);
    }
}

void TestNavigation::helpIcons_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("introPage");
    QTest::newRow("B_Help_Sync") << "Tab_Sync" << 0 << 2;
    QTest::newRow("B_Help_Debug") << "Tab_Debug" << 1 << 3;
    QTest::newRow("B_Help_Main") << "Tab_Main" << 2 << 4;
    QTest::newRow("B_Help_Edit") << "Tab_Edit" << 3 << 5;
}

void TestNavigation::helpIcons() {
    QFETCH(QString, from);
    QFETCH(int, icon);
    QFETCH(int, introPage);
    TestApp& app = *app_;
    showPage(app, from);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // The button is looked up by the data tag; when it does not exist, the switch on icon calls
    // the same window slot directly.
    if (auto* button = app.window->findChild<QToolButton*>(name)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // The icon's page is not built yet; its handler is the window's all the same.
        switch (icon) {
            case 0:
                app.window->B_Help_SyncClick();
                break;
            case 1:
                app.window->B_Help_DebugClick();
                break;
            case 2:
                app.window->B_Help_MainClick();
                break;
            default:
                app.window->B_Help_EditClick();
                break;
        }
    }
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Intro"));
    QCOMPARE(karvel::test::introPage(app), introPage);
    QVERIFY(!control(app, "Exit_Intro")->isHidden());
    // lastTab still holds the page help was asked from, since Tab_Intro is never recorded.
    QCOMPARE(app.window->lastTab()->objectName(), from);
    // The back arrow of the tour returns to where help was asked.
    QTest::mouseClick(control<QToolButton>(app, "Exit_Intro"), Qt::LeftButton);
    QCOMPARE(currentPage(app), from);
}

void TestNavigation::onScreenKeyboardShrinksTheEditor() {
    TestApp& app = *app_;
    app.window->resize(480, 800);
    showPage(app, QStringLiteral("Tab_Edit"));
    auto* scroll = app.window->findChild<QWidget*>(QStringLiteral("VertScrollBox1"));
    const int top = app.window->findChild<QWidget*>(QStringLiteral("Layout_Edit_Top"))->height();
    const int bottom = app.window->findChild<QWidget*>(QStringLiteral("Layout_Bottom"))->height();
    // The editor's full height is the window height less both layouts; with 800, and for example
    // 60 and 40, that gives 700.
    const int full = app.window->height() - top - bottom;
    app.window->FormVirtualKeyboardShown(QRectF(0, 500, 480, 300));
    // A keyboard 300 high takes exactly its height off, so in that example 700 becomes 400.
    QCOMPARE(scroll->maximumHeight(), full - 300);
    app.window->FormVirtualKeyboardHidden(QRectF());
    QCOMPARE(scroll->maximumHeight(), full);
    // On another page the editor is left alone.
    showPage(app, QStringLiteral("Tab_Main"));
    // With Tab_Main current, the same keyboard leaves the limit at full.
    app.window->FormVirtualKeyboardShown(QRectF(0, 500, 480, 300));
    QCOMPARE(scroll->maximumHeight(), full);
}

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
