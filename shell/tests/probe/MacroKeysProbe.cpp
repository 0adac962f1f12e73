// "mk count <kind>": IQuickData's count of that kind ("mk count <n>"; "mk
// count none" without MacroKeys).
// "mk search <text>": SearchMacros of the UTF-8 text, "mk search <n>
// <first>" with the first hit's ContractId, else its Key.
// "mk box": the search box found in the main form's control tree (a control
// 120 wide holding an edit; the status bar gives it the bar's height), "mk box <x> <y> <w> <h>" in DIPs of the form, or
// "mk box none".
// "mk type <text>": a click on the box's edit, the text typed and Enter, as
// the keyboard gives them ("mk type sent", or "mk type none").
// "mk period": FuncPanels' custom-period dialog shown modal ("mk period
// open"; the probe's commands go on inside its loop, "mk period closed"
// follows its close). "mk periodadd <count>": the count typed into its edit
// and its Add button clicked, the minutes unit being the one chosen at
// start ("mk periodadd sent"). "mk periodclose": a click on its close mark.
// "mk keyboard": whether the main window has the keyboard ("mk keyboard
// main", else "mk keyboard elsewhere"): a window that closes gives it back
// a moment later, and keys typed before go elsewhere.
#include "MacroKeysProbe.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <korvane/DataContainer.h>
#include <korvane/FuncPanelsApi.h>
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

VLForm* g_period = nullptr;  // the custom-period dialog while it is shown

void Click(VLForm* form, int x, int y) {
  using Kind = platform::window::InputEvent::Kind;
  for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y);
}

void Press(VLForm* form, unsigned vkey) {
  InjectInput(form, platform::window::InputEvent::Kind::KeyDown, 0, 0, vkey);
  InjectInput(form, platform::window::InputEvent::Kind::KeyUp, 0, 0, vkey);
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
  } else if (cmd == "keyboard") {
    const bool main = g_form != nullptr && platform::window::GetFocusWindow() == g_form->GetHwnd();
    Say(std::string("mk keyboard ") + (main ? "main" : "elsewhere"));
  } else if (cmd == "period") {
    auto* factory = g_loader != nullptr ? static_cast<korvane::IFuncFactory*>(g_loader->CreatePluginApi(
                                              korvane::kFuncPanelsName, korvane::kFuncPanelsVersion))
                                        : nullptr;
    korvane::ICustomPeriod* dialog = factory != nullptr ? factory->GetCustomPeriodDlg(g_form) : nullptr;
    g_period = dynamic_cast<VLForm*>(dialog);
    if (g_period == nullptr) {
      Say("mk period none");
      return true;
    }
    Say("mk period open");
    dialog->ShowModal();  // the probe's commands go on inside its loop
    g_period = nullptr;
    Say("mk period closed");
  } else if (cmd == "periodadd" || cmd == "periodclose") {
    if (g_period == nullptr) {
      Say("mk " + cmd + " none");
      return true;
    }
    // The dialog's body starts at (1, 30): the count edit at (232, 38), 210
    // x 28, the Add button at (232, 150), 210 x 28; the close mark 30 wide
    // at the title bar's right end.
    if (cmd == "periodclose") {
      unsigned w = 0, h = 0;
      g_period->GetSize(w, h);
      Click(g_period, int(w) - 20, 15);
    } else {
      Click(g_period, 1 + 232 + 60, 30 + 38 + 14);
      Press(g_period, 0x23);  // End
      for (int i = 0; i < 4; ++i) Press(g_period, 0x08);
      InjectInput(g_period, platform::window::InputEvent::Kind::Text, 0, 0, 0, arg);
      Click(g_period, 1 + 232 + 105, 30 + 150 + 14);
    }
    Say("mk " + cmd + " sent");
  } else {
    Say("mk unknown " + rest);
  }
  return true;
}
