/*
 * Answers "seenchart" commands by searching the main window's control tree afresh each time, so no
 * control pointer outlives a command. The loader and callback set at attach are the only state
 * kept between calls: without the loader a box request answers "none", and without the callback
 * answers are dropped.
 */
#include "ChartSeenProbe.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>

#include "PlateTabs.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_chartLoader = nullptr;
void (*g_chartSay)(const std::string&) = nullptr;

void ChartSay(const std::string& line) {
  if (g_chartSay != nullptr) g_chartSay(line);
}

VLForm* ChartMainForm() {
  auto* shell = g_chartLoader != nullptr
                    ? static_cast<korvane::IMainShellApi*>(g_chartLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                    : nullptr;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

struct ChartBox {
  float x = 0, y = 0, w = 0, h = 0;
  bool Holds(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Fails for a null, hidden or empty control, so callers can pass a search result unchecked. A
// hidden control leaves the box's size untouched.
bool BoxOf(VLCtrl* ctrl, ChartBox& box) {
  if (ctrl == nullptr || !ctrl->IsVisible() || !ctrl->GetFormPos(box.x, box.y)) return false;
  ctrl->GetSize(box.w, box.h);
  return box.w > 0 && box.h > 0;
}

// The chart's control: the deepest shown control at the middle of the
// frame's part beside its quote panel, while the frame shows no quote grid;
// null otherwise.
VLCtrl* ShownChartCtrl(VLForm* main) {
  std::vector<VLCtrl*> all;
  CollectCtrls(main != nullptr ? main->GetInline() : nullptr, all);
  VLCtrl* frame = nullptr;
  for (VLCtrl* c : all) {
    auto* zone = dynamic_cast<VLCtrlZone*>(c);
    if (zone != nullptr && c->IsVisible() && std::wstring(L"QuoteFrames") == zone->GetZoneName()) {
      frame = c;
      break;
    }
  }
  ChartBox area;
  if (!BoxOf(frame, area)) return nullptr;
  std::vector<VLCtrl*> inside;
  CollectCtrls(frame, inside);
  ChartBox panel;
  for (VLCtrl* c : inside) {
    ChartBox box;
    // One shown grid anywhere in the frame ends the search, while a hidden one is passed over.
    if (dynamic_cast<korvane::QGridCtrlApi*>(c) != nullptr && BoxOf(c, box)) return nullptr;
    // With no shown panel the width stays 0, and the whole frame is searched below.
    if (dynamic_cast<korvane::QPanelCtrlApi*>(c) != nullptr) BoxOf(c, panel);
  }
  // The part of the frame the panel leaves (it stands at one side).
  ChartBox rest = area;
  if (panel.w > 0) {
    // The wider side wins. With a frame at x 0, width 1000, and a panel at x 700, width 300, the
    // parts are 700 and 0, so the point tested is x 350.
    const float leftPart = panel.x - area.x, rightPart = area.x + area.w - (panel.x + panel.w);
    if (leftPart >= rightPart) {
      rest.w = leftPart;
    } else {
      rest.x = panel.x + panel.w;
      rest.w = rightPart;
    }
  }
  if (rest.w <= 0) return nullptr;
  VLCtrl* found = main->GetInline()->GetCtrlByFormPos(rest.x + rest.w / 2, rest.y + rest.h / 2);
  // Getting the frame itself back means no child control covers that point, which counts as no
  // chart.
  return found != frame ? found : nullptr;
}

}  // namespace

void ChartSeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_chartLoader = loader;
  g_chartSay = say;
}

bool ChartSeenProbeRun(const std::string& line) {
  if (line.rfind("seenchart ", 0) != 0) return false;
  std::istringstream in(line.substr(10));
  std::string verb;
  in >> verb;
  VLForm* main = ChartMainForm();
  if (verb == "box") {
    ChartBox box;
    if (main == nullptr || !BoxOf(ShownChartCtrl(main), box)) {
      ChartSay("seenchart box none");
      return true;
    }
    char text[96];
    // Positions are cut to whole numbers while sizes are rounded: x 10.7 gives 10, width 99.6
    // gives 100.
    std::snprintf(text, sizeof text, "seenchart box %d,%d,%d,%d", int(box.x), int(box.y), int(box.w + 0.5f),
                  int(box.h + 0.5f));
    ChartSay(text);
  } else {
    ChartSay("seenchart unknown " + verb);
  }
  return true;
}
