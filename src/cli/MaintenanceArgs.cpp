#include "cli/MaintenanceArgs.h"

namespace karvel::cli {

bool parseCommandArgs(const char* command, const QStringList& args, int positionals,
                      const QStringList& valueOptions, ParsedArgs& parsed,
                      const QStringList& flagOptions) {
    parsed = parseArgs(args, valueOptions, flagOptions);
    if (parsed.error.isEmpty() && parsed.positionals.size() != positionals) {
        parsed.error =
            QLatin1String(command) + (positionals == 0 ? QStringLiteral(" takes no file")
                                                       : QStringLiteral(" takes one file"));
    }
    if (parsed.error.isEmpty()) return true;
    printError(parsed.error);
    return false;
}

}  // namespace karvel::cli
