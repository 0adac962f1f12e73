// The records of StrategyHost's trade data: the simulated account's booked
// signals and fills, its cost, position and statistics records and the stop
// points. Packed, fixed offsets: the scripting interface copies whole blocks
// and reads fields by offset. The signal order itself (SignalOrder) crosses
// the pipe in the trade list and is declared with the pipe's records.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/StrategyPipe.h"

namespace korvane::strategyhost {

#pragma pack(push, 1)

// A closing fill's part closed from one opening fill of the journal.
struct FillMatch {
  std::uint32_t OpenIndex;  // position of the opening fill in the fill journal
  std::uint64_t Qty;
};
static_assert(sizeof(FillMatch) == 12);
static_assert(offsetof(FillMatch, Qty) == 4);

// A booked signal: its order and what the booking derived from it.
struct SignalFill {
  SignalOrder Order;
  double Fee;
  double Margin;        // taken by an opening; 0 for a closing
  double Turnover;      // quantity x price x contract size
  double CoverProfit;   // 0 for an opening
  double NetProfit;     // close profit - fee
  double SlippageCost;  // quantity x slippage ticks x tick size x contract size
  std::uint64_t OpenRemainder;  // an opening's part not yet closed; 0 for a closing
  FillMatch* Matches;           // a closing's matches, owned by the fill journal; null otherwise
  std::uint64_t MatchCount;
  std::uint8_t Reserved;
};
static_assert(sizeof(SignalFill) == 313);
static_assert(offsetof(SignalFill, Fee) == 240 && offsetof(SignalFill, Margin) == 248 &&
              offsetof(SignalFill, Turnover) == 256 && offsetof(SignalFill, CoverProfit) == 264 &&
              offsetof(SignalFill, NetProfit) == 272 && offsetof(SignalFill, SlippageCost) == 280 &&
              offsetof(SignalFill, OpenRemainder) == 288 && offsetof(SignalFill, Matches) == 296 &&
              offsetof(SignalFill, MatchCount) == 304 && offsetof(SignalFill, Reserved) == 312);

// Fee and margin settings of one contract. Margin mode 1: an amount per lot,
// any other a ratio of the turnover. Fee mode 2: a ratio of the turnover,
// any other an amount per lot.
struct ContractCost {
  double ContractSize;  // from the contract record
  std::uint8_t MarginMode;
  double MarginValue;
  std::uint8_t OpenFeeMode;
  double OpenFeeValue;
  std::uint8_t CoverFeeMode;
  double CoverFeeValue;
  std::uint8_t CoverTodayFeeMode;
  double CoverTodayFeeValue;
  std::int32_t SlippageTicks;
  double PriceTick;  // from the contract record
};
static_assert(sizeof(ContractCost) == 56);
static_assert(offsetof(ContractCost, MarginMode) == 8 && offsetof(ContractCost, MarginValue) == 9 &&
              offsetof(ContractCost, OpenFeeMode) == 17 && offsetof(ContractCost, OpenFeeValue) == 18 &&
              offsetof(ContractCost, CoverFeeMode) == 26 && offsetof(ContractCost, CoverFeeValue) == 27 &&
              offsetof(ContractCost, CoverTodayFeeMode) == 35 && offsetof(ContractCost, CoverTodayFeeValue) == 36 &&
              offsetof(ContractCost, SlippageTicks) == 44 && offsetof(ContractCost, PriceTick) == 48);

// The simulated account's position of one account, contract and hedge,
// both sides in one record. Key "%s^%s^%c" (account, contract, hedge).
struct TradePosition {
  char UserNo[21];
  char Cont[101];
  char Hedge;
  std::uint64_t LongTodayQty;
  std::uint64_t LongQty;
  double LongPrice;
  std::uint64_t ShortTodayQty;
  std::uint64_t ShortQty;
  double ShortPrice;
  double LongMargin;
  double ShortMargin;
  double FloatProfit;
  double Fees;
  double Reserved203;
  double Reserved211;
  double LongFloatProfit;
  double ShortFloatProfit;
  double NetProfitAtFlat;  // net profit of closings up to the last time the position was flat
  double NetProfit;        // net profit of all closings
};
static_assert(sizeof(TradePosition) == 251);
static_assert(offsetof(TradePosition, Cont) == 21 && offsetof(TradePosition, Hedge) == 122 &&
              offsetof(TradePosition, LongTodayQty) == 123 && offsetof(TradePosition, LongQty) == 131 &&
              offsetof(TradePosition, LongPrice) == 139 && offsetof(TradePosition, ShortTodayQty) == 147 &&
              offsetof(TradePosition, ShortQty) == 155 && offsetof(TradePosition, ShortPrice) == 163 &&
              offsetof(TradePosition, LongMargin) == 171 && offsetof(TradePosition, ShortMargin) == 179 &&
              offsetof(TradePosition, FloatProfit) == 187 && offsetof(TradePosition, Fees) == 195 &&
              offsetof(TradePosition, Reserved203) == 203 && offsetof(TradePosition, Reserved211) == 211 &&
              offsetof(TradePosition, LongFloatProfit) == 219 && offsetof(TradePosition, ShortFloatProfit) == 227 &&
              offsetof(TradePosition, NetProfitAtFlat) == 235 && offsetof(TradePosition, NetProfit) == 243);

// Where a position was entered or left: bar index (-1 none), trading date,
// bar time, price.
struct BarPoint {
  std::int32_t BarIndex;
  std::uint32_t TradeDate;
  std::uint64_t BarTime;
  double Price;
};
static_assert(sizeof(BarPoint) == 24);

// The strategy's view of one account, contract and hedge, created by its
// first opening.
struct StrategyPosition {
  char UserNo[21];
  char Cont[101];
  char Hedge;
  BarPoint FirstEntry;  // the opening that started the current position
  BarPoint LastExit;
  BarPoint LastEntry;
  std::uint64_t LongQty;   // copies from the trade position
  std::uint64_t ShortQty;
  double LongEntryPrice;
  double LongHighest;  // since the last long entry
  double LongLowest;
  double ShortEntryPrice;
  double ShortHighest;  // since the last short entry
  double ShortLowest;
  double FloatProfit;  // copy
  std::int32_t LastLongEntryBar;   // -1 none
  std::int32_t LastShortEntryBar;  // -1 none
  double LongPrice;  // copies
  double ShortPrice;
  double LongMargin;
  double ShortMargin;
  double Fees;         // of its fills, accumulated
  double CoverProfit;  // of its fills, accumulated
};
static_assert(sizeof(StrategyPosition) == 323);
static_assert(offsetof(StrategyPosition, FirstEntry) == 123 && offsetof(StrategyPosition, LastExit) == 147 &&
              offsetof(StrategyPosition, LastEntry) == 171 && offsetof(StrategyPosition, LongQty) == 195 &&
              offsetof(StrategyPosition, ShortQty) == 203 && offsetof(StrategyPosition, LongEntryPrice) == 211 &&
              offsetof(StrategyPosition, ShortEntryPrice) == 235 && offsetof(StrategyPosition, FloatProfit) == 259 &&
              offsetof(StrategyPosition, LastLongEntryBar) == 267 && offsetof(StrategyPosition, LastShortEntryBar) == 271 &&
              offsetof(StrategyPosition, LongPrice) == 275 && offsetof(StrategyPosition, ShortMargin) == 299 &&
              offsetof(StrategyPosition, Fees) == 307 && offsetof(StrategyPosition, CoverProfit) == 315);

// The simulated account's trade and equity figures.
struct TradeStatistics {
  double GrossProfit;  // sum of the positive net profits of fills
  double GrossLoss;    // sum of the absolute values of the negative ones
  std::int32_t OpenedQty;
  std::int32_t Unused20;
  std::int32_t Unused24;
  std::int32_t Unused28;
  std::int32_t OpeningFills;
  std::uint32_t Trips;
  std::uint32_t WinTrips;
  std::uint32_t LossTrips;
  std::uint32_t EvenTrips;
  double LargestWin;
  double LargestLoss;  // a positive amount
  std::uint32_t LongestWinStreak;
  std::uint32_t LongestLossStreak;
  double CoverProfitSum;
  double NetProfitSum;
  double FeeSum;
  double TurnoverSum;
  double PeakEquity;
  double LowestEquity;
  std::uint64_t PeakTime;
  std::uint64_t LowestTime;
  double MaxDrawdown;
  std::uint64_t MaxDrawdownLowTime;
  std::uint64_t MaxDrawdownBarTime;
  float MaxDrawdownRatio;
  std::uint64_t MaxDrawdownRatioLowTime;
  std::uint64_t MaxDrawdownRatioBarTime;
  double InitialFunds;
  double Equity;
  double Available;
  double Margin;
  double FloatProfit;
  double EquityAtLastTrip;
  float Return;  // net profit sum / initial funds
  float WinRatio;
  double SlippageSum;
  float LowestEquityLossRatio;  // 1 - lowest equity / initial funds
  double WinTripReturns;
  double LossTripReturns;
  double NetProfitPeak;
  double NetProfitFall;  // largest fall of the net profit sum below its peak
  std::uint64_t Reserved284;
  float NetProfitFallRatio;  // that fall as a ratio of the peak equity
  std::uint64_t NetProfitFallTime;
};
static_assert(sizeof(TradeStatistics) == 304);
static_assert(offsetof(TradeStatistics, GrossLoss) == 8 && offsetof(TradeStatistics, OpenedQty) == 16 &&
              offsetof(TradeStatistics, Unused20) == 20 && offsetof(TradeStatistics, OpeningFills) == 32 &&
              offsetof(TradeStatistics, Trips) == 36 && offsetof(TradeStatistics, WinTrips) == 40 &&
              offsetof(TradeStatistics, LossTrips) == 44 && offsetof(TradeStatistics, EvenTrips) == 48 &&
              offsetof(TradeStatistics, LargestWin) == 52 && offsetof(TradeStatistics, LargestLoss) == 60 &&
              offsetof(TradeStatistics, LongestWinStreak) == 68 && offsetof(TradeStatistics, LongestLossStreak) == 72 &&
              offsetof(TradeStatistics, CoverProfitSum) == 76 && offsetof(TradeStatistics, NetProfitSum) == 84 &&
              offsetof(TradeStatistics, FeeSum) == 92 && offsetof(TradeStatistics, TurnoverSum) == 100 &&
              offsetof(TradeStatistics, PeakEquity) == 108 && offsetof(TradeStatistics, LowestEquity) == 116 &&
              offsetof(TradeStatistics, PeakTime) == 124 && offsetof(TradeStatistics, LowestTime) == 132 &&
              offsetof(TradeStatistics, MaxDrawdown) == 140 && offsetof(TradeStatistics, MaxDrawdownLowTime) == 148 &&
              offsetof(TradeStatistics, MaxDrawdownBarTime) == 156 && offsetof(TradeStatistics, MaxDrawdownRatio) == 164 &&
              offsetof(TradeStatistics, MaxDrawdownRatioLowTime) == 168 &&
              offsetof(TradeStatistics, MaxDrawdownRatioBarTime) == 176 &&
              offsetof(TradeStatistics, InitialFunds) == 184 && offsetof(TradeStatistics, Equity) == 192 &&
              offsetof(TradeStatistics, Available) == 200 && offsetof(TradeStatistics, Margin) == 208 &&
              offsetof(TradeStatistics, FloatProfit) == 216 && offsetof(TradeStatistics, EquityAtLastTrip) == 224 &&
              offsetof(TradeStatistics, Return) == 232 && offsetof(TradeStatistics, WinRatio) == 236 &&
              offsetof(TradeStatistics, SlippageSum) == 240 && offsetof(TradeStatistics, LowestEquityLossRatio) == 248 &&
              offsetof(TradeStatistics, WinTripReturns) == 252 && offsetof(TradeStatistics, LossTripReturns) == 260 &&
              offsetof(TradeStatistics, NetProfitPeak) == 268 && offsetof(TradeStatistics, NetProfitFall) == 276 &&
              offsetof(TradeStatistics, Reserved284) == 284 && offsetof(TradeStatistics, NetProfitFallRatio) == 292 &&
              offsetof(TradeStatistics, NetProfitFallTime) == 296);

// A contract's stop point: points, price type (0..4), extra ticks and, for
// the floating stop, the favourable move in ticks that makes it active.
struct StopPointEntry {
  std::int32_t Points;
  std::int32_t PriceType;
  std::int32_t ExtraTicks;
  std::int32_t StartPoints;
};
static_assert(sizeof(StopPointEntry) == 16);
static_assert(offsetof(StopPointEntry, PriceType) == 4 && offsetof(StopPointEntry, ExtraTicks) == 8);

#pragma pack(pop)

}  // namespace korvane::strategyhost
