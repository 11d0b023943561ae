#include "app/pages/MaintenancePage.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppContext.h"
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

const QString kOpenEye = QStringLiteral("eye");
const QString kStruckEye = QStringLiteral("b-eye");

// The window blocks while the long maintenance tasks run; the cursor says so.
class BusyCursor {
  public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void release() {
        if (active_) QGuiApplication::restoreOverrideCursor();
        active_ = false;
    }

  private:
    bool active_ = true;
};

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
    const auto column = [this, left](const QString& name, const QString& caption,
                                     void (MaintenancePage::*handler)()) {
        QPushButton* button = addButton(name, caption);
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        left->addWidget(button);
        return button;
    };
    column(QStringLiteral("B_Change_Password_014"), {},
           &MaintenancePage::B_Change_Password_014Click);
    column(QStringLiteral("B_Backup_015"), {}, &MaintenancePage::B_Backup_015Click);
    column(QStringLiteral("B_Restore_016"), {}, &MaintenancePage::B_Restore_016Click);
    column(QStringLiteral("B_Purge_Deleted_017"), {}, &MaintenancePage::B_Purge_Deleted_017Click);
    auto* transfer = new QHBoxLayout;
    QPushButton* import = addButton(QStringLiteral("B_IMPORT_018"));
    export_ = addButton(QStringLiteral("B_EXPORT_046"));
    transfer->addWidget(import);
    transfer->addWidget(export_);
    left->addLayout(transfer);
    connect(import, &QPushButton::clicked, this, [this] { B_IMPORT_018Click(); });
    connect(export_, &QPushButton::clicked, this, [this] { B_EXPORT_046Click(); });
    column(QStringLiteral("b_CheckUpdates"), QStringLiteral("Check updates"),
           &MaintenancePage::b_CheckUpdatesClick);
    column(QStringLiteral("B_SQL_020"), {}, &MaintenancePage::B_SQL_020Click);
    column(QStringLiteral("B_Recreate_DB_019"), {}, &MaintenancePage::B_Recreate_DB_019Click);
    left->addStretch();
    column(QStringLiteral("b_show_dbPath"), QStringLiteral("Get DB Path"),
           &MaintenancePage::b_show_dbPathClick);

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
    pass0_ = passwordBox(QStringLiteral("v_pass_0"));
    pass1_ = passwordBox(QStringLiteral("v_pass_1"));
    pass2_ = passwordBox(QStringLiteral("v_pass_2"));
    eye0_ = makeButton(passwordPanel_, QStringLiteral("b_pass_eye_0"), kOpenEye);
    eye1_ = makeButton(passwordPanel_, QStringLiteral("b_pass_eye_1"), kOpenEye);
    auto* confirm = new QPushButton(passwordPanel_);
    confirm->setObjectName(QStringLiteral("B_Change_Password_Comfirm_025"));
    grid->addWidget(makeLabel(passwordPanel_, QStringLiteral("L_Change_Password_Actual_022")), 0, 0,
                    1, 2);
    grid->addWidget(pass0_, 1, 0);
    grid->addWidget(eye0_, 1, 1);
    grid->addWidget(makeLabel(passwordPanel_, QStringLiteral("L_Change_Password_Nova1_023")), 2, 0,
                    1, 2);
    grid->addWidget(pass1_, 3, 0);
    grid->addWidget(eye1_, 3, 1);
    grid->addWidget(makeLabel(passwordPanel_, QStringLiteral("L_Change_Password_Nova2_024")), 4, 0,
                    1, 2);
    grid->addWidget(pass2_, 5, 0);
    grid->addWidget(confirm, 6, 0, 1, 2);
    right->addWidget(passwordPanel_);
    passwordPanel_->hide();
    connect(eye0_, &QToolButton::clicked, this, [this] { b_pass_eye_0Click(); });
    connect(eye1_, &QToolButton::clicked, this, [this] { b_pass_eye_1Click(); });
    connect(confirm, &QPushButton::clicked, this, [this] { B_Change_Password_Comfirm_025Click(); });

    auto* clear = new QPushButton(this);
    clear->setObjectName(QStringLiteral("b_Clear_Debug_Logs_021"));
    right->addWidget(clear);
    connect(clear, &QPushButton::clicked, this, [this] { b_Clear_Debug_Logs_021Click(); });

    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("Memo_Log"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    right->addWidget(log_, 1);

    // The record list's tool icon that leads here.
    connect(&nav_, &Navigator::maintenanceRequested, this, [this] { B_DebugClick(); });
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
    Clear_Passwords();
    passwordPanel_->hide();
    nav_.show(Page::Debug);
}

void MaintenancePage::Exit_Tab_DebugClick() {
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
    const QString current = trimControl(pass0_->text());
    const QString next = trimControl(pass1_->text());
    const QString confirmation = trimControl(pass2_->text());
    const QString problem =
        passwordChangeProblem(current, next, confirmation, ctx().globalPassword);
    if (!problem.isEmpty()) {
        ctx().dialogs.message(problem);
        return;
    }
    if (!ChangeDatabasePassword_2DB(current, next)) {
        ctx().dialogs.message(QStringLiteral("Não foi possível a alterar a palavra passe"));
        // The vault is back under the password in memory; an open connection keeps the idle
        // lock's login a comparison with that password.
        try {
            ctx().db.open();
        } catch (const Error&) {
        }
        return;
    }
    ctx().globalPassword = next;
    const OpenOutcome reopened = ConnectDataBase(ctx().db, ctx().config.databasePath(), next,
                                                 ctx().messages.incorrectPassword, nav_.log());
    if (!reopened.ok) ctx().dialogs.message(reopened.message);
    nav_.recordsChanged(lists::Vault);
    nav_.recordsChanged(lists::Types | lists::Categories | lists::Editor);
    ctx().dialogs.message(QStringLiteral("Palavra passe alterada com sucesso"));
}

bool MaintenancePage::ChangeDatabasePassword_2DB(const QString& oldPassword,
                                                 const QString& newPassword) {
    BusyCursor busy;
    const PasswordChangeOutcome outcome =
        karvel::ChangeDatabasePassword_2DB(ctx().db, passwordWorkFolder(ctx().config.sharedFolder),
                                           oldPassword, newPassword, nav_.log(), seams_);
    busy.release();
    if (!outcome.ok) {
        ctx().dialogs.message(QStringLiteral("Error: ") + outcome.error);
        return false;
    }
    if (!outcome.warning.isEmpty()) ctx().dialogs.message(outcome.warning);
    return true;
}

void MaintenancePage::b_pass_eye_0Click() {
    const bool reveal = eye0_->property("picture").toString() == kOpenEye;
    setImage(eye0_, reveal ? kStruckEye : kOpenEye);
    pass0_->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
}

void MaintenancePage::b_pass_eye_1Click() {
    const bool reveal = eye1_->property("picture").toString() == kOpenEye;
    setImage(eye1_, reveal ? kStruckEye : kOpenEye);
    pass1_->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
    pass2_->setEchoMode(pass1_->echoMode());
}

void MaintenancePage::B_Backup_015Click() {
    log_->clear();
    passwordPanel_->hide();
    BusyCursor busy;
    try {
        const QString path = BackupSQLCipherDatabaseWithAPI(
            ctx().db, paths::backupFolder(ctx().config.documentsFolder), nav_.log());
        busy.release();
        ctx().dialogs.message(QStringLiteral("Backup completed successfully to ") + path);
    } catch (const Error& e) {
        busy.release();
        ctx().dialogs.message(QStringLiteral("Backup failed: ") + e.message());
    }
}

void MaintenancePage::B_Restore_016Click() {
    log_->clear();
    passwordPanel_->hide();
    RestoreWindows();
}

void MaintenancePage::RestoreWindows() {
    try {
        const QString file =
            ctx().dialogs.openFile(QStringLiteral("Select Sqllite File"),
                                   QStringLiteral("Sqllite Files (*.db);;All Files (*.*)"));
        if (file.isEmpty()) {
            ctx().dialogs.message(QStringLiteral("Não foi selecionado um ficheiro"));
            return;
        }
        RestoreSQLCipherDatabase(file);
        nav_.recordsChanged(lists::Vault);
    } catch (const Error& e) {
        ctx().dialogs.message(QStringLiteral("File open failed: ") + e.message());
    }
}

void MaintenancePage::RestoreSQLCipherDatabase(const QString& backupFileName) {
    ctx().dialogs.message(QStringLiteral("RestoreSQLCipherDatabase: ") + backupFileName);
    BusyCursor busy;
    try {
        karvel::RestoreSQLCipherDatabase(ctx().db, backupFileName, ctx().globalPassword,
                                         nav_.log());
        busy.release();
        ctx().dialogs.message(QStringLiteral("Database restored successfully from ") +
                              backupFileName);
    } catch (const Error& e) {
        busy.release();
        ctx().dialogs.message(QStringLiteral("Restore failed: ") + e.message());
    }
}

void MaintenancePage::B_Purge_Deleted_017Click() {
    log_->clear();
    passwordPanel_->hide();
    try {
        PurgeDeleted(ctx().db);
    } catch (const Error& e) {
        ctx().dialogs.message(e.message());
        return;
    }
    nav_.recordsChanged(lists::Vault);
}

void MaintenancePage::B_IMPORT_018Click() {
    log_->clear();
    passwordPanel_->hide();
    Import_CSV();
}

void MaintenancePage::Import_CSV() {
    const QString file = ctx().dialogs.openFile(
        QStringLiteral("Select CSV File"), QStringLiteral("CSV Files (*.csv);;All Files (*.*)"));
    if (file.isEmpty()) {
        ctx().dialogs.message(QStringLiteral("No file selected."));
        return;
    }
    BusyCursor busy;
    CsvImportOptions options;
    options.labels = ImportLabels::forLanguage(ctx().language);
    CsvImportResult result;
    try {
        result = ImportCsvFile(file, ctx().db, options);
    } catch (const Error& e) {
        busy.release();
        ctx().dialogs.message(QStringLiteral("Import failed: ") + e.message());
        return;
    }
    busy.release();
    ctx().dialogs.message(QStringLiteral("Import completed successfully.\r\n") +
                          importSummary(result));
    nav_.recordsChanged(lists::Vault);
}

void MaintenancePage::B_EXPORT_046Click() {
    log_->clear();
    passwordPanel_->hide();
    const QString file = ctx().dialogs.saveFile(
        QStringLiteral("Export to CSV File"), QStringLiteral("CSV Files (*.csv);;All Files (*.*)"),
        QStringLiteral("csv"));
    if (file.isEmpty()) {
        ctx().dialogs.message(QStringLiteral("No file selected."));
        return;
    }
    BusyCursor busy;
    try {
        const int written = ExportVaultToCSV(ctx().db, file);
        busy.release();
        ctx().dialogs.message(QStringLiteral("Export completed successfully: ") +
                              QString::number(written) + QStringLiteral(" records written to ") +
                              file);
    } catch (const Error& e) {
        busy.release();
        ctx().dialogs.message(QStringLiteral("Export failed: ") + e.message());
    }
}

void MaintenancePage::b_CheckUpdatesClick() {
    ctx().dialogs.message(updateStatusText(ctx().language, ctx().versionText,
                                           ctx().remoteVersionText, ctx().updatePending,
                                           UpdateStatusUse::CheckUpdatesMessage));
}

void MaintenancePage::B_SQL_020Click() {
    nav_.show(Page::SQL);
}

void MaintenancePage::B_Recreate_DB_019Click() {
    log_->clear();
    passwordPanel_->hide();
    const OpenOutcome outcome =
        RecreateTable(ctx().db, ctx().config.databasePath(), ctx().globalPassword,
                      ctx().messages.incorrectPassword, nav_.log());
    if (!outcome.ok) {
        ctx().dialogs.message(outcome.message);
        return;
    }
    refreshLists();
}

void MaintenancePage::b_show_dbPathClick() {
    appendLog(ctx().db.path());
}

void MaintenancePage::b_Clear_Debug_Logs_021Click() {
    log_->clear();
}

}  // namespace karvel
