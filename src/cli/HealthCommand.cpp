/*
 * Registers the health command. It checks --format before opening the vault, so a usage mistake
 * never asks for a password. It runs runHealthReport with progress shown on a ProgressLine, then
 * prints one summary per finding kind and one line per finding. The text form uses translated
 * names separated by tabs. The CSV form starts with a header and uses kind keywords through
 * csvRecord, so the output is the same in every language.
 */
#include <QCoreApplication>
#include <atomic>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "cli/ProgressLine.h"
#include "health/HealthReport.h"
#include "maintenance/CsvExport.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(HealthCommand)
};

using health::FindingKind;

// The count is taken first and reused for every kind except the unchecked breached case.
QString summaryLine(const health::HealthReport& report, FindingKind kind) {
    const QString count = QString::number(report.count(kind));
    switch (kind) {
        case FindingKind::Weak:
            return Text::tr("Weak passwords: %1").arg(count);
        case FindingKind::Reused:
            return Text::tr("Reused passwords: %1").arg(count);
        case FindingKind::Old:
            return Text::tr("Records not changed for a year: %1").arg(count);
        case FindingKind::Breached:
            // Without a breached file the count would read as zero, so "not checked" is printed
            // instead.
            return report.breachedChecked
                       ? Text::tr("Breached passwords: %1").arg(count)
                       : Text::tr("Breached passwords: not checked (no --breached file)");
    }
    // Reached only for a value outside FindingKind's listed cases.
    return {};
}

int runHealth(CliContext& ctx, const QStringList& args) {
    const QString breachedOption = QStringLiteral("--breached");
    const QString formatOption = QStringLiteral("--format");
    ParsedArgs parsed;
    if (!parseCommandArgs("health", args, 0, {breachedOption, formatOption}, parsed)) return kUsage;
    const QString format = parsed.values.value(formatOption, QStringLiteral("text"));
    // For example, --format json prints this refusal and exits with 2 before any password is read.
    if (format != QLatin1String("text") && format != QLatin1String("csv")) {
        printError(Text::tr("--format takes text or csv, not %1").arg(format));
        return kUsage;
    }

    ctx.openVault();
    health::HealthOptions options;
    options.breachedFile = parsed.values.value(breachedOption);
    // An atomic flag that stays false, passed where runHealthReport takes a bool flag.
    const std::atomic<bool> never{false};
    ProgressLine progress(Text::tr("Checking"));
    const health::HealthReport report = health::runHealthReport(
        ctx.db, options, never,
        [&](health::HealthStage, qint64 done, qint64 total) { progress.update(done, total); });
    progress.finish();

    // The text is for people, in their language; the CSV for programs, the same in every one.
    if (format == QLatin1String("csv")) {
        printOut(QStringLiteral("description,kind,detail"));
        for (const FindingKind kind : health::kFindingKinds) {
            // The breached summary row shows total=unchecked, rather than a count, when no
            // --breached file was given.
            const bool checked = kind != FindingKind::Breached || report.breachedChecked;
            printOut(
                csvRecord({QString(), health::kindKeyword(kind),
                           QStringLiteral("total=") + (checked ? QString::number(report.count(kind))
                                                               : QStringLiteral("unchecked"))}));
        }
        for (const health::Finding& f : report.findings)
            printOut(
                csvRecord({f.description, health::kindKeyword(f.kind), health::findingData(f)}));
    } else {
        for (const FindingKind kind : health::kFindingKinds) printOut(summaryLine(report, kind));
        for (const health::Finding& f : report.findings)
            printOut(f.description + QLatin1Char('\t') + health::kindName(f.kind) +
                     QLatin1Char('\t') + health::findingDetail(f));
    }
    // Findings do not change the exit status. Only thrown errors make the command fail.
    return kSuccess;
}

const CommandRegistrar registrar(
    {"health", "report weak, reused, old and breached passwords",
     "usage: karvel-cli [--vault PATH] [--password-stdin] health [--breached FILE]\n"
     "                  [--format text|csv]\n"
     "Checks the password (the hidden second value) of every record that is not\n"
     "deleted: weak (an estimate under 10^8 guesses, or short of 8 characters of 3\n"
     "kinds), reused by other records, not changed for a year, and with --breached\n"
     "seen in FILE, a list of breached password hashes (SHA-1, ordered by hash, one\n"
     "HASH:COUNT a line) that is searched where it lies. Prints a summary line per\n"
     "kind, then one line per finding: description, kind, detail (tab-separated; with\n"
     "--format csv a CSV header and rows, the summary rows without a description).\n"
     "No password is ever printed. Exits with 0 whether or not there are findings.",
     runHealth, QT_TRANSLATE_NOOP("KarvelCli", "Health report failed: ")});

}  // namespace

}  // namespace karvel::cli
