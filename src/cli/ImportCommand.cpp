/*
 * Registers the import command. It takes one FILE and an optional --format key. It validates the
 * key before opening the vault, sets the labels and progress callback on CsvImportOptions, and
 * runs ImportCsvFile. The summary goes to standard output and the left-out report to standard
 * error.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "cli/ProgressLine.h"
#include "maintenance/CsvImport.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runImport(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    if (!parseCommandArgs("import", args, 1, {QStringLiteral("--format")}, parsed)) return kUsage;
    CsvImportOptions options;
    // Without --format, options.format keeps its default.
    if (parsed.values.contains(QStringLiteral("--format"))) {
        const QString key = parsed.values.value(QStringLiteral("--format"));
        options.format = csvFormatFromKey(key);
        // An unknown key is a usage error, and the message lists every accepted key.
        if (!options.format) {
            printError(Text::tr("unknown format %1 (one of %2)")
                           .arg(key, csvFormatKeys().join(QStringLiteral(", "))));
            return kUsage;
        }
    }
    ctx.openVault();
    // The labels of imported values follow the stored language, as the tool's messages do.
    options.labels = ImportLabels::forLanguage(ctx.language);
    ProgressLine progress(Text::tr("Importing"));
    options.progress = [&progress](qint64 done, qint64 total) { progress.update(done, total); };
    const CsvImportResult result = ImportCsvFile(parsed.positionals.first(), ctx.db, options);
    progress.finish();
    printOut(importSummary(result));
    // Left-out lines go to standard error, so standard output carries only the summary.
    for (const QString& line : importLeftOutReport(result)) printError(line);
    return kSuccess;
}

const CommandRegistrar registrar(
    {"import", "add the records of a CSV file",
     "usage: karvel-cli [--vault PATH] [--password-stdin] import [--format F] FILE\n"
     "Adds the records of FILE (UTF-8), all or none. FILE is Karvel's own CSV (12\n"
     "fields from category to notes, no header line) or the CSV export of KeePassXC,\n"
     "Bitwarden, Chrome/Chromium or Firefox, known by its header line. --format F\n"
     "forces one of: karvel, keepassxc, bitwarden, chrome, firefox. Reads the master\n"
     "password first. Prints the number of records added and the format; records of\n"
     "Karvel's own format with fewer than 12 fields (skipped) or more (cut to 12)\n"
     "are counted on standard error, with the lines where the first ones start.",
     runImport, QT_TRANSLATE_NOOP("KarvelCli", "Import failed: ")});

}  // namespace

}  // namespace karvel::cli
