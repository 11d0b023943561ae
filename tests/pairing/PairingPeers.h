#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <memory>

#include "pairing/Identity.h"
#include "pairing/PairingChannel.h"
#include "pairing/PairingCode.h"
#include "pairing/PairingSession.h"
#include "pairing/PairingTls.h"

namespace karvel::test {

using pairing::Identity;
using pairing::PairingChannel;
using pairing::PairingCode;
using pairing::PairingSession;
using pairing::pairingTlsConfiguration;
using pairing::TlsSide;

inline const QHostAddress kPairingHome(QStringLiteral("127.0.0.1"));

// The computer that shows the code: a pairing listener on 127.0.0.1 for one connection.
struct Shower {
    Shower(const Identity& own, PairingCode& code) : identity(own), code(code) {
        server.setSslConfiguration(pairingTlsConfiguration(own, TlsSide::Listening));
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this] {
            socket = qobject_cast<QSslSocket*>(server.nextPendingConnection());
            peerSeen = socket->peerCertificate();
            protocol = socket->sessionProtocol();
            session =
                PairingSession::shower(this->code, identity, peerSeen, QStringLiteral("home"));
            channel = std::make_unique<PairingChannel>(socket, session.get());
            channel->setTimeLimit(timeLimitMs);
            QObject::connect(channel.get(), &PairingChannel::finished, socket,
                             &QAbstractSocket::disconnectFromHost);
            channel->start();
        });
    }
    bool listen() { return server.listen(kPairingHome, 0); }
    bool done() const { return channel && channel->isFinished(); }

    const Identity& identity;
    PairingCode& code;
    int timeLimitMs = PairingChannel::kDefaultTimeLimitMs;
    QSslServer server;
    QPointer<QSslSocket> socket;
    QSslCertificate peerSeen;
    QSsl::SslProtocol protocol = QSsl::UnknownProtocol;
    std::unique_ptr<PairingSession> session;
    std::unique_ptr<PairingChannel> channel;
};

// The computer that types it.
struct Joiner {
    Joiner(const Identity& own, const QString& digits) : identity(own), digits(digits) {
        socket.setSslConfiguration(pairingTlsConfiguration(own, TlsSide::Connecting));
        QObject::connect(&socket, &QSslSocket::encrypted, &socket, [this] {
            protocol = socket.sessionProtocol();
            session = PairingSession::joiner(this->digits, identity, socket.peerCertificate(),
                                             QStringLiteral("office"));
            channel = std::make_unique<PairingChannel>(&socket, session.get());
            channel->start();
        });
    }
    void connectTo(const QHostAddress& host, quint16 port) {
        socket.connectToHostEncrypted(host.toString(), port);
    }
    bool done() const { return channel && channel->isFinished(); }

    const Identity& identity;
    QString digits;
    QSslSocket socket;
    QSsl::SslProtocol protocol = QSsl::UnknownProtocol;
    std::unique_ptr<PairingSession> session;
    std::unique_ptr<PairingChannel> channel;
};

}  // namespace karvel::test
