#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "maintenance/CsvImport.h"
#include "platform/Error.h"

namespace karvel::cli {

namespace {

int runImport(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    if (!parseCommandArgs("import", args, 1, {}, parsed)) return kUsage;
    if (!ctx.openVault()) return kFailure;
    try {
        const int added = ImportCSVToSQLCipher(parsed.positionals.first(), ctx.db);
        printOut(QStringLiteral("Records added: ") + QString::number(added));
        return kSuccess;
    } catch (const Error& e) {
        printError(QStringLiteral("Import failed: ") + e.message());
        return kFailure;
    }
}

const CommandRegistrar registrar(
    {"import", "add the records of a CSV file",
     "usage: karvel-cli [--vault PATH] [--password-stdin] import FILE\n"
     "Adds one record for every line of FILE (UTF-8, comma-separated, 12 fields from\n"
     "category to notes, no header line), all or none. Reads the master password\n"
     "first. Prints the number of records added.",
     runImport});

}  // namespace

}  // namespace karvel::cli
