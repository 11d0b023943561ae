#pragma once

#include <QSslConfiguration>

#include "pairing/Identity.h"

namespace karvel::pairing {

// The TLS set-up of a pairing connection: TLS 1.3 only, this vault's certificate and key, and
// trust in nobody yet. The listening side asks for the other's certificate without judging it
// (QueryPeer) so that both public keys are known; the connecting side does not check the
// listener's (VerifyNone). What makes the channel trustworthy is the exchange that follows,
// which binds the code to both public keys as each side saw them.
enum class TlsSide { Listening, Connecting };
QSslConfiguration pairingTlsConfiguration(const Identity& own, TlsSide side);

}  // namespace karvel::pairing
