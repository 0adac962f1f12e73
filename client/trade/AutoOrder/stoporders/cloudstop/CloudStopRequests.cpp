// The cloud stop-loss window's requests: a new stop order for the position
// ('E' stop-loss, 'G' trailing, 'F' take-profit, 'H' break-even) checked
// and sent as an ordinary order request the server holds, and a selected
// stop paused, resumed or replaced (cancelled and sent again as edited).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "CloudStopLossWin.h"
#include "ContractCodes.h"
#include "Globals.h"
#include "Log.h"
#include "Numbers.h"
#include "Palette.h"
#include "StopDefaults.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "Utilities.h"

namespace autoorder {

namespace {

// Texts for Ask and Tell: the too-many, wrong-side and no-last ones are questions the trader may
// accept, the others report why the click ends.
enum : unsigned {
  kCloudNotReadyText = 121,
  kCloudNoQtyText = 1922,
  kCloudTooManyText = 1923,
  kCloudWrongSideText = 1930,
  kCloudNoDistanceText = 1938,
  kCloudNoLastText = 1939,
  kCloudNotSentText = 1894,
  kCloudChangeNotSentText = 1895,
  kCloudStopLostText = 1896,
};
// Indexed by mode_, so the entries must keep the order of the modes.
constexpr unsigned kCloudNoPriceTexts[CloudStopLossWin::kModeCount] = {1936, 1937, 1942};
// The close-today preference (GetConfigValue type 0): its flag byte, read
// into a zeroed buffer larger than the record.
constexpr std::size_t kCloudCloseTodayFlag = 21, kCloudConfigBuffer = 1024;
constexpr double kCloudSameValue = 1e-7, kCloudSamePrice = 1e-8;

// Zeroes the whole field, then copies at most size - 1 characters, so the result is terminated
// even when the text is cut: ten characters into a field of 8 leave seven and a zero. textSize
// stops the read at the end of a source field that has no terminator.
void CloudCopyText(char* out, std::size_t size, const char* text, std::size_t textSize) {
  std::memset(out, 0, size);
  std::strncpy(out, text, std::min(size - 1, textSize));
}

}  // namespace

bool CloudStopLossWin::Ask(unsigned text) { return ShowMsgBox(this, text, 2) == 0; }
void CloudStopLossWin::Tell(unsigned text) { ShowMsgBox(this, text, 0); }

// The trailing box counts only in stop-loss mode. Both letters are set together, because
// StopValue, ClickAction and InsertStop read them; this has to run before any of those.
void CloudStopLossWin::TakeKindFromMode() {
  const bool trailing = mode_ == kStopLoss && ui_.trailing->GetChecked() != 0;
  stopKind_ = trailing ? 'G' : mode_ == kStopLoss ? 'E' : mode_ == kTakeProfit ? 'F' : 'H';
  stopPriceKind_ = trailing ? 'D' : 'P';
}

// Returns 0 for "no price entered", which callers must refuse with missingText. A trailing stop
// reads its distance, not the stop price; take-profit and break-even share the target pair.
double CloudStopLossWin::StopValue(unsigned& missingText) const {
  const double value = stopKind_ == 'G'  ? ReadPrice(kTrailingPair)
                       : mode_ == kStopLoss ? ReadPrice(kStopPair)
                                            : ReadPrice(kTargetPair);
  missingText = stopKind_ == 'G' ? kCloudNoDistanceText : kCloudNoPriceTexts[mode_];
  return value;
}

void CloudStopLossWin::ClickAction() {
  if (link_ == nullptr) return;
  TakeKindFromMode();
  const int selection = ui_.orders->GetCurSel();
  // No selection, or a row past the listed orders such as the placeholder, means a new stop.
  if (selection < 0 || std::size_t(selection) >= listed_.size()) {
    InsertStop();
    return;
  }
  // A copy, so the comparison and the replacement below don't depend on listed_ staying unchanged
  // while a question is open.
  const korvane::TOrderData order = listed_[std::size_t(selection)];
  const std::uint32_t id = std::uint32_t(order.OrderId);
  if (order.OrderState != 'D' && order.OrderState != 'N') {
    link_->SuspendOrder(id);
    return;
  }
  // A paused order: resumed as it was, or replaced by the edited one (every
  // other field kept, the window's kind letter taken).
  TOrderReq request;
  std::memcpy(static_cast<korvane::TOrderInsertReq*>(&request), &order.Insert, sizeof order.Insert);
  request.ValidType = ui_.valid->GetCurSel() == 1 ? '1' : '0';
  request.StrategyType = stopKind_;
  unsigned missing = 0;
  const double value = StopValue(missing);
  if (value == 0) return Tell(missing);
  request.ReqValue1 = value;
  request.ReqFlag8 = stopPriceKind_;
  // Empty or non-numeric text parses as 0 and is refused below.
  const std::int32_t qty = std::int32_t(std::wcstol(QtyText().c_str(), nullptr, 10));
  if (qty == 0) return Tell(kCloudNoQtyText);
  request.OrderQty = qty;
  if (std::uint32_t(qty) > position_.PositionQty && !Ask(kCloudTooManyText)) return;
  const korvane::TOrderInsertReq& was = order.Insert;
  // Nothing edited: the same order is resumed instead of being cancelled and sent again. The value
  // is compared with a tolerance, so 98 against 98.00000001 still resumes, while 98.5 replaces.
  if (request.ValidType == was.ValidType && request.OrderQty == was.OrderQty &&
      request.StrategyType == was.StrategyType && request.ReqFlag8 == was.ReqFlag8 &&
      std::fabs(request.ReqValue1 - was.ReqValue1) < kCloudSameValue) {
    link_->ResumeOrder(id);
    return;
  }
  std::memset(request.ReqText2, 0, sizeof request.ReqText2);
  std::uint32_t cancelId = 0;
  // The cancel goes first: if it can't be sent, the old stop stays and no second one is added
  // beside it.
  if (link_->CancelOrder(id, &cancelId) != 0) {
    AutoOrderLog().Line(("cloud stop-loss: the cancel of order " + std::to_string(id) + " was not sent").c_str());
    return Tell(kCloudChangeNotSentText);
  }
  std::uint32_t requestId = 0;
  if (link_->InsertOrder(&request, &requestId) != 0) {
    // The old stop is gone and the new one never left: the position is
    // without this stop now.
    AutoOrderLog().Line(("cloud stop-loss: the replacement of order " + std::to_string(id) + " was not sent").c_str());
    pendingInsertId_ = 0;
    return Tell(kCloudStopLostText);
  }
  pendingInsertId_ = requestId;
}

// Relies on ClickAction for a non-null link_ and the current kind letters. Each check returns -1
// before InsertOrder, so a refused stop sends nothing; 0 means the request was sent.
int CloudStopLossWin::InsertStop() {
  TOrderReq request;
  request.Init();
  const bool hk = IsHkExchange(commodity_.ExchangeNo);
  request.AddOneIsValid = hk ? (ConfigBlockU16(0, 37) == 1 ? 'N' : 'D') : '\0';
  request.StrategyType = stopKind_;
  request.ReqFlag8 = stopPriceKind_;
  request.ValidType = ui_.valid->GetCurSel() == 1 ? '1' : '0';
  // A stop trades against its position.
  const char direct = position_.Direct == 'B' ? 'S' : position_.Direct == 'S' ? 'B' : '\0';
  request.Direct = direct;
  if (HasOffset(commodity_.CoverMode())) {
    // Zeroed first, so a preference that isn't filled in reads as 'C'.
    unsigned char value[kCloudConfigBuffer] = {};
    link_->GetConfigValue(0, position_.ContractNo, value);
    request.Offset = value[kCloudCloseTodayFlag] != 0 ? 'T' : 'C';
  } else {
    request.Offset = 'N';
  }
  if (AccountCloudState(link_, position_.UserNo, position_.Sign) != 1) return Tell(kCloudNotReadyText), -1;
  CloudCopyText(request.UserNo, sizeof request.UserNo, position_.UserNo, sizeof position_.UserNo);
  CloudCopyText(request.Sign, sizeof request.Sign, position_.Sign, sizeof position_.Sign);
  request.OrderWay = 'g';
  request.Hedge = position_.Hedge;
  CloudCopyText(request.ContractNo, sizeof request.ContractNo, position_.ContractNo, 100);
  request.OrderType = '2';
  const std::int32_t qty = std::int32_t(std::wcstol(QtyText().c_str(), nullptr, 10));
  if (qty == 0) return Tell(kCloudNoQtyText), -1;
  request.OrderQty = qty;
  if (std::uint32_t(qty) > position_.PositionQty && !Ask(kCloudTooManyText)) return -1;
  // Trailing and break-even stops use the stop-loss default too.
  const TStopDefault pair = stopKind_ == 'F' ? TakeProfitDefault() : StopLossDefault();
  request.ReqFlag5 = pair.priceMode;
  // An amount of price, not a level: a tick of 0.5 and 4 ticks give 2.
  if (pair.priceMode != 'm') request.OrderPrice = commodity_.Tick() * pair.ticks;
  request.TriggerMode = 'N';
  request.TriggerCondition = 'N';
  unsigned missing = 0;
  const double value = StopValue(missing);
  if (value == 0) return Tell(missing), -1;
  request.ReqValue1 = value;
  // A trailing value is a distance, so it can't be compared with the last price.
  if (stopKind_ != 'G') {
    if (position_.PriceValid != 0 && position_.LastPrice != 0) {
      // True when the stop must lie above the last price: a short's stop-loss, or a long's target.
      // With a last price of 100, a long's stop-loss at 98 passes, while 100 or 101 asks first;
      // equal counts as wrong.
      const bool above = (direct == 'B' && mode_ == kStopLoss) || (direct == 'S' && mode_ != kStopLoss);
      const int side = CompareDouble(value, position_.LastPrice, kCloudSamePrice);
      const bool wrong = above ? side <= 0 : side >= 0;
      if (wrong && !Ask(kCloudWrongSideText)) return -1;
    } else if (!Ask(kCloudNoLastText)) {
      return -1;
    }
  }
  std::uint32_t requestId = 0;
  if (link_->InsertOrder(&request, &requestId) != 0) {
    AutoOrderLog().Line(("cloud stop-loss: a stop for " + FixedText(position_.ContractNo) + " was not sent").c_str());
    pendingInsertId_ = 0;
    Tell(kCloudNotSentText);
    return -1;
  }
  pendingInsertId_ = requestId;
  return 0;
}

}  // namespace autoorder
