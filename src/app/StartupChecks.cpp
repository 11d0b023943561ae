/*
 * Thin wrappers for the startup update check: they resolve the update service's base URL from the
 * config, fetch the published version from its version file and compare version texts.
 */
#include "app/StartupChecks.h"

#include "update/VersionCheck.h"

namespace karvel {

QString updateServiceBaseUrl(const Config& config) {
    return updateBaseUrl(config.iniPath(), config.updateBaseUrl);
}

QString fetchPublishedVersion(const Config& config) {
    return FetchVersion_Windows(versionFileUrl(updateServiceBaseUrl(config)));
}

bool isUpdateNeeded(const QString& remote, const QString& local) {
    return IsUpdateNeeded(remote, local);
}

}  // namespace karvel
