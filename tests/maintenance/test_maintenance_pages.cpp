// Tab_Debug and Tab_SQL on the real window, answered by scripted dialogs.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "app/pages/MaintenancePage.h"
#include "app/pages/SqlConsolePage.h"
#include "i18n/Interface.h"
#include "i18n/Language.h"
#include "i18n/UpdateStatus.h"
#include "maintenance/CsvExport.h"
#include "maintenance/DebugLog.h"
#include "maintenance/SqlConsole.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Paths.h"
#include "store/Database.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/TestVault.h"

using namespace karvel;
using namespace karvel::test;

namespace {

// The apostrophe makes the new password pass through any quoting on its way to the database.
const QString kNewPassword = QStringLiteral("Nov@'Senha9");

// Holds a worker at one point until the test lets it go (or the gate goes).
class Gate {
  public:
    // Opening on destruction releases a worker still waiting in pass(), so a failed test does not
    // leave it blocked.
    ~Gate() { open(); }
    // Worker: waits here until open().
    void pass() {
        // Marks the arrival and then blocks on the condition variable until open() sets open_.
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // Polls the flag under the lock while QTest::qWaitFor keeps the event loop running; false
    // means the worker did not arrive before qWaitFor's timeout.
    bool waitForArrival() {
        return QTest::qWaitFor([this] {
            std::lock_guard lock(mutex_);
            return arrived_;
        });
    }
    // Sets the flag under the lock and wakes every waiter, so pass() returns whether open() comes
    // before or after it.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    // Guards arrived_ and open_, which the worker thread and the test thread share.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool open_ = false;
};

// A logged-in window on a vault with three records, the maintenance tab showing.
struct Session {
    TestVault vault;
    std::unique_ptr<TestApp> app;

    // The window starts in `language`, as karvel.ini would have it.
    explicit Session(TLanguage language = LangPT) {
        // The language must be in the ini file before TestApp is built from the vault.
        if (language == LangEN) SaveLanguage(vault.iniPath(), QStringLiteral("EN"));
        {
            Database db;
            vault.create(db);
            // Set in the stored settings before the app opens the vault.
            db.exec(QStringLiteral("UPDATE settings SET do_not_show_again_1 = 1"));
            // {A} alpha and {C} gamma are live and {B} beta is deleted, so the vault holds three
            // rows, two of them live.
            addRecord(db, QStringLiteral("{A}"), QStringLiteral("alpha"));
            addRecord(db, QStringLiteral("{B}"), QStringLiteral("beta"), true);
            addRecord(db, QStringLiteral("{C}"), QStringLiteral("gamma"));
            // Closed so the app opens the file on its own connection.
            db.close();
        }
        app = std::make_unique<TestApp>(vault);
        app->window->show();
        app->login(kPassword);
        click("B_Debug");
    }

    MainWindow& window() { return *app->window; }
    ScriptedDialogs& dialogs() { return app->dialogs; }
    Database& db() { return app->ctx.db; }
    template <typename T>
    T* find(const char* name) {
        return app->control<T>(name);
    }
    // Also waits for any long work the click started, so checks after a click see its outcome.
    void click(const char* name) {
        find<QAbstractButton>(name)->click();
        app->finishLongWork();
    }
    void setDebug(bool on) { find<QCheckBox>("c_debug_009")->setChecked(on); }
    QString page() const { return app->window->currentPage()->objectName(); }
    // Memo_Log split into lines; an empty memo gives an empty list rather than one empty line.
    QStringList log() {
        const QString text = find<QPlainTextEdit>("Memo_Log")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // Fills the current, new and confirmation fields of the password panel, in that order.
    void typePasswords(const QString& current, const QString& next, const QString& confirmation) {
        find<QLineEdit>("v_pass_0")->setText(current);
        find<QLineEdit>("v_pass_1")->setText(next);
        find<QLineEdit>("v_pass_2")->setText(confirmation);
    }
    // Fetched again on each call, so callers always see the grid the console page currently holds.
    QTableView* grid() { return window().sqlConsolePage()->stringGrid(); }
    QStringList headers() {
        QStringList names;
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            names.append(grid()->model()->headerData(c, Qt::Horizontal).toString());
        return names;
    }
};

}  // namespace

class TestMaintenancePages : public QObject {
    Q_OBJECT

  private slots:
    // A copy that a cut-off password change parked goes at the first successful login to its
    // vault, not before and not for another vault.
    void parkedCopyGoesAtTheFirstSuccessfulLogin() {
        // The vault is created but never logged into before the app starts.
        TestVault vault;
        {
            Database db;
            vault.create(db);
        }
        const QString work = passwordWorkFolder(vault.config().sharedFolder);
        QVERIFY(QDir().mkpath(work));
        // Work-file name under the "old_" prefix for this vault's path; other is the same kind of
        // name for another database file.
        const QString parked = passwordWorkFile(work, QStringLiteral("old_"), vault.databasePath());
        const QString other = passwordWorkFile(
            work, QStringLiteral("old_"), QDir(vault.documents()).filePath(QStringLiteral("x.db")));
        writeFile(parked, "the vault under an earlier password");
        writeFile(other, "another vault's parked copy");

        TestApp app(vault);
        app.window->show();
        // A failed login must leave the parked copy in place.
        app.login(QStringLiteral("Wr0ng!Pass"));
        QVERIFY(QFile::exists(parked));
        app.login(kPassword);
        QVERIFY(app.ctx.db.isOpen());
        QVERIFY(!QFile::exists(parked));
        // Only the copy tied to this vault goes; the other vault's copy stays.
        QVERIFY(QFile::exists(other));
    }

    // Every control of Tab_Debug and Tab_SQL must exist on the window.
    void debugSwitchShowsItsControls() {
        Session s;
        QCOMPARE(s.page(), QStringLiteral("Tab_Debug"));
        for (const char* name : {"Exit_Tab_Debug",
                                 "B_Help_Debug",
                                 "B_Change_Password_014",
                                 "B_Backup_015",
                                 "B_Restore_016",
                                 "B_Purge_Deleted_017",
                                 "B_IMPORT_018",
                                 "B_EXPORT_046",
                                 "b_CheckUpdates",
                                 "B_SQL_020",
                                 "B_Recreate_DB_019",
                                 "b_show_dbPath",
                                 "b_Clear_Debug_Logs_021",
                                 "Memo_Log",
                                 "Layout_Passwords",
                                 "v_pass_0",
                                 "v_pass_1",
                                 "v_pass_2",
                                 "b_pass_eye_0",
                                 "b_pass_eye_1",
                                 "L_Change_Password_Actual_022",
                                 "L_Change_Password_Nova1_023",
                                 "L_Change_Password_Nova2_024",
                                 "B_Change_Password_Comfirm_025",
                                 "Exit_Tab_SQL",
                                 "b_sql_exec",
                                 "B_Help_SQL",
                                 "Memo_SQL",
                                 "L_SQL",
                                 "Layout_SQL"}) {
            QVERIFY2(s.window().findChild<QWidget*>(QLatin1String(name)), name);
        }
        // These three controls are shown only while the debug switch c_debug_009 is on, and hide
        // again when it is turned off.
        const QList<QWidget*> debugOnly = {s.find<QWidget>("B_SQL_020"),
                                           s.find<QWidget>("B_Recreate_DB_019"),
                                           s.find<QWidget>("b_show_dbPath")};
        for (QWidget* control : debugOnly) QVERIFY(!control->isVisible());
        s.setDebug(true);
        for (QWidget* control : debugOnly) QVERIFY(control->isVisible());
        s.setDebug(false);
        for (QWidget* control : debugOnly) QVERIFY(!control->isVisible());
        // The default language is Portuguese, so the export button reads "Exportar".
        QCOMPARE(s.find<QAbstractButton>("B_Backup_015")->text(), QStringLiteral("Backup"));
        QCOMPARE(s.find<QAbstractButton>("B_EXPORT_046")->text(), QStringLiteral("Exportar"));
    }

    // The sink asks the switch at each line: an ordinary line logged while the switch is off is
    // dropped, not held back, while LogLevel::Always lines always go through.
    void debugLogRule() {
        QStringList memo;
        bool debugSwitch = false;
        const LogSink sink = memoSink([&memo](const QString& line) { memo.append(line); },
                                      [&debugSwitch] { return debugSwitch; });
        logLine(sink, QStringLiteral("hidden"));
        logLine(sink, QStringLiteral("always"), LogLevel::Always);
        debugSwitch = true;
        logLine(sink, QStringLiteral("shown"));
        QCOMPARE(memo, QStringList({QStringLiteral("always"), QStringLiteral("shown")}));

        // On the window: with the switch off a backup writes nothing to Memo_Log.
        Session s(LangEN);
        s.click("B_Backup_015");
        QVERIFY(s.dialogs().messages.last().startsWith(QStringLiteral("Backup completed")));
        QVERIFY(s.log().isEmpty());
    }

    // Eye 1 shows or hides the new password and its confirmation together, and eye 0 only the
    // current password.
    void passwordPanelAndEyes() {
        Session s;
        auto* panel = s.find<QWidget>("Layout_Passwords");
        QVERIFY(!panel->isVisible());
        s.click("B_Change_Password_014");
        QVERIFY(panel->isVisible());
        s.typePasswords(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));

        auto* current = s.find<QLineEdit>("v_pass_0");
        auto* next = s.find<QLineEdit>("v_pass_1");
        auto* again = s.find<QLineEdit>("v_pass_2");
        s.click("b_pass_eye_1");
        QCOMPARE(next->echoMode(), QLineEdit::Normal);
        QCOMPARE(again->echoMode(), QLineEdit::Normal);
        QCOMPARE(current->echoMode(), QLineEdit::Password);
        s.click("b_pass_eye_1");
        QCOMPARE(next->echoMode(), QLineEdit::Password);
        QCOMPARE(again->echoMode(), QLineEdit::Password);
        s.click("b_pass_eye_0");
        QCOMPARE(current->echoMode(), QLineEdit::Normal);

        // Backup, restore, purge, import and export hide the panel; coming back empties it.
        s.dialogs().files.enqueue(QString());
        s.click("B_Restore_016");
        QVERIFY(!panel->isVisible());
        s.click("Exit_Tab_Debug");
        QCOMPARE(s.page(), QStringLiteral("Tab_Main"));
        s.click("B_Debug");
        QVERIFY(current->text().isEmpty() && next->text().isEmpty() && again->text().isEmpty());
        QVERIFY(!panel->isVisible());
    }

    // Three bad attempts in turn: wrong current password, a new password the rules refuse, and a
    // confirmation that differs; each gives one message and the master password stays as it was.
    void changePasswordChecks() {
        Session s;
        s.click("B_Change_Password_014");
        s.typePasswords(QStringLiteral("wrong!Pass1"), kNewPassword, kNewPassword);
        s.click("B_Change_Password_Comfirm_025");
        s.typePasswords(kPassword, QStringLiteral("short1!"), QStringLiteral("short1!"));
        s.click("B_Change_Password_Comfirm_025");
        s.typePasswords(kPassword, kNewPassword, kNewPassword + QStringLiteral("x"));
        s.click("B_Change_Password_Comfirm_025");
        QCOMPARE(s.dialogs().messages.size(), 3);
        QCOMPARE(s.dialogs().messages.at(0),
                 QStringLiteral("A palavra passe atual está incorreta"));
        QVERIFY(s.dialogs().messages.at(1).startsWith(QStringLiteral("A palavra chave tem que")));
        QCOMPARE(s.dialogs().messages.at(2),
                 QStringLiteral("As novas palavras passe não coincidem"));
        QCOMPARE(s.app->ctx.masterPassword.value(), kPassword);
    }

    // Each language's message is pinned in that language.
    void changePasswordOnTheWindow_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("done");
        QTest::newRow("PT") << int(LangPT) << QStringLiteral("Palavra passe alterada com sucesso");
        QTest::newRow("EN") << int(LangEN) << QStringLiteral("Password changed successfully");
    }

    // With the debug switch on, the change writes its steps to Memo_Log.
    void changePasswordOnTheWindow() {
        QFETCH(int, language);
        QFETCH(QString, done);
        Session s{TLanguage(language)};
        s.setDebug(true);
        s.click("B_Change_Password_014");
        // Blanks around the typed texts are trimmed.
        s.typePasswords(QStringLiteral(" ") + kPassword, kNewPassword + QStringLiteral("\t"),
                        kNewPassword);
        s.click("B_Change_Password_Comfirm_025");
        QCOMPARE(s.dialogs().messages, QStringList{done});
        QCOMPARE(s.app->ctx.masterPassword.value(), kNewPassword);
        QVERIFY(s.db().isOpen());
        QCOMPARE(
            s.db().query(QStringLiteral("SELECT count(*) FROM vault")).rows.at(0).at(0).toInt(), 3);
        // The change writes 18 lines and none of them holds the new password, which contains
        // "Senha".
        const QStringList log = s.log();
        // The change's own lines, then the refreshed lists' lines.
        QCOMPARE(log.size(), 18);
        QVERIFY(!log.join(QString()).contains(QStringLiteral("Senha")));
        if (language == LangEN) {
            QCOMPARE(log.first(), QStringLiteral("Creating temp database"));
            QCOMPARE(log.at(10), QStringLiteral("Detach done"));
            QCOMPARE(log.at(11), QStringLiteral("Success connecting/creating database at: ") +
                                     s.vault.databasePath());
            QCOMPARE(log.at(13), QStringLiteral("2 records found."));
        }
        // The panel stays open and its fields keep the text as typed, tab included, though the
        // stored password is the trimmed one.
        QVERIFY(s.find<QWidget>("Layout_Passwords")->isVisible());
        QCOMPARE(s.find<QLineEdit>("v_pass_1")->text(), kNewPassword + QStringLiteral("\t"));
        // The file on disk opens under the new key with all three rows.
        QCOMPARE(sqlcipherShell(s.vault.databasePath(), kNewPassword,
                                QStringLiteral("SELECT count(*) FROM vault;")),
                 QStringLiteral("ok\n3\n"));
    }

    void changePasswordFailureOnTheWindow_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("failed");
        QTest::newRow("PT") << int(LangPT) << QStringLiteral("Erro: ")
                            << QStringLiteral("Não foi possível a alterar a palavra passe");
        QTest::newRow("EN") << int(LangEN) << QStringLiteral("Error: Could not create")
                            << QStringLiteral("The password could not be changed");
    }

    // The shared folder is made a plain file, so the change's work folder cannot be created there.
    void changePasswordFailureOnTheWindow() {
        QFETCH(int, language);
        QFETCH(QString, error);
        QFETCH(QString, failed);
        Session s{TLanguage(language)};
        const QString blocked = QDir(s.vault.home()).filePath(QStringLiteral("shared-is-a-file"));
        writeFile(blocked, "x");
        s.app->ctx.config.sharedFolder = blocked;
        s.click("B_Change_Password_014");
        s.typePasswords(kPassword, kNewPassword, kNewPassword);
        s.click("B_Change_Password_Comfirm_025");
        // One message names the error, and a second says the change failed; the password, the open
        // database and the three rows are unchanged.
        QCOMPARE(s.dialogs().messages.size(), 2);
        QVERIFY2(s.dialogs().messages.at(0).startsWith(error),
                 qPrintable(s.dialogs().messages.at(0)));
        QCOMPARE(s.dialogs().messages.at(1), failed);
        QCOMPARE(s.app->ctx.masterPassword.value(), kPassword);
        QVERIFY(s.db().isOpen());
        QCOMPARE(vaultRows(s.db()).size(), 3);
    }

    // While long work runs, the window says what it is doing and takes nothing else: no button,
    // no back key, no close; an idle lock that falls due waits for the end and then locks.
    void longWorkHoldsTheWindow() {
        Session s;
        Gate gate;  // declared after the session: opened before the window goes, even on failure
        PasswordChangeSeams seams;
        // The worker stops at the record-copying step until the gate opens, so the test can look
        // at the window while the change is under way.
        seams.checkpoint = [&gate](PasswordChangeStep step) {
            if (step == PasswordChangeStep::CopyRecords) gate.pass();
        };
        s.window().maintenancePage()->setPasswordChangeSeams(seams);
        // Clicked directly, not through Session::click, which would wait for the long work to
        // finish.
        s.find<QAbstractButton>("B_Change_Password_014")->click();
        s.typePasswords(kPassword, kNewPassword, kNewPassword);
        s.find<QAbstractButton>("B_Change_Password_Comfirm_025")->click();
        QVERIFY(gate.waitForArrival());

        const LongWork& work = s.window().navigator().longWork();
        QVERIFY(work.busy());
        QVERIFY(s.find<QWidget>("Layout_Work")->isVisible());
        QCOMPARE(s.find<QLabel>("L_Work")->text(), QStringLiteral("A alterar a palavra-passe…"));
        QVERIFY(!s.window().tabControlMain()->isEnabled());
        // The click, the Escape key and the close request must all be ignored while the work runs.
        QTest::mouseClick(s.find<QAbstractButton>("B_Backup_015"), Qt::LeftButton);
        QTest::keyClick(s.find<QLineEdit>("v_pass_0"), Qt::Key_Escape);
        QVERIFY(!s.window().close());
        QCOMPARE(s.page(), QStringLiteral("Tab_Debug"));
        QVERIFY(s.window().isVisible());

        // A short idle interval: once the timer has fired and stopped, the lock must still wait,
        // leaving the page and the messages as they were.
        s.window().idleTimer()->setInterval(20);
        s.window().FormDeactivate();
        QTRY_VERIFY(!s.window().idleTimer()->isActive());
        QCOMPARE(s.page(), QStringLiteral("Tab_Debug"));
        QVERIFY(s.dialogs().messages.isEmpty());

        // Releasing the worker lets the change finish; the lock that fell due then takes the
        // window to the login page.
        gate.open();
        s.app->finishLongWork();
        QVERIFY(!s.find<QWidget>("Layout_Work")->isVisible());
        QVERIFY(s.window().tabControlMain()->isEnabled());
        QCOMPARE(s.page(), QStringLiteral("Tab_Login"));
        // The clicked backup never ran; the change went through under the lock.
        QCOMPARE(s.dialogs().messages,
                 QStringList{QStringLiteral("Palavra passe alterada com sucesso")});
        QVERIFY(QDir(paths::backupFolder(s.vault.documents())).isEmpty());
        // Logging in with the new password returns to the page that was showing.
        s.app->login(kNewPassword);
        QCOMPARE(s.page(), QStringLiteral("Tab_Debug"));
    }

    void backupAndRestoreOnTheWindow() {
        Session s;
        // The debug log's lines are pinned in English.
        s.window().UpdateUI(LangEN);
        s.setDebug(true);
        const QList<Row> atBackup = vaultRows(s.db());
        s.click("B_Backup_015");
        QCOMPARE(s.dialogs().messages.size(), 1);
        const QString prefix = QStringLiteral("Backup completed successfully to ");
        QVERIFY(s.dialogs().messages.first().startsWith(prefix));
        // The backup's path is the rest of the success message after its fixed prefix.
        const QString backup = s.dialogs().messages.first().mid(prefix.size());
        QCOMPARE(QFileInfo(backup).absolutePath(), paths::backupFolder(s.vault.documents()));
        QCOMPARE(s.log().size(), 2);

        // A record added after the backup must be gone once the backup is restored.
        addRecord(s.db(), QStringLiteral("{D}"), QStringLiteral("after the backup"));
        s.dialogs().messages.clear();
        s.dialogs().files.enqueue(backup);
        s.click("B_Restore_016");
        QCOMPARE(s.dialogs().fileDialogs.last(), QStringLiteral("Select Sqllite File"));
        QCOMPARE(s.dialogs().messages,
                 QStringList({QStringLiteral("RestoreSQLCipherDatabase: ") + backup,
                              QStringLiteral("Database restored successfully from ") + backup}));
        QCOMPARE(vaultRows(s.db()), atBackup);
        // The seven lines of the restore and the two of the refreshed list.
        QCOMPARE(s.log().size(), 9);
        QCOMPARE(s.log().at(6), QStringLiteral("detattach db"));

        // The cancel's message is pinned in Portuguese.
        s.window().UpdateUI(LangPT);
        s.dialogs().messages.clear();
        // Nothing is queued for the file dialog, so the restore is cancelled with a message in
        // Portuguese.
        s.click("B_Restore_016");
        QCOMPARE(s.dialogs().messages,
                 QStringList{QStringLiteral("Não foi selecionado um ficheiro")});
        s.window().UpdateUI(LangEN);

        s.dialogs().messages.clear();
        // A file with a .db name but plain text content must be refused, with the vault left as it
        // was.
        const QString notDb = QDir(s.vault.home()).filePath(QStringLiteral("notes.db"));
        writeFile(notDb, "plain text");
        s.dialogs().files.enqueue(notDb);
        s.click("B_Restore_016");
        QCOMPARE(s.dialogs().messages.last(),
                 QStringLiteral("Restore failed: file is not a database"));
        QCOMPARE(vaultRows(s.db()), atBackup);
    }

    void importAndExportOnTheWindow() {
        Session s(LangEN);
        const QString in = QDir(s.vault.home()).filePath(QStringLiteral("in.csv"));
        writeFile(in, "c,t,imported one,,,,,,,,,\r\nc,t,imported two,,,,,,,,,\r\nshort\r\n");
        s.dialogs().files.enqueue(in);
        QSignalSpy progress(&s.window().navigator().longWork(), &LongWork::progressed);
        s.click("B_IMPORT_018");
        QCOMPARE(s.dialogs().fileDialogs.last(), QStringLiteral("Select CSV File"));
        // However the reports were coalesced, the last one says the whole file is in.
        QVERIFY(!progress.isEmpty());
        // In the last progress report both values, the bytes read and the total, equal the size of
        // the file.
        QCOMPARE(progress.last().at(0), progress.last().at(1));
        QCOMPARE(progress.last().at(1).toLongLong(), QFileInfo(in).size());
        QCOMPARE(s.dialogs().messages,
                 QStringList{QStringLiteral(
                     "Import completed successfully.\r\nRecords added: 2 (Karvel CSV)\r\n"
                     "Rows skipped (fewer than 12 fields): 1 (line 3)")});
        QCOMPARE(vaultRows(s.db()).size(), 5);

        // Another manager's export: the labels in the interface language, the format named.
        s.dialogs().messages.clear();
        // Bitwarden's two entries get English labels because the session started in English.
        s.dialogs().files.enqueue(QStringLiteral(KARVEL_FIXTURES "/bitwarden.csv"));
        s.click("B_IMPORT_018");
        QCOMPARE(s.dialogs().messages,
                 QStringList{QStringLiteral(
                     "Import completed successfully.\r\nRecords added: 2 (Bitwarden CSV)")});
        QCOMPARE(s.db()
                     .query(QStringLiteral("SELECT field1_label, field2_label FROM vault "
                                           "WHERE description = 'Router'"))
                     .rows,
                 (QVector<Row>{{QStringLiteral("Username:"), QStringLiteral("Password:")}}));
        // Removes the two Bitwarden entries (types login and note), bringing the vault back to 5
        // rows.
        s.db().exec(QStringLiteral("DELETE FROM vault WHERE type IN ('login', 'note')"));

        s.dialogs().messages.clear();
        // With nothing queued the import is cancelled with "No file selected."; the next import is
        // refused as not UTF-8 and adds nothing.
        s.click("B_IMPORT_018");
        writeFile(in,
                  "c,t,Fran\xE7"
                  "a,,,,,,,,,\r\n");
        s.dialogs().files.enqueue(in);
        s.click("B_IMPORT_018");
        QCOMPARE(s.dialogs().messages.size(), 2);
        QCOMPARE(s.dialogs().messages.at(0), QStringLiteral("No file selected."));
        QVERIFY(s.dialogs().messages.at(1).startsWith(
            QStringLiteral("Import failed: Error importing CSV: the file is not UTF-8 text")));
        QCOMPARE(vaultRows(s.db()).size(), 5);

        const QString out = QDir(s.vault.home()).filePath(QStringLiteral("out.csv"));
        s.dialogs().saveFiles.enqueue(out);
        s.dialogs().fileDialogs.clear();
        s.dialogs().messages.clear();
        // The first export uses the queued file; the second finds no file queued and is cancelled.
        s.click("B_EXPORT_046");
        s.click("B_EXPORT_046");
        QCOMPARE(s.dialogs().fileDialogs, QStringList(2, QStringLiteral("Export to CSV File")));
        // Four records are written: the live alpha and gamma plus the two imported ones, while the
        // deleted beta is left out.
        QCOMPARE(
            s.dialogs().messages,
            QStringList({QStringLiteral("Export completed successfully: 4 records written to ") +
                             out + QStringLiteral("\r\n") + exportSpreadsheetWarning(),
                         QStringLiteral("No file selected.")}));
        QVERIFY(exportSpreadsheetWarning().contains(QStringLiteral("not safe to open")));
        installLanguage(LangPT);
        QVERIFY(exportSpreadsheetWarning().contains(QStringLiteral("folha de cálculo")));
        const QByteArray written = readFile(out);
        QVERIFY(written.contains("imported two") && written.contains("gamma"));
        QVERIFY(!written.contains("beta"));
    }

    void smallToolsOnTheWindow() {
        Session s;
        // The database path goes to Memo_Log even though the debug switch is off.
        s.click("b_show_dbPath");
        QCOMPARE(s.log(), QStringList{s.vault.databasePath()});
        s.click("b_Clear_Debug_Logs_021");
        QVERIFY(s.log().isEmpty());

        // Purging removes the deleted beta, leaving 2 rows.
        s.click("B_Purge_Deleted_017");
        QCOMPARE(vaultRows(s.db()).size(), 2);

        s.click("b_CheckUpdates");
        QCOMPARE(s.dialogs().messages.last(),
                 updateStatusText(s.app->ctx.versionText, s.app->ctx.remoteVersionText,
                                  s.app->ctx.updatePending, UpdateStatusUse::CheckUpdatesMessage));

        // A setting stored before the recreate must survive it, while the vault rows are removed.
        s.db().exec(QStringLiteral("UPDATE settings SET server = 'kept'"));
        s.setDebug(true);
        s.click("B_Recreate_DB_019");
        QVERIFY(vaultRows(s.db()).isEmpty());
        QCOMPARE(settingsRow(s.db()), QStringLiteral("kept|1"));

        s.click("B_Help_Debug");
        QCOMPARE(s.page(), QStringLiteral("Tab_Intro"));
        // Returns to the maintenance page so the exit button can be tried.
        s.window().showPage(s.window().maintenancePage());
        s.click("Exit_Tab_Debug");
        QCOMPARE(s.page(), QStringLiteral("Tab_Main"));
    }

    void queryTest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("query");
        QTest::newRow("select") << "select 1" << true;
        QTest::newRow("SELECT") << "SELECT 1" << true;
        QTest::newRow("pragma") << "pragma table_info(vault)" << true;
        QTest::newRow("PrAgMa") << "PrAgMa table_info(vault)" << true;
        QTest::newRow("leading blank") << " select 1" << false;
        QTest::newRow("leading comment") << "-- x\nselect 1" << false;
        QTest::newRow("update") << "update vault set notes = ''" << false;
        QTest::newRow("short") << "sel" << false;
    }

    void queryTest() {
        QFETCH(QString, text);
        QFETCH(bool, query);
        QCOMPARE(isQueryText(text), query);
    }

    // The console opens from the debug-only button, with a default statement and a count label
    // that stays empty until a query runs.
    void sqlConsole() {
        Session s;
        s.setDebug(true);
        s.click("B_SQL_020");
        QCOMPARE(s.page(), QStringLiteral("Tab_SQL"));
        auto* memo = s.find<QPlainTextEdit>("Memo_SQL");
        auto* label = s.find<QLabel>("L_SQL");
        QCOMPARE(memo->toPlainText(), QStringLiteral("select description from vault"));
        QCOMPARE(label->text(), QStringLiteral("Registos: "));

        s.click("b_sql_exec");
        // All three rows are counted, the deleted one included; the single column is 100 pixels
        // wide and the grid cannot be edited.
        QCOMPARE(label->text(), QStringLiteral("Registos: 3"));
        QCOMPARE(s.headers(), QStringList{QStringLiteral("description")});
        QCOMPARE(s.grid()->horizontalHeader()->sectionSize(0), 100);
        QCOMPARE(s.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

        for (const QString& pragma : {QStringLiteral("pragma table_info(vault)"),
                                      QStringLiteral("PRAGMA table_info(vault)")}) {
            memo->setPlainText(pragma);
            s.click("b_sql_exec");
            QCOMPARE(label->text(), QStringLiteral("Registos: 22"));
        }

        memo->setPlainText(
            QStringLiteral("SELECT guid, NULL AS empty FROM vault WHERE guid = '{A}'"));
        s.click("b_sql_exec");
        QCOMPARE(s.headers(), QStringList({QStringLiteral("guid"), QStringLiteral("empty")}));
        QCOMPARE(s.grid()->model()->data(s.grid()->model()->index(0, 0)).toString(),
                 QStringLiteral("{A}"));
        // A NULL value is shown as an empty cell.
        QCOMPARE(s.grid()->model()->data(s.grid()->model()->index(0, 1)).toString(), QString());

        memo->setPlainText(QStringLiteral("select guid, notes from vault where 0"));
        s.click("b_sql_exec");
        QCOMPARE(label->text(), QStringLiteral("Registos: 0"));
        // A query with no rows still shows its column headers, and the page keeps a single grid.
        QCOMPARE(s.headers(), QStringList({QStringLiteral("guid"), QStringLiteral("notes")}));
        QCOMPARE(s.grid()->model()->rowCount(), 0);
        QCOMPARE(s.window().findChildren<QTableView*>(QStringLiteral("StringGrid")).size(), 1);

        QTableView* lastGrid = s.grid();
        // Not a query: both statements run, the console reports that no data set opened, the count
        // shows 0 and the grid stays the same object.
        memo->setPlainText(
            QStringLiteral("UPDATE vault SET description = 'changed'; "
                           "UPDATE vault SET notes = 'both ran'"));
        // English is installed only around the click, so the message can be compared in English.
        installLanguage(LangEN);
        s.click("b_sql_exec");
        installLanguage(LangPT);
        QCOMPARE(s.dialogs().messages.last(), QStringLiteral("Dataset did not open successfully."));
        QCOMPARE(label->text(), QStringLiteral("Registos: 0"));
        QCOMPARE(s.grid(), lastGrid);
        QCOMPARE(s.db()
                     .query(QStringLiteral("SELECT count(*) FROM vault WHERE description = "
                                           "'changed' AND notes = 'both ran'"))
                     .rows.at(0)
                     .at(0)
                     .toInt(),
                 3);

        // The misspelt keyword makes isQueryText false, so the text is run as a statement and the
        // database's syntax error is shown.
        memo->setPlainText(QStringLiteral("selec description from vault"));
        installLanguage(LangEN);
        s.click("b_sql_exec");
        installLanguage(LangPT);
        QCOMPARE(s.dialogs().messages.last(),
                 QStringLiteral("An error occurred: near \"selec\": syntax error"));

        // Leaving the console and coming back keeps the last text and the last count.
        s.click("Exit_Tab_SQL");
        QCOMPARE(s.page(), QStringLiteral("Tab_Debug"));
        s.click("B_SQL_020");
        QCOMPARE(memo->toPlainText(), QStringLiteral("selec description from vault"));
        QCOMPARE(label->text(), QStringLiteral("Registos: 0"));
    }
};

QTEST_MAIN(TestMaintenancePages)
#include "test_maintenance_pages.moc"
