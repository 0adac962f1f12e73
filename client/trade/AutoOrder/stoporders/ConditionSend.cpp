/*
 * Takes one pass from the window's inputs to a ClientLink write: missing input and the account are
 * tested first, then the request is filled field by field with further checks between the fills.
 * Errors and questions go through the prompts in the environment, and a refused check returns
 * before anything is written. Small functions turn list indexes into the letters the request
 * carries. The finished request goes out alone or is copied into a larger record with one stop
 * entry, so it must be complete before that copy.
 */
#include "ConditionSend.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "ContractCodes.h"
#include "Log.h"
#include "Palette.h"
#include "StopDefaults.h"
#include "StopWindowKit.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace autoorder {

namespace {

enum : unsigned {
  kCondSendNoContractText = 1042,
  kCondSendNoQtyText = 1922,
  kCondSendOddTypeText = 1934,
  kCondSendNotInGroupText = 1943,
  kCondSendNotLoggedInText = 121,
  kCondSendNoPriceText = 1935,
  kCondSendZeroTriggerText = 107,
  kCondSendComboStopText = 1220,
  kCondSendZeroStopText = 1872,
  kCondSendNotSentText = 1894,
};

constexpr const char kCondSendOrderTypes[] = "FMOPSY";

// Text of size - 1 characters or more is cut without notice. The fill with zeros comes first
// because strncpy adds no terminator in that case.
void CondSendCopyField(char* out, std::size_t size, const char* text) {
  std::memset(out, 0, size);
  std::strncpy(out, text, size - 1);
}

struct TCondSendStopRow {
  char kind;
  char priceKind;
  bool takeProfit;  // the second pair of the stop defaults
};
constexpr TCondSendStopRow kCondSendStopRows[4] = {{'E', 'P', false}, {'G', 'D', false}, {'F', 'P', true}, {'H', 'P', false}};

}  // namespace

char TriggerModeOf(int choice) { return choice == 1 ? 'B' : choice == 2 ? 'A' : 'L'; }
char CompareOf(int choice) {
  static constexpr char kCodes[4] = {'G', 'L', 'g', 'l'};
  return choice >= 0 && choice < 4 ? kCodes[choice] : 'G';
}
char PriceModeOf(int choice) {
  static constexpr char kCodes[5] = {'A', 'Q', 'M', 'L', 'm'};
  return choice >= 0 && choice < 5 ? kCodes[choice] : 'A';
}

void WriteTriggerTime(char (&out)[11], int hour, int minute, int second) {
  // The remainders hold each part to two digits, so 9, 5, 0 gives "09:05:00" and the rest of the
  // 11-byte field stays zero.
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
  CondSendCopyField(out, sizeof out, time);
}

void FillConditionOrder(const korvane::TOrderInsertReq& req, int stopKind, double value,
                        korvane::TConditionOrder& order) {
  std::memset(&order, 0, sizeof order);
  std::memcpy(&order.Order, &req, sizeof order.Order);
  order.Stops.StopVersion = 64;
  order.Stops.StopCount = 1;
  // A kind outside 0 to 3 falls back to row 0. Kind 2 at 105.5, for example, writes 'F', 105.5 and
  // 'P', with price mode and ticks from the take-profit defaults.
  const TCondSendStopRow& row = kCondSendStopRows[stopKind >= 0 && stopKind < 4 ? stopKind : 0];
  const TStopDefault d = row.takeProfit ? TakeProfitDefault() : StopLossDefault();
  order.Stops.StopKind[0] = row.kind;
  order.Stops.StopPrice[0] = value;
  order.Stops.StopPriceKind[0] = row.priceKind;
  order.Stops.StopOrderPriceMode[0] = d.priceMode;
  order.Stops.StopOrderTicks[0] = d.ticks;
}

int SendConditionOrder(const TConditionInputs& in, const TConditionEnv& env) {
  const TCheckPrompts& p = env.prompts;
  // Shows the text, then yields -1 through the comma operator, so a check can report and leave in
  // one statement.
  auto fail = [&](unsigned text) { return p.error(text), -1; };
  if (env.link == nullptr) {
    AutoOrderLog().Once("condition order: no ClientLink", ", nothing sent");
    return -1;
  }
  if (in.contract.empty()) return fail(kCondSendNoContractText);
  if (in.qty == 0) return fail(kCondSendNoQtyText);
  const TCommodityCopy& c = in.commodity;
  // Type 0 needs its own test, because strchr would find it as the terminator of the list. An
  // unlisted type only raises a question; the trader may go on.
  if (c.Type() == 0 || std::strchr(kCondSendOrderTypes, c.Type()) == nullptr) {
    if (!p.ask(kCondSendOddTypeText)) return -1;
  }
  char member[21] = {};
  // Only a result of 0 raises the question. The item itself is not used afterwards.
  if (env.link->GetTrade3153Items(in.account.Sign, c.ExchangeNo, c.Core.CommodityNo, member, 1, false) == 0 &&
      !p.ask(kCondSendNotInGroupText))
    return -1;

  TOrderReq req;
  req.Init();
  // Both other states stop here: -1 for an account that is not listed and 0 for a login that is
  // not ready.
  if (AccountCloudState(env.link, in.account.UserNo, in.account.Sign) != 1) return fail(kCondSendNotLoggedInText);
  CondSendCopyField(req.UserNo, sizeof req.UserNo, in.account.UserNo);
  CondSendCopyField(req.ContractNo, sizeof req.ContractNo, in.contract.c_str());
  CondSendCopyField(req.Sign, sizeof req.Sign, in.account.Sign);
  req.Direct = in.buy ? 'B' : 'S';
  const bool offset = HasOffset(c.CoverMode());
  req.StrategyType = 'D';
  if (!offset) {
    req.Offset = 'N';
  } else {
    // Choices 1 and 3 both send 'C'; only StrategyType 'J' tells them apart. For a commodity
    // without open/close the choice is ignored and 'N' goes out.
    static constexpr char kOffsets[4] = {'O', 'C', 'T', 'C'};
    req.Offset = in.offsetChoice >= 0 && in.offsetChoice < 4 ? kOffsets[in.offsetChoice] : 'O';
    if (in.offsetChoice == 3) req.StrategyType = 'J';
  }
  req.OrderType = '2';
  req.OrderQty = std::int32_t(in.qty);
  req.ValidType = in.validChoice == 1 ? '1' : '0';
  req.Hedge = !offset ? 'N' : in.hedgeChoice == 1 ? 'B' : 'T';
  req.AddOneIsValid = HkOrderTypeOf(c.ExchangeNo);
  const char mode = PriceModeOf(in.priceModeChoice);
  req.ReqFlag5 = mode;  // the price mode
  if (mode == 'A') {
    req.OrderPrice = in.orderPrice;
    // A combination may be ordered at price 0, since its price can be a difference between legs;
    // for other types 0 counts as no price.
    if (in.orderPrice == 0 && !IsComboCommodity(c.Type())) return fail(kCondSendNoPriceText);
  } else if (mode != 'm') {
    // In the reference modes the price field carries a distance, not a price: 3 ticks of 0.5 give
    // 1.5. Mode 'm' leaves the price as Init set it.
    req.OrderPrice = in.ticks * c.Tick();
  }
  TTrigger first, second;
  if (in.priceCondition) {
    req.OrderWay = 'g';
    first = {TriggerModeOf(in.triggerKind), CompareOf(in.compare), in.triggerPrice};
    req.TriggerCondition = first.condition;
    req.TriggerMode = first.mode;
    req.TriggerPrice = first.price;
    if (first.price == 0 && !p.ask(kCondSendZeroTriggerText)) return -1;
  } else {
    req.OrderWay = 'i';
    TTimeCheck check;
    check.commodity = c.Core.CommodityNo;
    check.commodityType = c.Type();
    check.goodTillCancelled = in.validChoice == 1;
    // Decimal HHMMSS, the same form as env.now: 9:30:15 becomes 93015.
    check.trigger = in.hour * 10000 + in.minute * 100 + in.second;
    check.now = env.now;
    // The session check has already put its question to the trader, so a refusal, 1 or -1, returns
    // without a further text.
    if (CheckTriggerTime(check, env.sessions, env.askCode) != 0) return -1;
    WriteTriggerTime(req.ReqCode1, in.hour, in.minute, in.second);
  }
  // A second trigger left ticked in a hidden panel does not count; the stop below follows the same
  // rule.
  const bool secondShown = in.stopPanelShown && in.secondTrigger;
  if (secondShown) {
    second = {TriggerModeOf(in.triggerKind2), CompareOf(in.compare2), in.triggerPrice2};
    req.ReqFlag7 = second.condition;  // the second trigger
    req.ReqFlag6 = second.mode;
    req.ReqPrice1 = second.price;
    if (second.price == 0 && !p.ask(kCondSendZeroTriggerText)) return -1;
  }
  TCommodityTraits traits;
  traits.combo = IsComboCommodity(c.Type());
  traits.hasOffset = offset;
  traits.tick = c.Tick();
  // A null pointer stands for a trigger that is not in use, as the first one is under a time
  // condition.
  const TTrigger* shownFirst = in.priceCondition ? &first : nullptr;
  const TTrigger* shownSecond = secondShown ? &second : nullptr;
  if (CheckTriggers(shownFirst, shownSecond, env.prices, traits, p) < 0) return -1;

  if (in.stopPanelShown && in.stopOrder) {
    if (traits.combo) return fail(kCondSendComboStopText);
    // Replaces the 'D' or 'J' set above, and must come before FillConditionOrder, which copies the
    // request's bytes as they are at that moment.
    req.StrategyType = 'X';
    if (in.stopValue == 0) return fail(kCondSendZeroStopText);
    korvane::TConditionOrder order;
    FillConditionOrder(req, in.stopKind, in.stopValue, order);
    const int rc = env.link->InsertConditionOrder(&order);
    if (rc != 0) {
      AutoOrderLog().Line(("condition order with a stop for " + in.contract + " not sent: " + std::to_string(rc)).c_str());
      p.error(kCondSendNotSentText);
      return rc;
    }
    // Runs only after a result of 0, so the failure path above leaves the window untouched.
    if (env.sent) env.sent();
    return 0;
  }
  std::uint32_t requestId = 0;
  const int rc = env.link->InsertOrder(&req, &requestId);
  if (rc != 0) {
    AutoOrderLog().Line(("condition order for " + in.contract + " not sent: " + std::to_string(rc)).c_str());
    p.error(kCondSendNotSentText);
    return rc;
  }
  if (env.sent) env.sent();
  return rc;
}

}  // namespace autoorder
