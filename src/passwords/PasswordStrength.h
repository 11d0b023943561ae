#pragma once

#include <QString>

namespace karvel {

// True when password has at least minLength UTF-16 units and characters of at least `conditions`
// of the categories whose switch is on.
bool CheckPasswordComplexity(const QString& password, int minLength, int conditions, bool upper,
                             bool lower, bool numbers, bool symbols);

// The rule every master password is held to: 8 units, 3 of the 4 categories.
inline bool meetsStrengthRule(const QString& password) {
    return CheckPasswordComplexity(password, 8, 3, true, true, true, true);
}

}  // namespace karvel
