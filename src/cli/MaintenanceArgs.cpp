/*
 * Wraps parseArgs for maintenance commands, adding a check on the number of plain arguments and
 * printing any error itself.
 */
#include <QCoreApplication>

#include "cli/MaintenanceArgs.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

}  // namespace

bool parseCommandArgs(const char* command, const QStringList& args, int positionals,
                      const QStringList& valueOptions, ParsedArgs& parsed,
                      const QStringList& flagOptions) {
    parsed = parseArgs(args, valueOptions, flagOptions);
    // The count is checked only after a clean parse, so a parse error is the one reported; any
    // expected count other than zero gets the "one file" wording.
    if (parsed.error.isEmpty() && parsed.positionals.size() != positionals) {
        parsed.error =
            (positionals == 0 ? Text::tr("%1 takes no file") : Text::tr("%1 takes one file"))
                .arg(QLatin1String(command));
    }
    if (parsed.error.isEmpty()) return true;
    printError(parsed.error);
    return false;
}

}  // namespace karvel::cli
