#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QSslServer>
#include <QSslSocket>
#include <QSysInfo>
#include <QTimer>
#include <iostream>
#include <list>
#include <memory>
#include <string>

#include "cli/CliContext.h"
#include "pairing/PairingChannel.h"
#include "pairing/PairingCode.h"
#include "pairing/PairingSession.h"
#include "pairing/PairingTls.h"
#include "pairing/PeerStore.h"
#include "platform/Error.h"
#include "sync/Discovery.h"
#include "sync/Protocol.h"

namespace karvel::cli {

namespace {

using pairing::PairingSession;
using Failure = PairingSession::Failure;

struct Text {
    Q_DECLARE_TR_FUNCTIONS(KarvelCli)
};

// The secure listener's default: the plain sync port's neighbour.
constexpr quint16 kPlainSyncPort = 50001;
constexpr quint16 kDefaultPairingPort = kPlainSyncPort + 1;
// Time for the last line of the exchange to leave before the process ends.
constexpr int kFarewellMs = 5000;

QString failureText(Failure failure, int triesLeft) {
    switch (failure) {
        case Failure::WrongCode:
            return triesLeft >= 0
                       ? Text::tr("The code did not match (%1 tries left)").arg(triesLeft)
                       : Text::tr("The code did not match");
        case Failure::CodeExpired:
            return Text::tr("The code expired");
        case Failure::CodeSpent:
            return Text::tr("The code was voided after three wrong tries");
        case Failure::CodeVoid:
            return Text::tr("The code was withdrawn");
        case Failure::Busy:
            return Text::tr("Another computer is pairing with that code right now");
        case Failure::Version:
            return Text::tr("The other computer speaks another version of the pairing exchange");
        case Failure::Protocol:
            return Text::tr("The other computer broke off the pairing exchange");
        case Failure::Closed:
            return Text::tr("The connection ended before the pairing did");
        case Failure::TimedOut:
            return Text::tr("The other computer stopped answering");
        case Failure::None:
            break;
    }
    return Text::tr("The pairing failed");
}

QString pairedText(const PairingSession& session) {
    return Text::tr("Paired with \"%1\", key %2")
        .arg(session.peerName(), pairing::shortFingerprint(session.peerPin()));
}

QString ownName() {
    return QSysInfo::machineHostName();
}

// Lets the socket's last bytes leave, then closes it.
void closeGently(QSslSocket& socket) {
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(kFarewellMs);
}

// One connection to the showing side: its TLS socket and the exchange run over it.
struct Exchange {
    QPointer<QSslSocket> socket;
    std::unique_ptr<PairingSession> session;
    std::unique_ptr<pairing::PairingChannel> channel;
};

int showCode(CliContext& ctx, const QString& portText, const QHostAddress& address) {
    const quint16 port = sync::portFromText(portText);
    ctx.openVault();
    const pairing::Identity identity = pairing::loadOrCreateIdentity(ctx.db);

    QSslServer server;
    server.setSslConfiguration(
        pairing::pairingTlsConfiguration(identity, pairing::TlsSide::Listening));
    if (!server.listen(address, port))
        throw Error(
            Text::tr("Could not listen on port %1: %2").arg(portText, server.errorString()));

    pairing::PairingCode code;
    QEventLoop loop;
    std::list<Exchange> exchanges;
    const PairingSession* paired = nullptr;
    QString pairedAt;
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (server.hasPendingConnections()) {
            auto* socket = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            if (!socket) continue;
            Exchange& exchange = exchanges.emplace_back();
            exchange.socket = socket;
            exchange.session =
                PairingSession::shower(code, identity, socket->peerCertificate(), ownName());
            exchange.channel =
                std::make_unique<pairing::PairingChannel>(socket, exchange.session.get());
            QObject::connect(exchange.channel.get(), &pairing::PairingChannel::finished, &loop,
                             [&, socket, session = exchange.session.get()] {
                                 if (session->state() == PairingSession::State::Paired) {
                                     paired = session;
                                     pairedAt = socket->peerAddress().toString();
                                     loop.exit(kSuccess);
                                     return;
                                 }
                                 printError(failureText(session->failure(), code.triesLeft()));
                                 socket->disconnectFromHost();
                                 if (code.status() != pairing::PairingCode::Status::Usable)
                                     loop.exit(kFailure);
                             });
            exchange.channel->start();
        }
    });
    // The code's three minutes end even while nobody connects.
    QTimer expiry;
    QObject::connect(&expiry, &QTimer::timeout, &loop, [&] {
        if (code.status() == pairing::PairingCode::Status::Expired) loop.exit(kFailure);
    });
    expiry.start(1000);

    printError(Text::tr("Type this code on the other computer, nowhere else; it is good for 3 "
                        "minutes. This computer: \"%1\", key %2, port %3.")
                   .arg(ownName(), pairing::shortFingerprint(identity.pin()))
                   .arg(server.serverPort()));
    printOut(QStringLiteral("listening on port ") + QString::number(server.serverPort()));
    printOut(code.digits());

    const int status = loop.exec();
    expiry.stop();
    server.close();
    for (Exchange& exchange : exchanges) {
        if (exchange.socket && exchange.session.get() != paired) exchange.socket->abort();
    }
    if (status != kSuccess || !paired) {
        throw Error(code.status() == pairing::PairingCode::Status::Expired
                        ? failureText(Failure::CodeExpired, -1)
                        : failureText(Failure::CodeSpent, -1));
    }
    paired->storePeer(ctx.db, pairedAt, 0);
    printLogLine(pairedText(*paired));
    for (Exchange& exchange : exchanges) {
        if (exchange.socket && exchange.session.get() == paired) closeGently(*exchange.socket);
    }
    return kSuccess;
}

// The code is never an argument, where other local users could read it: it is the line after the
// password on standard input, or typed at the terminal.
QString readCode(CliContext& ctx) {
    if (!ctx.passwordStdin && ::isatty(STDIN_FILENO) == 1) {
        std::cerr << Text::tr("Code shown on the other computer: ").toLocal8Bit().constData()
                  << std::flush;
    }
    std::string line;
    if (!std::getline(std::cin, line)) throw Error(Text::tr("No pairing code was given"));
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

    QSslSocket socket;
    socket.setSslConfiguration(
        pairing::pairingTlsConfiguration(identity, pairing::TlsSide::Connecting));
    std::unique_ptr<PairingSession> session;
    std::unique_ptr<pairing::PairingChannel> channel;
    QEventLoop loop;
    QString connectError;
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
        session = PairingSession::joiner(digits, identity, socket.peerCertificate(), ownName());
        channel = std::make_unique<pairing::PairingChannel>(&socket, session.get());
        QObject::connect(channel.get(), &pairing::PairingChannel::finished, &loop,
                         [&] { loop.exit(); });
        channel->start();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&] {
        if (channel) return;  // the exchange reports its own end
        connectError = socket.errorString();
        loop.exit();
    });
    // The exchange has its own time limit; this one covers a listener that never finishes TLS.
    QTimer::singleShot(pairing::PairingChannel::kDefaultTimeLimitMs, &loop, [&] {
        if (channel) return;
        connectError = Text::tr("no answer");
        loop.exit();
    });
    socket.connectToHostEncrypted(host, port);
    loop.exec();

    if (!session)
        throw Error(Text::tr("Could not reach %1 port %2: %3").arg(host, portText, connectError));
    if (session->state() != PairingSession::State::Paired) {
        socket.abort();
        throw Error(failureText(session->failure(), session->triesLeft()));
    }
    session->storePeer(ctx.db, host, port);
    closeGently(socket);
    printLogLine(pairedText(*session));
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
    if (!show && parsed.values.contains(QStringLiteral("--bind"))) {
        printError(Text::tr("--bind goes with --show-code"));
        return kUsage;
    }
    const QString portText =
        parsed.values.value(QStringLiteral("--port"), QString::number(kDefaultPairingPort));
    if (!show) {
        const QString host = parsed.positionals.first();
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
