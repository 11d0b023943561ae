/*
 * Keeps a record list in memory as packed byte rows, along with a current row and an edit buffer,
 * and writes edits, inserts and deletes back to the vault table. open and refresh go through load,
 * which reads the first window by keyset paging through the search index (readFirstWindow). If
 * that cannot be done, load reads the whole list in one statement (fetchList). fetchMore then
 * continues from lastKey_ until a short window clears more_. setField starts an edit and marks
 * changed_ bits, and post turns those bits into an UPDATE or INSERT. Every statement runs inside a
 * Database::Session, and views follow along through the aboutToReset/rowsReset and append signals.
 */
#include "store/RecordCursor.h"

#include <sqlite3.h>

#include <QVarLengthArray>
#include <cstring>

#include "platform/Error.h"
#include "store/Database.h"
#include "store/Guid.h"
#include "store/SearchIndex.h"
#include "store/StorageClass.h"
#include "store/TimeStamp.h"

namespace karvel {

namespace {

// A packed row is one byte array: (columns + 1) offsets into the data part, one type byte per
// column, then the data: UTF-8 for text, raw bytes for blobs, eight bytes for numbers.
enum class Kind : quint8 { Null, Integer, Float, Text, Blob };

// Three columns take 4 * 4 offset bytes plus 3 type bytes, which is 19 bytes before the data.
qsizetype headerSize(int columns) {
    return qsizetype(sizeof(quint32)) * (columns + 1) + columns;
}

// Reads one packed row in place, without copying it. The caller must pass the same column count
// the row was packed with and a column below it, because nothing here checks either.
class PackedView {
  public:
    PackedView(const QByteArray& row, int columns) : base_(row.constData()), columns_(columns) {}

    Kind kind(int column) const { return Kind(quint8(base_[offsetTableSize() + column])); }
    const char* data(int column) const { return base_ + headerSize(columns_) + offset(column); }
    // Each column's length is the gap to the next offset. That is why there is one more offset
    // than there are columns: the extra one holds the total data size and ends the last column.
    qsizetype size(int column) const { return offset(column + 1) - offset(column); }

    // Numbers are copied out with memcpy because their eight bytes can sit at any position in the
    // data part.
    QVariant value(int column) const {
        switch (kind(column)) {
            case Kind::Integer: {
                qint64 v = 0;
                std::memcpy(&v, data(column), sizeof v);
                return QVariant(v);
            }
            case Kind::Float: {
                double v = 0;
                std::memcpy(&v, data(column), sizeof v);
                return QVariant(v);
            }
            case Kind::Text:
                return QVariant(QString::fromUtf8(data(column), size(column)));
            case Kind::Blob:
                return QVariant(QByteArray(data(column), size(column)));
            case Kind::Null:
                break;
        }
        return QVariant();
    }

    // Text is decoded straight from the bytes, so a text column never passes through a QVariant.
    // Other kinds fall back to QVariant's string conversion.
    QString text(int column) const {
        if (kind(column) == Kind::Text) return QString::fromUtf8(data(column), size(column));
        return value(column).toString();
    }

  private:
    qsizetype offsetTableSize() const { return qsizetype(sizeof(quint32)) * (columns_ + 1); }
    // Offsets are read with memcpy, which needs neither alignment nor a cast of the byte array.
    quint32 offset(int column) const {
        quint32 v = 0;
        std::memcpy(&v, base_ + sizeof(quint32) * column, sizeof v);
        return v;
    }

    const char* base_;
    int columns_;
};

// A column waiting to be packed. bytes points to storage owned elsewhere, the statement or a
// caller's array, for text and blobs. For numbers it stays null and the value sits in number.
struct Cell {
    Kind kind = Kind::Null;
    const void* bytes = nullptr;
    qsizetype size = 0;
    char number[8] = {};
};

template <typename Number>
void setNumber(Cell& cell, Kind kind, Number value) {
    cell.kind = kind;
    std::memcpy(cell.number, &value, sizeof value);
    cell.size = sizeof value;
}

// For an integer followed by the text "ab": header 4 * 3 + 2 = 14 bytes, data 8 + 2 = 10 bytes,
// row of 24 bytes, offsets 0, 8, 10.
QByteArray pack(const QVarLengthArray<Cell, 32>& cells) {
    const int columns = int(cells.size());
    qsizetype dataSize = 0;
    for (const Cell& cell : cells) dataSize += cell.size;
    QByteArray row(headerSize(columns) + dataSize, Qt::Uninitialized);
    char* out = row.data();
    char* types = out + sizeof(quint32) * (columns + 1);
    char* data = out + headerSize(columns);
    quint32 offset = 0;
    for (int i = 0; i < columns; ++i) {
        std::memcpy(out + sizeof(quint32) * i, &offset, sizeof offset);
        types[i] = char(cells[i].kind);
        // Nulls and empty texts copy nothing. The type byte still tells an empty text from a null.
        if (cells[i].size > 0) {
            const void* source = cells[i].bytes ? cells[i].bytes : cells[i].number;
            std::memcpy(data + offset, source, size_t(cells[i].size));
        }
        offset += quint32(cells[i].size);
    }
    // The extra last offset is the total data size. PackedView::size needs it to measure the last
    // column.
    std::memcpy(out + sizeof(quint32) * columns, &offset, sizeof offset);
    return row;
}

// Copies the statement's current row without turning any value into a Qt type.
QByteArray packStatementRow(sqlite3_stmt* st, int columns) {
    // The column pointers stay valid only until the statement steps again, so the row is packed
    // before fetchPacked steps to the next one.
    QVarLengthArray<Cell, 32> cells(columns);
    for (int i = 0; i < columns; ++i) {
        Cell& cell = cells[i];
        switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                setNumber(cell, Kind::Integer, qint64(sqlite3_column_int64(st, i)));
                break;
            case SQLITE_FLOAT:
                setNumber(cell, Kind::Float, sqlite3_column_double(st, i));
                break;
            case SQLITE_TEXT:
                cell.kind = Kind::Text;
                // The text pointer is taken before its byte count, the order in which SQLite
                // reports the length of that same UTF-8 text.
                cell.bytes = sqlite3_column_text(st, i);
                cell.size = sqlite3_column_bytes(st, i);
                break;
            case SQLITE_BLOB:
                cell.kind = Kind::Blob;
                cell.bytes = sqlite3_column_blob(st, i);
                cell.size = sqlite3_column_bytes(st, i);
                break;
            default:
                break;
        }
    }
    return pack(cells);
}

// Packs the edit buffer into the same layout a read row has, so a saved record can replace its
// cached row without being read again. Values that storageClass does not class as null, integer,
// float or blob are stored as text.
QByteArray packValues(const QVector<QVariant>& values) {
    QVarLengthArray<Cell, 32> cells(values.size());
    // The encoded texts must outlive pack().
    QVarLengthArray<QByteArray, 32> encoded(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        Cell& cell = cells[i];
        switch (storageClass(value)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                setNumber(cell, Kind::Integer, value.toLongLong());
                break;
            case SQLITE_FLOAT:
                setNumber(cell, Kind::Float, value.toDouble());
                break;
            case SQLITE_BLOB:
                encoded[i] = value.toByteArray();
                cell.kind = Kind::Blob;
                cell.bytes = encoded[i].constData();
                cell.size = encoded[i].size();
                break;
            default:
                encoded[i] = value.toString().toUtf8();
                cell.kind = Kind::Text;
                cell.bytes = encoded[i].constData();
                cell.size = encoded[i].size();
        }
    }
    return pack(cells);
}

QVector<QVariant> unpack(const QByteArray& row, int columns) {
    const PackedView view(row, columns);
    QVector<QVariant> values;
    values.reserve(columns);
    for (int i = 0; i < columns; ++i) values.append(view.value(i));
    return values;
}

// Doubles embedded double quotes, so a column named a"b becomes "a""b".
QString quotedName(const QString& column) {
    return QLatin1Char('"') + QString(column).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

struct Fetched {
    QStringList columns;
    QVector<QByteArray> rows;
    QVariantList lastKey;  // of a window: the last row's order key
};

// The statement's rows; the last keyColumns columns of a window are its order key, kept only for
// the last row.
Fetched fetchPacked(Database::Session& session, const QString& sql, const QVariantList& params,
                    int keyColumns = 0) {
    Statement st = session.prepare(sql);
    st.bindAll(params);
    Fetched result;
    // The trailing key columns are not part of the visible row. They are only read back as the
    // window's order key.
    const int columns = st.columnCount() - keyColumns;
    for (int i = 0; i < columns; ++i) result.columns.append(st.columnName(i));
    while (st.step()) {
        result.rows.append(packStatementRow(st.handle(), columns));
        if (keyColumns == 0) continue;
        // The key is replaced on every row, so after the loop it belongs to the last row. The next
        // window starts after that row.
        result.lastKey.clear();
        for (int i = columns; i < columns + keyColumns; ++i) result.lastKey.append(st.column(i));
    }
    return result;
}

Fetched fetchWindow(Database::Session& session, const BoundQuery& window) {
    return fetchPacked(session, window.sql, window.params, kListKeyColumns);
}

// A search whose index offers at most this many windows' worth of candidates reads them all and
// sorts them for each window; one with up to kCheckedWindows' worth walks the list's order checking
// each row's candidacy before reading the record; one with more walks it reading each record, as
// matches come often enough and gathering so many candidates would cost more at every window.
constexpr int kCandidateWindows = 4;
constexpr int kCheckedWindows = 64;

// Reads a list through the search index when the query has an indexed form and the index can be
// brought up to date; the exact statement gives the same rows otherwise.
Fetched fetchList(Database::Session& session, const BoundQuery& query) {
    // When the index cannot be refreshed, or the statement throws Error, the exact statement runs
    // instead. Its rows are the same, so callers see no difference.
    if (!query.indexedSql.isEmpty() && search_index::refresh(session)) {
        try {
            return fetchPacked(session, query.indexedSql, query.indexedParams);
        } catch (const Error&) {
            // A damaged index table: the exact statement still answers.
        }
    }
    return fetchPacked(session, query.sql, query.params);
}

const QString kSelectByGuid = QStringLiteral("select * from vault where guid = ?");

}  // namespace

RecordCursor::RecordCursor(Database& db, QObject* parent) : QObject(parent), db_(db) {}

QVariant RecordCursor::value(int row, int column) const {
    // Out-of-range rows and columns give an invalid QVariant. This includes row -1, which is what
    // a cursor with no current row has.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_.size()) return {};
    return PackedView(rows_.at(row), int(columns_.size())).value(column);
}

QString RecordCursor::text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_.size()) return {};
    return PackedView(rows_.at(row), int(columns_.size())).text(column);
}

// With no guid column, columnIndex gives -1 and text returns a null string.
QString RecordCursor::guidOfRow(int row) const {
    return text(row, columnIndex(QStringLiteral("guid")));
}

// Compares the UTF-8 bytes in place, so the linear scan builds no QString per row. Only a text
// cell can match.
int RecordCursor::rowOfGuid(const QString& guid) const {
    const int column = columnIndex(QStringLiteral("guid"));
    if (column < 0) return -1;
    const QByteArray wanted = guid.toUtf8();
    const int columns = int(columns_.size());
    for (int row = 0; row < rowCount(); ++row) {
        const PackedView view(rows_.at(row), columns);
        if (view.kind(column) == Kind::Text && view.size(column) == wanted.size() &&
            std::memcmp(view.data(column), wanted.constData(), size_t(wanted.size())) == 0)
            return row;
    }
    return -1;
}

void RecordCursor::open(const QString& sql, const QVariantList& params) {
    open(BoundQuery{sql, params});
}

void RecordCursor::open(const BoundQuery& query) {
    load(query, 0);
}

void RecordCursor::refresh() {
    if (!open_) return;
    // The current row position is the fallback, in case the selected record is no longer in the
    // list.
    load(query_, current_);
}

void RecordCursor::setWindowRows(int rows) {
    windowRows_ = qMax(1, rows);
}

// Returns false when the index cannot be brought up to date, or when a statement throws Error. The
// caller then reads the whole list in one statement. When it returns true, it has set read_, more_
// and lastKey_ for the windows that follow.
bool RecordCursor::readFirstWindow(Database::Session& session, const RecordListFilter& filter,
                                   const QString& target, QVector<QByteArray>& rows,
                                   QStringList& columns) {
    if (!search_index::refresh(session)) return false;
    try {
        const int checked = kCheckedWindows * windowRows_;
        const BoundQuery candidates = recordListCandidateCount(filter, checked);
        const int offered =
            candidates.sql.isEmpty()
                ? checked + 1
                : session.query(candidates.sql, candidates.params).rows.at(0).at(0).toInt();
        // With windowRows_ = 100, checked is 6400. Up to 400 candidates means Candidates, up to
        // 6400 means OrderedAmongCandidates, and more means Ordered. With no count statement,
        // offered is 6401, so the list is read Ordered.
        read_ = offered <= kCandidateWindows * windowRows_ ? ListRead::Candidates
                : offered <= checked                       ? ListRead::OrderedAmongCandidates
                                                           : ListRead::Ordered;
        // The record to keep is read with every row before it, so that it is shown where it was.
        QVariantList upTo;
        if (!target.isEmpty()) {
            const BoundQuery key = recordListKeyOf(filter, target);
            const ResultSet found = session.query(key.sql, key.params);
            // If the target is not in the list, upTo stays empty and an ordinary first window of
            // windowRows_ rows is read.
            if (!found.rows.isEmpty())
                upTo = QVariantList(found.rows.at(0).begin(), found.rows.at(0).end());
        }
        Fetched fetched = fetchWindow(
            session, recordListWindow(filter, read_, {}, upTo, upTo.isEmpty() ? windowRows_ : 0));
        if (!upTo.isEmpty()) {
            // And a window's rows after it, as the view shows rows below the selection too.
            Fetched after = fetchWindow(
                session, recordListWindow(filter, read_, fetched.lastKey, {}, windowRows_));
            // A full window means more rows may follow. A list that ends exactly on a window
            // boundary costs one more read, which comes back empty.
            more_ = after.rows.size() == windowRows_;
            fetched.rows += std::move(after.rows);
            // An empty follow-up window keeps the key of the target's window, so paging still
            // resumes after the target.
            if (!after.lastKey.isEmpty()) fetched.lastKey = std::move(after.lastKey);
        } else {
            more_ = fetched.rows.size() == windowRows_;
        }
        lastKey_ = std::move(fetched.lastKey);
        rows = std::move(fetched.rows);
        columns = std::move(fetched.columns);
        return true;
    } catch (const Error&) {
        // A damaged order table: the whole list is read as one statement.
        more_ = false;
        return false;
    }
}

// Continues from lastKey_ in the read_ strategy chosen for the first window. Any Error ends paging
// quietly: more_ becomes false and no rows come back.
QVector<QByteArray> RecordCursor::readNextWindow() {
    Fetched fetched;
    try {
        Database::Session session = db_.session();
        search_index::refresh(session);
        fetched =
            fetchWindow(session, recordListWindow(*query_.list, read_, lastKey_, {}, windowRows_));
    } catch (const Error&) {
        more_ = false;
        return {};
    }
    more_ = fetched.rows.size() == windowRows_;
    if (!fetched.lastKey.isEmpty()) lastKey_ = std::move(fetched.lastKey);
    // Filtering needs the guid column at the same position as in the cached rows, so it runs only
    // when the columns are unchanged.
    if (movedGuids_.isEmpty() || fetched.columns != columns_) return std::move(fetched.rows);
    // A record saved or added through this cursor is already shown where it was.
    const int guid = columnIndex(QStringLiteral("guid"));
    QVector<QByteArray> rows;
    for (QByteArray& row : fetched.rows) {
        if (!movedGuids_.contains(PackedView(row, int(columns_.size())).text(guid)))
            rows.append(std::move(row));
    }
    return rows;
}

void RecordCursor::fetchMore() {
    if (!more_) return;
    QVector<QByteArray> rows = readNextWindow();
    if (rows.isEmpty()) return;
    const int first = rowCount();
    // Views are told the range of the new rows before they land in rows_, then told again after.
    emit rowsAboutToBeAppended(first, first + int(rows.size()) - 1);
    rows_ += std::move(rows);
    emit rowsAppended();
}

qint64 RecordCursor::countRows() {
    // Once every window has been read, the cached rows are the whole list and no statement is
    // needed.
    if (!more_) return rowCount();
    Database::Session session = db_.session();
    search_index::refresh(session);
    const BoundQuery count = recordListCount(*query_.list);
    return session.query(count.sql, count.params).rows.at(0).at(0).toLongLong();
}

void RecordCursor::load(const BoundQuery& query, int fallbackRow) {
    const QString keepGuid = hasCurrent() ? guidOfRow(current_) : QString();
    // The old rows go before the new ones are read: a list of 100,000 records held twice would
    // double the program's peak memory. A failed query therefore leaves the cursor empty, with no
    // current row, as if it had been closed and opened again; a pending edit lives in its buffer
    // and survives either way.
    emit aboutToReset();
    rows_ = {};
    more_ = false;
    lastKey_.clear();
    movedGuids_.clear();
    Fetched fetched;
    try {
        Database::Session session = db_.session();
        // During an edit, the record being edited is kept, even if the selection has moved.
        const QString target = state_ == State::Edit ? bufferGuid_ : keepGuid;
        // Lists without a list filter, or those readFirstWindow turns down, are read whole through
        // fetchList. In that case more_ stays false.
        if (!query.list ||
            !readFirstWindow(session, *query.list, target, fetched.rows, fetched.columns))
            fetched = fetchList(session, query);
    } catch (...) {
        open_ = false;
        current_ = -1;
        emit rowsReset();
        emit currentRowChanged(current_);
        if (!isEditing()) emit recordChanged();
        throw;
    }
    query_ = query;
    open_ = true;
    rows_ = std::move(fetched.rows);
    if (columns_ != fetched.columns) {
        // A pending edit keeps its values only while it still fits the columns it was made for.
        if (isEditing() && buffer_.size() != fetched.columns.size()) {
            buffer_.clear();
            changed_.clear();
            bufferGuid_.clear();
            state_ = State::Browse;
        }
        columns_ = std::move(fetched.columns);
    }
    const int kept = keepGuid.isNull() ? -1 : rowOfGuid(keepGuid);
    // A record that is gone leaves the selection at the same position, which needs the rows up to
    // it.
    while (kept < 0 && more_ && fallbackRow >= rowCount()) rows_ += readNextWindow();
    if (state_ == State::Edit) {
        // This can be -1 when the edited record is not among the rows read.
        current_ = rowOfGuid(bufferGuid_);
    } else if (rows_.isEmpty()) {
        current_ = -1;
    } else {
        // A fallback past the end lands on the last row. For example, row 7 of 5 rows becomes row
        // 4.
        current_ = kept >= 0 ? kept : qBound(0, fallbackRow, int(rows_.size()) - 1);
    }
    emit rowsReset();
    emit currentRowChanged(current_);
    if (!isEditing()) emit recordChanged();
}

void RecordCursor::setCurrentRow(int row) {
    // -1 clears the selection. Choosing the current row again does nothing.
    if (row < -1 || row >= rowCount() || row == current_) return;
    // A pending edit is saved before moving. If post throws, current_ is left unchanged.
    if (isEditing()) post();
    current_ = row;
    emit currentRowChanged(row);
    if (!isEditing()) emit recordChanged();
}

QVariant RecordCursor::field(const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0) return {};
    if (isEditing()) return buffer_.value(column);
    return value(current_, column);
}

void RecordCursor::setField(const QString& name, const QVariant& value) {
    // The first change starts an edit of the current row. edit throws when there is none.
    if (state_ == State::Browse) edit();
    const int column = columnIndex(name);
    if (column < 0) throw Error(QStringLiteral("unknown field ") + name);
    buffer_[column] = value;
    // Only columns with a set bit are written by post.
    changed_.setBit(column);
    emit fieldChanged(column);
}

void RecordCursor::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

void RecordCursor::edit() {
    if (state_ != State::Browse) return;
    if (!hasCurrent()) throw Error(tr("There is no record to edit"));
    buffer_ = unpack(rows_.at(current_), int(columns_.size()));
    changed_ = QBitArray(int(columns_.size()));
    bufferGuid_ = guidOfRow(current_);
    setState(State::Edit);
}

// "limit 0" gives the column names without any rows, so append works before any list has been
// opened.
void RecordCursor::ensureColumns() {
    if (!columns_.isEmpty()) return;
    Fetched fetched;
    {
        Database::Session session = db_.session();
        fetched = fetchPacked(session, QStringLiteral("select * from vault limit 0"), {});
    }
    columns_ = std::move(fetched.columns);
}

void RecordCursor::append() {
    if (state_ == State::Edit) post();
    // A second append keeps the insert already in progress, along with its buffer.
    if (state_ == State::Insert) return;
    ensureColumns();
    buffer_ = QVector<QVariant>(columns_.size());
    changed_ = QBitArray(int(columns_.size()));
    bufferGuid_.clear();
    setState(State::Insert);
    emit recordChanged();
}

// Every save stamps updated_at with the current local time and marks it changed, so the stamp is
// always written.
void RecordCursor::FDQuery_VaultBeforePost() {
    const int column = columnIndex(QStringLiteral("updated_at"));
    if (column < 0) return;
    buffer_[column] = timestamp::nowLocal();
    changed_.setBit(column);
}

void RecordCursor::post() {
    if (state_ == State::Browse) return;
    FDQuery_VaultBeforePost();
    const int guidColumn = columnIndex(QStringLiteral("guid"));
    // A new record without a guid of its own gets one here, before the INSERT columns are
    // gathered.
    if (state_ == State::Insert && guidColumn >= 0 && buffer_.at(guidColumn).toString().isEmpty()) {
        buffer_[guidColumn] = NewGuid();
        changed_.setBit(guidColumn);
    }
    QStringList names;
    QVariantList params;
    for (int i = 0; i < columns_.size(); ++i) {
        if (!changed_.testBit(i)) continue;
        names.append(quotedName(columns_.at(i)));
        params.append(buffer_.at(i));
    }

    if (state_ == State::Edit) {
        QStringList assignments;
        for (const QString& name : names) assignments.append(name + QStringLiteral(" = ?"));
        // The guid parameter comes last, matching the WHERE placeholder. It is the guid the edit
        // started with, so a changed guid column still finds the record.
        params.append(bufferGuid_);
        qint64 changed = 0;
        {
            Database::Session session = db_.session();
            changed = session.exec(QStringLiteral("UPDATE vault SET ") +
                                       assignments.join(QStringLiteral(", ")) +
                                       QStringLiteral(" WHERE guid = ?"),
                                   params);
        }
        // When this throws, the buffer and Edit state remain, so the edit can be saved again or
        // cancelled.
        if (changed == 0)
            throw Error(tr("The record is no longer in the table; nothing was saved."));
        const int row = rowOfGuid(bufferGuid_);
        // The cached row takes the buffer's values, including the new updated_at, without reading
        // the record back.
        if (row >= 0) rows_[row] = packValues(buffer_);
        // Both the old and the new guid are recorded, so a window read later does not show the
        // saved record a second time.
        if (more_) {
            // Its new order key may lie in a window not read yet.
            movedGuids_.insert(bufferGuid_);
            if (guidColumn >= 0) movedGuids_.insert(buffer_.at(guidColumn).toString());
        }
        buffer_.clear();
        changed_.clear();
        bufferGuid_.clear();
        setState(State::Browse);
        if (row >= 0) emit rowChanged(row);
        emit recordChanged();
        return;
    }

    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i) marks.append(QStringLiteral("?"));
    const QString guid = buffer_.at(guidColumn).toString();
    Fetched inserted;
    {
        Database::Session session = db_.session();
        session.exec(QStringLiteral("INSERT INTO vault (") + names.join(QStringLiteral(", ")) +
                         QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                         QLatin1Char(')'),
                     params);
        // The inserted record is read back, so the cached row holds whatever the table filled in
        // beyond the buffer.
        inserted = fetchPacked(session, kSelectByGuid, {guid});
    }
    buffer_.clear();
    changed_.clear();
    setState(State::Browse);
    // When the record cannot be read back, or the columns differ, the list is left as it was.
    if (inserted.rows.isEmpty() || inserted.columns != columns_) {
        emit recordChanged();
        return;
    }
    if (more_) movedGuids_.insert(guid);
    emit aboutToReset();
    // A new record goes to the end of the cached rows, whatever the list order. movedGuids_ keeps
    // a later window from showing it again.
    rows_.append(inserted.rows.first());
    current_ = int(rows_.size()) - 1;
    emit rowsReset();
    emit currentRowChanged(current_);
    emit recordChanged();
}

void RecordCursor::cancel() {
    {
        // Discarding touches no statement, but it must not interleave with a save on another
        // thread that reads the same record.
        Database::Session session = db_.session();
        if (state_ == State::Browse) return;
        buffer_.clear();
        changed_.clear();
        bufferGuid_.clear();
    }
    // The signals go out after the session ends, so a slot that opens its own session does not
    // wait on a lock this thread already holds.
    setState(State::Browse);
    emit recordChanged();
}

void RecordCursor::deleteCurrentRow() {
    if (state_ == State::Insert) {
        // The new record was never stored; removing it means dropping the buffer.
        cancel();
        return;
    }
    // During an edit, this is the guid the edit started with. With no current row, guidOfRow gives
    // a null string, and the next line returns.
    const QString guid = state_ == State::Edit ? bufferGuid_ : guidOfRow(current_);
    if (state_ == State::Browse && !hasCurrent()) return;
    {
        Database::Session session = db_.session();
        session.exec(QStringLiteral("DELETE FROM vault WHERE guid = ?"), {guid});
    }
    const int row = rowOfGuid(guid);
    emit aboutToReset();
    if (row >= 0) rows_.removeAt(row);
    buffer_.clear();
    changed_.clear();
    bufferGuid_.clear();
    state_ = State::Browse;
    // The selection stays at the deleted position. Deleting row 4 of 5 leaves four rows, and
    // qBound moves the selection to row 3.
    current_ = rows_.isEmpty() ? -1 : qBound(0, row < 0 ? current_ : row, int(rows_.size()) - 1);
    emit rowsReset();
    emit stateChanged(state_);
    emit currentRowChanged(current_);
    emit recordChanged();
}

// Stores a complete record under the guid it carries, then reopens the cursor on that single
// record.
void RecordCursor::AddRecord(const NewRecord& r) {
    db_.exec(
        QStringLiteral("INSERT INTO vault (guid, category, type, description, field1_label, "
                       "field1_value, field2_label, field2_value, field3_label, field3_value, "
                       "field4_label, field4_value, notes) VALUES "
                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.guid, r.category, r.type, r.description, r.field1Label, r.field1Value, r.field2Label,
         r.field2Value, r.field3Label, r.field3Value, r.field4Label, r.field4Value, r.notes});
    open(kSelectByGuid, {r.guid});
}

}  // namespace karvel
