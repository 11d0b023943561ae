#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "maintenance/Progress.h"

namespace karvel {

class GuiHandOff;

// The window's one worker for long maintenance work (import, export, backup, restore, the
// password change, the purge): one job at a time on one thread of its own, beside the sync
// threads and no other.
//
// The job runs on the worker and touches no widget. It reports progress through the callback it
// is given and returns what is left to do on the GUI thread (its messages, the lists to read
// again); both travel through the window's hand-off, like the sync threads' reports. Progress is
// coalesced: however often the job reports, at most one report waits in the hand-off.
//
// While a job is busy the window takes no other input, and the idle lock and the search timer
// wait (they watch busy() and finished()). GUI thread only, except the job itself.
class LongWork : public QObject {
    Q_OBJECT
  public:
    // What a job leaves to the GUI thread; may be empty.
    using Finish = std::function<void()>;
    using Job = std::function<Finish(const ProgressCallback& progress)>;

    explicit LongWork(std::shared_ptr<GuiHandOff> handOff, QObject* parent = nullptr);
    // Waits for a job that is still running (its Finish is dropped with the closed hand-off).
    ~LongWork() override;

    // From start() until the job's Finish has been handed to the GUI thread.
    bool busy() const { return busy_; }

    // Runs job on the worker; caption says what is being done. False, and nothing runs, while
    // another job is busy.
    bool start(const QString& caption, Job job);
    // A job that may be given up, for work that writes nothing: cancel() sets the flag, which the
    // job looks at often, returning early. The lock and closing the window give such a job up
    // instead of waiting for it.
    bool start(const QString& caption, Job job, std::shared_ptr<std::atomic<bool>> cancel);
    bool cancellable() const { return busy_ && cancel_ != nullptr; }
    // Asks a cancellable job to stop; nothing for another job. Its Finish still runs.
    void cancel();
    // Blocks until the worker has returned (the window going away).
    void wait();

  signals:
    void started(const QString& caption);
    // total is -1 while the job does not know how much there is to do.
    void progressed(qint64 done, qint64 total);
    // busy() is false again; emitted before the job's Finish runs.
    void finished();

  private:
    struct Progress {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{-1};
        std::atomic<bool> waiting{false};  // a report is in the hand-off
    };

    void report(qint64 done, qint64 total);
    void end(const Finish& finish);

    std::shared_ptr<GuiHandOff> handOff_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    Progress progress_;
    bool busy_ = false;
};

}  // namespace karvel
