/*
 * Registers the export command. It takes a FILE positional and an optional --spreadsheet-safe
 * flag. After opening the vault, it writes the records through ExportVaultToCSV, reports progress
 * on a ProgressLine, and prints how many records were written.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "cli/ProgressLine.h"
#include "maintenance/CsvExport.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runExport(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    const QString spreadsheetSafe = QStringLiteral("--spreadsheet-safe");
    if (!parseCommandArgs("export", args, 1, {}, parsed, {spreadsheetSafe})) return kUsage;
    ctx.openVault();
    const QString file = parsed.positionals.first();
    const CsvExportUse use =
        parsed.flags.contains(spreadsheetSafe) ? CsvExportUse::Spreadsheet : CsvExportUse::Import;
    ProgressLine progress(Text::tr("Exporting"));
    const int written = ExportVaultToCSV(
        ctx.db, file, [&progress](qint64 done, qint64 total) { progress.update(done, total); }, use,
        StreamLock::ReleasedBetweenBatches);
    // The progress line is finished before the summary is printed, so the two outputs do not run
    // together.
    progress.finish();
    printOut(QStringLiteral("Records exported: ") + QString::number(written) +
             QStringLiteral(" to ") + file);
    return kSuccess;
}

const CommandRegistrar registrar(
    {"export", "write the records to a CSV file",
     "usage: karvel-cli [--vault PATH] [--password-stdin] export [--spreadsheet-safe] FILE\n"
     "Writes every record that is not deleted to FILE in the import's format\n"
     "(UTF-8, 12 fields from category to notes). The file holds every secret in\n"
     "the clear and is readable by its owner only. Reads the master password first.\n"
     "The file is not safe to open in a spreadsheet as it is: a value that begins\n"
     "with =, +, -, @, a tab or a carriage return can run there as a formula.\n"
     "--spreadsheet-safe writes a copy for viewing instead, where such values\n"
     "begin with ' and show as text. That copy is not for import: the import\n"
     "would keep the added '.",
     runExport, QT_TRANSLATE_NOOP("KarvelCli", "Export failed: ")});

}  // namespace

}  // namespace karvel::cli
