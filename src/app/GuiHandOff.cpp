#include "app/GuiHandOff.h"

namespace karvel {

GuiHandOff::GuiHandOff() : anchor_(std::make_unique<QObject>()) {}

GuiHandOff::~GuiHandOff() {
    close();
}

void GuiHandOff::schedule() {
    // Called with the mutex held: one drain waits at a time, and close() cannot pass meanwhile,
    // so the anchor is alive while the drain is queued to it.
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        anchor_.get(), [this] { drain(); }, Qt::QueuedConnection);
}

void GuiHandOff::post(std::function<void()> fn) {
    std::lock_guard guard(mutex_);
    if (closed_) return;
    queue_.push_back(std::move(fn));
    schedule();
}

void GuiHandOff::postLine(std::function<void(int lost)> fn) {
    std::lock_guard guard(mutex_);
    if (closed_) return;
    if (pendingLines_ >= kMaxPendingLines) {
        ++lostLines_;
        return;
    }
    ++pendingLines_;
    const int lost = lostLines_;
    lostLines_ = 0;
    queue_.push_back([this, fn = std::move(fn), lost] {
        {
            std::lock_guard guard(mutex_);
            --pendingLines_;
        }
        fn(lost);
    });
    schedule();
}

void GuiHandOff::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard guard(mutex_);
        scheduled_ = false;
        if (closed_) return;
        batch.swap(queue_);
    }
    for (auto& fn : batch) {
        {
            // A function run by the drain may close the queue (the window going): the rest of
            // the batch is dropped with it.
            std::lock_guard guard(mutex_);
            if (closed_) return;
        }
        fn();
    }
}

void GuiHandOff::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard guard(mutex_);
        closed_ = true;
        dropped.swap(queue_);
        pendingLines_ = 0;
    }
}

}  // namespace karvel
