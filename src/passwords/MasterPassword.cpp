/*
 * Compares the confirmation first, skipping that when it is null, so a mismatch reports Differ
 * even when the password is also too weak.
 */
#include "passwords/MasterPassword.h"

#include "passwords/PasswordStrength.h"

namespace karvel {

MasterPasswordProblem checkMasterPassword(const QString& password, const QString* confirmation) {
    if (confirmation && *confirmation != password) return MasterPasswordProblem::Differ;
    if (!meetsStrengthRule(password)) return MasterPasswordProblem::TooWeak;
    return MasterPasswordProblem::None;
}

}  // namespace karvel
