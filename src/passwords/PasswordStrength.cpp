/*
 * Tests a password against a minimum length and four ASCII categories. Each character counts
 * toward at most one category, and a category counts toward conditions only when its switch is on.
 */
#include "passwords/PasswordStrength.h"

namespace karvel {

namespace {

// Covers the ASCII punctuation between and around the digits and letters; 0x60 and 0x7E fall
// outside these ranges.
bool isSymbol(char16_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5F) ||
           (c >= 0x7B && c <= 0x7D);
}

}  // namespace

bool CheckPasswordComplexity(const QString& password, int minLength, int conditions, bool upper,
                             bool lower, bool numbers, bool symbols) {
    if (password.size() < minLength) return false;
    bool hasUpper = false, hasLower = false, hasDigit = false, hasSymbol = false;
    for (const QChar ch : password) {
        const char16_t c = ch.unicode();
        if (c >= u'A' && c <= u'Z') {
            hasUpper = true;
        } else if (c >= u'a' && c <= u'z') {
            hasLower = true;
        } else if (c >= u'0' && c <= u'9') {
            hasDigit = true;
        } else if (isSymbol(c)) {
            hasSymbol = true;
        }
    }
    // Characters outside ASCII letters, digits and these symbols, such as space or accented
    // letters, add nothing. For example, "Abc12345" with all switches on meets upper, lower and
    // digits: 3 met, so conditions 3 passes.
    const int met = int(upper && hasUpper) + int(lower && hasLower) + int(numbers && hasDigit) +
                    int(symbols && hasSymbol);
    return met >= conditions;
}

}  // namespace karvel
