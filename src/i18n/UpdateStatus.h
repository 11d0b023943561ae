#pragma once

#include <QString>

namespace karvel {

// The text that tells the outcome of the start-up version check, in the language installed. The
// maintenance tab's check-updates message differs from the update page's only in one Portuguese
// word.
enum class UpdateStatusUse { UpdatePage, CheckUpdatesMessage };

QString updateStatusText(const QString& versionText, const QString& remoteText, bool updatePending,
                         UpdateStatusUse use = UpdateStatusUse::UpdatePage);

// Why this copy cannot update itself, in the language installed: it was installed by a package
// manager (packaged), or this process may not change unwritablePath, its program file or folder.
QString updateBlockedText(bool packaged, const QString& unwritablePath);

}  // namespace karvel
