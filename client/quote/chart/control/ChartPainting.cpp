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

constexpr std::uint64_t kCrossDateUnit = 1000000000ULL;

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
  if (date == 0) {
    std::swprintf(out, 64, L"%02d:%02d:%02d", hour, minute, second);
    return out;
  }
  const wchar_t* weekday = day != 0 && month != 0 ? Text(559 + DayOfWeek(year, month, day)) : L"";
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

void KLineControl::Paint(D2dPainter& painter, bool full) {
  if (full) OnResized();
  if (pChart_) pChart_->FeedChart();
  axis_.Relayout(bCrossFollowsMouse_);
  vHoverItems_.clear();
  UpdateCrossTime();
  if (!painter.target()) {
    bPainted_.store(1);
    return;
  }
  float w = 0, h = 0;
  GetSize(w, h);
  const bool active = pChart_ && pChart_->IsActiveChart();
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ChartColour(active ? ChartRole::kChartBackActive : ChartRole::kChartBack));
  const bool timeSharing = axis_.kind == 'D';
  if ((timeSharing && axis_.days > 1) || (bHisTLine_ && axis_.tradeDates[0] != 0))
    painter.FillRect(rcHistoryShade_, ChartColour(ChartRole::kHistoryShade), 0.06f);
  DrawTitle(painter);
  const std::uint32_t frame = ChartColour(ChartRole::kChartFrame);
  if (!Empty(rcXAxis_)) {
    painter.DrawLine(Pt(rcPlot_.left, rcXAxis_.top + 0.5f), Pt(rcPlot_.right, rcXAxis_.top + 0.5f), frame);
    if (bShowXAxis_) axis_.DrawTimeLabels(painter);
  }
  if (!Empty(rcLeftAxis_))
    painter.DrawLine(Pt(rcLeftAxis_.right - 0.5f, rcLeftAxis_.top), Pt(rcLeftAxis_.right - 0.5f, rcLeftAxis_.bottom),
                     frame);
  if (!Empty(rcRightAxis_))
    painter.DrawLine(Pt(rcRightAxis_.left + 0.5f, rcRightAxis_.top), Pt(rcRightAxis_.left + 0.5f, rcRightAxis_.bottom),
                     frame);
  DrawFrames(painter);
  DrawAreas(painter);
  DrawTradeLines(painter);
  DrawCrossHair(painter);
  if (nSplitterDrag_ != -1)
    painter.DrawDashDotLine(Pt(rcPlot_.left, float(nCrossY_)), Pt(rcPlot_.right, float(nCrossY_)),
                            ChartColour(ChartRole::kCrossLine), 1);
  DrawRangeLines(painter);
  DrawDragLine(painter);
  if (!bHisTLine_ && active && axis_.kind != 'F')
    painter.FillCornerTriangle(rcTitle_, ChartColour(ChartRole::kMark));
  if (!vArea_.empty() && axis_.kind != 'F') {
    vArea_[0]->DrawOverlayInfo(painter, timeSharing);
    vArea_[0]->DrawInfoPanel(painter, timeSharing);
  }
  if ((bQuant_ && nHoverItem_ != -1) || ReviewRunning()) DrawHoverBox(painter);
  bPainted_.store(1);
}

void KLineControl::UpdateCrossTime() {
  rcHistoryShade_ = rcPlotCopy_;
  const bool timeSharing = axis_.kind == 'D';
  if (axis_.days > 1 && mainSeries_) {
    const int today = axis_.dayBarCounts[0];
    rcHistoryShade_.right =
        rcHistoryShade_.left + static_cast<float>(axis_.BarsToPixels(mainSeries_->bars().GetCount() - today));
  }
  szCrossTime_.clear();
  szCrossValue_.clear();
  szCrossValue2_.clear();
  if (!mainSeries_ || !(crossShown_ || bZoomBox_ || bRangeStat_ || drawLayer_->IsPenWaiting())) return;
  const int count = mainSeries_->bars().GetCount();
  if (bPlaceCursorAtBar_) {
    for (int i = axis_.firstBar; i < count; ++i) {
      if (mainSeries_->bars().GetAt(static_cast<unsigned>(i)).DateTimeStamp < nCursorTime_) continue;
      axis_.cursorBar = i;
      nCrossX_ = static_cast<int>(rcPlot_.left) + axis_.BarsToPixels(i - axis_.firstBar) +
                 static_cast<int>(axis_.BarWidth()) / 2;
      if (ChartArea* pane = Area(0))
        nCrossY_ = static_cast<int>(pane->ValueToY(mainSeries_->bars().GetAt(static_cast<unsigned>(i)).Close, false));
      int x = nCrossX_, y = nCrossY_;
      if (CtrlToScreenChecked(this, &x, &y)) ComSetCursorPos(x, y);
      break;
    }
    bPlaceCursorAtBar_ = false;
  } else if (bPlaceCursorAtPrice_) {
    const SnapshotSlot last = SnapshotSlotAt(snapshot_, 0);
    if (last.present && Area(0)) nCrossY_ = static_cast<int>(Area(0)->ValueToY(last.value, false));
    bPlaceCursorAtPrice_ = false;
  }
  const int usable = timeSharing ? count : count - axis_.firstBar;
  if (usable <= 0) return;
  if (bCrossFollowsMouse_)
    axis_.cursorBar = axis_.PixelsToBars(nCrossX_ - static_cast<int>(rcPlot_.left)) + (timeSharing ? 0 : axis_.firstBar);
  std::uint64_t stamp = 0;
  const char periodKind = AxisPeriodKind();
  if (axis_.cursorBar <= axis_.lastBar || timeSharing) {
    stamp = mainSeries_->bars().GetAt(static_cast<unsigned>(std::max(0, axis_.cursorBar))).DateTimeStamp;
  } else {
    korvane::IClientLink* link = Context().clientLink;
    if (!link) return;
    const std::uint32_t asked = static_cast<std::uint32_t>(axis_.cursorBar - axis_.lastBar);
    std::uint32_t stepped = asked;
    stamp = link->OffsetBars(axis_.Code(), periodKind, static_cast<std::uint32_t>(AxisPeriodValue()),
                             mainSeries_->bars().GetAt(static_cast<unsigned>(axis_.lastBar)).DateTimeStamp, &stepped,
                             AxisNatural());
    if (stepped < asked) return;
  }
  szCrossTime_ = CrossTimeText(stamp, periodKind);
}

void KLineControl::DrawFrames(D2dPainter& painter) {
  if (Empty(rcPlot_)) return;
  const bool timeSharing = axis_.kind == 'D';
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    const ChartArea& pane = *vArea_[i];
    if (!pane.visible || (i == 0 && timeSharing) || Empty(pane.rcButton)) continue;
    const D2D_RECT_F& b = pane.rcButton;
    painter.FillTriangle(D2D_RECT_F{b.left + 5.5f, b.top + 6.5f, b.left + (b.bottom - b.top) - 5.5f, b.bottom - 6.5f}, 3,
                         ChartColour(ChartRole::kDropMark));
  }
  const std::uint32_t frame = ChartColour(ChartRole::kChartFrame);
  for (std::size_t i = 1; i < vArea_.size(); ++i) {
    const ChartArea& pane = *vArea_[i];
    if (!pane.visible || Empty(pane.rcPane)) continue;
    painter.DrawLine(Pt(pane.rcPane.left, pane.rcPane.top - 0.5f), Pt(pane.rcPane.right, pane.rcPane.top - 0.5f), frame);
  }
  if (!(QuoteSettings().Base.bShowKlineYAxis != 0 || timeSharing)) return;
  for (const AxisLabel& label : axis_.timeLabels) {
    if (!label.shown) break;
    const float x = rcPlot_.left + static_cast<float>(label.pos) + 0.5f;
    if (label.dashedLine)
      painter.DrawDashDotLine(Pt(x, rcPlot_.top), Pt(x, rcPlot_.bottom), frame, 1);
    else
      painter.DrawLine(Pt(x, rcPlot_.top), Pt(x, rcPlot_.bottom), frame);
  }
}

void KLineControl::DrawAreas(D2dPainter& painter) {
  if (!axis_.contract && !(axis_.isSpread && axis_.spreadId[0])) return;
  const bool timeSharing = axis_.kind == 'D';
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    ChartArea& pane = *vArea_[i];
    const bool main = i == 0;
    if (main && bRangeStat_ && bRangeShown_) {
      const D2D_RECT_F& d = pane.rcDraw;
      const float a = static_cast<float>(nRangeBeginX_), b = static_cast<float>(nRangeEndX_);
      painter.FillRect(D2D_RECT_F{std::min(a, b), d.top, std::max(a, b), d.bottom}, ChartColour(ChartRole::kRangeFill));
      painter.DrawDashDotLine(Pt(a, d.top), Pt(a, d.bottom), 0xFDB927, 1);
      painter.DrawDashDotLine(Pt(b, d.top), Pt(b, d.bottom), 0xFDB927, 1);
    }
    pane.UpdateScales(main, timeSharing, nAxisDragDelta_, nOverlayType_);
    pane.DrawValueLabels(painter, main);
    pane.DrawSeries(painter, main, timeSharing, bShowMainIndicators_);
    if (!(main && timeSharing)) pane.DrawIndicatorTitles(painter);
    pane.DrawStatusText(painter, main);
    if (static_cast<int>(i) == nSelectedArea_ && i != 0)
      painter.DrawRect(pane.rcPane, ChartColour(ChartRole::kSelectedArea));
  }
  if (bShowDrawings_) drawLayer_->Draw(painter);
}

void KLineControl::DrawCrossHair(D2dPainter& painter) {
  const bool shown = (crossShown_ && nTradeLineMode_ == 0 && IsFocus()) || drawLayer_->IsPenWaiting() ||
                     (crossShown_ && bCursorSync_);
  if (!shown) return;
  if (bPlotButtonDown_ && QuoteSettings().Base.bStartCrossLine) DrawMeasureBox(painter);
  const korvane::TBaseQuoteCfg settings = QuoteSettings().Base;
  painter.PushClip(rcPlotCopy_);
  const float e = rcPlot_.left + static_cast<float>(axis_.BarsToPixels(axis_.lastBar - axis_.firstBar)) +
                  static_cast<float>(axis_.BarWidth());
  const std::uint32_t cross = ChartColour(ChartRole::kCrossLine);
  const bool kline = axis_.kind == 'K';
  const bool hollow = kline && settings.bCrossCursorHollow && KStyle_ == 0 && nCrossX_ < e;
  const float cx = static_cast<float>(nCrossX_) + 0.5f, cy = static_cast<float>(nCrossY_) + 0.5f;
  if (!hollow) {
    painter.DrawLine(Pt(rcPlot_.left, cy), Pt(rcPlot_.right, cy), cross);
    painter.DrawLine(Pt(cx, rcPlot_.top), Pt(cx, rcPlot_.bottom), cross);
  }
  if (kline && !vArea_.empty() && nCrossX_ < e && mainSeries_)
    mainSeries_->DrawCursorBar(painter, nCrossX_, nCrossY_, rcPlot_);
  painter.PopClip();
  const std::uint32_t back = ChartColour(ChartRole::kCrossLabelBack);
  if (!szCrossTime_.empty() && !bZoomBox_ && !bRangeStat_) {
    const float width = ChartMeasure(szCrossTime_, ChartFont::kSmall).width + 10;
    D2D_RECT_F band = rcXAxis_;
    if (!bShowXAxis_) band = D2D_RECT_F{rcXAxis_.left, rcXAxis_.top - 16, rcXAxis_.right, rcXAxis_.top};
    float left = static_cast<float>(nCrossX_) - width / 2;
    left = std::min(std::max(left, rcPlot_.left), rcPlot_.right - width);
    const D2D_RECT_F r{left, band.top + 2, left + width, band.bottom};
    painter.FillRect(r, back);
    painter.DrawRect(r, cross);
    ChartText(painter, szCrossTime_, ChartFont::kSmall, r, 1 | 4, ChartRole::kCrossLabelText);
  }
  if (szCrossValue_.empty()) return;
  const bool inMain = vArea_.size() < 2 || vArea_[0]->rcDraw.bottom >= nCrossY_;
  const bool twoRows = axis_.kind == 'D' && inMain;
  D2D_RECT_F box = rcRightAxis_;
  if (!(bShowYAxis_ && axis_.kind == 'D')) {
    const float width = ChartMeasure(szCrossValue_, ChartFont::kSmall).width + 5;
    box = D2D_RECT_F{rcPlot_.right - width, 0, rcPlot_.right, 0};
  }
  const float height = twoRows ? 36.0f : 18.0f;
  box.top = std::max(std::min(static_cast<float>(nCrossY_) - height / 2, rcPlot_.bottom - height), rcPlot_.top);
  box.bottom = box.top + height;
  painter.FillRect(box, back);
  painter.DrawRect(box, cross);
  if (twoRows) {
    ChartText(painter, szCrossValue_, ChartFont::kSmall, D2D_RECT_F{box.left, box.top, box.right, box.top + 18}, 1 | 4,
              ChartRole::kCrossLabelText);
    ChartText(painter, szCrossValue2_, ChartFont::kSmall, D2D_RECT_F{box.left, box.top + 18, box.right, box.bottom},
              1 | 4, ChartRole::kCrossLabelText);
  } else if (!szCrossValue2_.empty()) {
    ChartText(painter, szCrossValue2_, ChartFont::kSmall, box, 1 | 4, ChartRole::kCrossLabelText);
    const float width = ChartMeasure(szCrossValue_, ChartFont::kSmall).width + 5;
    const D2D_RECT_F left{rcLeftAxis_.right - width, box.top, rcLeftAxis_.right, box.bottom};
    painter.FillRect(left, back);
    painter.DrawRect(left, cross);
    ChartText(painter, szCrossValue_, ChartFont::kSmall, left, 1 | 4, ChartRole::kCrossLabelText);
  } else {
    ChartText(painter, szCrossValue_, ChartFont::kSmall, box, 1 | 4, ChartRole::kCrossLabelText);
  }
}

void KLineControl::DrawMeasureBox(D2dPainter& painter) {
  D2D_RECT_F box{float(nCrossX_) + 10, float(nCrossY_) + 10, float(nCrossX_) + 110, float(nCrossY_) + 43};
  if (box.right >= rcPlot_.right) {
    box.right = float(nCrossX_) - 10;
    box.left = box.right - 100;
  }
  if (box.bottom >= rcPlot_.bottom) {
    box.bottom = rcPlot_.bottom;
    box.top = box.bottom - 33;
  }
  if (box.left < rcPlot_.left) {
    box.left = rcPlot_.left + 10;
    box.right = box.left + 100;
  }
  if (box.top < rcPlot_.top) {
    box.top = rcPlot_.top + 10;
    box.bottom = box.top + 33;
  }
  if (fMeasureX_ > 0 && fMeasureY_ > 0)
    painter.DrawDashDotLine(Pt(fMeasureX_, fMeasureY_), Pt(float(nCrossX_), float(nCrossY_)),
                            ChartColour(ChartRole::kCrossLine), 1);
  painter.FillRect(box, ChartColour(ChartRole::kInfoBack));
  painter.DrawRect(box, ChartColour(ChartRole::kChartFrame));
  ChartArea* pane = Area(0);
  if (!pane || !mainSeries_) return;
  const auto barAt = [&](float x) {
    return axis_.firstBar + axis_.PixelsToBars(static_cast<int>(x - rcPlot_.left));
  };
  int a = barAt(fMeasureX_), b = barAt(static_cast<float>(nCrossX_));
  if (a > b) std::swap(a, b);
  const int n = b - a + 1;
  const auto days = [](std::uint32_t date) {
    const int y = static_cast<int>(date / 10000), m = static_cast<int>(date / 100 % 100), d = static_cast<int>(date % 100);
    // Days since a fixed origin (civil calendar), so differences are exact.
    const int yy = y - (m <= 2 ? 1 : 0);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
  };
  const std::uint32_t early = mainSeries_->bars().GetAt(static_cast<unsigned>(std::max(0, a))).TradeDate;
  const std::uint32_t late = mainSeries_->bars().GetAt(static_cast<unsigned>(std::max(0, b))).TradeDate;
  const int d = late < early ? 0 : 1 + days(late) - days(early);
  ChartText(painter, FormatLangText(441, {n, d}), ChartFont::kSmall,
            D2D_RECT_F{box.left + 3, box.top, box.right, box.top + 16}, 0, ChartRole::kLabelText);
  const double at = pane->YToValue(nCrossY_, axis_.kind == 'D');
  const double from = pane->YToValue(static_cast<int>(fMeasureY_), axis_.kind == 'D');
  wchar_t percent[32] = L"";
  if (from != 0) std::swprintf(percent, 32, L"(%0.2f%%)", (at - from) / from * 100);
  ChartText(painter, pane->FormatPrice(at - from) + percent, ChartFont::kSmall,
            D2D_RECT_F{box.left + 3, box.top + 16, box.right, box.top + 32}, 4, ChartRole::kLabelText);
}

void KLineControl::DrawRangeLines(D2dPainter& painter) {
  if (bRangeShown_) return;
  if (!bZoomBox_ && !bRangeStat_ && !bRangeMenuPending_) return;
  if (bZoomBox_ && bRangeStat_ && !bRangeMenuPending_) return;
  const std::uint32_t colour = GetInvertedSkinColour();
  if (bPlotButtonDown_)
    painter.DrawDashDotLine(Pt(float(nRangeBeginX_), rcPlot_.top), Pt(float(nRangeBeginX_), rcPlot_.bottom), colour, 1);
  painter.DrawLine(Pt(float(nRangeEndX_), rcPlot_.top), Pt(float(nRangeEndX_), rcPlot_.bottom), colour);
  if (szCrossTime_.empty()) return;
  const float width = ChartMeasure(szCrossTime_, ChartFont::kSmall).width + 10;
  D2D_RECT_F band = bShowXAxis_ ? rcXAxis_ : D2D_RECT_F{rcXAxis_.left, rcXAxis_.top - 16, rcXAxis_.right, rcXAxis_.top};
  float left = static_cast<float>(nCrossX_);
  if (left + width > rcPlot_.right) left = rcPlot_.right - width;
  const D2D_RECT_F r{left, band.top + 2, left + width, band.bottom};
  painter.FillRect(r, ChartColour(ChartRole::kCrossLabelBack));
  painter.DrawRect(r, ChartColour(ChartRole::kCrossLine));
  ChartText(painter, szCrossTime_, ChartFont::kSmall, r, 1 | 4, ChartRole::kCrossLabelText);
}

void KLineControl::DrawHoverBox(D2dPainter& painter) {
  rcHoverBox_ = D2D_RECT_F{};
  if (nHoverItem_ < 0 || nHoverItem_ >= static_cast<int>(vHoverItems_.size())) return;
  std::vector<std::wstring> rows;
  for (const std::wstring& row : SplitWString(vHoverItems_[static_cast<std::size_t>(nHoverItem_)].text, L'#'))
    if (!row.empty()) rows.push_back(row);
  if (rows.empty()) return;
  float width = 0, height = 0;
  std::vector<float> heights;
  for (const std::wstring& row : rows) {
    const D2D_SIZE_F size = ChartMeasure(row, ChartFont::kText);
    width = std::max(width, size.width);
    heights.push_back(std::max(size.height + 4, 22.0f));
    height += heights.back();
  }
  width += 20;
  float x = fMouseX_, y = fMouseY_;
  float w = 0, h = 0;
  GetSize(w, h);
  if (y < 50) y += 20;
  if (y + height + 10 > h) y -= height;
  if (x + width > w) x -= width;
  const D2D_RECT_F box{x, y, x + width, y + height};
  rcHoverBox_ = box;
  painter.FillRect(box, ChartColour(ChartRole::kChartBack), 0.7f);
  painter.DrawRect(box, ChartColour(ChartRole::kTipFrame));
  float top = y;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const D2D_RECT_F row{x, top, x + width, top + heights[i]};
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
