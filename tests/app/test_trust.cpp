// Locked means locked, an edit lands in the record it was made in, and nothing from outside is
// rendered as markup. Boxes are answered by ScriptedDialogs; while one is "up", the idle lock may
// fire exactly as it does behind a real modal box.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Dialogs.h"
#include "app/SecretClipboard.h"
#include "app/pages/RecordListPage.h"
#include "store/Database.h"
#include "store/RecordCursor.h"
#include "tests/app/WindowHelpers.h"

using namespace karvel;
using namespace karvel::test;

namespace {

constexpr int kShortLockMs = 30;

// Two records and no intro tour; returns their guids by description.
void makeRecords(const TestVault& vault) {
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

QString descriptionOf(Database& db, const QString& guid) {
    return db.query(QStringLiteral("select description from vault where guid = ?"), {guid})
        .value(0, QStringLiteral("description"))
        .toString();
}

// Selects the record list's row showing the description.
void selectRecord(TestApp& app, const QString& description) {
    RecordCursor& cursor = app.window->recordListPage()->cursor();
    for (int row = 0; row < cursor.rowCount(); ++row) {
        cursor.setCurrentRow(row);
        if (cursor.fieldText(QStringLiteral("description")) == description) return;
    }
    qFatal("no record %s", qPrintable(description));
}

// Types over a box's text, as a user does (the editor follows typing, not programmatic texts).
void retype(TestApp& app, const char* name, const QString& text) {
    auto* box = control<QLineEdit>(app, name);
    box->selectAll();
    QTest::keyClicks(box, text);
}

void click(TestApp& app, const char* name) {
    QTest::mouseClick(control<QAbstractButton>(app, name), Qt::LeftButton);
    app.finishLongWork();
}

// chattr +i for the length of a test: not even root can replace the file then.
class ImmutableFile {
  public:
    explicit ImmutableFile(const QString& path) : path_(path) {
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
    QTest::newRow("editor back, No") << "Tab_Edit"
                                     << "Exit_Tab_Edit" << false << "Alpha"
                                     << "Tab_Main";
    QTest::newRow("editor delete, Yes") << "Tab_Edit"
                                        << "b_edit_delete" << true << ""
                                        << "Tab_Main";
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
    app.dialogs.whileBoxOpen = [&] {
        if (locked) return;
        // The box takes the activation; the window sits behind it until the lock fires.
        app.window->FormDeactivate();
        locked = QTest::qWaitFor([&] { return currentPage(app) == QLatin1String("Tab_Login"); });
    };
    click(app, action.toLatin1().constData());
    QVERIFY(locked);

    // Whatever was answered, the next page is the login page; the answer did what it could do
    // without showing anything.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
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

    app.login(QStringLiteral("wrong ") + kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    app.login(kPassword);
    QCOMPARE(currentPage(app), returnsTo);
}

void TestTrust::searchNeverSwapsTheEditorsRecord() {
    TestVault vault;
    makeRecords(vault);
    TestApp app(vault, [](Config& config) { config.searchDelayMs = 50; });
    app.login(kPassword);
    selectRecord(app, QStringLiteral("Gamma"));
    // A word typed, and the editor opened before the search runs.
    QTest::keyClicks(control<QLineEdit>(app, "v_pesquisa"), QStringLiteral("a"));
    click(app, "b_edit");
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Edit"));
    QTest::qWait(200);
    auto* description = control<QLineEdit>(app, "description");
    QCOMPARE(description->text(), QStringLiteral("Gamma"));

    retype(app, "description", QStringLiteral("Gamma changed"));
    app.dialogs.answers.enqueue(true);
    click(app, "Exit_Tab_Edit");
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Main"));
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
    QVERIFY(confirmRow->isHidden());
    app.login(kPassword);
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(app.dialogs.messages.size(), 1);
    QVERIFY2(app.dialogs.messages.first().contains(QStringLiteral("overflow")),
             qPrintable(app.dialogs.messages.first()));
    QVERIFY(!app.ctx.db.isOpen());
    QVERIFY(confirmRow->isHidden());

    {
        Database db;
        db.setConnection(vault.databasePath(), kPassword);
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
    QCOMPARE(app.window->recordListPage()->cursor().rowCount(), 0);
}

void TestTrust::unwritableSettingsFileAtStart() {
    TestVault vault;
    writeIni(vault, "[Settings]\nSelectedLanguage=EN\n");
    const ImmutableFile frozen(vault.iniPath());
    if (!frozen.ok()) QSKIP("chattr +i is not available on this file system");
    TestApp app(vault);
    // The window is up, in English, on the login page; the failed write was reported.
    QCOMPARE(currentPage(app), QStringLiteral("Tab_Login"));
    QCOMPARE(app.ctx.language, LangEN);
    QVERIFY(!app.dialogs.messages.isEmpty());
    for (const QString& message : app.dialogs.messages) QVERIFY(message.contains(vault.iniPath()));
}

void TestTrust::outsideTextIsPlain() {
    TestVault vault;
    makeRecords(vault);
    {
        Database db;
        db.setConnection(vault.databasePath(), kPassword);
        db.exec(
            QStringLiteral("update vault set guid = '<b>{Alpha}</b>', "
                           "updated_at = '<i>2024</i>' where description = 'Alpha'"));
    }
    TestApp app(vault);
    app.login(kPassword);
    control<QAbstractButton>(app, "c_debug_009")->click();
    selectRecord(app, QStringLiteral("Alpha"));
    click(app, "b_edit");
    QCOMPARE(control<QLabel>(app, "l_guid")->text(), QStringLiteral("<b>{Alpha}</b>"));
    for (QLabel* label : app.window->findChildren<QLabel*>()) {
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }

    // The real boxes show their text as it is.
    QtDialogs dialogs;
    Qt::TextFormat shown = Qt::RichText;
    QTimer poll;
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
    QTest::qWait(1500);
    QCOMPARE(clipboard->text(), QStringLiteral("another program's"));

    // The lock takes a copied value off at once.
    click(app, "copy2");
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
    app.window->FormDeactivate();
    app.window->Timer_IdleTimer();
    for (const char* name : {"v_pass_0", "v_pass_1", "v_pass_2"})
        QCOMPARE(control<QLineEdit>(app, name)->text(), QString());
}

QTEST_MAIN(TestTrust)
#include "test_trust.moc"
