// The shapes a chart shows: its own, kept under its shape key in the
// plug-in's store, and copies of those drawn on longer or shorter periods of
// the same contract; and the control-point dialog's record of a point.
#include <cstddef>
#include <cstring>
#include <string>
#include <unordered_set>

#include "KLineControl.h"
#include "QuoteSettings.h"
#include "ShapeFactory.h"
#include "ShapeStore.h"

namespace quoteboard {
namespace {

// A text into the record's UTF-16 field of 101 units at `offset`
// (NUL-terminated, cut); the packed record's fields are not aligned.
void PutPointText(korvane::ControlPointRecord& record, std::size_t offset, const std::wstring& text) {
  char16_t units[101] = {};
  for (std::size_t i = 0; i < text.size() && i < 100; ++i) units[i] = static_cast<char16_t>(text[i]);
  std::memcpy(reinterpret_cast<char*>(&record) + offset, units, sizeof units);
}

}  // namespace

void KLineControl::StoreShapes() {
  char current[201] = {};
  GetShapeKey(current, sizeof current);
  const std::string key = drawings_.loadedShapeKey.empty() ? std::string(current) : drawings_.loadedShapeKey;
  if (key.empty()) return;
  ShapeList taken;
  drawLayer_->TakeShapes(taken);
  // Their panes and axis are this chart's: nothing outside it may use them.
  for (const ShapePtr& shape : taken) {
    shape->Area = nullptr;
    shape->Axis = nullptr;
  }
  // Merged with what the store holds now: the key's stored shapes stay
  // unless erased (drawn on another chart of the key, or handed back
  // already); of the layer's, those not stored yet are added, except the
  // ones this chart loaded from the store that have left it since (the
  // key's list was replaced). A chart never drops another chart's shapes.
  // A chart with nothing to hand back adds no key: a store that holds no
  // key writes no drawing file.
  if (taken.empty() && !mapKeyShapes.count(key)) {
    drawings_.loadedShapes.clear();
    return;
  }
  ShapeList& stored = mapKeyShapes[key];
  ShapeList merged;
  for (ShapePtr& shape : stored)
    if (shape && !shape->Deleted) merged.push_back(std::move(shape));
  std::unordered_set<const TShape*> kept, loaded;
  for (const ShapePtr& shape : merged) kept.insert(shape.get());
  for (const ShapeWeak& weak : drawings_.loadedShapes)
    if (const ShapePtr shape = weak.lock()) loaded.insert(shape.get());
  for (ShapePtr& shape : taken)
    if (!kept.count(shape.get()) && !loaded.count(shape.get())) merged.push_back(std::move(shape));
  stored = std::move(merged);
  drawings_.loadedShapes.clear();
}

void KLineControl::LoadShapes() {
  char key[201] = {};
  GetShapeKey(key, sizeof key);
  if (!key[0]) return;
  // What the layer holds goes back first (its own shapes under the key they
  // came from, the copies' changes to their sources), so a reload never
  // loses a shape drawn since the last store.
  StoreShapes();
  ShapeList list = ShapesToShow();
  drawings_.loadedShapes.clear();
  for (const ShapePtr& shape : list)
    if (!shape->CrossPeriod) drawings_.loadedShapes.push_back(shape);
  drawLayer_->SetShapes(list);
  drawings_.loadedShapeKey = key;
}

ShapeList KLineControl::ShapesToShow() {
  ShapeList list;
  char key[201] = {};
  GetShapeKey(key, sizeof key);
  if (!key[0]) return list;
  // The quote settings' cross-period switches: shapes drawn on a shorter
  // period carry to the longer ones ("to large"), and the other way round.
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  const bool showLonger = settings.bSaveCrossToSmall != 0;
  const bool showShorter = settings.bSaveCrossToLarge != 0;
  const auto bind = [&](TShape& shape) {
    shape.Area = Area(shape.ChartId);
    shape.Axis = shape.Area ? &axis_ : nullptr;
  };
  for (const int wanted : {1, -1}) {
    if ((wanted == 1 && !showLonger) || (wanted == -1 && !showShorter)) continue;
    for (const auto& [storedKey, shapes] : mapKeyShapes) {
      if (CompareShapeKeys(storedKey.c_str(), key) != wanted) continue;
      for (const ShapePtr& source : shapes) {
        if (!source || source->Deleted) continue;
        ShapePtr copy = ShapeFactory::Instance().CloneShape(*source);
        if (!copy) continue;
        copy->CrossPeriod = 1;
        bind(*copy);
        list.push_back(std::move(copy));
      }
    }
  }
  const auto own = mapKeyShapes.find(key);
  if (own == mapKeyShapes.end()) return list;
  for (const ShapePtr& shape : own->second) {
    if (!shape || shape->Deleted) continue;
    shape->CrossPeriod = 0;
    // A pane this chart does not have leaves the shape unbound (and
    // unpainted); its pane index stays.
    bind(*shape);
    list.push_back(shape);
  }
  return list;
}

void KLineControl::FillBarInfo(korvane::ControlPointRecord& out, const ShapePoint& point) {
  std::memset(static_cast<void*>(&out), 0, sizeof out);
  const int index = axis_.firstBar + point.X;
  const bool inData = index >= 0 && index < axis_.BarCount();
  const korvane::CltHisQuoteData& bar = axis_.BarAt(index);
  out.Time = point.Tm != 0 ? point.Tm : (inData ? bar.DateTimeStamp : 0);
  out.BarIndex = index;
  out.LastBar = axis_.lastBar;
  out.IsKLine = axis_.kind == 'K' ? 1 : 0;
  if (inData) {
    PutPointText(out, offsetof(korvane::ControlPointRecord, Open), axis_.PriceText(bar.Open));
    PutPointText(out, offsetof(korvane::ControlPointRecord, High), axis_.PriceText(bar.High));
    PutPointText(out, offsetof(korvane::ControlPointRecord, Low), axis_.PriceText(bar.Low));
    PutPointText(out, offsetof(korvane::ControlPointRecord, Close), axis_.PriceText(bar.Close));
  }
  PutPointText(out, offsetof(korvane::ControlPointRecord, Value), axis_.PriceText(point.Y));
}

}  // namespace quoteboard
