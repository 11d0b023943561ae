#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class QDBusMessage;

namespace karvel {

// Tells when the desktop session locks or the machine is about to sleep, where the platform says
// so over D-Bus: on the system bus, logind's Lock signal and LockedHint property for the session
// of this process and its PrepareForSleep; on the session bus, the ActiveChanged signal of the
// freedesktop and GNOME screen savers. A bus or service that is not there is left alone.
//
// Before a sleep, logind waits for the delay inhibitor that the watcher holds: it is let go once
// lockNow has been handled (a direct connection runs the lock first) and taken again after the
// resume. Nothing here blocks: every call to logind is asynchronous. GUI thread only.
class SessionWatcher : public QObject {
    Q_OBJECT
  public:
    explicit SessionWatcher(QObject* parent = nullptr);
    ~SessionWatcher() override;

    // The logind session object whose signals count; empty until logind has named it.
    QString sessionPath() const { return sessionPath_; }
    bool holdsSleepDelay() const;

  signals:
    void lockNow();

  private slots:
    // Slots by name, as QtDBus connects bus signals.
    void sessionLocked();
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);
    void prepareForSleep(bool starting);
    void screenSaverActiveChanged(bool active);

  private:
    struct SleepDelay;

    void findSession();
    void watchSession(const QString& path);
    void takeSleepDelay();
    // An asynchronous call to logind; onReply gets the reply or the error.
    void callLogind(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& arguments,
                    const std::function<void(const QDBusMessage&)>& onReply);

    QString sessionPath_;
    std::unique_ptr<SleepDelay> sleepDelay_;
    bool takingSleepDelay_ = false;
};

}  // namespace karvel
