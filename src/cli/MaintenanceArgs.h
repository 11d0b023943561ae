#pragma once

#include <QString>
#include <QStringList>

#include "cli/CliContext.h"

namespace karvel::cli {

// Parses a maintenance command's arguments: exactly `positionals` plain arguments and only the
// given value options and flags. On a mistake it prints why and returns false (exit with kUsage).
bool parseCommandArgs(const char* command, const QStringList& args, int positionals,
                      const QStringList& valueOptions, ParsedArgs& parsed,
                      const QStringList& flagOptions = {});

}  // namespace karvel::cli
