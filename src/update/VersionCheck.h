#pragma once

#include <QString>
#include <optional>

#include "update/HttpGet.h"

namespace karvel {

// Start-up waits for the update service at most this long in all.
inline constexpr int kVersionCheckMs = 3000;
// A version file is a few dozen bytes; anything this large is not one.
inline constexpr qint64 kVersionFileMaxBytes = 64 * 1024;

// The newest published version: the text at versions.windows.latest_version of the version file
// at `url`, or an empty text when anything at all goes wrong. Never logs or shows anything.
QString FetchVersion_Windows(const QString& url,
                             const HttpGetLimits& limits = {kVersionCheckMs, kVersionCheckMs,
                                                            kVersionFileMaxBytes});

// Reads the version text out of a version file's body; empty when it is not there as a text.
QString latestVersionFromJson(const QByteArray& body);

// Compares two version texts of the form N(.N)* (ASCII digits, any number of parts) part by part
// as whole numbers of any size, a missing part counting as 0: negative when a is older, 0 when
// they are the same version ("2026.12" and "2026.12.0" are), positive when a is newer. Empty when
// either text has another form: empty, "Version info not available", "2026.12.10-rc1", " 1.2".
std::optional<int> compareVersionTexts(const QString& a, const QString& b);

// True exactly when both are version texts and remote is the newer one: "2026.12.10" is newer than
// "2026.12.9". A text of any other form on either side is never an update.
bool IsUpdateNeeded(const QString& remote, const QString& local);

// True for an https address, and for an http address of this machine's loopback (a test server,
// a local mirror): the only base URLs taken from karvel.ini.
bool isTrustedBaseUrl(const QString& text);

// The update service's base URL: karvel.ini section "Update", key "BaseUrl", when
// isTrustedBaseUrl holds for it; otherwise the built-in default. A trailing slash is dropped.
QString updateBaseUrl(const QString& iniPath, const QString& builtInDefault);
QString versionFileUrl(const QString& baseUrl);
QString programFileUrl(const QString& baseUrl);

}  // namespace karvel
