// The pens' common part: points offered by the layer (kept in the pane,
// snapped by Ctrl and Shift, turned into bar offsets and values), the
// preview's pointer and drawing helpers, the text note's dialog, and the
// factory's pen table.
#include "ShapePen.h"

#include <cmath>
#include <cwchar>
#include <initializer_list>
#include <utility>

#include "BarAxis.h"
#include "BoardContext.h"
#include "ChartArea.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "FigureShapes.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "LineShapes.h"
#include "MsgRelay.h"
#include "QuoteSkin.h"
#include "ShapeFactory.h"
#include "korvane/MainShellApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteboard {

// Gives whole degrees from -180 to 180, truncated toward zero, positive when q is above p on the
// screen. From (0,0), the point (10,-10) gives 45, (10,10) gives -45, (-10,-10) gives 135 and
// (-10,10) gives -135.
int LineAngle(D2D_POINT_2F p, D2D_POINT_2F q) {
  // Preset for a vertical line, where the slope would divide by zero. It is half of the 3.14159
  // used below, so it comes out as exactly 90; two equal points read 90 as well.
  double a = 1.570795;
  if (p.x != q.x) a = std::atan(std::fabs(static_cast<double>(q.y - p.y) / (q.x - p.x)));
  int d = static_cast<int>(a / 3.14159 * 180);
  // Screen y grows downward: "up" is a smaller y. A level line to the
  // left reads 180.
  if (q.x < p.x)
    d = q.y <= p.y ? 180 - d : d - 180;
  else if (q.y > p.y)
    d = -d;
  return d;
}

// Steep lines become vertical and flat ones level by overwriting one coordinate with that of the
// first point. With first at (100,100), the point (110,60) has angle 75 and becomes (100,60),
// while (140,90) has angle 14 and becomes (140,100). At exactly 135 or -135 the point stays as it
// is.
D2D_POINT_2F ShiftConstrained(D2D_POINT_2F first, D2D_POINT_2F point) {
  const int a = LineAngle(first, point);
  if ((a >= 45 && a <= 134) || (a >= -134 && a <= -45)) {
    point.x = first.x;
  } else if (a != 135 && a != -135) {
    point.y = first.y;
  }
  return point;
}

ShapePen::~ShapePen() = default;

// Ctrl is applied before Shift, so the constraint has the last word and the line stays exactly
// vertical or level even if the bar snap moved the point. Shift needs one point already placed, as
// the angle is measured from it.
void ShapePen::SnapPoint(D2D_POINT_2F& point) const {
  if (control && ComGetAsyncKeyState(VK_CONTROL)) control->SnapPointToBar(point.x, point.y);
  if (ComGetAsyncKeyState(VK_SHIFT) && (kind == 3 || kind == 4 || kind == 23) && points.size() == 1 &&
      !screenPoints.empty())
    point = ShiftConstrained(screenPoints[0], point);
}

// A pen collects points until it is done, then ignores further calls. With a GetPointCount of 2,
// the first click fills both points and screenPoints; the second adds to points only and sets
// done. The last point therefore never appears in screenPoints.
void ShapePen::MovePoint(D2D_POINT_2F point, bool click) {
  if (done || !area) return;
  const D2D_RECT_F& pane = area->rcPane;
  if (point.x < pane.left)
    point.x = pane.left;
  else if (point.x > pane.right)
    point.x = pane.right;
  else if (point.y > pane.bottom)
    point.y = pane.bottom;
  else if (point.y < pane.top)
    point.y = pane.top;
  // A call without a click adds nothing, except for kind 24, where it adds the final point and
  // ends the polyline.
  if (!click && kind != 24) return;
  point.x = std::trunc(point.x);
  point.y = std::trunc(point.y);
  SnapPoint(point);
  ShapePoint p;
  // Zero marks the time as unknown; the point is held by its bar offset until TShape::ResolveTimes
  // gives the griper a time.
  p.Tm = 0;
  p.X = axis ? axis->PixelsToBars(static_cast<int>(point.x - pane.left)) : 0;
  p.Y = area->mainAxis.YToValue(static_cast<int>(point.y), false);
  points.push_back(p);
  if ((click && static_cast<int>(points.size()) == GetPointCount()) || (kind == 24 && !click))
    done = 1;
  else
    screenPoints.push_back(point);
}

void ShapePen::DrawPreview(D2dPainter& painter) {
  if (!Drawable()) return;
  POINT cursor{};
  if (!ComGetCursorPos(&cursor)) return;
  // The cursor arrives in screen coordinates and Preview needs the control's own, so a failed
  // conversion draws nothing rather than a figure in the wrong place.
  if (control && !ScreenToCtrl(control, cursor)) return;
  Preview(painter, D2D_POINT_2F{static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
}

D2D_RECT_F ShapePen::Plot() const { return area ? area->rcDraw : D2D_RECT_F{}; }

void ShapePen::PenLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, bool antialias) const {
  painter.DrawLine(a, b, colour, static_cast<float>(width), antialias, lineType, 1.0f);
}

// Unlike PenLine, this uses the inverted skin colour and line type 0, so marks do not take on the
// pen's own colour or line style.
void ShapePen::MarkLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b, bool antialias, float lineWidth) const {
  painter.DrawLine(a, b, GetInvertedSkinColour(), lineWidth, antialias, 0, 1.0f);
}

void ShapePen::PlotVertical(D2dPainter& painter, float x, std::uint32_t lineColour, float lineWidth,
                            bool antialias) const {
  const D2D_RECT_F plot = Plot();
  painter.DrawLine({x, plot.top}, {x, plot.bottom}, lineColour, lineWidth, antialias, 0, 1.0f);
}

void ShapePen::FullLine(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b) const {
  const D2D_RECT_F plot = Plot();
  DrawFullLine(painter, a, b, colour, static_cast<float>(width), plot.left, plot.right, lineType);
}

void ShapePen::Ray(D2dPainter& painter, D2D_POINT_2F a, D2D_POINT_2F b) const {
  DrawRay(painter, a, b, colour, static_cast<float>(width), lineType);
}

void ShapePen::AngleLabel(D2dPainter& painter, D2D_POINT_2F p1, D2D_POINT_2F m) const {
  // LineAngle yields at most four characters, as in -180, so 16 leaves ample room.
  wchar_t label[16];
  std::swprintf(label, 16, L"%d", LineAngle(p1, m));
  ChartText(painter, label, ChartFont::kSmall, D2D_RECT_F{p1.x - 30, p1.y - 20, p1.x + 30, p1.y + 20}, 1 | 4,
            ChartRole::kLabelText, colour);
}

// ---- Default ratio lists -------------------------------------------------------------------

namespace {

void AppendRatios(std::vector<korvane::RatioLine>& out, std::initializer_list<std::pair<double, bool>> levels) {
  for (const auto& [ratio, checked] : levels)
    out.push_back(korvane::RatioLine{static_cast<std::uint8_t>(checked ? 1 : 0), static_cast<float>(ratio)});
}

}  // namespace

void VertHozPen::InitRatios() {
  if (kind != 0) return;
  // Levels run 1.02, 1.01, 1.00, 0.99 and 0.98, with only the middle one checked. The other kind
  // of this pen returns above with an empty list.
  for (int i = 0; i < 5; ++i)
    ratios.push_back(korvane::RatioLine{static_cast<std::uint8_t>(i == 2 ? 1 : 0), static_cast<float>(1.02 - i * 0.01)});
}

void HJF_BFBGPen::InitRatios() {
  if (kind == 8) {
    AppendRatios(ratios, {{0.382, true}, {0.618, true}, {1.382, true}, {1.618, true}});
  } else if (kind == 9) {
    // Levels are 0, 0.25, 0.5, 0.75 and 1, with the two ends unchecked.
    for (int i = 0; i < 5; ++i)
      ratios.push_back(korvane::RatioLine{static_cast<std::uint8_t>(i != 0 && i != 4 ? 1 : 0), static_cast<float>(i * 0.25)});
  }
}

void WaveRulerPen::InitRatios() { AppendWaveRulerRatios(ratios); }

// ---- The text note and the icon mark -------------------------------------------------------

DotPen::DotPen(int kind) : ShapePen(kind) {}
DotPen::~DotPen() = default;

// The dialog runs before the base call, because that call can mark the pen done; by then the
// callback has had its chance to store the text. The dialog holds a raw pointer to this pen, which
// must stay alive while it is shown.
void DotPen::MovePoint(D2D_POINT_2F point, bool click) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (kind == 18 && click && !done && panels) {
    korvane::IMainShellApi* shell = Context().mainShell;
    if (korvane::ITextInput* dialog = panels->CreateTextInput(shell ? shell->GetMainForm() : nullptr)) {
      POINT cursor{};
      if (ComGetCursorPos(&cursor)) dialog->SetPos(cursor.x, cursor.y);
      dialog->SetCallback(this, &DotPen::OnTextInput);
      dialog->ShowModal();
    }
  }
  // The label's point counts whatever the dialog's outcome.
  ShapePen::MovePoint(point, click);
}

void DotPen::OnTextInput(void* pen, korvane::ITextInput* dialog) {
  if (!pen || !dialog) return;
  auto* self = static_cast<DotPen*>(pen);
  self->textFrame = dialog->GetChecked() ? 1 : 0;
  wchar_t label[256] = {};
  dialog->GetText(label, 256);
  // Forces an end within the buffer, so the full 256-character copy below is terminated however
  // long the entered text was.
  label[255] = 0;
  std::wmemcpy(self->text, label, 256);
}

void DotPen::Preview(D2dPainter& painter, D2D_POINT_2F mouse) {
  if (!Drawable() || kind != 17 || !painter.target()) return;
  // The icon strip is loaded on the first preview and kept; after a failed load the next preview
  // tries again.
  if (!icons_) icons_ = LoadPngResource(*painter.target(), 107);
  if (!icons_) return;
  // Icons lie side by side, 16 pixels each: index 3 is cut from x 48 to 64 and drawn centred on
  // the pointer.
  const float sx = 16.0f * static_cast<float>(iconIndex);
  painter.DrawBitmap(*icons_, D2D_RECT_F{mouse.x - 8, mouse.y - 8, mouse.x + 8, mouse.y + 8},
                     D2D_RECT_F{sx, 0, sx + 16, 16});
}

// ---- The factory's pens --------------------------------------------------------------------

namespace {

// The kind is handed to each constructor because shared classes branch on it later. Grouping
// differs from the shapes: kind 25 shares the line pen here but has a shape class of its own.
std::unique_ptr<ShapePen> PenOfKind(int kind) {
  switch (kind) {
    case 0:
    case 1: return std::make_unique<VertHozPen>(kind);
    case 2:
    case 3:
    case 4:
    case 23:
    case 25: return std::make_unique<NoramlLinePen>(kind);
    case 5: return std::make_unique<PXXPen>(kind);
    case 6: return std::make_unique<TrianglePen>(kind);
    case 7: return std::make_unique<RectPen>(kind);
    case 8:
    case 9: return std::make_unique<HJF_BFBGPen>(kind);
    case 10: return std::make_unique<ZQXPen>(kind);
    case 11: return std::make_unique<FBLQPen>(kind);
    case 12:
    case 13: return std::make_unique<SZX_GSXPen>(kind);
    case 14: return std::make_unique<XXHG_Pen>(kind);
    case 15: return std::make_unique<ArcPen>(kind);
    case 16: return std::make_unique<CirclePen>(kind);
    case 17:
    case 18: return std::make_unique<DotPen>(kind);
    case 24: return std::make_unique<BrokenPen>(kind);
    case 26: return std::make_unique<SanglePen>(kind);
    case 27: return std::make_unique<RealCirclePen>(kind);
    case 28: return std::make_unique<EllipsePen>(kind);
    case 29: return std::make_unique<WaveRulerPen>(kind);
    case 30: return std::make_unique<MeasuringPen>(kind);
    case 31: return std::make_unique<FBLQEXPen>(kind);
    case 32:
    case 33: return std::make_unique<RulerPen>(kind);
    default: return nullptr;
  }
}

}  // namespace

// The pen keeps area, axis and control as passed and uses them on later calls, so they have to
// outlive it.
std::unique_ptr<ShapePen> ShapeFactory::CreatePen(KLineControl* control, int kind, ChartArea* area, BarAxis* axis,
                                                  std::uint32_t colour, int width, int lineType,
                                                  const std::vector<korvane::RatioLine>& ratios) const {
  std::unique_ptr<ShapePen> pen = PenOfKind(kind);
  if (!pen) return nullptr;
  pen->area = area;
  pen->axis = axis;
  pen->control = control;
  pen->colour = colour;
  pen->width = width;
  pen->lineType = lineType;
  pen->ratios = ratios;
  // Must follow the copy of the given list, since InitRatios appends: run earlier, its defaults
  // would be overwritten, and run unconditionally, they would mix with the caller's levels.
  if (pen->ratios.empty()) pen->InitRatios();
  return pen;
}

}  // namespace quoteboard
