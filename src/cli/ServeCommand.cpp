#include <pthread.h>
#include <signal.h>

#include <QHostAddress>

#include "cli/CliContext.h"
#include "cli/StderrLog.h"
#include "platform/Error.h"
#include "sync/Protocol.h"
#include "sync/SyncServer.h"
#include "sync/SyncState.h"

namespace karvel::cli {

namespace {

int runServe(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--port"), QStringLiteral("--bind")},
                                        {QStringLiteral("--debug")});
    if (!parsed.error.isEmpty() || !parsed.positionals.isEmpty()) {
        printError(parsed.error.isEmpty() ? QStringLiteral("serve takes no positional argument")
                                          : parsed.error);
        return kUsage;
    }
    const QString portText = parsed.values.value(QStringLiteral("--port"), QStringLiteral("50001"));
    const quint16 port = sync::portFromText(portText);
    QHostAddress address = QHostAddress::AnyIPv4;
    if (parsed.values.contains(QStringLiteral("--bind"))) {
        address = QHostAddress(parsed.values.value(QStringLiteral("--bind")));
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            printError(QStringLiteral("--bind needs an IPv4 address"));
            return kUsage;
        }
    }
    if (!ctx.openVault()) return kFailure;

    // The stop signals are blocked in this thread before the server starts any, so every thread
    // inherits the mask and the signals wait for sigwait() below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const bool debug = ctx.debug || parsed.flags.contains(QStringLiteral("--debug"));
    const LogSink log = threadSafeStderrLog(debug);

    sync::SyncState state;
    sync::SyncServer server(ctx.db, state, {log, log, {}});
    try {
        server.start(port, portText, address);
    } catch (const Error& e) {
        printError(e.message());
        return kFailure;
    }
    logLine(log, QStringLiteral("Server: Server started, waiting for connections..."),
            LogLevel::Always);
    printOut(QStringLiteral("listening on port ") + QString::number(server.port()));

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    logLine(log, QStringLiteral("Server: Server stopped."), LogLevel::Always);
    return kSuccess;
}

const CommandRegistrar registrar(
    {"serve", "run the sync server until interrupted",
     "usage: karvel-cli [--vault PATH] [--password-stdin] [--debug] serve [--port N]\n"
     "                  [--bind ADDRESS] [--debug]\n"
     "Opens the vault and answers sync clients (the phone app or another Karvel) on\n"
     "port N (default 50001) of every local IPv4 address, or of ADDRESS only. Prints\n"
     "\"listening on port N\" once connections are accepted; log lines go to standard\n"
     "error (debug lines with --debug). The protocol has no authentication and no\n"
     "encryption: anyone who can reach the port can read and offer records while it\n"
     "runs. SIGINT or SIGTERM closes every connection and ends with status 0.",
     runServe});

}  // namespace

}  // namespace karvel::cli
