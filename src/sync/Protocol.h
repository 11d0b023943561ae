#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace karvel::sync {

// The plain sync port a server listens on and a client aims at unless told otherwise.
inline constexpr quint16 kDefaultSyncPort = 50001;
// The secure listener's port beside a plain one: the next port up, or the one below at the top.
quint16 securePortFor(quint16 plainPort);

// A reader accepts at most this many bytes before the line feed (a carriage return included).
inline constexpr qsizetype kMaxLineBytes = 16384;

inline const QByteArray kGetCount = QByteArrayLiteral("GET_COUNT");
inline const QByteArray kGetRecords = QByteArrayLiteral("GET_RECORDS");
// Sent after the last record of a GET_RECORDS answer; recognised only as the whole line.
inline const QByteArray kEndMarker = QByteArrayLiteral("{\"status\":\"done\"}");
// A record offer whose guid starts with this is a connection test: answered, never merged.
inline const QString kTestPrefix = QStringLiteral("#TEST#");
inline const QString kTestGuid = QStringLiteral("#TEST# Coração");

// The count reply, e.g. {"guid":"#COUNT#12"}.
QByteArray countReply(qint64 count);
// The count of a reply line, or none when the line has another shape.
std::optional<qint64> countFromReply(const QString& line);

// {"status":"%s", "guid":"%s"}, both inserted as they are: the peers expect this exact text.
QByteArray statusReply(const QString& status, const QString& guid);
// The test message {"guid":"#TEST# Coração"}.
QByteArray testMessage();
// SERVICE_PORT:<port text>
QByteArray serviceGreeting(const QString& portText);

// The port of the port box: the text as an integer, of which the low 16 bits count.
// Throws Error("'<text>' is not a valid integer value").
quint16 portFromText(const QString& text);

}  // namespace karvel::sync
