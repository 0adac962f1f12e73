#include "QuoteFramesProbe.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <korvane/ClientLinkRefData.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>

#include "FormPicture.h"
#include "PlateTabs.h"
#include "PluginEntryPoint.h"
#include "ProbeInput.h"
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

korvane::QGridCtrlApi* ShownGrid(VLForm* form);
korvane::QPanelCtrlApi* ShownPanel(VLForm* form);

// The quote frame's grid, panel and chart; all null without a quote frame.
// With the installation's own QuoteFrames (no read-out of its frame), the
// grid and the panel the main window shows first, found in its control
// tree: the chart's facade is no control of the tree and stays null.
Parts FrameParts() {
  using Fn = int (*)(korvane::QGridCtrlApi**, korvane::QPanelCtrlApi**, korvane::QChartCtrlApi**);
  auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteFrames.so", "QuoteFramesQuoteParts"));
  Parts parts;
  if (fn != nullptr) {
    fn(&parts.grid, &parts.panel, &parts.chart);
  } else if (korvane::IMainShellApi* shell = Shell()) {
    parts.grid = ShownGrid(shell->GetMainForm());
    parts.panel = ShownPanel(shell->GetMainForm());
  }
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

// The chart's contract (or key text) and period ("<code|-> <kind><count>"),
// "none" without a chart.
std::string ChartShows(korvane::QChartCtrlApi* chart) {
  if (chart == nullptr) return "none";
  char key[101] = "-";
  const korvane::TContractEntry* c = chart->GetContract();
  if (c) {
    std::strncpy(key, c->ContractNo, 100);
  } else if (!chart->GetContractId(key)) {
    std::strcpy(key, "-");
  }
  key[100] = 0;
  return std::string(key) + " " + chart->GetPeriodKind() + std::to_string(chart->GetPeriodValue());
}

bool ClickOnMainWindow(int x, int y);
bool DoubleClickOnMainWindow(int x, int y);
void PressOnMainWindow(unsigned vkey);
bool DragOnChart(korvane::QChartCtrlApi* chart, int row, int py);

// A real click on a chart at a share (per cent) of its width and height;
// false without a shown chart.
bool ClickOnChart(korvane::QChartCtrlApi* chart, int px, int py) {
  VLCtrl* ctrl = chart ? chart->GetCtrl() : nullptr;
  float x = 0, y = 0, w = 0, h = 0;
  if (ctrl == nullptr || !ctrl->IsVisible() || !ctrl->GetFormPos(x, y)) return false;
  ctrl->GetSize(w, h);
  return ClickOnMainWindow(static_cast<int>(x + w * px / 100), static_cast<int>(y + h * py / 100));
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
  if (what == "lists") return parts.grid ? GridReadout(parts.grid, "QuoteBoardOptionLists") : "none";
  if (what == "cards") return parts.grid ? GridReadout(parts.grid, "QuoteBoardSpreadCards") : "none";
  if (what == "row") return SelectedRow(parts.grid);
  if (what == "chart") return ChartShows(parts.chart);
  if (what == "link") return parts.chart ? (parts.chart->GetLinkage() ? "1" : "0") : "none";
  if (what == "chartclick") {
    // "qf of <class> <index> chartclick <x%> <y%>": as "qf chartclick".
    int px = 0, py = 0;
    in >> px >> py;
    return ClickOnChart(parts.chart, px, py) ? "1" : "0";
  }
  if (what == "linkclick") {
    // A real click on the middle of the chart's link button, at the left
    // of its title row.
    VLCtrl* ctrl = parts.chart ? parts.chart->GetCtrl() : nullptr;
    float x = 0, y = 0;
    if (ctrl == nullptr || !ctrl->IsVisible() || !ctrl->GetFormPos(x, y)) return "0";
    return ClickOnMainWindow(static_cast<int>(x) + 12, static_cast<int>(y) + 9) ? "1" : "0";
  }
  if (what == "key") {
    // The key pressed on the main window with the frame's grid focused.
    unsigned vkey = 0;
    in >> vkey;
    VLCtrl* ctrl = parts.grid ? parts.grid->GetCtrl() : nullptr;
    if (ctrl == nullptr || !ctrl->IsVisible()) return "0";
    ctrl->SetFocus();
    PressOnMainWindow(vkey);
    return "1";
  }
  if (what == "plate") {
    char plate[21] = {};
    if (parts.grid) parts.grid->GetPlateKey(plate);
    return plate[0] ? std::string(plate) : std::string("-");
  }
  return "unknown";
}

// A real left drag on a chart, at the middle of its width, from its row
// `row` to a share (per cent) of its height; false without a shown chart.
bool DragOnChart(korvane::QChartCtrlApi* chart, int row, int py) {
  korvane::IMainShellApi* shell = Shell();
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  VLCtrl* ctrl = chart ? chart->GetCtrl() : nullptr;
  float x = 0, y = 0, w = 0, h = 0;
  if (form == nullptr || ctrl == nullptr || !ctrl->IsVisible() || !ctrl->GetFormPos(x, y)) return false;
  ctrl->GetSize(w, h);
  const int cx = static_cast<int>(x + w / 2), from = static_cast<int>(y) + row;
  const int to = static_cast<int>(y + h * py / 100);
  using Kind = platform::window::InputEvent::Kind;
  InjectInput(form, Kind::MouseMove, cx, from);
  InjectInput(form, Kind::MouseDown, cx, from);
  for (int step = 1; step <= 4; ++step) InjectInput(form, Kind::MouseMove, cx, from + (to - from) * step / 4);
  InjectInput(form, Kind::MouseUp, cx, to);
  return true;
}

// A real left click on the main window at its form's point (x, y); false
// without a main form.
bool ClickOnMainWindow(int x, int y) {
  korvane::IMainShellApi* shell = Shell();
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  if (form == nullptr) return false;
  using Kind = platform::window::InputEvent::Kind;
  for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y);
  return true;
}

// A left double click at a point of the main form (DIPs), the second press
// counted as the double one; false without a main form.
bool DoubleClickOnMainWindow(int x, int y) {
  korvane::IMainShellApi* shell = Shell();
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  if (form == nullptr) return false;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  using Kind = platform::window::InputEvent::Kind;
  const struct {
    Kind kind;
    int clicks;
  } steps[] = {{Kind::MouseMove, 1}, {Kind::MouseDown, 1}, {Kind::MouseUp, 1}, {Kind::MouseDown, 2}, {Kind::MouseUp, 2}};
  for (const auto& step : steps) {
    platform::window::InputEvent e;
    e.kind = step.kind;
    e.window = form->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = 1;
    e.clicks = step.clicks;
    platform::window::InjectEvent(e);
  }
  return true;
}

// "qf optionclick <what> <a> <b> [<button>]": a click (left, or 2: right)
// where QuoteBoard's option spot read-out places `what` in the option
// frame's grid (the places on the grid's own form: 0-3; 4 item b of list
// a's open drop-down, on the drop-down's own window); false without the
// frame or the place.
bool OptionFrameClick(int what, int a, int b, int button) {
  Parts parts;
  if (what < 0 || what > 4 || !OtherFrameParts("OptionQuote", 0, parts) || parts.grid == nullptr) return false;
  using Fn = int (*)(korvane::QGridCtrlApi*, int, int, int, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(parts.grid, "QuoteBoardOptionSpot"));
  char text[128] = {};
  if (fn == nullptr || fn(parts.grid, what, a, b, text, sizeof text) < 0) return false;
  std::istringstream in(text);
  int x = 0, y = 0;
  if (!(in >> x >> y)) return false;
  if (what == 4) {
    int left = 0, top = 0;
    korvane::IMainShellApi* shell = Shell();
    VLForm* main = shell ? shell->GetMainForm() : nullptr;
    platform::window::Window* list =
        in >> left >> top ? ShownWindowAt(left, top, main ? main->GetHwnd() : nullptr) : nullptr;
    if (list == nullptr) return false;
    InjectClickOn(list, x, y, button == 2 ? 2 : 1);
    return true;
  }
  if (button != 2) return ClickOnMainWindow(x, y);
  korvane::IMainShellApi* shell = Shell();
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  if (form == nullptr) return false;
  InjectClickOf(form, x, y, 2);
  return true;
}

// The option-strategy frame's panel; null without that frame.
korvane::QOptionStrategyApi* StrategyPanel() {
  using Fn = int (*)(korvane::QOptionStrategyApi**);
  auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteFrames.so", "QuoteFramesStrategyPanel"));
  korvane::QOptionStrategyApi* panel = nullptr;
  if (fn != nullptr) fn(&panel);
  return panel;
}

// "qf strategyclick <x> <y>": a click at the panel's own point (x, y).
bool StrategyClick(int x, int y) {
  korvane::QOptionStrategyApi* panel = StrategyPanel();
  VLCtrl* ctrl = panel ? panel->GetCtrl() : nullptr;
  if (ctrl == nullptr) return false;
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  return ClickOnMainWindow(static_cast<int>(fx) + x, static_cast<int>(fy) + y);
}

// "page=<shown page> <QuoteBoardStrategyState>", the profits asked at the
// underlying prices in `prices` ("none" without the panel).
std::string StrategyState(const std::vector<double>& prices) {
  korvane::QOptionStrategyApi* panel = StrategyPanel();
  using Fn = int (*)(korvane::QOptionStrategyApi*, const double*, int, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(panel, "QuoteBoardStrategyState"));
  std::string text(8192, '\0');
  if (fn == nullptr ||
      fn(panel, prices.data(), static_cast<int>(prices.size()), text.data(), static_cast<int>(text.size())) < 0)
    return "none";
  text.resize(std::strlen(text.c_str()));
  return "page=" + std::to_string(panel->GetPage()) + " " + text;
}

// "<hash> <colours>": the profit plot as the main window presents it, its
// pixels' FNV-1a hash (hex) and how many colours they hold ("none" without
// the panel or the main window).
std::string PresentedPlot() {
  korvane::QOptionStrategyApi* panel = StrategyPanel();
  korvane::IMainShellApi* shell = Shell();
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  platform::window::Window* window = form ? form->GetHwnd() : nullptr;
  using Fn = int (*)(korvane::QOptionStrategyApi*, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(panel, "QuoteBoardStrategyPlot"));
  char text[128] = {};
  if (window == nullptr || fn == nullptr || fn(panel, text, sizeof text) < 0) return "none";
  std::istringstream in(text);
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!(in >> left >> top >> right >> bottom)) return "none";
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  std::uint64_t hash = 1469598103934665603ull;
  std::set<std::uint32_t> colours;
  for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale); ++y) {
    for (int x = static_cast<int>(left * scale); x < static_cast<int>(right * scale); ++x) {
      const std::uint32_t p = window->ReadPresentedPixel(x, y) & 0xFFFFFF;
      colours.insert(p);
      for (int k = 0; k < 3; ++k) hash = (hash ^ ((p >> (8 * k)) & 0xFF)) * 1099511628211ull;
    }
  }
  char answer[64];
  std::snprintf(answer, sizeof answer, "%016llx %zu", static_cast<unsigned long long>(hash), colours.size());
  return answer;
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

// ---- Plates chosen as a trader chooses them: by a click on the plate's tab.
// Only the toolkit's control tree, the published grid interface and the
// presented pixels are read, so this works on the shipped plug-ins too.

// The first control of a published QuoteBoard interface `Api` shown on the
// main window (top to bottom, left to right) in the window's tree.
template <class Api>
Api* FirstShown(VLForm* form) {
  std::vector<VLCtrl*> all;
  CollectCtrls(form ? form->GetInline() : nullptr, all);
  Api* best = nullptr;
  float bestX = 0, bestY = 0;
  for (VLCtrl* c : all) {
    auto* api = dynamic_cast<Api*>(c);
    float x = 0, y = 0;
    if (api == nullptr || !c->IsVisible() || !c->GetFormPos(x, y)) continue;
    if (best == nullptr || y < bestY || (y == bestY && x < bestX)) best = api, bestX = x, bestY = y;
  }
  return best;
}

// The first quote grid and quote panel shown on the main window.
korvane::QGridCtrlApi* ShownGrid(VLForm* form) { return FirstShown<korvane::QGridCtrlApi>(form); }
korvane::QPanelCtrlApi* ShownPanel(VLForm* form) { return FirstShown<korvane::QPanelCtrlApi>(form); }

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
    Say("qf chart " + ChartShows(parts.chart));
  } else if (verb == "of") {
    Say("qf of " + OtherFrame(in));
  } else if (verb == "send") {
    int group = 0;
    std::string sender, command, text;
    in >> group >> sender >> command >> text;
    if (korvane::IMainShellApi* shell = Shell())
      shell->SendGroupCommand(group, nullptr, sender.c_str(), command.c_str(), text.c_str());
    Say("qf send");
  } else if (verb == "panelvalues") {
    // The panel's figures as QuoteBoard's read-out gives them.
    using Fn = int (*)(korvane::QPanelCtrlApi*, char*, int);
    auto fn = panel ? reinterpret_cast<Fn>(PluginEntryPoint(panel, "QuoteBoardPanelState")) : nullptr;
    std::vector<char> text(4096);
    Say("qf panelvalues " +
        (fn && fn(panel, text.data(), static_cast<int>(text.size())) >= 0 ? std::string(text.data()) : "none"));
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
  } else if (verb == "userplates") {
    // The user's plates read again from their row files, as the self-plate
    // editor does after the user saved them.
    using Fn = int (*)();
    auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteBoard.so", "QuoteBoardReloadUserPlates"));
    Say("qf userplates " + (fn ? std::to_string(fn()) : std::string("none")));
  } else if (verb == "pagerows") {
    // The rows of the frame's grid shown on the window (each whole row a
    // user can click).
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int*, int*);
    auto fn = grid ? reinterpret_cast<Fn>(PluginEntryPoint(grid, "QuoteBoardGridRowSpot")) : nullptr;
    int shown = 0, x = 0, y = 0;
    while (fn && fn(grid, shown, &x, &y) == 1) ++shown;
    Say("qf pagerows " + std::to_string(shown));
  } else if (verb == "key") {
    unsigned vkey = 0;
    in >> vkey;
    PressOnMainWindow(vkey);
    Say("qf key");
  } else if (verb == "menu") {
    std::string className;
    int index = 0;
    unsigned id = 0;
    in >> className >> index >> id;
    Parts other;
    using Fn = int (*)(korvane::QGridCtrlApi*, unsigned);
    const bool found = OtherFrameParts(className, index, other) && other.grid != nullptr;
    auto fn = found ? reinterpret_cast<Fn>(PluginEntryPoint(other.grid, "QuoteBoardGridMenuCommand")) : nullptr;
    Say("qf menu " + std::to_string(fn ? fn(other.grid, id) : -1));
  } else if (verb == "optionclick") {
    int what = 0, a = 0, b = 0, button = 1;
    in >> what >> a >> b;
    if (!(in >> button)) button = 1;
    Say(std::string("qf optionclick ") + (OptionFrameClick(what, a, b, button) ? "1" : "0"));
  } else if (verb == "strategyclick") {
    int x = 0, y = 0;
    in >> x >> y;
    Say(std::string("qf strategyclick ") + (StrategyClick(x, y) ? "1" : "0"));
  } else if (verb == "strategy") {
    std::vector<double> prices;
    for (double price = 0; in >> price;) prices.push_back(price);
    Say("qf strategy " + StrategyState(prices));
  } else if (verb == "plot") {
    Say("qf plot " + PresentedPlot());
  } else if (verb == "cell") {
    // The text the frame's grid draws in a page row under a field's column.
    int row = 0, field = 0;
    in >> row >> field;
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int, char*, int);
    auto fn = grid ? reinterpret_cast<Fn>(PluginEntryPoint(grid, "QuoteBoardGridCell")) : nullptr;
    char text[512] = {};
    Say(std::string("qf cell ") + (fn && fn(grid, row, field, text, sizeof text) >= 0 ? text : "none"));
  } else if (verb == "rowclick") {
    // A real click on a page row of the frame's grid, where QuoteBoard's
    // read-out places it on the main window.
    int row = 0, x = 0, y = 0;
    in >> row;
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int*, int*);
    auto fn = grid ? reinterpret_cast<Fn>(PluginEntryPoint(grid, "QuoteBoardGridRowSpot")) : nullptr;
    Say(std::string("qf rowclick ") + (fn && fn(grid, row, &x, &y) == 1 && ClickOnMainWindow(x, y) ? "1" : "0"));
  } else if (verb == "gridrect") {
    // The frame's grid on the main window (DIPs), where a test clicks its
    // rows as a trader does: "qf gridrect <x> <y> <w> <h>", "qf gridrect
    // none" without a shown grid.
    VLCtrl* ctrl = grid ? grid->GetCtrl() : nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    if (ctrl == nullptr || !ctrl->IsVisible() || !ctrl->GetFormPos(x, y)) {
      Say("qf gridrect none");
    } else {
      ctrl->GetSize(w, h);
      Say("qf gridrect " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(w)) +
          " " + std::to_string(int(h)));
    }
  } else if (verb == "rowdbl") {
    // A real double click on a page row of the frame's grid.
    int row = 0, x = 0, y = 0;
    in >> row;
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int*, int*);
    auto fn = grid ? reinterpret_cast<Fn>(PluginEntryPoint(grid, "QuoteBoardGridRowSpot")) : nullptr;
    Say(std::string("qf rowdbl ") + (fn && fn(grid, row, &x, &y) == 1 && DoubleClickOnMainWindow(x, y) ? "1" : "0"));
  } else if (verb == "chartbars") {
    // The frame's chart's bars: their count and the newest ones.
    int count = 0;
    in >> count;
    using Fn = int (*)(korvane::QChartCtrlApi*, int, char*, int);
    auto fn = parts.chart ? reinterpret_cast<Fn>(PluginEntryPoint(parts.chart, "QuoteBoardChartBars")) : nullptr;
    std::vector<char> text(16384);
    Say("qf chartbars " +
        (fn && fn(parts.chart, count, text.data(), static_cast<int>(text.size())) >= 0 ? std::string(text.data())
                                                                                         : std::string("none")));
  } else if (verb == "chartvalues") {
    // The frame's chart's bars and its indicators' newest values, as
    // QuoteBoard's read-out gives them ("qf chartvalues bars=<n> ...").
    using Fn = int (*)(korvane::QChartCtrlApi*, char*, int);
    auto fn = parts.chart ? reinterpret_cast<Fn>(PluginEntryPoint(parts.chart, "QuoteBoardChartIndicatorValues"))
                          : nullptr;
    std::vector<char> text(1 << 17);
    Say("qf chartvalues " + (fn && fn(parts.chart, text.data(), static_cast<int>(text.size())) >= 0
                                 ? std::string(text.data())
                                 : std::string("none")));
  } else if (verb == "chartlines") {
    // The trade lines the frame's chart draws, as QuoteBoard's read-out
    // gives them ("qf chartlines conditions=... positions=... stops=...").
    using Fn = int (*)(korvane::QChartCtrlApi*, char*, int);
    auto fn = parts.chart ? reinterpret_cast<Fn>(PluginEntryPoint(parts.chart, "QuoteBoardChartLines")) : nullptr;
    std::vector<char> text(16384);
    Say("qf chartlines " + (fn && fn(parts.chart, text.data(), static_cast<int>(text.size())) >= 0
                                ? std::string(text.data())
                                : std::string("none")));
  } else if (verb == "chartclick") {
    // "qf chartclick <x%> <y%>": a real click on the frame's chart at that
    // share of its width and height ("qf chartclick 1", "0" without a
    // shown chart).
    int px = 0, py = 0;
    in >> px >> py;
    Say(std::string("qf chartclick ") + (ClickOnChart(parts.chart, px, py) ? "1" : "0"));
  } else if (verb == "chartdrag") {
    // "qf chartdrag <position line> <y%>": a real drag of that position
    // line of the frame's chart, pressed on the row its last paint drew it
    // on at the middle of the chart, released at that share of the chart's
    // height ("qf chartdrag 1", "0" without a shown chart or that line).
    int index = 0, py = 0;
    in >> index >> py;
    using Fn = int (*)(korvane::QChartCtrlApi*, int);
    auto fn = parts.chart ? reinterpret_cast<Fn>(PluginEntryPoint(parts.chart, "QuoteBoardChartPositionRow")) : nullptr;
    const int row = fn ? fn(parts.chart, index) : -1;
    Say(std::string("qf chartdrag ") + (row >= 0 && DragOnChart(parts.chart, row, py) ? "1" : "0"));
  } else if (verb == "chartlineclick") {
    // "qf chartlineclick <order>": a real click on the row the frame's
    // chart's last paint drew that order's condition line on, at the middle
    // of the chart ("qf chartlineclick 1", "0" without a shown chart or
    // that line).
    int order = 0;
    in >> order;
    using Fn = int (*)(korvane::QChartCtrlApi*, int);
    auto fn = parts.chart ? reinterpret_cast<Fn>(PluginEntryPoint(parts.chart, "QuoteBoardChartConditionRow")) : nullptr;
    const int row = fn ? fn(parts.chart, order) : -1;
    VLCtrl* ctrl = parts.chart ? parts.chart->GetCtrl() : nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    const bool shown = ctrl != nullptr && ctrl->IsVisible() && ctrl->GetFormPos(x, y);
    if (shown) ctrl->GetSize(w, h);
    Say(std::string("qf chartlineclick ") +
        (row >= 0 && shown && ClickOnMainWindow(static_cast<int>(x + w / 2), static_cast<int>(y) + row) ? "1" : "0"));
  } else if (verb == "platetab") {
    // "qf platetab <key>": the plate chosen by clicks on the tabs of the
    // first shown grid's plate bar, one tab a command, left to right, as a
    // trader looks for it (PlateTabs.h): "qf platetab 1 <key>" once the grid
    // shows that plate, "qf platetab clicked <n>" after a click on the n-th
    // tab, "qf platetab class <n>" after one on the n-th plate-class tab,
    // "qf platetab 0 ..." when no tab gave it.
    static PlateTabSearch search;
    std::string key;
    in >> key;
    korvane::IMainShellApi* shell = Shell();
    VLForm* form = shell ? shell->GetMainForm() : nullptr;
    Say("qf platetab " + search.Step(form, ShownGrid(form), key, [](int x, int y) { ClickOnMainWindow(x, y); }));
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
