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
};

// Folds the accents a Portuguese user types most (18 letters, case-sensitive); other accented
// letters stay as they are.
QString RemoveDiacritics(const QString& AText);

// The search text as the list query uses it: lower-cased (every alphabet), trimmed of blanks and
// control characters, accents folded.
QString foldSearchText(const QString& typed);

// Splits a search text into words at blanks and line breaks. A single or double quote opens a
// stretch that runs to the next quote of the same kind (or to the end) and may hold blanks; the
// quotes stay part of the word.
QStringList splitSearchWords(const QString& searchString);

// The search condition: every word must occur somewhere in the folded, lower-cased concatenation
// of description, the four values and the notes. One LIKE pattern per word is appended to params;
// nothing the user typed becomes SQL text. ColumnName plays no part; the searched columns are
// fixed. An empty text when there are no words.
QString BuildSQL(const QString& ColumnName, const QString& SearchString, QVariantList& params);

// What the record list shows.
struct RecordListFilter {
    QString searchText;               // as typed; folded here
    std::optional<QString> category;  // exact, case-sensitive; none for all categories
    std::optional<QString> type;
    bool showDeleted = false;  // true: only deleted records, false: only the others
};

BoundQuery buildRecordListQuery(const RecordListFilter& filter);

// The lists of distinct categories and types, each headed by its placeholder entry.
QString categoryListSQL();
QString typeListSQL();
QStringList categoryList(Database& db);
QStringList typeList(Database& db);

}  // namespace karvel
