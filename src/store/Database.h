#pragma once

#include <QString>
#include <QVariantList>
#include <mutex>

#include "store/Statement.h"

struct sqlite3;

namespace karvel {

// The vault's one SQLCipher connection and the process-wide lock that serialises every use of it.
//
// A statement with the reading of all its rows is one locked unit (query/exec below); a larger unit
// such as a merge or a transaction takes a Session and runs its statements through it. A closed
// connection opens again on the next statement with the settings last given.
class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Replaces the connection settings (file path and key); connects nothing.
    void setConnection(const QString& path, const QString& password);
    QString path() const;

    // Opens with the current settings; throws Error with SQLite's text on failure.
    void open();
    void close();
    bool isOpen() const;

    // Holds the connection lock for its lifetime; every statement through it opens the
    // connection first when it is closed.
    class Session {
      public:
        explicit Session(Database& db);
        Statement prepare(const QString& sql);
        ResultSet query(const QString& sql, const QVariantList& params = {});
        qint64 exec(const QString& sql, const QVariantList& params = {});
        // Closes the connection while the lock is held (failure paths that must drop it).
        void close();
        sqlite3* handle();

      private:
        Database& db_;
        std::unique_lock<std::mutex> lock_;
    };

    Session session() { return Session(*this); }

    ResultSet query(const QString& sql, const QVariantList& params = {});
    qint64 exec(const QString& sql, const QVariantList& params = {});

  private:
    friend class SnapshotSource;  // opens read-only companions with the same settings
    void openLocked();
    void closeLocked();

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    QString path_;
    QString password_;
};

// Writes a text as an SQL string literal: single quotes around it, every quote inside doubled.
// For the few places where SQL takes no parameter (file paths and keys in ATTACH and VACUUM INTO).
QString sqlLiteral(const QString& text);

}  // namespace karvel
