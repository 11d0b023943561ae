#include "app/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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

void copySecretText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->setMimeData(secretMimeData(text));
}

}  // namespace karvel
