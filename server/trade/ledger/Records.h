// Field names of the hub's and SharedServices' records as the trade tables
// use them, read through the records' own fields.
#pragma once
#include <cstdint>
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
inline char AutoFlag(const korvane::TOrder& o) { return o.Insert.ReqFlag4; }
inline char PriceMode(const korvane::TOrder& o) { return o.Insert.ReqFlag5; }
inline std::string StrategyCode(const korvane::TOrder& o) { return Field(o.Insert.ReqCode1); }
inline double StrategyCondPrice(const korvane::TOrder& o) { return o.Insert.ReqPrice1; }
inline char StrategyCondA(const korvane::TOrder& o) { return o.Insert.ReqFlag6; }
inline char StrategyCondB(const korvane::TOrder& o) { return o.Insert.ReqFlag7; }
inline char StrategyPriceKind(const korvane::TOrder& o) { return o.Insert.ReqFlag8; }
inline double StrategyPrice(const korvane::TOrder& o) { return o.Insert.ReqValue1; }
inline std::int32_t MinVolume(const korvane::TOrder& o) { return o.Insert.ReqQty2; }
inline std::int32_t OrderParamB(const korvane::TOrder& o) { return o.Insert.ReqQty3; }
inline std::string UpdateNo(const korvane::TOrder& o) { return Field(o.UpdateNo); }
// The mark letter a mark-order request left on the order.
inline char Mark(const korvane::TOrder& o) { return o.StateFlag3; }
// The hub's order carries no second price-mode flag: prices are never shown
// in mode S.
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

// A strategy order (SharedServices' spread-order record), read at its
// fields' offsets (SharedServicesApi.h).
namespace strategy {
template <class T>
T At(const korvane::TSpreadOrderRecord& r, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&r) + offset, sizeof(T));
  return value;
}
inline std::string Text(const korvane::TSpreadOrderRecord& r, size_t offset, size_t size) {
  const char* text = reinterpret_cast<const char*>(&r) + offset;
  return std::string(text, strnlen(text, size));
}
namespace f = korvane::strategy_order;
// At most the four legs the record holds.
inline int LegCount(const korvane::TSpreadOrderRecord& r) {
  const auto n = At<std::uint64_t>(r, f::kLegCount);
  return n > 4 ? 4 : static_cast<int>(n);
}
inline char State(const korvane::TSpreadOrderRecord& r) { return At<char>(r, f::kState); }
inline char SecondState(const korvane::TSpreadOrderRecord& r) { return At<char>(r, f::kSecondState); }
inline std::int32_t GroupId(const korvane::TSpreadOrderRecord& r) { return At<std::int32_t>(r, f::kGroupId); }
inline std::uint32_t Id(const korvane::TSpreadOrderRecord& r) { return static_cast<std::uint32_t>(r.Id); }
inline std::string UserNo(const korvane::TSpreadOrderRecord& r) { return Text(r, f::kUserNo, 21); }
inline char LegDirect(const korvane::TSpreadOrderRecord& r, int i) { return At<char>(r, f::kLegDirect + i); }
inline char LegOffset(const korvane::TSpreadOrderRecord& r, int i) { return At<char>(r, f::kLegOffset + i); }
inline char LegHedge(const korvane::TSpreadOrderRecord& r, int i) { return At<char>(r, f::kLegHedge + i); }
inline std::uint16_t Code(const korvane::TSpreadOrderRecord& r) { return At<std::uint16_t>(r, f::kCode); }
inline std::int32_t FirstNumber(const korvane::TSpreadOrderRecord& r) { return At<std::int32_t>(r, f::kFirstNumber); }
inline double Amount(const korvane::TSpreadOrderRecord& r) { return At<double>(r, f::kAmount); }
inline std::int32_t LegRemainQty(const korvane::TSpreadOrderRecord& r, int i) {
  return At<std::int32_t>(r, f::kLegRemainQty + 4 * static_cast<size_t>(i));
}
inline double LegPrice(const korvane::TSpreadOrderRecord& r, int i) {
  return At<double>(r, f::kLegPrice + 8 * static_cast<size_t>(i));
}
inline char SubStatus(const korvane::TSpreadOrderRecord& r) { return At<char>(r, f::kSubStatus); }
inline std::int32_t SecondNumber(const korvane::TSpreadOrderRecord& r) {
  return At<std::int32_t>(r, f::kSecondNumber);
}
inline std::string FinalText(const korvane::TSpreadOrderRecord& r) { return Text(r, f::kFinalText, 21); }
}  // namespace strategy

// A close record (the hub's TClose).
namespace closed {
inline char Direct(const korvane::TClose& c) { return static_cast<char>(c.Flag151); }
inline char Hedge(const korvane::TClose& c) { return static_cast<char>(c.Flag152); }
inline double OpenPrice(const korvane::TClose& c) { return c.Value153; }
inline double ClosePrice(const korvane::TClose& c) { return c.Value161; }
inline std::int32_t Qty(const korvane::TClose& c) { return c.Value169; }
inline std::int32_t SecondQty(const korvane::TClose& c) { return c.Value173; }
inline double ProfitByDate(const korvane::TClose& c) { return c.Values200[1]; }
inline double ProfitByTrade(const korvane::TClose& c) { return c.Values200[3]; }
}  // namespace closed

// A position summary of the hub (event 91, kind 19): the quantity, the
// average price and the second price.
namespace summary {
inline std::int32_t Qty(const korvane::TCombPosition& s) { return s.CombQty; }
inline double AveragePrice(const korvane::TCombPosition& s) { return s.CombPrice; }
inline double SecondPrice(const korvane::TCombPosition& s) { return s.CombAmount; }
}  // namespace summary

// A spread position (the hub's TPositionSummary of events 71 and 72, kinds
// 8 and 9): its buy and sell quantities in two parts each (the hedge 'T'
// part first), each part with its price and its frozen quantity. The hub
// keeps each part as price, quantity and previous-day quantity; the third
// field of a part is the one these tables take as frozen.
namespace spreadpos {
inline std::int32_t BuyQty1(const korvane::TPositionSummary& s) { return s.TotalQtyBuyT; }
inline std::int32_t BuyQty2(const korvane::TPositionSummary& s) { return s.TotalQtyBuy; }
inline std::int32_t SellQty1(const korvane::TPositionSummary& s) { return s.TotalQtySellT; }
inline std::int32_t SellQty2(const korvane::TPositionSummary& s) { return s.TotalQtySell; }
inline double BuyPrice1(const korvane::TPositionSummary& s) { return s.TotalPriceBuyT; }
inline double BuyPrice2(const korvane::TPositionSummary& s) { return s.TotalPriceBuy; }
inline double SellPrice1(const korvane::TPositionSummary& s) { return s.TotalPriceSellT; }
inline double SellPrice2(const korvane::TPositionSummary& s) { return s.TotalPriceSell; }
inline std::int32_t BuyFrozen1(const korvane::TPositionSummary& s) { return s.TotalPreQtyBuyT; }
inline std::int32_t BuyFrozen2(const korvane::TPositionSummary& s) { return s.TotalPreQtyBuy; }
inline std::int32_t SellFrozen1(const korvane::TPositionSummary& s) { return s.TotalPreQtySellT; }
inline std::int32_t SellFrozen2(const korvane::TPositionSummary& s) { return s.TotalPreQtySell; }
inline std::int64_t BuyQty(const korvane::TPositionSummary& s) {
  return static_cast<std::int64_t>(BuyQty1(s)) + BuyQty2(s);
}
inline std::int64_t SellQty(const korvane::TPositionSummary& s) {
  return static_cast<std::int64_t>(SellQty1(s)) + SellQty2(s);
}
}  // namespace spreadpos

// A local spread position (kinds 31 and 32).
namespace localspread {
inline int LegCount(const korvane::TSpreadRow& r) { return r.LegCount > 4 ? 4 : static_cast<int>(r.LegCount); }
inline std::string UserNo(const korvane::TSpreadRow& r) { return Field(r.Text418); }
inline std::string ContractNo(const korvane::TSpreadRow& r) { return Field(r.Text8); }
inline std::int64_t LegNumber(const korvane::TSpreadRow& r, int i) {
  std::int64_t value;
  std::memcpy(&value, r.LegValues[i], sizeof(value));
  return value;
}
}  // namespace localspread

}  // namespace tradeledger
