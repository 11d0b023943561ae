/*
 * Merges one record received from a peer into the vault table, keeping whichever copy has the
 * later updated_at. HandleRecordSync first reads and checks the twenty members from category to
 * deleted_at into a list of bound values, so a malformed record throws before the database is
 * touched. Within one session it then looks up the guid and inserts, updates or ignores the row,
 * stamping synced_at with the local time. The outcome goes to the counters and, after the session
 * ends, to the client log, and is returned as "inserted", "updated" or "ignored".
 */
#include "sync/RecordMerge.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>

#include "platform/Error.h"
#include "store/Database.h"
#include "sync/RecordJson.h"
#include "sync/SyncState.h"
#include "sync/WireTime.h"

namespace karvel::sync {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(RecordMerge)
};

// The members a merge writes, in column order: everything from category to deleted_at.
// synced_at is never read from the peer.
constexpr size_t kFirstWritten = 1;
// With 22 members this is index 20, deleted_at; index 21, synced_at, is left out.
constexpr size_t kLastWritten = kRecordMembers.size() - 2;

QString columnList() {
    QStringList names;
    for (size_t i = kFirstWritten; i <= kLastWritten; ++i)
        names.append(QLatin1String(kRecordMembers[i].name));
    return names.join(QStringLiteral(", "));
}

const QString& insertSql() {
    // Built once with one placeholder per member, 22 in all: guid, the twenty written members and
    // synced_at.
    static const QString sql = [] {
        QString marks = QStringLiteral("?");
        for (size_t i = 1; i < kRecordMembers.size(); ++i) marks += QStringLiteral(", ?");
        return QStringLiteral("INSERT INTO vault (guid, ") + columnList() +
               QStringLiteral(", synced_at) VALUES (") + marks + QStringLiteral(")");
    }();
    return sql;
}

const QString& updateSql() {
    static const QString sql = [] {
        QStringList sets;
        for (size_t i = kFirstWritten; i <= kLastWritten; ++i)
            sets.append(QLatin1String(kRecordMembers[i].name) + QStringLiteral(" = ?"));
        // This gives 22 placeholders: the twenty columns, then synced_at at 21 and guid at 22.
        return QStringLiteral("UPDATE vault SET ") + sets.join(QStringLiteral(", ")) +
               QStringLiteral(", synced_at = ? WHERE guid = ?");
    }();
    return sql;
}

QDateTime readTime(const QJsonObject& record, const char* name) {
    const QString text = memberText(record, QLatin1String(name));
    // memberText sits outside the try, so an absent member keeps its "not found" error; only a
    // failed parse becomes the message naming the member.
    try {
        return JSONDate_To_Datetime(text);
    } catch (const Error&) {
        throw Error(Text::tr("Invalid date and time in '%1'").arg(QLatin1String(name)));
    }
}

}  // namespace

QString HandleRecordSync(Database& db, const QJsonObject& record, SyncCounters& counters,
                         const LogSink& clientLog) {
    const QString guid = memberText(record, QStringLiteral("guid"));
    logLine(clientLog, Text::tr("Client: %1").arg(guid));

    QDateTime updatedAt;
    QVariantList values;  // category .. deleted_at, bound in that order
    values.reserve(int(kLastWritten));
    for (size_t i = kFirstWritten; i <= kLastWritten; ++i) {
        const RecordMember& m = kRecordMembers[i];
        const QString name = QLatin1String(m.name);
        switch (m.kind) {
            case MemberKind::Text:
                values.append(memberText(record, name));
                break;
            case MemberKind::Flag:
                values.append(memberFlag(record, name));
                break;
            case MemberKind::Time: {
                const QDateTime when = readTime(record, m.name);
                if (name == QLatin1String("updated_at")) updatedAt = when;
                values.append(boundText(when));
                break;
            }
        }
    }
    // One time stamp for synced_at, taken after the record is checked and before the session
    // opens, serves both insert and update.
    const QString now = boundText(nowLocal());

    QStringList lines;
    QString status;
    {
        Database::Session session = db.session();
        Statement lookUp =
            session.prepare(QStringLiteral("SELECT updated_at FROM vault WHERE guid = :guid"));
        lookUp.bind(QStringLiteral(":guid"), guid);
        const bool found = lookUp.step();
        const QVariant stored = found ? lookUp.column(0) : QVariant();
        // reset frees the lookup before the insert or update runs in the same session.
        lookUp.reset();

        if (found) {
            // A local time stamp that is missing or unreadable counts as older than any copy.
            const std::optional<QDateTime> local =
                stored.isNull() ? std::nullopt : storedDateTime(stored.toString());
            lines << Text::tr("## Local:  %1").arg(local ? wireText(*local) : QString())
                  << Text::tr("## Remote: %1")
                         .arg(updatedAt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")));
            // Equal times keep the local copy: local and remote both at 10:00:00 is ignored, while
            // a remote 10:00:01 updates. A local value that is missing or unreadable always loses.
            if (local && *local >= updatedAt) {
                status = QStringLiteral("ignored");
            } else {
                Statement update = session.prepare(updateSql());
                update.bindAll(values);
                update.bind(int(values.size()) + 1, now);
                // updateSql ends with synced_at and then guid, so these two go right after the
                // twenty values.
                update.bind(int(values.size()) + 2, guid);
                update.run();
                status = QStringLiteral("updated");
            }
        } else {
            Statement insert = session.prepare(insertSql());
            insert.bind(1, guid);
            // guid takes position 1, so the twenty values take positions 2 to 21 and synced_at
            // takes 22.
            for (int i = 0; i < values.size(); ++i) insert.bind(i + 2, values.at(i));
            insert.bind(int(values.size()) + 2, now);
            insert.run();
            status = QStringLiteral("inserted");
        }
        counters.count(status);
    }
    lines << Text::tr("Client S: Record %1: %2").arg(guid, status);
    // The log lines are gathered inside the session and written only after it has closed.
    for (const QString& line : lines) logLine(clientLog, line);
    return status;
}

}  // namespace karvel::sync
