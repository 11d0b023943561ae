/*
 * Builds and reads the fixed line texts both peers exchange: the count reply, status replies, the
 * test message and the service greeting, along with the port arithmetic for the secure listener
 * and the port box.
 */
#include "sync/Protocol.h"

#include <QCoreApplication>

#include "platform/Error.h"
#include "sync/RecordJson.h"

namespace karvel::sync {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(Protocol)
};

const QString kCountPrefix = QStringLiteral("{\"guid\":\"#COUNT#");

}  // namespace

QByteArray countReply(qint64 count) {
    return kCountPrefix.toUtf8() + QByteArray::number(count) + QByteArrayLiteral("\"}");
}

// Accepts only the prefix, plain decimal digits and two closing characters: {"guid":"#COUNT#12"}
// gives 12. A sign, a blank or no digits give none, and toLongLong can then fail only on overflow.
std::optional<qint64> countFromReply(const QString& line) {
    if (!line.startsWith(kCountPrefix) || !line.endsWith(QLatin1Char('}'))) return std::nullopt;
    const qsizetype length = line.size() - kCountPrefix.size() - 2;
    if (length <= 0) return std::nullopt;
    const QString digits = line.mid(kCountPrefix.size(), length);
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    bool ok = false;
    const qint64 count = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return count;
}

QByteArray statusReply(const QString& status, const QString& guid) {
    return QStringLiteral("{\"status\":\"%1\", \"guid\":\"%2\"}").arg(status, guid).toUtf8();
}

QByteArray testMessage() {
    JsonWriter writer;
    writer.text("guid", kTestGuid);
    return writer.finish();
}

QByteArray serviceGreeting(const QString& portText) {
    return QByteArrayLiteral("SERVICE_PORT:") + portText.toUtf8();
}

quint16 securePortFor(quint16 plainPort) {
    // 50001 gives 50002; 65535 has no port above it and gives 65534.
    return plainPort == 65535 ? quint16(plainPort - 1) : quint16(plainPort + 1);
}

quint16 portFromText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) throw Error(Text::tr("'%1' is not a valid integer value").arg(text));
    // Keeps the low 16 bits: "70000" gives 4464, and "-1" gives 65535.
    return quint16(unsigned(value) & 0xFFFFu);
}

}  // namespace karvel::sync
