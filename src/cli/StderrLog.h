#pragma once

#include <memory>
#include <mutex>

#include "cli/CliContext.h"
#include "platform/LogSink.h"

namespace karvel::cli {

// A log sink for commands whose lines come from several threads at once: each line reaches
// standard error whole. Debug lines only with the debug switch.
inline LogSink threadSafeStderrLog(bool debug) {
    auto mutex = std::make_shared<std::mutex>();
    return [debug, mutex](const QString& line, LogLevel level) {
        if (level == LogLevel::Debug && !debug) return;
        std::lock_guard guard(*mutex);
        printLogLine(line);
    };
}

}  // namespace karvel::cli
