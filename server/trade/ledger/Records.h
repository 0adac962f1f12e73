// Field names of the hub's and SharedServices' records as the trade tables
// use them, read through the records' own fields.
#pragma once
#include <cstring>
#include <string>

#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>

namespace tradeledger {

using TStopLossRecord = korvane::TStopLossRule;

// A text field read within its room (a full field has no terminator).
template <size_t N>
std::string Field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

namespace order {
inline bool Hidden(const korvane::TOrder& o) { return o.IsDeleted == 'Y'; }
inline char CancelExclusion(const korvane::TOrder& o) { return o.StateFlag1; }
inline std::string InsertNo(const korvane::TOrder& o) { return Field(o.OperNo); }
inline std::string UpdateTime(const korvane::TOrder& o) { return Field(o.UpdateDateTime); }
inline std::string InsertTime(const korvane::TOrder& o) { return Field(o.InsertDateTime); }
inline char StrategyType(const korvane::TOrder& o) { return o.Insert.StrategyType; }
// Two-leg orders: order type 8.
inline bool TwoLeg(const korvane::TOrder& o) { return o.Insert.OrderType == '8'; }
}  // namespace order

namespace fill {
inline bool Hidden(const korvane::TMatch& m) { return m.Deleted == 'Y'; }
inline double FillAmountA(const korvane::TMatch& m) { return m.Premium; }
inline double CoverProfit(const korvane::TMatch& m) { return m.MatchValue2; }
inline double CoverProfitByTrade(const korvane::TMatch& m) { return m.MatchValue3; }
}  // namespace fill

namespace position {
inline double FloatProfit(const korvane::TPosition& p) { return p.FloatProfitTrade; }
inline double DailyFloatProfit(const korvane::TPosition& p) { return p.FloatProfit; }
inline double MarkPrice(const korvane::TPosition& p) { return p.ProfitCalcPrice; }
inline double SettlePrice(const korvane::TPosition& p) { return p.PreSettlePrice; }
inline std::int32_t AvailableQty(const korvane::TPosition& p) { return p.PositionNumber2; }
inline double OptionValue(const korvane::TPosition& p) { return p.PositionValue2; }
inline double MarketValue(const korvane::TPosition& p) { return p.PositionValue3; }
}  // namespace position

namespace funds {
inline double PreAmountA(const korvane::TMoney& m) { return m.PrevEquity; }
inline double PreAmountB(const korvane::TMoney& m) { return m.PreAvailable; }
inline double MoneyAmountB(const korvane::TMoney& m) { return m.MoneyValue180[1]; }
inline double MoneyAmountA(const korvane::TMoney& m) { return m.MoneyValue180[2]; }
}  // namespace funds

}  // namespace tradeledger
