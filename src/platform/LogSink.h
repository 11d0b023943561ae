#pragma once

#include <QString>
#include <functional>

namespace karvel {

// Debug lines appear only while the user has the debug switch on; Always lines appear in any case.
enum class LogLevel { Debug, Always };

// Lower layers report their log lines through this callback and never touch a log view.
using LogSink = std::function<void(const QString& line, LogLevel level)>;

inline void logLine(const LogSink& sink, const QString& line, LogLevel level = LogLevel::Debug) {
    if (sink) sink(line, level);
}

}  // namespace karvel
