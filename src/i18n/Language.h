#pragma once

#include <QString>

namespace karvel {

enum TLanguage { LangPT = 0, LangEN = 1 };

// Exactly "EN" is English; every other code, lower-case "en" included, is Portuguese.
inline TLanguage languageFromCode(const QString& code) {
    return code == QLatin1String("EN") ? LangEN : LangPT;
}
inline QString languageCode(TLanguage language) {
    return language == LangEN ? QStringLiteral("EN") : QStringLiteral("PT");
}
inline int Get_ComboBox_Language_ItemIndex(const QString& language) {
    return language == QLatin1String("EN") ? 1 : 0;
}

// The stored interface language from karvel.ini ("PT" when the file, section or key is missing
// or the file cannot be read). Reading never writes the file; a file readable by others is made
// owner-only.
QString LoadLanguage(const QString& iniPath);
// Stores a language code in karvel.ini (owner-only), keeping the rest of the file; throws Error
// when the file cannot be written.
void SaveLanguage(const QString& iniPath, const QString& code);

// The language code of the user's locale (ISO 639, lower case).
QString GetSystemLanguage();

// The three texts of the login, in the language installed (i18n/Interface.h).
struct LoginMessages {
    QString incorrectPassword;
    QString passwordsDiffer;
    QString strengthRule;
};
LoginMessages loginMessages();

}  // namespace karvel
