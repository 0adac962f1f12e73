#include "SimAccount.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace replayfeed {

void SimAccount::SetParams(std::uint8_t commissionType, double rate, double multiplier) {
  std::lock_guard<std::mutex> lock(mutex_);
  commissionType_ = commissionType;
  rate_ = rate;
  multiplier_ = multiplier;
}

double SimAccount::CommissionOf(std::uint64_t quantity, double price) const {
  if (commissionType_ == 1) return static_cast<double>(quantity) * rate_;
  if (commissionType_ == 2) return static_cast<double>(quantity) * price * multiplier_ * rate_;
  return 0;
}

int SimAccount::Place(double price, std::uint64_t quantity, OrderType type, std::int32_t bar, std::uint64_t barTime,
                      std::int32_t barValue, Fill* placed) {
  if (quantity == 0) return kBadOrder;
  Fill order;
  order.Price = price;
  order.Quantity = quantity;
  order.Bar = bar;
  order.BarTime = barTime;
  order.BarValue = barValue;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (type) {
      case OrderType::BuyOpen:
        if (shortQty_ > 0) return kOppositeOpen;
        order.Direction = 'B', order.Offset = 'O';
        break;
      case OrderType::SellOpen:
        if (longQty_ > 0) return kOppositeOpen;
        order.Direction = 'S', order.Offset = 'O';
        break;
      case OrderType::Close:
        if (longQty_ > 0) {
          order.Direction = 'S', order.Offset = 'C', order.Quantity = std::min(quantity, longQty_);
        } else if (shortQty_ > 0) {
          order.Direction = 'B', order.Offset = 'C', order.Quantity = std::min(quantity, shortQty_);
        } else {
          return kNothingToClose;
        }
        break;
      case OrderType::Reverse:
        if (longQty_ > 0) {
          order.Direction = 'S', order.Offset = 'B';
        } else if (shortQty_ > 0) {
          order.Direction = 'B', order.Offset = 'B';
        } else {
          return kNothingToClose;
        }
        break;
      default:
        return kBadOrder;
    }
    order.Id = ++nextId_;
  }
  Apply(order);
  if (placed != nullptr) {
    std::lock_guard<std::mutex> lock(mutex_);
    *placed = fills_.back();
  }
  return kPlaced;
}

void SimAccount::Consume(char openDirection, std::uint64_t keep, Fill& order) {
  for (std::size_t i = fills_.size(); i-- > 0;) {
    Fill& f = fills_[i];
    if (f.Direction != openDirection || (f.Offset != 'O' && f.Offset != 'B')) continue;
    if (f.Remaining == 0) break;
    if (keep >= f.Remaining) {
      keep -= f.Remaining;
      continue;
    }
    const std::uint64_t consumed = f.Remaining - keep;
    keep = 0;
    f.Remaining -= consumed;
    order.Pieces.emplace_back(static_cast<std::int32_t>(i), consumed);
  }
}

double SimAccount::OpenAverage(char openDirection) const {
  double cost = 0;
  std::uint64_t qty = 0;
  for (std::size_t i = fills_.size(); i-- > 0;) {
    const Fill& f = fills_[i];
    if (f.Direction != openDirection || (f.Offset != 'O' && f.Offset != 'B')) continue;
    if (f.Remaining == 0) break;
    cost += static_cast<double>(f.Remaining) * f.Price;
    qty += f.Remaining;
  }
  return qty == 0 ? 0 : cost / static_cast<double>(qty);
}

void SimAccount::Apply(Fill order) {
  std::lock_guard<std::mutex> lock(mutex_);
  nextId_ = std::max(nextId_, order.Id);
  const double qty = static_cast<double>(order.Quantity);
  order.Commission = CommissionOf(order.Quantity, order.Price);
  order.Turnover = qty * order.Price * multiplier_;
  order.Gross = 0;
  order.Remaining = 0;
  order.Pieces.clear();
  const bool buy = order.Direction == 'B';
  if (order.Offset == 'O') {
    order.Remaining = order.Quantity;
    order.Net = -order.Commission;
    fills_.push_back(order);
    std::uint64_t& side = buy ? longQty_ : shortQty_;
    double& avg = buy ? longAvg_ : shortAvg_;
    avg = (qty * order.Price + static_cast<double>(side) * avg) / (qty + static_cast<double>(side));
    side += order.Quantity;
    running_ += order.Net;
  } else if (order.Offset == 'C') {
    // A sell closes the long side, a buy the short side.
    std::uint64_t& side = buy ? shortQty_ : longQty_;
    double& avg = buy ? shortAvg_ : longAvg_;
    const char opening = buy ? 'S' : 'B';
    const double costBefore = static_cast<double>(side) * avg;
    const std::uint64_t closing = std::min(order.Quantity, side);
    Consume(opening, side - closing, order);
    side -= closing;
    fills_.push_back(order);  // the fill goes in after the walk over the opening fills
    avg = side == 0 ? 0 : OpenAverage(opening);
    const double costAfter = static_cast<double>(side) * avg;
    fills_.back().Gross = buy ? ((costBefore - costAfter) - qty * order.Price) * multiplier_
                              : (qty * order.Price - (costBefore - costAfter)) * multiplier_;
    fills_.back().Net = fills_.back().Gross - order.Commission;
  } else {
    // Reverse: the whole opposite side is closed, the order's quantity opens
    // on its own side.
    std::uint64_t& closedSide = buy ? shortQty_ : longQty_;
    double& closedAvg = buy ? shortAvg_ : longAvg_;
    const char opening = buy ? 'S' : 'B';
    const std::uint64_t closedQty = closedSide;
    Consume(opening, 0, order);
    order.Gross = buy ? (closedAvg - order.Price) * static_cast<double>(closedQty) * multiplier_
                      : (order.Price - closedAvg) * static_cast<double>(closedQty) * multiplier_;
    order.ClosedLegCommission = CommissionOf(closedQty, order.Price);
    order.Net = order.Gross - order.Commission;
    order.Remaining = order.Quantity;
    fills_.push_back(order);
    closedSide = 0;
    closedAvg = 0;
    (buy ? longQty_ : shortQty_) = order.Quantity;
    (buy ? longAvg_ : shortAvg_) = order.Price;
  }
  const Fill& f = fills_.back();
  longFloat_ = (order.Price - longAvg_) * static_cast<double>(longQty_) * multiplier_;
  shortFloat_ = (shortAvg_ - order.Price) * static_cast<double>(shortQty_) * multiplier_;
  floating_ = longFloat_ + shortFloat_;
  commission_ += f.Commission + f.ClosedLegCommission;
  realised_ += f.Gross;
  turnoverSum_ += f.Turnover;
  commissionSum_ += f.Commission + f.ClosedLegCommission;
  if (f.Offset != 'O') {
    running_ += f.Net;
    if (buy ? shortQty_ == 0 : longQty_ == 0) CloseTrade(!buy, f.ClosedLegCommission);
  }
}

void SimAccount::CloseTrade(bool bySell, double closedLegCommission) {
  ++closed_;
  const double result = running_ - previous_;
  if (bySell) {
    ++bySell_;
    if (result > 0) ++bySellUp_;
  } else {
    ++byBuy_;
    if (result > 0) ++byBuyUp_;
  }
  if (result > 0) {
    grossWin_ += result;
    ++wins_;
    ++winRun_;
    lossRun_ = 0;
    largestWin_ = std::max(largestWin_, result);
    longestWin_ = std::max(longestWin_, winRun_);
  } else if (result < 0) {
    grossLoss_ += -result;
    ++losses_;
    ++lossRun_;
    winRun_ = 0;
    largestLoss_ = std::max(largestLoss_, -result);
    longestLoss_ = std::max(longestLoss_, lossRun_);
  }
  results_.push_back(result);
  previous_ = running_;
  running_ -= closedLegCommission;
}

void SimAccount::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  nextId_ = 0;
  longQty_ = shortQty_ = 0;
  longAvg_ = shortAvg_ = longFloat_ = shortFloat_ = floating_ = commission_ = realised_ = 0;
  fills_.clear();
  running_ = previous_ = 0;
  closed_ = bySell_ = byBuy_ = bySellUp_ = byBuyUp_ = 0;
  wins_ = losses_ = winRun_ = lossRun_ = longestWin_ = longestLoss_ = 0;
  grossWin_ = grossLoss_ = largestWin_ = largestLoss_ = 0;
  turnoverSum_ = commissionSum_ = 0;
  results_.clear();
}

double SimAccount::UpdateFloating(double price) {
  std::lock_guard<std::mutex> lock(mutex_);
  const double l = (price - longAvg_) * static_cast<double>(longQty_) * multiplier_;
  const double s = (shortAvg_ - price) * static_cast<double>(shortQty_) * multiplier_;
  if (l + s != floating_) {
    longFloat_ = l;
    shortFloat_ = s;
    floating_ = l + s;
  }
  return floating_;
}

korvane::TReviewStat SimAccount::Stat() const {
  std::lock_guard<std::mutex> lock(mutex_);
  korvane::TReviewStat s;
  std::memset(&s, 0, sizeof s);
  s.Fills = static_cast<std::int32_t>(fills_.size());
  s.NetProfit = realised_ - commissionSum_;
  s.Turnover = turnoverSum_;
  s.Commission = commissionSum_;
  s.ClosedTrades = closed_;
  if (closed_ == 0) return s;
  const double n = closed_;
  s.NotLossShare = static_cast<float>((n - losses_) / n);
  s.WinShare = static_cast<float>(wins_ / n);
  s.LossShare = static_cast<float>(losses_ / n);
  s.MeanResult = (grossWin_ - grossLoss_) / n;
  double squares = 0;
  for (double r : results_) squares += (r - s.MeanResult) * (r - s.MeanResult);
  const double deviation = std::sqrt(squares / n);
  s.Deviation = static_cast<float>(deviation);
  s.DeviationRatio = s.MeanResult == 0 ? 0.0f : static_cast<float>(deviation / s.MeanResult);
  s.ClosedBySell = bySell_;
  s.ClosedByBuy = byBuy_;
  s.ClosedBySellUp = bySellUp_;
  s.ClosedByBuyUp = byBuyUp_;
  s.Wins = wins_;
  s.Losses = losses_;
  s.GrossWin = grossWin_;
  s.GrossLoss = grossLoss_;
  s.AverageWin = wins_ == 0 ? 0 : grossWin_ / wins_;
  s.AverageLoss = losses_ == 0 ? 0 : grossLoss_ / losses_;
  s.WinLossRatio = s.AverageLoss == 0 ? std::numeric_limits<float>::infinity()
                                      : static_cast<float>(s.AverageWin / s.AverageLoss);
  s.LargestWin = largestWin_;
  s.LargestLoss = largestLoss_;
  s.LongestWinRun = longestWin_;
  s.LongestLossRun = longestLoss_;
  return s;
}

std::uint64_t SimAccount::LongQty() const { std::lock_guard<std::mutex> lock(mutex_); return longQty_; }
std::uint64_t SimAccount::ShortQty() const { std::lock_guard<std::mutex> lock(mutex_); return shortQty_; }
double SimAccount::LongAverage() const { std::lock_guard<std::mutex> lock(mutex_); return longAvg_; }
double SimAccount::ShortAverage() const { std::lock_guard<std::mutex> lock(mutex_); return shortAvg_; }
std::vector<Fill> SimAccount::Fills() const { std::lock_guard<std::mutex> lock(mutex_); return fills_; }

}  // namespace replayfeed
