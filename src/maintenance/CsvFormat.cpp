/*
 * Maps each CSV format the import knows to a command-line key and a display name through the
 * single kFormats table, and recognises a format from its header row. csvFormatHeaders lists the
 * header records each format may start with. detectCsvFormat tries the formats in table order and
 * returns the first whose list holds the record exactly. Karvel has no header list, so it is never
 * detected.
 */
#include "maintenance/CsvFormat.h"

namespace karvel {

namespace {

struct FormatNames {
    CsvFormat format;
    const char* key;
    const char* name;
};

constexpr FormatNames kFormats[] = {
    {CsvFormat::Karvel, "karvel", "Karvel"},
    {CsvFormat::KeePassXC, "keepassxc", "KeePassXC"},
    {CsvFormat::Bitwarden, "bitwarden", "Bitwarden"},
    {CsvFormat::Chrome, "chrome", "Chrome/Chromium"},
    {CsvFormat::Firefox, "firefox", "Firefox"},
};

const FormatNames& names(CsvFormat format) {
    for (const FormatNames& entry : kFormats) {
        if (entry.format == format) return entry;
    }
    // A value outside the table falls back to the Karvel entry.
    return kFormats[0];
}

// Splits on commas only, with no trimming or quote handling, so headers are compared with exact
// case and spacing.
QStringList split(const char* header) {
    return QString::fromLatin1(header).split(QLatin1Char(','));
}

}  // namespace

QString csvFormatName(CsvFormat format) {
    return QString::fromLatin1(names(format).name);
}

QString csvFormatKey(CsvFormat format) {
    return QString::fromLatin1(names(format).key);
}

std::optional<CsvFormat> csvFormatFromKey(const QString& key) {
    for (const FormatNames& entry : kFormats) {
        if (key == QLatin1String(entry.key)) return entry.format;
    }
    return std::nullopt;
}

QStringList csvFormatKeys() {
    QStringList keys;
    for (const FormatNames& entry : kFormats) keys.append(QLatin1String(entry.key));
    return keys;
}

QList<QStringList> csvFormatHeaders(CsvFormat format) {
    switch (format) {
        case CsvFormat::Karvel:
            return {};
        case CsvFormat::KeePassXC: {
            const QStringList full =
                split("Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created");
            // KeePassXC is accepted with all ten columns or with only its first six, Group to
            // Notes.
            return {full, full.mid(0, 6)};
        }
        case CsvFormat::Bitwarden:
            return {
                split("folder,favorite,type,name,notes,fields,reprompt,login_uri,"
                      "login_username,login_password,login_totp")};
        case CsvFormat::Chrome: {
            const QStringList full = split("name,url,username,password,note");
            // Chrome is accepted with all five columns or without the trailing note column.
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
    for (const FormatNames& entry : kFormats) {
        // contains() compares whole lists field by field and in order, so a record with one extra
        // or one missing column matches no form.
        if (csvFormatHeaders(entry.format).contains(firstRecord)) return entry.format;
    }
    return std::nullopt;
}

}  // namespace karvel
