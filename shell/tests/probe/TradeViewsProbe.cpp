#include "TradeViewsProbe.h"

#include <sstream>

#include "LinkProbe.h"
#include "PluginEntryPoint.h"

namespace {

void (*g_tvSay)(const std::string&) = nullptr;

void TvSay(const std::string& line) {
  if (g_tvSay != nullptr) g_tvSay(line);
}

}  // namespace

void TradeViewsProbeAttach(void (*say)(const std::string&)) { g_tvSay = say; }

bool TradeViewsProbeRun(const std::string& line) {
  if (line.rfind("tv ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb, user, sign;
  in >> verb;
  if (verb == "insert") {
    using Insert = void (*)(const void*);
    auto insert = reinterpret_cast<Insert>(LoadedLibraryEntryPoint("TradeViews.so", "TradeViewsChainInsert"));
    in >> user >> sign;
    const korvane::TOrderInsertReq order = ProbeOrder(user, sign, in);
    if (insert != nullptr) insert(&order);
    TvSay(insert != nullptr ? "tv sent" : "tv none");
    return true;
  }
  using Drive = int (*)(const char*, char*, int);
  auto drive = reinterpret_cast<Drive>(LoadedLibraryEntryPoint("TradeViews.so", "TradeViewsChainDrive"));
  char text[4096] = {};
  const bool done = drive != nullptr && drive(line.substr(3).c_str(), text, sizeof text) >= 0;
  TvSay(std::string("tv ") + (done ? text : "none"));
  return true;
}
