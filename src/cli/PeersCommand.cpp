#include <QCoreApplication>

#include "cli/CliContext.h"
#include "pairing/PeerStore.h"
#include "platform/Error.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

// One line per paired computer, for programs too: name, fingerprint, last address and port,
// separated by tabs ("-" where unknown).
void listPeers(CliContext& ctx) {
    for (const pairing::Peer& peer : pairing::listPeers(ctx.db)) {
        printOut(QStringList{peer.name, pairing::shortFingerprint(peer.pin),
                             peer.address.isEmpty() ? QStringLiteral("-") : peer.address,
                             peer.port == 0 ? QStringLiteral("-") : QString::number(peer.port)}
                     .join(QLatin1Char('\t')));
    }
}

// NAME is a paired computer's name (case aside) or its fingerprint; it must pick one.
int forget(CliContext& ctx, const QString& name) {
    QList<pairing::Peer> matches;
    for (const pairing::Peer& peer : pairing::listPeers(ctx.db)) {
        if (peer.name.compare(name, Qt::CaseInsensitive) == 0 ||
            pairing::shortFingerprint(peer.pin).compare(name, Qt::CaseInsensitive) == 0)
            matches.append(peer);
    }
    if (matches.isEmpty()) throw Error(Text::tr("No paired computer is named %1").arg(name));
    if (matches.size() > 1)
        throw Error(Text::tr("%1 paired computers are named %2; give the fingerprint of one")
                        .arg(matches.size())
                        .arg(name));
    const pairing::Peer& peer = matches.first();
    pairing::forgetPeer(ctx.db, peer.pin);
    printLogLine(
        Text::tr("Forgot \"%1\", key %2").arg(peer.name, pairing::shortFingerprint(peer.pin)));
    return kSuccess;
}

int runPeers(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--forget")}, {QStringLiteral("--reset-identity")});
    const bool reset = parsed.flags.contains(QStringLiteral("--reset-identity"));
    const bool forgetting = parsed.values.contains(QStringLiteral("--forget"));
    if (!parsed.error.isEmpty() || !parsed.positionals.isEmpty() || (reset && forgetting)) {
        printError(parsed.error.isEmpty()
                       ? Text::tr("peers takes no argument, --forget NAME or --reset-identity")
                       : parsed.error);
        return kUsage;
    }
    ctx.openVault();
    if (forgetting) return forget(ctx, parsed.values.value(QStringLiteral("--forget")));
    if (reset) {
        const pairing::Identity identity = pairing::resetIdentity(ctx.db);
        printLogLine(Text::tr("This computer has a new key, %1; every pairing was forgotten")
                         .arg(pairing::shortFingerprint(identity.pin())));
        return kSuccess;
    }
    listPeers(ctx);
    return kSuccess;
}

const CommandRegistrar registrar(
    {"peers", "list or forget the paired computers",
     "usage: karvel-cli [--vault PATH] [--password-stdin] peers\n"
     "       karvel-cli [--vault PATH] [--password-stdin] peers --forget NAME\n"
     "       karvel-cli [--vault PATH] [--password-stdin] peers --reset-identity\n"
     "Lists the computers paired with this vault, one a line: name, fingerprint, last\n"
     "address and port, separated by tabs (\"-\" where unknown). --forget removes the\n"
     "one named NAME (or whose fingerprint is NAME); --reset-identity gives this vault\n"
     "a new key and forgets every pairing.",
     runPeers, QT_TRANSLATE_NOOP("KarvelCli", "Paired computers: ")});

}  // namespace

}  // namespace karvel::cli
