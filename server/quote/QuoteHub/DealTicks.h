// Classification of the ticks of a panel page: how each tick changed open
// interest and which side started it, big orders, the volume-by-price
// ladder and the deal summary. Tick records are CltHisQuoteData of kind
// 'T': the two i32 of Qty are the tick volume and the signed open-interest
// change, the two u64 at byte 80 the ask- and bid-side counters.
#pragma once
#include <cstdint>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

namespace quotehub {

struct TickFigures {
  std::int32_t volume = 0;
  std::int32_t interest = 0;
  std::uint64_t askCounter = 0;
  std::uint64_t bidCounter = 0;
};
TickFigures Figures(const korvane::CltHisQuoteData& tick);

// The average tick volume up to a tick: its cumulative volume over its tick
// number + 1, rounded.
std::uint64_t AverageTickVolume(const korvane::CltHisQuoteData& tick);

struct ClassifyContext {
  double preSettle = 0;       // 0 when unset
  double thresholdRate = 0;   // big orders from this multiple of the average
  // The stored list, oldest first (a single-tick batch takes its reference
  // from it).
  const std::vector<korvane::CltHisQuoteData>* stored = nullptr;
  // The average of the newest stored tick of an earlier trading day, 0 when
  // there is none.
  std::uint64_t earlierDayAverage = 0;
};

// Classifies one tick against its reference (null: none).
korvane::TDealTick ClassifyTick(const korvane::CltHisQuoteData& tick, const korvane::CltHisQuoteData* reference,
                                const ClassifyContext& context);
// Classifies a batch given newest first; the result is newest first. A tick
// whose trading day differs from tradingDay (when non-zero) ends the batch.
std::vector<korvane::TDealTick> ClassifyBatch(const korvane::CltHisQuoteData* newestFirst, std::int32_t count,
                                              const ClassifyContext& context, std::uint32_t tradingDay = 0);

// Adds classified ticks to a volume-by-price ladder: a tick within half a
// tick size of a rung joins it, else opens a new rung.
void AddToLadder(std::vector<korvane::TPriceLevel>& ladder, const korvane::TDealTick& tick, double tickSize);

// Running sums of the deal summary.
class DealSums {
 public:
  void Clear() { *this = DealSums{}; }
  // threshold 0: every tick is big.
  void Add(const korvane::TDealTick& tick, double threshold, bool bigOnly);
  korvane::TDealSummary Summary() const;
  std::uint64_t AllSize() const { return allSize_; }
  double ClassSum(std::uint8_t tickClass) const;

 private:
  std::uint64_t allSize_ = 0;
  double big_[2] = {}, small_[2] = {};  // bid, ask side volumes
  double amount_[2] = {}, volume_[2] = {};
  double classSum_[9] = {};       // by class '0'-'8'
  double unabsorbed_[9] = {};     // volume - |interest change| of classes '4', '5', '7', '8'
};

}  // namespace quotehub
