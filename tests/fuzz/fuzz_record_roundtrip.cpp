// Records written by our JSON writer and read back by a peer's merge. The input describes up to
// four vault rows (texts with any characters or NULL, flags NULL or any integer, time stamps NULL,
// in the stored forms with or without milliseconds, or any text); they go into one in-memory
// vault, out through both record writers (the send phase's and the GET_RECORDS answer's), and
// each line is parsed and merged into a second, empty vault. Checks: a row comes back the same,
// with time stamps cut to the second, a NULL text as the empty text and a NULL flag as false;
// a row whose time stamp is NULL or no date cannot be sent by the send phase, goes out with an
// empty time stamp in a GET_RECORDS answer, and its merge fails without writing anything. Count
// replies read back their count.

#include <fuzzer/FuzzedDataProvider.h>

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
using karvel::fuzz::require;
using karvel::fuzz::visible;

namespace {

Database& source() {
    return karvel::fuzz::memoryVault(0);
}
Database& target() {
    return karvel::fuzz::memoryVault(1);
}

QString someText(FuzzedDataProvider& input) {
    return QString::fromStdString(input.ConsumeRandomLengthString(48));
}

QVariant timeStamp(FuzzedDataProvider& input) {
    const QString digits = QStringLiteral("%1-%2-%3 %4:%5:%6")
                               .arg(input.ConsumeIntegralInRange(1, 9999), 4, 10, QLatin1Char('0'))
                               .arg(input.ConsumeIntegralInRange(1, 12), 2, 10, QLatin1Char('0'))
                               .arg(input.ConsumeIntegralInRange(1, 31), 2, 10, QLatin1Char('0'))
                               .arg(input.ConsumeIntegralInRange(0, 23), 2, 10, QLatin1Char('0'))
                               .arg(input.ConsumeIntegralInRange(0, 59), 2, 10, QLatin1Char('0'))
                               .arg(input.ConsumeIntegralInRange(0, 59), 2, 10, QLatin1Char('0'));
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            return QVariant(QMetaType::fromType<QString>());
        case 1:
            return someText(input);
        case 2:
            return digits + QStringLiteral(".%1").arg(input.ConsumeIntegralInRange(0, 999), 3, 10,
                                                      QLatin1Char('0'));
        default:
            return digits;
    }
}

// The value that the merge on the other side stores for a column, or none when the row cannot
// travel.
std::optional<QVariant> afterTrip(const RecordMember& m, const QVariant& stored) {
    switch (m.kind) {
        case MemberKind::Text:
            return stored.isNull() ? QString() : stored.toString();
        case MemberKind::Flag:
            return qint64(!stored.isNull() && stored.toLongLong() != 0 ? 1 : 0);
        case MemberKind::Time: {
            const std::optional<QDateTime> when =
                stored.isNull() ? std::nullopt : storedDateTime(stored.toString());
            if (!when) return std::nullopt;
            return boundText(when->addMSecs(-when->time().msec()));
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    source().exec(QStringLiteral("DELETE FROM vault"));
    target().exec(QStringLiteral("DELETE FROM vault"));

    const qint64 count = input.ConsumeIntegral<qint64>();
    if (count >= 0) {
        const std::optional<qint64> read = countFromReply(QString::fromUtf8(countReply(count)));
        require(read && *read == count, "a count reply reads back its count");
    }

    const int rows = input.ConsumeIntegralInRange(0, 4);
    QStringList columns;
    for (const RecordMember& m : kRecordMembers) columns.append(QLatin1String(m.name));
    const QString insert = QStringLiteral("INSERT INTO vault (") + columns.join(u',') +
                           QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(21) +
                           QLatin1Char(')');
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        for (const RecordMember& m : kRecordMembers) {
            if (values.isEmpty()) {
                values.append(QStringLiteral("{%1}").arg(r) + someText(input));
            } else if (m.kind == MemberKind::Time) {
                values.append(timeStamp(input));
            } else if (input.ConsumeIntegralInRange(0, 7) == 0) {
                values.append(QVariant(QMetaType::fromType<QString>()));
            } else if (m.kind == MemberKind::Flag) {
                values.append(input.ConsumeIntegralInRange<qint64>(-2, 2));
            } else {
                values.append(someText(input));
            }
        }
        source().exec(insert, values);
    }

    const ResultSet stored = karvel::fuzz::vaultRows(source());
    const std::vector<RecordLine> sent = readRecordLines(source(), NullTimeStamp::Fail);
    const std::vector<RecordLine> answered = readRecordLines(source(), NullTimeStamp::Empty);
    require(qsizetype(sent.size()) == stored.rows.size() && answered.size() == sent.size(),
            "both writers write every row");

    SyncCounters counters;
    for (qsizetype r = 0; r < stored.rows.size(); ++r) {
        // The send phase needs all four time stamps; the merge reads all but synced_at.
        QVariantList want;
        bool sendable = true;
        bool mergeable = true;
        for (size_t i = 0; i < kRecordMembers.size(); ++i) {
            const std::optional<QVariant> v =
                afterTrip(kRecordMembers[i], stored.rows[r].at(int(i)));
            sendable = sendable && v.has_value();
            if (i + 1 < kRecordMembers.size()) mergeable = mergeable && v.has_value();
            want.append(v ? *v : QVariant());
        }
        const QString guid = stored.rows[r].at(0).toString();
        require(sent[r].guid == guid && answered[r].guid == guid, "lines go out in guid order");
        require(sent[r].error.isEmpty() == sendable,
                "the send phase refuses exactly the rows without readable time stamps",
                sent[r].error);
        require(answered[r].error.isEmpty(), "a GET_RECORDS answer writes every row");
        if (sendable) require(sent[r].json == answered[r].json, "both writers agree");

        const ParsedLine parsed = parseJsonLine(answered[r].json);
        require(parsed.kind == ParsedLine::Object, "a written record reads as an object",
                visible(QString::fromUtf8(answered[r].json)));
        QString failure;
        try {
            require(HandleRecordSync(target(), parsed.object, counters, {}) ==
                        QLatin1String("inserted"),
                    "a record new to the other vault is inserted");
        } catch (const karvel::Error& e) {
            failure = e.message();
        }
        const ResultSet back =
            target().query(QStringLiteral("SELECT * FROM vault WHERE guid = ?"), {guid});
        if (!mergeable) {
            require(!failure.isEmpty() && back.rows.isEmpty(),
                    "a row without readable time stamps is not merged", failure);
            continue;
        }
        require(failure.isEmpty() && back.rows.size() == 1, "a record reads back", failure);
        for (size_t i = 0; i + 1 < kRecordMembers.size(); ++i) {
            const QVariant got = back.rows[0].at(int(i));
            require(got == want[int(i)], "a record reads back the same",
                    QLatin1String(kRecordMembers[i].name) + QStringLiteral(": got ") +
                        visible(got.toString()) + QStringLiteral(", expected ") +
                        visible(want[int(i)].toString()));
        }
    }
    return 0;
}
