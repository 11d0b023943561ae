#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "store/Database.h"
#include "store/RecordListQuery.h"

namespace karvel {

// The thirteen texts a new record starts with; every other column takes its SQL default.
struct NewRecord {
    QString guid{};
    QString category{};
    QString type{};
    QString description{};
    QString field1Label{};
    QString field1Value{};
    QString field2Label{};
    QString field2Value{};
    QString field3Label{};
    QString field3Value{};
    QString field4Label{};
    QString field4Value{};
    QString notes{};
};

// The record cursor that the list and the editor share: the rows of the last query read so far,
// the current row, and an edit buffer for that row (browse / edit / insert). The list shows the
// rows; the editor's boxes read and write the current record.
//
// Rows are kept packed (one allocation each, the column bytes as SQLite hands them out), because a
// vault of 100,000 records must list quickly and stay small; values turn into Qt types only when
// read. Every statement, and the discard, runs under the connection lock.
class RecordCursor : public QObject {
    Q_OBJECT
  public:
    enum class State { Browse, Edit, Insert };
    Q_ENUM(State)

    explicit RecordCursor(Database& db, QObject* parent = nullptr);

    // Runs the query and replaces the rows; on failure the cursor is left empty and the error is
    // thrown. A pending edit survives either way: its buffer stays and the current row follows
    // its guid. Otherwise the current row stays on the same record (by guid) when the new rows
    // hold it, and goes to the first row when they do not. A query with an indexed form runs
    // through the search index once that is up to date, and exactly as written when it cannot be.
    void open(const QString& sql, const QVariantList& params = {});
    void open(const BoundQuery& query);
    // Runs the last query again; the current row stays on the same record when it is still there,
    // else on the same position.
    void refresh();

    // A record list (a query built by buildRecordListQuery) is read a window of this many rows at
    // a time, each window a statement of its own run and finished under the connection lock, so
    // its first rows come at once whatever the vault's size and no statement stays open between
    // windows. Other queries are read whole.
    void setWindowRows(int rows);
    int windowRows() const { return windowRows_; }
    // Whether rows of the list remain unread; fetchMore appends the next window.
    bool canFetchMore() const { return more_; }
    void fetchMore();
    // How many rows the query lists, read or not: a counting statement while rows remain unread.
    // Throws Error on failure.
    qint64 countRows();

    bool isOpen() const { return open_; }
    const QString& sql() const { return query_.sql; }
    int rowCount() const { return int(rows_.size()); }
    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& name) const { return columns_.indexOf(name); }
    // Stored values, as fetched (or as last saved through this cursor).
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    QString text(int row, const QString& column) const { return text(row, columnIndex(column)); }

    int currentRow() const { return current_; }
    bool hasCurrent() const { return current_ >= 0 && current_ < rowCount(); }
    // Moving away from a record that is being edited saves it first.
    void setCurrentRow(int row);

    // The current record as the editor sees it: the edit buffer while editing or inserting.
    QVariant field(const QString& name) const;
    QString fieldText(const QString& name) const { return field(name).toString(); }
    // Puts the record into the editing state first when it is browsing.
    void setField(const QString& name, const QVariant& value);

    State state() const { return state_; }
    bool isEditing() const { return state_ != State::Browse; }
    void edit();
    // A new record in the buffer; its guid is made on saving when none was set.
    void append();
    // Saves the buffer. The before-save step stamps updated_at with the local time; on failure the
    // buffer and the editing state stay, so nothing typed is lost.
    void post();
    // Drops the buffer; the stored values show again.
    void cancel();
    // Removes the current record from the table for good (not the soft delete).
    void deleteCurrentRow();

    // Inserts one row with these texts (all bound) and opens the cursor on that row alone.
    void AddRecord(const NewRecord& record);

  signals:
    void aboutToReset();
    void rowsReset();
    // A window of rows [first, last] is appended.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    void currentRowChanged(int row);
    // The current record's values changed as a whole (moved, saved, discarded, re-read).
    void recordChanged();
    // One value of the current record was set through setField.
    void fieldChanged(int column);
    void stateChanged(karvel::RecordCursor::State state);
    // A stored row changed in place (after a save).
    void rowChanged(int row);

  private:
    void FDQuery_VaultBeforePost();
    void ensureColumns();
    void setState(State state);
    int rowOfGuid(const QString& guid) const;
    QString guidOfRow(int row) const;
    void load(const BoundQuery& query, int fallbackRow);
    // The list's first window, or every row up to the record with guid `target` when the filter
    // lists it. False when the order keys cannot be used; the list is then read whole.
    bool readFirstWindow(Database::Session& session, const RecordListFilter& filter,
                         const QString& target, QVector<QByteArray>& rows, QStringList& columns);
    // The window after the last one read, without the records moved by this cursor's saves.
    QVector<QByteArray> readNextWindow();

    Database& db_;
    bool open_ = false;
    BoundQuery query_;
    QStringList columns_;
    QVector<QByteArray> rows_;
    int current_ = -1;
    int windowRows_ = 256;
    bool more_ = false;
    ListRead read_ = ListRead::Ordered;
    QVariantList lastKey_;
    // Records saved or added through this cursor since it was loaded while windows remained: they
    // show where they were, and are skipped when a later window reads them.
    QSet<QString> movedGuids_;

    State state_ = State::Browse;
    QVector<QVariant> buffer_;
    QBitArray changed_;
    QString bufferGuid_;  // the stored guid of the record being edited (empty when inserting)
};

}  // namespace karvel
