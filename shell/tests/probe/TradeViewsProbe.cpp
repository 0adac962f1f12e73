#include "TradeViewsProbe.h"

#include <cstdio>
#include <sstream>

#include <korvane/VornLib.h>

#include "LinkProbe.h"
#include "PluginEntryPoint.h"
#include "ProbeInput.h"

namespace {

void (*g_tvSay)(const std::string&) = nullptr;

void TvSay(const std::string& line) {
  if (g_tvSay != nullptr) g_tvSay(line);
}

// The own form of order list `slot` as the chain build puts it (1000 x 1120
// DIPs at 100 + 30 slot, 20 + 30 slot), among the shown windows.
VLForm* OrderListForm(int slot) {
  for (platform::window::Window* w : platform::window::AllWindows()) {
    VLForm* form = w->IsVisible() ? VL_FormOfWindow(w) : nullptr;
    if (form == nullptr) continue;
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    form->GetPos(x, y);
    form->GetSize(width, height);
    if (width == 1000 && height == 1120 && x == 100 + 30 * slot && y == 20 + 30 * slot) return form;
  }
  return nullptr;
}

// A right click at the middle of a row's contract cell of order list
// `slot`, injected as the platform layer gives it: "tv rclicked", "tv
// rclick hidden" when the row is not shown, "tv rclick none".
void RightClickOrderRow(int slot, int row, int (*drive)(const char*, char*, int)) {
  char text[256] = {};
  const std::string spot = "orderspot " + std::to_string(slot) + " " + std::to_string(row);
  int x = 0, y = 0;
  if (drive == nullptr || drive(spot.c_str(), text, sizeof text) < 0) return TvSay("tv rclick none");
  if (std::sscanf(text, "spot %d %d", &x, &y) != 2) return TvSay("tv rclick hidden");
  VLForm* form = OrderListForm(slot);
  if (form == nullptr) return TvSay("tv rclick none");
  InjectClickOf(form, x, y, 2);
  TvSay("tv rclicked");
}

// A click of `button` at the spot the chain build answers `spotCommand`
// with ("spot <form in hex> <x> <y>"): `done`, else "tv <verb> <answer>".
void ClickAtSpot(const std::string& verb, const std::string& spotCommand, int button, const std::string& done,
                 int (*drive)(const char*, char*, int)) {
  char text[256] = {};
  if (drive == nullptr || drive(spotCommand.c_str(), text, sizeof text) < 0) return TvSay("tv " + verb + " none");
  unsigned long long address = 0;
  int x = 0, y = 0;
  if (std::sscanf(text, "spot %llx %d %d", &address, &x, &y) != 3) return TvSay("tv " + verb + " " + text);
  InjectClickOf(reinterpret_cast<VLForm*>(static_cast<std::uintptr_t>(address)), x, y, button);
  TvSay(done);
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
  if (verb == "rclick") {
    int slot = -1, row = 0;
    in >> slot >> row;
    RightClickOrderRow(slot, row, drive);
    return true;
  }
  // "tv hrclick <hold slot> <contract>": a right click on the contract's
  // row of a position list: "tv hrclicked". "tv hpick <hold slot> <command
  // id>": a click on that command of its open context menu: "tv hpicked"
  // ("tv hpick hidden" while the menu is not shown, "disabled", "none").
  if (verb == "hrclick" || verb == "hpick") {
    std::string slot, what;
    in >> slot >> what;
    if (verb == "hrclick") ClickAtSpot(verb, "holdspot " + slot + " " + what, 2, "tv hrclicked", drive);
    else ClickAtSpot(verb, "holdmenuspot " + slot + " " + what, 1, "tv hpicked", drive);
    return true;
  }
  char text[4096] = {};
  const bool done = drive != nullptr && drive(line.substr(3).c_str(), text, sizeof text) >= 0;
  TvSay(std::string("tv ") + (done ? text : "none"));
  return true;
}
