// The password health report of karvel-cli beside keepassxc-cli analyze --hibp, as whole processes
// on the same records and the same breached list: wall time, CPU time and peak resident memory of
// each; medians of 3 runs. The list is generated in the downloadable form (SHA-1 upper-case,
// ordered, "HASH:COUNT" CR LF), which keepassxc-cli --hibp reads too, with the passwords of one
// record in 50 among its lines. The vault, the other manager's database and the list are made once
// and kept in the bench cache folder (see VaultGenerator.h).
//
//   KARVEL_BENCH_HEALTH_RECORDS  records in the vault (default 100000, 5% of them deleted)
//   KARVEL_BENCH_HEALTH_LINES    lines of the breached list (default 10000000, about 470 MB)
//   karvel_bench --benchmark_filter=BM_Health
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "bench/MeasuredProcess.h"
#include "bench/VaultGenerator.h"

namespace {

using karvel::bench::generatedRecord;
using karvel::bench::kBenchPassword;
using karvel::bench::Measured;
using karvel::bench::runMeasured;

int sizeFromEnvironment(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

// The generator deletes one record in 20; those are not in the other manager's database.
bool isDeleted(int index) {
    return index % 20 == 0;
}

bool isBreached(int index) {
    return index % 50 == 1;
}

QByteArray passwordOf(int index) {
    return generatedRecord(index).at(6).toUtf8();
}

// Writes `lines` lines in ascending hash order: made-up hashes spread evenly over the range, with
// the listed ones merged in where they belong. Nothing of the size of the file is held.
void writeBreachedList(const QString& path, qint64 lines, QList<QByteArray> listed) {
    std::sort(listed.begin(), listed.end());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QRandomGenerator rng(20240611);
    const qint64 fillers = std::max<qint64>(0, lines - listed.size());
    const quint64 step = fillers > 0 ? ~quint64(0) / quint64(fillers) : 1;
    qsizetype next = 0;
    QByteArray buffer;
    const auto writeLine = [&](const QByteArray& digest, qint64 count) {
        buffer += digest.toHex().toUpper() + ':' + QByteArray::number(count) + "\r\n";
        if (buffer.size() > (1 << 20)) {
            file.write(buffer);
            buffer.clear();
        }
    };
    for (qint64 i = 0; i < fillers; ++i) {
        QByteArray digest(20, '\0');
        const quint64 high = quint64(i) * step + rng.generate64() % step;
        for (int b = 0; b < 8; ++b) digest[b] = char(high >> (56 - 8 * b));
        for (int b = 8; b < 20; ++b) digest[b] = char(rng.bounded(256));
        while (next < listed.size() && listed.at(next) < digest) {
            writeLine(listed.at(next), 1000 + next);
            ++next;
        }
        writeLine(digest, 1 + qint64(rng.bounded(5000)));
    }
    for (; next < listed.size(); ++next) writeLine(listed.at(next), 1000 + next);
    file.write(buffer);
}

// The same records as KeePass XML, for keepassxc-cli import.
void writeKeePassXml(const QString& path, int records) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    const auto text = [](const char* key, const QString& value) {
        return QByteArray("<String><Key>") + key + "</Key><Value>" +
               value.toHtmlEscaped().toUtf8() + "</Value></String>";
    };
    const auto uuid = [](int index) {
        return QCryptographicHash::hash("entry" + QByteArray::number(index),
                                        QCryptographicHash::Md5)
            .toBase64();
    };
    file.write(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile><Meta>"
        "<Generator>karvel-bench</Generator></Meta><Root><Group><UUID>" +
        uuid(-1) + "</UUID><Name>Root</Name>\n");
    for (int i = 0; i < records; ++i) {
        if (isDeleted(i)) continue;
        const QStringList r = generatedRecord(i);
        file.write("<Entry><UUID>" + uuid(i) + "</UUID>" + text("Title", r.at(2)) +
                   text("UserName", r.at(4)) + text("Password", r.at(6)) + text("URL", r.at(8)) +
                   text("Notes", r.at(11)) + "</Entry>\n");
    }
    file.write("</Group></Root></KeePassFile>\n");
}

// The records and the list: the vault, the other manager's database made from the same records
// (when keepassxc-cli is there) and the breached list, each made once and kept between runs.
struct Fixture {
    QTemporaryDir dir;  // the measured processes' input, output and usage files
    QString vault, kdbx, breached;
    int records = 0;
    qint64 lines = 0;
    QByteArray kdbxError;

    Fixture() {
        records = sizeFromEnvironment("KARVEL_BENCH_HEALTH_RECORDS", 100000);
        lines = sizeFromEnvironment("KARVEL_BENCH_HEALTH_LINES", 10000000);
        vault =
            QDir(karvel::bench::cachedVaultFolder(records)).filePath(QStringLiteral("karvel.db"));
        breached = karvel::bench::cachedFile(
            QStringLiteral("breached-v1-%1-%2.txt").arg(records).arg(lines),
            [this](const QString& part) {
                QList<QByteArray> listed;
                for (int i = 0; i < records; ++i) {
                    if (isBreached(i))
                        listed.append(
                            QCryptographicHash::hash(passwordOf(i), QCryptographicHash::Sha1));
                }
                writeBreachedList(part, lines, listed);
            });

        if (QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli")).isEmpty()) {
            kdbxError = "keepassxc-cli is not installed";
            return;
        }
        kdbx = karvel::bench::cachedFile(
            QStringLiteral("records-v1-%1.kdbx").arg(records), [this](const QString& part) {
                const QString xml = dir.filePath(QStringLiteral("records.xml"));
                writeKeePassXml(xml, records);
                // Its key derivation tuned near Karvel's (about 120 ms on this machine).
                const QByteArray password = kBenchPassword.toUtf8() + '\n';
                const Measured made = runMeasured(
                    dir.path(), {"keepassxc-cli", "import", "-q", "-p", "-t", "120", xml, part},
                    password + password);
                QFile::remove(xml);
                if (made.exitCode != 0)
                    qFatal("keepassxc-cli import failed: %s", made.err.constData());
            });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Times the command with the master password on standard input; `breachedMark` is what the tool
// prints once per breached password (one record in 50 is breached, of those not deleted).
void measureTool(benchmark::State& state, const QStringList& command,
                 const QByteArray& breachedMark) {
    Fixture& f = fixture();
    Measured m;
    for (auto _ : state) {
        m = runMeasured(f.dir.path(), command, kBenchPassword.toUtf8() + '\n');
        if (m.exitCode != 0) {
            state.SkipWithError((command.first().toUtf8() + " failed: " + m.err).constData());
            return;
        }
        state.SetIterationTime(m.wallMs / 1000.0);
    }
    state.counters["breached"] = double(m.out.count(breachedMark));
    state.counters["cpu_ms"] = m.cpuMs;
    state.counters["peak_MB"] = m.peakMB;
    state.counters["records"] = f.records;
    state.counters["list_lines"] = double(f.lines);
}

QStringList karvelHealth(const Fixture& f, const QStringList& options) {
    return QStringList{QStringLiteral(KARVEL_CLI_PATH),
                       "--vault",
                       f.vault,
                       "--password-stdin",
                       "health",
                       "--format",
                       "csv"} +
           options;
}

void BM_Health_KarvelCli(benchmark::State& state) {
    const Fixture& f = fixture();
    measureTool(state, karvelHealth(f, {"--breached", f.breached}), ",breached,seen=");
}
BENCHMARK(BM_Health_KarvelCli)->Apply(karvel::bench::medianOfThree);

// The same report without the list: the strength, reuse and age checks alone. What the list costs
// is the difference.
void BM_Health_KarvelCliWithoutList(benchmark::State& state) {
    measureTool(state, karvelHealth(fixture(), {}), ",breached,seen=");
}
BENCHMARK(BM_Health_KarvelCliWithoutList)->Apply(karvel::bench::medianOfThree);

void BM_Health_KeepassxcCliAnalyze(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.kdbxError.isEmpty()) {
        state.SkipWithError(f.kdbxError.constData());
        return;
    }
    measureTool(state, {"keepassxc-cli", "analyze", "-q", "--hibp", f.breached, f.kdbx}, "leaked");
}
BENCHMARK(BM_Health_KeepassxcCliAnalyze)->Apply(karvel::bench::medianOfThree);

}  // namespace
