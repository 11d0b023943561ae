/*
 * Fetches the version file under time and size limits and pulls the Windows latest_version text
 * out of its JSON. Compares version texts part by part to decide whether an update is needed.
 * updateBaseUrl chooses the service's base address: the value of an ini key when isTrustedBaseUrl
 * accepts it, or else the built-in default. versionFileUrl and programFileUrl then append fixed
 * paths to that base. Any fetch or parse failure gives an empty text, and IsUpdateNeeded counts an
 * empty text as no update.
 */
#include "update/VersionCheck.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>
#include <algorithm>

namespace karvel {

QString FetchVersion_Windows(const QString& url, const HttpGetLimits& limits) {
    QByteArray body;
    // A non-empty return from httpGetToMemory counts as failure here, so the body is not parsed
    // and the result is empty.
    if (!httpGetToMemory(QUrl(url), limits, body).isEmpty()) return {};
    return latestVersionFromJson(body);
}

QString latestVersionFromJson(const QByteArray& body) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // A body that is not JSON, or JSON whose top level is an array or a scalar, gives an empty
    // text.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return {};
    // Each step that is missing or not an object gives an empty object, so the chain needs no
    // checks of its own. A missing key ends as an undefined value, which then fails isString.
    const QJsonValue value = doc.object()
                                 .value(QLatin1String("versions"))
                                 .toObject()
                                 .value(QLatin1String("windows"))
                                 .toObject()
                                 .value(QLatin1String("latest_version"));
    // A JSON number such as 2026 is not taken as a version; only a string passes.
    return value.isString() ? value.toString() : QString();
}

namespace {

// The parts of a version text without their leading zeros, or empty when the text is not one.
std::optional<QList<QStringView>> versionParts(const QString& text) {
    QList<QStringView> parts;
    // "1..2" and "1." give an empty part, and " 1" or "1-rc" a non-digit; either one rejects the
    // whole text. An empty text splits into one empty part and is rejected too.
    for (QStringView part : QStringView(text).split(QLatin1Char('.'))) {
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            })) {
            return std::nullopt;
        }
        while (part.startsWith(QLatin1Char('0'))) part = part.mid(1);
        // The views point into text's buffer, so text must outlive the result; compareVersionTexts
        // keeps a and b alive for the whole comparison.
        parts.append(part);
    }
    return parts;
}

}  // namespace

std::optional<int> compareVersionTexts(const QString& a, const QString& b) {
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right) return std::nullopt;
    // The loop runs to the longer list, and a missing part is the empty view, the same as 0. So
    // "2026.12" against "2026.12.0" compares "" with "" in the third step and returns 0.
    for (qsizetype i = 0; i < std::max(left->size(), right->size()); ++i) {
        // Without leading zeros (0 itself is the empty part), the longer number is the larger,
        // and numbers of one length compare digit by digit: no part is too large to compare.
        const QStringView x = i < left->size() ? left->at(i) : QStringView();
        const QStringView y = i < right->size() ? right->at(i) : QStringView();
        // "2026.12.10" against "2026.12.9": the third parts "10" and "9" differ in length, 2
        // against 1, so the result is 1 without comparing digits.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        // At equal length, digit characters order the same way as their numbers; the sign is
        // normalised to -1 or 1.
        if (const int order = x.compare(y); order != 0) return order < 0 ? -1 : 1;
    }
    return 0;
}

bool IsUpdateNeeded(const QString& remote, const QString& local) {
    const std::optional<int> order = compareVersionTexts(remote, local);
    // An unreadable text on either side gives nullopt, and nullopt counts as no update, as does an
    // equal or older remote.
    return order && *order > 0;
}

bool isTrustedBaseUrl(const QString& text) {
    // Strict parsing makes a text with characters that tolerant parsing would repair fail isValid.
    // An empty text has no host and is refused.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    // Plain http only where nobody on the network can answer in the service's place.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QString updateBaseUrl(const QString& iniPath, const QString& builtInDefault) {
    QString base = builtInDefault;
    // Without the ini file the default stays and QSettings is not opened.
    if (QFileInfo(iniPath).isFile()) {
        const QSettings ini(iniPath, QSettings::IniFormat);
        const QString stored = ini.value(QStringLiteral("Update/BaseUrl")).toString().trimmed();
        // A value that fails the check, a missing key (an empty text) included, quietly leaves the
        // default in place.
        if (isTrustedBaseUrl(stored)) base = stored;
    }
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

// The path starts with a slash, which relies on updateBaseUrl having dropped every trailing slash.
QString versionFileUrl(const QString& baseUrl) {
    return baseUrl + QStringLiteral("/webservices/karvel/karvel.ver");
}

QString programFileUrl(const QString& baseUrl) {
    return baseUrl + QStringLiteral("/webservices/karvel/karvel.dat");
}

}  // namespace karvel
