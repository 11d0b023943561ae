/*
 * Holds a list of IPv4 blocks: parseBlock turns user text into a block, add appends it, and allows
 * admits a peer that lies inside any block.
 */
#include "sync/AddressFilter.h"

#include <QRegularExpression>

#include "sync/Discovery.h"

namespace karvel::sync {

AddressFilter AddressFilter::loopback() {
    AddressFilter filter;
    filter.add({QHostAddress(QStringLiteral("127.0.0.0")), 8});
    return filter;
}

std::optional<QPair<QHostAddress, int>> AddressFilter::parseBlock(const QString& text) {
    static const QRegularExpression shape(QStringLiteral("^([0-9.]+)(?:/([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch() || !IsValidIPv4(match.captured(1))) return std::nullopt;
    const int prefix = match.captured(2).isEmpty() ? 32 : match.captured(2).toInt();
    if (prefix > 32) return std::nullopt;
    return QPair<QHostAddress, int>(QHostAddress(match.captured(1)), prefix);
}

bool AddressFilter::allows(const QHostAddress& peer) const {
    // A peer of a dual-stack socket may come as an IPv4-mapped IPv6 address.
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    // IPv6 peers other than IPv4-mapped ones are refused, whatever the blocks are.
    if (!isV4) return false;
    const QHostAddress address(v4);
    for (const auto& block : blocks_) {
        if (address.isInSubnet(block.first, block.second)) return true;
    }
    return false;
}

}  // namespace karvel::sync
