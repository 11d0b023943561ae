// Karvel at 10,000, 100,000 and, on request, 1,000,000 generated records: the window from the
// password entered to its first rows and to the whole list, a rare and a common word's first rows,
// and karvel-cli list, export and import as whole processes (wall time and peak memory). Each
// figure is the median of 3 runs; the baseline in the same run is the key derivation alone
// (BM_Unlock_Karvel) and, for the processes, karvel-cli list on an empty vault (start-up and key
// derivation). The vaults and CSV files are made once and kept in the bench cache folder (see
// VaultGenerator.h); the 1M tier makes about 1.2 GB of them the first time, in a few minutes.
//
//   KARVEL_BENCH_SCALE_SIZES  record counts, comma-separated (default 10000,100000; the 1M tier
//                             is 10000,100000,1000000)
//   karvel_bench --benchmark_filter='BM_Scale|BM_Unlock_Karvel' --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "bench/BenchApplication.h"
#include "bench/MeasuredProcess.h"
#include "bench/VaultGenerator.h"

namespace {

using namespace karvel;
using bench::application;
using bench::QuietDialogs;

QList<int> sizesFromEnvironment() {
    const QString chosen = qEnvironmentVariable("KARVEL_BENCH_SCALE_SIZES");
    QList<int> sizes;
    for (const QString& part : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (ok && size > 0) sizes.append(size);
    }
    return sizes.isEmpty() ? QList<int>{10000, 100000} : sizes;
}

// The generator deletes one record in 20, and the list does not show deleted records.
int listedRows(int records) {
    return records - (records + 19) / 20;
}

Config windowConfig(const QString& documents, const QString& work) {
    Config config;
    config.documentsFolder = documents;
    config.sharedFolder = work;
    config.tempFolder = work;
    config.updateBaseUrl = QStringLiteral("http://127.0.0.1:9");
    config.idleLockMs = 24 * 3600 * 1000;
    config.inactivityLockMs = 0;
    // A search runs as soon as the event loop turns: the benchmark times the search, not the
    // pause that waits for the next key.
    config.searchDelayMs = 0;
    return config;
}

// Turns the event loop until ready() holds; false after ten minutes.
template <typename Ready>
bool waitFor(Ready ready) {
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (waited.elapsed() > 600000) return false;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return true;
}

// The window on the login page of a cached vault, as it stands before the password is typed.
struct BenchWindow {
    QuietDialogs dialogs;
    QTemporaryDir work;
    AppContext ctx;
    std::unique_ptr<MainWindow> window;

    explicit BenchWindow(const QString& documents)
        : ctx(windowConfig(documents, work.path()), dialogs) {
        application();
        window = std::make_unique<MainWindow>(ctx);
        window->show();
        QApplication::processEvents();
    }
    ~BenchWindow() {
        window.reset();
        ctx.db.close();
    }

    // Whatever model the list shows, looked up each time in case the page replaces it.
    QAbstractItemModel* list() const {
        return window->findChild<QAbstractItemView*>(QStringLiteral("StringGrid_Vault"))->model();
    }
    int rows() const { return list()->rowCount(); }
    QLineEdit* searchBox() const {
        return window->findChild<QLineEdit*>(QStringLiteral("v_pesquisa"));
    }

    // The password typed and the button pressed, as a person does it.
    void login() const {
        window->findChild<QLineEdit*>(QStringLiteral("v_password_1"))
            ->setText(bench::kBenchPassword);
        window->findChild<QAbstractButton*>(QStringLiteral("B_Login_000"))->click();
    }

    // Asks a lazily filled list for more until it holds every row.
    bool fetchAll(int expected) const {
        return waitFor([this, expected] {
            QAbstractItemModel* model = list();
            if (model->canFetchMore({})) model->fetchMore({});
            return model->rowCount() >= expected;
        });
    }
};

void failOnMessages(benchmark::State& state, const BenchWindow& w) {
    if (!w.dialogs.messages.isEmpty())
        state.SkipWithError(
            qPrintable(QStringLiteral("the window said: ") + w.dialogs.messages.first()));
}

void unlockTo(benchmark::State& state, bool wholeList) {
    const int records = int(state.range(0));
    const QString documents = bench::cachedVaultFolder(records);
    for (auto _ : state) {
        BenchWindow w(documents);
        QElapsedTimer timer;
        timer.start();
        w.login();
        bool shown = waitFor([&w] { return w.rows() > 0; });
        if (wholeList) shown = shown && w.fetchAll(listedRows(records));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!shown) state.SkipWithError("the list did not show its rows");
        failOnMessages(state, w);
        state.counters["rows"] = w.rows();
    }
}

// From the password entered to the list's first rows on screen.
void BM_Scale_UnlockToFirstRows(benchmark::State& state) {
    unlockTo(state, false);
}

// From the password entered to the whole list read, as far as a person scrolls.
void BM_Scale_UnlockToWholeList(benchmark::State& state) {
    unlockTo(state, true);
}

// One logged-in window at a time, kept for the searches on the same vault.
std::unique_ptr<BenchWindow>& sharedWindow() {
    static std::unique_ptr<BenchWindow> window;
    return window;
}

void releaseSharedWindow() {
    sharedWindow().reset();
}

BenchWindow& loggedIn(int records) {
    static int loggedInRecords = -1;
    std::unique_ptr<BenchWindow>& w = sharedWindow();
    if (!w || loggedInRecords != records) {
        w.reset();
        w = std::make_unique<BenchWindow>(bench::cachedVaultFolder(records));
        w->login();
        if (!waitFor([&w] { return w->rows() > 0; })) qFatal("the list never showed a row");
        loggedInRecords = records;
        // When the last benchmark leaves a window open, it must close before Qt's own globals
        // go at exit (closing writes the sync log, which lays out text): a handler registered
        // now, after the window first painted, runs before the globals made by that painting.
        static const bool closesAtExit = [] { return std::atexit(releaseSharedWindow) == 0; }();
        Q_UNUSED(closesAtExit);
    }
    return *w;
}

// A word typed in the search box to the first rows of its result.
void BM_Scale_SearchFirstRows(benchmark::State& state) {
    const int records = int(state.range(0));
    const QString word = state.range(1) == 0 ? bench::kRareWord : bench::kCommonWord;
    BenchWindow& w = loggedIn(records);
    QLineEdit* box = w.searchBox();
    for (auto _ : state) {
        {
            const QSignalBlocker quiet(box);
            box->clear();
        }
        bool reset = false;
        const QMetaObject::Connection watch =
            QObject::connect(w.list(), &QAbstractItemModel::modelReset, [&reset] { reset = true; });
        QElapsedTimer timer;
        timer.start();
        box->setText(word);
        emit box->textEdited(word);
        const bool shown = waitFor([&] { return reset && w.rows() > 0; });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QObject::disconnect(watch);
        if (!shown) state.SkipWithError("the search showed no rows");
        failOnMessages(state, w);
        state.counters["rows"] = w.rows();
    }
    state.SetLabel(state.range(1) == 0 ? "rare word" : "common word");
}

// One karvel-cli process, with the master password on standard input.
void measureCli(benchmark::State& state, const QTemporaryDir& dir, const QStringList& arguments) {
    const bench::Measured m =
        bench::runMeasured(dir.path(), QStringList{QStringLiteral(KARVEL_CLI_PATH)} + arguments,
                           bench::kBenchPassword.toUtf8() + '\n');
    if (m.exitCode != 0) {
        state.SkipWithError(("karvel-cli failed: " + m.err).constData());
        return;
    }
    state.SetIterationTime(m.wallMs / 1000.0);
    state.counters["peak_MB"] = m.peakMB;
    state.counters["cpu_ms"] = m.cpuMs;
    state.counters["out_lines"] = double(m.outLines);
}

QString cachedVault(int records) {
    return QDir(bench::cachedVaultFolder(records)).filePath(QStringLiteral("karvel.db"));
}

QStringList onVault(const QString& vault, const QStringList& command) {
    return QStringList{QStringLiteral("--vault"), vault, QStringLiteral("--password-stdin")} +
           command;
}

// karvel-cli list with no words: every record, in the list's order. On an empty vault, the start-up
// and the key derivation alone.
void BM_Scale_CliList(benchmark::State& state) {
    releaseSharedWindow();
    const QStringList arguments =
        onVault(cachedVault(int(state.range(0))), {QStringLiteral("list")});
    QTemporaryDir dir;
    for (auto _ : state) measureCli(state, dir, arguments);
}

void BM_Scale_CliExport(benchmark::State& state) {
    releaseSharedWindow();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("export.csv"));
    const QStringList arguments =
        onVault(cachedVault(int(state.range(0))), {QStringLiteral("export"), out});
    for (auto _ : state) {
        measureCli(state, dir, arguments);
        QFile::remove(out);
    }
}

// The generated records' CSV file into a new, empty vault.
void BM_Scale_CliImport(benchmark::State& state) {
    releaseSharedWindow();
    const QString csv = bench::cachedCsv(int(state.range(0)));
    const QString empty = cachedVault(0);
    QTemporaryDir dir;
    const QString vault = dir.filePath(QStringLiteral("import.db"));
    for (auto _ : state) {
        QFile::remove(vault);
        if (!QFile::copy(empty, vault)) qFatal("cannot copy the empty vault");
        measureCli(state, dir, onVault(vault, {QStringLiteral("import"), csv}));
    }
    QFile::remove(vault);
}

const bool kRegistered = [] {
    const QList<int> sizes = sizesFromEnvironment();
    const auto register_ = [&sizes](const char* name, void (*fn)(benchmark::State&),
                                    QList<int> before = {}) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
        for (int size : before + sizes) b->Arg(size);
        b->Apply(bench::medianOfThree);
    };
    register_("BM_Scale_UnlockToFirstRows", BM_Scale_UnlockToFirstRows);
    register_("BM_Scale_UnlockToWholeList", BM_Scale_UnlockToWholeList);
    benchmark::internal::Benchmark* search =
        benchmark::RegisterBenchmark("BM_Scale_SearchFirstRows", BM_Scale_SearchFirstRows);
    for (int size : sizes) search->Args({size, 0})->Args({size, 1});
    search->Apply(bench::medianOfThree);
    register_("BM_Scale_CliList", BM_Scale_CliList, {0});
    register_("BM_Scale_CliExport", BM_Scale_CliExport);
    register_("BM_Scale_CliImport", BM_Scale_CliImport);
    return true;
}();

}  // namespace
