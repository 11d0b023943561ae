#include "store/RecordListQuery.h"

#include <QScopeGuard>
#include <optional>
#include <utility>

#include <sqlite3.h>

#include "platform/Error.h"
#include "platform/TextUtil.h"
#include "store/Database.h"
#include "store/SearchIndex.h"
#include "store/SearchMatch.h"
#include "store/TextFold.h"

namespace karvel {

namespace {

bool isWordBreak(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// The filter as SQL conditions on `vault`, each opened by " AND ", with their bound values, and the
// search index's candidate expression (empty when the index cannot narrow the search).
struct ListConditions {
    QString conditions;
    QVariantList params;
    QString candidates;
};

ListConditions listConditions(const RecordListFilter& filter) {
    ListConditions list;
    if (filter.type) {
        list.conditions += QStringLiteral(" AND type = ?");
        list.params.append(*filter.type);
    }
    if (filter.category) {
        list.conditions += QStringLiteral(" AND category = ?");
        list.params.append(*filter.category);
    }
    const QString folded = foldSearchText(filter.searchText);
    const QString search = BuildSQL(QStringLiteral("description"), folded, list.params);
    if (!search.isEmpty()) list.conditions += QStringLiteral(" AND ") + search;
    list.conditions +=
        filter.showDeleted ? QStringLiteral(" AND deleted=1") : QStringLiteral(" AND deleted=0");
    list.candidates = search_index::candidateExpression(splitSearchWords(folded));
    return list;
}

// The streamed list's sort key: the folded description, then guid (a NULL guid first, as ORDER BY
// guid puts it), then rowid, which only parts rows that the list's own order leaves tied. No part
// is ever NULL, so one row-value comparison says which rows follow a page's last one.
const QString kStreamKey =
    QStringLiteral("karvel_fold(description), guid IS NOT NULL, coalesce(guid, ''), rowid");

// One page of the streamed list: the description and the sort key of the rows after `after` (the
// key of the previous page's last row; none for the first page), at most `limit` of them (no limit
// when 0).
BoundQuery listPage(const ListConditions& list, bool indexed, const QVariantList& after,
                    int limit) {
    BoundQuery page;
    page.sql =
        QStringLiteral("select description, ") + kStreamKey + QStringLiteral(" from vault where ") +
        (indexed ? search_index::candidateCondition() : QStringLiteral("1=1")) + list.conditions;
    if (indexed) page.params.append(list.candidates);
    page.params += list.params;
    if (!after.isEmpty()) {
        page.sql += QStringLiteral(" AND (") + kStreamKey + QStringLiteral(") > (?, ?, ?, ?)");
        page.params += after;
    }
    page.sql += QStringLiteral(" order by 2, 3, 4, 5");
    if (limit > 0) page.sql += QStringLiteral(" limit ") + QString::number(limit);
    return page;
}

QString columnText(const Statement& statement, int column) {
    sqlite3_stmt* handle = statement.handle();
    if (sqlite3_column_type(handle, column) == SQLITE_TEXT)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(handle, column)),
                                 sqlite3_column_bytes(handle, column));
    return statement.column(column).toString();
}

// Without a limit, one statement sorts every row at once. With one, each page's statement keeps
// only its `limit` first rows while it reads the vault, so the sort never holds more than a page.
qint64 streamListPages(Database& db, const ListConditions& list, bool indexed, int limit,
                       const ListedRow& row, const std::function<void()>& batchEnd,
                       qint64& handed) {
    QVariantList after;
    for (;;) {
        const BoundQuery page = listPage(list, indexed, after, limit);
        int inPage = 0;
        streamRows(
            db, page.sql, page.params,
            [&](const Statement& statement) {
                ++handed;
                if (++inPage == limit)
                    after = {statement.column(1), statement.column(2), statement.column(3),
                             statement.column(4)};
                row(columnText(statement, 3), columnText(statement, 0));
            },
            batchEnd);
        if (limit == 0 || inPage < limit) return handed;
    }
}

QStringList firstColumnNamed(Database& db, const QString& sql, const QString& column) {
    const ResultSet result = db.query(sql);
    const int index = result.columnIndex(column);
    QStringList values;
    values.reserve(result.rows.size());
    for (const Row& row : result.rows) values.append(row.at(index).toString());
    return values;
}

}  // namespace

QString RemoveDiacritics(const QString& AText) {
    return foldText(AText);
}

QString foldSearchText(const QString& typed) {
    return RemoveDiacritics(trimControl(typed));
}

QStringList splitSearchWords(const QString& searchString) {
    QStringList words;
    QString word;
    const qsizetype n = searchString.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = searchString.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = searchString.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            word += QStringView(searchString).mid(i, end - i);
            i = end - 1;
        } else if (isWordBreak(c)) {
            if (!word.isEmpty()) words.append(std::exchange(word, QString()));
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) words.append(word);
    return words;
}

QString BuildSQL(const QString& ColumnName, const QString& SearchString, QVariantList& params) {
    Q_UNUSED(ColumnName);
    const QStringList words = splitSearchWords(SearchString);
    if (words.isEmpty()) return {};
    params.append(encodeSearchWords(words));
    return QStringLiteral("karvel_match(?, ") + searchedColumns() + QLatin1Char(')');
}

BoundQuery buildRecordListQuery(const RecordListFilter& filter) {
    const ListConditions list = listConditions(filter);
    const QString order = QStringLiteral(" order by karvel_fold(description), guid");
    BoundQuery query{QStringLiteral("select * from vault where 1=1") + list.conditions + order,
                     list.params};
    query.list = filter;
    if (!list.candidates.isEmpty()) {
        query.indexedSql = QStringLiteral("select * from vault where ") +
                           search_index::candidateCondition() + list.conditions + order;
        query.indexedParams = QVariantList{list.candidates} + list.params;
    }
    return query;
}

namespace {

const QString kWindowKey = QStringLiteral("o.sort_text, o.guid_present, o.sort_guid, o.id");
const QString kCandidates =
    QStringLiteral("v.rowid IN (SELECT rowid FROM vault_fts WHERE vault_fts MATCH ?)");

// Which table the join walks first: the order table in its order, the vault (one record found by
// its guid, or all of them to count), or the search index's candidates.
enum class Drive { Order, OrderAmongCandidates, Vault, Candidates };

// The list's rows joined to their order keys. The deleted flag's copy in the order table leads
// its index, so with it fixed the index gives the list's order; the exact conditions still decide
// which rows are listed.
BoundQuery orderJoin(const ListConditions& list, const RecordListFilter& filter,
                     const QString& columns, Drive drive) {
    BoundQuery query;
    query.sql = QStringLiteral("select ") + columns +
                (drive == Drive::Order || drive == Drive::OrderAmongCandidates
                     ? QStringLiteral(" from vault_order o CROSS JOIN vault v")
                     : QStringLiteral(" from vault v CROSS JOIN vault_order o")) +
                QStringLiteral(" ON v.rowid = o.id where o.row_deleted = ") +
                (filter.showDeleted ? QStringLiteral("1") : QStringLiteral("0"));
    if (drive == Drive::Candidates) {
        query.sql += QStringLiteral(" AND ") + kCandidates;
        query.params.append(list.candidates);
    } else if (drive == Drive::OrderAmongCandidates) {
        // Checked on the order key's row before the record is read; the unary plus keeps the
        // candidates from being taken as the way in, which would sort them all again.
        query.sql +=
            QStringLiteral(" AND +o.id IN (SELECT rowid FROM vault_fts WHERE vault_fts MATCH ?)");
        query.params.append(list.candidates);
    }
    return query;
}

void addConditions(BoundQuery& query, const ListConditions& list) {
    query.sql += list.conditions;
    query.params += list.params;
}

}  // namespace

BoundQuery recordListWindow(const RecordListFilter& filter, ListRead read,
                            const QVariantList& after, const QVariantList& upTo, int limit) {
    const ListConditions list = listConditions(filter);
    const Drive drive = list.candidates.isEmpty()                  ? Drive::Order
                        : read == ListRead::Candidates             ? Drive::Candidates
                        : read == ListRead::OrderedAmongCandidates ? Drive::OrderAmongCandidates
                                                                   : Drive::Order;
    BoundQuery query = orderJoin(list, filter, QStringLiteral("v.*, ") + kWindowKey, drive);
    if (!after.isEmpty()) {
        query.sql += QStringLiteral(" AND (") + kWindowKey + QStringLiteral(") > (?, ?, ?, ?)");
        query.params += after;
    }
    if (!upTo.isEmpty()) {
        query.sql += QStringLiteral(" AND (") + kWindowKey + QStringLiteral(") <= (?, ?, ?, ?)");
        query.params += upTo;
    }
    addConditions(query, list);
    query.sql += QStringLiteral(" order by ") + kWindowKey;
    if (limit > 0) query.sql += QStringLiteral(" limit ") + QString::number(limit);
    return query;
}

BoundQuery recordListKeyOf(const RecordListFilter& filter, const QString& guid) {
    const ListConditions list = listConditions(filter);
    BoundQuery query = orderJoin(list, filter, kWindowKey, Drive::Vault);
    query.sql += QStringLiteral(" AND v.guid = ?");
    query.params.append(guid);
    addConditions(query, list);
    return query;
}

BoundQuery recordListCount(const RecordListFilter& filter) {
    const ListConditions list = listConditions(filter);
    if (!filter.category && !filter.type && list.candidates.isEmpty() &&
        foldSearchText(filter.searchText).isEmpty()) {
        // Only the deleted flag filters: its copy in the order table's index answers.
        return {QStringLiteral("select count(*) from vault_order where row_deleted = ") +
                    (filter.showDeleted ? QStringLiteral("1") : QStringLiteral("0")),
                {}};
    }
    BoundQuery query = orderJoin(list, filter, QStringLiteral("count(*)"),
                                 list.candidates.isEmpty() ? Drive::Vault : Drive::Candidates);
    addConditions(query, list);
    return query;
}

BoundQuery recordListCandidateCount(const RecordListFilter& filter, int cap) {
    const ListConditions list = listConditions(filter);
    if (list.candidates.isEmpty()) return {};
    return {QStringLiteral("select count(*) from (select 1 from vault_fts where vault_fts MATCH ? "
                           "limit ") +
                QString::number(cap + 1) + QLatin1Char(')'),
            {list.candidates}};
}

void streamRows(Database& db, const QString& sql, const QVariantList& params,
                const std::function<void(const Statement&)>& row,
                const std::function<void()>& batchEnd, StreamLock lock, int batchRows) {
    std::optional<Database::Session> throughout;
    if (lock == StreamLock::HeldThroughout) throughout.emplace(db);
    std::optional<Statement> statement;
    // The statement is finalised under the lock, whichever way the reading ends.
    const auto finalize = qScopeGuard([&] {
        std::optional<Database::Session> session;
        if (!throughout) session.emplace(db);
        statement.reset();
    });
    bool more = true;
    while (more) {
        {
            std::optional<Database::Session> session;
            if (!throughout) session.emplace(db);
            Database::Session& locked = throughout ? *throughout : *session;
            if (!statement) {
                statement.emplace(locked.prepare(sql));
                statement->bindAll(params);
            }
            for (int n = 0; n < batchRows && (more = statement->step()); ++n) row(*statement);
        }
        if (batchEnd) batchEnd();
    }
}

qint64 streamRecordList(Database& db, const RecordListFilter& filter, const ListedRow& row,
                        const std::function<void()>& batchEnd, int pageRows) {
    const ListConditions list = listConditions(filter);
    bool indexed = false;
    qint64 records = 0;
    {
        Database::Session session = db.session();
        indexed = !list.candidates.isEmpty() && search_index::refresh(session);
        // At least the number of rows, found without reading the table.
        records = session
                      .query(QStringLiteral("SELECT coalesce((SELECT max(rowid) FROM vault) - "
                                            "(SELECT min(rowid) FROM vault) + 1, 0)"))
                      .rows.at(0)
                      .at(0)
                      .toLongLong();
    }
    // A vault that fits in one page is sorted in one statement, as the whole-result list is.
    const int limit = records > pageRows ? pageRows : 0;
    qint64 handed = 0;
    if (indexed) {
        try {
            return streamListPages(db, list, true, limit, row, batchEnd, handed);
        } catch (const Error&) {
            // A damaged index table: the exact statement still answers, unless rows already went.
            if (handed > 0) throw;
        }
    }
    return streamListPages(db, list, false, limit, row, batchEnd, handed);
}

QString categoryListSQL() {
    return QStringLiteral(
        "SELECT 0, 'Categorias' as category  UNION ALL SELECT 1, category FROM vault GROUP BY "
        "category order by 1, category");
}

QString typeListSQL() {
    return QStringLiteral(
        "SELECT 0, 'Tipos' as type  UNION ALL SELECT 1, type FROM vault GROUP BY type order by 1, "
        "type");
}

namespace {

// The same list as the GROUP BY statements above, read through the column's index one distinct
// value at a time (each the least value above the last), so it costs the number of distinct
// values, not the number of records. NULL, which min() skips, is its own group, first.
QString distinctThroughIndex(const QString& column, const QString& placeholder) {
    return QStringLiteral(
               "WITH RECURSIVE seen(value) AS (SELECT min(%1) FROM vault UNION ALL SELECT "
               "(SELECT min(%1) FROM vault WHERE %1 > seen.value) FROM seen WHERE seen.value IS "
               "NOT NULL) SELECT 0, '%2' as %1 UNION ALL SELECT 1, NULL WHERE EXISTS (SELECT 1 "
               "FROM vault WHERE %1 IS NULL) UNION ALL SELECT 1, value FROM seen WHERE value IS "
               "NOT NULL order by 1, %1")
        .arg(column, placeholder);
}

QStringList distinctList(Database& db, const QString& column, const QString& groupBySql,
                         const QString& placeholder) {
    const bool indexed =
        !db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                  {listIndexName(column)})
             .rows.isEmpty();
    return firstColumnNamed(db, indexed ? distinctThroughIndex(column, placeholder) : groupBySql,
                            column);
}

}  // namespace

QString listIndexName(const QString& column) {
    return QStringLiteral("idx_vault_") + column;
}

QStringList listIndexesSQL() {
    QStringList statements;
    for (const QString column : {QStringLiteral("category"), QStringLiteral("type")})
        statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + listIndexName(column) +
                          QStringLiteral(" ON vault (") + column + QStringLiteral(")"));
    return statements;
}

QStringList categoryList(Database& db) {
    return distinctList(db, QStringLiteral("category"), categoryListSQL(),
                        QStringLiteral("Categorias"));
}

QStringList typeList(Database& db) {
    return distinctList(db, QStringLiteral("type"), typeListSQL(), QStringLiteral("Tipos"));
}

}  // namespace karvel
