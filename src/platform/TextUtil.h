#pragma once

#include <QString>

namespace karvel {

// Removes leading and trailing blanks and control characters (every unit up to U+0020), the
// trimming that the login, the search box and the URL check apply to what the user typed.
QString trimControl(const QString& text);

// The text with every control character but tab written as a visible escape: C0 and DEL as
// "\x1b", C1 as "\u009b". For text that reaches a terminal, where such characters would act.
QString escapeControls(const QString& text);

}  // namespace karvel
