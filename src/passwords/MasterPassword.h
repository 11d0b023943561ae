#pragma once

#include <QString>

namespace karvel {

enum class MasterPasswordProblem { None, Differ, TooWeak };

// The checks a new or typed master password passes before any file is created or opened: the
// confirmation (when there is one) must match, and the strength rule must hold. Both texts are
// expected trimmed already.
MasterPasswordProblem checkMasterPassword(const QString& password, const QString* confirmation);

}  // namespace karvel
