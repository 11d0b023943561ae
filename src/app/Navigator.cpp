/*
 * Keeps the page stack, the locked state and Last_Tab, and builds the log sinks the pages write
 * through. Every page change passes allowed(), which lets only the login page through while locked
 * and, before the first login, the update page too. The stack's currentChanged signal, not show(),
 * is what updates current_ and Last_Tab, so a page switched on the stack directly is tracked as
 * well. Log sinks can be used from any thread: on the GUI thread they write at once, and from
 * other threads they post the line through the shared GuiHandOff.
 */
#include "app/Navigator.h"

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QThread>

#include "app/AppContext.h"
#include "app/GuiHandOff.h"
#include "app/LongWork.h"
#include "maintenance/DebugLog.h"

namespace karvel {

namespace {

// Page values run from 0 to kPageCount - 1, so a page's enum value is its index in widgets_ and
// focus_.
int slot(Page page) {
    return int(page);
}

}  // namespace

Navigator::Navigator(AppContext& ctx, QStackedWidget* stack, std::shared_ptr<GuiHandOff> handOff)
    : QObject(stack),
      ctx_(ctx),
      stack_(stack),
      handOff_(std::move(handOff)),
      longWork_(new LongWork(handOff_, this)) {
    connect(stack_, &QStackedWidget::currentChanged, this, [this] { stackChanged(); });
}

Navigator::~Navigator() = default;

void Navigator::addPage(Page page, QWidget* widget, std::function<void()> focus) {
    // Adding the same page twice overwrites both slots, but the first widget stays in the stack.
    widgets_[slot(page)] = widget;
    focus_[slot(page)] = std::move(focus);
    stack_->addWidget(widget);
}

QWidget* Navigator::widget(Page page) const {
    return widgets_[slot(page)];
}

Page Navigator::current() const {
    return current_;
}

bool Navigator::allowed(Page page) const {
    // Order matters: the login page must pass even while locked, or lock() could not show it.
    // Before the first login and unlocked, Update passes and Main is refused; after unlock(),
    // every page passes until the next lock.
    if (page == Page::Login) return true;
    if (locked_) return false;
    return loggedIn_ || page == Page::Update;
}

bool Navigator::show(Page page) {
    if (!allowed(page)) {
        // Once logged in, what an answer or a timer asked for while locked waits for the login.
        if (locked_ && loggedIn_ && page != Page::Intro) setLastTab(page);
        return false;
    }
    // current_ is not set here; it follows through stackChanged once the stack reports the switch.
    stack_->setCurrentWidget(widget(page));
    return true;
}

void Navigator::stackChanged() {
    const Page before = current_;
    for (int i = 0; i < int(widgets_.size()); ++i) {
        // When the current widget matches no added page, current_ keeps its old value.
        if (widgets_[i] == stack_->currentWidget()) current_ = Page(i);
    }
    // Last_Tab: every page but the login page and the intro tour.
    if (current_ != Page::Login && current_ != Page::Intro) setLastTab(current_);
    emit pageChanged(current_, before);
}

void Navigator::setLastTab(Page page) {
    lastTab_ = page;
    hasLastTab_ = true;
}

void Navigator::showLastTab() {
    if (hasLastTab_) show(lastTab_);
}

void Navigator::Change_2_Main_Tab() {
    // The focus callback runs only when the page was actually shown; a refused switch leaves the
    // focus where it is.
    if (show(Page::Main) && focus_[slot(Page::Main)]) focus_[slot(Page::Main)]();
}

void Navigator::Change_2_Tab_Login() {
    if (show(Page::Login) && focus_[slot(Page::Login)]) focus_[slot(Page::Login)]();
}

void Navigator::showHelp(int introPage) {
    if (!allowed(Page::Intro)) return;
    emit helpRequested(introPage);
    show(Page::Intro);
}

void Navigator::startIntroTour() {
    if (!allowed(Page::Intro)) return;
    emit tourRequested();
    show(Page::Intro);
    // Set after show(), which through stackChanged has already made Intro... no, Intro is skipped
    // there, so this is what makes leaving the tour lead to the record list.
    setLastTab(Page::Main);
}

void Navigator::lock() {
    locked_ = true;
    // The counter rises before the switch to the login page, so a file chooser that noted the
    // count before the lock sees it changed.
    ++lockCount_;
    emit lockFired();
    // locked_ is already true here, so only the login page can be shown and the focus callback
    // runs.
    Change_2_Tab_Login();
}

void Navigator::unlock() {
    locked_ = false;
    // The first unlock also ends the pre-login state in which the update page was allowed.
    loggedIn_ = true;
}

void Navigator::setDebug(bool on) {
    // Repeating the same value neither touches the hand-off nor emits debugChanged again.
    if (debug_ == on) return;
    debug_ = on;
    // The hand-off's switch is what sinks on worker threads read to drop debug lines at their
    // source.
    handOff_->setDebugLines(on);
    emit debugChanged(on);
}

void Navigator::setLogView(QPlainTextEdit* memo) {
    *log_ = memoSink(memo);
}

LogSink Navigator::log() const {
    return [target = log_](const QString& line, LogLevel level) {
        // Until setLogView runs the slot holds an empty sink, and lines are dropped.
        if (*target) (*target)(line, level);
    };
}

LogSink Navigator::memoSink(QPlainTextEdit* memo) {
    // A view keeps the newest lines only: a long sync in debug mode cannot grow it without bound.
    memo->setMaximumBlockCount(kLogViewLines);
    // Runs on the GUI thread only, while the window is whole.
    const auto show = [this, memo](const QString& line, LogLevel level) {
        Send2Memo([memo](const QString& text) { memo->appendPlainText(text); }, line,
                  level == LogLevel::Always || debug_);
    };
    std::shared_ptr<GuiHandOff> handOff = handOff_;
    // The navigator's own thread, taken once, is the thread treated as the GUI thread.
    QThread* gui = thread();
    return [handOff, gui, show](const QString& line, LogLevel level) {
        // Debug lines die at their source while the switch is off, on every thread.
        if (level == LogLevel::Debug && !handOff->debugLines()) return;
        if (QThread::currentThread() == gui) {
            show(line, level);
            return;
        }
        handOff->postLine([show, line, level](int lost) {
            // lost counts lines the hand-off could not carry; the notice comes before the line so
            // the gap shows where it happened.
            if (lost > 0) show(Navigator::tr("(%1 log lines dropped)").arg(lost), LogLevel::Always);
            show(line, level);
        });
    };
}

}  // namespace karvel
