#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace karvel {

class Database;

// The SQL of a statement together with the values bound to its placeholders, in order.
struct BoundQuery {
    QString sql;
    QVariantList params;
    // The same rows found faster: the statement narrowed first through the search index
    // (SearchIndex.h), to run only once the index is up to date. Empty when the index cannot help.
    QString indexedSql{};
    QVariantList indexedParams{};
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

// What the record list shows.
struct RecordListFilter {
    QString searchText;               // as typed; folded here
    std::optional<QString> category;  // exact, case-sensitive; none for all categories
    std::optional<QString> type;
    bool showDeleted = false;  // true: only deleted records, false: only the others
};

// The list statement, ordered by the folded description, then guid. It calls the functions of
// SearchMatch.h, which every connection of Database has.
BoundQuery buildRecordListQuery(const RecordListFilter& filter);

// The lists of distinct categories and types, each headed by its placeholder entry.
QString categoryListSQL();
QString typeListSQL();
QStringList categoryList(Database& db);
QStringList typeList(Database& db);

}  // namespace karvel
