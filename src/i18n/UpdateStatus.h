#pragma once

#include <QString>

#include "i18n/Language.h"

namespace karvel {

// The text that tells the outcome of the start-up version check. The maintenance tab's
// check-updates message differs from the update page's only in one Portuguese word.
enum class UpdateStatusUse { UpdatePage, CheckUpdatesMessage };

QString updateStatusText(TLanguage language, const QString& versionText, const QString& remoteText,
                         bool updatePending, UpdateStatusUse use = UpdateStatusUse::UpdatePage);

}  // namespace karvel
