// The version file reader and the version comparison. The first byte picks: 0 the reader over
// arbitrary bytes, anything else a version file built around a version text from the input
// (with other members beside it, nested deeper or of other types). Checks: a version read from
// arbitrary bytes is there as a text at versions.windows.latest_version; a built file gives back
// exactly its text when it is a text there, and the empty text otherwise; the comparison is a
// strict order (never both ways, never against itself, transitive) over version texts, and a
// text of another form (the empty one included) is never newer or older than anything.

#include <fuzzer/FuzzedDataProvider.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/fuzz/FuzzSupport.h"
#include "update/VersionCheck.h"

using karvel::compareVersionTexts;
using karvel::IsUpdateNeeded;
using karvel::latestVersionFromJson;
using karvel::fuzz::require;
using karvel::fuzz::visible;

namespace {

void checkOrder(const QString& a, const QString& b, const QString& c) {
    require(!IsUpdateNeeded(a, a), "a version is not newer than itself");
    require(!(IsUpdateNeeded(a, b) && IsUpdateNeeded(b, a)), "never newer both ways",
            visible(a) + QStringLiteral(" / ") + visible(b));
    if (IsUpdateNeeded(b, a) && IsUpdateNeeded(c, b))
        require(IsUpdateNeeded(c, a), "newer is transitive");
    require(!IsUpdateNeeded(QString(), a), "an empty remote text is never an update");
    const std::optional<int> order = compareVersionTexts(a, b);
    if (!order) {
        require(!IsUpdateNeeded(a, b) && !IsUpdateNeeded(b, a),
                "a text that is not a version is never an update nor updated",
                visible(a) + QStringLiteral(" / ") + visible(b));
    } else {
        require(IsUpdateNeeded(a, b) == (*order > 0) && IsUpdateNeeded(b, a) == (*order < 0),
                "versions of different value are ordered, the same value is no update",
                visible(a) + QStringLiteral(" / ") + visible(b));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] == 0) {
        const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        const QString version = latestVersionFromJson(body);
        if (!version.isEmpty()) {
            const QJsonValue at = QJsonDocument::fromJson(body)
                                      .object()[QLatin1String("versions")]
                                      .toObject()[QLatin1String("windows")]
                                      .toObject()[QLatin1String("latest_version")];
            require(at.isString() && at.toString() == version,
                    "a version read is the text at its place");
        }
        checkOrder(version, QString::fromUtf8(body), QString::fromUtf8(body.left(body.size() / 2)));
        return 0;
    }

    FuzzedDataProvider input(data + 1, size - 1);
    const QString text = QString::fromStdString(input.ConsumeRandomLengthString(40));
    QString other = QString::fromStdString(input.ConsumeRandomLengthString(40));
    // Beside the members on the path, never in their place.
    if (other == QLatin1String("latest_version") || other == QLatin1String("versions"))
        other.prepend(u'x');
    const int shape = input.ConsumeIntegralInRange(0, 4);
    QJsonValue value = text;
    if (shape == 1) value = QJsonArray{text};
    if (shape == 2) value = double(text.size());
    if (shape == 3) value = QJsonValue::Null;
    QJsonObject windows{{QStringLiteral("latest_version"), value}, {other, other}};
    QJsonObject versions{{QStringLiteral("windows"), windows}, {QStringLiteral("linux"), other}};
    QJsonObject root{{QStringLiteral("versions"), versions}, {other, 1}};
    if (shape == 4) root = QJsonObject{{QStringLiteral("versions"), QJsonArray{versions}}};
    const QByteArray body = QJsonDocument(root).toJson(
        input.ConsumeBool() ? QJsonDocument::Compact : QJsonDocument::Indented);
    const QString read = latestVersionFromJson(body);
    require(read == (shape == 0 ? text : QString()), "a built version file gives its text back",
            visible(read) + QStringLiteral(" / ") + visible(text));
    checkOrder(text, other, read);
    return 0;
}
