// One contract's order book: bids and asks by price, first come first
// served within a price. Prices are whole ticks. Resting orders are the
// users' orders and the simulated liquidity around the walked price; a
// fill always takes the resting order's price.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

namespace simfront {

struct BookOrder {
  int64_t id = 0;      // users' orders: BrokerOrderSeq; simulated liquidity: negative
  char side = 'B';     // 'B' buy, 'S' sell
  int64_t price = 0;   // ticks
  int volume = 0;      // remaining
  bool simulated = false;
};

struct BookFill {
  int64_t restingId;
  int64_t incomingId;
  int64_t price;  // ticks, the resting order's
  int volume;
  bool restingSimulated;
  bool incomingSimulated;
};

struct BookLevel {
  int64_t price;
  int volume;
};

class OrderBook {
 public:
  static constexpr int64_t kMarketBuy = INT64_MAX / 4;
  static constexpr int64_t kMarketSell = -INT64_MAX / 4;

  // Matches the order against the other side; rests what remains when
  // rest is true. Fills come in matching order.
  std::vector<BookFill> Add(const BookOrder& order, bool rest);
  // Volume the other side offers at the order's price or better.
  int64_t Available(char side, int64_t price) const;
  // Removes a resting order; false when it is not resting.
  bool Remove(int64_t id, BookOrder* removed = nullptr);
  bool Find(int64_t id, BookOrder* out) const;
  // Replaces all simulated liquidity by the given orders; they may fill
  // resting users' orders that they cross.
  std::vector<BookFill> ReplaceSimulated(const std::vector<BookOrder>& orders);
  // Best levels, aggregated by price, best first.
  std::vector<BookLevel> Levels(char side, size_t count) const;
  size_t RestingCount() const { return index_.size(); }

 private:
  using Queue = std::deque<BookOrder>;
  std::map<int64_t, Queue, std::greater<int64_t>> bids_;
  std::map<int64_t, Queue, std::less<int64_t>> asks_;
  std::unordered_map<int64_t, std::pair<char, int64_t>> index_;  // id -> side, price
};

}  // namespace simfront
