// QuoteBoard's log: log/QuoteBoard.log in the installation (the program's
// folder), one "[time] text" line per call, appended and closed at once;
// stderr while no folder is known.
#pragma once

namespace quoteboard {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs only the first time a key is seen (keys are static texts).
void LogOnce(const char* key, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace quoteboard
