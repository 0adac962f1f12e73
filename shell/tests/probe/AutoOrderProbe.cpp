/*
 * Hands whatever follows the "ao " prefix to a function looked up again for each command, and
 * reports through the callback set at attach.
 */
#include "AutoOrderProbe.h"

#include "PluginEntryPoint.h"

namespace {

void (*g_aoSay)(const std::string&) = nullptr;

}  // namespace

void AutoOrderProbeAttach(void (*say)(const std::string&)) { g_aoSay = say; }

bool AutoOrderProbeRun(const std::string& line) {
  if (line.rfind("ao ", 0) != 0) return false;
  using Drive = int (*)(const char*, char*, int);
  auto drive = reinterpret_cast<Drive>(LoadedLibraryEntryPoint("AutoOrder.so", "AutoOrderChainDrive"));
  char text[4096] = {};
  // A negative result counts as refusal, so text is dropped for "none".
  const bool done = drive != nullptr && drive(line.substr(3).c_str(), text, sizeof text) >= 0;
  if (g_aoSay != nullptr) g_aoSay(std::string("ao ") + (done ? text : "none"));
  return true;
}
