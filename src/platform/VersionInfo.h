#pragma once

#include <QString>
#include <array>
#include <optional>

namespace karvel {

// The program's four-part version number, compiled in from the build.
using VersionNumber = std::array<quint16, 4>;

std::optional<VersionNumber> programVersion();

}  // namespace karvel

namespace karvel {

// The version text shown to the user and compared with the published one: b.cc.d of a.b.c.d,
// where cc is the last two digits of c; "Version info not available" without a version record.
QString GetAppVersionWindows(const std::optional<VersionNumber>& version = programVersion());

}  // namespace karvel
