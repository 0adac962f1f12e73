/*
 * Decides whether price triggers may be sent, given the current prices. CheckTriggers runs
 * FiresNow on each trigger present, then BandHolds if both watch the same price, and asks the
 * trader last; a refusal at one step skips the rest.
 */
#include "TriggerChecks.h"

#include "Numbers.h"

namespace autoorder {

namespace {

constexpr double kTrigPriceEps = 1e-9;
constexpr unsigned kTrigComboLastText = 646, kTrigNoPriceText = 645, kTrigBandText = 1860, kTrigMetText = 1930;

bool TrigRising(char condition) { return condition == 'G' || condition == 'g'; }
bool TrigFalling(char condition) { return condition == 'L' || condition == 'l'; }

}  // namespace

int FiresNow(const TTrigger& trigger, const TPriceSource& prices, const TCommodityTraits& traits,
             const TCheckPrompts& prompts) {
  double current = prices.last;
  if (trigger.mode == 'A') {
    current = prices.ask;
  } else if (trigger.mode == 'B') {
    current = prices.bid;
  } else if (traits.combo && traits.hasOffset) {
    prompts.error(kTrigComboLastText);
    return -1;
  }
  // A combination's price is a difference, so 0 can be genuine there and raises no question.
  if (current == 0 && !traits.combo && !prompts.ask(kTrigNoPriceText)) return -1;
  const int c = CompareDouble(current, trigger.price, kTrigPriceEps);
  switch (trigger.condition) {
    case 'G': return c >= 0 ? 1 : 0;
    case 'L': return c <= 0 ? 1 : 0;
    case 'g': return c > 0 ? 1 : 0;
    case 'l': return c < 0 ? 1 : 0;
    default: return 0;
  }
}

// With a tick of 1, 'g' 100 and 'l' 101 become 101 and 100: no tick lies strictly between, so the
// result is false. Two conditions facing the same way also give false.
bool BandHolds(const TTrigger& first, const TTrigger& second, double tick) {
  double a = first.price, b = second.price;
  if (TrigRising(first.condition) && TrigFalling(second.condition)) {
    if (first.condition == 'g') a += tick;
    if (second.condition == 'l') b -= tick;
    return CompareDouble(a, b, kTrigPriceEps) <= 0;
  }
  if (TrigFalling(first.condition) && TrigRising(second.condition)) {
    if (first.condition == 'l') a -= tick;
    if (second.condition == 'g') b += tick;
    return CompareDouble(a, b, kTrigPriceEps) >= 0;
  }
  return false;
}

int CheckTriggers(const TTrigger* first, const TTrigger* second, const TPriceSource& prices,
                  const TCommodityTraits& traits, const TCheckPrompts& prompts) {
  int r1 = 0, r2 = 0;
  if (first != nullptr && (r1 = FiresNow(*first, prices, traits, prompts)) < 0) return -1;
  if (second != nullptr && (r2 = FiresNow(*second, prices, traits, prompts)) < 0) return -1;
  const char mode1 = first != nullptr ? first->mode : 'N', mode2 = second != nullptr ? second->mode : 'N';
  // A null trigger counts as mode 'N', so equal modes other than 'N' prove both pointers valid
  // before they are dereferenced.
  if (mode1 == mode2 && mode1 != 'N' && !BandHolds(*first, *second, traits.tick)) {
    prompts.error(kTrigBandText);
    return -1;
  }
  if (first != nullptr && r1 == 1 && (second == nullptr || r2 == 1) && !prompts.ask(kTrigMetText)) return -1;
  return 0;
}

}  // namespace autoorder
