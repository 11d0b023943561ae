#pragma once

#include <QString>

namespace karvel {

// Removes leading and trailing blanks and control characters (every unit up to U+0020), the
// trimming that the login, the search box and the URL check apply to what the user typed.
QString trimControl(const QString& text);

}  // namespace karvel
