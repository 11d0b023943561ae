/*
 * Implements serve, which runs the sync server until SIGINT or SIGTERM. Every argument is checked
 * before the vault is opened: --allow blocks are pulled out first, then the remaining options are
 * parsed and their combinations checked. The plain listener gets an address filter, the loopback
 * block unless --allow or --allow-any says otherwise; --secure gets the paired computers' TLS
 * policy instead. The calling thread then waits in sigwait and stops the server when a signal
 * arrives.
 */
#include <pthread.h>
#include <signal.h>

#include <QHostAddress>
#include <optional>

#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/StderrLog.h"
#include "pairing/SecureSync.h"
#include "sync/AddressFilter.h"
#include "sync/Protocol.h"
#include "sync/SyncServer.h"
#include "sync/SyncState.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

int runServe(CliContext& ctx, const QStringList& givenArgs) {
    // --allow may be given many times; the blocks are taken out before the other options.
    QStringList args;
    std::optional<sync::AddressFilter> allowed;
    for (int i = 0; i < givenArgs.size(); ++i) {
        if (givenArgs.at(i) != QLatin1String("--allow")) {
            args.append(givenArgs.at(i));
            continue;
        }
        const auto block = i + 1 < givenArgs.size()
                               ? sync::AddressFilter::parseBlock(givenArgs.at(++i))
                               : std::nullopt;
        if (!block) {
            printError(Text::tr("--allow needs an IPv4 address or CIDR block"));
            return kUsage;
        }
        // The filter is created on the first block, so allowed stays empty when no --allow is
        // given, and that emptiness selects the loopback default later.
        if (!allowed) allowed.emplace();
        allowed->add(*block);
    }
    const ParsedArgs parsed = parseArgs(
        args, {QStringLiteral("--port"), QStringLiteral("--bind")},
        {QStringLiteral("--debug"), QStringLiteral("--allow-any"), QStringLiteral("--secure")});
    const bool allowAny = parsed.flags.contains(QStringLiteral("--allow-any"));
    const bool secure = parsed.flags.contains(QStringLiteral("--secure"));
    // The combination checks run only when parsing succeeded, so a parse error is reported by the
    // check below instead.
    if (parsed.error.isEmpty() && secure && (allowAny || allowed)) {
        printError(Text::tr("--allow and --allow-any concern the plain listener, not --secure"));
        return kUsage;
    }
    if (parsed.error.isEmpty() && allowAny && allowed) {
        printError(Text::tr("--allow and --allow-any exclude each other"));
        return kUsage;
    }
    if (!parsed.error.isEmpty() || !parsed.positionals.isEmpty()) {
        printError(parsed.error.isEmpty() ? Text::tr("serve takes no positional argument")
                                          : parsed.error);
        return kUsage;
    }
    // Without --port, the secure listener defaults to the port securePortFor derives, and the
    // plain one to kDefaultSyncPort.
    const quint16 defaultPort =
        secure ? sync::securePortFor(sync::kDefaultSyncPort) : sync::kDefaultSyncPort;
    const QString portText =
        parsed.values.value(QStringLiteral("--port"), QString::number(defaultPort));
    const quint16 port = sync::portFromText(portText);
    const std::optional<QHostAddress> address = listenAddress(parsed);
    if (!address) return kUsage;
    ctx.openVault();

    // The stop signals are blocked in this thread before the server starts any, so every thread
    // inherits the mask and the signals wait for sigwait() below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Debug lines are on with either the global --debug or the command's own.
    const bool debug = ctx.debug || parsed.flags.contains(QStringLiteral("--debug"));
    // The mutex-guarded sink keeps each line whole when several threads log at once.
    const LogSink log = threadSafeStderrLog(debug);

    sync::SyncState state;
    sync::SyncServer server(ctx.db, state, {log, log, {}, {}});
    if (secure) {
        // A paired computer's key is its admission; no address filter and no question.
        server.setTls(pairing::secureServerPolicy(ctx.db));
    } else if (!allowAny) {
        if (!allowed) {
            // With neither --allow nor --allow-any, only loopback peers are answered, and the
            // notice says so.
            allowed = sync::AddressFilter::loopback();
            printError(
                Text::tr("Answering this computer only: other addresses need --allow "
                         "ADDR or --allow-any."));
        }
        // The filter is copied into the callback; with --allow-any no filter is set, so every
        // address is answered.
        server.setAddressFilter(
            [filter = *allowed](const QHostAddress& peer) { return filter.allows(peer); });
    }
    server.start(port, portText, *address);
    logLine(log, Text::tr("Server: Server started, waiting for connections..."), LogLevel::Always);
    // The printed port is the one the server reports after start.
    printOut(QStringLiteral("listening on port ") + QString::number(server.port()));

    int received = 0;
    // Blocks until one of the blocked stop signals arrives; the signal number stored in received
    // is not used.
    sigwait(&stopSignals, &received);
    server.stop();
    logLine(log, Text::tr("Server: Server stopped."), LogLevel::Always);
    return kSuccess;
}

const CommandRegistrar registrar(
    {"serve", "run the sync server until interrupted",
     "usage: karvel-cli [--vault PATH] [--password-stdin] [--debug] serve [--port N]\n"
     "                  [--bind ADDRESS] [--allow ADDR]... [--allow-any] [--debug]\n"
     "       karvel-cli [--vault PATH] [--password-stdin] [--debug] serve --secure [--port N]\n"
     "                  [--bind ADDRESS] [--debug]\n"
     "Opens the vault and answers sync clients (the phone app or another Karvel) on\n"
     "port N (default 50001) of every local IPv4 address, or of ADDRESS only. Prints\n"
     "\"listening on port N\" once connections are accepted; log lines go to standard\n"
     "error (debug lines with --debug). SIGINT or SIGTERM closes every connection and\n"
     "ends with status 0.\n"
     "Only this computer (127.0.0.0/8) is answered unless --allow names an IPv4\n"
     "address or CIDR block (repeatable; replaces the loopback default) or --allow-any\n"
     "lets every address in. A connection from any other address is closed before\n"
     "its first reply. The protocol has no authentication and no encryption: every\n"
     "allowed host can read and offer records while it runs.\n"
     "With --secure, runs the secure listener only, on port N (default 50002): TLS 1.3\n"
     "with both certificates checked against the paired computers' pins before the\n"
     "first line (see karvel-cli pair); a paired key is the admission, from any\n"
     "address, so --allow and --allow-any do not combine with it.",
     runServe});

}  // namespace

}  // namespace karvel::cli
