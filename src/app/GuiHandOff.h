#pragma once

#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace karvel {

// The one road from worker threads to the window: a queue guarded by a mutex that workers append
// to from any thread and that the GUI thread drains, in order, on its own event loop.
//
// Lifetime: the window closes the queue before any widget of it goes. After close() every post is
// dropped, and nothing queued earlier runs: a worker can never reach a widget that is being
// destroyed. Only the drain (GUI thread) runs the posted functions, so they may touch widgets.
class GuiHandOff {
  public:
    // Log lines waiting to be shown beyond this are dropped (counted, and reported once the
    // queue has room again), so a flood of lines cannot grow the queue without bound.
    static constexpr int kMaxPendingLines = 5000;

    GuiHandOff();
    ~GuiHandOff();
    GuiHandOff(const GuiHandOff&) = delete;
    GuiHandOff& operator=(const GuiHandOff&) = delete;

    // Any thread: runs fn on the GUI thread, after everything posted before it. Dropped once
    // closed.
    void post(std::function<void()> fn);
    // Any thread: like post, for a log line; dropped when kMaxPendingLines lines already wait.
    // lost receives the count of lines dropped since the last one that got through.
    void postLine(std::function<void(int lost)> fn);
    // The debug switch as workers see it, so that debug lines die at their source while it is off.
    void setDebugLines(bool on) { debugLines_ = on; }
    bool debugLines() const { return debugLines_; }

    // GUI thread: drops what waits and refuses everything from now on.
    void close();
    // GUI thread: runs what waits now (tests, and the window before it stops its workers).
    void drain();

  private:
    void schedule();

    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    int pendingLines_ = 0;
    int lostLines_ = 0;
    bool closed_ = false;
    bool scheduled_ = false;
    std::atomic<bool> debugLines_{false};
    // Lives on the GUI thread; the drains queued to it go with it.
    std::unique_ptr<QObject> anchor_;
};

}  // namespace karvel
