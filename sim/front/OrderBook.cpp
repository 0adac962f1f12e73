#include "OrderBook.h"

#include <algorithm>

namespace simfront {

namespace {

template <class Side>
void MatchAgainst(Side& side, BookOrder& in, std::vector<BookFill>* fills,
                  std::unordered_map<int64_t, std::pair<char, int64_t>>& index, bool buy) {
  while (in.volume > 0 && !side.empty()) {
    auto level = side.begin();
    if (buy ? level->first > in.price : level->first < in.price) break;
    auto& queue = level->second;
    while (in.volume > 0 && !queue.empty()) {
      BookOrder& rest = queue.front();
      int v = std::min(in.volume, rest.volume);
      if (!(rest.simulated && in.simulated)) {
        fills->push_back({rest.id, in.id, level->first, v, rest.simulated, in.simulated});
      }
      in.volume -= v;
      rest.volume -= v;
      if (rest.volume == 0) {
        index.erase(rest.id);
        queue.pop_front();
      }
    }
    if (queue.empty()) side.erase(level);
  }
}

template <class Side>
int64_t SumAvailable(const Side& side, int64_t price, bool buy) {
  int64_t sum = 0;
  for (const auto& [p, q] : side) {
    if (buy ? p > price : p < price) break;
    for (const auto& o : q) sum += o.volume;
  }
  return sum;
}

template <class Side>
bool RemoveFrom(Side& side, int64_t price, int64_t id, BookOrder* removed) {
  auto level = side.find(price);
  if (level == side.end()) return false;
  auto& q = level->second;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (it->id == id) {
      if (removed) *removed = *it;
      q.erase(it);
      if (q.empty()) side.erase(level);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<BookFill> OrderBook::Add(const BookOrder& order, bool rest) {
  std::vector<BookFill> fills;
  if (order.volume <= 0) return fills;
  BookOrder in = order;
  if (in.side == 'B') {
    MatchAgainst(asks_, in, &fills, index_, true);
  } else {
    MatchAgainst(bids_, in, &fills, index_, false);
  }
  if (rest && in.volume > 0 && in.price != kMarketBuy && in.price != kMarketSell) {
    if (in.side == 'B') {
      bids_[in.price].push_back(in);
    } else {
      asks_[in.price].push_back(in);
    }
    index_[in.id] = {in.side, in.price};
  }
  return fills;
}

int64_t OrderBook::Available(char side, int64_t price) const {
  return side == 'B' ? SumAvailable(asks_, price, true) : SumAvailable(bids_, price, false);
}

bool OrderBook::Remove(int64_t id, BookOrder* removed) {
  auto it = index_.find(id);
  if (it == index_.end()) return false;
  auto [side, price] = it->second;
  index_.erase(it);
  return side == 'B' ? RemoveFrom(bids_, price, id, removed) : RemoveFrom(asks_, price, id, removed);
}

bool OrderBook::Find(int64_t id, BookOrder* out) const {
  auto it = index_.find(id);
  if (it == index_.end()) return false;
  auto [side, price] = it->second;
  auto scan = [&](const auto& book) {
    auto level = book.find(price);
    if (level == book.end()) return false;
    for (const auto& o : level->second) {
      if (o.id == id) {
        *out = o;
        return true;
      }
    }
    return false;
  };
  return side == 'B' ? scan(bids_) : scan(asks_);
}

std::vector<BookFill> OrderBook::ReplaceSimulated(const std::vector<BookOrder>& orders) {
  auto strip = [this](auto& book) {
    for (auto level = book.begin(); level != book.end();) {
      auto& q = level->second;
      for (auto it = q.begin(); it != q.end();) {
        if (it->simulated) {
          index_.erase(it->id);
          it = q.erase(it);
        } else {
          ++it;
        }
      }
      level = q.empty() ? book.erase(level) : std::next(level);
    }
  };
  strip(bids_);
  strip(asks_);
  std::vector<BookFill> fills;
  for (const BookOrder& o : orders) {
    std::vector<BookFill> f = Add(o, true);
    fills.insert(fills.end(), f.begin(), f.end());
  }
  return fills;
}

std::vector<BookLevel> OrderBook::Levels(char side, size_t count) const {
  std::vector<BookLevel> out;
  auto collect = [&](const auto& book) {
    for (const auto& [p, q] : book) {
      if (out.size() >= count) break;
      int v = 0;
      for (const auto& o : q) v += o.volume;
      out.push_back({p, v});
    }
  };
  if (side == 'B') {
    collect(bids_);
  } else {
    collect(asks_);
  }
  return out;
}

}  // namespace simfront
