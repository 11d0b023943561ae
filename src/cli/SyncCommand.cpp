/*
 * Implements sync, one full exchange with a sync server. The plain form goes to an IPv4 address
 * after a reachability check; with --secure it goes to a paired computer over its TLS listener.
 * Client events send log lines to a thread-safe stderr sink, merge failures to standard error, and
 * send and receive progress to two ProgressLine objects. A refused key, a failed connection, a
 * direction whose summary starts with "#ERRO" or any merge failure gives kFailure.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/ProgressLine.h"
#include "cli/StderrLog.h"
#include "pairing/SecureSync.h"
#include "sync/Discovery.h"
#include "sync/Protocol.h"
#include "sync/SyncClient.h"
#include "sync/SyncState.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

// Summaries are printed with their CR LF line ends turned into LF.
QString forTerminal(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int runSync(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--port")}, {QStringLiteral("--secure")});
    if (!parsed.error.isEmpty() || parsed.positionals.size() != 1) {
        printError(parsed.error.isEmpty() ? Text::tr("sync takes one HOST") : parsed.error);
        return kUsage;
    }
    const bool secure = parsed.flags.contains(QStringLiteral("--secure"));
    QString host = parsed.positionals.first();
    const quint16 defaultPort =
        secure ? sync::securePortFor(sync::kDefaultSyncPort) : sync::kDefaultSyncPort;
    const QString portText =
        parsed.values.value(QStringLiteral("--port"), QString::number(defaultPort));
    // With --secure this check is skipped, since HOST may be a paired computer's name.
    if (!secure && !sync::IsValidIPv4(host)) {
        printError(Text::tr("Invalid IP"));
        return kFailure;
    }
    const quint16 port = sync::portFromText(portText);
    ctx.openVault();
    // A paired computer is reached over its secure port only; HOST names it by address or name.
    std::optional<pairing::Peer> peer;
    if (secure) {
        peer = pairing::findPeerByAddressOrName(ctx.db, host);
        if (!peer) {
            printError(Text::tr("No paired computer has the address or name %1").arg(host));
            return kFailure;
        }
        // A name is replaced by the peer's stored last address; an IPv4 HOST is used as given.
        if (!sync::IsValidIPv4(host)) host = peer->address;
    }

    const LogSink log = threadSafeStderrLog(ctx.debug);
    sync::SyncState state;
    sync::ClientEvents events;
    events.clientLog = log;
    events.debugLog = log;
    events.mergeFailed = [](const QString& message) { printError(message); };
    ProgressLine sending(Text::tr("Sending records"));
    ProgressLine receiving(Text::tr("Receiving records"));
    // setTotal resets each line's count, and every step advances it by one.
    events.sendProgress = {[&sending](int total) { sending.setTotal(total); },
                           [&sending] { sending.step(); }};
    events.receiveProgress = {[&receiving](int total) { receiving.setTotal(total); },
                              [&receiving] { receiving.step(); }};
    sync::SyncClient client(ctx.db, state, events);

    // Only the plain path probes the server first; the secure path goes straight to
    // secureFullSync.
    if (!peer && !sync::Check4Server(host, port, log)) {
        printError(Text::tr("Server not found at IP: %1").arg(host));
        return kFailure;
    }
    const sync::FullSyncResult result =
        peer ? pairing::secureFullSync(ctx.db, client, *peer, host, port)
             : client.fullSync(host, portText);
    // Both progress lines are erased before the summaries are printed, so the output starts on a
    // clean line.
    sending.finish();
    receiving.finish();
    // A refused key is checked first and reports its own connect error rather than the general
    // line.
    if (result.keyRefused) {
        printError(result.connectError);
        return kFailure;
    }
    if (result.outcome != sync::FullSyncResult::Outcome::Synced) {
        printError(Text::tr("Could not connect to the server"));
        return kFailure;
    }
    printOut(forTerminal(result.sendResult));
    printOut(forTerminal(result.receiveResult));
    // A failed disconnect is reported but does not change the exit status.
    if (result.disconnectFailed) printError(Text::tr("Could not disconnect from the server"));
    // A record that could not be merged is a failure too, though the phase went on past it.
    const bool failed = result.sendResult.startsWith(QLatin1String("#ERRO")) ||
                        result.receiveResult.startsWith(QLatin1String("#ERRO")) ||
                        result.mergeFailures > 0;
    return failed ? kFailure : kSuccess;
}

const CommandRegistrar registrar(
    {"sync", "synchronise the vault with a sync server",
     "usage: karvel-cli [--vault PATH] [--password-stdin] [--debug] sync HOST [--port N]\n"
     "       karvel-cli [--vault PATH] [--password-stdin] [--debug] sync --secure HOST\n"
     "                  [--port N]\n"
     "Offers every record of the vault to the sync server at the IPv4 address HOST,\n"
     "port N (default 50001), then merges every record of the server, the later\n"
     "update winning. Prints the summary of both directions. Ends with status 1 when\n"
     "no connection was made, a direction ended with an error or a received record\n"
     "could not be merged.\n"
     "With --secure, HOST is a paired computer (its last address or its name) and the\n"
     "sync runs over TLS 1.3 to its secure listener, port N (default 50002), never\n"
     "over the plain protocol; a key other than the paired one is refused before the\n"
     "first line and ends with status 1.",
     runSync});

}  // namespace

}  // namespace karvel::cli
