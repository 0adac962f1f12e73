// The order request of one grid click: a click on the price ladder or a
// market button of the grid order window, filled from the window's
// drop-downs, quantity and the order-type panel's parameters.
#pragma once
#include <cstdint>
#include <string>

#include "Bases.h"
#include "StrategyPanels.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/TradeRequestRecords.h"

namespace clicktrader {

// What the window shows when the click arrives.
struct TGridOrderState {
  const korvane::TUserRecord* user = nullptr;
  std::string contract;             // the search box's text
  bool offsetShown = false;
  int offsetIndex = 0;              // 0 open, 1 close, 2 automatic
  bool hedgeShown = false;
  int hedgeIndex = 0;               // 0 speculation, else hedge
  std::wstring validityText;        // the validity list's shown text
  std::wstring quantityText;
  TPriceFormat format;
  std::string dataContract;         // the contract data's contract and positions
  std::int64_t longQty = 0, shortQty = 0;
  bool confirm = false;             // order confirmation on (send flag 0x20)
};

inline constexpr int kGridClickDropped = -1;

// 0 with the request filled; kGridClickDropped without a ready login (the
// click does nothing); else the SelfDefine text that refuses it (102, 288,
// 289, 290, 323).
int BuildGridRequest(const korvane::TGridClickRec& click, const TGridOrderState& state,
                     const OrderTypeParams& params, korvane::TOrderInsertExReq& out);

// The quantity text as the grid reads it: a whole number of digits, else 0.
int GridQuantity(const std::wstring& text);

}  // namespace clicktrader
