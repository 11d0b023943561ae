#include "i18n/Interface.h"

#include <QCoreApplication>
#include <QTranslator>

namespace karvel {

namespace {

TLanguage current = LangPT;
QTranslator* installed = nullptr;

}  // namespace

void installLanguage(TLanguage language) {
    // One translator per language, loaded once and kept for the process: Qt keeps only pointers.
    static QTranslator translators[2];
    QTranslator* wanted = &translators[language == LangEN ? 1 : 0];
    if (wanted->isEmpty()) {
        [[maybe_unused]] const bool loaded =
            wanted->load(language == LangEN ? QStringLiteral(":/i18n/karvel_en.qm")
                                            : QStringLiteral(":/i18n/karvel_pt.qm"));
        // The files are built into the program; only a broken build lacks them.
        Q_ASSERT(loaded);
    }
    current = language;
    if (installed == wanted) return;
    if (installed) QCoreApplication::removeTranslator(installed);
    QCoreApplication::installTranslator(wanted);
    installed = wanted;
}

TLanguage installedLanguage() {
    return current;
}

}  // namespace karvel
