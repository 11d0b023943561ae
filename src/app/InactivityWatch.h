#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

namespace karvel {

// Counts the time since the last key or mouse input to any window of the application and reports
// when it reaches the interval; each further interval without input reports again. An interval of
// 0 never reports. Input that the program makes itself (not spontaneous) does not count.
class InactivityWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultMinutes = 10;

    InactivityWatch(int intervalMs, QObject* parent);

    // `[Security] InactivityLockMinutes` of karvel.ini in milliseconds: 10 minutes when it is
    // missing or not a whole number of at least 0; 0 means never.
    static int intervalFrom(const QString& iniPath);

    int interval() const { return interval_; }
    bool isCounting() const;
    // Since the last input, or the last report.
    qint64 inactiveMs() const { return lastInput_.elapsed(); }

  signals:
    void expired();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void check();

    int interval_;
    QTimer* timer_;
    QElapsedTimer lastInput_;
};

}  // namespace karvel
