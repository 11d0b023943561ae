#include <QCoreApplication>

#include "cli/CliContext.h"
#include "cli/ProgressLine.h"
#include "cli/StderrLog.h"
#include "sync/Discovery.h"
#include "sync/Protocol.h"
#include "sync/SyncClient.h"
#include "sync/SyncState.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

QString forTerminal(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int runSync(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--port")}, {});
    if (!parsed.error.isEmpty() || parsed.positionals.size() != 1) {
        printError(parsed.error.isEmpty() ? Text::tr("sync takes one HOST") : parsed.error);
        return kUsage;
    }
    const QString host = parsed.positionals.first();
    const QString portText =
        parsed.values.value(QStringLiteral("--port"), QString::number(sync::kDefaultSyncPort));
    if (!sync::IsValidIPv4(host)) {
        printError(Text::tr("Invalid IP"));
        return kFailure;
    }
    const quint16 port = sync::portFromText(portText);
    ctx.openVault();

    const LogSink log = threadSafeStderrLog(ctx.debug);
    sync::SyncState state;
    sync::ClientEvents events;
    events.clientLog = log;
    events.debugLog = log;
    events.mergeFailed = [](const QString& message) { printError(message); };
    ProgressLine sending(Text::tr("Sending records"));
    ProgressLine receiving(Text::tr("Receiving records"));
    events.sendProgress = {[&sending](int total) { sending.setTotal(total); },
                           [&sending] { sending.step(); }};
    events.receiveProgress = {[&receiving](int total) { receiving.setTotal(total); },
                              [&receiving] { receiving.step(); }};
    sync::SyncClient client(ctx.db, state, events);

    if (!sync::Check4Server(host, port, log)) {
        printError(Text::tr("Server not found at IP: %1").arg(host));
        return kFailure;
    }
    const sync::FullSyncResult result = client.fullSync(host, portText);
    sending.finish();
    receiving.finish();
    if (result.outcome != sync::FullSyncResult::Outcome::Synced) {
        printError(Text::tr("Could not connect to the server"));
        return kFailure;
    }
    printOut(forTerminal(result.sendResult));
    printOut(forTerminal(result.receiveResult));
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
     "Offers every record of the vault to the sync server at the IPv4 address HOST,\n"
     "port N (default 50001), then merges every record of the server, the later\n"
     "update winning. Prints the summary of both directions. Ends with status 1 when\n"
     "no connection was made, a direction ended with an error or a received record\n"
     "could not be merged.",
     runSync});

}  // namespace

}  // namespace karvel::cli
