// The test build's read-out and control entry point (AutoOrderChain, never
// the shipped plug-in): the probe's "ao" commands reach the plug-in object
// and its window slots through it. UI thread (the probe's poller).
//
// Commands, answers:
//   "rights"                  "rights <hex>"
//   "slots"                   the filled slots' names ("-" for blanks), comma-separated
//   "contract"                "contract <the current contract>"
//   "show <slot>", "hide <slot>"   "shown <0|1>"; -1 for an empty slot
//   "title <slot>"            "title <the form's caption, UTF-8>"
//   "op end"                  "end <EndLineDrawing>"
//   "op line"                 ToggleLineOrderWin: "line"
//   "op condition"            ShowConditionOrderWin: "condition"
//   "op setcontract <id>"     "setcontract"
//   "op legs"                 "legs <GetOptionLegCount>"
//   "op alert <contract> <price>"   "alert <AddPriceAlert 0|1>"
//   "op spread"               "spread <ShowSpreadConfigWin(null, 0)>"
//   "command <id>"            "command <handled 0|1>"
#include <cstring>
#include <sstream>
#include <string>

#include "AutoOrder.h"
#include "Commands.h"
#include "Globals.h"
#include "Texts.h"
#include "WindowSlots.h"
#include "korvane/PluginApi.h"
#include "korvane/VornLib.h"

namespace {

using namespace autoorder;

std::string Dashed(const char* name) {
  std::string s = name;
  for (char& c : s)
    if (c == ' ') c = '-';
  return s;
}

bool SlotNamed(const std::string& name, Window& out) {
  for (int k = 0; k < int(Window::kSlotCount); ++k) {
    if (Dashed(WindowName(Window(k))) == name) {
      out = Window(k);
      return true;
    }
  }
  return false;
}

int Answer(const std::string& text, char* out, int size) {
  std::strncpy(out, text.c_str(), std::size_t(size) - 1);
  out[size - 1] = 0;
  return 0;
}

}  // namespace

KORVANE_EXPORT int AutoOrderChainDrive(const char* command, char* out, int size) {
  if (out == nullptr || size <= 0) return -1;
  std::istringstream in(command != nullptr ? command : "");
  std::string verb, name;
  in >> verb;
  AutoOrder& ao = TheAutoOrder();
  if (verb == "rights") {
    std::ostringstream s;
    s << "rights " << std::hex << Rights();
    return Answer(s.str(), out, size);
  }
  if (verb == "slots") {
    std::string list;
    for (int k = 0; k < int(Window::kSlotCount); ++k) {
      if (SlotOf(Window(k)) == nullptr) continue;
      if (!list.empty()) list += ",";
      list += Dashed(WindowName(Window(k)));
    }
    return Answer("slots " + list, out, size);
  }
  if (verb == "contract") return Answer("contract " + ao.CurrentContract(), out, size);
  if (verb == "show" || verb == "hide" || verb == "title") {
    in >> name;
    Window kind;
    if (!SlotNamed(name, kind)) return -1;
    WindowRole* window = SlotOf(kind);
    if (window == nullptr) return -1;
    VLForm* form = window->Form();
    if (verb == "title") {
      wchar_t caption[256] = {};
      if (form != nullptr) form->GetCaption(caption, 256);
      return Answer("title " + WStringToUtf8(caption), out, size);
    }
    if (verb == "show" && form != nullptr) form->Show();
    if (verb == "hide") window->Hide();
    return Answer(std::string("shown ") + (window->IsShown() ? "1" : "0"), out, size);
  }
  if (verb == "command") {
    int id = 0;
    in >> id;
    return Answer("command " + std::to_string(CommandCallback(id, nullptr, 0, 0) ? 1 : 0), out, size);
  }
  if (verb == "op") {
    std::string op;
    in >> op;
    if (op == "end") return Answer("end " + std::to_string(ao.EndLineDrawing()), out, size);
    if (op == "line") return ao.ToggleLineOrderWin(), Answer("line", out, size);
    if (op == "condition") return ao.ShowConditionOrderWin(), Answer("condition", out, size);
    if (op == "setcontract") {
      std::string id;
      in >> id;
      ao.SetCurrentContract(id.c_str());
      return Answer("setcontract", out, size);
    }
    if (op == "legs") return Answer("legs " + std::to_string(ao.GetOptionLegCount()), out, size);
    if (op == "alert") {
      std::string contract;
      double price = 0;
      in >> contract >> price;
      return Answer("alert " + std::to_string(ao.AddPriceAlert(contract.c_str(), price, price, nullptr) ? 1 : 0), out,
                    size);
    }
    if (op == "spread") return Answer("spread " + std::to_string(ao.ShowSpreadConfigWin(nullptr, 0)), out, size);
  }
  return -1;
}
