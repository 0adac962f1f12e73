// The chart's paint: background, title, axes and time labels, pane frames
// and grid, the panes, the cross-hair with its labels and measuring box, the
// range lines, the corner mark, the information texts and the tip box. The
// whole control is repainted on every paint; nothing is cached.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "QuoteSettings.h"
#include "korvane/VornLib.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {
namespace {

// A bar's time stamp is the date as YYYYMMDD times this unit plus the clock as HHMMSSmmm. So
// 20240315093015250 splits into date 20240315 and clock 93015250, which reads as 09:30:15; the
// milliseconds are dropped from the text.
constexpr std::uint64_t kCrossDateUnit = 1000000000ULL;

// A rectangle with its edges swapped counts as empty too, not just one of zero size.
bool Empty(const D2D_RECT_F& r) { return r.right <= r.left || r.bottom <= r.top; }
D2D_POINT_2F Pt(float x, float y) { return D2D_POINT_2F{x, y}; }

// The cursor's time text: date only for daily bars at midnight, the clock
// alone without a date, else both; days carry their weekday's name.
std::wstring CrossTimeText(std::uint64_t stamp, char periodKind) {
  const int date = static_cast<int>(stamp / kCrossDateUnit);
  const std::uint64_t clock = stamp % kCrossDateUnit;
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  const int hour = static_cast<int>(clock / 10000000), minute = static_cast<int>(clock / 100000 % 100),
            second = static_cast<int>(clock / 1000 % 100);
  wchar_t out[64];
  // A stamp below the unit has no date part, so the weekday lookup is skipped as well.
  if (date == 0) {
    std::swprintf(out, 64, L"%02d:%02d:%02d", hour, minute, second);
    return out;
  }
  // A month or day of zero stands for a coarser stamp such as 20240300 or 20240000. It has no
  // weekday, so DayOfWeek is not asked about it.
  const wchar_t* weekday = day != 0 && month != 0 ? Text(559 + DayOfWeek(year, month, day)) : L"";
  // The 'D' here is the daily bar period. It is a different code from axis_.kind, where 'D' marks
  // the time-sharing chart.
  if (clock == 0 && periodKind == 'D') {
    if (day != 0)
      std::swprintf(out, 64, L"%04d/%02d/%02d %ls", year, month, day, weekday);
    else if (month != 0)
      std::swprintf(out, 64, L"%04d/%02d", year, month);
    else
      std::swprintf(out, 64, L"%04d", year);
    return out;
  }
  std::swprintf(out, 64, L"%04d/%02d/%02d %02d:%02d:%02d %ls", year, month, day, hour, minute, second, weekday);
  return out;
}

}  // namespace

void KLineControl::OnDraw(void* renderTarget, char full) {
  D2dPainter painter(renderTarget);
  Paint(painter, full != 0);
}

void KLineControl::PaintTo(platform::gfx::RenderTarget* target, bool full) {
  D2dPainter painter(target);
  Paint(painter, full);
}

// Both entry points end here. The first steps bring layout, data, axis and cursor up to date, and
// the rest draws from back to front, so moving a draw call changes what covers what.
void KLineControl::Paint(D2dPainter& painter, bool full) {
  if (full) OnResized();
  if (pChart_) pChart_->FeedChart();
  axis_.Relayout(input_.bCrossFollowsMouse);
  // Hover items last for one paint, while nHoverItem may keep an index from an earlier one. That
  // is why DrawHoverBox checks the index against the current list.
  paint_.vHoverItems.clear();
  // This has to come before the drawing: it sets rcHistoryShade, used just below, and clears the
  // cross-hair texts. Whatever fills the value texts must therefore run between this call and
  // DrawCrossHair.
  UpdateCrossTime();
  // Without a render target the data, layout and cursor are still updated and the pass still
  // counts as painted; just the drawing is left out.
  if (!painter.target()) {
    paint_.bPainted.store(1);
    return;
  }
  float w = 0, h = 0;
  GetSize(w, h);
  const bool active = pChart_ && pChart_->IsActiveChart();
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ChartColour(active ? ChartRole::kChartBackActive : ChartRole::kChartBack));
  const bool timeSharing = axis_.kind == 'D';
  // For a single day, or without a main series, the shade is still the whole of rcPlotCopy, so a
  // historical time line is shaded over its full width. It is laid right after the background to
  // stay beneath everything else.
  if ((timeSharing && axis_.days > 1) || (bHisTLine_ && axis_.tradeDates[0] != 0))
    painter.FillRect(layout_.rcHistoryShade, ChartColour(ChartRole::kHistoryShade), 0.06f);
  DrawTitle(painter);
  const std::uint32_t frame = ChartColour(ChartRole::kChartFrame);
  // The half-pixel offsets here and below centre a one-pixel line on a pixel row or column; on a
  // whole coordinate it would smear over two.
  if (!Empty(layout_.rcXAxis)) {
    painter.DrawLine(Pt(layout_.rcPlot.left, layout_.rcXAxis.top + 0.5f), Pt(layout_.rcPlot.right, layout_.rcXAxis.top + 0.5f), frame);
    if (options_.bShowXAxis) axis_.DrawTimeLabels(painter);
  }
  if (!Empty(layout_.rcLeftAxis))
    painter.DrawLine(Pt(layout_.rcLeftAxis.right - 0.5f, layout_.rcLeftAxis.top), Pt(layout_.rcLeftAxis.right - 0.5f, layout_.rcLeftAxis.bottom),
                     frame);
  if (!Empty(layout_.rcRightAxis))
    painter.DrawLine(Pt(layout_.rcRightAxis.left + 0.5f, layout_.rcRightAxis.top), Pt(layout_.rcRightAxis.left + 0.5f, layout_.rcRightAxis.bottom),
                     frame);
  DrawFrames(painter);
  DrawAreas(painter);
  DrawTradeLines(painter);
  DrawCrossHair(painter);
  // -1 means no splitter is being dragged. During a drag the dashed line previews the new border
  // at the cursor's height.
  if (layout_.nSplitterDrag != -1)
    painter.DrawDashDotLine(Pt(layout_.rcPlot.left, float(input_.nCrossY)), Pt(layout_.rcPlot.right, float(input_.nCrossY)),
                            ChartColour(ChartRole::kCrossLine), 1);
  DrawRangeLines(painter);
  DrawDragLine(painter);
  if (!bHisTLine_ && active && axis_.kind != 'F')
    painter.FillCornerTriangle(layout_.rcTitle, ChartColour(ChartRole::kMark));
  // The first pane's texts are drawn here and not in DrawAreas, so that the cross-hair and range
  // lines do not run over them.
  if (!vArea_.empty() && axis_.kind != 'F') {
    vArea_[0]->DrawOverlayInfo(painter, timeSharing);
    vArea_[0]->DrawInfoPanel(painter, timeSharing);
  }
  if ((bQuant_ && paint_.nHoverItem != -1) || ReviewRunning()) DrawHoverBox(painter);
  paint_.bPainted.store(1);
}

// Besides the time text this settles the history shade, carries out pending requests to place the
// cursor, and turns the mouse position into cursorBar. On an early return the texts stay empty,
// which the drawing methods take as "no label".
void KLineControl::UpdateCrossTime() {
  layout_.rcHistoryShade = layout_.rcPlotCopy;
  const bool timeSharing = axis_.kind == 'D';
  // dayBarCounts[0] is today's share of the bars. With 300 bars of which 60 are today's, the shade
  // ends after the first 240.
  if (axis_.days > 1 && mainSeries_) {
    const int today = axis_.dayBarCounts[0];
    layout_.rcHistoryShade.right =
        layout_.rcHistoryShade.left + static_cast<float>(axis_.BarsToPixels(mainSeries_->bars().GetCount() - today));
  }
  paint_.szCrossTime.clear();
  paint_.szCrossValue.clear();
  paint_.szCrossValue2.clear();
  if (!mainSeries_ || !(input_.crossShown || range_.bZoomBox || range_.bRangeStat || drawLayer_->IsPenWaiting())) return;
  const int count = mainSeries_->bars().GetCount();
  // A request to jump to a time is served once. The search starts at the first visible bar and
  // takes the first one stamped at or after nCursorTime; if there is none, the cursor stays put
  // and the request is dropped all the same.
  if (input_.bPlaceCursorAtBar) {
    for (int i = axis_.firstBar; i < count; ++i) {
      if (mainSeries_->bars().GetAt(static_cast<unsigned>(i)).DateTimeStamp < input_.nCursorTime) continue;
      axis_.cursorBar = i;
      // Half a bar's width is added so that the line stands in the middle of the bar and not on
      // its left edge.
      input_.nCrossX = static_cast<int>(layout_.rcPlot.left) + axis_.BarsToPixels(i - axis_.firstBar) +
                 static_cast<int>(axis_.BarWidth()) / 2;
      if (ChartArea* pane = Area(0))
        input_.nCrossY = static_cast<int>(pane->ValueToY(mainSeries_->bars().GetAt(static_cast<unsigned>(i)).Close, false));
      int x = input_.nCrossX, y = input_.nCrossY;
      // The system pointer is moved along with the cross-hair, so the next mouse move starts from
      // the new place. The call converts x and y in place, and the pointer moves only if that
      // succeeds.
      if (CtrlToScreenChecked(this, &x, &y)) ComSetCursorPos(x, y);
      break;
    }
    input_.bPlaceCursorAtBar = false;
  } else if (input_.bPlaceCursorAtPrice) {
    const SnapshotSlot last = SnapshotSlotAt(data_.snapshot, 0);
    if (last.present && Area(0)) input_.nCrossY = static_cast<int>(Area(0)->ValueToY(last.value, false));
    input_.bPlaceCursorAtPrice = false;
  }
  // A time-sharing chart counts its bars from 0, a K-line chart from the first visible bar. With
  // firstBar at 120, a mouse position 7 bars into the plot is bar 127 on a K-line chart and bar 7
  // on a time-sharing one.
  const int usable = timeSharing ? count : count - axis_.firstBar;
  if (usable <= 0) return;
  if (input_.bCrossFollowsMouse)
    axis_.cursorBar = axis_.PixelsToBars(input_.nCrossX - static_cast<int>(layout_.rcPlot.left)) + (timeSharing ? 0 : axis_.firstBar);
  std::uint64_t stamp = 0;
  const char periodKind = AxisPeriodKind();
  // Up to the last bar the time is read from the bar itself; the lower bound of 0 covers a cursor
  // left of the plot. Further right on a K-line chart there is no bar yet, so the time has to be
  // worked out.
  if (axis_.cursorBar <= axis_.lastBar || timeSharing) {
    stamp = mainSeries_->bars().GetAt(static_cast<unsigned>(std::max(0, axis_.cursorBar))).DateTimeStamp;
  } else {
    korvane::IClientLink* link = Context().clientLink;
    if (!link) return;
    // With lastBar at 500 and the cursor on 503, the link is asked to step 3 periods on from the
    // last bar's stamp. The count goes in and comes back through stepped; if fewer steps were made
    // the stamp belongs to another bar, so no time is shown.
    const std::uint32_t asked = static_cast<std::uint32_t>(axis_.cursorBar - axis_.lastBar);
    std::uint32_t stepped = asked;
    stamp = link->OffsetBars(axis_.Code(), periodKind, static_cast<std::uint32_t>(AxisPeriodValue()),
                             mainSeries_->bars().GetAt(static_cast<unsigned>(axis_.lastBar)).DateTimeStamp, &stepped,
                             AxisNatural());
    if (stepped < asked) return;
  }
  paint_.szCrossTime = CrossTimeText(stamp, periodKind);
}

void KLineControl::DrawFrames(D2dPainter& painter) {
  if (Empty(layout_.rcPlot)) return;
  const bool timeSharing = axis_.kind == 'D';
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    const ChartArea& pane = *vArea_[i];
    if (!pane.visible || (i == 0 && timeSharing) || Empty(pane.rcButton)) continue;
    const D2D_RECT_F& b = pane.rcButton;
    // The mark sits in a square as wide as the button is high, at its left end. A button 18 high
    // gives a triangle 7 wide and 5 high.
    painter.FillTriangle(D2D_RECT_F{b.left + 5.5f, b.top + 6.5f, b.left + (b.bottom - b.top) - 5.5f, b.bottom - 6.5f}, 3,
                         ChartColour(ChartRole::kDropMark));
  }
  const std::uint32_t frame = ChartColour(ChartRole::kChartFrame);
  // Starts at 1 because each line separates a pane from the one above it; the line lies in the
  // pixel row just over the pane.
  for (std::size_t i = 1; i < vArea_.size(); ++i) {
    const ChartArea& pane = *vArea_[i];
    if (!pane.visible || Empty(pane.rcPane)) continue;
    painter.DrawLine(Pt(pane.rcPane.left, pane.rcPane.top - 0.5f), Pt(pane.rcPane.right, pane.rcPane.top - 0.5f), frame);
  }
  if (!(QuoteSettings().Base.bShowKlineYAxis != 0 || timeSharing)) return;
  for (const AxisLabel& label : axis_.timeLabels) {
    // The first label not shown ends the loop, so shown labels have to stand at the front of
    // timeLabels.
    if (!label.shown) break;
    const float x = layout_.rcPlot.left + static_cast<float>(label.pos) + 0.5f;
    if (label.dashedLine)
      painter.DrawDashDotLine(Pt(x, layout_.rcPlot.top), Pt(x, layout_.rcPlot.bottom), frame, 1);
    else
      painter.DrawLine(Pt(x, layout_.rcPlot.top), Pt(x, layout_.rcPlot.bottom), frame);
  }
}

void KLineControl::DrawAreas(D2dPainter& painter) {
  // A spread has no single contract and is recognised by its id instead. With neither, there is
  // nothing to scale or draw.
  if (!axis_.contract && !(axis_.isSpread && axis_.spreadId[0])) return;
  const bool timeSharing = axis_.kind == 'D';
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    ChartArea& pane = *vArea_[i];
    const bool main = i == 0;
    if (main && range_.bRangeStat && range_.bRangeShown) {
      const D2D_RECT_F& d = pane.rcDraw;
      const float a = static_cast<float>(range_.nRangeBeginX), b = static_cast<float>(range_.nRangeEndX);
      // The range may have been dragged from right to left, so its ends are put in order first.
      // The fill comes before the series, which keeps the bars readable on top of it.
      painter.FillRect(D2D_RECT_F{std::min(a, b), d.top, std::max(a, b), d.bottom}, ChartColour(ChartRole::kRangeFill));
      painter.DrawDashDotLine(Pt(a, d.top), Pt(a, d.bottom), 0xFDB927, 1);
      painter.DrawDashDotLine(Pt(b, d.top), Pt(b, d.bottom), 0xFDB927, 1);
    }
    // Scales are renewed before the labels and series of the same pane are drawn, so that both
    // match the current data and axis drag.
    pane.UpdateScales(main, timeSharing, input_.nAxisDragDelta, options_.nOverlayType);
    pane.DrawValueLabels(painter, main);
    pane.DrawSeries(painter, main, timeSharing, options_.bShowMainIndicators);
    if (!(main && timeSharing)) pane.DrawIndicatorTitles(painter);
    pane.DrawStatusText(painter, main);
    if (static_cast<int>(i) == layout_.nSelectedArea && i != 0)
      painter.DrawRect(pane.rcPane, ChartColour(ChartRole::kSelectedArea));
  }
  // User drawings come after the last pane, so no pane's series can cover them.
  if (drawings_.bShowDrawings) drawLayer_->Draw(painter);
}

void KLineControl::DrawCrossHair(D2dPainter& painter) {
  // Normally the cross-hair needs focus and no trade line mode. A waiting pen shows it regardless,
  // and cursor sync shows it on a chart without focus.
  const bool shown = (input_.crossShown && trade_.nTradeLineMode == 0 && IsFocus()) || drawLayer_->IsPenWaiting() ||
                     (input_.crossShown && options_.bCursorSync);
  if (!shown) return;
  // Drawn ahead of PushClip, so the box and its line are not cut to the plot.
  if (input_.bPlotButtonDown && QuoteSettings().Base.bStartCrossLine) DrawMeasureBox(painter);
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  painter.PushClip(layout_.rcPlotCopy);
  // The right edge of the last bar. Left of it the hollow style can leave out the full lines and
  // rely on DrawCursorBar; in the blank space beyond there is no bar to mark, so the full lines
  // are drawn.
  const float e = layout_.rcPlot.left + static_cast<float>(axis_.BarsToPixels(axis_.lastBar - axis_.firstBar)) +
                  static_cast<float>(axis_.BarWidth());
  const std::uint32_t cross = ChartColour(ChartRole::kCrossLine);
  const bool kline = axis_.kind == 'K';
  const bool hollow = kline && settings.bCrossCursorHollow && options_.KStyle == 0 && input_.nCrossX < e;
  const float cx = static_cast<float>(input_.nCrossX) + 0.5f, cy = static_cast<float>(input_.nCrossY) + 0.5f;
  if (!hollow) {
    painter.DrawLine(Pt(layout_.rcPlot.left, cy), Pt(layout_.rcPlot.right, cy), cross);
    painter.DrawLine(Pt(cx, layout_.rcPlot.top), Pt(cx, layout_.rcPlot.bottom), cross);
  }
  if (kline && !vArea_.empty() && input_.nCrossX < e && mainSeries_)
    mainSeries_->DrawCursorBar(painter, input_.nCrossX, input_.nCrossY, layout_.rcPlot);
  painter.PopClip();
  const std::uint32_t back = ChartColour(ChartRole::kCrossLabelBack);
  // While zooming or picking a range, DrawRangeLines places this same text itself.
  if (!paint_.szCrossTime.empty() && !range_.bZoomBox && !range_.bRangeStat) {
    const float width = ChartMeasure(paint_.szCrossTime, ChartFont::kSmall).width + 10;
    D2D_RECT_F band = layout_.rcXAxis;
    if (!options_.bShowXAxis) band = D2D_RECT_F{layout_.rcXAxis.left, layout_.rcXAxis.top - 16, layout_.rcXAxis.right, layout_.rcXAxis.top};
    float left = static_cast<float>(input_.nCrossX) - width / 2;
    // Keeps the centred label inside the plot. With the plot from 50 to 650, a label 80 wide and
    // the cursor at 640, left goes from 600 to 570.
    left = std::min(std::max(left, layout_.rcPlot.left), layout_.rcPlot.right - width);
    const D2D_RECT_F r{left, band.top + 2, left + width, band.bottom};
    painter.FillRect(r, back);
    painter.DrawRect(r, cross);
    ChartText(painter, paint_.szCrossTime, ChartFont::kSmall, r, 1 | 4, ChartRole::kCrossLabelText);
  }
  if (paint_.szCrossValue.empty()) return;
  const bool inMain = vArea_.size() < 2 || vArea_[0]->rcDraw.bottom >= input_.nCrossY;
  const bool twoRows = axis_.kind == 'D' && inMain;
  D2D_RECT_F box = layout_.rcRightAxis;
  // Only a time-sharing chart with its Y axis shown puts the box in the axis strip. Otherwise the
  // box is fitted to the text at the plot's right edge; its zero top and bottom are filled in
  // below.
  if (!(options_.bShowYAxis && axis_.kind == 'D')) {
    const float width = ChartMeasure(paint_.szCrossValue, ChartFont::kSmall).width + 5;
    box = D2D_RECT_F{layout_.rcPlot.right - width, 0, layout_.rcPlot.right, 0};
  }
  const float height = twoRows ? 36.0f : 18.0f;
  // The box is centred on the cursor but held inside the plot. With the plot from 30 to 430, a
  // height of 36 and the cursor at 425, top goes from 407 to 394. In a plot lower than the box,
  // the top edge wins.
  box.top = std::max(std::min(static_cast<float>(input_.nCrossY) - height / 2, layout_.rcPlot.bottom - height), layout_.rcPlot.top);
  box.bottom = box.top + height;
  painter.FillRect(box, back);
  painter.DrawRect(box, cross);
  if (twoRows) {
    ChartText(painter, paint_.szCrossValue, ChartFont::kSmall, D2D_RECT_F{box.left, box.top, box.right, box.top + 18}, 1 | 4,
              ChartRole::kCrossLabelText);
    ChartText(painter, paint_.szCrossValue2, ChartFont::kSmall, D2D_RECT_F{box.left, box.top + 18, box.right, box.bottom},
              1 | 4, ChartRole::kCrossLabelText);
  } else if (!paint_.szCrossValue2.empty()) {
    ChartText(painter, paint_.szCrossValue2, ChartFont::kSmall, box, 1 | 4, ChartRole::kCrossLabelText);
    const float width = ChartMeasure(paint_.szCrossValue, ChartFont::kSmall).width + 5;
    // With two values outside the two-row case, the first goes to the left axis, its box growing
    // leftwards from the axis line.
    const D2D_RECT_F left{layout_.rcLeftAxis.right - width, box.top, layout_.rcLeftAxis.right, box.bottom};
    painter.FillRect(left, back);
    painter.DrawRect(left, cross);
    ChartText(painter, paint_.szCrossValue, ChartFont::kSmall, left, 1 | 4, ChartRole::kCrossLabelText);
  } else {
    ChartText(painter, paint_.szCrossValue, ChartFont::kSmall, box, 1 | 4, ChartRole::kCrossLabelText);
  }
}

void KLineControl::DrawMeasureBox(D2dPainter& painter) {
  D2D_RECT_F box{float(input_.nCrossX) + 10, float(input_.nCrossY) + 10, float(input_.nCrossX) + 110, float(input_.nCrossY) + 43};
  // The box is 100 by 33 and flips to the cursor's other side when it would cross the right edge:
  // with the edge at 650 and the cursor at 600, 610 to 710 becomes 490 to 590. The left check must
  // follow, since the flip can push the box out on that side.
  if (box.right >= layout_.rcPlot.right) {
    box.right = float(input_.nCrossX) - 10;
    box.left = box.right - 100;
  }
  if (box.bottom >= layout_.rcPlot.bottom) {
    box.bottom = layout_.rcPlot.bottom;
    box.top = box.bottom - 33;
  }
  if (box.left < layout_.rcPlot.left) {
    box.left = layout_.rcPlot.left + 10;
    box.right = box.left + 100;
  }
  if (box.top < layout_.rcPlot.top) {
    box.top = layout_.rcPlot.top + 10;
    box.bottom = box.top + 33;
  }
  if (input_.fMeasureX > 0 && input_.fMeasureY > 0)
    painter.DrawDashDotLine(Pt(input_.fMeasureX, input_.fMeasureY), Pt(float(input_.nCrossX), float(input_.nCrossY)),
                            ChartColour(ChartRole::kCrossLine), 1);
  painter.FillRect(box, ChartColour(ChartRole::kInfoBack));
  painter.DrawRect(box, ChartColour(ChartRole::kChartFrame));
  ChartArea* pane = Area(0);
  if (!pane || !mainSeries_) return;
  const auto barAt = [&](float x) {
    return axis_.firstBar + axis_.PixelsToBars(static_cast<int>(x - layout_.rcPlot.left));
  };
  int a = barAt(input_.fMeasureX), b = barAt(static_cast<float>(input_.nCrossX));
  // Ordering the ends lets a measure run leftwards. Both end bars count, so bars 120 and 124 make
  // 5.
  if (a > b) std::swap(a, b);
  const int n = b - a + 1;
  const auto days = [](std::uint32_t date) {
    const int y = static_cast<int>(date / 10000), m = static_cast<int>(date / 100 % 100), d = static_cast<int>(date % 100);
    // Days since a fixed origin (civil calendar), so differences are exact.
    const int yy = y - (m <= 2 ? 1 : 0);
    // Subtracting 399 first makes the division round down for negative years as well.
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    // The year is taken to begin in March, which puts a leap day at its very end: 1 March is day 0
    // and 29 February day 365. Thus 20240228 and 20240301 come out 2 days apart.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
  };
  const std::uint32_t early = mainSeries_->bars().GetAt(static_cast<unsigned>(std::max(0, a))).TradeDate;
  const std::uint32_t late = mainSeries_->bars().GetAt(static_cast<unsigned>(std::max(0, b))).TradeDate;
  // Calendar days with both ends included, so weekends count: Friday 20240315 to Monday 20240318
  // gives 4, and a single date gives 1. Dates in the wrong order give 0.
  const int d = late < early ? 0 : 1 + days(late) - days(early);
  ChartText(painter, FormatLangText(441, {n, d}), ChartFont::kSmall,
            D2D_RECT_F{box.left + 3, box.top, box.right, box.top + 16}, 0, ChartRole::kLabelText);
  const double at = pane->YToValue(input_.nCrossY, axis_.kind == 'D');
  const double from = pane->YToValue(static_cast<int>(input_.fMeasureY), axis_.kind == 'D');
  wchar_t percent[32] = L"";
  // A start value of zero has no percentage, so the text stays empty and just the difference is
  // shown. From 4000 to 4050 it reads 50 with (1.25%).
  if (from != 0) std::swprintf(percent, 32, L"(%0.2f%%)", (at - from) / from * 100);
  ChartText(painter, pane->FormatPrice(at - from) + percent, ChartFont::kSmall,
            D2D_RECT_F{box.left + 3, box.top + 16, box.right, box.top + 32}, 4, ChartRole::kLabelText);
}

void KLineControl::DrawRangeLines(D2dPainter& painter) {
  // Once the range is fixed, DrawAreas paints its fill and edges in the main pane, and these lines
  // would double them.
  if (range_.bRangeShown) return;
  if (!range_.bZoomBox && !range_.bRangeStat && !range_.bRangeMenuPending) return;
  if (range_.bZoomBox && range_.bRangeStat && !range_.bRangeMenuPending) return;
  const std::uint32_t colour = GetInvertedSkinColour();
  // The starting line appears only while the button is held; before that, just the line at the
  // range's moving end is drawn.
  if (input_.bPlotButtonDown)
    painter.DrawDashDotLine(Pt(float(range_.nRangeBeginX), layout_.rcPlot.top), Pt(float(range_.nRangeBeginX), layout_.rcPlot.bottom), colour, 1);
  painter.DrawLine(Pt(float(range_.nRangeEndX), layout_.rcPlot.top), Pt(float(range_.nRangeEndX), layout_.rcPlot.bottom), colour);
  if (paint_.szCrossTime.empty()) return;
  const float width = ChartMeasure(paint_.szCrossTime, ChartFont::kSmall).width + 10;
  D2D_RECT_F band = options_.bShowXAxis ? layout_.rcXAxis : D2D_RECT_F{layout_.rcXAxis.left, layout_.rcXAxis.top - 16, layout_.rcXAxis.right, layout_.rcXAxis.top};
  // Unlike the cross-hair's label, this one begins at the cursor and is pushed back only at the
  // right edge.
  float left = static_cast<float>(input_.nCrossX);
  if (left + width > layout_.rcPlot.right) left = layout_.rcPlot.right - width;
  const D2D_RECT_F r{left, band.top + 2, left + width, band.bottom};
  painter.FillRect(r, ChartColour(ChartRole::kCrossLabelBack));
  painter.DrawRect(r, ChartColour(ChartRole::kCrossLine));
  ChartText(painter, paint_.szCrossTime, ChartFont::kSmall, r, 1 | 4, ChartRole::kCrossLabelText);
}

void KLineControl::DrawHoverBox(D2dPainter& painter) {
  // Cleared before the checks, so a paint without a tip leaves no old rectangle behind.
  paint_.rcHoverBox = D2D_RECT_F{};
  if (paint_.nHoverItem < 0 || paint_.nHoverItem >= static_cast<int>(paint_.vHoverItems.size())) return;
  std::vector<std::wstring> rows;
  // One item's text holds several rows parted by '#'; empty rows are dropped and take no height.
  for (const std::wstring& row : SplitWString(paint_.vHoverItems[static_cast<std::size_t>(paint_.nHoverItem)].text, L'#'))
    if (!row.empty()) rows.push_back(row);
  if (rows.empty()) return;
  float width = 0, height = 0;
  std::vector<float> heights;
  for (const std::wstring& row : rows) {
    const D2D_SIZE_F size = ChartMeasure(row, ChartFont::kText);
    width = std::max(width, size.width);
    // A row is its text plus 4, but at least 22: text 16 high gets 22, text 20 high gets 24. The
    // heights are kept because the drawing loop steps down by them.
    heights.push_back(std::max(size.height + 4, 22.0f));
    height += heights.back();
  }
  width += 20;
  float x = input_.fMouseX, y = input_.fMouseY;
  float w = 0, h = 0;
  GetSize(w, h);
  if (y < 50) y += 20;
  // Near the bottom the tip goes above the mouse. With a control 600 high, the mouse at 560 and a
  // tip of 66, 636 exceeds 600, so y becomes 494.
  if (y + height + 10 > h) y -= height;
  if (x + width > w) x -= width;
  const D2D_RECT_F box{x, y, x + width, y + height};
  paint_.rcHoverBox = box;
  painter.FillRect(box, ChartColour(ChartRole::kChartBack), 0.7f);
  painter.DrawRect(box, ChartColour(ChartRole::kTipFrame));
  float top = y;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const D2D_RECT_F row{x, top, x + width, top + heights[i]};
    // The first row becomes a title band only if others follow; a lone row is drawn as plain text.
    // The band reaches one pixel lower to close the seam to the next row.
    if (i == 0 && rows.size() >= 2) {
      painter.FillRect(D2D_RECT_F{row.left, row.top, row.right, row.bottom + 1}, ChartColour(ChartRole::kTipFrame), 0.7f);
      ChartText(painter, rows[i], ChartFont::kText, row, 1 | 4, ChartRole::kTipTitle);
    } else {
      ChartText(painter, rows[i], ChartFont::kText, D2D_RECT_F{row.left + 5, row.top, row.right, row.bottom}, 4,
                ChartRole::kLabelText);
    }
    top += heights[i];
  }
}

}  // namespace quoteboard
