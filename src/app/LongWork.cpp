/*
 * Runs one job at a time on a thread of its own. busy_ blocks a second start and is cleared only
 * in end, which the worker posts through the hand-off once the job has returned or thrown.
 * Progress from the worker goes into atomics, and at most one pending emission of it waits in the
 * hand-off.
 */
#include "app/LongWork.h"

#include <exception>

#include "app/GuiHandOff.h"

namespace karvel {

LongWork::LongWork(std::shared_ptr<GuiHandOff> handOff, QObject* parent)
    : QObject(parent), handOff_(std::move(handOff)) {}

LongWork::~LongWork() {
    wait();
}

bool LongWork::start(const QString& caption, Job job) {
    return start(caption, std::move(job), nullptr);
}

bool LongWork::start(const QString& caption, Job job, std::shared_ptr<std::atomic<bool>> cancel) {
    if (busy_) return false;
    busy_ = true;
    cancel_ = std::move(cancel);
    progress_.done = 0;
    progress_.total = -1;
    progress_.waiting = false;
    emit started(caption);
    thread_ = std::thread([this, job = std::move(job)] {
        Finish finish;
        try {
            finish = job([this](qint64 done, qint64 total) { report(done, total); });
        } catch (const std::exception& e) {
            // Jobs report their own failures; this keeps an unforeseen one from ending the
            // program and the window from staying busy.
            qWarning("long work failed: %s", e.what());
        }
        handOff_->post([this, finish = std::move(finish)] { end(finish); });
    });
    return true;
}

void LongWork::report(qint64 done, qint64 total) {
    progress_.done = done;
    progress_.total = total;
    // Only the report that turns waiting from false to true posts; later ones just overwrite done
    // and total, which the posted function reads when it runs.
    if (progress_.waiting.exchange(true)) return;
    handOff_->post([this] {
        progress_.waiting = false;
        if (busy_) emit progressed(progress_.done, progress_.total);
    });
}

void LongWork::cancel() {
    if (cancellable()) *cancel_ = true;
}

void LongWork::end(const Finish& finish) {
    // Joins the worker, which has already posted this call, so that thread_ can take the next job.
    wait();
    busy_ = false;
    cancel_.reset();
    emit finished();
    if (finish) finish();
}

void LongWork::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace karvel
