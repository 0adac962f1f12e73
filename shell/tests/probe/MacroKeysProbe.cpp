// "mk count <kind>": IQuickData's count of that kind ("mk count <n>"; "mk
// count none" without MacroKeys).
// "mk search <text>": SearchMacros of the UTF-8 text, "mk search <n>
// <first>" with the first hit's ContractId, else its Key.
// "mk box": the search box found in the main form's control tree (a control
// 120 wide holding an edit; the status bar gives it the bar's height), "mk box <x> <y> <w> <h>" in DIPs of the form, or
// "mk box none".
// "mk type <text>": a click on the box's edit, the text typed and Enter, as
// the keyboard gives them ("mk type sent", or "mk type none").
#include "MacroKeysProbe.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <korvane/DataContainer.h>
#include <korvane/MacroKeysApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCEdit.h>

#include "ProbeInput.h"

namespace {

TModuleLoaderApi* g_loader = nullptr;
VLForm* g_form = nullptr;
void (*g_say)(const std::string&) = nullptr;

void Say(const std::string& line) {
  if (g_say != nullptr) g_say(line);
}

korvane::IQuickData* Macros() {
  return g_loader != nullptr ? static_cast<korvane::IQuickData*>(
                                   g_loader->CreatePluginApi(korvane::kMacroKeysName, korvane::kMacroKeysVersion))
                             : nullptr;
}

VLCtrl* FindBox(VLCtrl* ctrl) {
  VLCtrl* kids[32];
  const int n = ctrl->GetChildCtrls(kids, 32);
  float w = 0, h = 0;
  ctrl->GetSize(w, h);
  if (w == 120 && h > 0 && n >= 1 && dynamic_cast<VCEdit*>(kids[0]) != nullptr) return ctrl;
  for (int i = 0; i < n; ++i)
    if (VLCtrl* found = FindBox(kids[i])) return found;
  return nullptr;
}

}  // namespace

void MacroKeysProbeAttach(TModuleLoaderApi* loader, VLForm* mainForm, void (*say)(const std::string&)) {
  g_loader = loader;
  g_form = mainForm;
  g_say = say;
}

bool MacroKeysProbeRun(const std::string& line) {
  if (line.rfind("mk ", 0) != 0) return false;
  const std::string rest = line.substr(3);
  const std::string cmd = rest.substr(0, rest.find(' '));
  const std::string arg = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
  if (cmd == "count") {
    korvane::IQuickData* macros = Macros();
    Say("mk count " + (macros ? std::to_string(macros->GetMacroCount(std::atoi(arg.c_str()))) : std::string("none")));
  } else if (cmd == "search") {
    korvane::IQuickData* macros = Macros();
    korvane::TContainer hits;
    if (macros != nullptr) macros->SearchMacros(arg.c_str(), &hits);
    std::string first = "-";
    if (hits.Count() > 0) {
      const auto& r = hits.Get<korvane::TMacroRecord>(0);
      first = r.ContractId[0] ? std::string(r.ContractId) : std::string(r.Key);
    }
    Say("mk search " + std::to_string(hits.Count()) + " " + first);
  } else if (cmd == "box" || cmd == "type") {
    VLCtrl* box = g_form != nullptr ? FindBox(g_form->GetInline()) : nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    if (box == nullptr || !box->IsVisible() || !box->GetFormPos(x, y)) {
      Say("mk " + cmd + " none");
      return true;
    }
    box->GetSize(w, h);
    if (cmd == "box") {
      Say("mk box " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(w)) + " " +
          std::to_string(int(h)));
      return true;
    }
    using Kind = platform::window::InputEvent::Kind;
    const int cx = int(x + w / 2), cy = int(y + h / 2);
    InjectInput(g_form, Kind::MouseMove, cx, cy);
    InjectInput(g_form, Kind::MouseDown, cx, cy);
    InjectInput(g_form, Kind::MouseUp, cx, cy);
    InjectInput(g_form, Kind::Text, cx, cy, 0, arg);
    InjectInput(g_form, Kind::KeyDown, cx, cy, 13);
    InjectInput(g_form, Kind::KeyUp, cx, cy, 13);
    Say("mk type sent");
  } else {
    Say("mk unknown " + rest);
  }
  return true;
}
