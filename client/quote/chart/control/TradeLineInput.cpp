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

korvane::IAutoOrderAPI* LineAutoOrder() { return static_cast<korvane::IAutoOrderAPI*>(Context().autoOrder); }

// ClientLink's function right that allows acting on lines.
constexpr std::uint32_t kLineRights = 2;

template <class T>
void PutLineField(char* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// The 25-byte spread-order action record: the order number at bytes 21-24.
void SpreadActionRecord(std::uint32_t orderNo, std::uint8_t (&out)[25]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out + 21, &orderNo, sizeof orderNo);
}

void LineContractText(const std::string& code, char (&out)[101]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, code.data(), std::min<std::size_t>(code.size(), 100));
}

bool SameLineField(const std::uint8_t* field, const char* text) {
  return std::strncmp(reinterpret_cast<const char*>(field), text, 21) == 0;
}

}  // namespace

KLineControl::LinePick KLineControl::PickLines(int x, int y, bool press) const {
  LinePick pick;
  if (y < 0 || y >= tradeRows_.rows) return pick;
  const ChartArea* main = Area(0);
  const auto inRect = [&](const D2D_RECT_F& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  const bool onAxis = main && (inRect(main->rcLeftAxis) || inRect(main->rcRightAxis));
  const bool placing = drawLayer_->IsPlacing();
  const bool autoOrder = LineAutoOrder() != nullptr;
  korvane::IClientLink* link = Context().clientLink;
  const bool rights = link && (link->GetFunctionRights() & kLineRights) != 0;
  const bool showPositions = QuoteSettings().Base.bShowPosLine != 0;
  if (!press) {
    pick.condition = tradeRows_.Owner(kRowCondition, y);
    if (autoOrder && rights && showPositions) pick.position = tradeRows_.Owner(kRowPosition, y);
    if (autoOrder && rights) pick.stop = tradeRows_.Owner(kRowStop, y);
    pick.alert = tradeRows_.AlertAt(y);
    return pick;
  }
  const int wc = tradeRows_.Weight(kRowCondition, y), wp = tradeRows_.Weight(kRowPosition, y);
  const int ws = tradeRows_.Weight(kRowStop, y), wa = tradeRows_.Weight(kRowAlert, y);
  const bool free = !placing && !onAxis;
  if (free && wc >= std::max({wa, wp, ws})) pick.condition = tradeRows_.Owner(kRowCondition, y);
  if (nTradeLineMode_ == 0 && !dragStop_ && !dragPosition_ && free && wa >= std::max({wp, wc, ws}))
    pick.alert = tradeRows_.AlertAt(y);
  const bool others = nTradeLineMode_ == 0 && !pick.alert && autoOrder && rights && free;
  if (others && wp >= std::max({wa, wc, ws}) && showPositions) pick.position = tradeRows_.Owner(kRowPosition, y);
  if (others && ws >= std::max({wa, wc, wp})) pick.stop = tradeRows_.Owner(kRowStop, y);
  return pick;
}

double KLineControl::RequestReference(bool withSettlement, bool* found) const {
  const SnapshotSlot last = SnapshotSlotAt(snapshot_, offsetof(korvane::TChartSnapshot, Last));
  const SnapshotSlot close = SnapshotSlotAt(snapshot_, offsetof(korvane::TChartSnapshot, PreClose));
  const SnapshotSlot settle = SnapshotSlotAt(snapshot_, offsetof(korvane::TChartSnapshot, PreSettle));
  if (found) *found = true;
  if (last.present) return last.value;
  if (close.present) return close.value;
  if (withSettlement) return settle.value;
  if (found) *found = false;
  return 0;
}

void KLineControl::FillLineOrderRecord(char (&out)[200]) const {
  std::memset(out, 0, sizeof out);
  const std::string code = ChartContractId();
  std::memcpy(out, code.data(), std::min<std::size_t>(code.size(), 100));
  PutLineField(out, 104, ValueAtRow(nDragLineY_));
  PutLineField(out, 112, RequestReference(true, nullptr));
  const SnapshotSlot bid = SnapshotSlotAt(snapshot_, 187), ask = SnapshotSlotAt(snapshot_, 196);
  PutLineField(out, 120, bid.present ? bid.value : 0.0);
  PutLineField(out, 128, ask.present ? ask.value : 0.0);
  std::memcpy(out + 136, szLineUser_, sizeof szLineUser_);
  std::memcpy(out + 157, szLineSign_, sizeof szLineSign_);
  // The positions of that user and sign only: today's ('T') and earlier
  // ('B') ones, each long then short.
  std::int32_t totals[4] = {};
  for (const PositionLine& line : lines_.positions) {
    if (!SameLineField(line.data, szLineUser_) || !SameLineField(line.data + 21, szLineSign_)) continue;
    const int side = line.direction == 'B' ? 0 : 1;
    if (line.kind == 'T') totals[side] += static_cast<std::int32_t>(line.quantity);
    if (line.kind == 'B') totals[2 + side] += static_cast<std::int32_t>(line.quantity);
  }
  for (int i = 0; i < 4; ++i) PutLineField(out, 180 + 4 * static_cast<std::size_t>(i), totals[i]);
}

void KLineControl::FillPositionLineRecord(const PositionLine& line, double newPrice, char (&out)[180]) const {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, line.data, kPositionDataSize);
  out[144] = static_cast<char>(line.kind);
  PutLineField(out, 152, newPrice);
  PutLineField(out, 160, RequestReference(true, nullptr));
  PutLineField(out, 168, line.price);
  PutLineField(out, 176, line.quantity);
}

// A spread order is held and let go with the 25-byte spread actions
// (6258, 625A), any other order with SuspendOrder and ResumeOrder.
void KLineControl::SuspendLine(std::uint32_t orderNo, bool spread) { HoldLine(orderNo, spread, true); }
void KLineControl::ResumeLine(std::uint32_t orderNo, bool spread) { HoldLine(orderNo, spread, false); }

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

bool KLineControl::PressTradeLines(int x, int y) {
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  korvane::IClientLink* link = Context().clientLink;
  const bool spreadLike = axis_.IsSpread();
  bAlertRowHit_ = false;
  if (nTradeLineMode_ == 1 && InMainPane(x, y)) {
    if (autoOrder) {
      char record[200];
      FillLineOrderRecord(record);
      autoOrder->InsertLineOrder(record, spreadLike ? 2 : 0, 0);
    }
    ComSetCursor(0);
    if (autoOrder) autoOrder->EndLineDrawing();
    return true;
  }
  if (nTradeLineMode_ == 3) {
    if (!InMainPane(x, y)) return true;
    if (autoOrder) {
      char contract[101];
      LineContractText(ChartContractId(), contract);
      autoOrder->AddPriceAlert(contract, ValueAtRow(nDragLineY_), RequestReference(true, nullptr), GetOwnerForm());
    }
    nTradeLineMode_ = 0;
    fAlertPrice_ = 0;
    ComSetCursor(0);
    RedrawLater();
    return true;
  }
  if (nTradeLineMode_ == 2 && y >= 0 && y < tradeRows_.rows) {
    // Click-to-cancel: one click cancels, no question asked (the mode was
    // chosen for that); a click beside every order ends the mode.
    const int i = tradeRows_.Owner(kRowCondition, y);
    const ConditionLine* line = i >= 0 && i < static_cast<int>(lines_.conditions.size())
                                    ? &lines_.conditions[static_cast<std::size_t>(i)]
                                    : nullptr;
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
      nTradeLineMode_ = 0;
      ComSetCursor(0);
      RedrawLater();
      if (autoOrder) autoOrder->EndLineDrawing();
    }
    return true;
  }
  const LinePick pick = PickLines(x, y, true);
  const bool busy = drawLayer_->IsBusy();
  if (busy) return false;
  if (nTradeLineMode_ == 0 && !pick.alert && pick.condition >= 0 &&
      pick.condition < static_cast<int>(lines_.conditions.size())) {
    const ConditionLine& line = lines_.conditions[static_cast<std::size_t>(pick.condition)];
    if (line.movable || spreadLike) {
      if (!autoOrder) return true;
      ComSetCursor(6);
      SuspendLine(static_cast<std::uint32_t>(line.orderNo), spreadLike);
      nDragConditionId_ = static_cast<std::uint32_t>(line.orderNo);
      nDragLineY_ = line.y;
      SetCapture();
      return true;
    }
  }
  if (!pick.alert && pick.stop >= 0 && pick.stop < static_cast<int>(lines_.stops.size())) {
    if (!autoOrder) return true;
    const StopLine& line = lines_.stops[static_cast<std::size_t>(pick.stop)];
    ComSetCursor(6);
    if (link) link->SuspendOrder(line.orderNo);
    dragStop_ = line;
    nDragLineY_ = line.y;
    SetCapture();
    return true;
  }
  if (pick.alert) {
    ComSetCursor(6);
    bAlertRowHit_ = true;
    const auto at = tradeRows_.alertRows.find(y);
    fAlertPrice_ = at != tradeRows_.alertRows.end() ? at->second : ValueAtRow(y);
    nDragLineY_ = y;
    SetCapture();
    RedrawLater();
    return true;
  }
  if (pick.position >= 0 && pick.position < static_cast<int>(lines_.positions.size())) {
    if (!autoOrder) return true;
    const PositionLine& line = lines_.positions[static_cast<std::size_t>(pick.position)];
    ComSetCursor(6);
    dragPosition_ = line;
    nDragLineY_ = line.y;
    SetCapture();
    RedrawLater();
    return true;
  }
  return false;
}

bool KLineControl::MoveTradeLines(int x, int y) {
  if (nTradeLineMode_ == 1 || nTradeLineMode_ == 3) {
    ComSetCursor(8);
    nDragLineY_ = InMainPane(x, y) ? y : 0;
    RedrawLater();
    return true;
  }
  if (nTradeLineMode_ == 2) {
    ComSetCursor(9);
    return true;
  }
  const bool showPositions = QuoteSettings().Base.bShowPosLine != 0;
  if (nDragConditionId_ != 0 || dragStop_ || bAlertRowHit_ || (dragPosition_ && showPositions)) {
    ComSetCursor(6);
    nDragLineY_ = InMainPane(x, y) ? y : 0;
    RedrawLater();
    return true;
  }
  return false;
}

bool KLineControl::HoverTradeLine(int x, int y) {
  const LinePick pick = PickLines(x, y, false);
  bool over = pick.alert || pick.position >= 0 || pick.stop >= 0;
  if (pick.condition >= 0 && pick.condition < static_cast<int>(lines_.conditions.size()))
    over = over || lines_.conditions[static_cast<std::size_t>(pick.condition)].movable || axis_.IsSpread();
  if (!over) return false;
  ComSetCursor(5);
  return true;
}

bool KLineControl::ReleaseTradeLines(int x, int y) {
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  const bool inPlot = x >= rcPlotCopy_.left && x < rcPlotCopy_.right && y >= rcPlotCopy_.top && y < rcPlotCopy_.bottom;
  const double price = ValueAtRow(nDragLineY_);
  const bool unchanged = nDragLineY_ == 0 || !inPlot;
  if (nDragConditionId_ != 0) {
    std::int32_t quantity = 0;
    for (const ConditionLine& line : lines_.conditions)
      if (static_cast<std::uint32_t>(line.orderNo) == nDragConditionId_) quantity = line.quantity;
    ModifyTradeLinePrice(nDragConditionId_, price, true, unchanged, quantity);
    nDragLineY_ = 0;
    nDragConditionId_ = 0;
  } else if (bAlertRowHit_) {
    if (nDragLineY_ != 0 && autoOrder) {
      char contract[101];
      LineContractText(ChartContractId(), contract);
      autoOrder->MovePriceAlert(contract, fAlertPrice_, price, RequestReference(true, nullptr), GetOwnerForm());
    }
    fAlertPrice_ = 0;
    bAlertRowHit_ = false;
    nDragLineY_ = 0;
  } else if (dragStop_) {
    const StopLine stop = *dragStop_;
    dragStop_.reset();
    ModifyTradeLinePrice(stop.orderNo, price, false, unchanged, static_cast<std::int32_t>(stop.quantity));
    nDragLineY_ = 0;
  } else if (dragPosition_) {
    if (inPlot && autoOrder && nDragLineY_ != 0) {
      char record[180];
      FillPositionLineRecord(*dragPosition_, price, record);
      autoOrder->LineOrderOp(record, 0, 0);
    }
    dragPosition_.reset();
    nDragLineY_ = 0;
  } else {
    return false;
  }
  ComSetCursor(0);
  RedrawLater();
  return true;
}

void KLineControl::ModifyTradeLinePrice(std::uint32_t orderNo, double newPrice, bool isCondition, bool unchanged,
                                        std::int32_t quantity) {
  korvane::IClientLink* link = Context().clientLink;
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  const bool spread = axis_.IsSpread() && isCondition;
  bool found = false;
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
      char record[16];
      PutLineField(record, 0, orderNo);
      PutLineField(record, 4, newPrice);
      PutLineField(record, 12, quantity);
      link->SpreadOrderOp625C(record);
    }
    ResumeLine(orderNo, true);
  } else if (link) {
    if (!unchanged) {
      char record[24];
      PutLineField(record, 0, orderNo);
      PutLineField(record, 4, newPrice);
      PutLineField(record, 12, reference);
      PutLineField(record, 20, quantity);
      link->Req6800(record);
    }
    link->ResumeOrder(orderNo);
  }
  if (autoOrder) autoOrder->EndLineDrawing();
}

// ---- The lines' right-click commands -------------------------------------------------------

void KLineControl::CancelConditionLine() {
  korvane::IClientLink* link = Context().clientLink;
  const int i = tradeRows_.Owner(kRowCondition, nDragLineY_);
  if (i >= 0 && i < static_cast<int>(lines_.conditions.size()) && LineAutoOrder() && link) {
    const ConditionLine& line = lines_.conditions[static_cast<std::size_t>(i)];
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
  nDragLineY_ = 0;
  RedrawLater();
}

void KLineControl::CancelStopLine() {
  korvane::IClientLink* link = Context().clientLink;
  const int i = tradeRows_.Owner(kRowStop, nDragLineY_);
  if (i >= 0 && i < static_cast<int>(lines_.stops.size()) && LineAutoOrder() && link) {
    std::uint32_t request = 0;
    link->CancelOrder(lines_.stops[static_cast<std::size_t>(i)].orderNo, &request);
  }
  nDragLineY_ = 0;
  RedrawLater();
}

// The price dialog set up with a line's price and quantity and the chart's
// (a spread chart: the spread's) precision and tick; true when it ended
// without confirming (a confirmed price reached OnPriceDialogDone).
bool KLineControl::RunPriceDialog(korvane::IModifyPrice* dialog, double price, std::int64_t quantity) {
  const bool spreadChart = axis_.isSpread && axis_.spreadId[0];
  dialog->Init(price, spreadChart ? axis_.spreadPrecision : axis_.precision, spreadChart ? axis_.spreadTick : axis_.tick,
               quantity);
  dialog->SetCallback(this, &KLineControl::OnPriceDialogDone);
  return dialog->ShowModal();
}

void KLineControl::EditOrderPrice() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IModifyPrice* dialog = panels ? panels->CreateModifyPrice(GetOwnerForm()) : nullptr;
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  if (!dialog || !autoOrder) return;
  const int i = tradeRows_.Owner(kRowCondition, nDragLineY_);
  if (i < 0 || i >= static_cast<int>(lines_.conditions.size())) return;
  const ConditionLine line = lines_.conditions[static_cast<std::size_t>(i)];
  const bool spreadLike = axis_.IsSpread();
  if (!line.movable && !spreadLike) return;
  const std::uint32_t orderNo = static_cast<std::uint32_t>(line.orderNo);
  SuspendLine(orderNo, spreadLike);
  nDragConditionId_ = orderNo;
  nDragLineY_ = 0;
  if (RunPriceDialog(dialog, line.price, line.quantity)) {
    ResumeLine(orderNo, spreadLike);
    autoOrder->EndLineDrawing();
    nDragConditionId_ = 0;
    RedrawLater();
  }
}

void KLineControl::EditStopPrice() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IModifyPrice* dialog = panels ? panels->CreateModifyPrice(GetOwnerForm()) : nullptr;
  korvane::IAutoOrderAPI* autoOrder = LineAutoOrder();
  korvane::IClientLink* link = Context().clientLink;
  if (!dialog || !autoOrder || !link) return;
  const int i = tradeRows_.Owner(kRowStop, nDragLineY_);
  if (i < 0 || i >= static_cast<int>(lines_.stops.size())) return;
  const StopLine line = lines_.stops[static_cast<std::size_t>(i)];
  link->SuspendOrder(line.orderNo);
  dragStop_ = line;
  nDragLineY_ = 0;
  if (RunPriceDialog(dialog, line.price, line.quantity)) {
    link->ResumeOrder(line.orderNo);
    autoOrder->EndLineDrawing();
    dragStop_.reset();
    RedrawLater();
  }
}

void KLineControl::OnPriceDialogDone(void* owner, void* dialog) {
  auto* chart = static_cast<KLineControl*>(owner);
  auto* prices = static_cast<korvane::IModifyPrice*>(dialog);
  if (!chart || !prices) return;
  const double price = prices->GetPrice();
  const std::int32_t quantity = static_cast<std::int32_t>(prices->GetQuantity());
  if (chart->nDragConditionId_ != 0) {
    chart->ModifyTradeLinePrice(chart->nDragConditionId_, price, true, false, quantity);
    chart->nDragLineY_ = 0;
    chart->nDragConditionId_ = 0;
  } else if (chart->dragStop_) {
    const std::uint32_t orderNo = chart->dragStop_->orderNo;
    chart->dragStop_.reset();
    chart->ModifyTradeLinePrice(orderNo, price, false, false, quantity);
    chart->nDragLineY_ = 0;
  }
  chart->RedrawLater();
}

}  // namespace quoteboard
