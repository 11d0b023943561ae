/*
 * Registers the init command, which creates a new vault. It refuses any argument or an existing
 * file, reads the new password and its confirmation, checks them with checkMasterPassword, and
 * creates the vault with CreateDatabase. Its Command has no failed label, so every failure message
 * stands alone.
 */
#include <QFile>

#include <QCoreApplication>

#include "cli/CliContext.h"
#include "passwords/MasterPassword.h"
#include "store/Schema.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runInit(CliContext& ctx, const QStringList& args) {
    // No options are accepted, so any "--" argument yields "unknown option" from parseArgs.
    const ParsedArgs parsed = parseArgs(args, {}, {});
    if (!parsed.error.isEmpty() || !parsed.positionals.isEmpty()) {
        printError(parsed.error.isEmpty() ? Text::tr("init takes no arguments") : parsed.error);
        return kUsage;
    }
    // The file is checked before any prompt, so an existing vault is refused without asking for a
    // password.
    if (QFile::exists(ctx.vaultPath)) {
        printError(Text::tr("A vault already exists at %1").arg(ctx.vaultPath));
        return kFailure;
    }
    const QString password = ctx.readPassword(Text::tr("New password: "));
    const QString confirmation = ctx.readPassword(Text::tr("Confirm: "));
    switch (checkMasterPassword(password, &confirmation)) {
        case MasterPasswordProblem::Differ:
            printError(ctx.messages.passwordsDiffer);
            return kFailure;
        case MasterPasswordProblem::TooWeak:
            printError(ctx.messages.strengthRule);
            return kFailure;
        case MasterPasswordProblem::None:
            break;
    }
    const OpenOutcome created =
        CreateDatabase(ctx.db, ctx.vaultPath, password, ctx.messages.incorrectPassword, ctx.log);
    // The database is closed whether or not creation succeeded, before the outcome is examined.
    ctx.db.close();
    if (!created.ok) {
        printError(created.message);
        return kFailure;
    }
    // The success message is printed only after CreateDatabase reports ok.
    printOut(Text::tr("Vault created at %1").arg(ctx.vaultPath));
    return kSuccess;
}

const CommandRegistrar registrar(
    {"init", "create a new vault",
     "usage: karvel-cli [--vault PATH] [--password-stdin] init\n"
     "Creates a new vault. Reads the new master password and its confirmation\n"
     "(with --password-stdin: one per line on standard input). Refuses an\n"
     "existing file.",
     runInit});

}  // namespace

}  // namespace karvel::cli
