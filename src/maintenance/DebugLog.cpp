/*
 * Sends log lines to one log view: Send2Memo appends only when its flag is true, and memoSink's
 * lambda sets that flag per line from the level and the switch's current state.
 */
#include "maintenance/DebugLog.h"

namespace karvel {

void Send2Memo(const AppendLine& memo, const QString& line, bool debug) {
    if (debug && memo) memo(line);
}

LogSink memoSink(AppendLine memo, std::function<bool()> debugSwitch) {
    return [memo = std::move(memo), debugSwitch = std::move(debugSwitch)](const QString& line,
                                                                          LogLevel level) {
        const bool show = level == LogLevel::Always || (debugSwitch && debugSwitch());
        Send2Memo(memo, line, show);
    };
}

}  // namespace karvel
