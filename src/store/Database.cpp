#include "store/Database.h"

#include <sqlite3.h>

#include <QFileInfo>

#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "store/SearchMatch.h"

namespace karvel {

namespace {

void execRaw(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw Error(message);
    }
}

}  // namespace

Database::~Database() {
    closeLocked();
}

void Database::setConnection(const QString& path, const QString& password) {
    std::lock_guard guard(mutex_);
    path_ = path;
    password_ = password;
}

QString Database::path() const {
    std::lock_guard guard(mutex_);
    return path_;
}

void Database::open() {
    std::lock_guard guard(mutex_);
    openLocked();
}

void Database::close() {
    std::lock_guard guard(mutex_);
    closeLocked();
}

bool Database::isOpen() const {
    std::lock_guard guard(mutex_);
    return db_ != nullptr;
}

void Database::openLocked() {
    if (db_) return;
    if (path_.isEmpty()) throw Error(QStringLiteral("no database has been set"));

    // SQLite's name for a database that lives in memory only; no file of that name may appear.
    // (The connection is opened without SQLITE_OPEN_URI, so "file:" names are ordinary files.)
    const bool inMemory = path_ == QLatin1String(":memory:");
    const QFileInfo info(path_);
    const bool existed = !inMemory && info.exists();
    // SQLite would silently turn an empty file into a new vault keyed with whatever was typed.
    if (existed && info.isFile() && info.size() == 0)
        throw Error(QStringLiteral("file is not a database"));
    // SQLite creates files with the umask's mode and gives the -wal/-shm files the vault's mode,
    // so an owner-only vault keeps its companions owner-only too.
    if (existed) {
        for (const char* suffix : {"", "-wal", "-shm"})
            restrictToOwner(path_ + QLatin1String(suffix));
    } else if (!inMemory) {
        createOwnerOnlyFile(path_);
    }

    sqlite3* db = nullptr;
    const QByteArray file = path_.toUtf8();
    int rc =
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK) {
            throw Error(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        }
        // The key goes in first, as raw bytes: it never becomes part of any SQL text.
        const QByteArray key = password_.toUtf8();
        rc = sqlite3_key(db, key.constData(), int(key.size()));
        if (rc != SQLITE_OK) throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
        // A wrong key otherwise prints SQLCipher's own error lines on stderr.
        execRaw(db, "PRAGMA cipher_log_source = NONE");
        sqlite3_busy_timeout(db, 5000);
        execRaw(db, "PRAGMA encoding = 'UTF-8'");
        execRaw(db, "PRAGMA synchronous = NORMAL");
        // The first statement that reads the file: a wrong key fails here.
        execRaw(db, "PRAGMA journal_mode = WAL");
        execRaw(db, "PRAGMA locking_mode = NORMAL");
        // Sorts and temporary tables stay in memory, so no plaintext reaches the disk.
        execRaw(db, "PRAGMA temp_store = MEMORY");
        execRaw(db, "SELECT count(*) FROM sqlite_master");
        registerSearchFunctions(db);
    } catch (...) {
        sqlite3_close_v2(db);
        if (!existed && !inMemory) QFile::remove(path_);
        throw;
    }
    db_ = db;
}

void Database::closeLocked() {
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

Database::Session::Session(Database& db) : db_(db), lock_(db.mutex_) {}

sqlite3* Database::Session::handle() {
    db_.openLocked();
    return db_.db_;
}

Statement Database::Session::prepare(const QString& sql) {
    return Statement(handle(), sql);
}

ResultSet Database::Session::query(const QString& sql, const QVariantList& params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.fetchAll();
}

qint64 Database::Session::exec(const QString& sql, const QVariantList& params) {
    Statement st = prepare(sql);
    st.bindAll(params);
    return st.run();
}

void Database::Session::close() {
    db_.closeLocked();
}

ResultSet Database::query(const QString& sql, const QVariantList& params) {
    return session().query(sql, params);
}

qint64 Database::exec(const QString& sql, const QVariantList& params) {
    return session().exec(sql, params);
}

QString sqlLiteral(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

}  // namespace karvel
