// A pane's record in the chart layout text: its height share and its
// indicators by name and parameters; and the pane's trade-point series.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "BoardLog.h"
#include "ChartArea.h"
#include "D2dPainter.h"
#include "IndicatorSeries.h"
#include "KLineControl.h"
#include "QuantSource.h"
#include "Utf8Codec.h"

namespace quoteboard {

using nlohmann::json;

namespace {

// A number as the layout's readers take one: integer, unsigned, floating
// point or boolean; false for any other type.
bool PaneNumber(const json& v, double& out) {
  // is_number() is false for a JSON boolean, so without this branch true and false would be
  // refused instead of read as 1 and 0.
  if (v.is_boolean()) {
    out = v.get<bool>() ? 1 : 0;
    return true;
  }
  if (!v.is_number()) return false;
  out = v.get<double>();
  return true;
}

// Truncates toward zero and saturates: 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647. NaN,
// the one value unequal to itself, gives 0. The clamp has to come before the cast, because
// converting an out-of-range double to int is undefined.
int PaneInt(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

}  // namespace

// An indicator's place in "vIndex" is its place in the map, and "nIndex" counts the map's entries,
// including those that decline to be recorded. In a fresh record with three indicators whose
// second declines, nIndex is 3 and vIndex is [object, null, object]; ReadPaneRecord passes over
// the null. Other keys already in the object are kept.
void ChartArea::WritePaneRecord(json& out) {
  if (!out.is_object()) out = json::object();
  out["fRate"] = heightShare;
  std::lock_guard<std::mutex> guard(lock_);
  out["nIndex"] = indicators_.size();
  std::size_t i = 0;
  for (const auto& [key, indicator] : indicators_) {
    std::wstring name;
    int count = 0;
    float params[6] = {};
    if (!indicator->PaneRecordEntry(name, count, params)) {
      ++i;
      continue;
    }
    // operator[] creates the key on first use, so a fresh record whose indicators all decline gets
    // no "vIndex", which the reader takes as no indicators.
    json& list = out["vIndex"];
    if (!list.is_array()) list = json::array();
    while (list.size() < i + 1) list.push_back(nullptr);
    // Six values are written whatever count says; slots that PaneRecordEntry leaves alone stay 0
    // from the initialiser.
    json values = json::array();
    for (float v : params) values.push_back(v);
    list[i] = {{"fParams", std::move(values)}, {"nParam", count}, {"name", korvane::common::WideToUtf8String(name)}};
    ++i;
  }
}

// Sets heightShare directly but only returns the indicator entries; it does not touch indicators_.
// A bad part is logged and dropped without giving up the rest, and a null record is passed over
// silently.
std::vector<PaneIndicatorEntry> ChartArea::ReadPaneRecord(const json& in, int index) {
  std::vector<PaneIndicatorEntry> entries;
  if (!in.is_object()) {
    if (!in.is_null()) Log("chart layout: pane %d record is not an object; skipped", index);
    return entries;
  }
  double value = 0;
  // operator[] on a const json object must not be asked for a missing key, so contains() comes
  // before each lookup here.
  if (in.contains("fRate")) {
    // The value goes through float, so it is rounded to single precision before it is stored as a
    // double.
    if (PaneNumber(in["fRate"], value))
      heightShare = static_cast<double>(static_cast<float>(value));
    else
      Log("chart layout: pane %d \"fRate\" is not a number; skipped", index);
  }
  if (!in.contains("nIndex")) return entries;
  if (!PaneNumber(in["nIndex"], value)) {
    Log("chart layout: pane %d \"nIndex\" is not a number; its indicators skipped", index);
    return entries;
  }
  const int count = PaneInt(value);
  if (count <= 0 || !in.contains("vIndex")) return entries;
  const json& list = in["vIndex"];
  if (!list.is_array()) {
    Log("chart layout: pane %d \"vIndex\" is not an array; its indicators skipped", index);
    return entries;
  }
  // The count was found positive above, so the cast cannot turn a negative into a huge size. The
  // smaller bound wins: nIndex 5 with three list elements reads three.
  const std::size_t n = std::min(static_cast<std::size_t>(count), list.size());
  for (std::size_t i = 0; i < n; ++i) {
    const json& e = list[i];
    // Null placeholders left by WritePaneRecord end here, without a log line.
    if (!e.is_object() || !e.contains("name") || !e.contains("nParam")) continue;
    const json& name = e["name"];
    double paramCount = 0;
    if (!name.is_string() || !PaneNumber(e["nParam"], paramCount)) {
      Log("chart layout: pane %d indicator %zu: \"name\" must be a string and \"nParam\" a number (%s, %s); skipped",
          index, i, name.type_name(), e["nParam"].type_name());
      continue;
    }
    PaneIndicatorEntry entry;
    entry.name = korvane::common::Utf8ToWideString(name.get_ref<const std::string&>());
    entry.paramCount = PaneInt(paramCount);
    bool paramsOk = true;
    if (e.contains("fParams")) {
      const json& params = e["fParams"];
      if (!params.is_array()) {
        paramsOk = false;
      } else {
        // Values past the sixth are ignored, and a shorter list leaves the remaining params as
        // PaneIndicatorEntry initialises them.
        for (std::size_t p = 0; p < params.size() && p < 6; ++p) {
          double v = 0;
          if (!PaneNumber(params[p], v)) {
            paramsOk = false;
            break;
          }
          entry.params[p] = static_cast<float>(v);
        }
      }
    }
    // One bad parameter drops the whole indicator, so it is not returned with half its parameters
    // read.
    if (!paramsOk) {
      Log("chart layout: pane %d indicator %zu: \"fParams\" is not a list of numbers; skipped", index, i);
      continue;
    }
    entries.push_back(std::move(entry));
  }
  // The chart's layout reader hands each entry to the facade.
  return entries;
}

// ---- Trade points --------------------------------------------------------------------

CTradePointSeries* ChartArea::AddTradePointSeries(int key, const char* utf8Name) {
  std::lock_guard<std::mutex> guard(lock_);
  // operator[] inserts an empty slot for a new key, which is filled under the same lock. A key
  // already present returns its series unchanged, and the new name is ignored. The map owns the
  // series; the returned pointer lasts until RemoveTradePoints or ClearTradePoints drops it.
  std::unique_ptr<CTradePointSeries>& slot = tradePoints_[key];
  if (!slot) {
    slot = std::make_unique<CTradePointSeries>();
    // A null name becomes an empty one, and a long name is cut to 50 wide characters.
    slot->key = korvane::common::Utf8ToWideString(utf8Name ? utf8Name : "").substr(0, 50);
    slot->axis = axis_;
    slot->area = &hoverSink_;
    slot->valueAxis.CopyFrom(mainAxis, true);
  }
  return slot.get();
}

CTradePointSeries* ChartArea::TradePoints(int key) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = tradePoints_.find(key);
  return it == tradePoints_.end() ? nullptr : it->second.get();
}

int ChartArea::TradePointCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return static_cast<int>(tradePoints_.size());
}

// Destroys the series, so pointers got from AddTradePointSeries or TradePoints for this key must
// no longer be used. An unknown key does nothing.
void ChartArea::RemoveTradePoints(int key) {
  std::lock_guard<std::mutex> guard(lock_);
  tradePoints_.erase(key);
}

void ChartArea::ClearTradePoints() {
  std::lock_guard<std::mutex> guard(lock_);
  tradePoints_.clear();
}

// The first plot under a key creates the group and gives it its name and parameters; later plots
// with that key just add a series to it.
void ChartArea::AddQuantPlot(int key, const korvane::QuantPlotRecord& plot) {
  std::lock_guard<std::mutex> guard(lock_);
  std::unique_ptr<IPaneIndicator>& slot = indicators_[key];
  CIndicatorGroup* group = slot ? slot->AsGroup() : nullptr;
  if (!slot) {
    auto made = std::make_unique<CIndicatorGroup>(this);
    made->axis = axis_;
    // The group is named by the record's group name (its lines by their
    // own names); a record without one names the group by its line.
    const char* utf8 = plot.GroupName[0] ? plot.GroupName : plot.Name;
    // The length is bounded by the array that was chosen, so a name that fills its array without a
    // terminator is not read past the end.
    const std::size_t size = plot.GroupName[0] ? sizeof plot.GroupName : sizeof plot.Name;
    made->name = korvane::common::Utf8ToWideString(std::string(utf8, strnlen(utf8, size - 1))).substr(0, 50);
    std::int32_t count = 0;
    // Copying bytes works whatever the alignment of the field inside the record.
    std::memcpy(&count, &plot.ParamCount, 4);
    made->paramCount = count;
    for (int i = 0; i < 6; ++i) {
      double v = 0;
      std::memcpy(&v, &plot.Params[i].Value, 8);
      made->params[i] = static_cast<float>(v);
    }
    // FeedQuantSignals loads only groups that carry this flag.
    made->quantGroup = true;
    // The raw pointer is taken before the move, which hands ownership to the map slot and leaves
    // made empty.
    group = made.get();
    slot = std::move(made);
  }
  if (!group) return;  // the key holds another kind of indicator
  group->valueAxis.CopyFrom(mainAxis, true);
  group->AddSeries(plot);
  group->SetValueAxes(mainAxis, secondAxis);
}

void ChartArea::FeedQuantSignals(std::uint32_t strategyId, bool flag, std::uint32_t fromBar, int skip, int count) {
  if (!QuantLink()) return;
  // QuantLink is asked outside the pane's lock: the groups and series are
  // only replaced on this (UI) thread, and their items have locks of their
  // own for the painting.
  std::vector<CIndicatorGroup*> groups;
  std::vector<CTradePointSeries*> series;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& [key, indicator] : indicators_)
      if (CIndicatorGroup* group = indicator->AsGroup(); group && group->quantGroup) groups.push_back(group);
    for (auto& [key, s] : tradePoints_) series.push_back(s.get());
  }
  // skip and count go to the groups alone, and fromBar to the trade points alone. The review
  // points are not fed here; they get their data from SetReviewTrades.
  for (CIndicatorGroup* group : groups) group->LoadQuantSeries(strategyId, flag, skip, count);
  for (CTradePointSeries* s : series) s->LoadSignals(strategyId, flag, fromBar);
}

void ChartArea::AddReviewPoints() {
  std::lock_guard<std::mutex> guard(lock_);
  // A second call keeps the existing series together with the trades already set on it.
  if (reviewPoints_) return;
  reviewPoints_ = std::make_unique<CTradePointSeries>();
  reviewPoints_->axis = axis_;
  reviewPoints_->area = &hoverSink_;
  reviewPoints_->valueAxis.CopyFrom(mainAxis, true);
}

void ChartArea::RemoveReviewPoints() {
  std::lock_guard<std::mutex> guard(lock_);
  reviewPoints_.reset();
}

void ChartArea::SetReviewTrades(const korvane::TReviewTrade* trades, int count) {
  std::lock_guard<std::mutex> guard(lock_);
  // Trades that arrive before AddReviewPoints or after RemoveReviewPoints are dropped, not kept
  // for later.
  if (reviewPoints_) reviewPoints_->SetSignals(trades, count);
}

// The lock is held for the whole drawing, so a series cannot be removed while it paints. Each
// series keeps its own copy of the value axis, which is refreshed here first; otherwise the points
// would stay at the range of an earlier copy. Review points are drawn last and so lie on top.
void ChartArea::DrawTradePoints(D2dPainter& painter) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [key, s] : tradePoints_) {
    s->valueAxis.CopyFrom(mainAxis, true);
    s->Draw(painter);
  }
  if (reviewPoints_) {
    reviewPoints_->valueAxis.CopyFrom(mainAxis, true);
    reviewPoints_->Draw(painter);
  }
}

void ChartArea::HoverSink::ForwardHover(const D2D_RECT_F& rect, const std::wstring& tip) {
  if (pane->owner_) pane->owner_->AddHoverItem(HoverItem{tip, rect});
}

}  // namespace quoteboard
