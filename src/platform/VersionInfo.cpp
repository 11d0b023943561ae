/*
 * Builds the program's four-part version from numbers compiled in by the build, and formats it as
 * the short version text the user sees.
 */
#include "platform/VersionInfo.h"

#include "karvel/Version.h"

namespace karvel {

std::optional<VersionNumber> programVersion() {
    return VersionNumber{KARVEL_VERSION_MAJOR, KARVEL_VERSION_MINOR, KARVEL_VERSION_PATCH,
                         KARVEL_VERSION_BUILD};
}

}  // namespace karvel

namespace karvel {

QString GetAppVersionWindows(const std::optional<VersionNumber>& version) {
    if (!version) return QStringLiteral("Version info not available");
    const QString c = QString::number((*version)[2]);
    // For a version of 3.2.2024.17 this gives "2.24.17": the first part is not used, and only the
    // last two digits of the third part are kept.
    return QString::number((*version)[1]) + QLatin1Char('.') + c.right(2) + QLatin1Char('.') +
           QString::number((*version)[3]);
}

}  // namespace karvel
