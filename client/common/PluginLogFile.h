// A client plug-in's own log file, log/<name>.log beside the program: each
// line stamped with the local time and written at once (appended and
// closed), so that a line can be read while the program runs. Without a
// folder the line goes to stderr. Callers serialise their lines.
#pragma once
#include <string>

namespace korvane::common {

void AppendLogLine(const std::string& programFolder, const char* name, const char* text);

}  // namespace korvane::common
