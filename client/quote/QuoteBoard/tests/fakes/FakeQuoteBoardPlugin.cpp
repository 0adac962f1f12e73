// The scriptable QuoteBoard fake as a client plug-in: installed as
// plugins/QuoteBoard/QuoteBoard.so in a test installation, it answers the
// factory for the other plug-ins of a real client program. One fake serves
// the process. Its script is <installation>/config/QuoteBoard/FakeQuoteBoard.txt,
// one item a line: "plates <id>,<id>,..." (the plate classes), "row <key>"
// (a row of every new grid, by key text). When the plug-in ends, every facade
// call, one a line, goes to <installation>/log/FakeQuoteBoard.calls.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "FakeQuoteBoard.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"

namespace {

// Ended with the program, after every control tree that holds its grids
// and panels has ended.
fakes::FakeQuoteBoard& Board() {
  static fakes::FakeQuoteBoard board;
  return board;
}

void ReadScript(const std::string& path, fakes::FakeQuoteBoard& board) {
  std::ifstream in(path);
  bool platesGiven = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "plates") {
      if (!platesGiven) board.plateIds.clear();
      platesGiven = true;
      std::string list;
      words >> list;
      std::istringstream ids(list);
      for (std::string id; std::getline(ids, id, ',');)
        if (!id.empty()) board.plateIds.push_back(std::atoi(id.c_str()));
    } else if (verb == "row") {
      std::string key;
      words >> key;
      if (!key.empty()) board.rows.push_back({nullptr, key});
    }
  }
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) {
  ReadScript(platform::ExecutableFolder() + "/config/QuoteBoard/FakeQuoteBoard.txt", Board());
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::IQuoteBoardFactoryApi*>(&Board());
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  std::ofstream out(platform::ExecutableFolder() + "/log/FakeQuoteBoard.calls", std::ios::trunc);
  for (const std::string& call : Board().calls) out << call << "\n";
  return 0;
}
