/*
 * Registers the backup command. It accepts only an optional --dir value, opens the vault (which
 * reads the master password), and prints what BackupSQLCipherDatabaseWithAPI returns. A usage
 * mistake exits with kUsage before any password is asked for.
 */
#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "maintenance/Backup.h"

namespace karvel::cli {

namespace {

int runBackup(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    if (!parseCommandArgs("backup", args, 0, {QStringLiteral("--dir")}, parsed)) return kUsage;
    const QString folder = parsed.values.value(
        QStringLiteral("--dir"), QFileInfo(ctx.vaultPath).dir().filePath(QStringLiteral("karvel")));
    ctx.openVault();
    printOut(BackupSQLCipherDatabaseWithAPI(ctx.db, folder, ctx.log));
    return kSuccess;
}

const CommandRegistrar registrar(
    {"backup", "copy the vault to a time-stamped backup file",
     "usage: karvel-cli [--vault PATH] [--password-stdin] backup [--dir D]\n"
     "Writes karvel_yyyymmddhhnnss.db, keyed like the vault, into D (default: the\n"
     "folder karvel beside the vault file, created when missing) and prints its path.\n"
     "Refuses a file that exists already. Reads the master password first.",
     runBackup, QT_TRANSLATE_NOOP("KarvelCli", "Backup failed: ")});

}  // namespace

}  // namespace karvel::cli
