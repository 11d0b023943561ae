#pragma once

#include <QMainWindow>
#include <QPointer>

#include "app/AppContext.h"
#include "platform/LogSink.h"

class QStackedWidget;
class QTimer;
class QComboBox;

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
    bool debugEnabled() const;
    void Send2Memo(const QString& line, LogLevel level);

    // Steps of the first login that belong to other pages.
    void afterFirstLogin();

    // Idle lock.
    QTimer* idleTimer() const { return idleTimer_; }
    void Timer_IdleTimer();

  signals:
    // The debug switch c_debug_009 changed; pages show or hide their debug-only controls.
    void debugSwitchChanged(bool on);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void FormCreate();
    void TabControl_MainChange();

    AppContext& ctx_;
    QStackedWidget* tabControl_ = nullptr;
    QPointer<QWidget> lastTab_;
    QTimer* idleTimer_ = nullptr;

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
