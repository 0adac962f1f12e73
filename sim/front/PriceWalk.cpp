#include "PriceWalk.h"

#include <algorithm>

#include <cstdlib>

namespace simfront {

PriceWalk::PriceWalk(uint64_t seed, const std::string& instrumentId, int64_t baseTicks) : base_(baseTicks) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a of the contract, mixed with the seed
  for (unsigned char c : instrumentId) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  state_ = seed ^ h;
  price_ = base_;
  int64_t magnitude = std::llabs(base_);
  band_ = magnitude / 10 > 20 ? magnitude / 10 : 20;  // +-10%, at least 20 ticks
}

uint64_t PriceWalk::Next() {  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int64_t PriceWalk::Step() {
  lastDraw_ = Next();
  int64_t move = static_cast<int64_t>(lastDraw_ % 3) - 1;
  int64_t next = price_ + move;
  if (next > upperLimit() - 5 || next < lowerLimit() + 5) next = price_ - move;
  if (base_ > 0 && next < 1) next = 1;
  price_ = next;
  return price_;
}

void PriceWalk::MoveTo(int64_t ticks) {
  price_ = std::min(std::max(ticks, lowerLimit()), upperLimit());
  if (base_ > 0 && price_ < 1) price_ = 1;
}

}  // namespace simfront
