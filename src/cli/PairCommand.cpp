/*
 * Implements pair, which links this vault with another computer over a six-digit code. With
 * --show-code, showCode listens through PairingHost and prints the code; otherwise joinCode reads
 * the code and connects through PairingJoin. Each side loads or creates the vault's identity and
 * runs a QEventLoop until a signal ends it. It then stores the peer, prints the paired line and
 * calls farewell so the last exchange can leave before exit. runPair validates every argument
 * before either path opens the vault.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSysInfo>
#include <iostream>
#include <string>

#include "cli/CliContext.h"
#include "pairing/PairingHost.h"
#include "pairing/PeerStore.h"
#include "platform/Error.h"
#include "sync/Discovery.h"
#include "sync/Protocol.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

// The secure listener's default: the plain sync port's neighbour.
const quint16 kDefaultPairingPort = sync::securePortFor(sync::kDefaultSyncPort);
// Time for the last line of the exchange to leave before the process ends.
constexpr int kFarewellMs = 5000;

QString ownName() {
    return QSysInfo::machineHostName();
}

int showCode(CliContext& ctx, const QString& portText, const QHostAddress& address) {
    // The port text is converted before the vault is opened.
    const quint16 port = sync::portFromText(portText);
    ctx.openVault();
    const pairing::Identity identity = pairing::loadOrCreateIdentity(ctx.db);

    pairing::PairingHost host(identity, ownName());
    if (!host.listen(address, port))
        throw Error(Text::tr("Could not listen on port %1: %2").arg(portText, host.errorString()));

    QEventLoop loop;
    QString failure;
    // paired ends the loop with kSuccess. failed only prints its message and leaves the loop
    // running, so the host keeps waiting after a wrong try. expired keeps its text as the failure
    // and ends the loop with kFailure.
    QObject::connect(&host, &pairing::PairingHost::paired, &loop, [&] { loop.exit(kSuccess); });
    QObject::connect(&host, &pairing::PairingHost::failed, &loop,
                     [](const QString& text) { printError(text); });
    QObject::connect(&host, &pairing::PairingHost::expired, &loop, [&](const QString& text) {
        failure = text;
        loop.exit(kFailure);
    });

    // The instructions go to standard error, while the port line and the code go to standard
    // output, so a script reading standard output gets "listening on port N" followed by the six
    // digits.
    printError(Text::tr("Type this code on the other computer, nowhere else; it is good for 3 "
                        "minutes. This computer: \"%1\", key %2, port %3.")
                   .arg(ownName(), pairing::shortFingerprint(identity.pin()))
                   .arg(host.serverPort()));
    printOut(QStringLiteral("listening on port ") + QString::number(host.serverPort()));
    printOut(host.code());

    if (loop.exec() != kSuccess || !host.pairedSession()) throw Error(failure);
    // The peer is stored only after the loop returned kSuccess with a paired session present.
    host.storePeer(ctx.db);
    printLogLine(pairing::pairedText(*host.pairedSession()));
    host.farewell(kFarewellMs);
    return kSuccess;
}

// The code is never an argument, where other local users could read it: it is the line after the
// password on standard input, or typed at the terminal.
QString readCode(CliContext& ctx) {
    // The prompt appears only when the code is typed interactively: not with --password-stdin,
    // where the code follows the password line, and not when standard input is redirected.
    if (!ctx.passwordStdin && ::isatty(STDIN_FILENO) == 1) {
        std::cerr << Text::tr("Code shown on the other computer: ").toLocal8Bit().constData()
                  << std::flush;
    }
    std::string line;
    if (!std::getline(std::cin, line)) throw Error(Text::tr("No pairing code was given"));
    // Surrounding blanks are trimmed, so " 123456 " is accepted, while "12345" or "12a456" fails
    // the six-digit pattern.
    const QString code = QString::fromUtf8(line.data(), qsizetype(line.size())).trimmed();
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    if (!sixDigits.match(code).hasMatch()) throw Error(Text::tr("A pairing code is six digits"));
    return code;
}

int joinCode(CliContext& ctx, const QString& host, const QString& portText) {
    const quint16 port = sync::portFromText(portText);
    ctx.openVault();
    const pairing::Identity identity = pairing::loadOrCreateIdentity(ctx.db);
    const QString digits = readCode(ctx);

    pairing::PairingJoin join(identity, ownName());
    QEventLoop loop;
    QString failure;
    QObject::connect(&join, &pairing::PairingJoin::paired, &loop, [&] { loop.exit(kSuccess); });
    // Unlike the host side, any failure ends the join at once with kFailure, and its text is
    // thrown.
    QObject::connect(&join, &pairing::PairingJoin::failed, &loop, [&](const QString& text) {
        failure = text;
        loop.exit(kFailure);
    });
    // The signals are connected before start, so the loop below receives whichever outcome
    // follows.
    join.start(host, port, digits);
    if (loop.exec() != kSuccess) throw Error(failure);
    join.storePeer(ctx.db);
    join.farewell(kFarewellMs);
    printLogLine(pairing::pairedText(*join.session()));
    return kSuccess;
}

int runPair(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--port"), QStringLiteral("--bind")},
                                        {QStringLiteral("--show-code")});
    if (!parsed.error.isEmpty()) {
        printError(parsed.error);
        return kUsage;
    }
    const bool show = parsed.flags.contains(QStringLiteral("--show-code"));
    if (show ? !parsed.positionals.isEmpty() : parsed.positionals.size() != 1) {
        printError(show ? Text::tr("pair --show-code takes no HOST")
                        : Text::tr("pair takes one HOST, or --show-code"));
        return kUsage;
    }
    // --bind only chooses the listening address, so it is refused without --show-code.
    if (!show && parsed.values.contains(QStringLiteral("--bind"))) {
        printError(Text::tr("--bind goes with --show-code"));
        return kUsage;
    }
    // Both forms default to the secure port derived from the plain sync port.
    const QString portText =
        parsed.values.value(QStringLiteral("--port"), QString::number(kDefaultPairingPort));
    if (!show) {
        const QString host = parsed.positionals.first();
        // The host must be an IPv4 address, and this is checked before the vault is opened or the
        // code is read.
        if (!sync::IsValidIPv4(host)) {
            printError(Text::tr("Invalid IP"));
            return kUsage;
        }
        return joinCode(ctx, host, portText);
    }
    const std::optional<QHostAddress> address = listenAddress(parsed);
    if (!address) return kUsage;
    return showCode(ctx, portText, *address);
}

const CommandRegistrar registrar(
    {"pair", "pair this vault with another Karvel over a six-digit code",
     "usage: karvel-cli [--vault PATH] [--password-stdin] pair --show-code [--port N]\n"
     "                  [--bind ADDRESS]\n"
     "       karvel-cli [--vault PATH] [--password-stdin] pair HOST [--port N]\n"
     "With --show-code, listens on port N (default 50002) of every local IPv4 address,\n"
     "or of ADDRESS only, prints \"listening on port N\" and then the code, a line of\n"
     "six digits, on standard output, and waits for the other computer: the code is\n"
     "good for 3 minutes and 3 wrong tries. With HOST, connects to the computer\n"
     "showing the code at the IPv4 address HOST, port N (default 50002), and reads the\n"
     "code from standard input (with --password-stdin, the line after the password).\n"
     "Both sides store the other's key and name and print \"Paired with ...\" with its\n"
     "fingerprint. Ends with status 1 when the pairing fails or the code expires.",
     runPair, QT_TRANSLATE_NOOP("KarvelCli", "Pairing failed: ")});

}  // namespace

}  // namespace karvel::cli
