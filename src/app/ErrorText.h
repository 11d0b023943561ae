#pragma once

#include <QString>
#include <exception>

#include "platform/Error.h"

namespace karvel {

// The text a failure handler shows: the message of our own failures, else what the library said.
inline QString errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace karvel
