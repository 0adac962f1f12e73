/*
 * Holds what the chart shapes share: set-up, copying, painting, picking, dragging and the tie
 * between gripers and bar times. A griper has a bar position X counted from the first visible bar,
 * a value Y and a time Tm; ResolveTimes fills the time from the bar, and BindAxis finds the bar
 * again from the time at each paint, so a shape stays with its bars as the chart scrolls. Paint
 * sets the pane, the axis and the hit segments that picking reads. Selecting saves the gripers'
 * pixels, and Drag works from those and the press point.
 */
#include "Shape.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "BarAxis.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "BoardContext.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "PriceSeries.h"
#include "ShapeStore.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {
namespace {

constexpr std::uint64_t kShapeDay = 1000000000ULL;

}  // namespace

int ShapeTrunc(double v) { return ClampToInt(std::trunc(v)); }

// The number of points a type needs; 0 means that the type is not known, and CanDraw refuses it.
int GriperCountOf(int type) {
  switch (type) {
    case ShapeKind::kHorizontal:
    case ShapeKind::kVertical:
    case ShapeKind::kFibZones:
    case ShapeKind::kIcon:
    case ShapeKind::kNote:
      return 1;
    case ShapeKind::kChannel:
    case ShapeKind::kTriangle:
    case ShapeKind::kWaveRuler:
      return 3;
    default:
      break;
  }
  // The kinds with one or three points lie partly inside these ranges, so the switch has to come
  // first. For a polyline the 2 is a minimum.
  if ((type >= 2 && type <= 16) || (type >= 23 && type <= 33)) return 2;
  return 0;
}

// ---- Per class ---------------------------------------------------------------------

void TShape::Draw(D2dPainter& painter) { (void)painter; }

int TShape::HitTest(D2D_POINT_2F point) { return HitGripersThenSegments(point, false); }

// The Draw methods index the gripers without a check of their own and rely on this one.
bool TShape::CanDraw() const {
  if (!Area || !Axis) return false;
  const std::size_t want = static_cast<std::size_t>(GriperCountOf(Type));
  if (want == 0) return false;
  return Type == ShapeKind::kPolyline ? vGriper.size() >= want : vGriper.size() == want;
}

// Gives the griper's index, -2 for a line and -1 for a miss. Gripers are tried first, so one at
// the end of a line can be taken by itself; where two overlap, the earlier wins.
int TShape::HitGripersThenSegments(D2D_POINT_2F point, bool fullLines) const {
  for (std::size_t i = 0; i < vGriper.size(); ++i) {
    const D2D_POINT_2F p = GriperToScreen(vGriper[i]);
    if (std::fabs(p.x - point.x) < 5 && std::fabs(p.y - point.y) < 5) return static_cast<int>(i);
  }
  for (const HitSegment& s : HitSegments)
    if (HitTestLine(point, D2D_POINT_2F{s.x1, s.y1}, D2D_POINT_2F{s.x2, s.y2}, fullLines)) return -2;
  return -1;
}

// ---- Making and copying ----------------------------------------------------------------

void TShape::Init(int type, const std::vector<ShapePoint>& gripers, std::uint32_t colour, int penWid,
                  bool txtFrame, bool isLock, int lineType, const std::vector<korvane::RatioLine>& ratios) {
  Type = type;
  Color = colour;
  PenWid = penWid;
  vGriper = gripers;
  TxtFrame = txtFrame ? 1 : 0;
  IsLock = isLock ? 1 : 0;
  vRadios = ratios;
  LineType = lineType;
  // Must follow the settings above, as the overrides read Type and fill the list only when it is
  // empty.
  if (vRadios.empty()) InitRatios();
}

void TShape::CopyFrom(const TShape& other) {
  // Held weakly; a source that no one owns (a reader's temporary) gives none.
  const std::shared_ptr<const TShape> owned = other.weak_from_this().lock();
  // The const is cast away so that WriteBackToSource can change the source later.
  Source = std::const_pointer_cast<TShape>(owned);
  Type = other.Type;
  Color = other.Color;
  PenWid = other.PenWid;
  Area = other.Area;
  Axis = other.Axis;
  vGriper.clear();
  vGriper = other.vGriper;
  TxtFrame = other.TxtFrame;
  IsLock = other.IsLock;
  vRadios = other.vRadios;
  Icon = other.Icon;
  // The whole buffer is copied, and its last place is set to 0 so that the text ends even if the
  // source's did not.
  std::wmemcpy(Text, other.Text, 256);
  Text[255] = 0;
  ChartId = other.ChartId;
  ScreenGripers = other.ScreenGripers;
  DragAnchor = other.DragAnchor;
  // With the segments copied as well, the copy can be hit before its own first paint.
  HitSegments = other.HitSegments;
  ActiveGriper = other.ActiveGriper;
  ShowPrice = other.ShowPrice;
  SavedColor = other.SavedColor;
  Selected = other.Selected;
  Hovered = other.Hovered;
  StrKey = other.StrKey;
  LineType = other.LineType;
  bFilled = other.bFilled;
  bExtend = other.bExtend;
  if (vRadios.empty()) InitRatios();
}

bool TShape::WriteBackToSource() {
  const ShapePtr source = Source.lock();
  if (!source) return false;
  // Points are replaced one for one. SetGriper ignores an index the source lacks, so the source
  // keeps its number of gripers.
  for (std::size_t i = 0; i < vGriper.size(); ++i) source->SetGriper(static_cast<int>(i), vGriper[i]);
  source->IsLock = IsLock;
  source->Color = Color;
  source->PenWid = PenWid;
  source->LineType = LineType;
  // The source's selection follows the copy's; its pixels are not taken
  // again here: its pane and axis are those of the chart that last painted
  // it, which may be gone. A drag of it starts from a fresh press.
  source->Selected = Selected;
  source->ActiveGriper = -1;
  source->ScreenGripers.clear();
  return true;
}

void TShape::MarkSourceDeleted() {
  if (const ShapePtr source = Source.lock()) source->Deleted = 1;
}

// ---- Gripers ---------------------------------------------------------------------------

D2D_POINT_2F TShape::GriperToScreen(const ShapePoint& griper) const {
  if (!Area || !Axis) return D2D_POINT_2F{0, 0};
  // Half a bar is added to reach its middle, in whole pixels: a width of 9.7 adds 9 / 2 = 4.
  const int x = Axis->BarsToPixels(griper.X) + ShapeTrunc(Area->rcPane.left) + ShapeTrunc(Axis->BarWidth()) / 2;
  const int y = ClampToInt(Area->ValueToY(griper.Y, false));
  return D2D_POINT_2F{static_cast<float>(x), static_cast<float>(y)};
}

ShapePoint TShape::GetGriper(int index) const {
  if (index < 0 || index >= static_cast<int>(vGriper.size())) return ShapePoint{};
  return vGriper[static_cast<std::size_t>(index)];
}

void TShape::SetGriper(int index, const ShapePoint& griper) {
  if (index < 0 || index >= static_cast<int>(vGriper.size())) return;
  vGriper[static_cast<std::size_t>(index)] = griper;
}

// ---- Paint sequence ----------------------------------------------------------------------

void TShape::Paint(D2dPainter& painter, ChartArea* area, BarAxis* axis) {
  // The order matters. BindAxis does nothing without Area and moves the gripers before they are
  // drawn, BeginPaint empties the segments that Draw adds, and DrawGripers puts the colour back.
  Area = area;
  BindAxis(axis);
  BeginPaint();
  Draw(painter);
  DrawGripers(painter);
}

void TShape::BeginPaint() {
  // Saved before a selected shape takes the inverted colour; DrawGripers must follow, or that
  // colour would become the shape's own.
  SavedColor = Color;
  HitSegments.clear();
  if (Selected) Color = GetInvertedSkinColour();
}

void TShape::DrawGripers(D2dPainter& painter) {
  if (Selected || Hovered)
    for (const ShapePoint& g : vGriper) painter.DrawPointCircle(GriperToScreen(g), Color);
  Color = SavedColor;
}

// ---- Selection and dragging ----------------------------------------------------------------

void TShape::Pick(D2D_POINT_2F point, bool onlyOnHit) {
  // A pick on a selected shape lets it go, and a locked one cannot be selected this way.
  if (Selected || IsLock) {
    Selected = 0;
    ActiveGriper = -1;
    return;
  }
  const int hit = HitTest(point);
  // Without onlyOnHit a miss selects the shape too.
  if (hit == -1 && onlyOnHit) return;
  DragAnchor = point;
  SetSelected(true, hit);
}

void TShape::SetSelected(bool selected, int griper) {
  Selected = selected ? 1 : 0;
  if (!selected) {
    ActiveGriper = -1;
    return;
  }
  // Pixels at the moment of selection. Drag adds the whole distance to them at each move, so
  // rounding does not build up.
  ScreenGripers.clear();
  for (const ShapePoint& g : vGriper) ScreenGripers.push_back(GriperToScreen(g));
  // A hit on a line, -2, leaves ActiveGriper as it is; while that is -1, Drag moves the whole
  // shape.
  if (griper >= 0) ActiveGriper = griper;
}

void TShape::Drag(D2D_POINT_2F point) {
  if (!Area || !Axis) return;
  const int dx = ShapeTrunc(double(point.x) - DragAnchor.x);
  const int dy = ShapeTrunc(double(point.y) - DragAnchor.y);
  // The saved pixels are empty until a selection takes them, and again after WriteBackToSource.
  if ((Axis->lastBar == 0 && Area->ChartKind() != 'D') || ScreenGripers.empty()) return;
  const int left = ShapeTrunc(Area->rcPane.left), right = ShapeTrunc(Area->rcPane.right);
  const auto griperAt = [&](int x, float y) {
    // The time is set to 0 so that ResolveTimes takes it from the new bar; with the old time
    // BindAxis would send the griper back.
    return ShapePoint{0, Axis->PixelsToBars(x - left), Area->YToValue(ShapeTrunc(dy + double(y)), false)};
  };
  if (ActiveGriper >= 0) {
    if (ActiveGriper >= static_cast<int>(ScreenGripers.size()) || ActiveGriper >= static_cast<int>(vGriper.size()))
      return;
    const D2D_POINT_2F& s = ScreenGripers[static_cast<std::size_t>(ActiveGriper)];
    vGriper[static_cast<std::size_t>(ActiveGriper)] = griperAt(ShapeTrunc(dx + double(s.x)), s.y);
    return;
  }
  const std::size_t n = ScreenGripers.size();
  // A move of the whole shape stops when its first griper meets the left edge or its last meets
  // the right one. That griper is pinned to the edge.
  int pin = -1, pinX = 0;
  if (left >= ShapeTrunc(dx + double(ScreenGripers.front().x))) {
    pin = 0;
    pinX = left;
  } else if (right <= ShapeTrunc(dx + double(ScreenGripers.back().x))) {
    pin = static_cast<int>(n) - 1;
    pinX = right;
  }
  vGriper.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const D2D_POINT_2F& s = ScreenGripers[i];
    int x = ShapeTrunc(dx + double(s.x));
    if (pin >= 0) {
      const float pinned = ScreenGripers[static_cast<std::size_t>(pin)].x;
      // The others keep their distance from the pinned one. With left 50, gripers at 100 and 180
      // and a move of -70, the first would reach 30 and is held at 50, and the second goes to 180
      // - 100 + 50 = 130. A shape with one griper takes pinX at either edge.
      x = static_cast<int>(i) == pin ? pinX : ShapeTrunc(double(s.x) - pinned) + (pin != 0 ? right : left);
    }
    vGriper.push_back(griperAt(x, s.y));
  }
}

// ---- Bars and times ----------------------------------------------------------------------

void TShape::BindAxis(BarAxis* axis) {
  if (vGriper.empty() || !Area) return;
  Axis = axis;
  // A null axis is stored all the same, so CanDraw then refuses the shape.
  if (!axis) return;
  const char periodKind = axis->owner() ? axis->owner()->AxisPeriodKind() : 'M';
  // A copy from a day chart matches whole trading days. The key's period
  // kind field tells (the contract text may hold a 'D' of its own).
  const bool byTradingDay = CrossPeriod && (periodKind == 'D' || IsDayShapeKey(StrKey));
  // A griper without a time keeps its bar position.
  for (ShapePoint& g : vGriper)
    if (g.Tm != 0) g.X = axis->TimeToIndex(g.Tm, nullptr, byTradingDay);
}

void TShape::ResolveTimes(BarAxis* axis) {
  Axis = axis;
  if (!axis) return;
  BarAxisOwner* owner = axis->owner();
  const char periodKind = owner ? owner->AxisPeriodKind() : 'M';
  const int count = axis->BarCount();
  for (ShapePoint& g : vGriper) {
    // A time once set is kept, and a griper left of the visible bars gets none here.
    if (g.Tm != 0 || g.X < 0) continue;
    // From the count of visible bars to the index among the loaded ones: firstBar 200 and X 15
    // give 215.
    const int i = axis->firstBar + g.X;
    // The last loaded bar does not pass this test and takes the path below.
    if (i < count - 1) {
      const korvane::CltHisQuoteData& bar = axis->BarAt(i);
      g.Tm = periodKind == 'D' ? std::uint64_t(bar.TradeDate) * kShapeDay : bar.DateTimeStamp;
      continue;
    }
    // Right of the loaded bars: counted on from the last visible bar.
    if (!Area || !Area->mainSeries || Area->mainSeries->bars().GetCount() == 0) continue;
    const auto& bars = Area->mainSeries->bars();
    const int last = bars.GetCount() - 1;
    // Kept inside the loaded bars, as lastBar may lie outside them.
    const int ref = axis->lastBar < 0 ? 0 : (axis->lastBar > last ? last : axis->lastBar);
    const std::uint64_t refStamp = bars.GetAt(static_cast<unsigned>(ref)).DateTimeStamp;
    if (axis->kind == 'T') {
      g.Tm = refStamp;
      continue;
    }
    korvane::IClientLink* link = Context().clientLink;
    // The time stays 0, so a later call tries again.
    if (!link || !owner) continue;
    // Held at 0 or more before it becomes unsigned: bar 215 with lastBar 210 gives 5 steps, and a
    // bar before lastBar gives 0.
    std::uint32_t steps = static_cast<std::uint32_t>(i - axis->lastBar > 0 ? i - axis->lastBar : 0);
    g.Tm = link->OffsetBars(axis->Code(), periodKind, static_cast<std::uint32_t>(owner->AxisPeriodValue()), refStamp,
                            &steps, owner->AxisNatural());
  }
}

// ---- Drawing helpers ---------------------------------------------------------------------

void TShape::PenLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, bool antialias) const {
  painter.DrawLine(a, b, Color, static_cast<float>(PenWid), antialias, LineType, 1.0f, false);
}

void TShape::GuideLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, float width) const {
  // Takes no LineType, so guides look alike whatever line style the shape has.
  painter.DrawDashDotLine(a, b, Color, width);
}

void TShape::Label(D2dPainter& painter, const std::wstring& text, const D2D_RECT_F& rect) const {
  ChartText(painter, text, ChartFont::kSmall, rect, 0, ChartRole::kLabelText, Color);
}

std::wstring TShape::PriceTextAt(double y) const {
  if (!Area) return std::wstring();
  // The price is read at the whole pixel row, so it can differ from the exact value a griper
  // holds.
  return Area->FormatPrice(Area->YToValue(ShapeTrunc(y), false));
}

}  // namespace quoteboard
