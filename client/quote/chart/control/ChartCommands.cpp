// The chart's commands (its menus' ids), the right-button release, the
// trade-line modes AutoOrder switches, the price alert, the script editor's
// launch, the bar countdown's timer and the configuration callback. UI
// thread.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ChartConfigListener.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "DrawLayer.h"
#include "DrawToolsHolder.h"
#include "EditorResponseWatcher.h"
#include "GridUtils.h"
#include "MsgRelay.h"
#include "KLineControl.h"
#include "PlateManager.h"
#include "RelayIds.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Process.h"

namespace quoteboard {
namespace {

// Turns menu ids, right clicks and AutoOrder's mode letters into calls on the chart, its owner,
// the draw layer and AutoOrder. A right click works out what lies under it and leaves the alert
// price and row in trade_, where a later command such as 242 finds them. nTradeLineMode ties the
// parts together: SetTradeLineMode sets it, while a right click or command 242 returns it to 0.
// The timer counts a bar's seconds in atomics, and ChartConfigListener turns a ClientLink callback
// into a posted message. Methods here that use pChart_ test it first.
constexpr std::uint64_t kCommandDateUnit = 1000000000ULL;
constexpr int kChartCounts[] = {2, 3, 4, 6, 8, 9, 12};  // commands 261..267

// Read from the context at each call and possibly null, so callers test the result. The
// static_cast checks nothing at run time: the context has to hold exactly this interface.
korvane::IAutoOrderAPI* ChartAutoOrder() { return static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder); }

// Up to 20 characters after `key` in text, cut at the next ';'.
void CopyLineModeItem(const char* text, const char* key, char (&out)[21]) {
  // Zeroing all 21 bytes first makes a missing key give an empty string and leaves a terminator
  // after 20 copied characters. With key "user=", the text "user=ab12;sign=x" gives "ab12".
  std::memset(out, 0, sizeof(out));
  const char* at = std::strstr(text, key);
  if (!at) return;
  at += std::strlen(key);
  std::size_t n = 0;
  while (n < 20 && at[n] && at[n] != ';') ++n;
  std::memcpy(out, at, n);
}

}  // namespace

// Takes ownership and destroys the layer held before; shapes still in that one are not stored
// here. Null falls back to a real DrawLayer, which is why the other methods call through
// drawLayer_ without testing it.
void KLineControl::SetDrawLayer(std::unique_ptr<IChartDrawLayer> layer) {
  drawLayer_ = layer ? std::move(layer) : std::make_unique<DrawLayer>(this);
}

// Adds the chart's contract to the n-th plate, counted from 1, of every group in the kClassSelf
// class. Main plates are skipped in the count: with n = 2 and sub-plates main, a, b, the target is
// b. A group without sub-plates is itself the target whatever n is, and a group with fewer than n
// gives none.
void KLineControl::SwitchPlate(int n) {
  if (!pChart_) return;
  PlateManager& plates = PlateManager::Instance();
  const std::string code = ChartContractId();
  auto self = plates.classes().find(kClassSelf);
  if (self != plates.classes().end()) {
    for (PlateInfo* group : self->second) {
      if (!group) continue;
      PlateInfo* target = group->SubPlates.empty() ? group : nullptr;
      int counted = 0;
      for (auto& plate : group->SubPlates) {
        if (plate->IsMainPlate()) continue;
        if (++counted == n) {
          target = plate.get();
          break;
        }
      }
      // Plates that do not hold user rows are left alone, even when the count lands on one.
      if (!target || !target->IsUserRows) continue;
      // A spread, or an axis without a contract entry, can be added by its code alone, so an empty
      // code adds nothing.
      if (axis_.IsSpread() || !axis_.contract) {
        if (!code.empty()) plates.AddSpreadToPlate(target, code);
      } else {
        plates.AddPlateContract(target, axis_.contract);
      }
    }
  }
  // Sent whether or not a plate took the contract.
  pChart_->SendCommand("Switch_Plate", "", false);
}

// With restore set, count is ignored: the owner gets the chart's present count with the flag true,
// and the chart's own count stays as it is. Otherwise the owner hears of the new count before the
// chart does. A running review has its frame closed first in both cases.
void KLineControl::ChangeChartCount(int count, bool restore) {
  if (!pChart_) return;
  if (ReviewRunning()) review_->CloseFrame();
  korvane::QChartSpi* owner = Owner();
  if (restore) {
    if (owner) owner->SetChartCount(pChart_->GetChartCount(), true);
    return;
  }
  if (owner) owner->SetChartCount(count, false);
  pChart_->SetChartCount(count);
}

// Ranges of ids are tried first, where the distance from a base number is the argument, then
// single ids in the switch. Unknown ids do nothing themselves but still reach the notice at the
// end.
void KLineControl::OnMenuCommand(int menu, int id) {
  (void)menu;
  if (!pChart_) return;
  korvane::QChartSpi* owner = Owner();
  bool notify = true;
  bool changedFlag = false;
  if (id >= 1 && id <= 20) {
    SwitchPlate(id);
  } else if (id >= 22 && id <= 26) {
    // Ids 22 to 26 select side panels 0 to 4.
    if (owner) {
      owner->SetSidePanel(id - 22);
      owner->OnContractChanged(ChartContractId().c_str());
    }
  } else if (id >= 104 && id <= 107) {
    // The style is 0 to 3, so id 106 gives 2. It goes to both the live series and the options;
    // without a main series neither changes.
    if (mainSeries_) {
      mainSeries_->style = id - 104;
      options_.KStyle = id - 104;
      RedrawLater();
    }
  } else if (id >= 109 && id <= 111) {
    // Line types start at 1 here, not 0: ids 109 to 111 give 1 to 3. The value sits in the
    // settings shared through Charts(), hence the command sent after it.
    Charts().tLineType = id - 108;
    pChart_->SendCommand("RefreshTLineAxisType", "", false);
    RedrawLater();
  } else if (id >= 116 && id <= 119) {
    // Counts backwards: id 116 passes 3 and id 119 passes 0. Command 120 below passes 4.
    pChart_->ToggleMaximize(119 - id);
  } else if (id >= 216 && id <= 220) {
    // Day counts run from 1 to 5: id 218 gives 218 - 215 = 3. On an axis of another kind the
    // command changes nothing.
    if (axis_.kind == 'D') {
      if (bHisTLine_) {
        bHisTLine_ = false;
        // Shapes are stored before the bars are replaced and loaded once the new ones have been
        // asked for, because their bar offsets depend on the bars under them.
        StoreShapes();
        pChart_->UnsubscribeTicks();
        SetSessionDays(id - 215);
        pChart_->ReloadData();
        LoadShapes();
        Layout();
      } else {
        SetSessionDays(id - 215);
        pChart_->ReloadData();
        axis_.lastBar = 0;
      }
      SetFocus();
      RedrawLater();
    }
  } else if (id >= 126 && id <= 199) {
    ShowMenuStrategy(id);  // Layouts, trade points and quant
  } else if (id >= 261 && id <= 267) {
    // Id 261 is index 0, so id 264 reads index 3 and asks for 6 charts. The range test above and
    // the array's length must change together.
    ChangeChartCount(kChartCounts[id - 261], false);
  } else {
    // An id inside one of the ranges above does not get here, so a new case needs a number outside
    // them.
    switch (id) {
      case 27: RaisePriceAlert(); break;
      case 101: pChart_->RefreshStrategyGraph(); break;
      case 102:
        if (axis_.contract)
          if (korvane::IClientLink* link = Context().clientLink)
            link->SendQuoteHub530C(axis_.contract->ContractNo, static_cast<std::uint8_t>(AxisPeriodKind()));
        break;
      case 112:
        if (korvane::IAutoOrderAPI* autoOrder = ChartAutoOrder()) autoOrder->ToggleLineOrderWin();
        break;
      case 113:
        AddArea(true, true);
        ApplyReverse();
        break;
      case 114:
        RemoveArea();
        ApplyReverse();
        break;
      case 120:
        pChart_->ToggleMaximize(4);
        notify = false;
        break;
      case 121:
        options_.bLinkage = !options_.bLinkage;
        RedrawLater();
        break;
      case 123:
      case 124:
        // Option 0 or 1. These two ids are the ones that pass true to ChartChanged.
        if (owner) owner->SetPlateOption(id - 123);
        changedFlag = true;
        break;
      case 201: ShowDrawTools(); break;
      case 202:
        drawLayer_->EditSelected();
        RedrawLater();
        break;
      case 203:
        drawLayer_->DeleteSelected();
        RequestRefresh(false);
        RedrawLater();
        break;
      case 204: DeleteAllDrawings(); break;
      case 205: LaunchEditor(nullptr); break;
      case 213:
        // Both flags are set together here, whereas 237 and 238 set exactly one of them.
        range_.bZoomBox = range_.bRangeStat = true;
        range_.bRangeShown = false;
        break;
      case 221: pChart_->PickHistoryDate(); break;
      case 222: PickOverlayContract(); break;
      case 223: ShowCommodityInfo(); break;
      case 227: ToggleReverse(); break;
      case 228:
        options_.bShowXAxis = !options_.bShowXAxis;
        OnResized();
        RedrawLater();
        break;
      case 229:
        options_.bShowYAxis = !options_.bShowYAxis;
        OnResized();
        RedrawLater();
        break;
      // Layouts, trade points and quant
      case 224:
      case 225:
        // 225 passes true and 224 false; a chart without bQuant_ ignores both.
        if (bQuant_) ScrollToStrategyStart(id == 225);
        break;
      case 230:
      case 231:
        if (owner) owner->SetMultiChart(id == 231);
        notify = false;
        break;
      case 232:
      case 233: drawLayer_->LockSelected(id == 232); break;
      case 234: OpenShapeManager(); break;
      case 235: ToggleLogAxis(); break;
      case 236:
        options_.bCursorSync = !options_.bCursorSync;
        // The new value is passed on to the other charts just when several are shown; a single
        // chart keeps it in its own options.
        if (owner && pChart_->IsMultiChart()) owner->SetCursorSyncAll(options_.bCursorSync);
        break;
      case 239: EditSkin(); break;
      case 237:
      case 238:
        range_.bZoomBox = id == 237;
        range_.bRangeStat = id == 238;
        // The pressed button and any range still shown or waiting for its menu are dropped before
        // the finish call, so it starts from a clean state with the new mode set.
        input_.bPlotButtonDown = range_.bRangeShown = range_.bRangeMenuPending = false;
        FinishRangeSelection();
        notify = id != 237;  // the zoom box tells the owner itself
        break;
      case 240: drawLayer_->CopySelected(); break;
      case 241: pChart_->SendCommand("LineAlert", "", false); break;
      case 242: {
        korvane::IAutoOrderAPI* autoOrder = ChartAutoOrder();
        if (autoOrder) {
          char contract[101] = {};
          const std::string code = ChartContractId();
          // At most 100 characters are copied into 101 zeroed bytes, so the code stays terminated
          // however long it is.
          std::memcpy(contract, code.data(), std::min<std::size_t>(code.size(), 100));
          // The price must be passed before it is zeroed below. It was left in trade_ by the right
          // click on the alert line.
          autoOrder->RemovePriceAlert(contract, trade_.fAlertPrice);
        }
        trade_.nTradeLineMode = 0;
        trade_.fAlertPrice = 0;
        input_.crossShown = false;
        ComSetCursor(0);
        RedrawLater();
        break;
      }
      case 244: JumpToDate(); break;
      case 245: JumpToNewest(); break;
      case 247: ToggleStatusFlag(drawings_.bShowDrawings, 475); break;
      case 248: ToggleStatusFlag(trade_.bShowConditionLines, 476); break;
      case 249: ToggleStatusFlag(options_.bShowMainIndicators, 489); break;
      case 250: CancelConditionLine(); break;
      case 251: CancelStopLine(); break;
      case 252: EditOrderPrice(); break;
      case 253: EditStopPrice(); break;
      case 254: pChart_->PickContract(); break;
      case 256: ToggleDisplayGaps(); break;
      case 257:
        // Needs a day-kind axis, while 258 starts the same review on any axis. A review already
        // running is left as it is.
        if (axis_.kind == 'D' && !ReviewRunning()) review_->StartReview(1);
        break;
      case 258:
        if (!ReviewRunning()) review_->StartReview(1);
        break;
      case 259:
        if (!ReviewRunning()) review_->StartReview(0);
        break;
      case 268: ChangeChartCount(0, true); break;
      case 269: pChart_->OpenOptionChain(true); break;
      case 270: pChart_->OpenOptionChain(false); break;
      default: break;
    }
  }
  // Commands 120, 230, 231 and 237 cleared notify and skip this. pChart_ is tested again because a
  // whole command has run since the first test.
  if (notify && pChart_) pChart_->ChartChanged(changedFlag);
}

// The order decides who gets the click: a pen being placed, then a pending trade line, then a
// shape, and last a trade line lying under the pointer or the plain menu. Each of the first two
// uses up the click.
void KLineControl::OnRightButton(int x, int y) {
  if (axis_.kind == 'F') return;
  if (PenActive()) {
    drawLayer_->OnRightClick(static_cast<float>(x), static_cast<float>(y));
    return;
  }
  if (trade_.nTradeLineMode != 0) {
    EndTradeLineDrawing();
    return;
  }
  // The trade line near the click: the first of rows y - 2 .. y + 2 that
  // holds an alert, a condition order or a stop line (positions have no
  // menu of their own).
  char line = 0;
  int row = y;
  // The scan goes down from the top, and within a row an alert beats a condition order, which
  // beats a stop line. With y = 100, a stop line on row 99 wins over an alert on row 101.
  for (int r = y - 2; r <= y + 2 && !line; ++r) {
    if (r < 0 || r >= trade_.tradeRows.rows) continue;
    row = r;
    if (trade_.tradeRows.AlertAt(r)) {
      line = 'A';
    } else if (std::any_of(trade_.lines.conditions.begin(), trade_.lines.conditions.end(),
                           [r](const ConditionLine& l) { return l.y == r && l.y > 0; })) {
      line = 'C';
    } else if (std::any_of(trade_.lines.stops.begin(), trade_.lines.stops.end(),
                           [r](const StopLine& l) { return l.y == r && l.y > 0; })) {
      line = 'S';
    }
  }
  const int hit = drawLayer_->OnRightClick(static_cast<float>(x), static_cast<float>(y));
  // A control point of a locked shape has hit >= 0 but comes in here too, so it gets a menu and
  // not the dialog. SelectedLocked is asked after OnRightClick, once the click has been dealt
  // with.
  if (hit < 0 || drawLayer_->SelectedLocked()) {
    if (hit < -1) {
      ShowShapeMenu();
    } else if (line) {
      if (line == 'A') {
        // The price stored for the row found is used, since the click may be up to two rows away
        // from it; the price at y is the fallback.
        const auto at = trade_.tradeRows.alertRows.find(row);
        trade_.fAlertPrice = at != trade_.tradeRows.alertRows.end() ? at->second : ValueAtRow(y);
      }
      // Keeps the clicked row, not the row of the line that was found.
      trade_.nDragLineY = y;
      BuildTradeLineMenu(line);
    } else {
      ShowContextMenu();
    }
    for (int i = 0; i < AreaCount(); ++i) {
      const D2D_RECT_F& r = vArea_[static_cast<std::size_t>(i)]->rcPane;
      // Right and bottom edges are excluded, so panes that share an edge do not both claim a click
      // on it.
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        layout_.nSelectedArea = i;
        RedrawLater();
        break;
      }
    }
    ShowMainMenuAt(x, y);
    return;
  }
  // A control point of an unlocked shape was hit: its dialog, then the
  // shapes stored and shown again.
  ShowPointDialog(hit);
  RequestRefresh(false);
}

// 'A' switches the alert mode (3) on, or off when already on, and returns false although it did
// its work. 'B' sets mode 1, 'D' mode 2 and 'E' mode 0, all returning true. Any other letter, an
// empty one or no AutoOrder returns false and changes nothing.
bool KLineControl::SetTradeLineMode(const char* letter, const char* text) {
  if (!ChartAutoOrder() || !letter || !letter[0]) return false;
  const char* params = text ? text : "";
  switch (letter[0]) {
    case 'A':
      if (trade_.nTradeLineMode == 3) {
        trade_.nTradeLineMode = 0;
        trade_.fAlertPrice = 0;
        ComSetCursor(0);
      } else {
        trade_.nTradeLineMode = 3;
        input_.crossShown = false;
        ComSetCursor(8);
        // Row 0 stands unless the mouse is inside the main pane, where the line starts at the
        // mouse's row.
        trade_.nDragLineY = 0;
        if (const ChartArea* main = Area(0)) {
          const D2D_RECT_F& r = main->rcPane;
          if (input_.fMouseX >= r.left && input_.fMouseX < r.right && input_.fMouseY >= r.top && input_.fMouseY < r.bottom)
            trade_.nDragLineY = static_cast<int>(input_.fMouseY);
        }
      }
      RedrawLater();
      return false;
    case 'B':
      if (std::strstr(params, "user=")) {
        CopyLineModeItem(params, "user=", trade_.szLineUser);
        CopyLineModeItem(params, "sign=", trade_.szLineSign);
      } else {
        // Without "user=" both fields are emptied, so values from an earlier 'B' do not carry
        // over.
        std::memset(trade_.szLineUser, 0, sizeof(trade_.szLineUser));
        std::memset(trade_.szLineSign, 0, sizeof(trade_.szLineSign));
      }
      trade_.nTradeLineMode = 1;
      input_.crossShown = false;
      return true;
    case 'D':
      trade_.nTradeLineMode = 2;
      input_.crossShown = false;
      return true;
    case 'E':
      trade_.nTradeLineMode = 0;
      trade_.fAlertPrice = 0;
      RedrawLater();
      return true;
    default:
      return false;
  }
}

// Leaves a trade-line mode: no line pending, the plain cursor, and
// AutoOrder told that line drawing ended.
void KLineControl::EndTradeLineDrawing() {
  trade_.nTradeLineMode = 0;
  trade_.fAlertPrice = 0;
  ComSetCursor(0);
  RedrawLater();
  if (korvane::IAutoOrderAPI* autoOrder = ChartAutoOrder()) autoOrder->EndLineDrawing();
}

// Ends a shown range selection: the cross-hair comes back.
void KLineControl::EndRangeSelection() {
  range_.bZoomBox = range_.bRangeStat = range_.bRangeShown = false;
  input_.crossShown = true;
  range_.bRangeMenuPending = false;
  RedrawLater();
}

void KLineControl::RaisePriceAlert() {
  if (!pChart_) return;
  char text[256];
  // snprintf bounds the write and terminates the text even if the code is too long for the buffer.
  std::snprintf(text, sizeof(text), "contractid=%s;", ChartContractId().c_str());
  pChart_->SendCommand("PriceAlert", text, false);
}

// A null or empty indicator starts the editor without arguments, as command 205 does; otherwise
// the UTF-8 name is the one argument.
void KLineControl::LaunchEditor(const wchar_t* indicator) {
  const std::string folder = ProgramFolder();
  std::vector<std::string> args;
  if (indicator && indicator[0]) {
    char name[256] = {};
    WideToUtf8Buf(indicator, name, sizeof(name));
    args.emplace_back(name);
  }
  // Armed first: the editor may save before Spawn returns.
  const std::uint64_t ticket = editorWatch_->Arm();
  // The name is one argument of its own, whatever blanks or quotes it
  // holds; no shell reads it.
  std::string error;
  std::unique_ptr<platform::Process> editor = platform::Process::Spawn(folder + "/Quillbox", args, folder, &error);
  if (!editor) {
    // The ticket ties this to the Arm above. On success the watch stays armed when the method
    // returns.
    editorWatch_->Disarm(ticket);
    Log("chart: the script editor Quillbox did not start: %s", error.c_str());
  }
}

// ---- Timer, showing, configuration ------------------------------------------------------

void KLineControl::OnTimer() {
  if (!data_.bCountdown.load()) return;
  // Zero means no bar is being counted, so the trading-time test and the reload run once per bar
  // and not at every tick.
  if (data_.nCountdownBase.load() == 0) {
    const std::int64_t ticks = data_.nCountdownTicks.load();
    // Rewrites a count of seconds as digits HHMMSS: 34265 gives 9, 31 and 5, that is 93105. The
    // factor 1000 below makes room for milliseconds.
    const std::uint64_t clock = static_cast<std::uint64_t>(ticks / 3600 * 10000 + ticks / 60 % 60 * 100 + ticks % 60);
    const std::uint64_t t = clock * 1000 + axis_.LastVisibleTime() % kCommandDateUnit;
    if (!axis_.IsTradingTime(static_cast<std::uint32_t>(t))) {
      StopCountdown();
      return;
    }
    const char kind = AxisPeriodKind();
    const std::int64_t value = AxisPeriodValue();
    // Minutes become seconds, other kinds are taken as they are: a 5-minute period stores 300. The
    // same tick then takes one off, leaving 299.
    data_.nCountdownBase.store(kind == 'M' ? value * 60 : value);
  }
  if (data_.nCountdownBase.load() != 0) data_.nCountdownBase.fetch_sub(1);
  data_.nCountdownTicks.fetch_add(1);
  // A hidden chart keeps counting but skips the recalculation, which OnShow does when the chart
  // appears.
  if (IsVisible() && pChart_) pChart_->RecalcIndicators(true);
  RedrawLater();
}

void KLineControl::OnShow() {
  VLCtrl::OnShow();
  if (bQuant_ || !pChart_) return;
  pChart_->RecalcIndicators(false);
  RedrawLater();
}

// link_ is kept so that the destructor unregisters from the same link, even if the context
// changes. Each category gets its own base pointer; with two bases these differ in address, so the
// casts must match those in the destructor.
ChartConfigListener::ChartConfigListener(IMsgCtrl* chart) : chart_(chart), link_(Context().clientLink) {
  if (!link_) return;
  link_->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  link_->RegisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
}

ChartConfigListener::~ChartConfigListener() {
  if (!link_) return;
  // ClientLink waits for a callback under way; none comes afterwards.
  link_->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
  link_->UnregisterSpi(korvane::kSpiCommon, static_cast<korvane::ICommonSpi*>(this));
}

void ChartConfigListener::OnConfigBlock(std::uint8_t type, const void* block) {
  // The block is tested for null but not read, so nothing of it has to outlive the callback.
  if (type == 5 && block) RelayPost(kMsgChartRefresh, chart_, nullptr, 0);
}

void ChartConfigListener::OnFunctionRights(std::uint32_t rights) { (void)rights; }

}  // namespace quoteboard
