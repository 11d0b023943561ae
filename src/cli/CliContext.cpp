#include "cli/CliContext.h"

#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <cstdio>
#include <iostream>
#include <string>

#include "passwords/MasterPassword.h"
#include "platform/Error.h"
#include "platform/TextUtil.h"
#include "store/Schema.h"

namespace karvel::cli {

namespace {

QList<Command>& commandList() {
    static QList<Command> list;
    return list;
}

// Reads a line from the controlling terminal with echo switched off.
bool readFromTerminal(const QString& prompt, std::string& line) {
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return false;
    std::fprintf(tty, "%s", prompt.toLocal8Bit().constData());
    std::fflush(tty);
    termios old{};
    const int fd = fileno(tty);
    const bool haveAttrs = tcgetattr(fd, &old) == 0;
    if (haveAttrs) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    char buffer[4096];
    const bool ok = std::fgets(buffer, sizeof buffer, tty) != nullptr;
    if (haveAttrs) tcsetattr(fd, TCSAFLUSH, &old);
    std::fprintf(tty, "\n");
    std::fclose(tty);
    if (ok) line = buffer;
    return ok;
}

}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command) {
    commandList().append(command);
}

const QList<Command>& registeredCommands() {
    return commandList();
}

void printError(const QString& text) {
    // One line per failure: the message's own line breaks become blanks.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::cerr << line.toLocal8Bit().constData() << std::endl;
}

void printOut(const QString& text) {
    std::cout << text.toLocal8Bit().constData() << std::endl;
}

QString CliContext::readPassword(const QString& prompt) {
    std::string line;
    if (passwordStdin) {
        if (!std::getline(std::cin, line))
            throw Error(QStringLiteral("no password on standard input"));
    } else if (!readFromTerminal(prompt, line)) {
        throw Error(QStringLiteral("no terminal to read the password from (use --password-stdin)"));
    }
    return trimControl(QString::fromUtf8(line.data(), qsizetype(line.size())));
}

bool CliContext::openVault() {
    if (!QFile::exists(vaultPath)) {
        printError(QStringLiteral("No vault at ") + vaultPath);
        return false;
    }
    const QString password = readPassword(QStringLiteral("Password: "));
    if (checkMasterPassword(password, nullptr) == MasterPasswordProblem::TooWeak) {
        printError(messages.strengthRule);
        return false;
    }
    const OpenOutcome opened =
        CreateDatabase(db, vaultPath, password, messages.incorrectPassword, log);
    if (!opened.ok) {
        printError(opened.message);
        return false;
    }
    this->password = password;
    return true;
}

ParsedArgs parseArgs(const QStringList& args, const QStringList& valueOptions,
                     const QStringList& flagOptions) {
    ParsedArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg.startsWith(QLatin1String("--"))) {
            if (valueOptions.contains(arg)) {
                if (i + 1 >= args.size()) {
                    parsed.error = arg + QStringLiteral(" needs a value");
                    return parsed;
                }
                parsed.values.insert(arg, args.at(++i));
            } else if (flagOptions.contains(arg)) {
                parsed.flags.insert(arg);
            } else {
                parsed.error = QStringLiteral("unknown option ") + arg;
                return parsed;
            }
        } else {
            parsed.positionals.append(arg);
        }
    }
    return parsed;
}

}  // namespace karvel::cli
