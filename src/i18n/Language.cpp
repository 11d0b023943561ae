/*
 * Keeps the interface language in an INI file and reads the user's locale. LoadLanguage and
 * SaveLanguage share kLanguageKey, so a code saved by one is what the other returns. LoadLanguage
 * falls back to "PT" on every failure instead of throwing, while SaveLanguage throws Error.
 * loginMessages translates on each call, so its texts follow whatever translator is installed at
 * that moment.
 */
#include "i18n/Language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include "platform/Error.h"
#include "platform/OwnerOnly.h"

namespace karvel {

namespace {
// In INI format the part before the slash is the section, so this is the key SelectedLanguage
// under [Settings].
const QString kLanguageKey = QStringLiteral("Settings/SelectedLanguage");

// Gives tr() the context "Language" for SaveLanguage's error text.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Language)
};
}  // namespace

QString LoadLanguage(const QString& iniPath) {
    const QFileInfo info(iniPath);
    if (!info.isFile() || !info.isReadable()) return QStringLiteral("PT");
    restrictToOwner(iniPath);
    const QSettings ini(iniPath, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return QStringLiteral("PT");
    return ini.value(kLanguageKey, QStringLiteral("PT")).toString();
}

void SaveLanguage(const QString& iniPath, const QString& code) {
    // QSettings writes through a new file that takes the existing file's mode: give it an
    // owner-only file to copy (a new empty one reads as "PT").
    if (!createOwnerOnlyFile(iniPath)) restrictToOwner(iniPath);
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kLanguageKey, code);
    // sync() writes the file now, so status() reports a failed write here.
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        throw Error(Text::tr("Cannot write the settings file %1").arg(iniPath));
    }
}

// For a system locale of pt_BR, name() gives "pt_BR" and the cut leaves "pt".
QString GetSystemLanguage() {
    QString name = QLocale::system().name();
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    if (cut >= 0) name.truncate(cut);
    return name.toLower().left(9);
}

LoginMessages loginMessages() {
    return {QCoreApplication::translate("LoginMessages", "Incorrect password"),
            QCoreApplication::translate("LoginMessages", "The typed passwords are not the same"),
            QCoreApplication::translate(
                "LoginMessages",
                "The password must meet the following security requirements:\r\nat least 8 "
                "characters and 3 of the following: uppercase, lowercase, numbers, symbols")};
}

}  // namespace karvel
