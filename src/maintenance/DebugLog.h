#pragma once

#include <QString>
#include <functional>

#include "platform/LogSink.h"

namespace karvel {

// Appends one line as the new last line of a log view.
using AppendLine = std::function<void(const QString& line)>;

// The debug log rule: the line is appended unchanged exactly when debug is true. Callers pass the
// state of the debug switch, or true for the lines that always show; never a secret.
void Send2Memo(const AppendLine& memo, const QString& line, bool debug);

// A sink for the lower layers that writes to one log view: Always lines in any case, Debug lines
// while debugSwitch() says the switch is on (read when the line arrives).
LogSink memoSink(AppendLine memo, std::function<bool()> debugSwitch);

}  // namespace karvel
