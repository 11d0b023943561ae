/*
 * Turns desktop events into a lockNow signal: logind's session Lock signal, the session's
 * LockedHint property becoming true, the screen saver turning active, and the start of a suspend.
 * For the suspend it holds a logind "delay" inhibitor, whose file descriptor postpones the sleep
 * until it is closed. That gives lockNow a chance to be handled before the machine sleeps, and the
 * inhibitor is taken again after resume. Every logind call is asynchronous, so finding the session
 * and taking the delay complete after the constructor returns. Without D-Bus, the class builds to
 * stubs that never emit.
 */
#include "app/SessionWatcher.h"

#if KARVEL_HAS_DBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#endif

namespace karvel {

#if KARVEL_HAS_DBUS

// Kept as a separate struct so the header can hold it through a pointer without including the
// D-Bus types.
struct SessionWatcher::SleepDelay {
    // Closing the last copy of the descriptor lets logind go on with the sleep.
    QDBusUnixFileDescriptor descriptor;
};

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
// The standard properties interface, used to follow the session's LockedHint.
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Without an address or the standard socket, libdbus would try to start a bus of its own
// (autolaunch); a desktop session always has one of the two.
bool sessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

QString objectPath(const QDBusMessage& reply) {
    // Error replies and replies without arguments give an empty path, which callers treat as "not
    // found".
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}

}  // namespace

SessionWatcher::SessionWatcher(QObject* parent) : QObject(parent) {
    QDBusConnection system = QDBusConnection::systemBus();
    // Without a system bus there is no sleep or session lock to follow, but the screen savers on
    // the session bus may still be watched.
    if (system.isConnected()) {
        system.connect(kLogind, kLogindPath, kManager, QStringLiteral("PrepareForSleep"), this,
                       SLOT(prepareForSleep(bool)));
        findSession();
        takeSleepDelay();
    }
    if (!sessionBusConfigured()) return;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) return;
    // Any object path: KDE's screen saver answers on /ScreenSaver as well as on the standard one.
    for (const QString& name :
         {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")}) {
        // An empty path subscribes to the signal from any object of that service.
        session.connect(name, QString(), name, QStringLiteral("ActiveChanged"), this,
                        SLOT(screenSaverActiveChanged(bool)));
    }
}

SessionWatcher::~SessionWatcher() = default;

bool SessionWatcher::holdsSleepDelay() const {
    // The delay counts only while its descriptor is valid; after prepareForSleep(true) resets it,
    // this returns false.
    return sleepDelay_ && sleepDelay_->descriptor.isValid();
}

void SessionWatcher::callLogind(const QString& path, const QString& interface,
                                const QString& method, const QVariantList& arguments,
                                const std::function<void(const QDBusMessage&)>& onReply) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, path, interface, method);
    call.setArguments(arguments);
    // A bus without logind answers at once instead of starting anything.
    call.setAutoStartService(false);
    // The watcher is parented to this object, so a call still pending when the object is destroyed
    // goes with it, and its handler no longer runs.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [pending, onReply] {
        // deleteLater lets the reply still be read in the lines below.
        pending->deleteLater();
        onReply(pending->reply());
    });
}

void SessionWatcher::findSession() {
    // This process's own session, else the one the environment names, else logind's choice for
    // this user ("auto"): a program started from a desktop's menu often runs outside any session.
    callLogind(kLogindPath, kManager, QStringLiteral("GetSessionByPID"),
               {uint(QCoreApplication::applicationPid())}, [this](const QDBusMessage& reply) {
                   const QString path = objectPath(reply);
                   if (!path.isEmpty()) {
                       watchSession(path);
                       return;
                   }
                   QString id = qEnvironmentVariable("XDG_SESSION_ID");
                   // "auto" asks logind to choose a session for the calling user.
                   if (id.isEmpty()) id = QStringLiteral("auto");
                   callLogind(kLogindPath, kManager, QStringLiteral("GetSession"), {id},
                              [this](const QDBusMessage& named) {
                                  const QString found = objectPath(named);
                                  if (!found.isEmpty()) watchSession(found);
                              });
               });
}

void SessionWatcher::watchSession(const QString& path) {
    QDBusConnection system = QDBusConnection::systemBus();
    system.connect(kLogind, path, kSession, QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    system.connect(kLogind, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                   SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    // Set only once a session has actually been found and its signals subscribed.
    sessionPath_ = path;
}

void SessionWatcher::takeSleepDelay() {
    // takingSleepDelay_ covers the time the Inhibit call is in flight. For example, a resume that
    // arrives while a request is still pending does not open a second inhibitor.
    if (takingSleepDelay_ || holdsSleepDelay()) return;
    takingSleepDelay_ = true;
    callLogind(kLogindPath, kManager, QStringLiteral("Inhibit"),
               {QStringLiteral("sleep"), QStringLiteral("Karvel"),
                QStringLiteral("lock the vault before suspend"), QStringLiteral("delay")},
               [this](const QDBusMessage& reply) {
                   takingSleepDelay_ = false;
                   if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                       return;
                   auto delay = std::make_unique<SleepDelay>();
                   delay->descriptor =
                       reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
                   // An invalid descriptor would not hold off the sleep, so it is dropped and
                   // holdsSleepDelay() stays false.
                   if (delay->descriptor.isValid()) sleepDelay_ = std::move(delay);
               });
}

void SessionWatcher::sessionLocked() {
    emit lockNow();
}

void SessionWatcher::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList&) {
    if (interface != kSession) return;
    QVariant hint = changed.value(QStringLiteral("LockedHint"));
    // Values in PropertiesChanged may come wrapped in QDBusVariant; they are unwrapped before
    // toBool, or the check would not see the flag.
    if (hint.canConvert<QDBusVariant>()) hint = hint.value<QDBusVariant>().variant();
    if (hint.toBool()) emit lockNow();
}

void SessionWatcher::prepareForSleep(bool starting) {
    if (!starting) {
        // false means the machine has resumed; the delay was released before the sleep, so it is
        // taken again for the next one.
        takeSleepDelay();
        return;
    }
    emit lockNow();
    // The lock is signalled before the descriptor closes, so logind keeps waiting while the lock
    // handlers run.
    sleepDelay_.reset();
}

void SessionWatcher::screenSaverActiveChanged(bool active) {
    if (active) emit lockNow();
}

#else

// Without D-Bus there is nothing to watch: the idle and inactivity locks remain.
struct SessionWatcher::SleepDelay {};

// The stubs keep the same interface, so callers need no D-Bus check of their own.
SessionWatcher::SessionWatcher(QObject* parent) : QObject(parent) {}
SessionWatcher::~SessionWatcher() = default;
bool SessionWatcher::holdsSleepDelay() const {
    return false;
}
void SessionWatcher::sessionLocked() {}
void SessionWatcher::sessionPropertiesChanged(const QString&, const QVariantMap&,
                                              const QStringList&) {}
void SessionWatcher::prepareForSleep(bool) {}
void SessionWatcher::screenSaverActiveChanged(bool) {}

#endif

}  // namespace karvel
