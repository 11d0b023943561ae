#include "maintenance/CsvFormat.h"

namespace karvel {

namespace {

constexpr CsvFormat kAll[] = {CsvFormat::Karvel, CsvFormat::KeePassXC, CsvFormat::Bitwarden,
                              CsvFormat::Chrome, CsvFormat::Firefox};

QStringList split(const char* header) {
    return QString::fromLatin1(header).split(QLatin1Char(','));
}

}  // namespace

QString csvFormatName(CsvFormat format) {
    switch (format) {
        case CsvFormat::Karvel:
            return QStringLiteral("Karvel");
        case CsvFormat::KeePassXC:
            return QStringLiteral("KeePassXC");
        case CsvFormat::Bitwarden:
            return QStringLiteral("Bitwarden");
        case CsvFormat::Chrome:
            return QStringLiteral("Chrome/Chromium");
        case CsvFormat::Firefox:
            return QStringLiteral("Firefox");
    }
    return {};
}

QString csvFormatKey(CsvFormat format) {
    switch (format) {
        case CsvFormat::Karvel:
            return QStringLiteral("karvel");
        case CsvFormat::KeePassXC:
            return QStringLiteral("keepassxc");
        case CsvFormat::Bitwarden:
            return QStringLiteral("bitwarden");
        case CsvFormat::Chrome:
            return QStringLiteral("chrome");
        case CsvFormat::Firefox:
            return QStringLiteral("firefox");
    }
    return {};
}

std::optional<CsvFormat> csvFormatFromKey(const QString& key) {
    for (CsvFormat format : kAll) {
        if (csvFormatKey(format) == key) return format;
    }
    return std::nullopt;
}

QStringList csvFormatKeys() {
    QStringList keys;
    for (CsvFormat format : kAll) keys.append(csvFormatKey(format));
    return keys;
}

QList<QStringList> csvFormatHeaders(CsvFormat format) {
    switch (format) {
        case CsvFormat::Karvel:
            return {};
        case CsvFormat::KeePassXC: {
            const QStringList full =
                split("Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created");
            return {full, full.mid(0, 6)};
        }
        case CsvFormat::Bitwarden:
            return {
                split("folder,favorite,type,name,notes,fields,reprompt,login_uri,"
                      "login_username,login_password,login_totp")};
        case CsvFormat::Chrome: {
            const QStringList full = split("name,url,username,password,note");
            return {full, full.mid(0, 4)};
        }
        case CsvFormat::Firefox:
            return {
                split("url,username,password,httpRealm,formActionOrigin,guid,timeCreated,"
                      "timeLastUsed,timePasswordChanged")};
    }
    return {};
}

std::optional<CsvFormat> detectCsvFormat(const QStringList& firstRecord) {
    for (CsvFormat format : kAll) {
        if (csvFormatHeaders(format).contains(firstRecord)) return format;
    }
    return std::nullopt;
}

}  // namespace karvel
