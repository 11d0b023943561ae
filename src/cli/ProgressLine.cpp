/*
 * Draws a ProgressLine's text on standard error and erases it on finish or destruction. Redraws
 * are throttled to one every kRedrawMs, except for the final step. Each public call returns at
 * once when standard error was not a terminal at construction; otherwise it takes the mutex first.
 */
#include "cli/ProgressLine.h"

#include <unistd.h>

#include <cstdio>

namespace karvel::cli {

namespace {

constexpr qint64 kRedrawMs = 200;

}  // namespace

bool ProgressLine::enabled() {
    return isatty(STDERR_FILENO) == 1;
}

ProgressLine::ProgressLine(QString what) : what_(std::move(what)), enabled_(enabled()) {}

ProgressLine::~ProgressLine() {
    finish();
}

void ProgressLine::update(qint64 done, qint64 total) {
    if (!enabled_) return;
    std::lock_guard guard(mutex_);
    drawThrottled(done, total);
}

void ProgressLine::setTotal(qint64 total) {
    if (!enabled_) return;
    std::lock_guard guard(mutex_);
    // setTotal restarts the step count at zero; update draws its own figures and leaves done_ and
    // total_ unchanged.
    total_ = total;
    done_ = 0;
    drawThrottled(done_, total_);
}

void ProgressLine::step() {
    if (!enabled_) return;
    std::lock_guard guard(mutex_);
    drawThrottled(++done_, total_);
}

void ProgressLine::drawThrottled(qint64 done, qint64 total) {
    // The last step always draws, so a finished line reads 100% despite the throttle.
    const bool last = total > 0 && done >= total;
    if (drawn_ && !last && sinceDraw_.isValid() && sinceDraw_.elapsed() < kRedrawMs) return;
    draw(done, total);
}

void ProgressLine::draw(qint64 done, qint64 total) {
    QString text = what_ + QStringLiteral(": ");
    if (total > 0) {
        // For example, done 3 of 8 gives 300/8 = 37, so "37%"; the bound keeps a done above total
        // at 100%.
        text +=
            QString::number(qBound(qint64(0), done * 100 / total, qint64(100))) + QLatin1Char('%');
    } else {
        text += QString::number(done);
    }
    sinceDraw_.start();
    if (drawn_ && text == shown_) return;
    shown_ = text;
    // Carriage return, the text, then erase what a longer earlier text left.
    std::fprintf(stderr, "\r%s\033[K", text.toLocal8Bit().constData());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::finish() {
    if (!enabled_) return;
    std::lock_guard guard(mutex_);
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace karvel::cli
