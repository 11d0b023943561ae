#pragma once

#include <QElapsedTimer>
#include <QString>
#include <mutex>

namespace karvel::cli {

// One self-rewriting progress line on standard error, drawn only when standard error is a
// terminal; otherwise every call does nothing, so scripts and logs see no extra output. Redraws at
// most a few times a second. Safe to call from any thread.
class ProgressLine {
  public:
    explicit ProgressLine(QString what);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Shows done out of total as a percentage; a total below 1 shows the count alone.
    void update(qint64 done, qint64 total);
    // For work that reports a total once and then one call per step.
    void setTotal(qint64 total);
    void step();
    // Erases the line, so that the command's own output starts on a clean line.
    void finish();

    // Whether standard error is a terminal.
    static bool enabled();

  private:
    void drawThrottled(qint64 done, qint64 total);
    void draw(qint64 done, qint64 total);

    QString what_;
    qint64 total_ = -1;
    qint64 done_ = 0;
    bool enabled_;
    bool drawn_ = false;
    QString shown_;
    QElapsedTimer sinceDraw_;
    std::mutex mutex_;
};

}  // namespace karvel::cli
