#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "app/AppContext.h"
#include "app/GuiHandOff.h"
#include "app/Navigator.h"
#include "platform/LogSink.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QShortcut;

namespace karvel {

class RecordCursor;
class SecretClipboard;
class LoginPage;
class UpdatePage;
class RecordListPage;
class EditorPage;
class MaintenancePage;
class SqlConsolePage;
class SyncPage;
class IntroPage;
class HealthPage;
class InactivityWatch;
class SessionWatcher;

// The one window: a stack of pages whose headers never show. It builds the pages, wires what
// they tell the navigator to what other pages do about it, and holds the window-wide behaviour
// (back key, idle lock, looks, language); the navigator decides which page shows.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& ctx() { return ctx_; }
    Navigator& navigator() { return *navigator_; }

    QStackedWidget* tabControlMain() const { return tabControl_; }
    QWidget* currentPage() const;
    // Asks the navigator for a page (refused while locked).
    void showPage(QWidget* page);
    QWidget* lastTab() const;

    void Change_2_Main_Tab() { navigator_->Change_2_Main_Tab(); }
    void Change_2_Tab_Login() { navigator_->Change_2_Tab_Login(); }
    void showHelp(int introPage) { navigator_->showHelp(introPage); }

    LoginPage* loginPage() const { return login_; }
    UpdatePage* updatePage() const { return update_; }
    RecordListPage* recordListPage() const { return list_; }
    EditorPage* editorPage() const { return editor_; }
    MaintenancePage* maintenancePage() const { return maintenance_; }
    SqlConsolePage* sqlConsolePage() const { return sql_; }
    SyncPage* syncPage() const { return sync_; }
    IntroPage* introPage() const { return intro_; }
    HealthPage* healthPage() const { return health_; }

    // The one switch of the interface language: installs it, then every page sets its texts
    // again and the three login messages follow.
    void UpdateUI(TLanguage language);

    // Steps of the first login that belong to other pages.
    void afterFirstLogin();

    // The back key: Escape (27) always, the hardware back button (137) unless an on-screen
    // keyboard shows. Sets key to 0 when it consumes it, and leaves the page the way its back
    // arrow would.
    void FormKeyUp(quint16& key);
    static bool isBackKey(quint16 key, bool keyboardVisible);

    // Idle lock: losing the activation starts the count, getting it back cancels it.
    QTimer* idleTimer() const { return idleTimer_; }
    void FormActivate();
    void FormDeactivate();
    void Timer_IdleTimer();

    // Beside the idle lock: no key or mouse input for a while, and the desktop's own lock or a
    // suspend. Each goes the idle lock's way (a lock that falls due during long work waits for its
    // end).
    InactivityWatch* inactivityWatch() const { return inactivity_; }
    SessionWatcher* sessionWatcher() const { return sessionWatcher_; }
    // "Lock now" (b_lock_now, Ctrl+L): on every page of an open vault but the login page.
    void lockNow();

    // Help icons: the intro tour opened on the page about the screen asked from.
    void B_Help_MainClick();
    void B_Help_EditClick();
    void B_Help_DebugClick();
    void B_Help_SyncClick();

    // On-screen keyboard reports; a desktop without one never sends them.
    void FormVirtualKeyboardShown(const QRectF& bounds);
    void FormVirtualKeyboardHidden(const QRectF& bounds);

    // Start-up looks.
    void SetGlobalFont(QWidget* form);
    void Assign_AnimateImageOpacity_to_all_images();
    void AnimateImageOpacity(QWidget* image);
    void Show_Versao();
    QPropertyAnimation* pressAnimation() const { return pressAnimation_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Presses on the picture controls (ImageMouseDown).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    // Stops every worker thread of the pages and closes the hand-off; runs before any part of the
    // window goes, however the window ends.
    void stopWorkers();
    void TabControl_MainChange();
    // The lock, or, during long work, the lock as soon as the work ends.
    void lockWhenWorkEnds();
    void connectHelpIcons();
    void wirePages();
    // The panel of the long maintenance work, and what waits for it.
    void watchLongWork();
    // The language chosen with a combo (which writes karvel.ini first) or a flag button.
    void chooseLanguage(TLanguage language, bool fromCombo);
    // Applies the current language and moves both combos to it (start-up and login).
    void applyLanguageToCombos(const QString& code);
    void saveLanguage(TLanguage language);
    void debugVisibility(bool on);
    // Back-key events of this window's controls, seen before any control gets them.
    bool filterBackKey(QObject* receiver, QEvent* event);

    AppContext& ctx_;
    // Shared with the sinks handed to workers, which may outlive the window's widgets.
    std::shared_ptr<GuiHandOff> handOff_ = std::make_shared<GuiHandOff>();
    QStackedWidget* tabControl_ = nullptr;
    Navigator* navigator_ = nullptr;
    RecordCursor* cursor_ = nullptr;
    SecretClipboard* clipboard_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    InactivityWatch* inactivity_ = nullptr;
    SessionWatcher* sessionWatcher_ = nullptr;
    QShortcut* lockShortcut_ = nullptr;
    // A lock fell due during long work.
    bool lockAfterWork_ = false;
    QWidget* workPanel_ = nullptr;
    QLabel* workCaption_ = nullptr;
    QProgressBar* workBar_ = nullptr;
    // Gives up long work that may be given up (the health report).
    QPushButton* workCancel_ = nullptr;
    QPropertyAnimation* pressAnimation_ = nullptr;
    QPointer<QGraphicsOpacityEffect> pressEffect_;
    QObject* keyHook_ = nullptr;

    LoginPage* login_ = nullptr;
    UpdatePage* update_ = nullptr;
    RecordListPage* list_ = nullptr;
    EditorPage* editor_ = nullptr;
    MaintenancePage* maintenance_ = nullptr;
    SqlConsolePage* sql_ = nullptr;
    SyncPage* sync_ = nullptr;
    IntroPage* intro_ = nullptr;
    HealthPage* health_ = nullptr;
};

}  // namespace karvel
