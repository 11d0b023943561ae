/*
 * Implements passwd. It opens the vault, reads the new password twice and checks them with
 * passwordChangeProblem. It then hands the change to ChangeDatabasePassword_2DB, with a work
 * folder derived from the configured shared folder. A warning in the outcome is printed but leaves
 * the exit status at kSuccess.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/MaintenanceArgs.h"
#include "passwords/MasterPasswordChange.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runPasswd(CliContext& ctx, const QStringList& args) {
    ParsedArgs parsed;
    if (!parseCommandArgs("passwd", args, 0, {}, parsed)) return kUsage;
    ctx.openVault();
    // The current password is taken from the context after the vault is opened, not read again.
    const QString current = ctx.password;
    const QString next = ctx.readPassword(Text::tr("New password: "));
    const QString confirmation = ctx.readPassword(Text::tr("Confirm: "));
    // A non-empty problem ends the command with kFailure before ChangeDatabasePassword_2DB is
    // called.
    const QString problem = passwordChangeProblem(current, next, confirmation, current);
    if (!problem.isEmpty()) {
        printError(problem);
        return kFailure;
    }
    const PasswordChangeOutcome outcome = ChangeDatabasePassword_2DB(
        ctx.db, passwordWorkFolder(ctx.config.sharedFolder), current, next, ctx.log);
    if (!outcome.ok) {
        // On failure the specific cause is printed first, then the general line.
        printError(Text::tr("Error: %1").arg(outcome.error));
        printError(Text::tr("The password could not be changed"));
        return kFailure;
    }
    if (!outcome.warning.isEmpty()) printError(outcome.warning);
    printOut(Text::tr("Password changed successfully"));
    return kSuccess;
}

const CommandRegistrar registrar(
    {"passwd", "change the master password",
     "usage: karvel-cli [--vault PATH] [--password-stdin] passwd\n"
     "Reads the current master password, the new one and its confirmation (with\n"
     "--password-stdin: one per line). The new one must have 8 characters and 3 of:\n"
     "upper case, lower case, digits, symbols. The vault is rewritten under the new\n"
     "password; on any failure it stays as it was under the current one. The work\n"
     "files go to the folder karvel beside the vault; a change cut off midway is\n"
     "undone or finished when the vault is next used.",
     runPasswd});

}  // namespace

}  // namespace karvel::cli
