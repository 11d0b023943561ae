/*
 * Implements restore. It requires exactly one positional, the backup file, and opens the vault. It
 * then passes the file, the master password from the context and the log to
 * RestoreSQLCipherDatabase, and prints the file it restored from.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "maintenance/Restore.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runRestore(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    if (!parseCommandArgs("restore", args, 1, {}, parsed)) return kUsage;
    ctx.openVault();
    const QString file = parsed.positionals.first();
    // The success line is printed only after this call returns.
    RestoreSQLCipherDatabase(ctx.db, file, ctx.password, ctx.log);
    printOut(Text::tr("Database restored successfully from %1").arg(file));
    return kSuccess;
}

const CommandRegistrar registrar(
    {"restore", "replace every record by those of a backup",
     "usage: karvel-cli [--vault PATH] [--password-stdin] restore FILE\n"
     "Replaces every record of the vault by the records of FILE, a backup keyed by\n"
     "the master password in force; all or nothing. The settings row stays. Reads\n"
     "the master password first.",
     runRestore, QT_TRANSLATE_NOOP("KarvelCli", "Restore failed: ")});

}  // namespace

}  // namespace karvel::cli
