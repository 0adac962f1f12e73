/*
 * Turns the modify dialog's fields into an order request and puts it in place of the order the
 * server holds. SubmitModify builds the request with EditedRequest, checks it, and only then
 * cancels and inserts. Every check comes before the cancel, because after it there is no old order
 * to fall back on. Prompts, prices, sessions and the time come in through TModifyEnv.
 */
#include "ConditionModifySend.h"

#include <cstring>
#include <string>

#include "ContractCodes.h"
#include "Log.h"
#include "korvane/ClientLinkApi.h"

namespace autoorder {

namespace {

enum : unsigned {
  kModifyNoQtyText = 1922,
  kModifyNoPriceText = 1935,
  kModifyZeroTriggerText = 107,
  kModifyComboStopText = 1220,
  kModifyZeroStopText = 1872,
  kModifyCancelFailedText = 1895,
  kModifyInsertFailedText = 1896,
};

}  // namespace

// Starts from the old request byte for byte, so fields the dialog does not edit keep their values.
// Strategy 'J' stays; any other, 'X' included, becomes 'D', and SubmitModify sets 'X' again when a
// stop is wanted.
korvane::TOrderInsertReq EditedRequest(const TModifyInputs& in) {
  korvane::TOrderInsertReq req;
  std::memcpy(&req, &in.order.Insert, sizeof req);
  req.StrategyType = req.StrategyType == 'J' ? 'J' : 'D';
  req.OrderType = '2';
  req.OrderQty = std::int32_t(in.qty);
  req.ReqFlag5 = in.priceMode;  // the price mode
  // 'A' sends the typed price and 'm' sends 0. The other modes send a distance, ticks times tick
  // size: 3 ticks of 0.5 give 1.5.
  if (in.priceMode == 'A') req.OrderPrice = in.orderPrice;
  else if (in.priceMode == 'm') req.OrderPrice = 0;
  else req.OrderPrice = in.ticks * in.commodity.Tick();
  if (in.priceTrigger) {
    req.TriggerCondition = in.condition;
    req.TriggerPrice = in.triggerPrice;
  } else {
    WriteTriggerTime(req.ReqCode1, in.hour, in.minute, in.second);  // the trigger time
  }
  if (in.secondTrigger) {
    req.ReqFlag7 = in.condition2;  // the second trigger
    req.ReqFlag6 = in.mode2;
    req.ReqPrice1 = in.triggerPrice2;
  } else {
    req.ReqFlag7 = req.ReqFlag6 = 'N';
    req.ReqPrice1 = 0;
  }
  return req;
}

ModifyOutcome SubmitModify(const TModifyInputs& in, const TModifyEnv& env) {
  const TCheckPrompts& p = env.prompts;
  auto stop = [&](unsigned text) { return p.error(text), ModifyOutcome::kStopped; };
  if (env.link == nullptr) {
    AutoOrderLog().Once("condition order change: no ClientLink", ", nothing sent");
    return ModifyOutcome::kStopped;
  }
  const TCommodityCopy& c = in.commodity;
  const bool combo = IsComboCommodity(c.Type());
  if (in.qty == 0) return stop(kModifyNoQtyText);
  // A combination can be priced at 0, so a zero price stops only other commodities.
  if (in.priceMode == 'A' && in.orderPrice == 0 && !combo) return stop(kModifyNoPriceText);
  korvane::TOrderInsertReq req = EditedRequest(in);
  if (in.priceTrigger) {
    if (in.triggerPrice == 0 && !p.ask(kModifyZeroTriggerText)) return ModifyOutcome::kStopped;
  } else {
    TTimeCheck check;
    check.commodity = c.Core.CommodityNo;
    check.commodityType = c.Type();
    check.goodTillCancelled = req.ValidType == '1';
    // One HHMMSS number, in the form of now: 9:30:05 becomes 93005.
    check.trigger = in.hour * 10000 + in.minute * 100 + in.second;
    check.now = env.now;
    TTimeCheckRules rules;
    rules.goodTillCancelledSkips = true;  // a good-till-cancelled order is not checked
    rules.spreadFallback = false;         // the commodity's own sessions only
    if (CheckTriggerTime(check, env.sessions, env.askCode, rules) != 0) return ModifyOutcome::kStopped;
  }
  if (in.secondTrigger && in.triggerPrice2 == 0 && !p.ask(kModifyZeroTriggerText)) return ModifyOutcome::kStopped;
  TCommodityTraits traits;
  traits.combo = combo;
  traits.hasOffset = HasOffset(c.CoverMode());
  traits.tick = c.Tick();
  const TTrigger first{req.TriggerMode, req.TriggerCondition, req.TriggerPrice};
  const TTrigger second{req.ReqFlag6, req.ReqFlag7, req.ReqPrice1};
  // A trigger not in use is passed as null, so its leftover values are not checked. A negative
  // result stops the change.
  if (CheckTriggers(in.priceTrigger ? &first : nullptr, in.secondTrigger ? &second : nullptr, env.prices, traits, p) <
      0)
    return ModifyOutcome::kStopped;
  korvane::TConditionOrder record;
  if (in.stop) {
    if (combo) return stop(kModifyComboStopText);
    if (in.stopValue == 0) return stop(kModifyZeroStopText);
    req.StrategyType = 'X';
    // The record is filled last, once req holds the edits and 'X', because the record is sent
    // instead of req.
    FillConditionOrder(req, in.stopKind, in.stopValue, record);
  }
  const std::uint32_t orderId = std::uint32_t(in.order.OrderId);
  std::uint32_t requestId = 0;
  const int cancelled = env.link->CancelOrder(orderId, &requestId);
  if (cancelled != 0) {
    AutoOrderLog().Line(("condition order change: cancel of " + std::to_string(orderId) + " not sent: " +
                         std::to_string(cancelled)).c_str());
    p.error(kModifyCancelFailedText);
    return ModifyOutcome::kCancelFailed;
  }
  // Exactly one of the two is sent. The cancel has been written by now, so a failure here cannot
  // be undone and gets an outcome of its own.
  const int inserted = in.stop ? env.link->InsertConditionOrder(&record) : env.link->InsertOrder(&req, &requestId);
  if (inserted != 0) {
    AutoOrderLog().Line(("condition order change: " + std::to_string(orderId) +
                         " cancelled, its new order not sent: " + std::to_string(inserted)).c_str());
    p.error(kModifyInsertFailedText);
    return ModifyOutcome::kInsertFailed;
  }
  return ModifyOutcome::kSent;
}

}  // namespace autoorder
