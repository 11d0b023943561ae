#pragma once

#include <QString>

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

// True when remote sorts strictly after local, comparing UTF-16 code units as unsigned numbers:
// text order, not version order, so "2024.10.99" is newer than "2024.10.102".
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
