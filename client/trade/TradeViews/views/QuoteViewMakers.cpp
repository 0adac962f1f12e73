// The view factory's makers of the price ladder (type 13) and the
// combination quotes (type 10), set at start-up.
#include "CombQuote.h"
#include "Factory.h"
#include "GridOrder.h"

namespace tradeviews {

namespace {

TDataInfo* MakeLadderView(int, std::uint8_t keepLight, korvane::GridClickCallback callback, std::uint8_t) {
  return new TGridOrder(callback, keepLight);
}

TDataInfo* MakeCombQuoteView(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  return new TCombQuote(keepLight);
}

}  // namespace

void RegisterLadderAndQuoteViews() {
  SetViewMaker(korvane::kViewPriceLadder, &MakeLadderView);
  SetViewMaker(korvane::kViewComboQuotes, &MakeCombQuoteView);
}

}  // namespace tradeviews
