/*
 * Turns the stop tab's input into a spread order and sends it. BuildSpreadStopOrder lets
 * BeginSpreadTabOrder zero the request, adds order kind, quantity and trigger, and leaves the legs
 * to FillSpreadTabLegs. SendSpreadStop passes that builder to SendSpreadTabOrder, which does the
 * refusals, the confirmation and the insert.
 */
#include "SpreadStopRequest.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "Numbers.h"
#include "korvane/ClientLinkApi.h"

namespace autoorder {

namespace {

constexpr std::uint16_t kStopKindLoss = 11, kStopKindProfit = 12, kStopKindTrailing = 14;
constexpr std::size_t kStopTextChars = 21;

int StopReadTrigger(const SpreadStopInput& in, double& out) {
  // A denominator above 1 means a fraction price, already worked out by the tab, so the decimal
  // text is ignored.
  if (in.denominator > 1) {
    out = in.triggerFraction;
    return 0;
  }
  const std::wstring text = in.trigger.substr(0, kStopTextChars);
  if (text.empty()) {
    out = 0;
    return 107;
  }
  out = std::wcstod(text.c_str(), nullptr);
  // The last argument shrinks with the price precision: 4 decimals give 10^-6.
  return IsMultipleOf(out, in.tick, std::pow(10.0, double(in.precision) - 10)) ? 0 : 108;
}

int StopReadDistance(const SpreadStopInput& in, double& out) {
  if (in.denominator > 1) {
    out = in.distanceFraction;
    return 0;
  }
  const std::wstring text = in.distance.substr(0, kStopTextChars);
  if (text.empty()) {
    out = 0;
    return 1938;
  }
  out = std::wcstod(text.c_str(), nullptr);
  return 0;
}

}  // namespace

int BuildSpreadStopOrder(korvane::IClientLink* link, const SpreadStopInput& in, korvane::TSpreadOrder& out) {
  korvane::TSpreadDefEntry def{};
  if (const int failure = BeginSpreadTabOrder(link, in, def, out)) return failure;
  std::uint16_t kind = in.stopLoss ? kStopKindLoss : kStopKindProfit;
  // Trailing counts only together with stop-loss; otherwise its distance is not read and
  // SecondPrice stays 0.
  if (in.stopLoss && in.trailing) {
    kind = kStopKindTrailing;
    double distance = 0;
    if (const int failure = StopReadDistance(in, distance)) return failure;
    out.SecondPrice = distance;  // the trailing distance
  }
  out.SpreadMode = kind;
  out.OrderQty = SpreadTabQty(in.quantity);
  if (out.OrderQty == 0) return 115;
  out.TriggerCondition = in.condition == 0 ? 'G' : 'L';
  double trigger = 0;
  if (const int failure = StopReadTrigger(in, trigger)) return failure;
  out.TriggerPrice = trigger;
  out.OrderNum = 1;
  return FillSpreadTabLegs(link, in, def, false, out);
}

bool SendSpreadStop(const SpreadStopInput& in, korvane::TSpreadOrder* sent) {
  return SendSpreadTabOrder(
      in, [&](korvane::IClientLink* link, korvane::TSpreadOrder& order) { return BuildSpreadStopOrder(link, in, order); },
      sent);
}

}  // namespace autoorder
