#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "store/Statement.h"

struct sqlite3;

namespace karvel {

class Database;

// Consistent reads of the vault beside its one connection: a read transaction on a second,
// read-only connection to the same file, keyed like the vault connection. The vault connection
// lock is taken only briefly, to learn the settings and make sure the file is open; a snapshot
// itself holds no lock that a writer or the window waits for, however slowly it is read. Any
// thread; each snapshot is used by one thread at a time.
//
// One idle connection is kept for the next snapshot, so the key is derived once and not for every
// read. It is dropped when the vault's settings or its file change. Failures throw Error.
class SnapshotSource {
  public:
    explicit SnapshotSource(Database& db);
    ~SnapshotSource();
    SnapshotSource(const SnapshotSource&) = delete;
    SnapshotSource& operator=(const SnapshotSource&) = delete;

    class Snapshot {
      public:
        Snapshot(Snapshot&& other) noexcept;
        Snapshot& operator=(Snapshot&&) = delete;
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        // Ends the read transaction. Statements of the snapshot must be gone by then.
        ~Snapshot();

        // Every statement sees the vault as it stood when the snapshot began.
        Statement prepare(const QString& sql);

      private:
        friend class SnapshotSource;
        struct Link;
        Snapshot(SnapshotSource& source, Link* link);
        SnapshotSource* source_;
        Link* link_;
    };

    Snapshot begin();
    // Makes the idle connection ahead of the first snapshot, so that the key derivation does not
    // delay it. Any thread; failures are left for the first snapshot to report.
    void prepare();
    // Closes the idle connection (for example before the vault file is replaced or closed).
    void release();

  private:
    std::unique_ptr<Snapshot::Link> wanted();
    static Snapshot::Link* open(std::unique_ptr<Snapshot::Link> link);
    Snapshot::Link* take();
    void giveBack(Snapshot::Link* link);

    Database& db_;
    std::mutex mutex_;
    std::condition_variable prepared_;
    bool preparing_ = false;
    Snapshot::Link* idle_ = nullptr;
};

}  // namespace karvel
