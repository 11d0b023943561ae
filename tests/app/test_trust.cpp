// Locked means locked, an edit lands in the record it was made in, and nothing from outside is
// rendered as markup. Boxes are answered by ScriptedDialogs; while one is "up", the idle lock may
// fire exactly as it does behind a real modal box.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Dialogs.h"
#include "app/LongWork.h"
#include "app/SecretClipboard.h"
#include "app/pages/MaintenancePage.h"
#include "app/pages/RecordListPage.h"
#include "app/pages/SqlConsolePage.h"
#include "i18n/Language.h"
#include "store/Database.h"
#include "store/RecordCursor.h"
#include "tests/app/WindowHelpers.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// Idle lock delay for tests that let the lock fire on its own; it is short enough that qWaitFor
// and QTRY see the lock within their default time.
constexpr int kShortLockMs = 30;

// Two records and no intro tour; returns their guids by description.
void makeRecords(const TestVault& vault) {
    // Creates the vault, turns off the intro tour, then inserts Alpha, Beta and Gamma with guids
    // {Alpha}, {Beta} and {Gamma}, which the tests below name literally.
    Database db;
    vault.create(db);
    db.exec(QStringLiteral("update settings set do_not_show_again_1 = 1"));
    for (const char* description : {"Alpha", "Beta", "Gamma"}) {
        db.exec(
            QStringLiteral("insert into vault (guid, description, category, type) "
                           "values (?, ?, 'bank', 'web')"),
            {QStringLiteral("{%1}").arg(QLatin1String(description)), QLatin1String(description)});
    }
}

// The guid is bound as a parameter; this runs both on the app's connection and on second
// connections opened on the same file.
QString descriptionOf(Database& db, const QString& guid) {
    return db.query(QStringLiteral("select description from vault where guid = ?"), {guid})
        .value(0, QStringLiteral("description"))
        .toString();
}

// Selects the record list's row showing the description.
void selectRecord(TestApp& app, const QString& description) {
    RecordCursor& cursor = app.window->recordListPage()->cursor();
    // Walks the cursor row by row and stops on the first match; qFatal ends the whole test run,
    // not only the current test, when nothing matches.
    for (int row = 0; row < cursor.rowCount(); ++row) {
        cursor.setCurrentRow(row);
        if (cursor.fieldText(QStringLiteral("description")) == description) return;
    }
    qFatal("no record %s", qPrintable(description));
}

// Types over a box's text, as a user does (the editor follows typing, not programmatic texts).
void retype(TestApp& app, const char* name, const QString& text) {
    auto* box = control<QLineEdit>(app, name);
    // selectAll first, so the typed text replaces the old value instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, text);
}

void click(TestApp& app, const char* name) {
    QTest::mouseClick(control<QAbstractButton>(app, name), Qt::LeftButton);
    // Every click made through this helper is followed by finishLongWork before the test goes on.
    app.finishLongWork();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // A short write also counts as a failure, since the bytes written are compared with the
    // content size.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList storedDescriptions(Database& db) {
    QStringList out;
    for (const Row& row :
         db.query(QStringLiteral("select description from vault order by description")).rows)
        out.append(row.at(0).toString());
    return out;
}

// Alpha's second value is a password, shown in clear only while its box has the focus; the window
// is up and active, so that the focus is real.
void openAlphaWithASecret(TestApp& app, const TestVault& vault) {
    {
        Database db;
        // A separate connection fills in Alpha's first and second values before the app logs in,
        // and closes at the end of the block.
        db.setConnection(vault.databasePath(), kPassword);
        db.exec(
            QStringLiteral("update vault set field1_value = 'ana', field2_label = 'Password:', "
                           "field2_value = 's3cret' where guid = '{Alpha}'"));
    }
    showWindow(app);
    app.window->activateWindow();
    // The run stops here rather than going on with a focus that is not real, since the echo mode
    // checks depend on the focus.
    if (!QTest::qWaitForWindowActive(app.window.get())) qFatal("the window is not active");
    app.login(kPassword);
    selectRecord(app, QStringLiteral("Alpha"));
    click(app, "b_edit");
}

// chattr +i for the length of a test: not even root can replace the file then.
class ImmutableFile {
  public:
    explicit ImmutableFile(const QString& path) : path_(path) {
        // execute returns the exit code; only 0 counts as applied, and only then does the
        // destructor run chattr -i.
        ok_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
    }
    ~ImmutableFile() {
        if (ok_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    }
    bool ok() const { return ok_; }

  private:
    QString path_;
    bool ok_ = false;
};

}  // namespace

class TestTrust : public QObject {
    Q_OBJECT
  private slots:
    void answerGivenAfterTheLock_data();
    void answerGivenAfterTheLock();
    void searchNeverSwapsTheEditorsRecord();
    void firstLoginFailingAfterTheOpenCanBeRetried();
    void unwritableSettingsFileAtStart();
    void outsideTextIsPlain();
    void clipboardTakesOffOnlyItsOwn();
    void lockEmptiesThePasswordChangeBoxes();
    void lockCases_data();
    void lockCases();
    void qtChooserClosesAtTheLock();
    void copyFromAValueBox_data();
    void copyFromAValueBox();
    void revealedSecretStaysOutOfThePrimarySelection();
};

void TestTrust::answerGivenAfterTheLock_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("stored");     // Alpha's description afterwards ("" = deleted)
    QTest::addColumn<QString>("returnsTo");  // the page after the next login
    QTest::newRow("editor back, Yes") << "Tab_Edit"
                                      << "Exit_Tab_Edit" << true << "Changed"
                                      << "Tab_Main";
    // No keeps Alpha as stored even though "Changed" was typed into the editor.
    QTest::newRow("editor back, No") << "Tab_Edit"
                                     << "Exit_Tab_Edit" << false << "Alpha"
                                     << "Tab_Main";
    QTest::newRow("editor delete, Yes") << "Tab_Edit"
                                        << "b_edit_delete" << true << ""
                                        << "Tab_Main";
    // The Debug rows change nothing stored, and the next login goes back to Tab_Debug, while the
    // editor rows end up on Tab_Main.
    QTest::newRow("restore file chooser") << "Tab_Debug"
                                          << "B_Restore_016" << false << "Alpha"
                                          << "Tab_Debug";
    QTest::newRow("backup message") << "Tab_Debug"
                                    << "B_Backup_015" << false << "Alpha"
                                    << "Tab_Debug";
}

void TestTrust::answerGivenAfterTheLock() {
    QFETCH(QString, page);
    QFETCH(QString, action);
    QFETCH(bool, answer);
    QFETCH(QString, stored);
    QFETCH(QString, returnsTo);
    TestVault vault;
    makeRecords(vault);
    // The config hook shortens the idle lock to kShortLockMs so that it can fire while a box is
    // up.
    TestApp app(vault, [](Config& config) { config.idleLockMs = kShortLockMs; });
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    if (page == QLatin1String("Tab_Edit")) {
        selectRecord(app, QStringLiteral("Alpha"));
        click(app, "b_edit");
        retype(app, "description", QStringLiteral("Changed"));
    } else {
        showPage(app, page);
    }
    QCOMPARE(currentPage(app), page);

    bool locked = false;
    app.dialogs.answers.enqueue(answer);
    // Runs while the scripted box is open; the locked guard makes the deactivate-and-wait happen
    // once even if several boxes open, and qWaitFor keeps the event loop turning until the login
    // page shows, storing whether it did.
    app.dialogs.whileBoxOpen = [&] {
        if (locked) return;
        // The box takes the activation; the window sits behind it until the lock fires.
        app.window->FormDeactivate();
        locked = QTest::qWaitFor([&] { return currentPage(app) == QLatin1String("Tab_Login"); });
    };
    click(app, action.toLatin1().constData());
    // The lock must have fired inside the box, before the click returned.
    QVERIFY(locked);

    // Whatever was answered, the next page is the login page; the answer did what it could do
    // without showing anything.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    // A second connection reads the file itself; deleted set to 1 with the row still present is
    // what the "editor delete, Yes" row expects.
    Database check;
    check.setConnection(vault.databasePath(), kPassword);
    const bool deleted = check
                             .query(QStringLiteral("select deleted from vault where guid = ?"),
                                    {QStringLiteral("{Alpha}")})
                             .value(0, QStringLiteral("deleted"))
                             .toInt() == 1;
    if (stored.isEmpty()) {
        QVERIFY(deleted);
    } else {
        QCOMPARE(descriptionOf(check, QStringLiteral("{Alpha}")), stored);
        QVERIFY(!deleted);
    }
    check.close();

    // A wrong password leaves the login page in place; only the right one goes on to returnsTo.
    app.login(QStringLiteral("wrong ") + kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    app.login(kPassword);
    QCOMPARE(currentPage(app), returnsTo);
}

void TestTrust::searchNeverSwapsTheEditorsRecord() {
    TestVault vault;
    makeRecords(vault);
    // A 50 ms search delay lets b_edit be clicked after the typing but before the search runs.
    TestApp app(vault, [](Config& config) { config.searchDelayMs = 50; });
    app.login(kPassword);
    selectRecord(app, QStringLiteral("Gamma"));
    // A word typed, and the editor opened before the search runs.
    QTest::keyClicks(control<QLineEdit>(app, "v_pesquisa"), QStringLiteral("a"));
    click(app, "b_edit");
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Edit"));
    // 200 ms is four times the delay, so the waiting search has had time to run while the editor
    // was open.
    QTest::qWait(200);
    auto* description = control<QLineEdit>(app, "description");
    QCOMPARE(description->text(), QStringLiteral("Gamma"));

    retype(app, "description", QStringLiteral("Gamma changed"));
    app.dialogs.answers.enqueue(true);
    click(app, "Exit_Tab_Edit");
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    // The save wrote only Gamma's row; Alpha's is untouched.
    QCOMPARE(descriptionOf(app.ctx.db, QStringLiteral("{Gamma}")), QStringLiteral("Gamma changed"));
    QCOMPARE(descriptionOf(app.ctx.db, QStringLiteral("{Alpha}")), QStringLiteral("Alpha"));
    // The search that waited runs once the list shows again.
    QTRY_COMPARE(app.window->recordListPage()->cursor().rowCount(), 3);
}

void TestTrust::firstLoginFailingAfterTheOpenCanBeRetried() {
    TestVault vault;
    {
        // The settings row cannot be read: the vault opens, the step after it fails.
        Database db;
        vault.create(db);
        // Swapping the table for a view keeps the vault openable while reading the settings row
        // fails; the instead-of trigger turns inserts into the view into no-ops.
        db.exec(QStringLiteral("drop table settings"));
        db.exec(
            QStringLiteral("create view settings as select 1 as line, '' as server, "
                           "abs(-9223372036854775808) as do_not_show_again_1"));
        db.exec(
            QStringLiteral("create trigger settings_insert instead of insert on settings "
                           "begin select 1; end"));
    }
    TestApp app(vault);
    auto* confirmRow = control(app, "Layout_Login_Password_2");
    // The second password row is hidden both before and after the failed attempt.
    QVERIFY(confirmRow->isHidden());
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(app.dialogs.messages.size(), 1);
    QVERIFY2(app.dialogs.messages.first().contains(QStringLiteral("overflow")),
             qPrintable(app.dialogs.messages.first()));
    // The failed login leaves the database closed, and the next press is a first login again.
    QVERIFY(!app.ctx.db.isOpen());
    QVERIFY(confirmRow->isHidden());

    {
        Database db;
        db.setConnection(vault.databasePath(), kPassword);
        // Puts back a real settings table with the intro flag set, so the retry reads a valid row.
        db.exec(QStringLiteral("drop view settings"));
        db.exec(
            QStringLiteral("create table settings (line integer default 1 primary key, "
                           "server text, do_not_show_again_1 integer)"));
        db.exec(QStringLiteral("insert into settings (line, do_not_show_again_1) values (1, 1)"));
    }
    // The next press is a whole first login again.
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    QVERIFY(app.ctx.db.isOpen());
    // The vault was created with no records, so the list shows 0 rows.
    QCOMPARE(app.window->recordListPage()->cursor().rowCount(), 0);
}

void TestTrust::unwritableSettingsFileAtStart() {
    TestVault vault;
    writeIni(vault, "[Settings]\nSelectedLanguage=EN\n");
    // Declared before the app, so its destructor, which clears the flag, runs after the app is
    // gone.
    const ImmutableFile frozen(vault.iniPath());
    if (!frozen.ok()) QSKIP("chattr +i is not available on this file system");
    TestApp app(vault);
    // The window is up, in English, on the login page; the failed write was reported.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    // The language comes from the file that could still be read.
    QCOMPARE(app.ctx.language, LangEN);
    QVERIFY(!app.dialogs.messages.isEmpty());
    // Each reported message names the ini path.
    for (const QString& message : app.dialogs.messages) QVERIFY(message.contains(vault.iniPath()));
}

void TestTrust::outsideTextIsPlain() {
    TestVault vault;
    makeRecords(vault);
    {
        Database db;
        db.setConnection(vault.databasePath(), kPassword);
        // Puts markup into the guid and updated_at fields, which the window shows.
        db.exec(
            QStringLiteral("update vault set guid = '<b>{Alpha}</b>', "
                           "updated_at = '<i>2024</i>' where description = 'Alpha'"));
    }
    TestApp app(vault);
    app.login(kPassword);
    // After c_debug_009 is clicked, l_guid must show the guid's markup as literal characters.
    control<QAbstractButton>(app, "c_debug_009")->click();
    selectRecord(app, QStringLiteral("Alpha"));
    click(app, "b_edit");
    QCOMPARE(control<QLabel>(app, "l_guid")->text(), QStringLiteral("<b>{Alpha}</b>"));
    // Every QLabel in the window, not only l_guid, must use Qt::PlainText; the failing label's
    // object name is printed.
    for (QLabel* label : app.window->findChildren<QLabel*>()) {
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }

    // The real boxes show their text as it is.
    QtDialogs dialogs;
    // Starts as RichText, so a box that is never caught fails the comparison.
    Qt::TextFormat shown = Qt::RichText;
    QTimer poll;
    // Polls every 5 ms for the active modal box, records its text format and closes it; message
    // and askYesNo block until then.
    connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->textFormat();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(5);
    dialogs.message(QStringLiteral("<b>from a peer</b>"));
    QCOMPARE(shown, Qt::PlainText);
    shown = Qt::RichText;
    dialogs.askYesNo(QStringLiteral("<b>from a file</b>"));
    QCOMPARE(shown, Qt::PlainText);
}

void TestTrust::clipboardTakesOffOnlyItsOwn() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    TestVault vault;
    makeRecords(vault);
    // ClipboardClearSeconds=1 sets the delay; QTRY allows 5000 ms for the clear, and
    // clearSecondsFrom reads the same 1 back at the end.
    writeIni(vault, "[Security]\nClipboardClearSeconds=1\n");
    TestApp app(vault, [](Config& config) { config.idleLockMs = kShortLockMs; });
    app.login(kPassword);
    selectRecord(app, QStringLiteral("Alpha"));
    click(app, "b_edit");
    retype(app, "field2_value", QStringLiteral("s3cret"));

    // After the delay the copied value goes.
    click(app, "copy2");
    QCOMPARE(clipboard->text(), QStringLiteral("s3cret"));
    QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QString(), 5000);

    // What another program put there since stays.
    click(app, "copy2");
    clipboard->setText(QStringLiteral("another program's"));
    // 1.5 s is past the 1 second delay, yet the other program's text stays, since the clipboard no
    // longer holds the app's copy.
    QTest::qWait(1500);
    QCOMPARE(clipboard->text(), QStringLiteral("another program's"));

    // The lock takes a copied value off at once.
    click(app, "copy2");
    // Deactivating with the short idle lock leads to the login page, and the lock clears the
    // copied value at once, without the delay.
    app.window->FormDeactivate();
    QTRY_COMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(clipboard->text(), QString());
    QCOMPARE(SecretClipboard::clearSecondsFrom(vault.iniPath()), 1);
}

void TestTrust::lockEmptiesThePasswordChangeBoxes() {
    TestVault vault;
    makeRecords(vault);
    TestApp app(vault);
    app.login(kPassword);
    showPage(app, QStringLiteral("Tab_Debug"));
    click(app, "B_Change_Password_014");
    for (const char* name : {"v_pass_0", "v_pass_1", "v_pass_2"})
        control<QLineEdit>(app, name)->setText(kPassword);
    // Deactivates, then fires the idle timer by hand, so the lock comes without a real timeout.
    app.window->FormDeactivate();
    app.window->Timer_IdleTimer();
    for (const char* name : {"v_pass_0", "v_pass_1", "v_pass_2"})
        QCOMPARE(control<QLineEdit>(app, name)->text(), QString());
}

void TestTrust::lockCases_data() {
    QTest::addColumn<QString>("page");
    // The button whose file chooser is answered after the lock fired behind it; empty: none.
    QTest::addColumn<QString>("chooser");
    QTest::newRow("export chooser") << "Tab_Debug"
                                    << "B_EXPORT_046";
    QTest::newRow("import chooser") << "Tab_Debug"
                                    << "B_IMPORT_018";
    QTest::newRow("restore chooser") << "Tab_Debug"
                                     << "B_Restore_016";
    QTest::newRow("editor with an unsaved edit") << "Tab_Edit"
                                                 << "";
    QTest::newRow("record list") << "Tab_Main"
                                 << "";
    QTest::newRow("SQL console") << "Tab_SQL"
                                 << "";
}

void TestTrust::lockCases() {
    QFETCH(QString, page);
    QFETCH(QString, chooser);
    TestVault vault;
    makeRecords(vault);
    // What each chooser is answered with: a backup without Delta, a CSV of one record, a new file.
    const QString backup = QDir(vault.home()).filePath(QStringLiteral("backup.db"));
    QVERIFY(QFile::copy(vault.databasePath(), backup));
    const QString csv = QDir(vault.home()).filePath(QStringLiteral("in.csv"));
    writeFile(csv, "c,t,Imported,,,,,,,,,\n");
    const QString exported = QDir(vault.home()).filePath(QStringLiteral("out.csv"));

    TestApp app(vault);
    app.login(kPassword);
    QCOMPARE(control<QLineEdit>(app, "v_password_1")->text(), QString());
    // A record the list has not read yet.
    app.ctx.db.exec(
        QStringLiteral("insert into vault (guid, description) values ('{D}', 'Delta')"));
    // Snapshot of the stored descriptions, Delta included, compared after the lock and again after
    // the next login.
    const QStringList stored = storedDescriptions(app.ctx.db);
    RecordCursor& cursor = app.window->recordListPage()->cursor();
    auto* list = control<QAbstractItemView>(app, "StringGrid_Vault");
    auto* notes = control<QPlainTextEdit>(app, "notes");
    auto* category = control<QComboBox>(app, "ComboBox_Categories_Edit");
    if (page == QLatin1String("Tab_Edit")) {
        selectRecord(app, QStringLiteral("Alpha"));
        click(app, "b_edit");
        retype(app, "description", QStringLiteral("Alpha changed"));
        QTest::keyClicks(notes, QStringLiteral("typed, not saved"));
        category->setEditText(QStringLiteral("Moved"));
    } else {
        showPage(app, page);
        if (page == QLatin1String("Tab_SQL")) click(app, "b_sql_exec");
    }
    // The list still shows 3 rows because it has not read Delta; after the next login on Tab_Main
    // it shows 4.
    QCOMPARE(list->model()->rowCount(), 3);
    // The console's result grid exists only on the SQL row, where b_sql_exec ran.
    QCOMPARE(bool(app.window->sqlConsolePage()->stringGrid()), page == QLatin1String("Tab_SQL"));
    // Text left in the login box must be gone after the lock.
    control<QLineEdit>(app, "v_password_1")->setText(QStringLiteral("left in the box"));

    if (chooser.isEmpty()) {
        app.window->Timer_IdleTimer();
    } else {
        // Only B_IMPORT_018 is given the CSV and the others the backup, and saveFiles serves the
        // export; the idle timer fires inside the chooser, and an empty hook afterwards shows the
        // chooser was opened.
        app.dialogs.files.enqueue(chooser == QLatin1String("B_IMPORT_018") ? csv : backup);
        app.dialogs.saveFiles.enqueue(exported);
        app.dialogs.whileChooserOpen = [&] { app.window->Timer_IdleTimer(); };
        click(app, chooser.toLatin1().constData());
        QVERIFY(!app.dialogs.whileChooserOpen);
    }
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));

    // Nothing readable is left in the window.
    for (const char* name : {"description", "field1_label", "field1_value", "field2_label",
                             "field2_value", "field3_value", "field4_value", "v_password_1"})
        QCOMPARE(control<QLineEdit>(app, name)->text(), QString());
    QCOMPARE(notes->toPlainText(), QString());
    QCOMPARE(category->currentText(), QString());
    QCOMPARE(control<QLabel>(app, "l_guid")->text(), QString());
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(!app.window->sqlConsolePage()->stringGrid());
    // The answer given after the lock did nothing, and the edit is only in the cursor's buffer.
    QCOMPARE(storedDescriptions(app.ctx.db), stored);
    QVERIFY(!QFile::exists(exported));
    if (page == QLatin1String("Tab_Edit")) {
        QVERIFY(cursor.isEditing());
        QCOMPARE(cursor.fieldText(QStringLiteral("description")), QStringLiteral("Alpha changed"));
        QCOMPARE(cursor.fieldText(QStringLiteral("notes")), QStringLiteral("typed, not saved"));
    }

    // The next login returns to the locked page and refills the editor from the cursor's buffer;
    // saving then writes description, notes and category.
    app.login(kPassword);
    QCOMPARE(currentPage(app), page);
    QCOMPARE(control<QLineEdit>(app, "v_password_1")->text(), QString());
    QCOMPARE(storedDescriptions(app.ctx.db), stored);
    if (page == QLatin1String("Tab_Edit")) {
        QCOMPARE(control<QLineEdit>(app, "description")->text(), QStringLiteral("Alpha changed"));
        QCOMPARE(notes->toPlainText(), QStringLiteral("typed, not saved"));
        QCOMPARE(category->currentText(), QStringLiteral("Moved"));
        QCOMPARE(control<QLabel>(app, "l_guid")->text(), QStringLiteral("{Alpha}"));
        app.dialogs.answers.enqueue(true);
        click(app, "Exit_Tab_Edit");
        QCOMPARE(descriptionOf(app.ctx.db, QStringLiteral("{Alpha}")),
                 QStringLiteral("Alpha changed"));
        QCOMPARE(app.ctx.db
                     .query(QStringLiteral("select notes, category from vault where guid = ?"),
                            {QStringLiteral("{Alpha}")})
                     .rows.value(0),
                 (QVariantList{QStringLiteral("typed, not saved"), QStringLiteral("Moved")}));
        QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
    }
    if (page == QLatin1String("Tab_Main")) QCOMPARE(list->model()->rowCount(), 4);
    // The console's statement is not run again: its result stays gone.
    QVERIFY(!app.window->sqlConsolePage()->stringGrid());
    // The label reads "Registos: " with nothing after it.
    QCOMPARE(control<QLabel>(app, "L_SQL")->text(), QStringLiteral("Registos: "));
}

void TestTrust::qtChooserClosesAtTheLock() {
    TestVault vault;
    makeRecords(vault);
    // The cancel's message is pinned in English.
    SaveLanguage(vault.iniPath(), QStringLiteral("EN"));
    const QString csv = QDir(vault.home()).filePath(QStringLiteral("in.csv"));
    writeFile(csv, "c,t,Imported,,,,,,,,,\n");
    QtDialogs dialogs;
    // Built by hand on QtDialogs instead of TestApp, so real modal choosers and boxes appear; at
    // the end the window is reset before ctx.db is closed.
    AppContext ctx(vault.config(), dialogs);
    auto window = std::make_unique<MainWindow>(ctx);
    dialogs.setParent(window.get());
    window->findChild<QLineEdit*>(QStringLiteral("v_password_1"))->setText(kPassword);
    window->findChild<QPushButton*>(QStringLiteral("B_Login_000"))->click();
    window->showPage(window->maintenancePage());
    QCOMPARE(window->currentPage()->objectName(), QStringLiteral("Tab_Debug"));

    // A real chooser, a file picked in it; then the lock fires behind it.
    bool chooserSeen = false;
    bool closedByTheLock = false;
    QStringList shown;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            // The chooser is handled once; later ticks that still see it return early.
            if (chooserSeen) return;
            chooserSeen = true;
            chooser->selectFile(csv);
            window->Timer_IdleTimer();
            // Firing the idle timer while the chooser is up must hide it.
            closedByTheLock = !chooser->isVisible();
            // Had it stayed up, this is the answer given after the lock.
            if (!closedByTheLock) static_cast<QDialog*>(chooser)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.append(box->text());
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(10);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("B_IMPORT_018")),
                      Qt::LeftButton);
    // The import runs as long work; QTRY waits up to 30 s for it to end before the poll stops.
    QTRY_VERIFY_WITH_TIMEOUT(!window->navigator().longWork().busy(), 30000);
    poll.stop();
    QVERIFY(chooserSeen);
    QVERIFY(closedByTheLock);
    // The only box shown is the cancel message, and the three stored descriptions are unchanged,
    // so the file picked before the lock was not imported.
    QCOMPARE(shown, QStringList{QStringLiteral("No file selected.")});
    QCOMPARE(window->currentPage()->objectName(), QStringLiteral("Tab_Login"));
    QCOMPARE(
        storedDescriptions(ctx.db),
        (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    window.reset();
    ctx.db.close();
}

void TestTrust::copyFromAValueBox_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The context menu's item, triggered instead of a key.
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<bool>("cut");
    // Each row copies or cuts the whole selected value, by key or through the context menu; cut
    // says whether the box and the cursor end up empty.
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << QString() << false;
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << QString()
                                 << false;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << QString() << true;
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << QString()
                                  << true;
    QTest::newRow("menu Copy") << 0 << 0 << QStringLiteral("&Copy") << false;
    QTest::newRow("menu Cut") << 0 << 0 << QStringLiteral("Cu&t") << true;
}

void TestTrust::copyFromAValueBox() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menuItem);
    QFETCH(bool, cut);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    TestVault vault;
    makeRecords(vault);
    TestApp app(vault);
    openAlphaWithASecret(app, vault);
    auto* box = control<QLineEdit>(app, "field2_value");
    // Password echo until the box is focused; the focus switches it to Normal.
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    box->setFocus();
    QCOMPARE(box->echoMode(), QLineEdit::Normal);
    box->selectAll();
    // Every text the clipboard takes on the way carries the hint: no plain copy comes first.
    bool plainCopy = false;
    const QObject watch;
    // Watches every clipboard change; any text without the hint sets plainCopy, so a plain copy
    // followed by a hinted one still fails.
    connect(clipboard, &QClipboard::dataChanged, &watch, [&] {
        const QMimeData* now = clipboard->mimeData();
        if (now && now->hasText() && !now->hasFormat(QStringLiteral("x-kde-passwordManagerHint")))
            plainCopy = true;
    });

    if (menuItem.isEmpty()) {
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    } else {
        // A mouse context-menu event at the box's centre makes QLineEdit build its standard menu
        // as a child; the item is found by its text prefix, mnemonic included.
        const QPoint at = box->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &event);
        auto* menu = box->findChild<QMenu*>();
        QVERIFY(menu);
        QAction* item = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(menuItem)) item = action;
        }
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        // A menu closes before its item acts; the box has its focus back, and shows the text.
        menu->hide();
        QCOMPARE(box->echoMode(), QLineEdit::Normal);
        // The action is triggered directly, after the menu is hidden; the menu is closed
        // afterwards.
        item->trigger();
        menu->close();
    }

    // The safe copy: the value with the clipboard managers' hint, taken off after the delay.
    QVERIFY(!plainCopy);
    const QMimeData* data = clipboard->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("s3cret"));
    // The hint must hold the bytes "secret", and Timer_Clipboard must be running to take the value
    // off later.
    QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    QVERIFY(app.window->findChild<QTimer*>(QStringLiteral("Timer_Clipboard"))->isActive());
    // A cut empties both the box and the cursor's field2_value; a copy leaves "s3cret" in both.
    const QString left = cut ? QString() : QStringLiteral("s3cret");
    QCOMPARE(box->text(), left);
    QCOMPARE(app.window->recordListPage()->cursor().fieldText(QStringLiteral("field2_value")),
             left);

    // And taken off at the lock.
    app.window->Timer_IdleTimer();
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(clipboard->text(), QString());
}

void TestTrust::revealedSecretStaysOutOfThePrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        QSKIP("no primary selection on this platform; test_trust_x11 runs this under Xvfb");
    TestVault vault;
    makeRecords(vault);
    TestApp app(vault);
    openAlphaWithASecret(app, vault);
    // Home, then Shift+End, selects the whole text by keys, as a user would.
    const auto selectByKeys = [](QLineEdit* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(box->hasSelectedText());
    };

    // An ordinary value reaches the primary selection, as in any box.
    selectByKeys(control<QLineEdit>(app, "field1_value"));
    // field1_value's "ana" reaches the selection like any other text.
    QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("ana"));

    // The secret shown in clear does not, selected by the keys or by the mouse.
    auto* secret = control<QLineEdit>(app, "field2_value");
    selectByKeys(secret);
    QCOMPARE(secret->echoMode(), QLineEdit::Normal);
    QVERIFY(!clipboard->text(QClipboard::Selection).contains(QStringLiteral("s3cret")));
    secret->deselect();
    // A double-click at x 8, halfway down, selects by mouse; the selection must still not hold the
    // secret.
    QTest::mouseDClick(secret, Qt::LeftButton, {}, QPoint(8, secret->height() / 2));
    QVERIFY(secret->hasSelectedText());
    QVERIFY(!clipboard->text(QClipboard::Selection).contains(QStringLiteral("s3cret")));
}

QTEST_MAIN(TestTrust)
#include "test_trust.moc"
