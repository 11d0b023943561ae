/*
 * Implements peers, which lists, renames or forgets the computers paired with the vault, or gives
 * the vault a new identity. runPeers allows at most one of those actions, opens the vault, then
 * dispatches. forget and rename find their target through peerNamed, which accepts a name or a
 * short fingerprint and insists on exactly one match. Messages about a change go through
 * printLogLine, while the list goes to standard output.
 */
#include <QCoreApplication>

#include "cli/CliContext.h"
#include "pairing/PeerStore.h"
#include "platform/Error.h"

namespace karvel::cli {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

using pairing::Peer;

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
// (Peer unqualified: lupdate takes a qualified return type for the function's scope.)
Peer peerNamed(CliContext& ctx, const QString& name) {
    QList<pairing::Peer> matches;
    for (const pairing::Peer& peer : pairing::listPeers(ctx.db)) {
        // A peer matches on its name or its short fingerprint, each compared without regard to
        // case; a peer is appended at most once, even when both match.
        if (peer.name.compare(name, Qt::CaseInsensitive) == 0 ||
            pairing::shortFingerprint(peer.pin).compare(name, Qt::CaseInsensitive) == 0)
            matches.append(peer);
    }
    if (matches.isEmpty()) throw Error(Text::tr("No paired computer is named %1").arg(name));
    // For example, two computers named "laptop" and a NAME of "Laptop" give "2 paired computers
    // are named Laptop", and the fingerprint then picks one.
    if (matches.size() > 1)
        throw Error(Text::tr("%1 paired computers are named %2; give the fingerprint of one")
                        .arg(matches.size())
                        .arg(name));
    return matches.first();
}

int forget(CliContext& ctx, const QString& name) {
    const pairing::Peer peer = peerNamed(ctx, name);
    pairing::forgetPeer(ctx.db, peer.pin);
    printLogLine(
        Text::tr("Forgot \"%1\", key %2").arg(peer.name, pairing::shortFingerprint(peer.pin)));
    return kSuccess;
}

int rename(CliContext& ctx, const QString& name, const QString& newName) {
    const pairing::Peer peer = peerNamed(ctx, name);
    // Blanks around the new name are dropped before the empty check, so a name of only blanks
    // counts as empty.
    const QString wanted = newName.trimmed();
    if (wanted.isEmpty()) throw Error(Text::tr("The new name is empty"));
    // peerNameTaken receives the peer's own pin as well as the wanted name.
    if (pairing::peerNameTaken(ctx.db, peer.pin, wanted))
        throw Error(Text::tr("Another paired computer is already named %1").arg(wanted));
    pairing::renamePeer(ctx.db, peer.pin, wanted);
    printLogLine(Text::tr("Renamed \"%1\" to \"%2\", key %3")
                     .arg(peer.name, wanted, pairing::shortFingerprint(peer.pin)));
    return kSuccess;
}

int runPeers(CliContext& ctx, const QStringList& args) {
    const ParsedArgs parsed =
        parseArgs(args, {QStringLiteral("--forget"), QStringLiteral("--rename")},
                  {QStringLiteral("--reset-identity")});
    const bool reset = parsed.flags.contains(QStringLiteral("--reset-identity"));
    const bool forgetting = parsed.values.contains(QStringLiteral("--forget"));
    const bool renaming = parsed.values.contains(QStringLiteral("--rename"));
    // --rename NAME NEWNAME: the new name is the one positional, and only there.
    if (!parsed.error.isEmpty() || parsed.positionals.size() != (renaming ? 1 : 0) ||
        int(reset) + int(forgetting) + int(renaming) > 1) {
        printError(parsed.error.isEmpty() ? Text::tr("peers takes no argument, --forget NAME, "
                                                     "--rename NAME NEWNAME or --reset-identity")
                                          : parsed.error);
        return kUsage;
    }
    // The vault is opened only after the arguments pass, so a usage error ends before the vault is
    // touched.
    ctx.openVault();
    if (forgetting) return forget(ctx, parsed.values.value(QStringLiteral("--forget")));
    if (renaming)
        return rename(ctx, parsed.values.value(QStringLiteral("--rename")),
                      parsed.positionals.first());
    if (reset) {
        // resetIdentity returns the new identity, whose short fingerprint is shown.
        const pairing::Identity identity = pairing::resetIdentity(ctx.db);
        printLogLine(Text::tr("This computer has a new key, %1; every pairing was forgotten")
                         .arg(pairing::shortFingerprint(identity.pin())));
        return kSuccess;
    }
    listPeers(ctx);
    return kSuccess;
}

const CommandRegistrar registrar(
    {"peers", "list, rename or forget the paired computers",
     "usage: karvel-cli [--vault PATH] [--password-stdin] peers\n"
     "       karvel-cli [--vault PATH] [--password-stdin] peers --forget NAME\n"
     "       karvel-cli [--vault PATH] [--password-stdin] peers --rename NAME NEWNAME\n"
     "       karvel-cli [--vault PATH] [--password-stdin] peers --reset-identity\n"
     "Lists the computers paired with this vault, one a line: name, fingerprint, last\n"
     "address and port, separated by tabs (\"-\" where unknown). --forget removes the\n"
     "one named NAME (or whose fingerprint is NAME); --rename calls it NEWNAME instead,\n"
     "a name no other paired computer bears (case aside); --reset-identity gives this\n"
     "vault a new key and forgets every pairing.",
     runPeers, QT_TRANSLATE_NOOP("KarvelCli", "Paired computers: ")});

}  // namespace

}  // namespace karvel::cli
