#pragma once

#include <QString>

namespace karvel {

// The four character classes, joined in this order when chosen.
inline constexpr const char* kGeneratorSymbols = "!@#$%^&*()-_=+[]{}|;:,.<>?";
inline constexpr const char* kGeneratorDigits = "0123456789";
inline constexpr const char* kGeneratorLower = "abcdefghijklmnopqrstuvwxyz";
inline constexpr const char* kGeneratorUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

inline const QString kEmptyCharacterSetMessage =
    QStringLiteral("Character set is empty! No options selected.");

// A random text of PasswordLength characters drawn independently and uniformly from the chosen
// classes, with the operating system's secure random source. Empty when PasswordLength is 0 or
// less. With no class chosen the result is empty and *problem (when given) receives the message
// to show.
QString GenerateRandomPassword(int PasswordLength, bool IncludeSymbols, bool IncludeNumbers,
                               bool IncludeLowercase, bool IncludeUppercase,
                               QString* problem = nullptr);

// A uniform draw from 0 to bound - 1 (bound > 0) from the secure source, without modulo bias.
quint32 secureUniform(quint32 bound);

}  // namespace karvel
