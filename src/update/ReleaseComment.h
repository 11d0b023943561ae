#pragma once

#include <QByteArray>
#include <QString>

#include "i18n/Language.h"

namespace karvel {

// The platform this build is made for, as a release names it: system and CPU, e.g.
// "linux-x86_64", "windows-x86_64", "macos-arm64".
QString releasePlatform();

// A signature proves who published a file, not which release it is; its trusted comment says
// that, in the form "karvel VERSION PLATFORM" (single spaces). Returns an empty text when the
// comment names exactly `advertised` and `platform`; otherwise why the file is not that release,
// in the language installed.
QString releaseCommentProblem(const QByteArray& trustedComment, const QString& advertised,
                              const QString& platform);

}  // namespace karvel
