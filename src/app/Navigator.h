#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "i18n/Language.h"
#include "platform/LogSink.h"

class QPlainTextEdit;
class QStackedWidget;
class QWidget;

namespace karvel {

struct AppContext;
class GuiHandOff;
class LongWork;

// The pages of TabControl_Main.
enum class Page { Login, Update, Main, Edit, Debug, SQL, Sync, Intro, Health };
inline constexpr int kPageCount = int(Page::Health) + 1;

// Lists that a change of records calls to be read again (flags).
namespace lists {
inline constexpr unsigned Vault = 1;           // Refresh_Vault
inline constexpr unsigned Types = 2;           // Refresh_Types
inline constexpr unsigned Categories = 4;      // Refresh_Categories
inline constexpr unsigned MainCategories = 8;  // Refresh_Main_Categories
inline constexpr unsigned Editor = 16;         // the editor's own category and type lists
inline constexpr unsigned All = Vault | Types | Categories;
}  // namespace lists

// What the record list's filters show: a new record starts from them, and they are chosen again
// after the lists are rebuilt.
struct ListFilters {
    QString categoryText, typeText;    // the selected entries, placeholders included
    QString categoryValue, typeValue;  // as filter values, empty for the placeholders
};

// Owns the page stack, Last_Tab and the locked state; the pages' one way to the rest of the
// window. Pages ask it for a page, tell it that records changed, and write to the log through it;
// none of them knows another page or the window.
//
// Locked means locked: until a successful login, only the login page shows (and, before the
// first login of a run, the update page that start-up opens on). Any other request, whatever
// dialog answer or timer made it, is refused; once logged in and locked, the page asked for
// becomes the page that the next login returns to. GUI thread only.
class Navigator : public QObject {
    Q_OBJECT
  public:
    Navigator(AppContext& ctx, QStackedWidget* stack, std::shared_ptr<GuiHandOff> handOff);
    ~Navigator() override;

    AppContext& ctx() const { return ctx_; }

    // focus puts the keyboard focus where the page wants it when it is entered through
    // Change_2_Main_Tab / Change_2_Tab_Login.
    void addPage(Page page, QWidget* widget, std::function<void()> focus = {});
    QWidget* widget(Page page) const;
    Page current() const;
    bool isShowing(Page page) const { return current() == page; }

    // False when the page was refused.
    bool show(Page page);
    void Change_2_Main_Tab();
    void Change_2_Tab_Login();
    Page lastTab() const { return lastTab_; }
    bool hasLastTab() const { return hasLastTab_; }
    void setLastTab(Page page);
    void showLastTab();
    // Help icons: the intro tour opened on one of its pages (1 to 6).
    void showHelp(int introPage);
    // The intro tour in its first-run mode; leaving it leads to the record list.
    void startIntroTour();

    bool isLocked() const { return locked_; }
    bool isLoggedIn() const { return loggedIn_; }
    // The idle lock: the login page, and nothing else until unlock().
    void lock();
    // How many times the window has locked in this run. A file chooser notes it when it opens and
    // drops an answer given after a lock (a native chooser cannot be closed from here).
    int lockCount() const { return lockCount_; }
    // A successful login.
    void unlock();

    // What pages report and ask.
    void recordsChanged(unsigned which) { emit listsChanged(which); }
    void requestAdd() { emit addRequested(); }
    void requestEdit() { emit editRequested(); }
    // The maintenance tab entered from its icon on the record list.
    void requestMaintenance() { emit maintenanceRequested(); }
    // "Lock now" on the record list.
    void requestLock() { emit lockRequested(); }
    // The language chosen with a combo (index) or a flag button.
    void chooseLanguage(TLanguage language, bool fromCombo) {
        emit languageChosen(language, fromCombo);
    }
    void firstLoginOpened() { emit firstLoginDone(); }

    // The debug switch c_debug_009.
    bool debug() const { return debug_; }
    void setDebug(bool on);

    // How many lines a log view keeps.
    static constexpr int kLogViewLines = 10000;

    // The debug log (Memo_Log) as a sink, usable from any thread.
    LogSink log() const;
    void setLogView(QPlainTextEdit* memo);
    // A sink writing to one log view, usable from any thread: lines reach the view in order
    // through the hand-off; debug lines die at their source while the switch is off.
    LogSink memoSink(QPlainTextEdit* memo);
    GuiHandOff& handOff() const { return *handOff_; }
    // The worker of the long maintenance work; the window watches it.
    LongWork& longWork() const { return *longWork_; }

  signals:
    void pageChanged(karvel::Page now, karvel::Page before);
    void listsChanged(unsigned which);
    void debugChanged(bool on);
    void helpRequested(int introPage);
    void tourRequested();
    void addRequested();
    void editRequested();
    void maintenanceRequested();
    void lockRequested();
    void languageChosen(karvel::TLanguage language, bool fromCombo);
    void firstLoginDone();
    void lockFired();

  private:
    bool allowed(Page page) const;
    void stackChanged();

    AppContext& ctx_;
    QStackedWidget* stack_;
    std::shared_ptr<GuiHandOff> handOff_;
    LongWork* longWork_;
    std::array<QWidget*, kPageCount> widgets_{};
    std::array<std::function<void()>, kPageCount> focus_{};
    Page current_ = Page::Login;
    Page lastTab_ = Page::Login;
    bool hasLastTab_ = false;
    bool locked_ = false;
    int lockCount_ = 0;
    bool loggedIn_ = false;
    bool debug_ = false;
    // Set once, when the log view exists; sinks handed out before then follow it.
    std::shared_ptr<LogSink> log_ = std::make_shared<LogSink>();
};

}  // namespace karvel
