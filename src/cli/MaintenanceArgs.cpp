#include "cli/MaintenanceArgs.h"

#include <QFile>

#include "passwords/MasterPassword.h"
#include "store/Schema.h"

namespace karvel::cli {

bool parseCommandArgs(const char* command, const QStringList& args, int positionals,
                      const QStringList& valueOptions, ParsedArgs& parsed) {
    parsed = parseArgs(args, valueOptions, {});
    if (parsed.error.isEmpty() && parsed.positionals.size() != positionals) {
        parsed.error =
            QLatin1String(command) + (positionals == 0 ? QStringLiteral(" takes no file")
                                                       : QStringLiteral(" takes one file"));
    }
    if (parsed.error.isEmpty()) return true;
    printError(parsed.error);
    return false;
}

bool openVaultWithPassword(CliContext& ctx, QString& password) {
    if (!QFile::exists(ctx.vaultPath)) {
        printError(QStringLiteral("No vault at ") + ctx.vaultPath);
        return false;
    }
    password = ctx.readPassword(QStringLiteral("Password: "));
    if (checkMasterPassword(password, nullptr) == MasterPasswordProblem::TooWeak) {
        printError(ctx.messages.strengthRule);
        return false;
    }
    const OpenOutcome opened =
        CreateDatabase(ctx.db, ctx.vaultPath, password, ctx.messages.incorrectPassword, ctx.log);
    if (!opened.ok) printError(opened.message);
    return opened.ok;
}

}  // namespace karvel::cli
