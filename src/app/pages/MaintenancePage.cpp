/*
 * Lays out the maintenance tab: a column of action buttons, a password-change panel that starts
 * hidden, and a log pane. Long operations pass through runReporting, which hands LongWork a job
 * that gets a progress callback. The job returns a closure that shows the result message and
 * refreshes the lists named by a bit mask; an Error thrown by the job becomes a failure message
 * instead. The password change calls LongWork itself and ends in passwordChanged. File choices
 * pass through chosenBeforeLock, which drops any file picked while the program locked. Most
 * actions first clear the log and hide the password panel.
 */
#include "app/pages/MaintenancePage.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
#include "app/LongWork.h"
#include "app/Navigator.h"
#include "app/Widgets.h"
#include "i18n/UpdateStatus.h"
#include "maintenance/Backup.h"
#include "maintenance/CsvExport.h"
#include "maintenance/CsvImport.h"
#include "maintenance/Purge.h"
#include "maintenance/Restore.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextUtil.h"
#include "store/Schema.h"

namespace karvel {

namespace {

// The controls that only show while the debug switch is on, wherever they live in the window.
const char* const kDebugOnlyControls[] = {"B_Recreate_DB_019", "b_show_dbPath", "B_SQL_020"};

// The eye handlers compare a button's "picture" property with kOpenEye to learn its current state.
// Both values must match the image names given to setImage.
const QString kOpenEye = QStringLiteral("eye");
const QString kStruckEye = QStringLiteral("b-eye");

}  // namespace

MaintenancePage::MaintenancePage(Navigator& nav) : nav_(nav) {
    setObjectName(QStringLiteral("Tab_Debug"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* back = makeButton(this, QStringLiteral("Exit_Tab_Debug"), QStringLiteral("back"));
    auto* help = makeButton(this, QStringLiteral("B_Help_Debug"), QStringLiteral("help"));
    top->addWidget(back);
    top->addStretch();
    top->addWidget(help);
    layout->addLayout(top);
    connect(back, &QToolButton::clicked, this, [this] { Exit_Tab_DebugClick(); });

    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    // Creates a button through addButton, ties it to a member handler through a pointer-to-member,
    // and adds it to the left column. Captions are left empty because retranslate() sets them.
    const auto column = [this, left](const QString& name, const QString& caption,
                                     void (MaintenancePage::*handler)()) {
        QPushButton* button = addButton(name, caption);
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        left->addWidget(button);
        return button;
    };
    changePassword_ = column(QStringLiteral("B_Change_Password_014"), {},
                             &MaintenancePage::B_Change_Password_014Click);
    backup_ = column(QStringLiteral("B_Backup_015"), {}, &MaintenancePage::B_Backup_015Click);
    restore_ = column(QStringLiteral("B_Restore_016"), {}, &MaintenancePage::B_Restore_016Click);
    purge_ = column(QStringLiteral("B_Purge_Deleted_017"), {},
                    &MaintenancePage::B_Purge_Deleted_017Click);
    auto* transfer = new QHBoxLayout;
    // Import and export share one row, so they are built outside the column helper and connected
    // by hand.
    import_ = addButton(QStringLiteral("B_IMPORT_018"));
    export_ = addButton(QStringLiteral("B_EXPORT_046"));
    transfer->addWidget(import_);
    transfer->addWidget(export_);
    left->addLayout(transfer);
    connect(import_, &QPushButton::clicked, this, [this] { B_IMPORT_018Click(); });
    connect(export_, &QPushButton::clicked, this, [this] { B_EXPORT_046Click(); });
    checkUpdates_ =
        column(QStringLiteral("b_CheckUpdates"), {}, &MaintenancePage::b_CheckUpdatesClick);
    sql_ = column(QStringLiteral("B_SQL_020"), {}, &MaintenancePage::B_SQL_020Click);
    recreate_ =
        column(QStringLiteral("B_Recreate_DB_019"), {}, &MaintenancePage::B_Recreate_DB_019Click);
    // The stretch pushes the path button to the bottom of the column.
    left->addStretch();
    dbPath_ = column(QStringLiteral("b_show_dbPath"), {}, &MaintenancePage::b_show_dbPathClick);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    passwordPanel_ = new QWidget(this);
    passwordPanel_->setObjectName(QStringLiteral("Layout_Passwords"));
    auto* grid = new QGridLayout(passwordPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto passwordBox = [this](const QString& name) {
        auto* box = new QLineEdit(passwordPanel_);
        box->setObjectName(name);
        box->setEchoMode(QLineEdit::Password);
        return box;
    };
    // Only the current and new boxes get an eye. The confirmation box follows the new box's echo
    // mode, set in b_pass_eye_1Click.
    pass0_ = passwordBox(QStringLiteral("v_pass_0"));
    pass1_ = passwordBox(QStringLiteral("v_pass_1"));
    pass2_ = passwordBox(QStringLiteral("v_pass_2"));
    eye0_ = makeButton(passwordPanel_, QStringLiteral("b_pass_eye_0"), kOpenEye);
    eye1_ = makeButton(passwordPanel_, QStringLiteral("b_pass_eye_1"), kOpenEye);
    confirmChange_ = new QPushButton(passwordPanel_);
    confirmChange_->setObjectName(QStringLiteral("B_Change_Password_Comfirm_025"));
    currentLabel_ = makeLabel(passwordPanel_, QStringLiteral("L_Change_Password_Actual_022"));
    newLabel_ = makeLabel(passwordPanel_, QStringLiteral("L_Change_Password_Nova1_023"));
    confirmLabel_ = makeLabel(passwordPanel_, QStringLiteral("L_Change_Password_Nova2_024"));
    grid->addWidget(currentLabel_, 0, 0, 1, 2);
    grid->addWidget(pass0_, 1, 0);
    grid->addWidget(eye0_, 1, 1);
    grid->addWidget(newLabel_, 2, 0, 1, 2);
    grid->addWidget(pass1_, 3, 0);
    grid->addWidget(eye1_, 3, 1);
    grid->addWidget(confirmLabel_, 4, 0, 1, 2);
    grid->addWidget(pass2_, 5, 0);
    grid->addWidget(confirmChange_, 6, 0, 1, 2);
    right->addWidget(passwordPanel_);
    // The panel starts hidden. The change-password button shows it, and entering the tab or
    // starting another action hides it.
    passwordPanel_->hide();
    connect(eye0_, &QToolButton::clicked, this, [this] { b_pass_eye_0Click(); });
    connect(eye1_, &QToolButton::clicked, this, [this] { b_pass_eye_1Click(); });
    connect(confirmChange_, &QPushButton::clicked, this,
            [this] { B_Change_Password_Comfirm_025Click(); });

    clearLogs_ = new QPushButton(this);
    clearLogs_->setObjectName(QStringLiteral("b_Clear_Debug_Logs_021"));
    right->addWidget(clearLogs_);
    connect(clearLogs_, &QPushButton::clicked, this, [this] { b_Clear_Debug_Logs_021Click(); });

    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("Memo_Log"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    right->addWidget(log_, 1);

    // The record list's tool icon that leads here.
    connect(&nav_, &Navigator::maintenanceRequested, this, [this] { B_DebugClick(); });
    // Runs last, because it sets captions on every button and label created above.
    retranslate();
}

void MaintenancePage::retranslate() {
    changePassword_->setText(tr("Change password"));
    backup_->setText(tr("Backup"));
    restore_->setText(tr("Restore"));
    purge_->setText(tr("Purge deleted records"));
    import_->setText(tr("Import"));
    export_->setText(tr("Export"));
    sql_->setText(tr("SQL"));
    recreate_->setText(tr("Recreate DataBase"));
    clearLogs_->setText(tr("Clear Logs"));
    currentLabel_->setText(tr("Current password:"));
    newLabel_->setText(tr("New password:"));
    confirmLabel_->setText(tr("Confirm:"));
    confirmChange_->setText(tr("Change password"));
    checkUpdates_->setText(tr("Check updates"));
    dbPath_->setText(tr("Get DB Path"));
}

AppContext& MaintenancePage::ctx() {
    return nav_.ctx();
}

QPushButton* MaintenancePage::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void MaintenancePage::applyDebugVisibility(bool on) {
    for (const char* name : kDebugOnlyControls) {
        // findChildren searches this page's descendants by object name, so a control renamed
        // elsewhere slips past the switch without notice.
        for (QWidget* control : findChildren<QWidget*>(QLatin1String(name)))
            control->setVisible(on);
    }
}

void MaintenancePage::appendLog(const QString& line) {
    log_->appendPlainText(line);
}

void MaintenancePage::refreshLists() {
    nav_.recordsChanged(lists::All);
}

void MaintenancePage::B_DebugClick() {
    // Each visit starts with empty password boxes and the panel closed, so no typed password
    // survives from an earlier visit.
    Clear_Passwords();
    passwordPanel_->hide();
    nav_.show(Page::Debug);
}

void MaintenancePage::Exit_Tab_DebugClick() {
    // Every list is refreshed on the way out, because actions run here may have changed records.
    refreshLists();
    nav_.Change_2_Main_Tab();
}

void MaintenancePage::B_Change_Password_014Click() {
    Clear_Passwords();
    passwordPanel_->show();
}

void MaintenancePage::Clear_Passwords() {
    pass0_->clear();
    pass1_->clear();
    pass2_->clear();
}

void MaintenancePage::B_Change_Password_Comfirm_025Click() {
    log_->clear();
    // All three inputs are trimmed before the check. A non-empty problem text stops the change and
    // is shown as given.
    const QString current = trimControl(pass0_->text());
    const QString next = trimControl(pass1_->text());
    const QString confirmation = trimControl(pass2_->text());
    const QString problem =
        passwordChangeProblem(current, next, confirmation, ctx().masterPassword.value());
    if (!problem.isEmpty()) {
        ctx().dialogs.message(problem);
        return;
    }
    Database& db = ctx().db;
    const QString folder = passwordWorkFolder(ctx().config.sharedFolder);
    // The job captures the database by reference, and the folder, the passwords, the log and
    // seams_ by value. Its closure hands the outcome and the new password to passwordChanged.
    nav_.longWork().start(tr("Changing the master password…"),
                          [this, &db, folder, current, next, log = nav_.log(),
                           seams = seams_](const ProgressCallback&) -> LongWork::Finish {
                              const PasswordChangeOutcome outcome =
                                  karvel::ChangeDatabasePassword_2DB(db, folder, current, next, log,
                                                                     seams);
                              return [this, outcome, next] { passwordChanged(outcome, next); };
                          });
}

void MaintenancePage::passwordChanged(const PasswordChangeOutcome& outcome, const QString& next) {
    if (!outcome.ok) {
        ctx().dialogs.message(tr("Error: %1").arg(outcome.error));
        ctx().dialogs.message(tr("The password could not be changed"));
        // The vault is back under the password in memory; an open connection keeps the idle
        // lock's login a comparison with that password.
        try {
            // A reopen that fails is swallowed. The failure messages have already been shown, and
            // the vault is left as it was.
            ctx().db.open();
        } catch (const Error&) {
        }
        return;
    }
    if (!outcome.warning.isEmpty()) ctx().dialogs.message(outcome.warning);
    // The memory is updated before reconnecting, so the idle-lock comparison uses the new password
    // even when the reconnect fails.
    ctx().masterPassword.changedTo(next);
    const OpenOutcome reopened = ConnectDataBase(ctx().db, ctx().config.databasePath(), next,
                                                 ctx().messages.incorrectPassword, nav_.log());
    if (!reopened.ok) ctx().dialogs.message(reopened.message);
    // The vault list is refreshed first, then types, categories and the editor in one combined
    // mask.
    nav_.recordsChanged(lists::Vault);
    nav_.recordsChanged(lists::Types | lists::Categories | lists::Editor);
    ctx().dialogs.message(tr("Password changed successfully"));
}

// A refresh of 0 skips the list update, and an empty result skips the message. failureText must
// hold %1 for the error text. Only Error is caught; any other exception leaves the job uncaught.
void MaintenancePage::runReporting(const QString& caption, const QString& failureText,
                                   unsigned refresh,
                                   std::function<QString(const ProgressCallback&)> job) {
    nav_.longWork().start(caption,
                          [this, failureText, refresh, job = std::move(job)](
                              const ProgressCallback& progress) -> LongWork::Finish {
                              try {
                                  const QString done = job(progress);
                                  return [this, done, refresh] {
                                      if (!done.isEmpty()) ctx().dialogs.message(done);
                                      if (refresh != 0) nav_.recordsChanged(refresh);
                                  };
                              } catch (const Error& e) {
                                  const QString failure = failureText.arg(e.message());
                                  return [this, failure] { ctx().dialogs.message(failure); };
                              }
                          });
}

void MaintenancePage::b_pass_eye_0Click() {
    // The current picture decides the action: the open eye reveals the text and switches to the
    // struck eye, and the reverse masks it again.
    const bool reveal = eye0_->property("picture").toString() == kOpenEye;
    setImage(eye0_, reveal ? kStruckEye : kOpenEye);
    pass0_->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
}

void MaintenancePage::b_pass_eye_1Click() {
    const bool reveal = eye1_->property("picture").toString() == kOpenEye;
    setImage(eye1_, reveal ? kStruckEye : kOpenEye);
    pass1_->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
    // The confirmation box copies the new box's mode, so the two are always masked or shown
    // together.
    pass2_->setEchoMode(pass1_->echoMode());
}

void MaintenancePage::B_Backup_015Click() {
    log_->clear();
    passwordPanel_->hide();
    // Nothing to refresh (0). The message names the path returned by the backup call.
    runReporting(tr("Making the backup…"), tr("Backup failed: %1"), 0,
                 [&db = ctx().db, folder = paths::backupFolder(ctx().config.documentsFolder),
                  log = nav_.log()](const ProgressCallback&) {
                     return tr("Backup completed successfully to %1")
                         .arg(BackupSQLCipherDatabaseWithAPI(db, folder, log));
                 });
}

QString MaintenancePage::chosenBeforeLock(const std::function<QString()>& chooser) {
    // If the lock count changed while the modal chooser was open, the pick is dropped. Example: 4
    // locks before and 5 after gives an empty string, which callers treat as no file chosen.
    const int locks = nav_.lockCount();
    const QString file = chooser();
    return nav_.lockCount() == locks ? file : QString();
}

void MaintenancePage::B_Restore_016Click() {
    log_->clear();
    passwordPanel_->hide();
    RestoreWindows();
}

void MaintenancePage::RestoreWindows() {
    const QString file = chosenBeforeLock([this] {
        return ctx().dialogs.openFile(tr("Select Sqllite File"),
                                      tr("Sqllite Files (*.db);;All Files (*.*)"));
    });
    if (file.isEmpty()) {
        ctx().dialogs.message(tr("No file was selected"));
        return;
    }
    RestoreSQLCipherDatabase(file);
}

void MaintenancePage::RestoreSQLCipherDatabase(const QString& backupFileName) {
    // The chosen path is shown before the long work starts.
    ctx().dialogs.message(tr("RestoreSQLCipherDatabase: %1").arg(backupFileName));
    runReporting(tr("Restoring the backup…"), tr("Restore failed: %1"), lists::Vault,
                 [&db = ctx().db, backupFileName, password = ctx().masterPassword.value(),
                  log = nav_.log()](const ProgressCallback&) {
                     karvel::RestoreSQLCipherDatabase(db, backupFileName, password, log);
                     return tr("Database restored successfully from %1").arg(backupFileName);
                 });
}

void MaintenancePage::B_Purge_Deleted_017Click() {
    log_->clear();
    passwordPanel_->hide();
    // "%1" passes the error message through unchanged. The job returns an empty string, so success
    // shows no message and only the vault list refreshes.
    runReporting(tr("Removing the deleted records…"), QStringLiteral("%1"), lists::Vault,
                 [&db = ctx().db](const ProgressCallback&) {
                     PurgeDeleted(db);
                     return QString();
                 });
}

void MaintenancePage::B_IMPORT_018Click() {
    log_->clear();
    passwordPanel_->hide();
    Import_CSV();
}

void MaintenancePage::Import_CSV() {
    const QString file = chosenBeforeLock([this] {
        return ctx().dialogs.openFile(tr("Select CSV File"),
                                      tr("CSV Files (*.csv);;All Files (*.*)"));
    });
    if (file.isEmpty()) {
        ctx().dialogs.message(tr("No file selected."));
        return;
    }
    CsvImportOptions options;
    // The import labels follow the language in use when the press happens.
    options.labels = ImportLabels::forLanguage(ctx().language);
    runReporting(tr("Importing records…"), tr("Import failed: %1"), lists::Vault,
                 [&db = ctx().db, file, options](const ProgressCallback& progress) {
                     // The options are copied inside the job so each run attaches its own progress
                     // callback.
                     CsvImportOptions withProgress = options;
                     withProgress.progress = progress;
                     const CsvImportResult result = ImportCsvFile(file, db, withProgress);
                     // The success line, the summary and any left-out report each take a line,
                     // joined with CRLF.
                     return (QStringList{tr("Import completed successfully."),
                                         importSummary(result, SummaryReader::Person)} +
                             importLeftOutReport(result))
                         .join(QStringLiteral("\r\n"));
                 });
}

void MaintenancePage::B_EXPORT_046Click() {
    log_->clear();
    passwordPanel_->hide();
    const QString file = chosenBeforeLock([this] {
        return ctx().dialogs.saveFile(tr("Export to CSV File"),
                                      tr("CSV Files (*.csv);;All Files (*.*)"),
                                      QStringLiteral("csv"));
    });
    if (file.isEmpty()) {
        ctx().dialogs.message(tr("No file selected."));
        return;
    }
    runReporting(tr("Exporting records…"), tr("Export failed: %1"), 0,
                 [&db = ctx().db, file](const ProgressCallback& progress) {
                     // The record count and the file path go into the message, followed by the
                     // spreadsheet warning on a new line.
                     const int written = ExportVaultToCSV(db, file, progress);
                     return tr("Export completed successfully: %1 records written to %2")
                                .arg(written)
                                .arg(file) +
                            QStringLiteral("\r\n") + exportSpreadsheetWarning();
                 });
}

void MaintenancePage::b_CheckUpdatesClick() {
    // Only shows a message built from the version texts already in the context; nothing is fetched
    // here.
    ctx().dialogs.message(updateStatusText(ctx().versionText, ctx().remoteVersionText,
                                           ctx().updatePending,
                                           UpdateStatusUse::CheckUpdatesMessage));
}

void MaintenancePage::B_SQL_020Click() {
    nav_.show(Page::SQL);
}

void MaintenancePage::B_Recreate_DB_019Click() {
    log_->clear();
    passwordPanel_->hide();
    // Runs at once on the calling thread, not through LongWork. The lists refresh only when the
    // outcome is ok.
    const OpenOutcome outcome =
        RecreateTable(ctx().db, ctx().config.databasePath(), ctx().masterPassword.value(),
                      ctx().messages.incorrectPassword, nav_.log());
    if (!outcome.ok) {
        ctx().dialogs.message(outcome.message);
        return;
    }
    refreshLists();
}

void MaintenancePage::b_show_dbPathClick() {
    // Writes the path into the log pane rather than a dialog, so it can be selected and copied.
    appendLog(ctx().db.path());
}

void MaintenancePage::b_Clear_Debug_Logs_021Click() {
    log_->clear();
}

}  // namespace karvel
