// The record list on 100,000 generated records: the window's Refresh_Vault (query, fetch into the
// record cursor, model reset, view update) against the bare SQLCipher statement that selects and
// copies the same rows, with no search and with one- and two-word searches; and the process's
// peak memory with the list loaded, measured in a process of its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/pages/RecordListPage.h"
#include "bench/VaultGenerator.h"
#include "store/RecordCursor.h"
#include "store/RecordListQuery.h"
#include "store/Schema.h"

namespace {

using karvel::bench::kBenchPassword;

constexpr int kRecords = 100000;
const char* const kVaultEnv = "KARVEL_BENCH_RECORDS_VAULT";
const char* const kChildEnv = "KARVEL_BENCH_RECORDS_MEMORY_CHILD";

class SilentDialogs : public karvel::Dialogs {
  public:
    void message(const QString& text) override { messages.append(text); }
    bool askYesNo(const QString&) override { return false; }
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QStringList messages;
};

QApplication& application() {
    static int argc = 1;
    static char name[] = "karvel_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own globals may already be gone.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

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
    SilentDialogs dialogs;
    karvel::AppContext ctx{benchConfig(), dialogs};
    std::unique_ptr<karvel::MainWindow> window;

    Window() {
        application();
        window = std::make_unique<karvel::MainWindow>(ctx);
        window->show();
        ctx.globalPassword = kBenchPassword;
        const auto opened = karvel::CreateDatabase(ctx.db, ctx.config.databasePath(),
                                                   kBenchPassword, QStringLiteral("wrong"), {});
        if (!opened.ok) qFatal("cannot open the bench vault: %s", qPrintable(opened.message));
        window->afterFirstLogin();
        window->Change_2_Main_Tab();
        QApplication::processEvents();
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
        const QByteArray value = query.params.at(i).toString().toUtf8();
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

void BM_Records_RefreshVault(benchmark::State& state) {
    Window& w = sharedWindow();
    w.search(kSearches[state.range(0)]);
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
    const karvel::BoundQuery query =
        karvel::buildRecordListQuery({kSearches[state.range(0)], {}, {}, false});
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
