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
    if (!httpGetToMemory(QUrl(url), limits, body).isEmpty()) return {};
    return latestVersionFromJson(body);
}

QString latestVersionFromJson(const QByteArray& body) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return {};
    const QJsonValue value = doc.object()
                                 .value(QLatin1String("versions"))
                                 .toObject()
                                 .value(QLatin1String("windows"))
                                 .toObject()
                                 .value(QLatin1String("latest_version"));
    return value.isString() ? value.toString() : QString();
}

bool IsUpdateNeeded(const QString& remote, const QString& local) {
    // QString's own ordering is not guaranteed to be plain code-unit order, so spell it out.
    return std::lexicographical_compare(local.utf16(), local.utf16() + local.size(), remote.utf16(),
                                        remote.utf16() + remote.size());
}

bool isTrustedBaseUrl(const QString& text) {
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
    if (QFileInfo(iniPath).isFile()) {
        const QSettings ini(iniPath, QSettings::IniFormat);
        const QString stored = ini.value(QStringLiteral("Update/BaseUrl")).toString().trimmed();
        if (isTrustedBaseUrl(stored)) base = stored;
    }
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

QString versionFileUrl(const QString& baseUrl) {
    return baseUrl + QStringLiteral("/webservices/karvel/karvel.ver");
}

QString programFileUrl(const QString& baseUrl) {
    return baseUrl + QStringLiteral("/webservices/karvel/karvel.dat");
}

}  // namespace karvel
