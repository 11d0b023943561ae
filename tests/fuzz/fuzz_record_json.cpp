// One line from a sync peer, taken as the server takes a line that is not a command, and as the
// client takes a reply. The vault (in memory) holds four records whose guids the seeds use: two
// with a readable updated_at (with and without milliseconds), one with NULL, one with a text that
// is no date. Checks:
// - the line reads as an object, as another JSON value or as no JSON, and an object as such;
// - a merge that fails leaves the vault exactly as it was;
// - a merge that succeeds inserts a new guid, overwrites a local copy exactly when that copy is
//   older (or its time stamp unreadable) and ignores it otherwise, writes every member as its
//   reader gives it (time stamps in the bound form with .000, texts as UTF-8 keeps them) and
//   touches no other record;
// - the time stamp readers give back the digits they were given;
// - a count reply reads as a count only in its own shape.

#include <QJsonArray>
#include <QJsonDocument>

#include "platform/Error.h"
#include "sync/Protocol.h"
#include "sync/RecordJson.h"
#include "sync/RecordMerge.h"
#include "sync/SyncState.h"
#include "sync/WireTime.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace karvel::sync;
using karvel::Database;
using karvel::ResultSet;
using karvel::Row;
using karvel::fuzz::require;
using karvel::fuzz::visible;

namespace {

Database& vault() {
    Database& db = karvel::fuzz::memoryVault(0);
    static const bool seeded = [&db] {
        db.exec(QStringLiteral(
            "INSERT INTO vault (guid, updated_at) VALUES ('{LOCAL-A}', '2024-03-05 12:00:00.500'), "
            "('{LOCAL-B}', '2024-03-05 12:00:00'), ('{LOCAL-NULL}', NULL), "
            "('{LOCAL-BAD}', 'yesterday')"));
        return true;
    }();
    (void)seeded;
    return db;
}

// A successful positional reading of a full-length text gives back its digits.
void checkTimeReading(const QString& text) {
    std::optional<QDateTime> read;
    try {
        read = JSONDate_To_Datetime(text);
    } catch (const karvel::Error&) {
    }
    const std::optional<QDateTime> stored = storedDateTime(text);
    require(read.has_value() == stored.has_value(), "both time readers agree on what is a date",
            visible(text));
    if (!read) return;
    require(read->isValid() && stored->isValid(), "a time stamp read is a valid date-time");
    require(stored->addMSecs(-stored->time().msec()) == *read,
            "the stored form differs from the wire form by milliseconds only", visible(text));
    if (text.size() < 19) return;
    const QString wire = wireText(*read);
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        require(wire[i] == text[i], "a time stamp keeps its digits",
                visible(text) + QStringLiteral(" -> ") + wire);
    }
}

QVariant expectedColumn(const QJsonObject& record, const RecordMember& m) {
    const QString name = QLatin1String(m.name);
    switch (m.kind) {
        case MemberKind::Text:
            return QString::fromUtf8(memberText(record, name).toUtf8());
        case MemberKind::Flag:
            return qint64(memberFlag(record, name) ? 1 : 0);
        case MemberKind::Time:
            return boundText(JSONDate_To_Datetime(memberText(record, name)));
    }
    return {};
}

qsizetype findRow(const ResultSet& rows, const QString& guid) {
    for (qsizetype i = 0; i < rows.rows.size(); ++i) {
        if (rows.rows[i].at(0).toString() == guid) return i;
    }
    return -1;
}

void checkMerge(const QJsonObject& record) {
    QString guid;
    try {
        guid = memberText(record, QStringLiteral("guid"));
    } catch (const karvel::Error&) {
        return;  // the server ends the connection
    }
    if (guid.startsWith(kTestPrefix)) return;
    // Checking each member reader below needs them to be usable at all.
    for (const RecordMember& m : kRecordMembers) {
        if (m.kind == MemberKind::Time && record.value(QLatin1String(m.name)).isString())
            checkTimeReading(record.value(QLatin1String(m.name)).toString());
    }

    vault().exec(QStringLiteral("BEGIN"));
    const ResultSet before = karvel::fuzz::vaultRows(vault());
    SyncCounters counters;
    QString status;
    QString failure;
    try {
        status = HandleRecordSync(vault(), record, counters, {});
    } catch (const karvel::Error& e) {
        failure = e.message();
    }
    const ResultSet after = karvel::fuzz::vaultRows(vault());
    vault().exec(QStringLiteral("ROLLBACK"));

    if (!failure.isEmpty()) {
        require(after.rows == before.rows, "a record that fails to merge writes nothing", failure);
        require(counters.total == 0, "a failed merge counts nothing");
        return;
    }
    require(counters.total == 1, "a merge counts once");
    const qsizetype old = findRow(before, guid);
    const qsizetype now = findRow(after, guid);
    require(now >= 0, "the merged guid is in the vault", visible(guid));
    const QDateTime incoming =
        JSONDate_To_Datetime(memberText(record, QStringLiteral("updated_at")));
    if (old < 0) {
        require(status == QLatin1String("inserted"), "a new guid is inserted", status);
        require(after.rows.size() == before.rows.size() + 1, "an insert adds one row");
    } else {
        const int at = before.columnIndex(QStringLiteral("updated_at"));
        const QVariant local = before.rows[old].at(at);
        const std::optional<QDateTime> localTime =
            local.isNull() ? std::nullopt : storedDateTime(local.toString());
        const bool newer = !localTime || *localTime < incoming;
        require(status == QLatin1String(newer ? "updated" : "ignored"),
                "a local copy is overwritten exactly when it is older", status);
        require(after.rows.size() == before.rows.size(), "an existing guid adds no row");
        if (!newer) {
            require(after.rows == before.rows, "an ignored record changes nothing");
            return;
        }
    }
    // Every other record is untouched.
    for (qsizetype i = 0; i < before.rows.size(); ++i) {
        if (i == old) continue;
        const qsizetype same = findRow(after, before.rows[i].at(0).toString());
        require(same >= 0 && after.rows[same] == before.rows[i], "other records stay as they are");
    }
    const Row& row = after.rows[now];
    for (size_t i = 1; i + 1 < kRecordMembers.size(); ++i) {
        const RecordMember& m = kRecordMembers[i];
        const QVariant want = expectedColumn(record, m);
        const QVariant got = row.at(after.columnIndex(QLatin1String(m.name)));
        require(got == want, "a merged record holds what its members read as",
                QLatin1String(m.name) + QStringLiteral(": got ") + visible(got.toString()) +
                    QStringLiteral(", expected ") + visible(want.toString()));
    }
    const QVariant synced = row.at(after.columnIndex(QStringLiteral("synced_at")));
    require(storedDateTime(synced.toString()).has_value(), "a merge stamps synced_at");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(line);

    checkTimeReading(text);
    const std::optional<qint64> count = countFromReply(text);
    if (count) {
        require(*count >= 0 && text.startsWith(QLatin1String("{\"guid\":\"#COUNT#")) &&
                    text.endsWith(u'}'),
                "only the count reply's shape reads as a count", visible(text));
    }

    const ParsedLine parsed = parseJsonLine(line);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    const bool isObject = error.error == QJsonParseError::NoError && document.isObject();
    require((parsed.kind == ParsedLine::Object) == isObject, "objects read as objects");
    if (parsed.kind == ParsedLine::OtherValue) {
        require(error.error != QJsonParseError::NoError || document.isArray(),
                "another JSON value is not an object");
    }
    if (parsed.kind == ParsedLine::Object) {
        require(parsed.object == document.object(), "the object is read whole");
        checkMerge(parsed.object);
    }
    return 0;
}
