// The debugger output of the strategy programs: the pipe ends' failure
// texts, StrategyHost's start-up failures and QuantLink's short traces. On
// Linux a line on stderr, written only while KORVANE_DEBUG_OUTPUT is "1".
#pragma once

namespace korvane::quant {

bool DebugOutputEnabled();
// printf-style; a line feed is added when the text has none.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvane::quant
