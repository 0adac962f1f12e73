// The chart's layout text: its panes with their indicators, the price
// style, the axis switches, the zoom level and the contracts laid over
// time-sharing charts, as one compact JSON object that the frame holding
// the chart keeps and hands back when it is restored.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "KLineControl.h"
#include "PlateManager.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {

using nlohmann::json;

namespace {

// Numbers as the layout reader takes them: integer, unsigned, floating
// point or boolean.
bool LayoutNumber(const json& doc, const char* key, double& out) {
  if (!doc.contains(key)) return false;
  const json& v = doc[key];
  if (v.is_boolean()) {
    out = v.get<bool>() ? 1 : 0;
    return true;
  }
  if (v.is_number()) {
    out = v.get<double>();
    return true;
  }
  Log("chart layout: \"%s\" must be a number, but is %s; skipped", key, v.type_name());
  return false;
}

bool LayoutFlag(const json& doc, const char* key, bool& flag) {
  double v = 0;
  if (!LayoutNumber(doc, key, v)) return false;
  flag = v != 0;
  return true;
}

int LayoutInt(double v) { return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

std::string Dump(const json& doc) { return doc.dump(-1, ' ', false, json::error_handler_t::replace); }

// Drops the last element of the counted array `list` (its count `countKey`
// lowered; the array goes when empty); false when there is none.
bool DropLast(json& doc, const char* countKey, const char* listKey) {
  if (!doc.contains(listKey) || !doc[listKey].is_array() || doc[listKey].empty()) return false;
  json& list = doc[listKey];
  list.erase(list.size() - 1);
  doc[countKey] = list.size();
  if (list.empty()) doc.erase(listKey);
  return true;
}

}  // namespace

void KLineControl::GetLayoutText(char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  json doc = json::object();
  doc["nChart"] = vArea_.size();
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    if (!vArea_[i]) continue;
    json& list = doc["vChart"];
    if (!list.is_array()) list = json::array();
    while (list.size() < i + 1) list.push_back(nullptr);
    vArea_[i]->WritePaneRecord(list[i]);
  }
  doc["KStyle"] = options_.KStyle;
  doc["TLineType"] = vArea_.empty() ? 1 : Charts().tLineType;
  doc["bLinkage"] = options_.bLinkage;
  doc["bReverse"] = options_.bReverse;
  doc["bShowYAxis"] = options_.bShowYAxis;
  doc["bShowXAxis"] = options_.bShowXAxis;
  doc["bLogAxis"] = options_.bLogAxis;
  doc["nKShaps"] = axis_.zoomLevel;
  doc["nTLineSubK"] = data_.mapOverlay.size();
  for (const auto& [mainContract, entry] : data_.mapOverlay) {
    json& list = doc["mTLineSubK"];
    if (!list.is_array()) list = json::array();
    const char* sub = entry.contract ? entry.contract->ContractNo : "";
    list.push_back(
        json{{"MainCno", mainContract}, {"SubCno", std::string(sub, strnlen(sub, 100))}, {"type", entry.type}});
  }
  std::string text = Dump(doc);
  const std::size_t limit = static_cast<std::size_t>(size) - 1;
  if (text.size() > limit) {
    const std::size_t whole = text.size();
    // What does not fit goes: the overlays first, then the last panes.
    while (text.size() > limit && DropLast(doc, "nTLineSubK", "mTLineSubK")) text = Dump(doc);
    while (text.size() > limit && DropLast(doc, "nChart", "vChart")) text = Dump(doc);
    if (text.size() > limit) text = limit >= 2 ? "{}" : "";
    Log("chart layout: %zu bytes do not fit %d; written %zu (overlays, then the last panes left out)", whole, size,
        text.size());
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
}

void KLineControl::ApplyLayoutText(const char* text, unsigned length) {
  (void)length;  // the text is zero-terminated
  if (!text) return;
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log("chart layout: the text is not a JSON object; nothing applied");
    return;
  }
  layout_.appliedIndicators.clear();
  double v = 0;

  // Panes and their indicators.
  if (doc.contains("vChart") && LayoutNumber(doc, "nChart", v) && LayoutInt(v) > 0) {
    const json& list = doc["vChart"];
    if (!list.is_array()) {
      Log("chart layout: \"vChart\" must be an array, but is %s; skipped", list.type_name());
    } else {
      const std::size_t n = std::min(static_cast<std::size_t>(LayoutInt(v)), list.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(AreaCount()) <= i) AddArea(false, false);
        if (static_cast<std::size_t>(AreaCount()) <= i) {
          Log("chart layout: pane %zu and those after it do not fit the chart; skipped", i);
          break;
        }
        layout_.appliedIndicators.push_back(vArea_[i]->ReadPaneRecord(list[i], static_cast<int>(i)));
        if (pChart_)
          for (const PaneIndicatorEntry& e : layout_.appliedIndicators.back())
            pChart_->AddIndicatorWithParams(static_cast<int>(i), e.name.c_str(), e.paramCount, e.params, true);
      }
    }
  }

  if (LayoutNumber(doc, "KStyle", v)) {
    const int style = LayoutInt(v);
    if (style >= 0 && style <= 3)
      SetStyle(style);
    else
      Log("chart layout: \"KStyle\" %d is not a price style; skipped", style);
  }
  if (LayoutNumber(doc, "TLineType", v) && !vArea_.empty()) {
    const int type = LayoutInt(v);
    if (type >= 1 && type <= 3)
      Charts().tLineType = type;
    else
      Log("chart layout: \"TLineType\" %d is not an axis type; skipped", type);
  }
  LayoutFlag(doc, "bLinkage", options_.bLinkage);
  if (LayoutFlag(doc, "bReverse", options_.bReverse)) ApplyReverse();
  LayoutFlag(doc, "bShowYAxis", options_.bShowYAxis);
  LayoutFlag(doc, "bShowXAxis", options_.bShowXAxis);
  if (LayoutFlag(doc, "bLogAxis", options_.bLogAxis)) {
    for (std::size_t i = 0; i < vArea_.size(); ++i)
      vArea_[i]->mainAxis.logarithmic = axis_.kind != 'D' && i == 0 && options_.bLogAxis;
    if (ChartArea* pane = Area(0)) {
      pane->RemoveStatusText(419);
      if (axis_.kind != 'D' && options_.bLogAxis) pane->AddStatusText(419);
    }
  }
  // "nPenWidth" and "nPenCol" are accepted and not used.

  // Draw-tool buttons of an older layout, unless the tool-bar file gave them.
  if (doc.contains("vTools") && doc["vTools"].is_array() && LayoutNumber(doc, "nTools", v) && LayoutInt(v) > 0 &&
      !PlateManager::Instance().LoadToolsBar()) {
    korvane::IMainShellApi* shell = Context().mainShell;
    const json& tools = doc["vTools"];
    const std::size_t n = std::min(static_cast<std::size_t>(LayoutInt(v)), tools.size());
    for (std::size_t i = 0; shell && i < n; ++i) {
      const json& e = tools[i];
      double id = 0;
      if (!e.is_object() || !LayoutNumber(e, "id", id)) continue;
      const int tool = LayoutInt(id);
      const int position = korvane::DrawToolPosition(tool);
      if (korvane::kDrawToolOrder[position] != tool) continue;  // not a drawing tool
      char parameter[16];
      std::snprintf(parameter, sizeof parameter, "%d", tool);
      shell->AddToolbarCommand(korvane::kMainToolbar, korvane::kDrawToolFirstCommand + position, Text(376 + tool),
                               korvane::DrawToolGlyph(tool), "DrawTools", parameter, nullptr);
    }
  }

  if (LayoutNumber(doc, "nKShaps", v)) {
    const int level = LayoutInt(v);
    if (level >= 0 && level < kZoomLevels) {
      axis_.zoomLevel = level;
      SyncHolderState();
    } else {
      Log("chart layout: \"nKShaps\" %d is not a zoom level; skipped", level);
    }
  }

  // Contracts laid over time-sharing charts.
  if (doc.contains("mTLineSubK") && LayoutNumber(doc, "nTLineSubK", v) && LayoutInt(v) > 0) {
    const json& list = doc["mTLineSubK"];
    const std::size_t n = list.is_array() ? std::min(static_cast<std::size_t>(LayoutInt(v)), list.size()) : 0;
    if (!list.is_array()) Log("chart layout: \"mTLineSubK\" must be an array, but is %s; skipped", list.type_name());
    korvane::IClientLink* link = Context().clientLink;
    for (std::size_t i = 0; i < n; ++i) {
      const json& e = list[i];
      double type = 0;
      if (!e.is_object() || !e.contains("SubCno") || !e.contains("type")) continue;
      if (!e["SubCno"].is_string() || !LayoutNumber(e, "type", type)) {
        Log("chart layout: overlay %zu has a \"SubCno\" that is not a string; skipped", i);
        continue;
      }
      options_.nOverlayType = static_cast<std::uint8_t>(LayoutInt(type));
      if (e.contains("MainCno") && pChart_ && pChart_->IsMultiChart()) {
        if (!e["MainCno"].is_string() || e["MainCno"].get_ref<const std::string&>() != ChartContractId()) continue;
      }
      const std::string& sub = e["SubCno"].get_ref<const std::string&>();
      const korvane::TContractEntry* found = nullptr;
      if (!link || sub.empty() || link->GetContracts("", sub.c_str(), &found, 1, false) < 1 || !found) continue;
      if (std::strncmp(found->ContractNo, sub.c_str(), 100) != 0) continue;
      if (!axis_.contract || axis_.kind != 'D') continue;
      if (pChart_) pChart_->SetOverlayContract(found, 0);
      SetOverlayContract(options_.nOverlayType, found);
    }
  }
  Layout();
  RedrawLater();
}

}  // namespace quoteboard
