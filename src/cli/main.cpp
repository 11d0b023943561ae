/*
 * Entry point of karvel-cli: it builds a CliContext from the platform config and the stored
 * interface language, reads the global options, then hands the remaining arguments to a command
 * from the registry. Options are taken only while arguments start with "--"; the first other
 * argument names the command, and everything after it goes to that command. Before the command
 * runs, an interrupted password change beside the vault is undone or finished. Every Error or
 * std::exception the command throws is reported here once, and the database is closed on both the
 * success and the failure path.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "cli/CliContext.h"
#include "i18n/Interface.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Error.h"
#include "platform/OwnerOnly.h"
#include "platform/Paths.h"
#include "platform/VersionInfo.h"

using namespace karvel;
using namespace karvel::cli;

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

void printUsage(FILE* out) {
    std::fprintf(
        out,
        "usage: karvel-cli [--vault PATH] [--password-stdin] [--debug] COMMAND [ARGS...]\n"
        "       karvel-cli --help | --version\n\n"
        "Runs Karvel's vault operations from a terminal.\n\n"
        "  --vault PATH       the vault file (default: karvel.db in your documents folder)\n"
        "  --password-stdin   read passwords one per line from standard input\n"
        "  --debug            also write the debug log lines to standard error\n"
        "  --version          show the program's name and version\n\n"
        "commands:\n");
    for (const Command& command : registeredCommands()) {
        std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
    }
    std::fprintf(out, "\nkarvel-cli COMMAND --help describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
    hardenProcess();
    QCoreApplication app(argc, argv);
    // Drops the program name, leaving only the user's arguments.
    QStringList args = QCoreApplication::arguments().mid(1);

    CliContext ctx;
    ctx.config = Config::fromPlatform();
    ctx.vaultPath = ctx.config.databasePath();
    // Messages for people follow the language the window stores; what programs read does not.
    ctx.language = languageFromCode(LoadLanguage(ctx.config.iniPath()));
    installLanguage(ctx.language);
    ctx.messages = loginMessages();

    // A --vault with no path after it falls through to the unknown-option branch: "karvel-cli
    // --vault" prints "unknown option --vault" and exits with kUsage.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            printUsage(stdout);
            return kSuccess;
        } else if (option == QLatin1String("--version")) {
            std::printf("karvel-cli %s\n", qPrintable(GetAppVersionWindows()));
            return kSuccess;
        } else if (option == QLatin1String("--vault") && !args.isEmpty()) {
            ctx.vaultPath = args.takeFirst();
        } else if (option == QLatin1String("--password-stdin")) {
            ctx.passwordStdin = true;
        } else if (option == QLatin1String("--debug")) {
            ctx.debug = true;
        } else {
            printError(Text::tr("unknown option %1").arg(option));
            printUsage(stderr);
            return kUsage;
        }
    }
    // The work files of a password change sit beside the vault they belong to.
    ctx.config.sharedFolder = QFileInfo(ctx.vaultPath).absolutePath();
    if (args.isEmpty()) {
        printUsage(stderr);
        return kUsage;
    }

    const QString name = args.takeFirst();
    const Command* command = nullptr;
    // The loop has no break, so if two registered commands shared a name, the last one registered
    // would win.
    for (const Command& candidate : registeredCommands()) {
        if (name == QLatin1String(candidate.name)) command = &candidate;
    }
    if (!command) {
        printError(Text::tr("unknown command %1").arg(name));
        printUsage(stderr);
        return kUsage;
    }
    // Any argument equal to --help, wherever it stands among the command's arguments, prints the
    // command's usage instead of running it.
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("%s\n", command->usage);
        return kSuccess;
    }

    // Copied into the closure, so the logger keeps the value read at this point rather than
    // reading ctx later.
    const bool debug = ctx.debug;
    ctx.log = [debug](const QString& line, LogLevel level) {
        if (debug || level == LogLevel::Always) printLogLine(line);
    };

    try {
        // Before any password is read: a password change cut off midway is undone or finished.
        for (const QString& line : recoverInterruptedPasswordChange(
                 ctx.vaultPath, passwordWorkFolder(ctx.config.sharedFolder)))
            logLine(ctx.log, line, LogLevel::Always);
        // The command's own status is passed through unchanged; only a thrown exception turns into
        // kFailure below.
        const int status = command->run(ctx, args);
        ctx.db.close();
        return status;
    } catch (const Error& e) {
        // The one place where a command's failure is reported.
        printError(ctx.vaultOpen && command->failed
                       ? QCoreApplication::translate("KarvelCli", command->failed) + e.message()
                       : e.message());
    } catch (const std::exception& e) {
        // Exceptions other than Error are printed as they are, without the command's failed
        // prefix.
        printError(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a catch; the success path closes the database itself before returning.
    ctx.db.close();
    return kFailure;
}
