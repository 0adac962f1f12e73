// The mouse on the trade lines: picking the line under a press, dragging a
// condition or stop order (suspended from the press to the release, which
// always resumes it), a price alert or a position line, the placement and
// click-to-cancel modes, the price dialog of a line and the commands of the
// lines' right-click menu. Orders go to ClientLink, line orders and alerts
// to AutoOrder; neither answer is examined here. UI thread.
#include <algorithm>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "QuoteSettings.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {
namespace {

// Null when AutoOrder is not present; the callers test for that before using it.
korvane::IAutoOrderAPI* LineAutoOrder() { return static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder); }

// ClientLink's function right that allows acting on lines.
constexpr std::uint32_t kLineRights = 2;

// Writes a value at a byte offset of a packed record without needing alignment. The argument's
// type decides how many bytes are written, so an int passed for a double field would leave half of
// it unset.
template <class T>
void PutLineField(char* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// The 25-byte spread-order action record: the order number at bytes 21-24.
void SpreadActionRecord(std::uint32_t orderNo, std::uint8_t (&out)[25]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out + 21, &orderNo, sizeof orderNo);
}

// Filled with zeros first and limited to 100 characters, so the text is always terminated.
void LineContractText(const std::string& code, char (&out)[101]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, code.data(), std::min<std::size_t>(code.size(), 100));
}

// Compares at most 21 bytes, so a field that fills its whole width needs no terminator.
bool SameLineField(const std::uint8_t* field, const char* text) {
  return std::strncmp(reinterpret_cast<const char*>(field), text, 21) == 0;
}

}  // namespace

// Finds the lines on pixel row y. A hover reports every kind of line on the row; a press compares
// the weights of the four kinds there and keeps the strongest.
KLineControl::LinePick KLineControl::PickLines(int x, int y, bool press) const {
  LinePick pick;
  if (y < 0 || y >= trade_.tradeRows.rows) return pick;
  const ChartArea* main = Area(0);
  const auto inRect = [&](const D2D_RECT_F& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  const bool onAxis = main && (inRect(main->rcLeftAxis) || inRect(main->rcRightAxis));
  const bool placing = drawLayer_->IsPlacing();
  const bool autoOrder = LineAutoOrder() != nullptr;
  korvane::IClientLink* link = Context().clientLink;
  const bool rights = link && (link->GetFunctionRights() & kLineRights) != 0;
  const bool showPositions = QuoteSettings().Base.bShowPosLine != 0;
  // Positions and stops need AutoOrder and the function right, and positions must also be switched
  // on. Conditions and alerts are reported without either.
  if (!press) {
    pick.condition = trade_.tradeRows.Owner(kRowCondition, y);
    if (autoOrder && rights && showPositions) pick.position = trade_.tradeRows.Owner(kRowPosition, y);
    if (autoOrder && rights) pick.stop = trade_.tradeRows.Owner(kRowStop, y);
    pick.alert = trade_.tradeRows.AlertAt(y);
    return pick;
  }
  // With weights of 2 for a condition and 1 for an alert only the condition is picked. Equal
  // weights can pick both, and PressTradeLines then settles it: an alert goes before all others,
  // then condition, stop and position.
  const int wc = trade_.tradeRows.Weight(kRowCondition, y), wp = trade_.tradeRows.Weight(kRowPosition, y);
  const int ws = trade_.tradeRows.Weight(kRowStop, y), wa = trade_.tradeRows.Weight(kRowAlert, y);
  // A press on a price axis or while a drawing is being placed picks no line.
  const bool free = !placing && !onAxis;
  if (free && wc >= std::max({wa, wp, ws})) pick.condition = trade_.tradeRows.Owner(kRowCondition, y);
  // Alerts can be picked only outside the placement modes and with no stop or position drag under
  // way.
  if (trade_.nTradeLineMode == 0 && !trade_.dragStop && !trade_.dragPosition && free && wa >= std::max({wp, wc, ws}))
    pick.alert = trade_.tradeRows.AlertAt(y);
  // A picked alert rules out position and stop on the same row.
  const bool others = trade_.nTradeLineMode == 0 && !pick.alert && autoOrder && rights && free;
  if (others && wp >= std::max({wa, wc, ws}) && showPositions) pick.position = trade_.tradeRows.Owner(kRowPosition, y);
  if (others && ws >= std::max({wa, wc, wp})) pick.stop = trade_.tradeRows.Owner(kRowStop, y);
  return pick;
}

// Takes the last price, then the previous close, then the settlement if the caller allows it. With
// the settlement allowed, found is true in every case; without it, found is false and the result 0
// when the first two are absent.
double KLineControl::RequestReference(bool withSettlement, bool* found) const {
  const SnapshotSlot last = SnapshotSlotAt(data_.snapshot, offsetof(korvane::TChartSnapshot, Last));
  const SnapshotSlot close = SnapshotSlotAt(data_.snapshot, offsetof(korvane::TChartSnapshot, PreClose));
  const SnapshotSlot settle = SnapshotSlotAt(data_.snapshot, offsetof(korvane::TChartSnapshot, PreSettle));
  if (found) *found = true;
  if (last.present) return last.value;
  if (close.present) return close.value;
  if (withSettlement) return settle.value;
  if (found) *found = false;
  return 0;
}

// Describes a new line order at the row in nDragLineY, which must be set before the call. User and
// sign come from the trade state, and the position totals are gathered for that pair only.
void KLineControl::FillLineOrderRecord(korvane::TLineOrderReq& out) const {
  // Clearing first keeps the contract text terminated, because the copy leaves the last byte
  // alone.
  std::memset(&out, 0, sizeof out);
  const std::string code = ChartContractId();
  std::memcpy(out.ContractNo, code.data(), std::min<std::size_t>(code.size(), sizeof out.ContractNo - 1));
  out.LinePrice = ValueAtRow(trade_.nDragLineY);
  out.LastPrice = RequestReference(true, nullptr);
  // Read by byte offset in the snapshot. The bid serves as reference for selling and the ask for
  // buying; a missing one is sent as 0.
  const SnapshotSlot bid = SnapshotSlotAt(data_.snapshot, 187), ask = SnapshotSlotAt(data_.snapshot, 196);
  out.SellRefPrice = bid.present ? bid.value : 0.0;
  out.BuyRefPrice = ask.present ? ask.value : 0.0;
  static_assert(sizeof out.UserNo == sizeof trade_.szLineUser && sizeof out.Sign == sizeof trade_.szLineSign);
  std::memcpy(out.UserNo, trade_.szLineUser, sizeof out.UserNo);
  std::memcpy(out.Sign, trade_.szLineSign, sizeof out.Sign);
  // The positions of that user and sign only, by hedge code: speculation
  // ('T') and hedge ('B'), each long then short.
  std::int32_t totals[4] = {};
  for (const PositionLine& line : trade_.lines.positions) {
    if (!SameLineField(line.data, trade_.szLineUser) || !SameLineField(line.data + 21, trade_.szLineSign)) continue;
    // Any direction other than 'B' counts as short. Lines of 3 and 2 with kind 'T' and direction
    // 'B', plus one of 4 with kind 'B' and another direction, give totals of 5, 0, 0 and 4.
    const int side = line.direction == 'B' ? 0 : 1;
    if (line.kind == 'T') totals[side] += static_cast<std::int32_t>(line.quantity);
    if (line.kind == 'B') totals[2 + side] += static_cast<std::int32_t>(line.quantity);
  }
  out.LongQty = totals[0];
  out.ShortQty = totals[1];
  out.HedgeLongQty = totals[2];
  out.HedgeShortQty = totals[3];
}

// Describes a position line dragged to a new price: LinePrice is the target, AvgPrice the price
// the line had.
void KLineControl::FillPositionLineRecord(const PositionLine& line, double newPrice, korvane::TLineOpReq& out) const {
  std::memset(&out, 0, sizeof out);
  // The line item holds account, sign, contract and direction in the
  // record's own layout.
  static_assert(offsetof(korvane::TLineOpReq, Hedge) == kPositionDataSize);
  // One copy fills every field before Hedge, which is why the assertion above ties the two layouts
  // together.
  std::memcpy(&out, line.data, kPositionDataSize);
  out.Hedge = static_cast<char>(line.kind);
  out.LinePrice = newPrice;
  out.LastPrice = RequestReference(true, nullptr);
  out.AvgPrice = line.price;
  out.PositionQty = static_cast<std::int32_t>(line.quantity);
}

// A spread order is held and let go with the 25-byte spread actions
// (6258, 625A), any other order with SuspendOrder and ResumeOrder.
void KLineControl::SuspendLine(std::uint32_t orderNo, bool spread) { HoldLine(orderNo, spread, true); }
void KLineControl::ResumeLine(std::uint32_t orderNo, bool spread) { HoldLine(orderNo, spread, false); }

// Holds or releases one order. The caller must pass the same spread flag for both, since the two
// kinds of order use different calls. Without ClientLink nothing happens.
void KLineControl::HoldLine(std::uint32_t orderNo, bool spread, bool hold) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  if (!spread) {
    if (hold)
      link->SuspendOrder(orderNo);
    else
      link->ResumeOrder(orderNo);
    return;
  }
  std::uint8_t record[25];
  SpreadActionRecord(orderNo, record);
  if (hold)
    link->SpreadOrderOp6258(record);
  else
    link->SpreadOrderOp625A(record);
}

// Returns true when the press was used here. The placement and cancel modes are handled first;
// only then are the existing lines tested, and a hit starts a drag that MoveTradeLines follows and
// ReleaseTradeLines ends.
bool KLineControl::PressTradeLines(int x, int y) {
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  korvane::IClientLink* link = Context().clientLink;
  const bool spreadLike = axis_.IsSpread();
  trade_.bAlertRowHit = false;
  // Mode 1 places a line order at the row last stored by MoveTradeLines. A press outside the main
  // pane goes on to the tests below.
  if (trade_.nTradeLineMode == 1 && InMainPane(x, y)) {
    if (autoOrder) {
      korvane::TLineOrderReq record;
      FillLineOrderRecord(record);
      autoOrder->InsertLineOrder(&record, spreadLike ? 2 : 0, 0);
    }
    ComSetCursor(0);
    if (autoOrder) autoOrder->EndLineDrawing();
    return true;
  }
  if (trade_.nTradeLineMode == 3) {
    // In alert placement a press outside the main pane is swallowed and the mode stays on.
    if (!InMainPane(x, y)) return true;
    if (autoOrder) {
      char contract[101];
      LineContractText(ChartContractId(), contract);
      autoOrder->AddPriceAlert(contract, ValueAtRow(trade_.nDragLineY), RequestReference(true, nullptr), GetOwnerForm());
    }
    trade_.nTradeLineMode = 0;
    trade_.fAlertPrice = 0;
    ComSetCursor(0);
    RedrawLater();
    return true;
  }
  if (trade_.nTradeLineMode == 2 && y >= 0 && y < trade_.tradeRows.rows) {
    // Click-to-cancel: one click cancels, no question asked (the mode was
    // chosen for that); a click beside every order ends the mode.
    const int i = trade_.tradeRows.Owner(kRowCondition, y);
    const ConditionLine* line = i >= 0 && i < static_cast<int>(trade_.lines.conditions.size())
                                    ? &trade_.lines.conditions[static_cast<std::size_t>(i)]
                                    : nullptr;
    // A hit cancels the order and leaves the mode on, so several orders can be cancelled one after
    // another. A line that is neither movable nor on a spread chart counts as a miss and ends the
    // mode.
    if (line && autoOrder && (line->movable || spreadLike)) {
      std::uint32_t orderNo = static_cast<std::uint32_t>(line->orderNo);
      if (link) {
        if (spreadLike) {
          link->CancelSpreadOrder(&orderNo);
        } else {
          std::uint32_t request = 0;
          link->CancelOrder(orderNo, &request);
        }
      }
    } else {
      trade_.nTradeLineMode = 0;
      ComSetCursor(0);
      RedrawLater();
      if (autoOrder) autoOrder->EndLineDrawing();
    }
    return true;
  }
  const LinePick pick = PickLines(x, y, true);
  const bool busy = drawLayer_->IsBusy();
  // While the drawing layer is busy the press is left to the caller, and no line is grabbed.
  if (busy) return false;
  if (trade_.nTradeLineMode == 0 && !pick.alert && pick.condition >= 0 &&
      pick.condition < static_cast<int>(trade_.lines.conditions.size())) {
    const ConditionLine& line = trade_.lines.conditions[static_cast<std::size_t>(pick.condition)];
    if (line.movable || spreadLike) {
      // Without AutoOrder the press on a line is still consumed, but no drag starts.
      if (!autoOrder) return true;
      ComSetCursor(6);
      // The order is held before the drag begins. ReleaseTradeLines recognises the drag by
      // nDragConditionId, sends the change and lets the order go again.
      SuspendLine(static_cast<std::uint32_t>(line.orderNo), spreadLike);
      trade_.nDragConditionId = static_cast<std::uint32_t>(line.orderNo);
      trade_.nDragLineY = line.y;
      // Capturing the mouse brings the release here even when the button comes up outside the
      // window; without it the order could stay suspended.
      SetCapture();
      return true;
    }
  }
  if (!pick.alert && pick.stop >= 0 && pick.stop < static_cast<int>(trade_.lines.stops.size())) {
    if (!autoOrder) return true;
    const StopLine& line = trade_.lines.stops[static_cast<std::size_t>(pick.stop)];
    ComSetCursor(6);
    if (link) link->SuspendOrder(line.orderNo);
    // The stop is copied, not referenced, so the drag keeps its order number and quantity if the
    // list of stops is rebuilt meanwhile.
    trade_.dragStop = line;
    trade_.nDragLineY = line.y;
    SetCapture();
    return true;
  }
  if (pick.alert) {
    ComSetCursor(6);
    trade_.bAlertRowHit = true;
    const auto at = trade_.tradeRows.alertRows.find(y);
    // The alert's exact stored price is kept, because MovePriceAlert is later given the old price
    // beside the new one. A price worked out from the row is only the fallback.
    trade_.fAlertPrice = at != trade_.tradeRows.alertRows.end() ? at->second : ValueAtRow(y);
    trade_.nDragLineY = y;
    SetCapture();
    RedrawLater();
    return true;
  }
  if (pick.position >= 0 && pick.position < static_cast<int>(trade_.lines.positions.size())) {
    if (!autoOrder) return true;
    const PositionLine& line = trade_.lines.positions[static_cast<std::size_t>(pick.position)];
    ComSetCursor(6);
    // No order is suspended here: a position line is not an order, and dragging it creates a
    // request only on release.
    trade_.dragPosition = line;
    trade_.nDragLineY = line.y;
    SetCapture();
    RedrawLater();
    return true;
  }
  return false;
}

// Tracks the pointer's row during placement or a drag. Returns false when neither is under way, so
// the caller can treat the move as its own.
bool KLineControl::MoveTradeLines(int x, int y) {
  if (trade_.nTradeLineMode == 1 || trade_.nTradeLineMode == 3) {
    ComSetCursor(8);
    // Row 0 stands for no valid row: the pointer is outside the main pane, and a release there
    // leaves the order's price alone.
    trade_.nDragLineY = InMainPane(x, y) ? y : 0;
    RedrawLater();
    return true;
  }
  if (trade_.nTradeLineMode == 2) {
    ComSetCursor(9);
    return true;
  }
  const bool showPositions = QuoteSettings().Base.bShowPosLine != 0;
  // A position drag is followed only while position lines are switched on; the other drags do not
  // depend on that setting.
  if (trade_.nDragConditionId != 0 || trade_.dragStop || trade_.bAlertRowHit || (trade_.dragPosition && showPositions)) {
    ComSetCursor(6);
    trade_.nDragLineY = InMainPane(x, y) ? y : 0;
    RedrawLater();
    return true;
  }
  return false;
}

// Sets the cursor for a line that can be grabbed. A condition line counts only when it is movable
// or the chart shows a spread.
bool KLineControl::HoverTradeLine(int x, int y) {
  const LinePick pick = PickLines(x, y, false);
  bool over = pick.alert || pick.position >= 0 || pick.stop >= 0;
  if (pick.condition >= 0 && pick.condition < static_cast<int>(trade_.lines.conditions.size()))
    over = over || trade_.lines.conditions[static_cast<std::size_t>(pick.condition)].movable || axis_.IsSpread();
  if (!over) return false;
  ComSetCursor(5);
  return true;
}

// Finishes one drag, tested in the order condition, alert, stop, position. Returns false, leaving
// cursor and view alone, when none was under way.
bool KLineControl::ReleaseTradeLines(int x, int y) {
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  const bool inPlot = x >= layout_.rcPlotCopy.left && x < layout_.rcPlotCopy.right && y >= layout_.rcPlotCopy.top && y < layout_.rcPlotCopy.bottom;
  // Worked out first, because each branch below resets the row it comes from.
  const double price = ValueAtRow(trade_.nDragLineY);
  // Such a release gives no usable price, so the order is resumed as it was.
  const bool unchanged = trade_.nDragLineY == 0 || !inPlot;
  if (trade_.nDragConditionId != 0) {
    // The quantity is looked up by order number in the present list, since the drag stored only
    // the number.
    std::int32_t quantity = 0;
    for (const ConditionLine& line : trade_.lines.conditions)
      if (static_cast<std::uint32_t>(line.orderNo) == trade_.nDragConditionId) quantity = line.quantity;
    ModifyTradeLinePrice(trade_.nDragConditionId, price, true, unchanged, quantity);
    trade_.nDragLineY = 0;
    trade_.nDragConditionId = 0;
  } else if (trade_.bAlertRowHit) {
    if (trade_.nDragLineY != 0 && autoOrder) {
      char contract[101];
      LineContractText(ChartContractId(), contract);
      autoOrder->MovePriceAlert(contract, trade_.fAlertPrice, price, RequestReference(true, nullptr), GetOwnerForm());
    }
    trade_.fAlertPrice = 0;
    trade_.bAlertRowHit = false;
    trade_.nDragLineY = 0;
  } else if (trade_.dragStop) {
    // Copied out before the reset, which destroys the stored stop while its number and quantity
    // are still needed.
    const StopLine stop = *trade_.dragStop;
    trade_.dragStop.reset();
    ModifyTradeLinePrice(stop.orderNo, price, false, unchanged, static_cast<std::int32_t>(stop.quantity));
    trade_.nDragLineY = 0;
  } else if (trade_.dragPosition) {
    // A position dropped outside the plot sends nothing, and there is no order to resume.
    if (inPlot && autoOrder && trade_.nDragLineY != 0) {
      korvane::TLineOpReq record;
      FillPositionLineRecord(*trade_.dragPosition, price, record);
      autoOrder->LineOrderOp(&record, 0, 0);
    }
    trade_.dragPosition.reset();
    trade_.nDragLineY = 0;
  } else {
    return false;
  }
  ComSetCursor(0);
  RedrawLater();
  return true;
}

// Ends the hold on an order: sends the new price unless it is unchanged, and then resumes the
// order. The change goes first, so the order is not let go while still waiting for its new price.
// On every path with ClientLink the resume is made.
void KLineControl::ModifyTradeLinePrice(std::uint32_t orderNo, double newPrice, bool isCondition, bool unchanged,
                                        std::int32_t quantity) {
  korvane::IClientLink* link = Context().clientLink;
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  // Stops never take the spread route, even on a spread chart; they were suspended as ordinary
  // orders, too.
  const bool spread = axis_.IsSpread() && isCondition;
  bool found = false;
  // The settlement is not accepted as a reference here, unlike in the line order and alert
  // requests.
  const double reference = RequestReference(false, &found);
  if (!found) {
    // Without a last price or a previous close the new price cannot be
    // checked: the order goes on unchanged.
    korvane::IFuncFactory* panels = Context().funcPanels;
    if (korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr)
      box->Show(GetOwnerForm(), Text(297), Text(298), nullptr, korvane::kBoxOk, nullptr, 0);
    unchanged = true;
  }
  if (link && spread) {
    if (!unchanged) {
      // 16 bytes: order number at 0, price at 4, quantity at 12.
      char record[16];
      PutLineField(record, 0, orderNo);
      PutLineField(record, 4, newPrice);
      PutLineField(record, 12, quantity);
      link->SpreadOrderOp625C(record);
    }
    ResumeLine(orderNo, true);
  } else if (link) {
    if (!unchanged) {
      // 24 bytes: order number at 0, price at 4, reference price at 12, quantity at 20. The
      // reference is present only in this form, not in the spread record.
      char record[24];
      PutLineField(record, 0, orderNo);
      PutLineField(record, 4, newPrice);
      PutLineField(record, 12, reference);
      PutLineField(record, 20, quantity);
      link->Req6800(record);
    }
    link->ResumeOrder(orderNo);
  }
  // Reported even without ClientLink, so that AutoOrder learns the line is finished.
  if (autoOrder) autoOrder->EndLineDrawing();
}

// ---- The lines' right-click commands -------------------------------------------------------

void KLineControl::CancelConditionLine() {
  korvane::IClientLink* link = Context().clientLink;
  // The line is found again from nDragLineY, which must still hold the row of the line meant when
  // the command runs.
  const int i = trade_.tradeRows.Owner(kRowCondition, trade_.nDragLineY);
  if (i >= 0 && i < static_cast<int>(trade_.lines.conditions.size()) && LineAutoOrder() && link) {
    const ConditionLine& line = trade_.lines.conditions[static_cast<std::size_t>(i)];
    // The same test as for dragging: a line that cannot be moved is not cancelled either, unless
    // the chart shows a spread.
    if (line.movable || axis_.IsSpread()) {
      std::uint32_t orderNo = static_cast<std::uint32_t>(line.orderNo);
      if (axis_.IsSpread()) {
        link->CancelSpreadOrder(&orderNo);
      } else {
        std::uint32_t request = 0;
        link->CancelOrder(orderNo, &request);
      }
    }
  }
  // Cleared whether or not an order was cancelled, so the row does not linger into the next
  // action.
  trade_.nDragLineY = 0;
  RedrawLater();
}

void KLineControl::CancelStopLine() {
  korvane::IClientLink* link = Context().clientLink;
  // A stop needs no movable test and is cancelled as an ordinary order on spread charts as well.
  const int i = trade_.tradeRows.Owner(kRowStop, trade_.nDragLineY);
  if (i >= 0 && i < static_cast<int>(trade_.lines.stops.size()) && LineAutoOrder() && link) {
    std::uint32_t request = 0;
    link->CancelOrder(trade_.lines.stops[static_cast<std::size_t>(i)].orderNo, &request);
  }
  trade_.nDragLineY = 0;
  RedrawLater();
}

// The price dialog set up with a line's price and quantity and the chart's
// (a spread chart: the spread's) precision and tick; true when it ended
// without confirming (a confirmed price reached OnPriceDialogDone).
bool KLineControl::RunPriceDialog(korvane::IModifyPrice* dialog, double price, std::int64_t quantity) {
  // The spread's precision and tick are used only when the chart is marked as a spread and also
  // has a spread id.
  const bool spreadChart = axis_.isSpread && axis_.spreadId[0];
  dialog->Init(price, spreadChart ? axis_.spreadPrecision : axis_.precision, spreadChart ? axis_.spreadTick : axis_.tick,
               quantity);
  // Registered before the dialog is shown, because a confirmed price comes back only through this
  // callback.
  dialog->SetCallback(this, &KLineControl::OnPriceDialogDone);
  return dialog->ShowModal();
}

// Edits a condition order's price by dialog. The order is suspended first and resumed on either
// way out: by OnPriceDialogDone after a confirmation, or here when the dialog ends without one.
void KLineControl::EditOrderPrice() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IModifyPrice* dialog = panels ? panels->CreateModifyPrice(GetOwnerForm()) : nullptr;
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  if (!dialog || !autoOrder) return;
  const int i = trade_.tradeRows.Owner(kRowCondition, trade_.nDragLineY);
  if (i < 0 || i >= static_cast<int>(trade_.lines.conditions.size())) return;
  // Copied, so the values stay valid if the list of conditions changes while the dialog is open.
  const ConditionLine line = trade_.lines.conditions[static_cast<std::size_t>(i)];
  const bool spreadLike = axis_.IsSpread();
  if (!line.movable && !spreadLike) return;
  const std::uint32_t orderNo = static_cast<std::uint32_t>(line.orderNo);
  SuspendLine(orderNo, spreadLike);
  // Tells OnPriceDialogDone which order the confirmed price is for, so it must be set before the
  // dialog runs.
  trade_.nDragConditionId = orderNo;
  trade_.nDragLineY = 0;
  // True means not confirmed: the hold is undone and the stored id cleared, or the next mouse move
  // would be taken for a drag.
  if (RunPriceDialog(dialog, line.price, line.quantity)) {
    ResumeLine(orderNo, spreadLike);
    autoOrder->EndLineDrawing();
    trade_.nDragConditionId = 0;
    RedrawLater();
  }
}

// The counterpart of EditOrderPrice for stops. The order is remembered in dragStop rather than by
// its id and is held with the ordinary calls, so ClientLink is required from the start.
void KLineControl::EditStopPrice() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IModifyPrice* dialog = panels ? panels->CreateModifyPrice(GetOwnerForm()) : nullptr;
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  korvane::IClientLink* link = Context().clientLink;
  if (!dialog || !autoOrder || !link) return;
  const int i = trade_.tradeRows.Owner(kRowStop, trade_.nDragLineY);
  if (i < 0 || i >= static_cast<int>(trade_.lines.stops.size())) return;
  const StopLine line = trade_.lines.stops[static_cast<std::size_t>(i)];
  link->SuspendOrder(line.orderNo);
  trade_.dragStop = line;
  // The row has served to find the line; 0 keeps it from being drawn or read as a drag position.
  trade_.nDragLineY = 0;
  if (RunPriceDialog(dialog, line.price, line.quantity)) {
    link->ResumeOrder(line.orderNo);
    autoOrder->EndLineDrawing();
    trade_.dragStop.reset();
    RedrawLater();
  }
}

// Called by the price dialog on confirmation, with the chart as owner. The stored condition id or
// stop shows which editor opened it; with neither set, only a redraw follows.
void KLineControl::OnPriceDialogDone(void* owner, void* dialog) {
  auto* chart = static_cast<KLineControl*>(owner);
  auto* prices = static_cast<korvane::IModifyPrice*>(dialog);
  if (!chart || !prices) return;
  const double price = prices->GetPrice();
  const std::int32_t quantity = static_cast<std::int32_t>(prices->GetQuantity());
  if (chart->trade_.nDragConditionId != 0) {
    // A confirmed price is passed as changed, even if it equals the old one. ModifyTradeLinePrice
    // also resumes the order the editor had suspended.
    chart->ModifyTradeLinePrice(chart->trade_.nDragConditionId, price, true, false, quantity);
    chart->trade_.nDragLineY = 0;
    chart->trade_.nDragConditionId = 0;
  } else if (chart->trade_.dragStop) {
    // The number is taken before the reset discards the stop that holds it.
    const std::uint32_t orderNo = chart->trade_.dragStop->orderNo;
    chart->trade_.dragStop.reset();
    chart->ModifyTradeLinePrice(orderNo, price, false, false, quantity);
    chart->trade_.nDragLineY = 0;
  }
  chart->RedrawLater();
}

}  // namespace quoteboard
