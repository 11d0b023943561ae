/*
 * Wraps one SQLite prepared statement. The constructor compiles the SQL, bind turns each QVariant
 * into a storage class through storageClass and binds it, and step and the fetch helpers read rows
 * back as QVariants. Every failing SQLite call becomes an Error carrying the connection's message.
 * The statement is finalized when destroyed; a moved-from statement holds a null handle, which
 * sqlite3_finalize accepts.
 */
#include "store/Statement.h"

#include <sqlite3.h>

#include "platform/Error.h"
#include "store/StorageClass.h"

namespace karvel {

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    // tail receives the text after the first statement and is never read, so only the first
    // statement in sql is compiled.
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, &tail);
    if (rc != SQLITE_OK) fail(rc);
    // Text with only whitespace or comments compiles with SQLITE_OK but yields a null statement,
    // which is reported here instead.
    if (!stmt_) throw Error(QStringLiteral("not an SQL statement"));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

void Statement::fail(int rc) const {
    const char* msg = sqlite3_errmsg(db_);
    // Prefers the connection's own message and falls back to the generic text for the result code
    // when that message is empty.
    throw Error(QString::fromUtf8(msg && *msg ? msg : sqlite3_errstr(rc)));
}

void Statement::bind(int position, const QVariant& value) {
    int rc = SQLITE_OK;
    switch (storageClass(value)) {
        case SQLITE_NULL:
            rc = sqlite3_bind_null(stmt_, position);
            break;
        case SQLITE_INTEGER:
            rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
            break;
        case SQLITE_FLOAT:
            rc = sqlite3_bind_double(stmt_, position, value.toDouble());
            break;
        case SQLITE_BLOB: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because bytes
            // is destroyed at the end of this case.
            rc = sqlite3_bind_blob64(stmt_, position, bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Covers SQLITE_TEXT: any value not classed otherwise (a QString, a QDateTime) is bound as
        // the UTF-8 of its string form.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt_, position, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    if (rc != SQLITE_OK) fail(rc);
}

void Statement::bind(const QString& name, const QVariant& value) {
    // The name must carry its prefix as written in the SQL, for example ":server"; index 0 means
    // the statement has no such parameter.
    const int position = sqlite3_bind_parameter_index(stmt_, name.toUtf8().constData());
    if (position == 0) throw Error(QStringLiteral("unknown parameter ") + name);
    bind(position, value);
}

void Statement::bindAll(const QVariantList& values) {
    // List entry i goes to position i + 1. A list longer than the parameter count fails in bind
    // with SQLite's range error.
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values.at(i));
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code (busy, constraint, misuse) throws; fail never returns, so the function needs
    // no return here.
    fail(rc);
}

void Statement::reset() {
    // Rewinds the statement so it can run again, and clear_bindings sets every parameter back to
    // NULL, so values must be bound again before the next step.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

QVariant Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, so the count is that of the UTF-8 form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, i)));
        }
        default:
            // SQLITE_NULL gives an invalid QVariant.
            return QVariant();
    }
}

Row Statement::currentRow() const {
    const int n = columnCount();
    Row row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row.append(column(i));
    return row;
}

ResultSet Statement::fetchAll() {
    ResultSet result;
    const int n = columnCount();
    for (int i = 0; i < n; ++i) result.columns.append(columnName(i));
    while (step()) result.rows.append(currentRow());
    return result;
}

qint64 Statement::run() {
    while (step()) {
    }
    // sqlite3_changes64 reports the most recent INSERT, UPDATE or DELETE on the connection, so a
    // statement that changes nothing returns the count of the one before it.
    return sqlite3_changes64(db_);
}

}  // namespace karvel
