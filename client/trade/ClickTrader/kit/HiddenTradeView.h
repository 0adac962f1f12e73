// A TradeViews view made for embedding in a page: created with the
// plug-in's usual flags and its control hidden until the page places it.
#pragma once
#include "korvane/TradeViewsApi.h"

namespace clicktrader {

// Null when TradeViews was not fetched or made no view (type 21 runs its
// dialog and makes none).
korvane::ITradeView* CreateHiddenTradeView(int viewType, korvane::GridClickCallback callback);

}  // namespace clicktrader
