#include "app/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

namespace karvel {

namespace {

// KDE's Klipper and the Plasma clipboard skip entries that carry this format with "secret".
const QString kKdeHint = QStringLiteral("x-kde-passwordManagerHint");
// Windows' clipboard history and cloud clipboard skip entries that carry this registered format;
// Qt maps the x-qt-windows-mime name onto the native format of that name.
const QString kWindowsExclude = QStringLiteral(
    "application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\"");

}  // namespace

QMimeData* secretMimeData(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(kKdeHint, QByteArrayLiteral("secret"));
    data->setData(kWindowsExclude, QByteArray(4, '\0'));
    return data;
}

SecretClipboard::SecretClipboard(int clearSeconds, QObject* parent)
    : QObject(parent), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("Timer_Clipboard"));
    timer_->setSingleShot(true);
    timer_->setInterval(clearSeconds * 1000);
    if (clearSeconds > 0) connect(timer_, &QTimer::timeout, this, [this] { clearOwn(); });
}

int SecretClipboard::clearSecondsFrom(const QString& iniPath) {
    const QSettings ini(iniPath, QSettings::IniFormat);
    bool ok = false;
    const int seconds =
        ini.value(QStringLiteral("Security/ClipboardClearSeconds"), kDefaultClearSeconds)
            .toInt(&ok);
    return ok && seconds >= 0 ? seconds : kDefaultClearSeconds;
}

void SecretClipboard::copy(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->setMimeData(secretMimeData(text));
    copied_ = text;
    holding_ = true;
    if (timer_->interval() > 0) timer_->start();
}

void SecretClipboard::clearOwn() {
    timer_->stop();
    if (!holding_) return;
    holding_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    // Ours only while it is still our value carrying our hint; anything since is another's.
    const QMimeData* data = clipboard->mimeData();
    if (data && data->hasFormat(kKdeHint) && data->text() == copied_) clipboard->clear();
    copied_.clear();
}

}  // namespace karvel
