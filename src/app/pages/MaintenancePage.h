#pragma once

#include <QWidget>
#include <functional>

#include "maintenance/Progress.h"
#include "passwords/MasterPasswordChange.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace karvel {

class Navigator;
struct AppContext;

// Tab_Debug: the maintenance tools (master-password change, backup, restore, purge, CSV import
// and export, update check, table recreation, SQL console) and the debug log.
class MaintenancePage : public QWidget {
    Q_OBJECT
  public:
    explicit MaintenancePage(Navigator& nav);

    // Sets the page's captions in the language installed.
    void retranslate();

    // HideShowDebug: the page's debug-only controls visible exactly while the debug switch is on.
    void applyDebugVisibility(bool on);
    QPlainTextEdit* logView() const { return log_; }
    void appendLog(const QString& line);

    // The way in (B_Debug on the record list) and the back arrow (also run by the Escape key).
    void B_DebugClick();
    void Exit_Tab_DebugClick();

    // Master-password change.
    void B_Change_Password_014Click();
    void Clear_Passwords();
    void B_Change_Password_Comfirm_025Click();
    void b_pass_eye_0Click();
    void b_pass_eye_1Click();

    void B_Backup_015Click();
    void B_Restore_016Click();
    void RestoreWindows();
    void RestoreSQLCipherDatabase(const QString& backupFileName);
    void B_Purge_Deleted_017Click();
    void B_IMPORT_018Click();
    void Import_CSV();
    void B_EXPORT_046Click();
    void b_CheckUpdatesClick();
    void B_SQL_020Click();
    void B_Recreate_DB_019Click();
    void b_show_dbPathClick();
    void b_Clear_Debug_Logs_021Click();

    // Failure points of the password change, for tests.
    void setPasswordChangeSeams(PasswordChangeSeams seams) { seams_ = std::move(seams); }

  private:
    AppContext& ctx();
    void refreshLists();
    QPushButton* addButton(const QString& name, const QString& caption = {});
    // The file a chooser returned, or empty as for a cancel when the window locked while it was
    // up: whoever answers it then may not be the one who opened it.
    QString chosenBeforeLock(const std::function<QString()>& chooser);
    // The long operations run on the window's long-work worker; what follows them runs here.
    void passwordChanged(const PasswordChangeOutcome& outcome, const QString& next);
    // Runs job there under caption; its text is shown when it is not empty and the lists in
    // refresh are read again, or failureText with the error's text for its %1 is shown.
    void runReporting(const QString& caption, const QString& failureText, unsigned refresh,
                      std::function<QString(const ProgressCallback&)> job);

    Navigator& nav_;
    QPlainTextEdit* log_;
    QWidget* passwordPanel_;
    QLineEdit* pass0_;
    QLineEdit* pass1_;
    QLineEdit* pass2_;
    QToolButton* eye0_;
    QToolButton* eye1_;
    QPushButton* changePassword_;
    QPushButton* backup_;
    QPushButton* restore_;
    QPushButton* purge_;
    QPushButton* import_;
    QPushButton* export_;
    QPushButton* sql_;
    QPushButton* checkUpdates_;
    QPushButton* dbPath_;
    QPushButton* recreate_;
    QPushButton* clearLogs_;
    QPushButton* confirmChange_;
    QLabel* currentLabel_;
    QLabel* newLabel_;
    QLabel* confirmLabel_;
    PasswordChangeSeams seams_;
};

}  // namespace karvel
