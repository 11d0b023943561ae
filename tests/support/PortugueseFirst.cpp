// Linked into every test program: the tests run in the program's default language, Portuguese,
// as the window does before any language is chosen, unless a test chooses another.
#include <QCoreApplication>

#include "i18n/Interface.h"

namespace {

void portugueseFirst() {
    karvel::installLanguage(karvel::LangPT);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(portugueseFirst)
