#pragma once

#include <QString>

namespace karvel {

// Hands an address to the system's default handler.
class tUrlOpen {
  public:
    // Throws Error when the address is not a valid URL or no handler takes it.
    static void Open(const QString& URL);
};

}  // namespace karvel
