#pragma once

#include "i18n/Language.h"

namespace karvel {

// Puts every marked text of the process into `language`: installs that language's translator on
// the application, in place of the one before (Qt then sends every widget a LanguageChange).
// Needs the application object; call it from the thread that made it. Texts built afterwards,
// on any thread, come out in the new language.
void installLanguage(TLanguage language);

// The language installLanguage put in force; Portuguese before any call.
TLanguage installedLanguage();

}  // namespace karvel
