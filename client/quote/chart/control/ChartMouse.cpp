// The chart's mouse: who owns a press (a finished range, the title's
// buttons, a pane boundary, the shapes, drag-scroll or range selection, the
// value axis), the cross-hair following the pointer, the tips, the release
// and the double-click. UI thread.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "DrawToolsHolder.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "KLineDealTimer.h"
#include "QuoteSettings.h"
#include "SmallControls.h"

namespace quoteboard {
namespace {

// Left and top edges in, right and bottom out.
bool MouseIn(const D2D_RECT_F& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
bool MouseInInclusive(const D2D_RECT_F& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

void KLineControl::OnMouseDown(unsigned short keys, int x, int y) {
  if (pChart_) {
    const std::string id = ChartContractId();
    if (!IsFocus() || !pChart_->RememberContract(id.c_str())) {
      SetFocus();
      if (!id.empty()) {
        char text[160];
        std::snprintf(text, sizeof(text), "contractid=%s;field=126;src=kline", id.c_str());
        pChart_->SendCommand("SetContract", text, false);
      }
    }
    if (!pChart_->IsActiveChart()) {
      if (korvane::QChartSpi* owner = Owner()) owner->SetActiveChart(true);
      pChart_->SendCommand("SetActiveWindow", "false", false);
    }
  }
  if (keys & 1) {
    PressLeft(x, y);
  } else if ((keys & 2) && bZoomBox_ && bRangeStat_ && bRangeShown_) {
    EndRangeSelection();
  }
}

std::string KLineControl::ChartContractId() const {
  if (KLineContract* holder = Holder()) return holder->ContractCode();
  return {};
}

void KLineControl::PressLeft(int x, int y) {
  if (!pChart_) return;
  nSelectedArea_ = 0;
  bDragged_ = false;
  bPlotButtonDown_ = true;
  bCrossOnRelease_ = false;
  fMeasureX_ = static_cast<float>(x);
  fMeasureY_ = static_cast<float>(y);
  if (vArea_.empty()) return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (bZoomBox_ && bRangeStat_ && bRangeShown_) {
    EndRangeSelection();
    return;
  }
  // The trade lines' placement modes and picks come first.
  if (PressTradeLines(x, y)) {
    bPlotButtonDown_ = false;
    return;
  }
  if (!bHisTLine_ && axis_.kind != 'F' && MouseIn(rcPeriodBox_, fx, fy)) {
    int sx = static_cast<int>(rcPeriodBox_.left), sy = static_cast<int>(rcPeriodBox_.bottom);
    if (CtrlToScreen(this, sx, sy)) ShowPeriodMenu(sx, sy);
    bPlotButtonDown_ = false;
    return;
  }
  if (axis_.kind != 'F' && MouseIn(rcLinkButton_, fx, fy)) {
    bLinkage_ = !bLinkage_;
    RedrawLater();
    pChart_->ChartChanged(false);
    return;
  }
  if (crossShown_) return;
  if (nSplitterDrag_ == -1) {
    const int boundary = SplitterAt(x, y);
    if (boundary >= 0) {
      nSplitterDrag_ = boundary;
      SetCapture();
      ComSetCursor(2);
      return;
    }
  }
  bool claimed = false;
  if (!drawLayer_->IsPlacing()) {
    for (int i = 0; i < AreaCount(); ++i) {
      ChartArea& pane = *vArea_[static_cast<std::size_t>(i)];
      if (!MouseInInclusive(pane.rcPane, fx, fy)) continue;
      if (drawLayer_->OnMouseDown(i, fx, fy))
        claimed = true;
      else if (i == 0)
        bCrossOnRelease_ = true;
      if (drawLayer_->GetPenType() == 18) bPlotButtonDown_ = false;
      nSelectedArea_ = i;
      if (MouseIn(pane.rcStrip, fx, fy)) bLegendHit_ = true;
    }
  } else {
    claimed = drawLayer_->OnMouseDown(nSelectedArea_, fx, fy);
  }
  ChartArea& main = *vArea_[0];
  if (!claimed && PaletteTool() == -1) {
    if (axis_.kind == 'D') {
      RedrawLater();
    } else if (MouseIn(main.rcDraw, fx, fy)) {
      SetCapture();
      nDragBaseOffset_ = pChart_->GetScrollOffset();
      int sx = x, sy = y;
      CtrlToScreenChecked(this, &sx, &sy);
      nRangeBeginX_ = sx;
      const bool dragSelects = QuoteSettings().Base.cMouseDragOper == 1;
      if (dragSelects != CtrlHeld()) {
        bZoomBox_ = bRangeStat_ = true;
        nRangeBeginX_ = nRangeEndX_ = nDragLastX_ = x;
      } else {
        ComSetCursor(1);
        nDragLastX_ = x;
      }
      bDragArmed_ = true;
      RedrawLater();
      return;
    }
  }
  if (axis_.kind != 'D' && (MouseIn(main.rcLeftAxis, fx, fy) || MouseIn(main.rcRightAxis, fx, fy))) {
    SetCapture();
    bAxisDrag_ = true;
    nAxisDragLastY_ = y;
    if (!bZoomBox_ && !bRangeStat_) ComSetCursor(2);
  }
  RedrawLater();
}

int KLineControl::SplitterAt(int x, int y) const {
  (void)x;
  for (int i = 1; i < AreaCount(); ++i) {
    const ChartArea& upper = *vArea_[static_cast<std::size_t>(i - 1)];
    const ChartArea& lower = *vArea_[static_cast<std::size_t>(i)];
    if (std::fabs(y - upper.rcPane.bottom) > 5 || !upper.visible) continue;
    if (static_cast<int>(lower.rcPane.bottom - 18) - static_cast<int>(upper.rcPane.top + 18) > 1) return i - 1;
    return -1;
  }
  return -1;
}

bool KLineControl::ScrollAllowed(int offset) const {
  const int current = pChart_ ? pChart_->GetScrollOffset() : 0;
  const int wanted = BarWidthAt(axis_.zoomLevel).bars;
  const bool room = axis_.firstBar > 0 || offset <= current ||
                    (bQuant_ ? axis_.lastBar == 1999 : axis_.lastBar + 1 == wanted);
  return room && ReviewAllowsOffset(offset);
}

void KLineControl::MoveDrag(unsigned short keys, int x, int y) {
  ChartArea& main = *vArea_[0];
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  int sx = x, sy = y;
  CtrlToScreenChecked(this, &sx, &sy);
  const bool common = !bLegendHit_ && bPlotButtonDown_ && !crossShown_ && nSplitterDrag_ == -1 &&
                      (axis_.contract || axis_.spreadId[0]) && axis_.kind != 'D';
  const bool dragSelects = QuoteSettings().Base.cMouseDragOper == 1;
  const unsigned short buttons = keys & (1 | 2 | 8 | 0x10);
  const bool dragButtons = buttons == 1 || (dragSelects && buttons == (1 | 8));
  if (common && !bAxisDrag_ && std::abs(sx - nRangeBeginX_) > 1 && !MouseIn(rcLinkButton_, fx, fy) &&
      MouseIn(main.rcDraw, fx, fy) && bDragArmed_ && nTradeLineMode_ != 1 && dragButtons) {
    ComSetCursor(1);
    const double w = axis_.BarWidth();
    const double bars = w > 0 ? (sx - nRangeBeginX_) / w : 0;
    const int d = static_cast<int>(bars > 0 ? std::ceil(bars) : std::floor(bars));
    const int offset = std::max(nDragBaseOffset_ + d, 0);
    const int current = pChart_->GetScrollOffset();
    if (nRightDrag_ < 1 && (offset != current || current != 0)) {
      if (ScrollAllowed(offset)) {
        nDragLastX_ = x;
        pChart_->SetScrollOffset(offset);
        // Its ticks reload the view at the offset the drag has reached.
        if (pDealTimer_->IsTimerKilled()) pDealTimer_->SetTimer(100);
        bDragged_ = true;
      }
      return;
    }
    if (nRightDrag_ > axis_.rightMargin) {
      nRightDrag_ = axis_.rightMargin;
    } else {
      nRightDrag_ += nDragLastX_ - x;
      axis_.SetRightMargin(nRightDrag_);
      nDragLastX_ = x;
    }
    bCrossOnRelease_ = false;
    drawLayer_->MarkAllDirty();
    RedrawLater();
    SetFocus();
    return;
  }
  if (common && bAxisDrag_ && buttons == 1) {
    ComSetCursor(2);
    const int t = nAxisDragDelta_, o = nAxisDragLastY_;
    const bool back = (y > o && t < 0) || (y <= o && t >= 1);
    if (back && std::abs(t + y - o) < 10) {
      bAxisDrag_ = false;
      nAxisDragDelta_ = 0;
    } else {
      nAxisDragDelta_ = t + (y - o);
    }
    nAxisDragLastY_ = y;
    RedrawLater();
    SetFocus();
    return;
  }
  HoverAt(x, y);
}

void KLineControl::HoverAt(int x, int y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (!MouseIn(rcLinkButton_, fx, fy)) {
    // Layouts, trade points and quant: the painted mark under the pointer,
    // the last drawn first.
    int hit = -1;
    for (int i = static_cast<int>(vHoverItems_.size()) - 1; i >= 0 && hit < 0; --i)
      if (MouseIn(vHoverItems_[static_cast<std::size_t>(i)].rect, fx, fy)) hit = i;
    if (hit != nHoverItem_) {
      nHoverItem_ = hit;
      RedrawLater();
    }
    CloseLinkTip();
  } else if (!pTip_) {
    pTip_ = new QTipWindow();
    nTipText_ = bLinkage_ ? 245 : 249;
    int sx = static_cast<int>(rcLinkButton_.right), sy = static_cast<int>(rcLinkButton_.bottom);
    CtrlToScreen(this, sx, sy);
    pTip_->ShowTip(sx, sy, Text(nTipText_));
  }
  nCrossY_ = y;
  if (nSplitterDrag_ == -1) {
    ComSetCursor(SplitterAt(x, y) >= 0 ? 2 : 0);
    return;
  }
  const ChartArea* upper = Area(nSplitterDrag_);
  const ChartArea* lower = Area(nSplitterDrag_ + 1);
  if (!upper) return;
  const float top = upper->rcPane.top + 18;
  const float bottom = (lower ? lower->rcDraw.bottom : upper->rcDraw.bottom) - 18;
  nCrossY_ = static_cast<int>(std::clamp(static_cast<float>(y), top, std::max(top, bottom)));
  RedrawLater();
}

void KLineControl::CloseLinkTip() {
  if (!pTip_) return;
  pTip_->Close();
  pTip_ = nullptr;
}

void KLineControl::OnMouseMove(unsigned short keys, int x, int y) {
  if (!pChart_) return;
  fMouseX_ = static_cast<float>(x);
  fMouseY_ = static_cast<float>(y);
  const float fx = fMouseX_, fy = fMouseY_;
  if (PenActive()) {
    if (!MouseIn(rcPlotCopy_, fx, fy)) {
      if (!drawLayer_->IsPlacing()) drawLayer_->CancelPen();
      RedrawLater();
      return;
    }
    if (!IsFocus()) SetFocus();
    for (int i = 0; i < AreaCount(); ++i) {
      if (drawLayer_->IsPlacing() || !MouseInInclusive(vArea_[static_cast<std::size_t>(i)]->rcPane, fx, fy)) continue;
      if (drawLayer_->PenPane() != i) drawLayer_->CancelPen();
      DrawToolsHolder& holder = DrawToolsHolder::Instance();
      drawLayer_->SetPenDefaults(holder.GetPenWidth(), holder.GetColour(), holder.GetLineType());
      drawLayer_->BeginPen(PendingDrawTool(), i);
      drawLayer_->OnMouseMove(i, fx, fy);
    }
    float px = fx, py = fy;
    if (CtrlHeld()) SnapToBar(px, py);
    nCrossX_ = static_cast<int>(px);
    nCrossY_ = static_cast<int>(py);
    RedrawLater();
    return;
  }
  if (bZoomBox_ && bRangeStat_ && !bRangeShown_) {
    if (std::abs(x - nRangeBeginX_) >= axis_.BarWidth() && MouseIn(rcPlotCopy_, fx, fy)) {
      ComSetCursor(8);
      nRangeEndX_ = nCrossX_ = x;
      if (bPlotButtonDown_) bRangeMenuPending_ = true;
    }
    RedrawLater();
    return;
  }
  // A trade line being dragged, or a placement or cancel mode.
  if (MoveTradeLines(x, y)) return;
  if (drawLayer_->OnMouseMove(nSelectedArea_, fx, fy) && !crossShown_) {
    RedrawLater();
    return;
  }
  if (crossShown_) {
    if (!MouseIn(rcPlotCopy_, fx, fy)) {
      crossShown_ = false;
      bCrossFollowsMouse_ = false;
    } else {
      nCrossX_ = x;
      nCrossY_ = y;
      bCrossFollowsMouse_ = true;
    }
    ComSetCursor(0);
    ReportCursor();
    RedrawLater();
    return;
  }
  if (nSelectedArea_ != 0) {
    if (!MouseInInclusive(rcPlotCopy_, fx, fy)) {
      nSelectedArea_ = 0;
      RedrawLater();
      return;
    }
    HoverAt(x, y);
    return;
  }
  if (vArea_.empty()) return;
  // Over a line that can be picked: the hand.
  if (!bPlotButtonDown_ && HoverTradeLine(x, y)) {
    nCrossY_ = y;
    return;
  }
  MoveDrag(keys, x, y);
}

void KLineControl::OnMouseUp(unsigned short keys, int x, int y) {
  SetFocus();
  if (keys & 1)
    ReleaseLeft(x, y);
  else if (keys & 2)
    OnRightButton(x, y);
}

void KLineControl::EndSplitterDrag() {
  const int i = nSplitterDrag_;
  nSplitterDrag_ = -1;
  if (i < 0 || i >= AreaCount() - 1) return;
  ChartArea& upper = *vArea_[static_cast<std::size_t>(i)];
  ChartArea& lower = *vArea_[static_cast<std::size_t>(i + 1)];
  const int H = static_cast<int>(rcPlot_.bottom - rcPlot_.top);
  const double sum = upper.heightShare + lower.heightShare;
  const int span = static_cast<int>(upper.heightShare * H + lower.heightShare * H);
  if (span <= 0) return;
  upper.heightShare = (nCrossY_ - upper.rcPane.top) * sum / span;
  lower.heightShare = sum - upper.heightShare;
  Layout();
  if (pChart_) pChart_->ChartChanged(false);
}

void KLineControl::ReleaseLeft(int x, int y) {
  if (!pChart_) return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (!drawLayer_->IsPlacing()) {
    drawLayer_->OnMouseUp(fx, fy);
    KillCapture();
  }
  if (!pDealTimer_->IsTimerKilled()) {
    // The drag's last offset is loaded now, whenever the timer would tick.
    pDealTimer_->SetTimer(0);
    pDealTimer_->OnTimer();
  }
  if (bZoomBox_ && bRangeStat_ && bRangeMenuPending_ && nRangeBeginX_ != nRangeEndX_) {
    bRangeShown_ = true;
    ShowRangeMenu(x, y);
    return;
  }
  bRangeMenuPending_ = false;
  bAxisDrag_ = bDragArmed_ = false;
  if (vArea_.empty()) return;
  bool redraw = true;
  if (bZoomBox_ || bRangeStat_) {
    bZoomBox_ = bRangeStat_ = false;
    crossShown_ = true;
  } else if (ReleaseTradeLines(x, y)) {
  } else if (crossShown_) {
    crossShown_ = false;
    ReportCursor();
    ComSetCursor(0);
  } else if (nSplitterDrag_ != -1) {
    EndSplitterDrag();
  } else if (!bDragged_ && MouseIn(rcPlotCopy_, fx, fy)) {
    if (bLegendHit_) {
      for (int i = 0; i < AreaCount(); ++i) {
        const ChartArea& pane = *vArea_[static_cast<std::size_t>(i)];
        if (!pane.visible || !MouseIn(pane.rcStrip, fx, fy) || (i == 0 && axis_.kind == 'D')) continue;
        // Indicators: the pane's indicator menu at its legend's left-bottom
        // corner; its commands act on this pane.
        nSelectedArea_ = i;
        int sx = static_cast<int>(pane.rcStrip.left), sy = static_cast<int>(pane.rcStrip.bottom);
        if (CtrlToScreen(this, sx, sy)) ShowIndicatorMenu(i == 0, sx, sy);
        break;
      }
    } else if (bCrossOnRelease_) {
      crossShown_ = true;
      nCrossX_ = x;
      nCrossY_ = y;
      bCrossFollowsMouse_ = true;
      ReportCursor();
      ComSetCursor(0);
    } else {
      redraw = false;
    }
  }
  if (redraw) RedrawLater();
  bCrossFollowsMouse_ = true;
  bLegendHit_ = false;
  bCrossOnRelease_ = false;
  bPlotButtonDown_ = false;
  nRangeBeginX_ = 0;
  fMeasureX_ = fMeasureY_ = -1;
}

void KLineControl::OnMouseDbClk(unsigned short keys, int x, int y) {
  if (!(keys & 1) || vArea_.empty()) return;
  const double mainShare = vArea_[0]->heightShare;
  if (bAreaMaximised_) {
    const double share = AreaCount() > 1 ? (1 - mainShare) / (AreaCount() - 1) : 0;
    for (int i = 1; i < AreaCount(); ++i) {
      vArea_[static_cast<std::size_t>(i)]->visible = true;
      vArea_[static_cast<std::size_t>(i)]->heightShare = share;
    }
    bAreaMaximised_ = false;
    Layout();
    RedrawLater();
    SetFocus();
    return;
  }
  int hit = -1;
  for (int i = 1; i < AreaCount(); ++i)
    if (MouseInInclusive(vArea_[static_cast<std::size_t>(i)]->rcPane, static_cast<float>(x), static_cast<float>(y)))
      hit = i;
  if (AreaCount() >= 2 && hit > 0) {
    for (int i = 1; i < AreaCount(); ++i) {
      ChartArea& pane = *vArea_[static_cast<std::size_t>(i)];
      pane.visible = i == hit;
      if (i == hit) pane.heightShare = 1 - mainShare;
    }
    bAreaMaximised_ = true;
    Layout();
    RedrawLater();
    SetFocus();
    return;
  }
  if (pChart_) pChart_->ToggleMaximize(5);
}

void KLineControl::OnMouseLeave() {
  if (crossShown_) {
    crossShown_ = false;
    ReportCursor();
    RedrawLater();
  }
  CloseLinkTip();
  ComSetCursor(0);
  if (drawLayer_->IsPlacing()) return;
  // A pen of tool 18 stays on leaving; so does nothing pending.
  const bool holder = DrawToolsHolder::Existing() != nullptr;
  const int tool = PaletteTool();
  const bool cancel = holder && tool != 18 ? nToolBarTool != 18 : nToolBarTool != -1 && nToolBarTool != 18;
  if (cancel) {
    drawLayer_->CancelPen();
    RedrawLater();
  }
}

}  // namespace quoteboard
