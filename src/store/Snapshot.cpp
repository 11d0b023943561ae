#include "store/Snapshot.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QFile>
#include <memory>
#include <utility>

#include "platform/Error.h"
#include "store/Database.h"

namespace karvel {

namespace {

// Which file a path names now: a vault file replaced under the same name is another file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {info.st_dev, info.st_ino};
}

}  // namespace

struct SnapshotSource::Snapshot::Link {
    sqlite3* connection = nullptr;
    QString path;
    QByteArray key;
    FileIdentity file;

    ~Link() { sqlite3_close_v2(connection); }
    void run(const char* sql) { Statement(connection, QString::fromLatin1(sql)).run(); }
};

SnapshotSource::SnapshotSource(Database& db) : db_(db) {}

SnapshotSource::~SnapshotSource() {
    release();
}

void SnapshotSource::release() {
    std::lock_guard guard(mutex_);
    delete idle_;
    idle_ = nullptr;
}

std::unique_ptr<SnapshotSource::Snapshot::Link> SnapshotSource::wanted() {
    auto link = std::make_unique<Snapshot::Link>();
    {
        // The vault connection is opened first: it checks the key, and in WAL mode a read-only
        // connection needs the shared-memory file that the writer keeps.
        Database::Session session = db_.session();
        session.handle();
        link->path = db_.path_;
        link->key = db_.password_.toUtf8();
    }
    link->file = identityOf(link->path);
    return link;
}

SnapshotSource::Snapshot::Link* SnapshotSource::open(std::unique_ptr<Snapshot::Link> link) {
    const int rc = sqlite3_open_v2(QFile::encodeName(link->path).constData(), &link->connection,
                                   SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        throw Error(QString::fromUtf8(link->connection ? sqlite3_errmsg(link->connection)
                                                       : sqlite3_errstr(rc)));
    if (sqlite3_key(link->connection, link->key.constData(), int(link->key.size())) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(link->connection)));
    link->run("PRAGMA cipher_log_source = NONE");
    sqlite3_busy_timeout(link->connection, 5000);
    link->run("PRAGMA temp_store = MEMORY");
    // The key is derived at the first read: here, not in the first snapshot.
    link->run("SELECT count(*) FROM sqlite_master");
    return link.release();
}

SnapshotSource::Snapshot::Link* SnapshotSource::take() {
    std::unique_ptr<Snapshot::Link> link = wanted();
    {
        std::unique_lock lock(mutex_);
        // A connection being made ahead is waited for rather than made twice.
        prepared_.wait(lock, [this] { return !preparing_; });
        Snapshot::Link* idle = std::exchange(idle_, nullptr);
        if (idle && idle->path == link->path && idle->key == link->key && idle->file == link->file)
            return idle;
        delete idle;
    }
    return open(std::move(link));
}

void SnapshotSource::prepare() {
    {
        std::lock_guard guard(mutex_);
        if (idle_ || preparing_) return;
        preparing_ = true;
    }
    Snapshot::Link* link = nullptr;
    try {
        link = open(wanted());
    } catch (const Error&) {
        // The first snapshot meets the same failure and reports it.
    }
    {
        std::lock_guard guard(mutex_);
        preparing_ = false;
    }
    prepared_.notify_all();
    if (link) giveBack(link);
}

void SnapshotSource::giveBack(Snapshot::Link* link) {
    std::lock_guard guard(mutex_);
    if (idle_) {
        delete link;
    } else {
        idle_ = link;
    }
}

SnapshotSource::Snapshot SnapshotSource::begin() {
    std::unique_ptr<Snapshot::Link> link(take());
    // The first read fixes what every later statement of the transaction sees.
    // A connection that fails here (a changed key, a damaged file) is not kept.
    link->run("BEGIN");
    link->run("SELECT count(*) FROM sqlite_master");
    return Snapshot(*this, link.release());
}

SnapshotSource::Snapshot::Snapshot(SnapshotSource& source, Link* link)
    : source_(&source), link_(link) {}

SnapshotSource::Snapshot::Snapshot(Snapshot&& other) noexcept
    : source_(other.source_), link_(std::exchange(other.link_, nullptr)) {}

SnapshotSource::Snapshot::~Snapshot() {
    if (!link_) return;
    try {
        link_->run("COMMIT");
    } catch (const Error&) {
        delete link_;
        return;
    }
    source_->giveBack(link_);
}

Statement SnapshotSource::Snapshot::prepare(const QString& sql) {
    return Statement(link_->connection, sql);
}

}  // namespace karvel
