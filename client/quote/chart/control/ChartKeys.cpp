// The chart's keyboard and wheel: the key table, the cross-hair moving bar
// by bar, zooming with the cross-hair kept on its bar, the time-sharing
// chart's day count, the period cycle (F8), the Escape chain and the jumps
// to a date and to the newest bar. UI thread.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "DrawToolsHolder.h"
#include "GridUtils.h"
#include "InfoWindows.h"
#include "KLineControl.h"
#include "QuoteSettings.h"
#include "HisTLineFrm.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"

namespace quoteboard {
namespace {

// Maps key presses and wheel turns to chart actions, most of which end by changing the scroll
// offset, the zoom level or the cross and then reloading or redrawing. The cross has two forms
// that must stay in step: cursorBar, an index into the main series, and nCrossX/nCrossY in control
// pixels, to which the mouse pointer is moved as well. The scroll offset is 0 at the newest bar
// and grows towards older ones. When a zoom cannot work out the cross position beforehand, it sets
// a placement flag in input_ instead.
constexpr std::uint64_t kKeyDateUnit = 1000000000ULL;

// The periods F8 cycles through, in order; PeriodShown holds one flag each.
constexpr int kPeriodCycle[18] = {202, 203, 211, 212, 213, 214, 221, 222, 223,
                                  224, 225, 226, 227, 228, 231, 232, 233, 234};

// Searches forward from the current period, wraps at the end and skips periods switched off. From
// 203 with 211 off and 212 on, k is 1, index 2 is skipped and index 3 gives 212. An unknown
// current period, or no other one switched on, gives 202 whatever its own flag says.
int NextPeriodId(int current, const std::array<std::int32_t, 18>& enabled) {
  int k = -1;
  for (int i = 0; i < 18; ++i)
    if (kPeriodCycle[i] == current) k = i;
  if (k < 0) return kPeriodCycle[0];
  for (int j = 1; j < 18; ++j) {
    const int next = (k + j) % 18;
    if (enabled[next] != 0) return kPeriodCycle[next];
  }
  return kPeriodCycle[0];
}

}  // namespace

bool KLineControl::ShiftHeld() const { return ComGetAsyncKeyState(VK_SHIFT); }
bool KLineControl::CtrlHeld() const { return ComGetAsyncKeyState(VK_CONTROL); }
// A nonzero sys already counts as Alt, so the key state is asked just when it is 0.
bool KLineControl::AltHeld(char sys) const { return sys != 0 || ComGetAsyncKeyState(VK_MENU); }

korvane::QChartSpi* KLineControl::Owner() const { return pChart_ ? pChart_->spi() : nullptr; }

bool KLineControl::PenActive() const { return PendingDrawTool() != -1; }

void KLineControl::ForwardKey(const char* command, unsigned key) {
  if (!pChart_) return;
  // Sixteen bytes hold the ten digits of the largest 32-bit value and the terminator.
  char text[16];
  std::snprintf(text, sizeof(text), "%u", key);
  pChart_->SendCommand(command, text, false);
}

void KLineControl::OnKillFocus() {
  if (pChart_) pChart_->ForgetAnnouncedContract();
}

void KLineControl::OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) {
  (void)lParam;
  const unsigned key = static_cast<unsigned>(vkey);
  const bool ctrl = CtrlHeld();
  const bool alt = AltHeld(sys);
  switch (key) {
    case VK_SHIFT:
    case VK_MENU:
    case VK_F2:
    case VK_F12:
    case VK_NUMLOCK:
      return;
    case VK_F1:
      (void)ShiftHeld();
      return;
    case VK_RETURN:
      EnterKey();
      return;
    case VK_CONTROL:
      // While a drawing tool is pending, Ctrl inside the plot pulls the pointer position to a
      // price of the bar. SnapToBar changes fMouseX and fMouseY in place, so the cross takes the
      // snapped point, or the plain mouse point if no bar lies there.
      if (PenActive() && Area(0) && input_.fMouseX >= layout_.rcPlot.left && input_.fMouseX < layout_.rcPlot.right && input_.fMouseY >= layout_.rcPlot.top &&
          input_.fMouseY < layout_.rcPlot.bottom) {
        SnapToBar(input_.fMouseX, input_.fMouseY);
        input_.nCrossX = static_cast<int>(input_.fMouseX);
        input_.nCrossY = static_cast<int>(input_.fMouseY);
        RedrawLater();
      }
      return;
    case VK_ESCAPE:
      EscapeKey();
      return;
    case VK_PRIOR:
      if (pChart_ && !bQuant_) SwitchContract(false);
      return;
    case VK_NEXT:
      if (pChart_ && !bQuant_) SwitchContract(true);
      return;
    case VK_END:
      if (ctrl && axis_.kind == 'K') JumpToNewest();
      return;
    case VK_HOME:
      if (ctrl && axis_.kind == 'K') JumpToDate();
      return;
    case VK_LEFT:
      MoveCursorLeft();
      return;
    case VK_RIGHT:
      MoveCursorRight();
      return;
    case VK_UP:
      if (ctrl)
        SwitchContract(false);
      else
        ZoomInKeepCursor(true, false);
      return;
    case VK_DOWN:
      if (ctrl)
        SwitchContract(true);
      else
        ZoomOutKeepCursor(true, false);
      return;
    case VK_INSERT:
      AddArea(true, true);
      AfterPaneChange();
      return;
    case VK_DELETE:
      RemoveArea();
      AfterPaneChange();
      return;
    case VK_F3:
    case VK_F4:
    case VK_F6:
      if (korvane::QChartSpi* owner = Owner()) {
        if (key == VK_F3) owner->OnKeyF3();
        if (key == VK_F4) owner->OnKeyF4();
        if (key == VK_F6) owner->OnKeyF6();
      }
      return;
    case VK_F5:
      if (pChart_) {
        if (axis_.kind == 'K')
          pChart_->SwitchToTimeSharing();
        else
          pChart_->BackToKLine();
        pChart_->ChartChanged(false);
        Layout();
        RedrawLater();
        SetFocus();
      }
      return;
    case VK_F8:
      NextPeriod();
      return;
    case VK_F10:
      ShowCommodityInfo();
      return;
    default:
      break;
  }
  // Digits of the main row and the number pad give the same plate; VK_NUMPAD3 less VK_NUMPAD0 is
  // 3. Without Alt a digit passes the tests below and is forwarded.
  int digit = 0;
  if (key >= '1' && key <= '5') digit = static_cast<int>(key - '0');
  if (key >= VK_NUMPAD1 && key <= VK_NUMPAD5) digit = static_cast<int>(key - VK_NUMPAD0);
  if (digit > 0 && alt) {
    SwitchPlate(digit);
    return;
  }
  if (key == 'L' && alt) {
    ToggleLogAxis();
    return;
  }
  if (key == 'M' && ctrl) {
    if (korvane::QChartSpi* owner = Owner()) owner->OnCtrlM();
    return;
  }
  if (key == 'O' && ctrl) {
    ToggleStatusFlag(trade_.bShowConditionLines, 476);
    return;
  }
  // Ctrl wins when both modifiers are held. On a 'D' chart the key is forwarded instead.
  if (key == 'R' && axis_.kind != 'D' && (ctrl || alt)) {
    if (ctrl)
      ToggleReverse();
    else
      ToggleStatusFlag(options_.bShowMainIndicators, 489);
    return;
  }
  if (key == 'T' && alt) {
    ToggleStatusFlag(drawings_.bShowDrawings, 475);
    return;
  }
  if (key == 'X' && (alt || ctrl)) {
    if (alt) {
      options_.bShowXAxis = !options_.bShowXAxis;
      // Hiding or showing an axis needs the resize step as well as a redraw.
      OnResized();
      RedrawLater();
    } else if (pChart_ && pChart_->IsMultiChart()) {
      if (korvane::QChartSpi* owner = Owner()) owner->OnCtrlX();
    } else {
      ChangeChartCount(0, true);
    }
    return;
  }
  if (key == 'Y' && alt) {
    options_.bShowYAxis = !options_.bShowYAxis;
    OnResized();
    RedrawLater();
    return;
  }
  ForwardKey("OnKeyDown", key);
}

// On a 'D' chart Enter goes back to the bars; with the cross on a daily bar it opens that day's
// history window; otherwise it refreshes the strategy graph.
void KLineControl::EnterKey() {
  if (!pChart_ || bQuant_) return;
  if (axis_.kind == 'D') {
    const bool changed = pChart_->BackToKLine();
    pChart_->ChartChanged(false);
    Layout();
    if (changed) RedrawLater();
    return;
  }
  if (input_.crossShown && AxisPeriodKind() == 'D') {
    if (!mainSeries_ || axis_.cursorBar < 0 || axis_.cursorBar >= mainSeries_->bars().GetCount()) return;
    // The stamp carries the day above nine lower digits, so 20300305093000000 divided by the unit
    // gives 20300305.
    const std::uint64_t date = mainSeries_->bars().GetAt(static_cast<unsigned>(axis_.cursorBar)).DateTimeStamp /
                               kKeyDateUnit;
    // The current trading day, later ones and the last visible bar open no window, and the key
    // still ends here.
    if (date < static_cast<std::uint64_t>(TradingDate()) && axis_.cursorBar != axis_.lastBar) {
      // The history time-sharing window shows that day.
      HisTLineFrm* window = HisTLineFrm::Instance();
      if (!window) return;
      window->Prepare();
      window->Show();
      // ShowDay needs a contract pointer, so a spread or a chart without one is named by its code.
      if (axis_.IsSpread() || !axis_.contract)
        window->ShowDayById(axis_.Code(), static_cast<std::int32_t>(date));
      else
        window->ShowDay(axis_.contract, static_cast<std::int32_t>(date));
    }
    return;
  }
  pChart_->RefreshStrategyGraph();
}

void KLineControl::SwitchContract(bool next) {
  korvane::QChartSpi* owner = Owner();
  if (!owner) return;
  if (next)
    owner->NextContract();
  else
    owner->PrevContract();
}

// The status text marks the switched-off state: it is added when the flag is about to become false
// and removed when it becomes true.
void KLineControl::ToggleStatusFlag(bool& flag, int statusText) {
  if (ChartArea* pane = Area(0)) {
    if (flag)
      pane->AddStatusText(statusText);
    else
      pane->RemoveStatusText(statusText);
  }
  flag = !flag;
  RedrawLater();
}

void KLineControl::AfterPaneChange() {
  ApplyReverse();
  if (pChart_) pChart_->ChartChanged(false);
}

void KLineControl::ToggleLogAxis() {
  options_.bLogAxis = !options_.bLogAxis;
  // Each pane's main axis holds its own copy of the option and has to be updated with it. Here the
  // status text marks the switched-on state, unlike ToggleStatusFlag.
  for (auto& pane : vArea_) pane->mainAxis.logarithmic = options_.bLogAxis;
  if (ChartArea* pane = Area(0)) {
    if (options_.bLogAxis)
      pane->AddStatusText(419);
    else
      pane->RemoveStatusText(419);
  }
  RedrawLater();
}

void KLineControl::ShowCommodityInfo() { OpenCommodityInfoOf(axis_.contract); }

// ---- Cross-hair ------------------------------------------------------------------------

bool KLineControl::CursorReady() const {
  // StepCursor uses the facade, the first pane and the main series without further checks and
  // relies on this test. A window whose first and last bar are the same is refused.
  return pChart_ && Area(0) && mainSeries_ && (axis_.contract || axis_.spreadId[0]) &&
         axis_.lastBar != axis_.firstBar;
}

void KLineControl::MoveCursorLeft() { StepCursor(true, CtrlHeld(), ShiftHeld(), AltHeld(0)); }
void KLineControl::MoveCursorRight() { StepCursor(false, CtrlHeld(), ShiftHeld(), AltHeld(0)); }

void KLineControl::MovePointerToCross() {
  int x = input_.nCrossX, y = input_.nCrossY;
  if (CtrlToScreenChecked(this, &x, &y)) ComSetCursorPos(x, y);
}

void KLineControl::StepCursor(bool left, bool ctrl, bool shift, bool alt) {
  if (!CursorReady()) return;
  const bool timeSharing = axis_.kind == 'D';
  // Alt moves the cross by one pixel and leaves cursorBar as it was.
  if (alt) {
    if (timeSharing) return;
    input_.nCrossX += left ? -1 : 1;
    MovePointerToCross();
    RedrawLater();
    return;
  }
  if ((shift || ctrl) && timeSharing) return;
  const double w = axis_.BarWidth();
  bool scrolled = false;
  if (!input_.crossShown) {
    // The first press just shows the cross, at the right end of the window for Left and at the
    // left end for Right, without stepping.
    axis_.cursorBar = left ? axis_.lastBar : axis_.firstBar;
  } else {
    int step = 1;
    const bool narrow = left ? w < 1 : static_cast<int>(w / 2) == 0;
    // Bars narrower than a pixel are stepped over in groups, so that the cross visibly moves: at a
    // width of 0.3, 1 / 0.3 rounds up to 4 bars. The test for w > 0 keeps the division valid.
    if (narrow && w > 0) step = static_cast<int>(std::ceil(1 / w));
    if (ctrl && !timeSharing) step = 5;
    const int next = axis_.cursorBar + (left ? -step : step);
    if (timeSharing || (left ? next >= axis_.firstBar : next <= axis_.lastBar)) {
      axis_.cursorBar = next;
    } else if (left) {
      // With fewer bars before the cursor than the step, the window scrolls just as far as bar 0.
      // For firstBar 2, cursorBar 3 and a step of 5, the offset grows by 2 and the cursor goes to
      // bar 0.
      if (axis_.cursorBar < step) {
        step = axis_.firstBar;
        axis_.cursorBar = 0;
      }
      pChart_->SetScrollOffset(pChart_->GetScrollOffset() + step);
      scrolled = true;
    } else {
      const int offset = pChart_->GetScrollOffset();
      // At offset 0 there is nothing newer to scroll to, so the cursor stops on the last visible
      // bar. Otherwise the offset is held at 0 or above: offset 3 with a step of 5 becomes 0.
      if (offset < 1) {
        pChart_->SetScrollOffset(0);
        axis_.cursorBar = axis_.lastBar;
      } else {
        pChart_->SetScrollOffset(std::max(0, offset - step));
        scrolled = true;
      }
    }
  }
  const int offset = timeSharing ? axis_.cursorBar : axis_.cursorBar - axis_.firstBar;
  // Half a bar width puts the cross in the middle of its bar. Below two pixels nothing is added,
  // except on a 'D' chart, which uses one pixel and turns the shift to the left for a left step.
  double h = static_cast<int>(w / 2) == 0 ? 0 : w / 2;
  if (timeSharing) {
    if (static_cast<int>(w / 2) == 0) h = 1;
    if (left) h = -h;
  }
  ChartArea& main = *Area(0);
  input_.nCrossX = static_cast<int>(main.rcDraw.left + axis_.BarsToPixels(offset) + h);
  const int count = mainSeries_->bars().GetCount();
  // Shift keeps the cross at its height; otherwise it follows the close of the new bar.
  if (!shift && axis_.cursorBar >= 0 && axis_.cursorBar < count)
    input_.nCrossY = static_cast<int>(main.ValueToY(mainSeries_->bars().GetAt(static_cast<unsigned>(axis_.cursorBar)).Close,
                                              false));
  input_.bCrossFollowsMouse = false;
  input_.crossShown = true;
  ComSetCursor(0);
  MovePointerToCross();
  // Reported before the reload, so the position is looked up in the same bars and window it was
  // computed from.
  ReportCursor();
  if (scrolled) pChart_->ReloadData();
  drawLayer_->MarkAllDirty();
  RedrawLater();
  SetFocus();
}

// Sends the cross to the other charts through the owner, with the cursor sync option on and in a
// multi-chart. EscapeKey calls this after clearing crossShown, so the last argument goes out as 0.
void KLineControl::ReportCursor() {
  ChartArea* main = Area(0);
  if (!options_.bCursorSync || !main || !mainSeries_ || !pChart_) return;
  int bar = axis_.PixelsToBars(input_.nCrossX - static_cast<int>(main->rcDraw.left));
  // On a 'D' chart the pixel distance already gives the bar index; elsewhere the window's first
  // bar must be added.
  if (axis_.kind != 'D') bar += axis_.firstBar;
  if (bar < 0 || bar >= mainSeries_->bars().GetCount()) return;
  const korvane::CltHisQuoteData& b = mainSeries_->bars().GetAt(static_cast<unsigned>(bar));
  const double value = main->YToValue(input_.nCrossY, false);
  if (pChart_->IsMultiChart())
    if (korvane::QChartSpi* owner = Owner())
      owner->BroadcastCursor(b.DateTimeStamp, static_cast<int>(b.TradeDate), value, input_.crossShown ? 1 : 0);
}

// Moves the point to the nearest open, high, low or close of the bar under x. Both coordinates
// stay unchanged when no bar is there.
void KLineControl::SnapToBar(float& x, float& y) {
  ChartArea* main = Area(0);
  if (!main || !mainSeries_) return;
  const int bar = axis_.PixelsToBars(static_cast<int>(x - main->rcDraw.left)) + axis_.firstBar;
  if (bar < 0 || bar >= mainSeries_->bars().GetCount()) return;
  const korvane::CltHisQuoteData& b = mainSeries_->bars().GetAt(static_cast<unsigned>(bar));
  std::map<int, double> byY;  // y -> distance; a y already there keeps its first entry
  for (double price : {b.Open, b.High, b.Low, b.Close}) {
    const int py = static_cast<int>(main->ValueToY(price, false));
    byY.emplace(py, std::fabs(py - y));
  }
  // Starting from the pane height leaves out prices farther away than that. An equal distance
  // replaces the best one and the map runs by rising y, so with y 105 between prices at 100 and
  // 110 the lower point on screen, 110, wins.
  double best = main->rcDraw.bottom - main->rcDraw.top;
  for (const auto& [py, distance] : byY) {
    if (distance > best) continue;
    best = distance;
    y = static_cast<float>(py);
    x = static_cast<float>(main->rcDraw.left + axis_.BarsToPixels(bar - axis_.firstBar) + axis_.BarWidth() / 2);
  }
}

// ---- Zoom ---------------------------------------------------------------------------------

void KLineControl::ZoomOutKeepCursor(bool fromInput, bool fromWheel) { ZoomKeepCursor(true, fromInput, fromWheel); }
void KLineControl::ZoomInKeepCursor(bool fromInput, bool fromWheel) { ZoomKeepCursor(false, fromInput, fromWheel); }

bool KLineControl::ReviewAllowsOffset(int offset) const {
  // A running review that does not scroll freely (mode 0) keeps its hidden
  // bars hidden: only offsets above their count.
  if (!ReviewRunning() || review_->mode() != 0) return true;
  // With 20 hidden bars an offset of 21 is accepted and 20 is refused.
  return offset > data_.reviewHidden;
}

void KLineControl::SetSessionDays(int days) {
  axis_.days = days;
  SyncHolderState();
}

void KLineControl::ZoomKeepCursor(bool out, bool fromInput, bool fromWheel) {
  ChartArea* main = Area(0);
  if (!mainSeries_ || !main || !pChart_) return;
  const bool shift = ShiftHeld(), ctrl = CtrlHeld(), alt = AltHeld(0);
  // Ctrl stops a zoom from the keyboard but not from the wheel, where OnMouseWheel uses it to
  // choose between zooming and switching contracts.
  if (shift || (ctrl && !fromWheel)) return;
  if (axis_.kind == 'D') {
    if (alt || (!axis_.contract && !axis_.spreadId[0])) return;
    if (bHisTLine_) {
      // A history day chart has no width to zoom, so the same keys step to another day.
      pChart_->StepHistoryDay(!out);
      Layout();
      drawLayer_->MarkAllDirty();
      RedrawLater();
    } else {
      if (out) {
        // Zooming out adds days up to five and zooming in takes them away down to one. The further
        // step to 0 is open to China futures exchanges, tested on the part of the code before the
        // '|'.
        if (axis_.days >= 5) return SetFocus();
        SetSessionDays(axis_.days + 1);
      } else if (axis_.days > 1) {
        SetSessionDays(axis_.days - 1);
      } else if (axis_.days == 1) {
        const std::string code = axis_.Code();
        if (!IsChinaFuturesExchange(code.substr(0, code.find('|')).c_str())) return SetFocus();
        SetSessionDays(0);
      } else {
        return SetFocus();
      }
      pChart_->ReloadData();
      drawLayer_->MarkAllDirty();
      // RecalcIndicators cuts the bar count of a 'D' chart to lastBar + 1 unless lastBar is 0, so
      // clearing it keeps the shorter range from limiting the longer one.
      if (out) axis_.lastBar = 0;
    }
    SetFocus();
    return;
  }
  // User input may be handed to the owner to zoom the charts together. A call with fromInput false
  // passes this by and zooms this chart alone.
  if (fromInput && pChart_->IsMultiChart() && !bQuant_ && QuoteSettings().Base.bMouseKeyBoardSingle == 0) {
    if (korvane::QChartSpi* owner = Owner()) owner->ZoomAll(!out);
    SetFocus();
    return;
  }
  if (alt) {
    input_.nCrossY += out ? 1 : -1;
    MovePointerToCross();
    ReportCursor();
    RedrawLater();
    return;
  }
  // While a placement asked for by an earlier zoom is still open and the cross is shown, no
  // further zoom starts.
  if (axis_.firstBar < 0 || (input_.bPlaceCursorAtBar && input_.crossShown)) return;
  const int count = mainSeries_->bars().GetCount();
  // The time is kept because a bar's index can change with the reload, while its time stamp still
  // identifies it.
  if (axis_.cursorBar >= 0 && axis_.cursorBar < count)
    input_.nCursorTime = mainSeries_->bars().GetAt(static_cast<unsigned>(axis_.cursorBar)).DateTimeStamp;
  if (input_.crossShown) {
    // At the last zoom level in either direction there is no neighbouring width to compute with.
    const bool atEnd = out ? axis_.zoomLevel <= 0 : axis_.zoomLevel >= kZoomLevels - 1;
    if (atEnd) {
      input_.bPlaceCursorAtBar = true;
    } else {
      // c is the cursor's slot in the window, n the bars shown now and nNew those shown at the
      // next level: 1000 free pixels at width 10 give 100. The branches choose the new slot cNew
      // and offset s so that the same bar stays under the cross, moving it towards the middle
      // where they can.
      const int c = axis_.cursorBar - axis_.firstBar;
      const int n = axis_.lastBar - axis_.firstBar + 1;
      const int half = n / 2;
      const int w = std::max(1, BarWidthAt(axis_.zoomLevel + (out ? -1 : 1)).width);
      const int nNew = std::max(static_cast<int>(main->rcDraw.right - main->rcDraw.left) - axis_.RightGap(), 0) / w;
      const int halfNew = nNew / 2;
      int s = pChart_->GetScrollOffset();
      int cNew = c;
      const int d = std::abs(nNew - n);
      bool accepted;
      // Going from 50 to 100 bars with the cursor in slot 10, keeping the right edge would put it
      // in slot 60. That is past the middle, so the offset drops by 10 and the slot becomes 50.
      // From slot 30 the offset drops by 30 and the slot is 50 again.
      if (out) {
        if (c < half) {
          cNew = nNew - n + c;
          if (cNew > halfNew) {
            s -= cNew - halfNew;
            cNew = halfNew;
          }
        } else if (c > half) {
          if (c < halfNew) {
            s += std::abs(c - halfNew) - d;
            cNew = halfNew;
          } else {
            s -= d;
          }
        } else {
          s -= std::abs(d - std::abs(half - halfNew));
          cNew = halfNew;
        }
        // A negative offset would lie beyond the newest bar, so the cursor is then placed by the
        // flag instead.
        accepted = s >= 0;
      } else {
        // Going from 100 to 50 bars with the cursor in slot 40, the offset grows by 50 less 15 and
        // the slot becomes 25. From slot 80 the right edge stays and the slot becomes 30. The nNew
        // < n tests cover levels that do not reduce the count.
        if (c < half) {
          if (nNew < n) {
            s += d;
            if (halfNew < c) {
              s -= c - halfNew;
              cNew = halfNew;
            }
          }
        } else if (c > half) {
          cNew = c + nNew - n;
          if (nNew < n && cNew < halfNew) {
            s += halfNew - cNew;
            cNew = halfNew;
          }
        } else {
          cNew = halfNew;
          if (nNew < n) s += std::abs(d - std::abs(half - halfNew));
        }
        accepted = s > 0;
      }
      if (accepted) {
        input_.nCrossX = cNew * w + static_cast<int>(main->rcDraw.left) + w / 2;
        if (axis_.cursorBar >= 0 && axis_.cursorBar < count)
          input_.nCrossY = static_cast<int>(
              main->ValueToY(mainSeries_->bars().GetAt(static_cast<unsigned>(axis_.cursorBar)).Close, false));
        // A review that would reveal hidden bars stops the zoom here, before the offset and the
        // level change.
        if (!ReviewAllowsOffset(s)) return;
        pChart_->SetScrollOffset(s);
      } else {
        input_.bPlaceCursorAtBar = true;
      }
    }
  }
  // The new offset is already set at this point, so the reload works with the offset and the zoom
  // level together.
  if (out ? axis_.ZoomOut() : axis_.ZoomIn()) {
    pChart_->ChartChanged(false);
    pChart_->ReloadData();
    drawLayer_->MarkAllDirty();
    RedrawLater();
    SetFocus();
  }
  if (input_.crossShown && fromInput) MovePointerToCross();
}

// ---- Wheel -------------------------------------------------------------------------------

void KLineControl::OnMouseWheel(unsigned short keys, short delta) {
  (void)keys;
  if (delta == 0 || !pChart_ || bHisTLine_) return;
  const bool wheelZooms = QuoteSettings().Base.cMouseWheelOper == 1;
  // The setting and Ctrl work as an exclusive or: with the setting at 1 the plain wheel zooms and
  // Ctrl switches contracts, with any other value it is the other way round.
  const bool zoom = wheelZooms != CtrlHeld();
  if (delta > 0) {
    if (zoom)
      ZoomInKeepCursor(true, true);
    else
      SwitchContract(false);
  } else {
    if (zoom)
      ZoomOutKeepCursor(true, true);
    else
      SwitchContract(true);
  }
}

// ---- Periods, dates, Escape ----------------------------------------------------------------

void KLineControl::NextPeriod() {
  if (!pChart_) return;
  const korvane::QuoteSettingsBlock settings = QuoteSettings();
  std::array<std::int32_t, 18> enabled{};  // the block is packed: copied out
  std::memcpy(enabled.data(), reinterpret_cast<const char*>(&settings) + offsetof(korvane::QuoteSettingsBlock, PeriodShown),
              sizeof(enabled));
  pChart_->SetPeriodById(NextPeriodId(pChart_->GetPeriodId(), enabled));
}

// The index counts from the left edge of the window, not from the first bar of the series. Bars
// under two pixels wide put the cross one pixel to the left.
void KLineControl::PlaceCross(int index) {
  ChartArea* main = Area(0);
  const double w = axis_.BarWidth();
  const double h = static_cast<int>(w / 2) != 0 ? w / 2 : -1;
  const float left = main ? main->rcDraw.left : layout_.rcPlot.left;
  input_.nCrossX = static_cast<int>(left + axis_.BarsToPixels(index) + h);
  input_.crossShown = true;
  MovePointerToCross();
}

void KLineControl::JumpToDate() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!pChart_ || !panels) return;
  korvane::ISelectionDate* dialog = panels->CreateSelectionDate(GetOwnerForm());
  if (!dialog) return;
  dialog->SetTitle(Text(468));
  SYSTEMTIME chosen{};
  if (!dialog->ShowModal(&chosen)) return;
  input_.nRightDrag = 0;
  axis_.SetRightMargin(0);
  // Year, month and day become one number, so 5 March 2030 gives 20300305, which the unit then
  // turns into a stamp at the start of that day.
  const std::uint64_t date = std::uint64_t(chosen.wYear) * 10000 + chosen.wMonth * 100 + chosen.wDay;
  bool exact = false;
  int index = axis_.TimeToIndex(date * kKeyDateUnit, &exact, false);
  // An index at or below 0, or the last slot without an exact match, means the date may lie
  // outside the window. History is then loaded from that date and the cross goes to the first
  // slot.
  if (index <= 0 || (index == axis_.lastBar - axis_.firstBar && !exact)) {
    pChart_->LoadHistoryFrom(static_cast<std::uint32_t>(date));
    index = 0;
  }
  axis_.cursorBar = index;
  PlaceCross(index);
  RedrawLater();
}

void KLineControl::JumpToNewest() {
  if (!pChart_) return;
  pChart_->SetScrollOffset(0);
  // The reload comes before the window bounds are read for the last slot.
  pChart_->ReloadData();
  const int index = axis_.lastBar - axis_.firstBar;
  axis_.cursorBar = index;
  input_.bPlaceCursorAtPrice = true;
  PlaceCross(index);
  RedrawLater();
}

// Each press undoes one thing, in this order: range selection, drawing tool, trade line, maximized
// chart, cross. With none of them active it switches to time-sharing if that is allowed, or
// refreshes the strategy graph.
void KLineControl::EscapeKey() {
  if (!pChart_ || bQuant_) return;
  if (range_.bZoomBox && range_.bRangeStat && range_.bRangeShown) {
    EndRangeSelection();
    return;
  }
  if (PenActive()) {
    // The pending tool comes from the palette or from this chart's tool bar, and the one that
    // holds it must be reset, or PenActive would stay true.
    if (PaletteTool() != -1)
      DrawToolsHolder::Instance().SetSelectedTool(-1);
    else
      nToolBarTool = -1;
    drawLayer_->CancelPen();
    ComSetCursor(0);
    KillCapture();
    RedrawLater();
    return;
  }
  if (trade_.nTradeLineMode != 0) {
    EndTradeLineDrawing();
    return;
  }
  if (pChart_->IsMaximized()) {
    pChart_->ToggleMaximize(5);
    return;
  }
  if (input_.crossShown) {
    ComSetCursor(0);
    // Cleared before the report so that the other charts are told the cross is hidden.
    input_.crossShown = false;
    ReportCursor();
    RedrawLater();
    return;
  }
  if (axis_.kind != 'D' && options_.bAllowTimeSharing && !pChart_->IsMultiChart()) {
    const bool changed = pChart_->SwitchToTimeSharing();
    pChart_->ChartChanged(false);
    Layout();
    if (changed) RedrawLater();
    return;
  }
  pChart_->RefreshStrategyGraph();
}

}  // namespace quoteboard
