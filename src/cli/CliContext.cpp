/*
 * Provides the shared machinery of the command-line tool. CommandRegistrar objects fill a static
 * command list during static initialisation. The printers escape control characters only when
 * their stream is a terminal. parseArgs splits arguments into values, flags and positionals.
 * CliContext reads passwords and opens the vault. On a terminal, EchoOff switches echo off and
 * installs signal handlers that restore it through the globals gQuietTty and gEchoingTty.
 * openVault must succeed before a command touches db; password and vaultOpen are set only after
 * the vault has opened.
 */
#include "cli/CliContext.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <cstdio>
#include <iostream>
#include <string>

#include "passwords/MasterPassword.h"
#include "passwords/MasterPasswordChange.h"
#include "platform/Error.h"
#include "platform/TextUtil.h"
#include "store/Schema.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

// A function-local static is built on first use, so registrars in other files' static initialisers
// find it constructed whatever the initialisation order.
QList<Command>& commandList() {
    static QList<Command> list;
    return list;
}

// The longest password read: longer lines are refused rather than cut. Well below the terminal's
// own line limit (4095), which cuts silently.
constexpr std::size_t kMaxPasswordBytes = 1024;

// The terminal whose echo a prompt has switched off, for the signal handler to switch it back on.
int gQuietTty = -1;
termios gEchoingTty{};

// Only async-signal-safe calls are made here (tcsetattr, write, signal, raise). The default
// disposition is restored and the signal raised again, so the process ends with that signal's
// usual status.
extern "C" void restoreEchoAndStop(int signal) {
    if (gQuietTty >= 0) {
        tcsetattr(gQuietTty, TCSANOW, &gEchoingTty);
        // The newline puts the shell's next prompt on a fresh line after the unechoed input.
        [[maybe_unused]] const ssize_t n = write(gQuietTty, "\n", 1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While it lives, an interrupted prompt (Ctrl-C, a hang-up, kill) gives the terminal its echo back
// before the process ends.
class EchoOff {
  public:
    explicit EchoOff(int fd) {
        // When fd is not a terminal, nothing is changed and gQuietTty is left unset, so the
        // destructor does nothing.
        if (tcgetattr(fd, &gEchoingTty) != 0) return;
        gQuietTty = fd;
        struct sigaction action {};
        action.sa_handler = restoreEchoAndStop;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &action, &saved_[i]);
        termios quiet = gEchoingTty;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards any input typed before echo went off.
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (gQuietTty < 0) return;
        // The terminal is restored before the handlers. A signal arriving between the two steps
        // only restores the same attributes again.
        tcsetattr(gQuietTty, TCSAFLUSH, &gEchoingTty);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            sigaction(kSignals[i], &saved_[i], nullptr);
        gQuietTty = -1;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction saved_[std::size(kSignals)]{};
};

// Reads a line from the controlling terminal with echo switched off; keeps one byte more than the
// limit so that a longer line shows.
bool readFromTerminal(const QString& prompt, std::string& line) {
    // /dev/tty reaches the controlling terminal even when standard input and output are
    // redirected.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return false;
    std::fprintf(tty, "%s", prompt.toLocal8Bit().constData());
    std::fflush(tty);
    int c = EOF;
    {
        const EchoOff quiet(fileno(tty));
        while ((c = std::getc(tty)) != EOF && c != '\n') {
            // At most kMaxPasswordBytes+1 bytes are kept. A 2000-byte line keeps 1025, and
            // readPassword then refuses it as longer than 1024.
            if (line.size() <= kMaxPasswordBytes) line.push_back(char(c));
        }
    }
    // Prints the newline that the unechoed Enter did not show.
    std::fprintf(tty, "\n");
    std::fclose(tty);
    // EOF with nothing typed counts as no password. A final line that lacks a newline still
    // counts.
    return c == '\n' || !line.empty();
}

}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command) {
    commandList().append(command);
}

const QList<Command>& registeredCommands() {
    return commandList();
}

namespace {

void writeLine(std::ostream& stream, int fd, const QString& text) {
    // Whether each stream is a terminal is tested once per process and reused by every later line.
    static const bool outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    static const bool errIsTerminal = ::isatty(STDERR_FILENO) == 1;
    const bool terminal = fd == STDOUT_FILENO ? outIsTerminal : errIsTerminal;
    stream << (terminal ? escapeControls(text) : text).toLocal8Bit().constData() << std::endl;
}

}  // namespace

void printError(const QString& text) {
    // One line per failure: the message's own line breaks become blanks.
    QString line = text;
    // "\r\n" is replaced first, so a CRLF becomes one blank rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    writeLine(std::cerr, STDERR_FILENO, line);
}

void printOut(const QString& text) {
    writeLine(std::cout, STDOUT_FILENO, text);
}

void printLogLine(const QString& text) {
    writeLine(std::cerr, STDERR_FILENO, text);
}

QString CliContext::readPassword(const QString& prompt) {
    std::string line;
    if (passwordStdin) {
        // getline has no length cap here; the size check below refuses an over-long line once it
        // has been read.
        if (!std::getline(std::cin, line)) throw Error(Text::tr("no password on standard input"));
    } else if (!readFromTerminal(prompt, line)) {
        throw Error(Text::tr("no terminal to read the password from (use --password-stdin)"));
    }
    // Drops the carriage return that CRLF input leaves, so the password matches one typed at a
    // terminal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxPasswordBytes)
        throw Error(Text::tr("The password is too long: at most %1 bytes").arg(kMaxPasswordBytes));
    return trimControl(QString::fromUtf8(line.data(), qsizetype(line.size())));
}

void CliContext::openVault() {
    if (!QFile::exists(vaultPath)) throw Error(Text::tr("No vault at %1").arg(vaultPath));
    const QString password = readPassword(Text::tr("Password: "));
    // With no confirmation (nullptr), only the strength rule is checked.
    if (checkMasterPassword(password, nullptr) == MasterPasswordProblem::TooWeak)
        throw Error(messages.strengthRule);
    const OpenOutcome opened =
        CreateDatabase(db, vaultPath, password, messages.incorrectPassword, log);
    if (!opened.ok) throw Error(opened.message);
    this->password = password;
    // The vault opened: copies parked under an earlier password by a cut-off change can go.
    for (const QString& removed :
         discardParkedVaultFiles(db, passwordWorkFolder(config.sharedFolder)))
        logLine(log, Text::tr("Removed %1").arg(removed));
    // vaultOpen is set last, so any throw above leaves it false and that message stands without
    // the command's label.
    vaultOpen = true;
}

ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions) {
    ParsedArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Any argument starting with "--" is an option, a lone "--" included. That one is an
        // unknown option here; parseSearchArgs handles it.
        if (arg.startsWith(QLatin1String("--"))) {
            if (valueOptions.contains(arg)) {
                // Parsing stops at the first error. Positionals collected before that point remain
                // in the result.
                if (i + 1 >= args.size()) {
                    parsed.error = Text::tr("%1 needs a value").arg(arg);
                    return parsed;
                }
                // QHash::insert replaces, so a repeated value option keeps its last value.
                parsed.values.insert(arg, args.at(++i));
            } else if (flagOptions.contains(arg)) {
                parsed.flags.insert(arg);
            } else {
                parsed.error = Text::tr("unknown option %1").arg(arg);
                return parsed;
            }
        } else {
            parsed.positionals.append(arg);
        }
    }
    return parsed;
}

ParsedArgs parseSearchArgs(const QStringList& args, const QStringList& valueOptions,
                           const QStringList& flagOptions) {
    // Only the first "--" separates the two parts. Later ones become plain positionals.
    const qsizetype separator = args.indexOf(QStringLiteral("--"));
    ParsedArgs parsed =
        parseArgs(separator < 0 ? args : args.mid(0, separator), valueOptions, flagOptions);
    // For example, ["a", "--", "-b", "--c"] gives the positionals a, -b and --c.
    if (separator >= 0) parsed.positionals += args.mid(separator + 1);
    return parsed;
}

std::optional<QHostAddress> listenAddress(const ParsedArgs& parsed) {
    if (!parsed.values.contains(QStringLiteral("--bind")))
        return QHostAddress(QHostAddress::AnyIPv4);
    const QHostAddress address(parsed.values.value(QStringLiteral("--bind")));
    // A host name or an IPv6 address does not parse as IPv4, so it is refused here.
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        printError(Text::tr("--bind needs an IPv4 address"));
        return std::nullopt;
    }
    return address;
}

}  // namespace karvel::cli
