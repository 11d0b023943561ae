#pragma once

#include <QMainWindow>
#include <QPointer>

#include "app/AppContext.h"
#include "platform/LogSink.h"

class QStackedWidget;
class QTimer;
class QComboBox;
class QPlainTextEdit;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace karvel {

class LoginPage;
class UpdatePage;
class RecordListPage;
class EditorPage;
class MaintenancePage;
class SqlConsolePage;
class SyncPage;
class IntroPage;

// The one window: a stack of pages whose headers never show; only the program moves between them.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppContext& ctx() { return ctx_; }

    QStackedWidget* tabControlMain() const { return tabControl_; }
    QWidget* currentPage() const;
    void showPage(QWidget* page);
    QWidget* lastTab() const { return lastTab_; }
    void setLastTab(QWidget* page) { lastTab_ = page; }

    void Change_2_Main_Tab();
    void Change_2_Tab_Login();
    // Help icons: the intro tour opened on one of its pages (1 to 6).
    void showHelp(int introPage);
    // The intro tour in its first-run mode; leaving it leads to the record list.
    void startIntroTour();

    LoginPage* loginPage() const { return login_; }
    UpdatePage* updatePage() const { return update_; }
    RecordListPage* recordListPage() const { return list_; }
    EditorPage* editorPage() const { return editor_; }
    MaintenancePage* maintenancePage() const { return maintenance_; }
    SqlConsolePage* sqlConsolePage() const { return sql_; }
    SyncPage* syncPage() const { return sync_; }
    IntroPage* introPage() const { return intro_; }

    // Applies one language's texts to every captioned control and to the three login messages.
    void UpdateUI(TLanguage language);
    // The language controls: combos (with their index), flag buttons.
    void languageComboChanged(int index);
    void selectLanguage(TLanguage language);  // flag buttons
    // Applies the current language and moves both combos to it (start-up and login).
    void applyLanguageToCombos(const QString& code);

    // The sink through which every lower layer writes to the debug log.
    LogSink logSink();
    // A sink writing to one log view of the window, from any thread: lines are handed to the GUI
    // thread in order, where the debug switch is read.
    LogSink memoSink(QPlainTextEdit* memo);
    bool debugEnabled() const;
    void Send2Memo(const QString& line, LogLevel level);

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

  signals:
    // The debug switch c_debug_009 changed; pages show or hide their debug-only controls.
    void debugSwitchChanged(bool on);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Presses on the picture controls (ImageMouseDown).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void TabControl_MainChange();
    void connectHelpIcons();
    // Back-key events of this window's controls, seen before any control gets them.
    bool filterBackKey(QObject* receiver, QEvent* event);

    AppContext& ctx_;
    QStackedWidget* tabControl_ = nullptr;
    QPointer<QWidget> lastTab_;
    QTimer* idleTimer_ = nullptr;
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
};

}  // namespace karvel
