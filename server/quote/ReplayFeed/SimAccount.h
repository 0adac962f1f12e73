// The simulated account of review training: one long and one short position,
// the fills of the simulated orders, the profit figures and the statistics of
// closed trades. One lock guards it all; every operation takes it.
#pragma once
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <korvane/QuoteHubApi.h>

namespace replayfeed {

// Order types of SimOrder.
enum class OrderType : std::uint32_t { BuyOpen = 0, SellOpen = 1, Close = 2, Reverse = 3 };

// Results of Place: 0 placed, 1 nothing to close, 2 an opposite position is
// open, 3 bad bar or quantity.
inline constexpr int kPlaced = 0, kNothingToClose = 1, kOppositeOpen = 2, kBadOrder = 3;

struct Fill {
  std::int32_t Id = 0;
  char Direction = 0;  // 'B' or 'S'
  char Offset = 0;     // 'O' open, 'C' close, 'B' reverse
  double Price = 0;
  std::uint64_t Quantity = 0;
  std::uint64_t BarTime = 0;
  std::int32_t BarValue = 0;
  std::int32_t Bar = 0;
  double Commission = 0;
  double ClosedLegCommission = 0;
  double Turnover = 0;
  double Gross = 0;
  double Net = 0;
  std::uint64_t Remaining = 0;  // of an opening quantity, after later closes
  std::vector<std::pair<std::int32_t, std::uint64_t>> Pieces;  // consumed (fill index, quantity)
};

class SimAccount {
 public:
  // commissionType 1 per lot, 2 by turnover, other none.
  void SetParams(std::uint8_t commissionType, double rate, double multiplier);
  // Turns the order type into a direction and offset against the positions
  // (a close is limited to the position) and applies it; on kPlaced *placed
  // holds the new fill.
  int Place(double price, std::uint64_t quantity, OrderType type, std::int32_t bar, std::uint64_t barTime,
            std::int32_t barValue, Fill* placed);
  // Applies a fill of known direction and offset (a replayed order keeps its id).
  void Apply(Fill order);
  void Reset();
  // Floating profit at the price; the sum.
  double UpdateFloating(double price);
  korvane::TReviewStat Stat() const;

  std::uint64_t LongQty() const;
  std::uint64_t ShortQty() const;
  double LongAverage() const;
  double ShortAverage() const;
  std::vector<Fill> Fills() const;

 private:
  double CommissionOf(std::uint64_t quantity, double price) const;
  // Consumes quantity of the side's opening fills, newest pieces kept.
  void Consume(char openDirection, std::uint64_t keep, Fill& order);
  // The quantity-weighted price of the side's pieces still open.
  double OpenAverage(char openDirection) const;
  void CloseTrade(bool bySell, double closedLegCommission);

  mutable std::mutex mutex_;
  std::uint8_t commissionType_ = 0;
  double rate_ = 0, multiplier_ = 1;
  std::int32_t nextId_ = 0;
  std::uint64_t longQty_ = 0, shortQty_ = 0;
  double longAvg_ = 0, shortAvg_ = 0;
  double longFloat_ = 0, shortFloat_ = 0, floating_ = 0;
  double commission_ = 0, realised_ = 0;
  std::vector<Fill> fills_;
  // Closed-trade bookkeeping.
  double running_ = 0, previous_ = 0;
  std::int32_t closed_ = 0, bySell_ = 0, byBuy_ = 0, bySellUp_ = 0, byBuyUp_ = 0;
  std::int32_t wins_ = 0, losses_ = 0, winRun_ = 0, lossRun_ = 0, longestWin_ = 0, longestLoss_ = 0;
  double grossWin_ = 0, grossLoss_ = 0, largestWin_ = 0, largestLoss_ = 0;
  double turnoverSum_ = 0, commissionSum_ = 0;
  std::vector<double> results_;
};

}  // namespace replayfeed
