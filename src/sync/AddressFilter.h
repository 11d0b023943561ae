#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace karvel::sync {

// The remote addresses a server answers: IPv4 addresses and CIDR blocks.
class AddressFilter {
  public:
    // Loopback only (127.0.0.0/8): other local users, never other hosts.
    static AddressFilter loopback();

    // "192.168.1.23" or "192.168.1.0/24"; nothing for any other text (IPv6, host names, a
    // prefix over 32, stray characters).
    static std::optional<QPair<QHostAddress, int>> parseBlock(const QString& text);

    void add(const QPair<QHostAddress, int>& block) { blocks_.append(block); }
    bool allows(const QHostAddress& peer) const;

  private:
    QList<QPair<QHostAddress, int>> blocks_;
};

}  // namespace karvel::sync
