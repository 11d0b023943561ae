/*
 * Two event-driven front ends for the pairing exchange, plus the texts it shows the user.
 * PairingHost owns a QSslServer and the PairingCode; each incoming TLS connection gets an Exchange
 * of socket, shower session and channel kept in a list, and a one-second timer ends the wait when
 * the code expires while nobody connects. The first exchange to pair closes the server and aborts
 * the rest; a failed one is reported, and once the code is no longer usable end() closes
 * everything and emits expired(). PairingJoin connects one socket, builds a joiner session once
 * TLS is up, and reports paired() or failed() at most once, guarded by done_.
 */
#include "pairing/PairingHost.h"

#include <QSslServer>
#include <QSslSocket>

#include "pairing/PairingChannel.h"
#include "pairing/PairingTls.h"

namespace karvel::pairing {

namespace {

using Failure = PairingSession::Failure;

// How often the host looks whether the code's three minutes are over while nobody connects.
constexpr int kExpiryCheckMs = 1000;

void closeGently(QSslSocket& socket, int waitMs) {
    // disconnectFromHost lets written data leave before the socket closes; waitForDisconnected
    // then blocks up to waitMs for that.
    socket.disconnectFromHost();
    if (waitMs > 0 && socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(waitMs);
}

}  // namespace

QString pairingFailureText(Failure failure, int triesLeft) {
    switch (failure) {
        case Failure::WrongCode:
            // -1 means the count is not known, so the text leaves it out.
            return triesLeft >= 0
                       ? PairingHost::tr("The code did not match (%1 tries left)").arg(triesLeft)
                       : PairingHost::tr("The code did not match");
        case Failure::CodeExpired:
            return PairingHost::tr("The code expired");
        case Failure::CodeSpent:
            return PairingHost::tr("The code was voided after three wrong tries");
        case Failure::CodeVoid:
            return PairingHost::tr("The code was withdrawn");
        case Failure::Busy:
            return PairingHost::tr("Another computer is pairing with that code right now");
        case Failure::Version:
            return PairingHost::tr(
                "The other computer speaks another version of the pairing exchange");
        case Failure::Protocol:
            return PairingHost::tr("The other computer broke off the pairing exchange");
        case Failure::Closed:
            return PairingHost::tr("The connection ended before the pairing did");
        case Failure::TimedOut:
            return PairingHost::tr("The other computer stopped answering");
        // None falls through to the general text below.
        case Failure::None:
            break;
    }
    return PairingHost::tr("The pairing failed");
}

QString pairedText(const PairingSession& session) {
    return PairingHost::tr("Paired with \"%1\", key %2")
        .arg(session.peerName(), shortFingerprint(session.peerPin()));
}

PairingHost::PairingHost(const Identity& own, const QString& ownName, QObject* parent)
    : QObject(parent), own_(own), ownName_(ownName), server_(new QSslServer(this)) {
    server_->setSslConfiguration(pairingTlsConfiguration(own_, TlsSide::Listening));
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &PairingHost::accept);
    // The code's three minutes end even while nobody connects.
    connect(&expiry_, &QTimer::timeout, this, [this] {
        // Only expiry is handled here; spent and voided codes end through exchangeFinished() and
        // voidCode().
        if (code_.status() == PairingCode::Status::Expired)
            end(pairingFailureText(Failure::CodeExpired, -1));
    });
}

PairingHost::~PairingHost() = default;

bool PairingHost::listen(const QHostAddress& address, quint16 port) {
    if (!server_->listen(address, port)) return false;
    // The expiry timer runs only once the server listens.
    expiry_.start(kExpiryCheckMs);
    return true;
}

QString PairingHost::errorString() const {
    return server_->errorString();
}

quint16 PairingHost::serverPort() const {
    return server_->serverPort();
}

bool PairingHost::isWaiting() const {
    return !ended_ && server_->isListening() && code_.status() == PairingCode::Status::Usable;
}

void PairingHost::voidCode() {
    code_.voidCode();
    // Setting ended_ directly makes a later end() do nothing, so withdrawing the code emits no
    // expired().
    ended_ = true;
    expiry_.stop();
    server_->close();
    abortOthers();
}

void PairingHost::accept() {
    while (server_->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(server_->nextPendingConnection());
        // Skips anything the server hands over that is not a QSslSocket.
        if (!socket) continue;
        if (ended_) {
            // Connections that arrive after the end are dropped at once.
            socket->abort();
            continue;
        }
        // A std::list keeps each Exchange at a fixed address, so the reference captured below
        // stays valid as more are added; the list only grows.
        Exchange& exchange = exchanges_.emplace_back();
        exchange.socket = socket;
        // The session fails as Protocol before any message if the peer presented no certificate.
        exchange.session = PairingSession::shower(code_, own_, socket->peerCertificate(), ownName_);
        exchange.channel = std::make_unique<PairingChannel>(socket, exchange.session.get());
        connect(exchange.channel.get(), &PairingChannel::finished, this,
                [this, &exchange] { exchangeFinished(exchange); });
        // start() may finish the exchange at once and call exchangeFinished() before this loop
        // continues.
        exchange.channel->start();
    }
}

void PairingHost::exchangeFinished(Exchange& exchange) {
    // After the end, exchanges that abortOthers() cut off report nothing.
    if (ended_) return;
    if (exchange.session->state() == PairingSession::State::Paired) {
        paired_ = exchange.session.get();
        // The socket is a QPointer: if it is already gone, the address stays empty.
        if (exchange.socket) pairedAddress_ = exchange.socket->peerAddress().toString();
        ended_ = true;
        expiry_.stop();
        server_->close();
        abortOthers();
        emit paired();
        return;
    }
    // The session released its claim before finished(), so triesLeft() already counts this wrong
    // try, and reads 0 once the code is no longer usable.
    emit failed(pairingFailureText(exchange.session->failure(), code_.triesLeft()));
    if (exchange.socket) exchange.socket->disconnectFromHost();
    // Example: a third wrong try emits failed() with 0 tries left, then expired() with the
    // spent-code text.
    if (code_.status() != PairingCode::Status::Usable) {
        end(code_.status() == PairingCode::Status::Expired
                ? pairingFailureText(Failure::CodeExpired, -1)
                : pairingFailureText(Failure::CodeSpent, -1));
    }
}

void PairingHost::end(const QString& expiredText) {
    if (ended_) return;
    ended_ = true;
    expiry_.stop();
    server_->close();
    abortOthers();
    emit expired(expiredText);
}

void PairingHost::abortOthers() {
    for (Exchange& exchange : exchanges_) {
        // The paired exchange's socket is spared so its last "paired" line can still leave;
        // farewell() closes it.
        if (exchange.socket && exchange.session.get() != paired_) exchange.socket->abort();
    }
}

void PairingHost::storePeer(Database& db) const {
    // Does nothing before an exchange has paired.
    if (paired_) paired_->storePeer(db, pairedAddress_, 0);
}

void PairingHost::farewell(int waitMs) {
    for (Exchange& exchange : exchanges_) {
        if (exchange.socket && exchange.session.get() == paired_)
            closeGently(*exchange.socket, waitMs);
    }
}

PairingJoin::PairingJoin(const Identity& own, const QString& ownName, QObject* parent)
    : QObject(parent), own_(own), ownName_(ownName), socket_(new QSslSocket(this)) {
    socket_->setSslConfiguration(pairingTlsConfiguration(own_, TlsSide::Connecting));
    connect(socket_, &QSslSocket::encrypted, this, [this] {
        if (done_) return;
        // TLS is up, so the exchange's own time limit takes over from the handshake limit.
        handshakeLimit_.stop();
        session_ = PairingSession::joiner(digits_, own_, socket_->peerCertificate(), ownName_);
        channel_ = std::make_unique<PairingChannel>(socket_, session_.get());
        connect(channel_.get(), &PairingChannel::finished, this, [this] {
            if (done_) return;
            if (session_->state() == PairingSession::State::Paired) {
                done_ = true;
                emit paired();
                return;
            }
            // Drops the connection at once; unsent data is discarded.
            socket_->abort();
            fail(pairingFailureText(session_->failure(), session_->triesLeft()));
        });
        channel_->start();
    });
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this] {
        // Once the channel exists, it hears the same socket error through its own connection and
        // the finished() lambda above reports the end.
        if (channel_) return;  // the exchange reports its own end
        fail(
            tr("Could not reach %1 port %2: %3").arg(host_).arg(port_).arg(socket_->errorString()));
    });
    // The exchange has its own time limit; this one covers a listener that never finishes TLS.
    handshakeLimit_.setSingleShot(true);
    connect(&handshakeLimit_, &QTimer::timeout, this, [this] {
        if (channel_) return;
        fail(tr("Could not reach %1 port %2: %3").arg(host_).arg(port_).arg(tr("no answer")));
    });
}

PairingJoin::~PairingJoin() {
    // The channel is destroyed before the session it points to and before the socket, which
    // QObject deletes later as a child; done_ keeps the lambdas from reporting meanwhile.
    done_ = true;
    channel_.reset();
}

void PairingJoin::start(const QString& host, quint16 port, const QString& digits) {
    host_ = host;
    port_ = port;
    digits_ = digits;
    // One limit covers both the TCP connect and the TLS handshake.
    handshakeLimit_.start(PairingChannel::kDefaultTimeLimitMs);
    // When the handshake completes, the encrypted lambda starts the exchange.
    socket_->connectToHostEncrypted(host, port);
}

void PairingJoin::cancel() {
    done_ = true;
    handshakeLimit_.stop();
    // done_ is set before the abort, so any signal the abort raises reports nothing.
    socket_->abort();
}

void PairingJoin::fail(const QString& text) {
    if (done_) return;
    done_ = true;
    handshakeLimit_.stop();
    emit failed(text);
}

void PairingJoin::storePeer(Database& db) const {
    // Does nothing unless the exchange paired, since the session would throw otherwise.
    if (session_ && session_->state() == PairingSession::State::Paired)
        session_->storePeer(db, host_, port_);
}

void PairingJoin::farewell(int waitMs) {
    closeGently(*socket_, waitMs);
}

}  // namespace karvel::pairing
