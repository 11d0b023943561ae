#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace karvel {

using Row = QVector<QVariant>;

// A whole result: the column names and every row, fetched at once.
struct ResultSet {
    QStringList columns;
    QVector<Row> rows;

    int columnIndex(const QString& name) const { return columns.indexOf(name); }
    QVariant value(int row, const QString& column) const {
        return rows.at(row).at(columnIndex(column));
    }
};

// One prepared statement on the open connection. Only ever used while the connection lock is held
// (it is handed out by Database::Session). Values are always bound, never spliced into the SQL.
class Statement {
  public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Positions start at 1, as in SQLite.
    void bind(int position, const QVariant& value);
    void bind(const QString& name, const QVariant& value);
    void bindAll(const QVariantList& values);

    // Steps once; true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant column(int i) const;
    Row currentRow() const;

    ResultSet fetchAll();
    // Runs to completion and returns the number of rows changed.
    qint64 run();

    // For readers that copy column bytes without going through QVariant (the record cursor).
    sqlite3_stmt* handle() const { return stmt_; }

  private:
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace karvel
