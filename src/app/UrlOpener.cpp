#include "app/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/Error.h"

namespace karvel {

void tUrlOpen::Open(const QString& URL) {
    const QUrl url(URL);
    if (!url.isValid()) throw Error(url.errorString());
    if (!QDesktopServices::openUrl(url))
        throw Error(QStringLiteral("no application accepted the address"));
}

}  // namespace karvel
