#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace karvel {

class Database;
class Statement;

// What the record list shows.
struct RecordListFilter {
    QString searchText;               // as typed; folded here
    std::optional<QString> category;  // exact, case-sensitive; none for all categories
    std::optional<QString> type;
    bool showDeleted = false;  // true: only deleted records, false: only the others
};

// The SQL of a statement together with the values bound to its placeholders, in order.
struct BoundQuery {
    QString sql;
    QVariantList params;
    // The same rows found faster: the statement narrowed first through the search index
    // (SearchIndex.h), to run only once the index is up to date. Empty when the index cannot help.
    QString indexedSql{};
    QVariantList indexedParams{};
    // The record list this statement reads, when it is one: the record cursor then reads the same
    // rows a window at a time (recordListWindow) once the order keys are up to date.
    std::optional<RecordListFilter> list{};
};

// The fold of the search: accents and other marks dropped after a compatibility decomposition,
// case folded (TextFold.h). The stored texts are compared under the same fold.
QString RemoveDiacritics(const QString& AText);

// The search text as the list query uses it: trimmed of blanks and control characters, folded.
QString foldSearchText(const QString& typed);

// Splits a search text into words at blanks and line breaks. A single or double quote opens a
// stretch that runs to the next quote of the same kind (or to the end) and may hold blanks; the
// quotes stay part of the word.
QStringList splitSearchWords(const QString& searchString);

// The search condition: every word of the (folded) search string must occur somewhere in the
// folded concatenation of description, the four values and the notes (NULL counting as empty), with
// `%` and `_` as LIKE's wildcards. The words go to params as one bound value, so nothing the user
// typed becomes SQL text and no number of words or length of a word reaches one of SQLite's limits.
// ColumnName plays no part; the searched columns are fixed. An empty text when there are no words.
QString BuildSQL(const QString& ColumnName, const QString& SearchString, QVariantList& params);

// The list statement, ordered by the folded description, then guid. It calls the functions of
// SearchMatch.h, which every connection of Database has.
BoundQuery buildRecordListQuery(const RecordListFilter& filter);

// The columns that follow the vault's in a window's rows: the order key of each row, the last
// row's values being where the next window starts.
inline constexpr int kListKeyColumns = 4;

// How a window finds its rows: walking the order table (checking each row's search candidacy
// first, or not), or reading all the search index's candidates and sorting them.
enum class ListRead { Ordered, OrderedAmongCandidates, Candidates };

// One window of the list: `select *` of the rows that buildRecordListQuery(filter) lists, in the
// same order, followed by the key columns, through the order table (SearchIndex.h), which must be
// up to date. Only rows after the key `after` (none: from the first) and up to the key `upTo`
// (none: no bound), at most `limit` (0: no limit). A search with few candidates reads best by
// Candidates, one with a good many by OrderedAmongCandidates, one that most rows match by Ordered.
BoundQuery recordListWindow(const RecordListFilter& filter, ListRead read,
                            const QVariantList& after, const QVariantList& upTo, int limit);
// The key columns of the record with this guid, one row when the filter lists it.
BoundQuery recordListKeyOf(const RecordListFilter& filter, const QString& guid);
// How many rows the filter lists (through the order table when only the deleted flag filters).
BoundQuery recordListCount(const RecordListFilter& filter);
// How many search candidates the index offers, counting up to `cap` + 1 only; an empty statement
// when the index cannot narrow this filter's search.
BoundQuery recordListCandidateCount(const RecordListFilter& filter, int cap);

// Whether others may use the connection while rows stream out.
enum class StreamLock {
    // Nobody else uses the connection (the command-line tool): the lock is released between
    // batches, while the statement stays prepared, so that writing the rows out waits on nothing
    // under it.
    ReleasedBetweenBatches,
    // Others may (the window's sync threads): the lock is held from the first row to the last, so
    // that no statement of theirs runs while this one is open; batchEnd then runs under it too.
    HeldThroughout,
};

// Runs sql and hands its rows to `row` in batches of at most batchRows, for readers that write the
// rows out as they come instead of holding them all. The connection lock is held while a batch is
// stepped, so `row` only takes what it needs from the statement and never waits (on output or
// anything else); batchEnd runs after each batch and is where the rows taken are written out. The
// statement is finalised under the lock however the reading ends. Failures throw Error.
void streamRows(Database& db, const QString& sql, const QVariantList& params,
                const std::function<void(const Statement&)>& row,
                const std::function<void()>& batchEnd,
                StreamLock lock = StreamLock::ReleasedBetweenBatches, int batchRows = 256);

// One record of the streamed list: its guid and description as texts (a NULL as empty).
using ListedRow = std::function<void(const QString& guid, const QString& description)>;

// The rows at most one page of the streamed list sorts at a time.
inline constexpr int kListPageRows = 200000;

// The records that buildRecordListQuery(filter) lists, in the same order (through the search index
// when it can narrow the search, as the record cursor reads it), handed to `row` as streamRows
// hands rows out (the lock released between batches), without ever holding the whole list. A vault
// of more than pageRows records is read in pages of that many sorted rows, each page a statement of
// its own that reads the whole vault, so the memory of the sort stays bounded whatever the vault's
// size. Returns how many rows were handed out. Failures throw Error.
qint64 streamRecordList(Database& db, const RecordListFilter& filter, const ListedRow& row,
                        const std::function<void()>& batchEnd, int pageRows = kListPageRows);

// The lists of distinct categories and types, each headed by its placeholder entry. Where the
// column has its index (listIndexesSQL), the same list is read through it, in a time that does not
// grow with the number of records.
QString categoryListSQL();
QString typeListSQL();
// The plain-SQL indexes on category and type that the lists read, and the name of a column's one.
QStringList listIndexesSQL();
QString listIndexName(const QString& column);
QStringList categoryList(Database& db);
QStringList typeList(Database& db);

}  // namespace karvel
