#include "store/SearchIndex.h"

#include <QList>
#include <QSet>

#include "platform/Error.h"
#include "store/SearchMatch.h"
#include "store/TextFold.h"

namespace karvel::search_index {

namespace {

// Bumped whenever the tables, the triggers or what is indexed change.
constexpr int kLayout = 1;

const QStringList kObjects = {
    QStringLiteral("vault_fts"),           QStringLiteral("vault_search_dirty"),
    QStringLiteral("vault_search_state"),  QStringLiteral("vault_search_insert"),
    QStringLiteral("vault_search_update"), QStringLiteral("vault_search_delete"),
};

QString foldedRow() {
    return QStringLiteral("karvel_fold(") + searchedColumns() + QLatin1Char(')');
}

// A trigram query on a long word costs more than it narrows; a handful spread over each piece
// picks the same few rows.
constexpr qsizetype kTrigramsPerPiece = 8;
constexpr qsizetype kTrigramsPerSearch = 48;

// Bumped whenever the order table, its index or its trigger change.
constexpr int kOrderLayout = 1;

const QStringList kOrderObjects = {
    QStringLiteral("vault_order"),         QStringLiteral("vault_order_state"),
    QStringLiteral("vault_order_key"),     QStringLiteral("vault_order_update"),
    QStringLiteral("vault_order_replace"),
};

QString version() {
    return QStringLiteral("%1/%2").arg(kLayout).arg(foldVersion());
}

QString orderVersion() {
    return QStringLiteral("%1/%2").arg(kOrderLayout).arg(foldVersion());
}

bool objectsCurrent(Database::Session& session, const QStringList& objects,
                    const QString& stateTable, const QString& wanted) {
    QStringList marks;
    QVariantList names;
    for (const QString& name : objects) {
        marks.append(QStringLiteral("?"));
        names.append(name);
    }
    const ResultSet present =
        session.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (") +
                          marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                      names);
    if (present.rows.at(0).at(0).toInt() != objects.size()) return false;
    const ResultSet state = session.query(QStringLiteral("SELECT version FROM ") + stateTable);
    return state.rows.size() == 1 && state.rows.at(0).at(0).toString() == wanted;
}

bool isCurrent(Database::Session& session) {
    return objectsCurrent(session, kObjects, QStringLiteral("vault_search_state"), version());
}

// The order keys of the vault rows that `where` picks (all when empty). The values are copied as
// they are (the key's columns have no affinity that would convert them), so the table sorts and
// compares exactly as the same expressions on `vault` do.
void fillOrder(Database::Session& session, const QString& where = {}) {
    session.exec(
        QStringLiteral("INSERT OR REPLACE INTO vault_order (id, row_deleted, sort_text, "
                       "guid_present, sort_guid) SELECT rowid, deleted, karvel_fold(description), "
                       "guid IS NOT NULL, coalesce(guid, '') FROM vault") +
        where);
}

void rebuildOrder(Database::Session& session) {
    session.exec(QStringLiteral("DROP TRIGGER IF EXISTS vault_order_update"));
    session.exec(QStringLiteral("DROP TRIGGER IF EXISTS vault_order_replace"));
    session.exec(QStringLiteral("DROP TABLE IF EXISTS vault_order"));
    session.exec(QStringLiteral("DROP TABLE IF EXISTS vault_order_state"));
    session.exec(
        QStringLiteral("CREATE TABLE vault_order (id INTEGER PRIMARY KEY, row_deleted BOOLEAN, "
                       "sort_text NOT NULL, "
                       "guid_present INTEGER NOT NULL, sort_guid NOT NULL)"));
    session.exec(
        QStringLiteral("CREATE INDEX vault_order_key ON vault_order (row_deleted, "
                       "sort_text, guid_present, sort_guid)"));
    session.exec(QStringLiteral("CREATE TABLE vault_order_state (version TEXT NOT NULL)"));
    // The search triggers already mark inserted and deleted rows and changed descriptions; a
    // changed guid or deleted flag moves a row in the list too. Plain SQL, like them.
    session.exec(QStringLiteral(
        "CREATE TRIGGER vault_order_update AFTER UPDATE ON vault WHEN old.guid IS NOT new.guid "
        "OR old.deleted IS NOT new.deleted BEGIN "
        "INSERT OR IGNORE INTO vault_search_dirty (id) VALUES (old.rowid), (new.rowid); END"));
    // INSERT OR REPLACE removes the record it replaces without running delete triggers: the record
    // of the same guid is marked before.
    session.exec(QStringLiteral(
        "CREATE TRIGGER vault_order_replace BEFORE INSERT ON vault BEGIN "
        "INSERT OR IGNORE INTO vault_search_dirty (id) SELECT rowid FROM vault WHERE guid = "
        "new.guid; END"));
    fillOrder(session);
    session.exec(QStringLiteral("INSERT INTO vault_order_state (version) VALUES (?)"),
                 {orderVersion()});
}

void fillAll(Database::Session& session) {
    session.exec(QStringLiteral("INSERT INTO vault_fts (rowid, body) SELECT rowid, ") +
                 foldedRow() + QStringLiteral(" FROM vault"));
    session.exec(QStringLiteral("DELETE FROM vault_search_dirty"));
}

void rebuild(Database::Session& session) {
    for (const QString& trigger : kObjects.mid(3))
        session.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    for (const QString& table : kObjects.mid(0, 3))
        session.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    session.exec(
        QStringLiteral("CREATE VIRTUAL TABLE vault_fts USING fts5(body, content='', "
                       "contentless_delete=1, tokenize='trigram case_sensitive 1', detail=none)"));
    session.exec(QStringLiteral("CREATE TABLE vault_search_dirty (id INTEGER PRIMARY KEY)"));
    session.exec(QStringLiteral("CREATE TABLE vault_search_state (version TEXT NOT NULL)"));
    // Plain SQL only: the stock sqlcipher shell and older builds run these on their writes.
    session.exec(
        QStringLiteral("CREATE TRIGGER vault_search_insert AFTER INSERT ON vault BEGIN "
                       "INSERT OR IGNORE INTO vault_search_dirty (id) VALUES (new.rowid); END"));
    session.exec(QStringLiteral(
        "CREATE TRIGGER vault_search_update AFTER UPDATE ON vault WHEN old.rowid IS NOT new.rowid "
        "OR old.description IS NOT new.description OR old.field1_value IS NOT new.field1_value "
        "OR old.field2_value IS NOT new.field2_value OR old.field3_value IS NOT new.field3_value "
        "OR old.field4_value IS NOT new.field4_value OR old.notes IS NOT new.notes BEGIN "
        "INSERT OR IGNORE INTO vault_search_dirty (id) VALUES (old.rowid), (new.rowid); END"));
    session.exec(
        QStringLiteral("CREATE TRIGGER vault_search_delete AFTER DELETE ON vault BEGIN "
                       "INSERT OR IGNORE INTO vault_search_dirty (id) VALUES (old.rowid); END"));
    fillAll(session);
    session.exec(QStringLiteral("INSERT INTO vault_search_state (version) VALUES (?)"),
                 {version()});
}

void foldDirtyRows(Database::Session& session) {
    const qint64 dirty = session.query(QStringLiteral("SELECT count(*) FROM vault_search_dirty"))
                             .rows.at(0)
                             .at(0)
                             .toLongLong();
    if (dirty == 0) return;
    // The span of rowids stands for the number of rows: counting them would read the whole vault
    // at every list read after a change.
    const qint64 rows = session
                            .query(QStringLiteral("SELECT coalesce(max(rowid) - min(rowid) + 1, 0) "
                                                  "FROM vault"))
                            .rows.at(0)
                            .at(0)
                            .toLongLong();
    if (dirty * 4 > rows) {
        // A restore or a large import: starting afresh costs less than deleting row by row.
        session.exec(QStringLiteral("INSERT INTO vault_fts (vault_fts) VALUES ('delete-all')"));
        session.exec(QStringLiteral("DELETE FROM vault_order"));
        fillOrder(session);
        fillAll(session);
        return;
    }
    session.exec(
        QStringLiteral("DELETE FROM vault_order WHERE id IN (SELECT id FROM vault_search_dirty)"));
    fillOrder(session, QStringLiteral(" WHERE rowid IN (SELECT id FROM vault_search_dirty)"));
    session.exec(
        QStringLiteral("DELETE FROM vault_fts WHERE rowid IN (SELECT id FROM vault_search_dirty)"));
    session.exec(QStringLiteral("INSERT INTO vault_fts (rowid, body) SELECT rowid, ") +
                 foldedRow() +
                 QStringLiteral(" FROM vault WHERE rowid IN (SELECT id FROM vault_search_dirty)"));
    session.exec(QStringLiteral("DELETE FROM vault_search_dirty"));
}

QString quoted(const QList<uint>& codePoints, qsizetype at) {
    QString term =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData() + at), 3);
    term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + term + QLatin1Char('"');
}

// The starts of at most kTrigramsPerPiece trigrams spread evenly over a piece, first and last
// included.
QList<qsizetype> spreadStarts(qsizetype begin, qsizetype length) {
    const qsizetype count = length - 2;
    QList<qsizetype> starts;
    if (count <= kTrigramsPerPiece) {
        for (qsizetype i = 0; i < count; ++i) starts.append(begin + i);
        return starts;
    }
    for (qsizetype k = 0; k < kTrigramsPerPiece; ++k)
        starts.append(begin + k * (count - 1) / (kTrigramsPerPiece - 1));
    return starts;
}

}  // namespace

bool refresh(Database::Session& session) {
    try {
        session.exec(QStringLiteral("SAVEPOINT vault_search"));
        try {
            if (!isCurrent(session)) {
                // The order keys of rows changed meanwhile were marked in the dirty table that
                // the rebuild drops: they are all read afresh.
                rebuild(session);
                rebuildOrder(session);
            } else {
                if (!objectsCurrent(session, kOrderObjects, QStringLiteral("vault_order_state"),
                                    orderVersion()))
                    rebuildOrder(session);
                foldDirtyRows(session);
            }
            session.exec(QStringLiteral("RELEASE vault_search"));
            return true;
        } catch (const Error&) {
            session.exec(QStringLiteral("ROLLBACK TO vault_search"));
            session.exec(QStringLiteral("RELEASE vault_search"));
            return false;
        }
    } catch (const Error&) {
        return false;
    }
}

QString candidateExpression(const QStringList& foldedWords) {
    QStringList terms;
    QSet<QString> seen;
    for (const QString& word : foldedWords) {
        const QList<uint> codePoints = word.toUcs4();
        qsizetype begin = 0;
        for (qsizetype i = 0; i <= codePoints.size(); ++i) {
            const bool pieceEnds = i == codePoints.size() || codePoints.at(i) == '%' ||
                                   codePoints.at(i) == '_' || codePoints.at(i) == 0;
            if (!pieceEnds) continue;
            if (i - begin >= 3) {
                for (const qsizetype start : spreadStarts(begin, i - begin)) {
                    const QString term = quoted(codePoints, start);
                    if (seen.contains(term)) continue;
                    seen.insert(term);
                    terms.append(term);
                    if (terms.size() >= kTrigramsPerSearch) return terms.join(QLatin1Char(' '));
                }
            }
            begin = i + 1;
        }
    }
    return terms.join(QLatin1Char(' '));
}

QString candidateCondition() {
    return QStringLiteral("rowid IN (SELECT rowid FROM vault_fts WHERE vault_fts MATCH ?)");
}

}  // namespace karvel::search_index
