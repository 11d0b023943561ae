/*
 * Builds random passwords by joining the chosen character classes into one set and drawing each
 * position from it with secureUniform. secureUniform takes 32-bit values from the system generator
 * and redraws any value that would make the set's first characters more likely than the rest.
 */
#include "passwords/PasswordGenerator.h"

#include <QRandomGenerator>

namespace karvel {

quint32 secureUniform(quint32 bound) {
    // Values at or above the largest multiple of bound that fits in 32 bits are drawn again, so
    // every remainder is equally likely.
    const quint64 range = quint64(1) << 32;
    // The range is held in 64 bits because 2^32 does not fit in a quint32. For bound 3, the range
    // modulo 3 is 1, so limit is 4294967295, and only that single draw is redrawn.
    const quint64 limit = range - range % bound;
    QRandomGenerator* source = QRandomGenerator::system();
    for (;;) {
        const quint32 draw = source->generate();
        if (draw < limit) return draw % bound;
    }
}

QString GenerateRandomPassword(int PasswordLength, bool IncludeSymbols, bool IncludeNumbers,
                               bool IncludeLowercase, bool IncludeUppercase, QString* problem) {
    QString result;
    QString characters;
    if (IncludeSymbols) characters += QLatin1String(kGeneratorSymbols);
    if (IncludeNumbers) characters += QLatin1String(kGeneratorDigits);
    if (IncludeLowercase) characters += QLatin1String(kGeneratorLower);
    if (IncludeUppercase) characters += QLatin1String(kGeneratorUpper);
    // The empty set is checked before the length, so the message is given even when PasswordLength
    // is 0.
    if (characters.isEmpty()) {
        if (problem) *problem = kEmptyCharacterSetMessage;
        return result;
    }
    if (PasswordLength <= 0) return result;
    result.reserve(PasswordLength);
    // The index is always below characters.size(), because secureUniform returns less than its
    // bound.
    for (int i = 0; i < PasswordLength; ++i)
        result.append(characters.at(secureUniform(quint32(characters.size()))));
    return result;
}

}  // namespace karvel
