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
// Panes are laid out one unit apart, so with all edges counted in, the row at a pane's bottom
// belongs to it and the next row to the pane below. Half-open edges would leave a dead row between
// them.
bool MouseInInclusive(const D2D_RECT_F& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

// A press first makes this chart the focused and active one and announces its contract, and only
// then acts. Bit 1 of keys is the left button, bit 2 the right; the right press does nothing here
// but end a finished range.
void KLineControl::OnMouseDown(unsigned short keys, int x, int y) {
  if (pChart_) {
    const std::string id = ChartContractId();
    // RememberContract is asked only when the chart already has the focus. Without focus the
    // contract is announced in any case, provided its code is not empty.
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
  } else if ((keys & 2) && range_.bZoomBox && range_.bRangeStat && range_.bRangeShown) {
    EndRangeSelection();
  }
}

std::string KLineControl::ChartContractId() const {
  if (KLineContract* holder = Holder()) return holder->ContractCode();
  return {};
}

// Tries the possible takers of a press in a fixed order, and the first one that claims it ends the
// method. The state it leaves decides what MoveDrag and ReleaseLeft do later.
void KLineControl::PressLeft(int x, int y) {
  if (!pChart_) return;
  // What an earlier press left behind is cleared before anything can return. bPlotButtonDown
  // starts true, and branches that use up the press take it back so that later moves are not read
  // as a drag.
  layout_.nSelectedArea = 0;
  input_.bDragged = false;
  input_.bPlotButtonDown = true;
  input_.bCrossOnRelease = false;
  input_.fMeasureX = static_cast<float>(x);
  input_.fMeasureY = static_cast<float>(y);
  if (vArea_.empty()) return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (range_.bZoomBox && range_.bRangeStat && range_.bRangeShown) {
    EndRangeSelection();
    return;
  }
  // The trade lines' placement modes and picks come first.
  if (PressTradeLines(x, y)) {
    input_.bPlotButtonDown = false;
    return;
  }
  if (!bHisTLine_ && axis_.kind != 'F' && MouseIn(layout_.rcPeriodBox, fx, fy)) {
    int sx = static_cast<int>(layout_.rcPeriodBox.left), sy = static_cast<int>(layout_.rcPeriodBox.bottom);
    if (CtrlToScreen(this, sx, sy)) ShowPeriodMenu(sx, sy);
    input_.bPlotButtonDown = false;
    return;
  }
  if (axis_.kind != 'F' && MouseIn(layout_.rcLinkButton, fx, fy)) {
    options_.bLinkage = !options_.bLinkage;
    RedrawLater();
    pChart_->ChartChanged(false);
    return;
  }
  // With the cross-hair showing, a press starts nothing; the release will hide it.
  if (input_.crossShown) return;
  if (layout_.nSplitterDrag == -1) {
    const int boundary = SplitterAt(x, y);
    if (boundary >= 0) {
      // Holds the index of the pane above the boundary, -1 meaning no drag. The capture keeps the
      // moves coming when the pointer leaves the chart.
      layout_.nSplitterDrag = boundary;
      SetCapture();
      ComSetCursor(2);
      return;
    }
  }
  bool claimed = false;
  // While a shape is being placed the press goes straight to the selected pane; otherwise the pane
  // under the pointer is looked up and becomes the selected one.
  if (!drawLayer_->IsPlacing()) {
    for (int i = 0; i < AreaCount(); ++i) {
      ChartArea& pane = *vArea_[static_cast<std::size_t>(i)];
      if (!MouseInInclusive(pane.rcPane, fx, fy)) continue;
      if (drawLayer_->OnMouseDown(i, fx, fy))
        claimed = true;
      else if (i == 0)
        input_.bCrossOnRelease = true;
      if (drawLayer_->GetPenType() == 18) input_.bPlotButtonDown = false;
      layout_.nSelectedArea = i;
      if (MouseIn(pane.rcStrip, fx, fy)) input_.bLegendHit = true;
    }
  } else {
    claimed = drawLayer_->OnMouseDown(layout_.nSelectedArea, fx, fy);
  }
  ChartArea& main = *vArea_[0];
  // Scrolling or range selection starts only if no shape took the press and no palette tool is
  // chosen.
  if (!claimed && PaletteTool() == -1) {
    if (axis_.kind == 'D') {
      RedrawLater();
    } else if (MouseIn(main.rcDraw, fx, fy)) {
      SetCapture();
      // The starting offset is kept so that MoveDrag can work from the whole distance of the drag
      // rather than adding up single steps.
      input_.nDragBaseOffset = pChart_->GetScrollOffset();
      int sx = x, sy = y;
      CtrlToScreenChecked(this, &sx, &sy);
      // This field has two meanings: for scrolling it holds a screen coordinate, for a range
      // selection it is overwritten below with a chart coordinate. MoveDrag and OnMouseMove each
      // rely on the matching one.
      range_.nRangeBeginX = sx;
      const bool dragSelects = QuoteSettings().Base.cMouseDragOper == 1;
      // Ctrl reverses the setting: if dragging normally selects, Ctrl makes it scroll, and if it
      // normally scrolls, Ctrl makes it select.
      if (dragSelects != CtrlHeld()) {
        range_.bZoomBox = range_.bRangeStat = true;
        range_.nRangeBeginX = range_.nRangeEndX = input_.nDragLastX = x;
      } else {
        ComSetCursor(1);
        input_.nDragLastX = x;
      }
      input_.bDragArmed = true;
      RedrawLater();
      return;
    }
  }
  if (axis_.kind != 'D' && (MouseIn(main.rcLeftAxis, fx, fy) || MouseIn(main.rcRightAxis, fx, fy))) {
    SetCapture();
    input_.bAxisDrag = true;
    input_.nAxisDragLastY = y;
    if (!range_.bZoomBox && !range_.bRangeStat) ComSetCursor(2);
  }
  RedrawLater();
}

// Returns the index of the pane above a boundary within 5 units of y, or -1. The caller can thus
// use the result and the result plus one as the two panes to resize.
int KLineControl::SplitterAt(int x, int y) const {
  (void)x;
  for (int i = 1; i < AreaCount(); ++i) {
    const ChartArea& upper = *vArea_[static_cast<std::size_t>(i - 1)];
    const ChartArea& lower = *vArea_[static_cast<std::size_t>(i)];
    if (std::fabs(y - upper.rcPane.bottom) > 5 || !upper.visible) continue;
    // Both panes must have room to move after 18 is set aside in each. With the upper top at 100,
    // a lower bottom at 138 gives 120 - 118 = 2 and passes, while 137 gives 1 and does not.
    if (static_cast<int>(lower.rcPane.bottom - 18) - static_cast<int>(upper.rcPane.top + 18) > 1) return i - 1;
    return -1;
  }
  return -1;
}

// Going back to a smaller offset always has room. Going further needs bars before the view or a
// view that is filled, and in both cases the review has the last word.
bool KLineControl::ScrollAllowed(int offset) const {
  const int current = pChart_ ? pChart_->GetScrollOffset() : 0;
  const int wanted = BarWidthAt(axis_.zoomLevel).bars;
  const bool room = axis_.firstBar > 0 || offset <= current ||
                    (bQuant_ ? axis_.lastBar == 1999 : axis_.lastBar + 1 == wanted);
  return room && ReviewAllowsOffset(offset);
}

// Turns a move into scrolling, a change of the right margin, a stretch of the value axis or,
// failing these, plain hovering. It reads the first pane at once, so vArea_ must not be empty.
void KLineControl::MoveDrag(unsigned short keys, int x, int y) {
  ChartArea& main = *vArea_[0];
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  int sx = x, sy = y;
  CtrlToScreenChecked(this, &sx, &sy);
  const bool common = !input_.bLegendHit && input_.bPlotButtonDown && !input_.crossShown && layout_.nSplitterDrag == -1 &&
                      (axis_.contract || axis_.spreadId[0]) && axis_.kind != 'D';
  const bool dragSelects = QuoteSettings().Base.cMouseDragOper == 1;
  // Shift is masked out and so does not matter. Ctrl with the left button counts as a drag only
  // when dragging normally selects, which matches the choice PressLeft made.
  const unsigned short buttons = keys & (1 | 2 | 8 | 0x10);
  const bool dragButtons = buttons == 1 || (dragSelects && buttons == (1 | 8));
  if (common && !input_.bAxisDrag && std::abs(sx - range_.nRangeBeginX) > 1 && !MouseIn(layout_.rcLinkButton, fx, fy) &&
      MouseIn(main.rcDraw, fx, fy) && input_.bDragArmed && trade_.nTradeLineMode != 1 && dragButtons) {
    ComSetCursor(1);
    const double w = axis_.BarWidth();
    const double bars = w > 0 ? (sx - range_.nRangeBeginX) / w : 0;
    // Rounds away from zero so that part of a bar already scrolls by one: with bars 8 wide, 3 to
    // the right is 0.375 and becomes 1, 3 to the left becomes -1. The sum with the base offset is
    // held at 0 or above.
    const int d = static_cast<int>(bars > 0 ? std::ceil(bars) : std::floor(bars));
    const int offset = std::max(input_.nDragBaseOffset + d, 0);
    const int current = pChart_->GetScrollOffset();
    // Scrolling applies as long as no right margin has been pulled open. At offset 0, pulling
    // further left falls through to the margin below.
    if (input_.nRightDrag < 1 && (offset != current || current != 0)) {
      if (ScrollAllowed(offset)) {
        input_.nDragLastX = x;
        pChart_->SetScrollOffset(offset);
        // Its ticks reload the view at the offset the drag has reached.
        if (pDealTimer_->IsTimerKilled()) pDealTimer_->SetTimer(100);
        input_.bDragged = true;
      }
      return;
    }
    if (input_.nRightDrag > axis_.rightMargin) {
      input_.nRightDrag = axis_.rightMargin;
    } else {
      // Adds the distance moved left since the last event: from 300 to 290 adds 10. nDragLastX
      // must follow, or the same distance would be counted again.
      input_.nRightDrag += input_.nDragLastX - x;
      axis_.SetRightMargin(input_.nRightDrag);
      input_.nDragLastX = x;
    }
    // This path does not set bDragged, so without clearing the flag the release would count as a
    // click and show the cross-hair.
    input_.bCrossOnRelease = false;
    drawLayer_->MarkAllDirty();
    RedrawLater();
    SetFocus();
    return;
  }
  if (common && input_.bAxisDrag && buttons == 1) {
    ComSetCursor(2);
    const int t = input_.nAxisDragDelta, o = input_.nAxisDragLastY;
    // Moving back towards the starting scale snaps to it: at a delta of -12, a move 5 down gives
    // -7, which is within 10, so the delta becomes 0 and the axis drag ends.
    const bool back = (y > o && t < 0) || (y <= o && t >= 1);
    if (back && std::abs(t + y - o) < 10) {
      input_.bAxisDrag = false;
      input_.nAxisDragDelta = 0;
    } else {
      input_.nAxisDragDelta = t + (y - o);
    }
    input_.nAxisDragLastY = y;
    RedrawLater();
    SetFocus();
    return;
  }
  HoverAt(x, y);
}

void KLineControl::HoverAt(int x, int y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (!MouseIn(layout_.rcLinkButton, fx, fy)) {
    // Layouts, trade points and quant: the painted mark under the pointer,
    // the last drawn first.
    int hit = -1;
    for (int i = static_cast<int>(paint_.vHoverItems.size()) - 1; i >= 0 && hit < 0; --i)
      if (MouseIn(paint_.vHoverItems[static_cast<std::size_t>(i)].rect, fx, fy)) hit = i;
    // Moves arrive constantly, so a redraw is asked for only when a different mark, or none, is
    // hit.
    if (hit != paint_.nHoverItem) {
      paint_.nHoverItem = hit;
      RedrawLater();
    }
    CloseLinkTip();
  } else if (!input_.pTip) {
    input_.pTip = new QTipWindow();
    input_.nTipText = options_.bLinkage ? 245 : 249;
    int sx = static_cast<int>(layout_.rcLinkButton.right), sy = static_cast<int>(layout_.rcLinkButton.bottom);
    CtrlToScreen(this, sx, sy);
    input_.pTip->ShowTip(sx, sy, Text(input_.nTipText));
  }
  input_.nCrossY = y;
  if (layout_.nSplitterDrag == -1) {
    ComSetCursor(SplitterAt(x, y) >= 0 ? 2 : 0);
    return;
  }
  // During a boundary drag only nCrossY changes; the panes are resized on release by
  // EndSplitterDrag.
  const ChartArea* upper = Area(layout_.nSplitterDrag);
  const ChartArea* lower = Area(layout_.nSplitterDrag + 1);
  if (!upper) return;
  const float top = upper->rcPane.top + 18;
  const float bottom = (lower ? lower->rcDraw.bottom : upper->rcDraw.bottom) - 18;
  // The boundary stays 18 away from the top of the upper pane and the bottom of the lower. The
  // inner max keeps the limits in order when the panes are too small, because std::clamp requires
  // low not to exceed high.
  input_.nCrossY = static_cast<int>(std::clamp(static_cast<float>(y), top, std::max(top, bottom)));
  RedrawLater();
}

void KLineControl::CloseLinkTip() {
  if (!input_.pTip) return;
  input_.pTip->Close();
  input_.pTip = nullptr;
}

void KLineControl::OnMouseMove(unsigned short keys, int x, int y) {
  if (!pChart_) return;
  input_.fMouseX = static_cast<float>(x);
  input_.fMouseY = static_cast<float>(y);
  const float fx = input_.fMouseX, fy = input_.fMouseY;
  // An active pen takes all moves. Leaving the plot cancels it unless a shape is being placed, and
  // entering another pane cancels it and begins a new one there.
  if (PenActive()) {
    if (!MouseIn(layout_.rcPlotCopy, fx, fy)) {
      if (!drawLayer_->IsPlacing()) drawLayer_->CancelPen();
      RedrawLater();
      return;
    }
    if (!IsFocus()) SetFocus();
    for (int i = 0; i < AreaCount(); ++i) {
      if (drawLayer_->IsPlacing() || !MouseInInclusive(vArea_[static_cast<std::size_t>(i)]->rcPane, fx, fy)) continue;
      if (drawLayer_->PenPane() != i) drawLayer_->CancelPen();
      DrawToolsHolder& holder = DrawToolsHolder::Instance();
      // Width, colour and line type are read afresh on each move, so a change in the drawing tools
      // reaches the pen before it begins.
      drawLayer_->SetPenDefaults(holder.GetPenWidth(), holder.GetColour(), holder.GetLineType());
      drawLayer_->BeginPen(PendingDrawTool(), i);
      drawLayer_->OnMouseMove(i, fx, fy);
    }
    float px = fx, py = fy;
    if (CtrlHeld()) SnapToBar(px, py);
    input_.nCrossX = static_cast<int>(px);
    input_.nCrossY = static_cast<int>(py);
    RedrawLater();
    return;
  }
  if (range_.bZoomBox && range_.bRangeStat && !range_.bRangeShown) {
    // The range grows only once the pointer is at least one bar from the start. Only then is the
    // menu marked as pending, so a mere click does not open it.
    if (std::abs(x - range_.nRangeBeginX) >= axis_.BarWidth() && MouseIn(layout_.rcPlotCopy, fx, fy)) {
      ComSetCursor(8);
      range_.nRangeEndX = input_.nCrossX = x;
      if (input_.bPlotButtonDown) range_.bRangeMenuPending = true;
    }
    RedrawLater();
    return;
  }
  // A trade line being dragged, or a placement or cancel mode.
  if (MoveTradeLines(x, y)) return;
  // A shape that reacts to the move ends the handling here, so the chart does not scroll beneath
  // it.
  if (drawLayer_->OnMouseMove(layout_.nSelectedArea, fx, fy) && !input_.crossShown) {
    RedrawLater();
    return;
  }
  if (input_.crossShown) {
    if (!MouseIn(layout_.rcPlotCopy, fx, fy)) {
      input_.crossShown = false;
      input_.bCrossFollowsMouse = false;
    } else {
      input_.nCrossX = x;
      input_.nCrossY = y;
      input_.bCrossFollowsMouse = true;
    }
    ComSetCursor(0);
    ReportCursor();
    RedrawLater();
    return;
  }
  // With a lower pane selected there is no scrolling, only hovering. Leaving the plot selects the
  // first pane again.
  if (layout_.nSelectedArea != 0) {
    if (!MouseInInclusive(layout_.rcPlotCopy, fx, fy)) {
      layout_.nSelectedArea = 0;
      RedrawLater();
      return;
    }
    HoverAt(x, y);
    return;
  }
  if (vArea_.empty()) return;
  // Over a line that can be picked: the hand.
  if (!input_.bPlotButtonDown && HoverTradeLine(x, y)) {
    input_.nCrossY = y;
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

// Moves height between the two neighbours only; their sum is kept, so the other panes stay as they
// are. nCrossY must hold the limited position from HoverAt.
void KLineControl::EndSplitterDrag() {
  const int i = layout_.nSplitterDrag;
  layout_.nSplitterDrag = -1;
  if (i < 0 || i >= AreaCount() - 1) return;
  ChartArea& upper = *vArea_[static_cast<std::size_t>(i)];
  ChartArea& lower = *vArea_[static_cast<std::size_t>(i + 1)];
  const int H = static_cast<int>(layout_.rcPlot.bottom - layout_.rcPlot.top);
  const double sum = upper.heightShare + lower.heightShare;
  const int span = static_cast<int>(upper.heightShare * H + lower.heightShare * H);
  if (span <= 0) return;
  // With shares 0.5 and 0.25 and H = 400 the two span 300; a boundary 150 below the upper top
  // gives 150 * 0.75 / 300 = 0.375 for each.
  upper.heightShare = (input_.nCrossY - upper.rcPane.top) * sum / span;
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
  // Returns before the resets below, because the range and its ends must survive while its menu is
  // open.
  if (range_.bZoomBox && range_.bRangeStat && range_.bRangeMenuPending && range_.nRangeBeginX != range_.nRangeEndX) {
    range_.bRangeShown = true;
    ShowRangeMenu(x, y);
    return;
  }
  range_.bRangeMenuPending = false;
  input_.bAxisDrag = input_.bDragArmed = false;
  if (vArea_.empty()) return;
  // One outcome per release, taken in this order. ReleaseTradeLines does its work inside the
  // condition, so its branch is empty and merely keeps the later ones from running.
  bool redraw = true;
  // A selection that never became a range counts as a click: it is dropped and the cross-hair
  // appears.
  if (range_.bZoomBox || range_.bRangeStat) {
    range_.bZoomBox = range_.bRangeStat = false;
    input_.crossShown = true;
  } else if (ReleaseTradeLines(x, y)) {
  } else if (input_.crossShown) {
    input_.crossShown = false;
    ReportCursor();
    ComSetCursor(0);
  } else if (layout_.nSplitterDrag != -1) {
    EndSplitterDrag();
  } else if (!input_.bDragged && MouseIn(layout_.rcPlotCopy, fx, fy)) {
    if (input_.bLegendHit) {
      for (int i = 0; i < AreaCount(); ++i) {
        const ChartArea& pane = *vArea_[static_cast<std::size_t>(i)];
        if (!pane.visible || !MouseIn(pane.rcStrip, fx, fy) || (i == 0 && axis_.kind == 'D')) continue;
        // Indicators: the pane's indicator menu at its legend's left-bottom
        // corner; its commands act on this pane.
        layout_.nSelectedArea = i;
        int sx = static_cast<int>(pane.rcStrip.left), sy = static_cast<int>(pane.rcStrip.bottom);
        if (CtrlToScreen(this, sx, sy)) ShowIndicatorMenu(i == 0, sx, sy);
        break;
      }
    } else if (input_.bCrossOnRelease) {
      input_.crossShown = true;
      input_.nCrossX = x;
      input_.nCrossY = y;
      input_.bCrossFollowsMouse = true;
      ReportCursor();
      ComSetCursor(0);
    } else {
      // A release outside the plot or after a drag also lands in this last part of the chain, but
      // without clearing redraw, so the chart is painted again.
      redraw = false;
    }
  }
  if (redraw) RedrawLater();
  input_.bCrossFollowsMouse = true;
  input_.bLegendHit = false;
  input_.bCrossOnRelease = false;
  input_.bPlotButtonDown = false;
  range_.nRangeBeginX = 0;
  input_.fMeasureX = input_.fMeasureY = -1;
}

// Switches between showing one lower pane alone beneath the main one and showing them all. The
// main pane's share is kept in both directions.
void KLineControl::OnMouseDbClk(unsigned short keys, int x, int y) {
  if (!(keys & 1) || vArea_.empty()) return;
  const double mainShare = vArea_[0]->heightShare;
  if (layout_.bAreaMaximised) {
    // The lower panes come back with equal shares, not their former ones: a main share of 0.64 and
    // two lower panes give 0.18 each.
    const double share = AreaCount() > 1 ? (1 - mainShare) / (AreaCount() - 1) : 0;
    for (int i = 1; i < AreaCount(); ++i) {
      vArea_[static_cast<std::size_t>(i)]->visible = true;
      vArea_[static_cast<std::size_t>(i)]->heightShare = share;
    }
    layout_.bAreaMaximised = false;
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
      // The pane under the pointer takes all the height the lower panes had; the hidden ones keep
      // their shares but LayoutPanes passes over them.
      pane.visible = i == hit;
      if (i == hit) pane.heightShare = 1 - mainShare;
    }
    layout_.bAreaMaximised = true;
    Layout();
    RedrawLater();
    SetFocus();
    return;
  }
  // Reached when no lower pane was hit, so a double-click on the main pane enlarges the chart
  // itself.
  if (pChart_) pChart_->ToggleMaximize(5);
}

void KLineControl::OnMouseLeave() {
  if (input_.crossShown) {
    input_.crossShown = false;
    ReportCursor();
    RedrawLater();
  }
  CloseLinkTip();
  ComSetCursor(0);
  if (drawLayer_->IsPlacing()) return;
  // A pen of tool 18 stays on leaving; so does nothing pending.
  const bool holder = DrawToolsHolder::Existing() != nullptr;
  const int tool = PaletteTool();
  // The holder test and the tool test together form the condition. If both hold, the pen is
  // cancelled unless nToolBarTool is 18; otherwise it is cancelled only when nToolBarTool is
  // neither -1 nor 18.
  const bool cancel = holder && tool != 18 ? nToolBarTool != 18 : nToolBarTool != -1 && nToolBarTool != 18;
  if (cancel) {
    drawLayer_->CancelPen();
    RedrawLater();
  }
}

}  // namespace quoteboard
