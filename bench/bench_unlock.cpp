// Unlocking a vault: Karvel's open (key, settings, schema check) against the bare SQLCipher open.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "bench/VaultGenerator.h"
#include "store/Database.h"
#include "store/Schema.h"

namespace {

// Both benchmarks open the same vault file, written once by createVault into a temporary directory
// that is shared for the whole run. Each iteration opens, checks and closes, so no connection or
// cache carries over between iterations.
struct UnlockFixture {
    QTemporaryDir dir;
    // dir is declared before path, so it is built first and filePath has a real directory to point
    // into.
    QString path = dir.filePath(QStringLiteral("karvel.db"));
    UnlockFixture() { karvel::bench::createVault(path, 1000); }
};

// A function-local static builds the vault on first use, not at static start-up, and the temporary
// directory is removed when it is destroyed at exit.
UnlockFixture& fixture() {
    static UnlockFixture f;
    return f;
}

void BM_Unlock_Karvel(benchmark::State& state) {
    const QString path = fixture().path;
    for (auto _ : state) {
        karvel::Database db;
        const auto outcome = karvel::CreateDatabase(db, path, karvel::bench::kBenchPassword,
                                                    QStringLiteral("wrong"), karvel::LogSink());
        // A failed open marks the run as an error instead of timing a failing path.
        if (!outcome.ok) state.SkipWithError("unlock failed");
        db.close();
    }
}
BENCHMARK(BM_Unlock_Karvel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Unlock_BareSqlcipher(benchmark::State& state) {
    const QByteArray path = fixture().path.toUtf8();
    const QByteArray key = karvel::bench::kBenchPassword.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, key.constData(), int(key.size()));
        // sqlite3_key does not check the key; the first read of sqlite_master is what decrypts a
        // page, so only this result shows whether the open and the key worked.
        const int rc =
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) state.SkipWithError("bare open failed");
        // Closed even on failure, because open_v2 may hand back a handle after an error.
        sqlite3_close_v2(db);
    }
}
BENCHMARK(BM_Unlock_BareSqlcipher)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
