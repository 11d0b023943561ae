/*
 * Maps exports of other password managers onto the 12 texts of the program's own record.
 * ForeignEntries takes the header, or picks one by the first record's field count; each next reads
 * one RFC 4180 record and checks its field count against header_, and map picks its values by
 * column name, turns line breaks into CR LF, names an untitled entry after its URL's host and
 * makes time stamps UTC texts. The helpers above the class do the conversions of single values.
 */
#include "maintenance/ForeignCsv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>

#include "maintenance/CsvReader.h"
#include "maintenance/Rfc4180.h"
#include "platform/Error.h"

namespace karvel {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ForeignCsv)
};

QString utcText(const QDateTime& time) {
    if (!time.isValid()) return {};
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// KeePassXC writes ISO 8601 in UTC; a time without a zone is taken as UTC too.
QVariant isoTime(const QString& text) {
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // Qt reads a time without a zone as local time; setTimeSpec keeps its clock digits and
    // relabels them UTC, so no shift applies.
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) time.setTimeSpec(Qt::UTC);
    const QString utc = utcText(time);
    return utc.isEmpty() ? QVariant() : QVariant(utc);
}

// Firefox writes milliseconds since 1970.
QVariant epochMsTime(const QString& text) {
    bool ok = false;
    const qint64 ms = text.trimmed().toLongLong(&ok);
    // Text that is not a number, zero or a negative value gives null, so the insert falls back to
    // the current time.
    if (!ok || ms <= 0) return {};
    return utcText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

QString lastPathElement(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.constLast();
}

QString hostOf(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty()) return {};
    // Bitwarden joins several addresses with commas; the first one names the entry.
    const QString first = trimmed.section(QLatin1Char(','), 0, 0);
    return QUrl::fromUserInput(first).host();
}

QString withCrLf(QString text) {
    // CR LF is first folded to LF so it is not doubled; then lone CRs become LF, and every LF
    // becomes CR LF.
    text.replace(kLineBreak, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), kLineBreak);
}

QString joinNotes(const QString& notes, const QStringList& extraLines) {
    QString result = notes;
    for (const QString& line : extraLines) {
        if (line.isEmpty()) continue;
        if (!result.isEmpty()) result += kLineBreak;
        result += line;
    }
    return result;
}

}  // namespace

ImportLabels ImportLabels::forLanguage(TLanguage language) {
    // Only LangEN gets the English user and password labels; every other language gets the other
    // wording, while URL and TOTP read the same in both.
    const bool en = language == LangEN;
    return {en ? QStringLiteral("Username:") : QStringLiteral("Utilizador:"),
            en ? QStringLiteral("Password:") : QStringLiteral("Palavra passe:"),
            QStringLiteral("URL:"), QStringLiteral("TOTP:")};
}

ForeignEntries::ForeignEntries(CsvReader& reader, CsvFormat format, const ImportLabels& labels)
    : reader_(reader), format_(format), labels_(labels) {
    const QList<QStringList> headers = csvFormatHeaders(format);
    if (!readRfc4180Record(reader_, record_, line_)) return;
    if (headers.contains(record_)) {
        header_ = record_;
        return;
    }
    // A first record that is not a known header is taken as an entry, in the columns of the header
    // with as many fields; the loop does not stop, so of several such headers the last in the list
    // wins.
    for (const QStringList& header : headers) {
        if (header.size() == record_.size()) header_ = header;
    }
    if (header_.isEmpty())
        throw Error(Text::tr("line %1: %2 fields, but a %3 export has %4")
                        .arg(line_)
                        .arg(record_.size())
                        .arg(csvFormatName(format))
                        .arg(headers.constFirst().size()));
    // The first record is then an entry, and the first call to next hands it out instead of
    // reading.
    pending_ = true;
}

bool ForeignEntries::next(ForeignRecord& entry) {
    if (!pending_ && !readRfc4180Record(reader_, record_, line_)) return false;
    pending_ = false;
    if (record_.size() != header_.size())
        throw Error(Text::tr("line %1: %2 fields where the header has %3")
                        .arg(line_)
                        .arg(record_.size())
                        .arg(header_.size()));
    entry = map(record_);
    return true;
}

QString ForeignEntries::value(const QStringList& record, const char* column) const {
    // A column the matched header lacks, as in an older export, gives an empty value rather than
    // failing.
    const qsizetype index = header_.indexOf(QLatin1String(column));
    return index < 0 ? QString() : record.at(index);
}

ForeignRecord ForeignEntries::map(const QStringList& r) const {
    QString category, type = QStringLiteral("Login"), title, user, password, url, totp, notes;
    ForeignRecord out;
    switch (format_) {
        case CsvFormat::KeePassXC: {
            // The first element of the path is the database's root group, which holds everything.
            const QStringList path = value(r, "Group").split(QLatin1Char('/'));
            // The first path element is dropped and the last remaining one names the category:
            // Root/Work/Mail gives Mail, and a group of one element gives none.
            category =
                path.size() > 1 ? lastPathElement(path.mid(1).join(QLatin1Char('/'))) : QString();
            title = value(r, "Title");
            user = value(r, "Username");
            password = value(r, "Password");
            url = value(r, "URL");
            totp = value(r, "TOTP");
            notes = value(r, "Notes");
            out.createdAt = isoTime(value(r, "Created"));
            out.updatedAt = isoTime(value(r, "Last Modified"));
            break;
        }
        case CsvFormat::Bitwarden:
            category = lastPathElement(value(r, "folder"));
            if (!value(r, "type").isEmpty()) type = value(r, "type");
            title = value(r, "name");
            user = value(r, "login_username");
            password = value(r, "login_password");
            url = value(r, "login_uri");
            totp = value(r, "login_totp");
            // The fields column's lines, whatever their break style, are appended to the notes one
            // by one, empty ones left out, with CR LF only between non-empty parts.
            notes = joinNotes(value(r, "notes"), withCrLf(value(r, "fields")).split(kLineBreak));
            break;
        case CsvFormat::Chrome:
            title = value(r, "name");
            user = value(r, "username");
            password = value(r, "password");
            url = value(r, "url");
            notes = value(r, "note");
            break;
        case CsvFormat::Firefox: {
            user = value(r, "username");
            password = value(r, "password");
            url = value(r, "url");
            const QString realm = value(r, "httpRealm");
            notes = realm.isEmpty() ? QString() : QStringLiteral("httpRealm: ") + realm;
            out.createdAt = epochMsTime(value(r, "timeCreated"));
            out.updatedAt = epochMsTime(value(r, "timePasswordChanged"));
            break;
        }
        case CsvFormat::Karvel:
            break;
    }
    // Formats without a title column, or entries with an empty title, get the URL's host, so
    // Firefox entries are named by their site.
    if (title.isEmpty()) title = hostOf(url);
    const bool hasTotp = !totp.isEmpty();
    // The username, password and URL labels are set even when their values are empty; the TOTP
    // label only with a code.
    out.fields = {category, type,
                  title,    labels_.user,
                  user,     labels_.password,
                  password, labels_.url,
                  url,      hasTotp ? labels_.totp : QString(),
                  totp,     withCrLf(notes)};
    // One known time stands for both; with neither, both stay null and the insert's coalesce gives
    // the current time.
    if (out.createdAt.isNull()) out.createdAt = out.updatedAt;
    if (out.updatedAt.isNull()) out.updatedAt = out.createdAt;
    return out;
}

}  // namespace karvel
