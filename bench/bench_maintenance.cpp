// The maintenance tools at 100,000 records, each beside the bare SQLCipher or file operation that
// does the same work: CSV import against a prepared insert in one transaction, backup against a
// file copy, change of master password against a bare attach-and-copy.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/VaultGenerator.h"
#include "maintenance/Backup.h"
#include "maintenance/CsvExport.h"
#include "maintenance/CsvImport.h"
#include "maintenance/CsvReader.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Error.h"
#include "store/Database.h"
#include "store/Guid.h"
#include "store/Schema.h"

namespace {

using namespace karvel;

// Record count for the fixture vault and CSV; the imports pass only when exactly this many go in.
constexpr int kRecords = 100000;

struct MaintenanceFixture {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir must stay declared before the paths
    // built from it.
    QString vault = dir.filePath(QStringLiteral("karvel.db"));
    QString csv = dir.filePath(QStringLiteral("records.csv"));
    // Each row is a new random guid followed by the 12 generated fields: 13 values, matching the
    // bare insert's 13 parameters.
    QList<QList<QByteArray>> rows;  // the CSV's records as UTF-8, guid first

    MaintenanceFixture() {
        // The vault's guids are {gen-...} from the generator; the rows' guids are new and
        // unrelated to them.
        bench::createVault(vault, kRecords);
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the CSV file");
        rows.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            const QStringList fields = bench::generatedRecord(i);
            // The CSV holds the 12 fields without a guid, each line ending in CR LF.
            file.write(csvRecord(fields).toUtf8() + "\r\n");
            QList<QByteArray> row{NewGuid().toUtf8()};
            for (const QString& field : fields) row.append(field.toUtf8());
            rows.append(row);
        }
    }

    QString scratch(const QString& name) const { return dir.filePath(name); }
};

// Built on first use and kept until process exit, when the temporary folder goes with it.
MaintenanceFixture& fixture() {
    static MaintenanceFixture f;
    return f;
}

// Runs fill on a new, empty vault in every iteration; making the vault is not measured. fill
// returns false when it failed.
template <typename Fill>
void onFreshVaults(benchmark::State& state, Fill fill) {
    // Calling fixture() here, before the timed loop, builds the 100000-record fixture outside any
    // measurement.
    const QString path = fixture().scratch(QStringLiteral("import.db"));
    Database db;
    for (auto _ : state) {
        // Closing, deleting and recreating the vault, including its key setup, stay outside the
        // measured time.
        state.PauseTiming();
        db.close();
        QFile::remove(path);
        if (!CreateDatabase(db, path, bench::kBenchPassword, QStringLiteral("wrong"), LogSink()).ok)
            qFatal("cannot create a vault");
        state.ResumeTiming();
        if (!fill(db)) {
            state.SkipWithError("the records did not all go in");
            // Stops at the first failed fill instead of timing further runs on top of an error.
            break;
        }
    }
    db.close();
    QFile::remove(path);
}

void BM_Import_Karvel(benchmark::State& state) {
    onFreshVaults(state,
                  [](Database& db) { return ImportCSVToSQLCipher(fixture().csv, db) == kRecords; });
}
// Exactly three runs; the other import benchmarks use the same count, so their times compare.
BENCHMARK(BM_Import_Karvel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same records as KeePassXC exports them: every field quoted, ISO time stamps.
const QString& keepassxcCsv() {
    // Written once per process into the fixture's temporary folder, on the first call, which comes
    // before any timing.
    static const QString path = [] {
        const QString file = fixture().scratch(QStringLiteral("keepassxc.csv"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) qFatal("cannot write the KeePassXC file");
        // Every field is wrapped in quotes with inner quotes doubled: a"b becomes "a""b".
        auto quoted = [](QString text) {
            return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
        };
        // A header line naming KeePassXC's columns; lines end in LF, unlike the Karvel CSV's CR
        // LF.
        out.write(
            "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\","
            "\"Icon\",\"Last Modified\",\"Created\"\n");
        for (int i = 0; i < kRecords; ++i) {
            const QStringList f = bench::generatedRecord(i);
            // Category becomes the group under Root/, description the title, and fields 4, 6 and 8
            // the user, password and URL. Notes stay notes and field 10 becomes the TOTP; index 0
            // lands in Root/Categoria 0.
            const QStringList entry = {QStringLiteral("Root/") + f[0],
                                       f[2],
                                       f[4],
                                       f[6],
                                       f[8],
                                       f[11],
                                       f[10],
                                       QStringLiteral("0"),
                                       QStringLiteral("2024-03-05T10:20:30Z"),
                                       QStringLiteral("2023-01-02T03:04:05Z")};
            QStringList fields;
            for (const QString& field : entry) fields.append(quoted(field));
            out.write(fields.join(QLatin1Char(',')).toUtf8() + "\n");
        }
        return file;
    }();
    return path;
}

void BM_Import_KeePassXC(benchmark::State& state) {
    const QString& file = keepassxcCsv();
    onFreshVaults(state, [&file](Database& db) {
        // Passes only if the file is recognised as KeePassXC's format and all 100000 records are
        // added.
        const CsvImportResult result = ImportCsvFile(file, db, {});
        return result.format == CsvFormat::KeePassXC && result.added == kRecords;
    });
}
BENCHMARK(BM_Import_KeePassXC)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lower bound for import: the fixture's rows are bound straight into one prepared insert
// inside one transaction, with no parsing.
void BM_Import_BarePreparedInsert(benchmark::State& state) {
    onFreshVaults(state, [](Database& db) {
        Database::Session session = db.session();
        sqlite3* h = session.handle();
        sqlite3_stmt* st = nullptr;
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(h,
                           "INSERT INTO vault (guid, category, type, description, field1_label, "
                           "field1_value, field2_label, field2_value, field3_label, field3_value, "
                           "field4_label, field4_value, notes) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        bool ok = true;
        for (const QList<QByteArray>& row : fixture().rows) {
            // SQLITE_STATIC avoids copies; the bytes live in fixture().rows, which outlive every
            // step.
            for (int c = 0; c < 13; ++c)
                sqlite3_bind_text(st, c + 1, row[c].constData(), int(row[c].size()), SQLITE_STATIC);
            // The step comes first so a failure never skips the remaining rows, and ok stays false
            // once any row fails.
            ok = sqlite3_step(st) == SQLITE_DONE && ok;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // True only when every row stepped to DONE and the commit succeeded.
        return sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    });
}
BENCHMARK(BM_Import_BarePreparedInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Backup_Karvel(benchmark::State& state) {
    MaintenanceFixture& f = fixture();
    const QString target = f.scratch(QStringLiteral("backup.db"));
    Database db;
    // Connected and opened once, before the loop, so only backupTo is timed.
    db.setConnection(f.vault, bench::kBenchPassword);
    db.open();
    for (auto _ : state) {
        backupTo(db, target, LogSink());
        // Removing the backup untimed makes every run write a new file.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    db.close();
}
BENCHMARK(BM_Backup_Karvel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Backup_FileCopy(benchmark::State& state) {
    MaintenanceFixture& f = fixture();
    const QString target = f.scratch(QStringLiteral("copy.db"));
    for (auto _ : state) {
        // QFile::copy refuses an existing target, so the copy is removed after each run.
        if (!QFile::copy(f.vault, target)) {
            state.SkipWithError("copy failed");
            break;
        }
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Backup_FileCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

const QString kNewPassword = QStringLiteral("N3w!Bench");

// Each run starts from a fresh copy of the fixture vault under kBenchPassword, made and opened
// untimed. Every change therefore goes from the same old password to the same new one.
void BM_PasswordChange_Karvel(benchmark::State& state) {
    MaintenanceFixture& f = fixture();
    const QString path = f.scratch(QStringLiteral("change.db"));
    const QString work = f.scratch(QStringLiteral("work"));
    Database db;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile::copy(f.vault, path);
        db.setConnection(path, bench::kBenchPassword);
        db.open();
        state.ResumeTiming();
        const PasswordChangeOutcome outcome =
            ChangeDatabasePassword_2DB(db, work, bench::kBenchPassword, kNewPassword, LogSink());
        if (!outcome.ok) {
            state.SkipWithError(qPrintable(outcome.error));
            break;
        }
    }
    db.close();
    QFile::remove(path);
}
BENCHMARK(BM_PasswordChange_Karvel)->Unit(benchmark::kMillisecond)->Iterations(3);

// Open the vault, attach a new file under the new key, give it the table and its index, copy,
// detach.
void BM_PasswordChange_BareAttachCopy(benchmark::State& state) {
    MaintenanceFixture& f = fixture();
    const QByteArray path = f.vault.toUtf8();
    const QString target = f.scratch(QStringLiteral("bare-new.db"));
    const QByteArray key = bench::kBenchPassword.toUtf8();
    // The SQL is built once. The vault table statement is retargeted at temp_db through its EXISTS
    // vault text, the synced_at index is added, all rows are copied and the file is detached.
    const QByteArray sql =
        (QStringLiteral("ATTACH DATABASE ") + sqlLiteral(target) +
         QStringLiteral(" AS temp_db KEY ") + sqlLiteral(kNewPassword) + QStringLiteral(";") +
         Get_Create_Vault_SQL().replace(QStringLiteral("EXISTS vault"),
                                        QStringLiteral("EXISTS temp_db.vault")) +
         QStringLiteral("CREATE INDEX IF NOT EXISTS temp_db.idx_synced_at ON "
                        "vault (synced_at);"
                        "INSERT INTO temp_db.vault SELECT * FROM main.vault;"
                        "DETACH DATABASE temp_db;"))
            .toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        // The fixture vault itself is opened in each run; the attached file receives the copy.
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // SQLCipher needs the key before the first statement touches the file.
        sqlite3_key(db, key.constData(), int(key.size()));
        char* error = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            state.SkipWithError(error ? error : "attach and copy failed");
            sqlite3_free(error);
            sqlite3_close_v2(db);
            break;
        }
        sqlite3_free(error);
        sqlite3_close_v2(db);
        // The new file is deleted untimed so that the next ATTACH creates it again.
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasswordChange_BareAttachCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading and parsing share of the import, without the database.
void BM_Import_ParseOnly(benchmark::State& state) {
    MaintenanceFixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.csv);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot read the CSV file");
        CsvReader reader(file);
        QStringList values;
        int records = 0;
        // ParseCSVLine consumes one record per call, so the number of calls must equal kRecords.
        while (!reader.atEnd()) {
            ParseCSVLine(reader, values);
            ++records;
        }
        if (records != kRecords) state.SkipWithError("wrong record count");
    }
}
BENCHMARK(BM_Import_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
