/*
 * Formats printf-style messages and appends them to the plug-in's log, holding one lock from the
 * duplicate check to the write.
 */
#include "BoardLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "BoardContext.h"
#include "PluginLogFile.h"

namespace quoteboard {
namespace {

std::mutex g_logLock;  // serialises lines; guards g_seen
std::set<std::string> g_seen;

void Write(const char* format, va_list args) {
  // A longer message is cut to 2047 characters, as vsnprintf keeps the last place for the
  // terminator.
  char text[2048];
  std::vsnprintf(text, sizeof(text), format, args);
  korvane::common::AppendLogLine(ProgramFolder(), "QuoteBoard", text);
}

}  // namespace

void Log(const char* format, ...) {
  std::lock_guard<std::mutex> guard(g_logLock);
  va_list args;
  va_start(args, format);
  Write(format, args);
  va_end(args);
}

void LogOnce(const char* key, const char* format, ...) {
  std::lock_guard<std::mutex> guard(g_logLock);
  // insert gives false in second for a key already present.
  if (!g_seen.insert(key).second) return;
  va_list args;
  va_start(args, format);
  Write(format, args);
  va_end(args);
}

}  // namespace quoteboard
