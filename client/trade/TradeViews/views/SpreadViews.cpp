/*
 * Connects view and window kinds to the functions that build them; the hold views and the tab
 * window register through their own calls.
 */
#include "SpreadViews.h"

#include "Factory.h"
#include "SpdFundInfo.h"
#include "SpdHoldInfo.h"
#include "SpreadTab.h"
#include "SpdOrderInfo.h"
#include "Startup.h"
#include "korvane/TradeViewsApi.h"

namespace tradeviews {

namespace {

// Only keepLight reaches the view; the other arguments are ignored.
TDataInfo* MakeSpreadOrders(int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t) {
  auto* view = new TSpdOrderInfo(keepLight);
  view->UpdateRows(nullptr);
  return view;
}

}  // namespace

void RegisterSpreadViews() {
  SetViewMaker(korvane::kViewSpreadOrders, &MakeSpreadOrders);
  SetFrameMaker(1000, &MakeSpreadFundWindow);
  RegisterSpreadHoldViews();
  RegisterSpreadTab();
}

}  // namespace tradeviews
