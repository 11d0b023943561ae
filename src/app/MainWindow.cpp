#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include "app/StartupChecks.h"
#include "app/pages/EditorPage.h"
#include "app/pages/IntroPage.h"
#include "app/pages/LoginPage.h"
#include "app/pages/MaintenancePage.h"
#include "app/pages/RecordListPage.h"
#include "app/pages/SqlConsolePage.h"
#include "app/pages/SyncPage.h"
#include "app/pages/UpdatePage.h"
#include "i18n/UpdateStatus.h"
#include "platform/VersionInfo.h"

namespace karvel {

MainWindow::MainWindow(AppContext& context, QWidget* parent) : QMainWindow(parent), ctx_(context) {
    setObjectName(QStringLiteral("TForm1"));
    resize(480, 800);

    tabControl_ = new QStackedWidget(this);
    tabControl_->setObjectName(QStringLiteral("TabControl_Main"));
    setCentralWidget(tabControl_);

    login_ = new LoginPage(*this);
    update_ = new UpdatePage(*this);
    list_ = new RecordListPage(*this);
    editor_ = new EditorPage(*this);
    maintenance_ = new MaintenancePage(*this);
    sql_ = new SqlConsolePage(*this);
    sync_ = new SyncPage(*this);
    intro_ = new IntroPage(*this);
    for (QWidget* page : {static_cast<QWidget*>(login_), static_cast<QWidget*>(update_),
                          static_cast<QWidget*>(list_), static_cast<QWidget*>(editor_),
                          static_cast<QWidget*>(maintenance_), static_cast<QWidget*>(sql_),
                          static_cast<QWidget*>(sync_), static_cast<QWidget*>(intro_)}) {
        tabControl_->addWidget(page);
    }
    connect(tabControl_, &QStackedWidget::currentChanged, this,
            [this] { TabControl_MainChange(); });

    idleTimer_ = new QTimer(this);
    idleTimer_->setObjectName(QStringLiteral("Timer_Idle"));
    idleTimer_->setInterval(ctx_.config.idleLockMs);
    connect(idleTimer_, &QTimer::timeout, this, [this] { Timer_IdleTimer(); });

    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::FormCreate() {
    ctx_.keyboardVisible = false;
    ctx_.language = LangPT;

    editor_->hideRevealButtons();
    sync_->restackLogs();

    // Version of this program and the newest published one; the check is silent on failure.
    ctx_.versionText = GetAppVersionWindows();
    ctx_.remoteVersionText = fetchPublishedVersion(ctx_.config);
    ctx_.updatePending = isUpdateNeeded(ctx_.remoteVersionText, ctx_.versionText);

    maintenance_->applyDebugVisibility();

    ctx_.translations.InitializeTranslations(
        updateStatusText(LangPT, ctx_.versionText, ctx_.remoteVersionText, ctx_.updatePending),
        updateStatusText(LangEN, ctx_.versionText, ctx_.remoteVersionText, ctx_.updatePending));

    intro_->selectFirstPage();

    const QString stored = LoadLanguage(ctx_.config.iniPath());
    ctx_.language = languageFromCode(stored);
    UpdateUI(ctx_.language);
    list_->languageCombo()->setCurrentIndex(Get_ComboBox_Language_ItemIndex(stored));
    intro_->languageCombo()->setCurrentIndex(list_->languageCombo()->currentIndex());

    setWindowTitle(QStringLiteral("Karvel - ver. ") + ctx_.versionText + QStringLiteral(" - ") +
                   GetSystemLanguage());

    login_->setFirstRun(!QFile::exists(ctx_.config.databasePath()));

    if (ctx_.updatePending) {
        showPage(update_);
    } else {
        Change_2_Tab_Login();
    }
}

QWidget* MainWindow::currentPage() const {
    return tabControl_->currentWidget();
}

void MainWindow::showPage(QWidget* page) {
    if (page) tabControl_->setCurrentWidget(page);
}

void MainWindow::TabControl_MainChange() {
    QWidget* page = tabControl_->currentWidget();
    if (page != login_ && page != intro_) lastTab_ = page;
    editor_->Adjust_Edit_Heigh();
}

void MainWindow::Change_2_Main_Tab() {
    showPage(list_);
    list_->focusSearch();
}

void MainWindow::Change_2_Tab_Login() {
    showPage(login_);
    login_->focusPassword();
}

void MainWindow::showHelp(int introPage) {
    intro_->selectPage(introPage);
    showPage(intro_);
}

void MainWindow::startIntroTour() {
    intro_->startFirstRun();
    showPage(intro_);
    lastTab_ = list_;
}

void MainWindow::UpdateUI(TLanguage language) {
    for (int row = 0; row < Translations::kFilledRows; ++row) {
        const QString name = Translations::controlName(row);
        if (name.isEmpty()) continue;
        QWidget* control = findChild<QWidget*>(name);
        if (!control) continue;
        const QString text = ctx_.translations.text(row, language);
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
            plain->setPlainText(text);
        } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
            rich->setPlainText(text);
        }
    }
    ctx_.messages = loginMessages(language);
}

void MainWindow::languageComboChanged(int index) {
    // The file is written before the texts change, so a failing write leaves the old texts up.
    ctx_.language = index == 1 ? LangEN : LangPT;
    SaveLanguage(ctx_.config.iniPath(), languageCode(ctx_.language));
    UpdateUI(ctx_.language);
}

void MainWindow::selectLanguage(TLanguage language) {
    ctx_.language = language;
    UpdateUI(language);
    SaveLanguage(ctx_.config.iniPath(), languageCode(language));
}

void MainWindow::applyLanguageToCombos(const QString& code) {
    UpdateUI(ctx_.language);
    const int index = Get_ComboBox_Language_ItemIndex(code);
    list_->languageCombo()->setCurrentIndex(index);
    intro_->languageCombo()->setCurrentIndex(index);
}

bool MainWindow::debugEnabled() const {
    return list_->debugSwitchChecked();
}

void MainWindow::Send2Memo(const QString& line, LogLevel level) {
    if (level == LogLevel::Debug && !debugEnabled()) return;
    maintenance_->appendLog(line);
}

LogSink MainWindow::logSink() {
    QPointer<MainWindow> self(this);
    return [self](const QString& line, LogLevel level) {
        if (!self) return;
        if (QThread::currentThread() == self->thread()) {
            self->Send2Memo(line, level);
        } else {
            QMetaObject::invokeMethod(
                self.data(),
                [self, line, level] {
                    if (self) self->Send2Memo(line, level);
                },
                Qt::QueuedConnection);
        }
    };
}

void MainWindow::afterFirstLogin() {
    list_->Refresh_Types();
    list_->Refresh_Categories();
    list_->Refresh_Vault();
    editor_->BindEditFields();
    list_->Adjust_Groups();
}

void MainWindow::Timer_IdleTimer() {
    idleTimer_->stop();
    login_->clearPasswords();
    showPage(login_);
    login_->focusPassword();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            idleTimer_->stop();
        } else {
            idleTimer_->start();
        }
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(QString());
    ctx_.db.close();
    sync_->stopAll();
    QMainWindow::closeEvent(event);
}

}  // namespace karvel
