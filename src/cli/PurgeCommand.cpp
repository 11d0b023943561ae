/*
 * Implements purge: after checking that no argument was given, it opens the vault and prints how
 * many deleted records PurgeDeleted removed.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "maintenance/Purge.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runPurge(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    // parseCommandArgs prints its own error, so only the status is returned here.
    if (!parseCommandArgs("purge", args, 0, {}, parsed)) return kUsage;
    ctx.openVault();
    printOut(Text::tr("Records purged: %1").arg(PurgeDeleted(ctx.db)));
    return kSuccess;
}

const CommandRegistrar registrar({"purge", "remove the deleted records for good",
                                  "usage: karvel-cli [--vault PATH] [--password-stdin] purge\n"
                                  "Removes for good every record marked as deleted and prints how "
                                  "many went.\nReads the master password first.",
                                  runPurge, QT_TRANSLATE_NOOP("KarvelCli", "Purge failed: ")});

}  // namespace

}  // namespace karvel::cli
