#include "store/RecordListQuery.h"

#include <array>
#include <utility>

#include "platform/TextUtil.h"
#include "store/Database.h"

namespace karvel {

namespace {

// The stored text folds only these seven lower-case letters (innermost replacement first), and
// SQLite's lower() folds ASCII only, so a stored upper-case accented letter stays as it is.
const QString kFoldedColumns = QStringLiteral(
    "lower(replace(replace(replace(replace(replace(replace(replace("
    "description || field1_value || field2_value || field3_value || field4_value || notes, "
    "'ç', 'c'), 'á', 'a'), 'é', 'e'), 'í', 'i'), 'ó', 'o'), 'ú', 'u'), 'ã', 'a'))");

// SQLite refuses expression trees deeper than 1000 levels, and a flat chain of ANDs is as deep as
// it is long; long searches are bracketed in groups so that any number of words stays valid SQL.
constexpr qsizetype kWordsPerGroup = 400;

bool isWordBreak(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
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
    static const std::array<std::pair<QChar, QChar>, 18> kFolds = {{
        {QChar(0x00E3), QLatin1Char('a')},  // ã
        {QChar(0x00E0), QLatin1Char('a')},  // à
        {QChar(0x00E1), QLatin1Char('a')},  // á
        {QChar(0x00E9), QLatin1Char('e')},  // é
        {QChar(0x00ED), QLatin1Char('i')},  // í
        {QChar(0x00F3), QLatin1Char('o')},  // ó
        {QChar(0x00FA), QLatin1Char('u')},  // ú
        {QChar(0x00C3), QLatin1Char('A')},  // Ã
        {QChar(0x00C0), QLatin1Char('A')},  // À
        {QChar(0x00C1), QLatin1Char('A')},  // Á
        {QChar(0x00C9), QLatin1Char('E')},  // É
        {QChar(0x00CD), QLatin1Char('I')},  // Í
        {QChar(0x00D3), QLatin1Char('O')},  // Ó
        {QChar(0x00DA), QLatin1Char('U')},  // Ú
        {QChar(0x00E7), QLatin1Char('c')},  // ç
        {QChar(0x00C7), QLatin1Char('C')},  // Ç
        {QChar(0x00F1), QLatin1Char('n')},  // ñ
        {QChar(0x00D1), QLatin1Char('N')},  // Ñ
    }};
    QString result = AText;
    for (const auto& [from, to] : kFolds) result.replace(from, to);
    return result;
}

QString foldSearchText(const QString& typed) {
    return RemoveDiacritics(trimControl(typed.toLower()));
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
    const QString condition = kFoldedColumns + QStringLiteral(" LIKE ?");
    QStringList groups;
    for (qsizetype start = 0; start < words.size(); start += kWordsPerGroup) {
        QStringList conditions;
        const qsizetype end = qMin(words.size(), start + kWordsPerGroup);
        for (qsizetype i = start; i < end; ++i) {
            conditions.append(condition);
            params.append(QLatin1Char('%') + words.at(i) + QLatin1Char('%'));
        }
        groups.append(conditions.join(QStringLiteral(" AND ")));
    }
    if (groups.size() <= 1) return groups.value(0);
    return QLatin1Char('(') + groups.join(QStringLiteral(") AND (")) + QLatin1Char(')');
}

BoundQuery buildRecordListQuery(const RecordListFilter& filter) {
    BoundQuery query;
    query.sql = QStringLiteral("select * from vault where 1=1");
    if (filter.type) {
        query.sql += QStringLiteral(" AND type = ?");
        query.params.append(*filter.type);
    }
    if (filter.category) {
        query.sql += QStringLiteral(" AND category = ?");
        query.params.append(*filter.category);
    }
    const QString folded = foldSearchText(filter.searchText);
    if (!folded.isEmpty()) {
        const QString search = BuildSQL(QStringLiteral("description"), folded, query.params);
        if (!search.isEmpty()) query.sql += QStringLiteral(" AND (") + search + QLatin1Char(')');
    }
    query.sql +=
        filter.showDeleted ? QStringLiteral(" AND deleted=1") : QStringLiteral(" AND deleted=0");
    query.sql += QStringLiteral(" order by upper(description), guid");
    return query;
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

QStringList categoryList(Database& db) {
    return firstColumnNamed(db, categoryListSQL(), QStringLiteral("category"));
}

QStringList typeList(Database& db) {
    return firstColumnNamed(db, typeListSQL(), QStringLiteral("type"));
}

}  // namespace karvel
