#pragma once

#include <QString>

#include "i18n/Language.h"

namespace karvel {

// The text that tells the outcome of the start-up version check. The maintenance tab's
// check-updates message differs from the update page's only in one Portuguese word.
enum class UpdateStatusUse { UpdatePage, CheckUpdatesMessage };

QString updateStatusText(TLanguage language, const QString& versionText, const QString& remoteText,
                         bool updatePending, UpdateStatusUse use = UpdateStatusUse::UpdatePage);

// Why this copy cannot update itself: it was installed by a package manager (packaged), or this
// process may not change unwritablePath, its program file or folder.
QString updateBlockedText(TLanguage language, bool packaged, const QString& unwritablePath);

}  // namespace karvel
