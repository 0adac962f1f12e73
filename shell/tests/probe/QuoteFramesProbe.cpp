#include "QuoteFramesProbe.h"

#include <cstring>
#include <sstream>

#include <korvane/ClientLinkRefData.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>

#include "FormPicture.h"
#include "PluginEntryPoint.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_loader = nullptr;
void (*g_say)(const std::string&) = nullptr;

void Say(const std::string& line) {
  if (g_say) g_say(line);
}

korvane::IMainShellApi* Shell() {
  return g_loader ? static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                  : nullptr;
}

struct Parts {
  korvane::QGridCtrlApi* grid = nullptr;
  korvane::QPanelCtrlApi* panel = nullptr;
  korvane::QChartCtrlApi* chart = nullptr;
};

// The quote frame's grid, panel and chart; all null without a quote frame.
Parts FrameParts() {
  using Fn = int (*)(korvane::QGridCtrlApi**, korvane::QPanelCtrlApi**, korvane::QChartCtrlApi**);
  auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteFrames.so", "QuoteFramesQuoteParts"));
  Parts parts;
  if (fn != nullptr) fn(&parts.grid, &parts.panel, &parts.chart);
  return parts;
}

// The parts of a frame of another class (QuoteFramesFrameParts); false
// when that frame does not live.
bool OtherFrameParts(const std::string& className, int index, Parts& parts) {
  using Fn = int (*)(const char*, int, korvane::QGridCtrlApi**, korvane::QPanelCtrlApi**, korvane::QChartCtrlApi**);
  auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteFrames.so", "QuoteFramesFrameParts"));
  return fn != nullptr && fn(className.c_str(), index, &parts.grid, &parts.panel, &parts.chart) == 1;
}

std::string FrameState() {
  using Fn = int (*)(char*, int);
  auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteFrames.so", "QuoteFramesQuoteState"));
  char text[1024] = {};
  return fn != nullptr && fn(text, sizeof text) >= 0 ? std::string(text) : "none";
}

// A QuoteBoard read-out of a grid the frame made ("none" without one).
std::string GridReadout(korvane::QGridCtrlApi* grid, const char* name) {
  using Fn = int (*)(korvane::QGridCtrlApi*, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(grid, name));
  std::string text(65536, '\0');
  if (fn == nullptr || fn(grid, text.data(), static_cast<int>(text.size())) < 0) return "none";
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The grid's rows in order, without the sort answer QuoteBoard adds.
std::string FrameRows(korvane::QGridCtrlApi* grid) {
  const std::string text = GridReadout(grid, "QuoteBoardGridRows");
  return text.substr(0, text.find(' '));
}

// The selected row: its contract, else its key text.
std::string SelectedRow(korvane::QGridCtrlApi* grid) {
  const korvane::TContractEntry* c = grid ? grid->GetSelectedContract() : nullptr;
  if (c) return std::string(c->ContractNo, strnlen(c->ContractNo, sizeof c->ContractNo));
  char key[101] = {};
  if (grid && grid->GetSelectedContractText(key) && key[0]) return std::string(key, strnlen(key, sizeof key));
  return "-";
}

// The panel's contract: its record, else the key text it was given.
std::string PanelShows(korvane::QPanelCtrlApi* panel) {
  char shown[101] = "-";
  const korvane::TContractEntry* record = panel ? panel->GetContract() : nullptr;
  if (record) {
    std::strncpy(shown, record->ContractNo, 100);
  } else if (panel) {
    panel->GetContractId(shown);
  }
  shown[100] = 0;
  return shown[0] ? shown : "-";
}

// "qf of <class> <index> <what>": what a frame of another class shows.
std::string OtherFrame(std::istringstream& in) {
  std::string className, what;
  int index = 0;
  in >> className >> index >> what;
  Parts parts;
  if (!OtherFrameParts(className, index, parts)) return "none";
  if (what == "live") return "1";
  if (what == "panel") return parts.panel ? PanelShows(parts.panel) : "none";
  if (what == "rows") return parts.grid ? FrameRows(parts.grid) : "none";
  if (what == "chain") return parts.grid ? GridReadout(parts.grid, "QuoteBoardOptionChain") : "none";
  if (what == "cards") return parts.grid ? GridReadout(parts.grid, "QuoteBoardSpreadCards") : "none";
  if (what == "row") return SelectedRow(parts.grid);
  if (what == "plate") {
    char plate[21] = {};
    if (parts.grid) parts.grid->GetPlateKey(plate);
    return plate[0] ? std::string(plate) : std::string("-");
  }
  return "unknown";
}

void PressOnMainWindow(unsigned vkey) {
  korvane::IMainShellApi* shell = Shell();
  if (shell == nullptr) return;
  platform::window::InputEvent e;
  e.window = shell->GetMainForm()->GetHwnd();
  e.vkey = vkey;
  e.kind = platform::window::InputEvent::Kind::KeyDown;
  platform::window::InjectEvent(e);
  e.kind = platform::window::InputEvent::Kind::KeyUp;
  platform::window::InjectEvent(e);
}

}  // namespace

void QuoteFramesProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_loader = loader;
  g_say = say;
}

bool QuoteFramesProbeRun(const std::string& line) {
  if (line.rfind("qf ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb;
  in >> verb;
  const Parts parts = FrameParts();
  korvane::QGridCtrlApi* grid = parts.grid;
  korvane::QPanelCtrlApi* panel = parts.panel;
  if (verb == "state") {
    Say("qf state " + FrameState());
  } else if (verb == "rows") {
    Say("qf rows " + (grid ? FrameRows(grid) : std::string("none")));
  } else if (verb == "chart") {
    korvane::QChartCtrlApi* chart = parts.chart;
    char key[101] = "-";
    if (chart) {
      const korvane::TContractEntry* c = chart->GetContract();
      if (c) {
        std::strncpy(key, c->ContractNo, 100);
      } else if (!chart->GetContractId(key)) {
        std::strcpy(key, "-");
      }
    }
    key[100] = 0;
    Say(std::string("qf chart ") + (chart ? std::string(key) + " " + chart->GetPeriodKind() +
                                                std::to_string(chart->GetPeriodValue())
                                          : std::string("none")));
  } else if (verb == "of") {
    Say("qf of " + OtherFrame(in));
  } else if (verb == "send") {
    int group = 0;
    std::string sender, command, text;
    in >> group >> sender >> command >> text;
    if (korvane::IMainShellApi* shell = Shell())
      shell->SendGroupCommand(group, nullptr, sender.c_str(), command.c_str(), text.c_str());
    Say("qf send");
  } else if (verb == "row") {
    char plate[21] = "-";
    if (grid) grid->GetPlateKey(plate);
    plate[20] = 0;
    Say("qf row " + SelectedRow(grid) + " plate=" + (plate[0] ? plate : "-") + " panel=" + PanelShows(panel) +
        " folded=" + (panel && panel->IsFolded() ? "1" : "0") +
        " levels=" + std::to_string(panel ? panel->GetLevels() : 0));
  } else if (verb == "pos") {
    int group = 0;
    std::string contract;
    in >> group >> contract;
    const std::string text = "contractid=" + contract;
    if (korvane::IMainShellApi* shell = Shell())
      shell->SendGroupCommand(group, nullptr, "TradeViews", "PosContract", text.c_str());
    Say("qf pos");
  } else if (verb == "key") {
    unsigned vkey = 0;
    in >> vkey;
    PressOnMainWindow(vkey);
    Say("qf key");
  } else if (verb == "png") {
    std::string path;
    in >> path;
    korvane::IMainShellApi* shell = Shell();
    VLForm* form = shell ? shell->GetMainForm() : nullptr;
    if (form) form->GetInline()->Redraw();
    Say(std::string("qf png ") + (SaveFormPng(form, path) ? "1" : "0"));
  } else {
    Say("qf unknown " + verb);
  }
  return true;
}
