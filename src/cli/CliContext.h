#pragma once

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "i18n/Language.h"
#include "platform/Config.h"
#include "platform/LogSink.h"
#include "store/Database.h"

namespace karvel::cli {

enum ExitCode { kSuccess = 0, kFailure = 1, kUsage = 2 };

struct CliContext {
    Config config;
    QString vaultPath;
    bool passwordStdin = false;
    bool debug = false;
    TLanguage language = LangPT;
    LoginMessages messages;
    LogSink log;
    Database db;
    QString password;        // the master password once openVault() succeeded
    bool vaultOpen = false;  // from then on a failure is the command's own (Command::failed)

    // Reads one password: from the terminal with echo off (back on when the prompt is
    // interrupted), or one line of standard input. The result is trimmed like the login trims.
    // Throws Error when no password can be read or it is longer than the reader takes.
    QString readPassword(const QString& prompt);

    // Opens the existing vault the way the first login does, then removes the copies that a
    // cut-off password change parked. Throws Error with the reason when the vault cannot be
    // opened. Never creates a vault.
    void openVault();
};

// Prints one line to standard error / standard output. On a terminal, control characters show as
// escapes (escapeControls), so that a value from the vault, which a peer may have written, cannot
// drive the terminal; to a pipe or a file the text goes as it is.
void printError(const QString& text);
void printOut(const QString& text);
// A log line to standard error, its line breaks kept, escaped on a terminal like the above.
void printLogLine(const QString& text);

// A command of the tool. run() receives the arguments after the command name and returns the exit
// status; it prints its own usage mistakes (kUsage). Failures are thrown as Error: the dispatcher
// prints the message on standard error and ends with kFailure. Once the vault is open, the message
// follows the command's `failed` label ("Backup failed: "), since it is the operation that failed;
// before that (reading a password, opening the vault) and without a label it stands alone.
struct Command {
    const char* name;
    const char* summary;
    const char* usage;  // the command's own --help text
    int (*run)(CliContext& ctx, const QStringList& args);
    const char* failed = nullptr;
};

// Commands register themselves from their own files.
struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command);
};
const QList<Command>& registeredCommands();

// Splits arguments into options with values and positionals; true when every option is known.
// Value options take the next argument ("--port N"); flags take none.
struct ParsedArgs {
    QStringList positionals;
    QHash<QString, QString> values;
    QSet<QString> flags;
    QString error;
};
ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions);
// The same for commands that take the words of a search: the words after a lone "--" are taken as
// they are and join the positionals, so that a search may begin with dashes.
ParsedArgs parseSearchArgs(const QStringList& args, const QStringList& valueOptions,
                           const QStringList& flagOptions);

// The address a listening command takes from "--bind ADDRESS", every IPv4 address without it;
// prints the refusal and gives nothing when ADDRESS is not an IPv4 address (a usage error).
std::optional<QHostAddress> listenAddress(const ParsedArgs& parsed);

}  // namespace karvel::cli
