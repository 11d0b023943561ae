// The record list on 100,000 generated records: the window's Refresh_Vault (query, fetch into the
// record cursor, model reset, view update) against the bare SQLCipher statement that selects and
// copies the same rows, with no search and with one- and two-word searches; the search index's
// build and the file growth it costs; unlock to list shown; karvel-cli list as whole processes;
// and the process's peak memory with the list loaded, measured in a process of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "app/pages/RecordListPage.h"
#include "bench/BenchApplication.h"
#include "bench/VaultGenerator.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "store/Schema.h"
#include "store/SearchIndex.h"
#include "store/SearchMatch.h"

namespace {

using karvel::bench::application;
using karvel::bench::kBenchPassword;

constexpr int kRecords = 100000;
const char* const kVaultEnv = "KARVEL_BENCH_RECORDS_VAULT";
const char* const kChildEnv = "KARVEL_BENCH_RECORDS_MEMORY_CHILD";

// The documents folder holding karvel.db with the generated records: a fresh one per run, or the
// folder named by KARVEL_BENCH_RECORDS_VAULT (generated there when missing, so runs can share it).
QString documentsFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString chosen =
            qEnvironmentVariableIsEmpty(kVaultEnv) ? dir.path() : qEnvironmentVariable(kVaultEnv);
        const QString path = QDir(chosen).filePath(QStringLiteral("karvel.db"));
        if (!QFile::exists(path)) karvel::bench::createVault(path, kRecords);
        return chosen;
    }();
    return folder;
}

karvel::Config benchConfig() {
    karvel::Config config;
    config.documentsFolder = documentsFolder();
    config.sharedFolder = config.documentsFolder;
    config.tempFolder = config.documentsFolder;
    config.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
    return config;
}

// The whole window, logged in on the generated vault: the list is loaded as after a login.
struct Window {
    karvel::bench::QuietDialogs dialogs;
    karvel::AppContext ctx{benchConfig(), dialogs};
    std::unique_ptr<karvel::MainWindow> window;

    // settle: let the events queued by the login run (the count that follows the first rows).
    explicit Window(bool settle = true) {
        application();
        window = std::make_unique<karvel::MainWindow>(ctx);
        window->show();
        ctx.masterPassword.openedWith(kBenchPassword);
        const auto opened = karvel::CreateDatabase(ctx.db, ctx.config.databasePath(),
                                                   kBenchPassword, QStringLiteral("wrong"), {});
        if (!opened.ok) qFatal("cannot open the bench vault: %s", qPrintable(opened.message));
        window->afterFirstLogin();
        window->Change_2_Main_Tab();
        if (settle) QApplication::processEvents();
    }
    ~Window() {
        window.reset();
        ctx.db.close();
    }
    karvel::RecordListPage* list() const { return window->recordListPage(); }
    void search(const QString& text) const {
        window->findChild<QLineEdit*>(QStringLiteral("v_pesquisa"))->setText(text);
    }
};

Window& sharedWindow() {
    static Window w;
    return w;
}

// A second connection with the same key and settings, for the bare statement.
struct Bare {
    sqlite3* db = nullptr;
    Bare() {
        const QByteArray path =
            QDir(documentsFolder()).filePath(QStringLiteral("karvel.db")).toUtf8();
        const QByteArray key = kBenchPassword.toUtf8();
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA temp_store = MEMORY", nullptr, nullptr,
                     nullptr);
        karvel::registerSearchFunctions(db);
        // The index is brought up to date the way the window does it, before any search runs.
        karvel::Database karvelDb;
        karvelDb.setConnection(QString::fromUtf8(path), kBenchPassword);
        karvel::Database::Session session = karvelDb.session();
        if (!karvel::search_index::refresh(session)) qFatal("cannot build the search index");
    }
    ~Bare() { sqlite3_close_v2(db); }
};

Bare& sharedBare() {
    static Bare b;
    return b;
}

// Prepares and binds the statement on the bare connection, then hands every row to onRow.
template <typename OnRow>
void runBare(sqlite3* db, const karvel::BoundQuery& query, OnRow onRow) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = query.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        qFatal("bare prepare failed: %s", sqlite3_errmsg(db));
    for (int i = 0; i < query.params.size(); ++i) {
        const QVariant& param = query.params.at(i);
        if (param.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = param.toByteArray();
            sqlite3_bind_blob(st, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            continue;
        }
        const QByteArray value = param.toString().toUtf8();
        sqlite3_bind_text(st, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(st) == SQLITE_ROW) onRow(st);
    sqlite3_finalize(st);
}

// Copies every column of every row into standard strings.
size_t bareSelectAndCopy(sqlite3* db, const karvel::BoundQuery& query) {
    std::vector<std::vector<std::string>> rows;
    runBare(db, query, [&rows](sqlite3_stmt* st) {
        const int columns = sqlite3_column_count(st);
        std::vector<std::string>& row = rows.emplace_back();
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            row.emplace_back(text ? text : "", size_t(sqlite3_column_bytes(st, c)));
        }
    });
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// The floor under both: the same statement stepped through its rows with nothing copied.
size_t bareStepOnly(sqlite3* db, const karvel::BoundQuery& query) {
    size_t rows = 0;
    runBare(db, query, [&rows](sqlite3_stmt*) { ++rows; });
    return rows;
}

const QString kSearches[] = {
    QString(),
    karvel::bench::kCommonWord,
    karvel::bench::kRareWord,
    karvel::bench::kCommonWord + QStringLiteral(" lisboa"),
    karvel::bench::kRareWord + QLatin1Char(' ') + karvel::bench::kCommonWord,
};
const char* const kSearchNames[] = {"no search", "one common word", "one rare word",
                                    "two common words", "rare and common word"};

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

// Builds the search index on a copy of the generated vault: its time, and the file's growth.
void BM_Records_SearchIndexBuild(benchmark::State& state) {
    const QString source = QDir(documentsFolder()).filePath(QStringLiteral("karvel.db"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("karvel.db"));
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(source, copy);
        karvel::Database db;
        db.setConnection(copy, kBenchPassword);
        // The vault as an older Karvel left it: no index, no triggers, no free pages.
        for (const char* sql :
             {"DROP TRIGGER IF EXISTS vault_search_insert",
              "DROP TRIGGER IF EXISTS vault_search_update",
              "DROP TRIGGER IF EXISTS vault_search_delete", "DROP TABLE IF EXISTS vault_fts",
              "DROP TABLE IF EXISTS vault_search_dirty", "DROP TABLE IF EXISTS vault_search_state",
              "VACUUM", "PRAGMA wal_checkpoint(TRUNCATE)"})
            db.exec(QString::fromLatin1(sql));
        before = double(fileSize(copy));
        state.ResumeTiming();
        {
            karvel::Database::Session session = db.session();
            if (!karvel::search_index::refresh(session)) state.SkipWithError("no index");
        }
        state.PauseTiming();
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
        after = double(fileSize(copy));
        state.ResumeTiming();
    }
    state.counters["file_MB_before"] = before / 1048576.0;
    state.counters["file_MB_after"] = after / 1048576.0;
    state.counters["growth"] = after / before;
}
BENCHMARK(BM_Records_SearchIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Records_RefreshVault(benchmark::State& state) {
    Window& w = sharedWindow();
    w.search(kSearches[state.range(0)]);
    // Untimed: a search index that is missing is built by the first search.
    w.list()->Refresh_Vault();
    for (auto _ : state) {
        w.list()->Refresh_Vault();
        QApplication::processEvents();
    }
    if (!w.dialogs.messages.isEmpty()) state.SkipWithError(qPrintable(w.dialogs.messages.first()));
    state.SetLabel(kSearchNames[state.range(0)]);
    state.counters["rows"] = w.list()->cursor().rowCount();
}
BENCHMARK(BM_Records_RefreshVault)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

template <size_t (*Run)(sqlite3*, const karvel::BoundQuery&)>
void bareBenchmark(benchmark::State& state) {
    Bare& bare = sharedBare();
    karvel::BoundQuery query =
        karvel::buildRecordListQuery({kSearches[state.range(0)], {}, {}, false});
    // The statement the window runs: through the index when it can narrow the rows.
    if (!query.indexedSql.isEmpty()) query = {query.indexedSql, query.indexedParams};
    size_t rows = 0;
    for (auto _ : state) rows = Run(bare.db, query);
    state.SetLabel(kSearchNames[state.range(0)]);
    state.counters["rows"] = double(rows);
}

void BM_Records_BareStatement(benchmark::State& state) {
    bareBenchmark<bareSelectAndCopy>(state);
}
BENCHMARK(BM_Records_BareStatement)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

void BM_Records_BareStepOnly(benchmark::State& state) {
    bareBenchmark<bareStepOnly>(state);
}
BENCHMARK(BM_Records_BareStepOnly)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// From the password typed to the list shown: open, schema, the lists and the list page.
void BM_Records_UnlockToList(benchmark::State& state) {
    application();
    documentsFolder();
    for (auto _ : state) {
        Window w;
        state.PauseTiming();
        state.counters["rows"] = w.list()->cursor().rowCount();
        w.window.reset();
        w.ctx.db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Records_UnlockToList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// From the password typed to the list's first rows read, before the count that follows them.
void BM_Records_UnlockToFirstRows(benchmark::State& state) {
    application();
    documentsFolder();
    for (auto _ : state) {
        Window w(false);
        state.PauseTiming();
        state.counters["rows"] = w.list()->cursor().rowCount();
        w.window.reset();
        w.ctx.db.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Records_UnlockToFirstRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// karvel-cli list as whole processes: on an empty vault (start-up and key derivation alone), and on
// the generated vault with no search, one rare word and one common word.
QString emptyVaultPath() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("karvel.db"));
        karvel::bench::createVault(p, 0);
        return p;
    }();
    return path;
}

double childCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_Records_CliList(benchmark::State& state) {
    const bool empty = state.range(0) == 0;
    const QString vault =
        empty ? emptyVaultPath() : QDir(documentsFolder()).filePath(QStringLiteral("karvel.db"));
    QStringList args = {QStringLiteral("--vault"), vault, QStringLiteral("--password-stdin"),
                        QStringLiteral("list")};
    const QString words[] = {QString(), QString(), karvel::bench::kRareWord,
                             karvel::bench::kCommonWord};
    if (!words[state.range(0)].isEmpty()) args.append(words[state.range(0)]);
    qsizetype lines = 0;
    const double childCpuBefore = childCpuMs();
    for (auto _ : state) {
        QProcess cli;
        cli.start(QString::fromUtf8(KARVEL_CLI_PATH), args);
        cli.write(kBenchPassword.toUtf8() + '\n');
        cli.closeWriteChannel();
        if (!cli.waitForFinished(600000) || cli.exitCode() != 0) {
            state.SkipWithError(cli.readAllStandardError().constData());
            return;
        }
        lines = cli.readAllStandardOutput().count('\n');
    }
    const char* const names[] = {"empty vault", "no search", "one rare word", "one common word"};
    state.SetLabel(names[state.range(0)]);
    state.counters["rows"] = double(lines);
    // The machine may be shared: the processes' own CPU time says what they cost.
    state.counters["cpu_ms"] = (childCpuMs() - childCpuBefore) / double(state.iterations());
}
BENCHMARK(BM_Records_CliList)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

long statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// In its own process: the window, logged in with the list loaded, then the peak resident size.
void BM_Records_PeakMemoryChild(benchmark::State& state) {
    for (auto _ : state) {
        Window w;
        std::printf("KARVEL_ROWS %d\nKARVEL_VMHWM_KB %ld\n", w.list()->cursor().rowCount(),
                    statusKilobytes("VmHWM:"));
        std::fflush(stdout);
    }
}

void BM_Records_PeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVaultEnv), documentsFolder());
        env.insert(QString::fromLatin1(kChildEnv), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("--benchmark_filter=^BM_Records_PeakMemoryChild")});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            const QByteArray why = child.errorString().toUtf8() + ": " +
                                   child.readAllStandardError().replace('\n', " | ");
            state.SkipWithError(why.constData());
            return;
        }
        long peak = -1;
        long rows = -1;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("KARVEL_VMHWM_KB ")) peak = line.mid(16).toLong();
            if (line.startsWith("KARVEL_ROWS ")) rows = line.mid(12).toLong();
        }
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["rows"] = double(rows);
    }
}

const bool kRegistered = [] {
    if (qEnvironmentVariableIsEmpty(kChildEnv)) {
        benchmark::RegisterBenchmark("BM_Records_PeakMemory", BM_Records_PeakMemory)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    } else {
        benchmark::RegisterBenchmark("BM_Records_PeakMemoryChild", BM_Records_PeakMemoryChild)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
