#include "store/RecordListQuery.h"

#include <utility>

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
    QString conditions;
    QVariantList params;
    if (filter.type) {
        conditions += QStringLiteral(" AND type = ?");
        params.append(*filter.type);
    }
    if (filter.category) {
        conditions += QStringLiteral(" AND category = ?");
        params.append(*filter.category);
    }
    const QString folded = foldSearchText(filter.searchText);
    const QString search = BuildSQL(QStringLiteral("description"), folded, params);
    if (!search.isEmpty()) conditions += QStringLiteral(" AND ") + search;
    conditions +=
        filter.showDeleted ? QStringLiteral(" AND deleted=1") : QStringLiteral(" AND deleted=0");
    const QString order = QStringLiteral(" order by karvel_fold(description), guid");

    BoundQuery query{QStringLiteral("select * from vault where 1=1") + conditions + order, params};
    const QString candidates = search_index::candidateExpression(splitSearchWords(folded));
    if (!candidates.isEmpty()) {
        query.indexedSql = QStringLiteral("select * from vault where ") +
                           search_index::candidateCondition() + conditions + order;
        query.indexedParams = QVariantList{candidates} + params;
    }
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
