// A deterministic price walk per contract: the same seed and contract give
// the same path on every run. Moves by whole ticks within a band around the
// base price.
#pragma once
#include <cstdint>
#include <string>

namespace simfront {

class PriceWalk {
 public:
  PriceWalk(uint64_t seed, const std::string& instrumentId, int64_t baseTicks);
  // Moves one step and answers the new price in ticks.
  int64_t Step();
  int64_t price() const { return price_; }
  // Sets the price (within the band); the walk goes on from there.
  void MoveTo(int64_t ticks);
  int64_t base() const { return base_; }
  int64_t upperLimit() const { return base_ + band_; }
  int64_t lowerLimit() const { return base_ - band_; }
  // A small deterministic volume for the step's simulated trades.
  int StepVolume() const { return static_cast<int>(lastDraw_ % 7) + 1; }

 private:
  uint64_t Next();
  uint64_t state_;
  uint64_t lastDraw_ = 0;
  int64_t base_;
  int64_t price_;
  int64_t band_;
};

}  // namespace simfront
