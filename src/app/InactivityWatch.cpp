/*
 * Reports inactivity by having an application-wide event filter note the time of each spontaneous
 * key, mouse, wheel, touch or tablet input, while a single-shot timer looks at that time only when
 * it runs out. If input came since, the timer is rearmed for the remainder; otherwise expired is
 * emitted and a full interval starts again.
 */
#include "app/InactivityWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QTimer>
#include <limits>

namespace karvel {

namespace {

bool isInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            // Events the program posts itself are not spontaneous, so they never put the report
            // off.
            return event->spontaneous();
        default:
            return false;
    }
}

}  // namespace

InactivityWatch::InactivityWatch(int intervalMs, QObject* parent)
    : QObject(parent), interval_(qMax(0, intervalMs)), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("Timer_Inactivity"));
    timer_->setSingleShot(true);
    lastInput_.start();
    if (interval_ == 0) return;
    // Input only notes the time; the timer looks at it when it runs out, so that a stream of mouse
    // moves costs no timer restarts.
    connect(timer_, &QTimer::timeout, this, [this] { check(); });
    timer_->start(interval_);
    QCoreApplication::instance()->installEventFilter(this);
}

int InactivityWatch::intervalFrom(const QString& iniPath) {
    const QSettings ini(iniPath, QSettings::IniFormat);
    bool ok = false;
    const int minutes =
        ini.value(QStringLiteral("Security/InactivityLockMinutes"), kDefaultMinutes).toInt(&ok);
    // The cap keeps minutes times 60000 within an int, so at most 35791 minutes.
    constexpr int kMostMinutes = std::numeric_limits<int>::max() / 60000;
    return (ok && minutes >= 0 ? qMin(minutes, kMostMinutes) : kDefaultMinutes) * 60000;
}

bool InactivityWatch::isCounting() const {
    return timer_->isActive();
}

bool InactivityWatch::eventFilter(QObject* watched, QEvent* event) {
    if (isInput(event)) lastInput_.restart();
    return QObject::eventFilter(watched, event);
}

void InactivityWatch::check() {
    // Example: with an interval of 600000 ms and the last input 450000 ms ago, left is 150000, and
    // the timer is rearmed for that.
    const qint64 left = interval_ - lastInput_.elapsed();
    if (left > 0) {
        timer_->start(int(left));
        return;
    }
    lastInput_.restart();
    timer_->start(interval_);
    emit expired();
}

}  // namespace karvel
