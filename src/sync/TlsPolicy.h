#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <functional>

#include "platform/Error.h"

namespace karvel::sync {

// How one side of a sync connection speaks TLS and whom it accepts. The sync code knows nothing
// of who is trusted: it runs the handshake with the configuration and hands the certificate the
// other side presented to the verdict before any line is read or written. The configuration must
// not make Qt's own chain check reject a self-signed certificate (QueryPeer or VerifyNone): the
// verdict is the check.
struct TlsPolicy {
    QSslConfiguration configuration;
    // Empty when the presented certificate (null when none came) is accepted, else the refusal
    // text for the user and the log.
    std::function<QString(const QSslCertificate& presented)> verdict;
};

// The other side presented a key the policy refused; nothing was sent over that connection.
class KeyRefused : public Error {
  public:
    using Error::Error;
};

}  // namespace karvel::sync
