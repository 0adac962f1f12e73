// "qb plates": the plate classes QuoteBoard's factory gives ("qb plates
// <count> <id,id,...>"); "qb block5 <n>": block 5 with its Enter operation
// (byte 3) set to n, handed to ClientLink ("qb block5 <result>");
// "qb glyph <id>": a tool-bar button of bar 0 with drawing tool 0's glyph
// ("qb glyph <result>").
#include "QuoteBoardProbe.h"

#include <cstring>
#include <sstream>

#include <korvane/ClientLinkApi.h>
#include <korvane/FuncPanelsApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteBoardApi.h>

namespace {

TModuleLoaderApi* g_loader = nullptr;
void (*g_say)(const std::string&) = nullptr;

void Say(const std::string& line) {
  if (g_say) g_say(line);
}

}  // namespace

void QuoteBoardProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_loader = loader;
  g_say = say;
}

bool QuoteBoardProbeRun(const std::string& line) {
  if (line.rfind("qb ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb;
  in >> verb;
  if (verb == "plates") {
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader ? g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion) : nullptr);
    if (!board) {
      Say("qb plates none");
      return true;
    }
    const int count = board->GetPlateCount();
    std::int32_t ids[32] = {};
    board->GetPlateIds(ids, 32);
    std::string list;
    for (int i = 0; i < count && i < 32; ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    Say("qb plates " + std::to_string(count) + " " + list);
  } else if (verb == "block5") {
    int enter = 0;
    in >> enter;
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    unsigned char block[154] = {};
    if (link) link->GetConfigBlock(5, block);
    block[3] = static_cast<unsigned char>(enter);
    Say("qb block5 " + std::to_string(link ? link->SetConfigBlock(5, block) : -9));
  } else if (verb == "glyph") {
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    const bool added = shell && shell->AddToolbarCommand(korvane::kMainToolbar, korvane::kDrawToolFirstCommand,
                                                         L"Tool", wchar_t(59043), "DrawTools", "0", nullptr);
    Say(std::string("qb glyph ") + (added ? "1" : "0"));
  } else {
    Say("qb unknown " + verb);
  }
  return true;
}
