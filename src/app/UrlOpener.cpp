/*
 * Opens an address with the desktop's default handler and raises Error when Qt cannot parse it or
 * no application takes it.
 */
#include "app/UrlOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "platform/Error.h"

namespace karvel {

namespace {

// Gives tr() to this file's messages under the translation context UrlOpener.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(UrlOpener)
};

}  // namespace

void tUrlOpen::Open(const QString& URL) {
    const QUrl url(URL);
    if (!url.isValid()) throw Error(url.errorString());
    if (!QDesktopServices::openUrl(url))
        throw Error(Text::tr("no application accepted the address"));
}

}  // namespace karvel
