#pragma once

#include <QString>

#include "platform/Config.h"

namespace karvel {

// The update service's base URL for this user: karvel.ini's [Update] BaseUrl, else the built-in.
QString updateServiceBaseUrl(const Config& config);

// The newest published version, or an empty text when the update service cannot be asked.
QString fetchPublishedVersion(const Config& config);

// True when both are version texts (N.N...) and remote is the newer by value, part by part.
bool isUpdateNeeded(const QString& remote, const QString& local);

}  // namespace karvel
