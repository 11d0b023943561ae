#pragma once

#include <QString>

namespace karvel {

// A new record identity: 38 characters, braces around 8-4-4-4-12 upper-case hexadecimal digits,
// from a random (version 4) GUID.
QString NewGuid();

}  // namespace karvel
