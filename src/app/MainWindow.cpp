#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/InactivityWatch.h"
#include "app/LongWork.h"
#include "app/SecretClipboard.h"
#include "app/SessionWatcher.h"
#include "app/StartupChecks.h"
#include "app/Widgets.h"
#include "app/pages/EditorPage.h"
#include "app/pages/HealthPage.h"
#include "app/pages/IntroPage.h"
#include "app/pages/LoginPage.h"
#include "app/pages/MaintenancePage.h"
#include "app/pages/RecordListPage.h"
#include "app/pages/SqlConsolePage.h"
#include "app/pages/SyncPage.h"
#include "app/pages/UpdatePage.h"
#include "i18n/Interface.h"
#include "maintenance/DebugLog.h"
#include "platform/Error.h"
#include "platform/VersionInfo.h"
#include "store/RecordCursor.h"

namespace karvel {

namespace {

constexpr quint16 kEscape = 27;
constexpr quint16 kHardwareBack = 137;
constexpr int kPressMs = 200;
constexpr qreal kPressedOpacity = 0.7;

// An event filter made of a function, for the one installed on the whole application.
class EventHook : public QObject {
  public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> filter)
        : QObject(parent), filter_(std::move(filter)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

  private:
    std::function<bool(QObject*, QEvent*)> filter_;
};

// The window's own code for a Qt key: 27 for Escape, 137 for a device's back button, else 0.
quint16 backKeyCode(int qtKey) {
    if (qtKey == Qt::Key_Escape) return kEscape;
    if (qtKey == Qt::Key_Back) return kHardwareBack;
    return 0;
}

}  // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent) : QMainWindow(parent), ctx_(context) {
    setObjectName(QStringLiteral("TForm1"));
    resize(480, 800);

    // The page stack, with the panel of the long maintenance work below it.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabControl_ = new QStackedWidget(central);
    tabControl_->setObjectName(QStringLiteral("TabControl_Main"));
    column->addWidget(tabControl_, 1);
    workPanel_ = new QWidget(central);
    workPanel_->setObjectName(QStringLiteral("Layout_Work"));
    auto* work = new QVBoxLayout(workPanel_);
    workCaption_ = makeLabel(workPanel_, QStringLiteral("L_Work"));
    workBar_ = new QProgressBar(workPanel_);
    workBar_->setObjectName(QStringLiteral("ProgressBar_Work"));
    workCancel_ = new QPushButton(workPanel_);
    workCancel_->setObjectName(QStringLiteral("B_Work_Cancel"));
    work->addWidget(workCaption_);
    work->addWidget(workBar_);
    work->addWidget(workCancel_, 0, Qt::AlignRight);
    workPanel_->hide();
    column->addWidget(workPanel_);
    setCentralWidget(central);
    navigator_ = new Navigator(ctx_, tabControl_, handOff_);
    cursor_ = new RecordCursor(ctx_.db, this);
    clipboard_ =
        new SecretClipboard(SecretClipboard::clearSecondsFrom(ctx_.config.iniPath()), this);

    Navigator& nav = *navigator_;
    login_ = new LoginPage(nav);
    update_ = new UpdatePage(nav);
    list_ = new RecordListPage(nav, *cursor_);
    editor_ = new EditorPage(nav, *cursor_, *clipboard_);
    maintenance_ = new MaintenancePage(nav);
    nav.setLogView(maintenance_->logView());
    sql_ = new SqlConsolePage(nav);
    sync_ = new SyncPage(nav);
    intro_ = new IntroPage(nav);
    health_ = new HealthPage(nav, *cursor_);
    nav.addPage(Page::Login, login_, [this] { login_->focusPassword(); });
    nav.addPage(Page::Update, update_);
    nav.addPage(Page::Main, list_, [this] { list_->focusSearch(); });
    nav.addPage(Page::Edit, editor_);
    nav.addPage(Page::Debug, maintenance_);
    nav.addPage(Page::SQL, sql_);
    nav.addPage(Page::Sync, sync_);
    nav.addPage(Page::Intro, intro_);
    nav.addPage(Page::Health, health_);
    connect(&nav, &Navigator::pageChanged, this, [this] { TabControl_MainChange(); });
    wirePages();
    watchLongWork();

    idleTimer_ = new QTimer(this);
    idleTimer_->setObjectName(QStringLiteral("Timer_Idle"));
    idleTimer_->setInterval(ctx_.config.idleLockMs);
    connect(idleTimer_, &QTimer::timeout, this, [this] { Timer_IdleTimer(); });
    inactivity_ = new InactivityWatch(ctx_.config.inactivityLockMs
                                          ? *ctx_.config.inactivityLockMs
                                          : InactivityWatch::intervalFrom(ctx_.config.iniPath()),
                                      this);
    connect(inactivity_, &InactivityWatch::expired, this, [this] { lockWhenWorkEnds(); });
    sessionWatcher_ = new SessionWatcher(this);
    connect(sessionWatcher_, &SessionWatcher::lockNow, this, [this] { lockWhenWorkEnds(); });
    lockShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    lockShortcut_->setObjectName(QStringLiteral("Shortcut_Lock_Now"));
    connect(lockShortcut_, &QShortcut::activated, this, [this] { lockNow(); });

    pressAnimation_ = new QPropertyAnimation(this);
    pressAnimation_->setObjectName(QStringLiteral("FloatAnimation1"));
    pressAnimation_->setPropertyName("opacity");
    pressAnimation_->setDuration(2 * kPressMs);
    pressAnimation_->setStartValue(1.0);
    pressAnimation_->setKeyValueAt(0.5, kPressedOpacity);
    pressAnimation_->setEndValue(1.0);

    // Installed on the application, so that the back key is taken before any control sees it.
    keyHook_ = new EventHook(
        this, [this](QObject* receiver, QEvent* event) { return filterBackKey(receiver, event); });
    qApp->installEventFilter(keyHook_);

    if (QInputMethod* input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::visibleChanged, this, [this, input] {
            if (input->isVisible()) {
                FormVirtualKeyboardShown(input->keyboardRectangle());
            } else {
                FormVirtualKeyboardHidden(input->keyboardRectangle());
            }
        });
    }
    connectHelpIcons();

    FormCreate();
}

MainWindow::~MainWindow() {
    stopWorkers();
    // The application-wide hook calls into this window; it goes before the window is half gone.
    delete keyHook_;
}

void MainWindow::stopWorkers() {
    // Long work is not cut off: a password change or a restore half done is worse than a wait.
    navigator_->longWork().wait();
    sync_->stopAll();
    handOff_->close();
}

// What one page tells the navigator, another page acts on; no page knows another.
void MainWindow::wirePages() {
    Navigator& nav = *navigator_;
    connect(&nav, &Navigator::listsChanged, list_,
            [this](unsigned which) { list_->refreshLists(which); });
    connect(&nav, &Navigator::listsChanged, editor_, [this](unsigned which) {
        if (which & lists::Editor) editor_->refreshLists();
    });
    connect(&nav, &Navigator::addRequested, editor_, [this] { editor_->b_addClick(); });
    connect(&nav, &Navigator::editRequested, editor_, [this] { editor_->b_editClick(); });
    connect(&nav, &Navigator::firstLoginDone, this, [this] {
        afterFirstLogin();
        applyLanguageToCombos(languageCode(ctx_.language));
    });
    connect(&nav, &Navigator::languageChosen, this,
            [this](TLanguage language, bool fromCombo) { chooseLanguage(language, fromCombo); });
    connect(&nav, &Navigator::debugChanged, this, [this](bool on) { debugVisibility(on); });
    connect(&nav, &Navigator::lockRequested, this, [this] { lockNow(); });
    connect(&nav, &Navigator::lockFired, this, [this] {
        ctx_.dialogs.closeChoosers();
        clipboard_->clearOwn();
        login_->clearPasswords();
        maintenance_->Clear_Passwords();
    });
    // The editor's filters start from what the list shows.
    editor_->setListFilters([this] { return list_->filterSelection(); });
}

void MainWindow::FormCreate() {
    ctx_.keyboardVisible = false;
    ctx_.language = LangPT;

    editor_->hideRevealButtons();
    sync_->restackLogs();

    // The window design leaves these two disabled.
    for (const char* name : {"B_START_SERVER_010", "B_IMPORT_018"}) {
        if (QWidget* button = findChild<QWidget*>(QLatin1String(name))) button->setEnabled(true);
    }

    // Version of this program and the newest published one; the check is silent on failure.
    ctx_.versionText = GetAppVersionWindows();
    ctx_.remoteVersionText = fetchPublishedVersion(ctx_.config);
    ctx_.updatePending = isUpdateNeeded(ctx_.remoteVersionText, ctx_.versionText);

    SetGlobalFont(this);
    debugVisibility(false);

    intro_->selectFirstPage();
    Assign_AnimateImageOpacity_to_all_images();

    const QString stored = LoadLanguage(ctx_.config.iniPath());
    ctx_.language = languageFromCode(stored);
    UpdateUI(ctx_.language);
    list_->languageCombo()->setCurrentIndex(Get_ComboBox_Language_ItemIndex(stored));
    intro_->languageCombo()->setCurrentIndex(list_->languageCombo()->currentIndex());

    Show_Versao();

    login_->setFirstRun(!QFile::exists(ctx_.config.databasePath()));

    if (ctx_.updatePending) {
        navigator_->show(Page::Update);
    } else {
        Change_2_Tab_Login();
    }
}

void MainWindow::SetGlobalFont(QWidget* form) {
    // Text controls only: edit boxes, memos, lists and grids keep the platform's font.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
            !qobject_cast<QGroupBox*>(widget)) {
            continue;
        }
        QFont font = widget->font();
        font.setFamily(QStringLiteral("Roboto"));
        font.setPointSize(12);
        widget->setFont(font);
    }
}

void MainWindow::Assign_AnimateImageOpacity_to_all_images() {
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!widget->property("picture").toString().isEmpty()) widget->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // ImageMouseDown: every press on a picture plays the press animation there.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        AnimateImageOpacity(static_cast<QWidget*>(watched));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::AnimateImageOpacity(QWidget* image) {
    // A picture that carries an effect of its own keeps it.
    if (image->graphicsEffect() && image->graphicsEffect() != pressEffect_) return;
    pressAnimation_->stop();
    if (!pressEffect_) {
        pressEffect_ = new QGraphicsOpacityEffect;
        pressAnimation_->setTargetObject(pressEffect_);
    }
    pressEffect_->setOpacity(1.0);
    // One effect, moved to the picture just pressed; the one pressed before is whole again.
    if (image->graphicsEffect() != pressEffect_) image->setGraphicsEffect(pressEffect_);
    pressAnimation_->start();
}

void MainWindow::Show_Versao() {
    if (QWidget* version = findChild<QWidget*>(QStringLiteral("l_versao"))) version->hide();
    setWindowTitle(tr("Karvel - ver. ") + ctx_.versionText + QStringLiteral(" - ") +
                   GetSystemLanguage());
}

QWidget* MainWindow::currentPage() const {
    return tabControl_->currentWidget();
}

void MainWindow::showPage(QWidget* page) {
    for (Page candidate : {Page::Login, Page::Update, Page::Main, Page::Edit, Page::Debug,
                           Page::SQL, Page::Sync, Page::Intro, Page::Health}) {
        if (navigator_->widget(candidate) == page) navigator_->show(candidate);
    }
}

QWidget* MainWindow::lastTab() const {
    return navigator_->hasLastTab() ? navigator_->widget(navigator_->lastTab()) : nullptr;
}

void MainWindow::TabControl_MainChange() {
    editor_->Adjust_Edit_Heigh();
}

void MainWindow::B_Help_MainClick() {
    showHelp(4);
}

void MainWindow::B_Help_EditClick() {
    showHelp(5);
}

void MainWindow::B_Help_DebugClick() {
    showHelp(3);
}

void MainWindow::B_Help_SyncClick() {
    showHelp(2);
}

void MainWindow::connectHelpIcons() {
    // B_Help_SQL has no action.
    const std::pair<const char*, void (MainWindow::*)()> icons[] = {
        {"B_Help_Main", &MainWindow::B_Help_MainClick},
        {"B_Help_Edit", &MainWindow::B_Help_EditClick},
        {"B_Help_Debug", &MainWindow::B_Help_DebugClick},
        {"B_Help_Sync", &MainWindow::B_Help_SyncClick},
    };
    for (const auto& [name, handler] : icons) {
        if (auto* icon = findChild<QAbstractButton*>(QLatin1String(name))) {
            connect(icon, &QAbstractButton::clicked, this, handler);
        }
    }
}

void MainWindow::UpdateUI(TLanguage language) {
    installLanguage(language);
    // Each page sets its own texts, now rather than at the LanguageChange event Qt posts.
    login_->retranslate();
    update_->retranslate();
    list_->retranslate();
    editor_->retranslate();
    maintenance_->retranslate();
    sql_->retranslate();
    sync_->retranslate();
    intro_->retranslate();
    health_->retranslate();
    workCancel_->setText(tr("Cancel"));
    Show_Versao();  // the window title
    ctx_.messages = loginMessages();
}

void MainWindow::saveLanguage(TLanguage language) {
    // The choice stays in force for this run even when the file cannot take it.
    try {
        SaveLanguage(ctx_.config.iniPath(), languageCode(language));
    } catch (const Error& e) {
        ctx_.dialogs.message(e.message());
    }
}

void MainWindow::chooseLanguage(TLanguage language, bool fromCombo) {
    ctx_.language = language;
    if (fromCombo) {
        // The combos write the file before the texts change.
        saveLanguage(language);
        UpdateUI(language);
    } else {
        UpdateUI(language);
        saveLanguage(language);
    }
}

void MainWindow::applyLanguageToCombos(const QString& code) {
    UpdateUI(ctx_.language);
    const int index = Get_ComboBox_Language_ItemIndex(code);
    list_->languageCombo()->setCurrentIndex(index);
    intro_->languageCombo()->setCurrentIndex(index);
}

void MainWindow::debugVisibility(bool on) {
    maintenance_->applyDebugVisibility(on);
    editor_->applyDebugVisibility(on);
    sync_->setDebugToolsVisible(on);
}

void MainWindow::afterFirstLogin() {
    list_->refreshLists(lists::All);
    editor_->BindEditFields();
    list_->Adjust_Groups();
}

bool MainWindow::isBackKey(quint16 key, bool keyboardVisible) {
    return key == kEscape || (key == kHardwareBack && !keyboardVisible);
}

void MainWindow::FormKeyUp(quint16& key) {
    if (!isBackKey(key, ctx_.keyboardVisible)) return;
    key = 0;
    // No page is left while long work runs on it.
    if (navigator_->longWork().busy()) return;
    QWidget* page = currentPage();
    if (page == editor_) {
        editor_->Exit_Tab_EditClick();
    } else if (page == sync_) {
        sync_->Exit_Tab_SyncClick();
    } else if (page == sql_) {
        sql_->Exit_Tab_SQLClick();
    } else if (page == maintenance_) {
        maintenance_->Exit_Tab_DebugClick();
    } else if (page == health_) {
        health_->Exit_Tab_HealthClick();
    }
    // Tab_Main, Tab_Login, Tab_Update and Tab_Intro: the key is consumed and nothing happens.
}

bool MainWindow::filterBackKey(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::ShortcutOverride) {
        return false;
    }
    // Only this window's controls; message boxes and pop-ups keep their own Escape.
    if (!receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != this) {
        return false;
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    quint16 key = backKeyCode(keyEvent->key());
    if (!isBackKey(key, ctx_.keyboardVisible)) return false;
    if (type == QEvent::KeyRelease && !keyEvent->isAutoRepeat()) FormKeyUp(key);
    // Taking the shortcut override keeps any shortcut on this key from firing first; taking the
    // press and the release keeps the key from every control.
    event->accept();
    return true;
}

void MainWindow::FormVirtualKeyboardShown(const QRectF& keyboard) {
    ctx_.keyboardVisible = true;
    if (currentPage() == editor_) editor_->fitAboveKeyboard(int(keyboard.height()));
}

void MainWindow::FormVirtualKeyboardHidden(const QRectF&) {
    ctx_.keyboardVisible = false;
    if (currentPage() == editor_) editor_->fitAboveKeyboard(0);
}

void MainWindow::FormActivate() {
    idleTimer_->stop();
}

void MainWindow::FormDeactivate() {
    // A fresh count from this moment.
    idleTimer_->start();
}

void MainWindow::Timer_IdleTimer() {
    idleTimer_->stop();
    lockWhenWorkEnds();
}

void MainWindow::lockNow() {
    if (!navigator_->isLoggedIn() || navigator_->isLocked() || navigator_->isShowing(Page::Login)) {
        return;
    }
    lockWhenWorkEnds();
}

void MainWindow::lockWhenWorkEnds() {
    // Long work keeps the vault open until it ends; the lock follows it at once. Work that may be
    // given up is given up, and so ends at once.
    if (navigator_->longWork().busy()) {
        navigator_->longWork().cancel();
        lockAfterWork_ = true;
        return;
    }
    navigator_->lock();
}

void MainWindow::watchLongWork() {
    LongWork& work = navigator_->longWork();
    connect(&work, &LongWork::started, this, [this](const QString& caption) {
        workCaption_->setText(caption);
        workBar_->setRange(0, 0);
        workCancel_->setVisible(navigator_->longWork().cancellable());
        workPanel_->show();
        tabControl_->setEnabled(false);
    });
    connect(&work, &LongWork::progressed, this, [this](qint64 done, qint64 total) {
        if (total <= 0) {
            workBar_->setRange(0, 0);
            return;
        }
        // Per mille, so that counts beyond an int's range still fit the bar.
        workBar_->setRange(0, 1000);
        workBar_->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    });
    connect(workCancel_, &QPushButton::clicked, &work, &LongWork::cancel);
    connect(&work, &LongWork::finished, this, [this] {
        workPanel_->hide();
        tabControl_->setEnabled(true);
        if (lockAfterWork_) {
            lockAfterWork_ = false;
            navigator_->lock();
        }
    });
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            FormActivate();
        } else {
            FormDeactivate();
        }
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window stays until the long work ends; the panel says what it is doing. Work that may
    // be given up is given up, and ends at once.
    LongWork& work = navigator_->longWork();
    if (work.busy()) {
        if (!work.cancellable()) {
            event->ignore();
            return;
        }
        work.cancel();
        work.wait();
    }
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(QString());
    // The sync threads go first: a merge in progress would otherwise reopen the connection.
    sync_->stopAll();
    ctx_.db.close();
    QMainWindow::closeEvent(event);
}

}  // namespace karvel
