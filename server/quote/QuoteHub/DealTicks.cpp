/*
 * Turns history ticks into classified deals and adds them up by price and by class. ClassifyBatch
 * pairs each tick with an older one as its reference, and ClassifyTick compares the two to find
 * side, class and size. The resulting deals are what AddToLadder and DealSums::Add take in.
 * DealSums keeps raw sums, which Summary turns into ratios and average prices on request. Nothing
 * here takes a lock, so callers that share a ladder or a DealSums must guard it.
 */
#include "DealTicks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quotehub {

using korvane::CltHisQuoteData;
using korvane::TDealTick;

// For a tick, the eight bytes of Qty hold two 4-byte figures, volume and then interest change, so
// Qty must not be read as one number. The two counters come from the reserved bytes.
TickFigures Figures(const CltHisQuoteData& tick) {
  TickFigures f;
  std::memcpy(&f.volume, reinterpret_cast<const char*>(&tick.Qty), 4);
  std::memcpy(&f.interest, reinterpret_cast<const char*>(&tick.Qty) + 4, 4);
  std::memcpy(&f.askCounter, tick.Reserved80, 8);
  std::memcpy(&f.bidCounter, tick.Reserved80 + 8, 8);
  return f;
}

// Index counts from 0, so the divisor is at least 1. A total of 100 at index 7 gives 12.5, which
// rounds to 13.
std::uint64_t AverageTickVolume(const CltHisQuoteData& tick) {
  return static_cast<std::uint64_t>(
      std::llround(static_cast<double>(tick.TotalQty) / (static_cast<double>(tick.Index) + 1.0)));
}

TDealTick ClassifyTick(const CltHisQuoteData& tick, const CltHisQuoteData* reference, const ClassifyContext& context) {
  TDealTick out{};
  out.DateTimeStamp = tick.DateTimeStamp;
  out.Price = tick.Close;
  const TickFigures t = Figures(tick);
  out.Volume = t.volume;
  out.InterestChange = t.interest;
  // The reference counts only within the tick's trading day.
  if (reference != nullptr && reference->TradeDate != tick.TradeDate) reference = nullptr;
  const TickFigures r = reference != nullptr ? Figures(*reference) : TickFigures{};
  out.PriceMark = context.preSettle < tick.Close ? '0' : context.preSettle > tick.Close ? '1' : '2';
  const bool askRose = t.askCounter > r.askCounter;  // without a reference: above 0
  const bool bidRose = t.bidCounter > r.bidCounter;
  out.Side = askRose ? korvane::kSideAsk : bidRose ? korvane::kSideBid : korvane::kSideUnknown;
  // With volume 10, an interest change of 10 is an open, -10 an offset and 0 a change of hands;
  // values between depend on which counter rose. When interest falls the sides cross: a risen bid
  // counter means an ask offset. The values are widened to 64 bits before w is negated.
  const std::int64_t v = t.volume, w = t.interest;
  if (v == w) out.Class = korvane::kTickOpen;
  else if (v == -w) out.Class = korvane::kTickOffset;
  else if (w == 0) out.Class = askRose ? korvane::kTickAskChange : bidRose ? korvane::kTickBidChange : korvane::kTickUnclassified;
  else if (w > 0) out.Class = askRose ? korvane::kTickAskOpen : bidRose ? korvane::kTickBidOpen : korvane::kTickUnclassified;
  else if (reference != nullptr)
    out.Class = bidRose ? korvane::kTickAskOffset : askRose ? korvane::kTickBidOffset : korvane::kTickUnclassified;
  else
    out.Class = t.askCounter > 0 ? korvane::kTickBidOffset : t.bidCounter > 0 ? korvane::kTickAskOffset
                                                                              : korvane::kTickUnclassified;
  std::uint64_t average = 0;
  if (reference != nullptr) average = AverageTickVolume(*reference);
  else if (context.earlierDayAverage != 0) average = context.earlierDayAverage;
  else average = AverageTickVolume(tick);
  // At rate 5 and average 12 the threshold is 60, and a volume of exactly 60 already counts as
  // big.
  const double threshold = context.thresholdRate * static_cast<double>(average);
  out.BigOrder = static_cast<double>(t.volume) >= threshold ? 1 : 0;
  return out;
}

std::vector<TDealTick> ClassifyBatch(const CltHisQuoteData* newestFirst, std::int32_t count,
                                     const ClassifyContext& context, std::uint32_t tradingDay) {
  std::vector<TDealTick> out;
  if (newestFirst == nullptr || count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const CltHisQuoteData& tick = newestFirst[i];
    // Ends at the first tick of another trading day, relying on the newest-first order. The last
    // tick kept may still get that other day's tick as its reference, which ClassifyTick then
    // discards.
    if (tradingDay != 0 && tick.TradeDate != tradingDay) break;
    const CltHisQuoteData* reference = nullptr;
    // A batch of one has no older neighbour, so the last but one stored tick serves, which
    // supposes that the tick itself is already stored last. With fewer than three stored, it is
    // classified without a reference.
    if (count == 1 && context.stored != nullptr && context.stored->size() >= 3)
      reference = &(*context.stored)[context.stored->size() - 2];
    else if (i + 1 < count)
      reference = &newestFirst[i + 1];
    out.push_back(ClassifyTick(tick, reference, context));
  }
  return out;
}

// Prices within half a tick share a level, which absorbs floating-point differences: at tick size
// 0.2, 10.05 joins the level 10.0 and 10.2 opens a new one. New levels go to the end, so the
// ladder is in order of first appearance and not of price. A tick of unknown side counts as bid.
void AddToLadder(std::vector<korvane::TPriceLevel>& ladder, const TDealTick& tick, double tickSize) {
  if (!(tickSize > 0)) tickSize = 1.0;
  const auto volume = static_cast<std::uint64_t>(tick.Volume < 0 ? 0 : tick.Volume);
  for (korvane::TPriceLevel& level : ladder) {
    if (std::fabs(level.Price - tick.Price) < tickSize / 2) {
      level.Volume += volume;
      if (tick.Side != korvane::kSideAsk) {
        level.BidVolume += volume;
        ++level.BidTicks;
      } else {
        ++level.AskTicks;
      }
      return;
    }
  }
  korvane::TPriceLevel level{};
  level.Price = tick.Price;
  level.Volume = volume;
  if (tick.Side != korvane::kSideAsk) {
    level.BidVolume = volume;
    level.BidTicks = 1;
  } else {
    level.AskTicks = 1;
  }
  ladder.push_back(level);
}

void DealSums::Add(const TDealTick& tick, double threshold, bool bigOnly) {
  const double v = tick.Volume;
  // The total takes every tick, also those bigOnly keeps out of the class sums, so the class
  // ratios remain shares of the whole volume.
  allSize_ += static_cast<std::uint64_t>(tick.Volume < 0 ? 0 : tick.Volume);
  const int side = tick.Side == korvane::kSideAsk ? 1 : 0;
  // A threshold of 0 or less makes every tick big.
  const bool big = threshold <= 0 || v >= threshold;
  (big ? big_ : small_)[side] += v;
  if (!bigOnly || big) {
    // A class outside '0' to '8' goes into slot 0, which keeps the index in range.
    const int c = tick.Class >= '0' && tick.Class <= '8' ? tick.Class - '0' : 0;
    classSum_[c] += v;
    // Volume not matched by a change in interest: volume 10 with a change of 4 or -4 adds 6.
    if (c == 4 || c == 5 || c == 7 || c == 8) unabsorbed_[c] += v - std::fabs(static_cast<double>(tick.InterestChange));
  }
  amount_[side] += v * tick.Price;
  volume_[side] += v;
}

double DealSums::ClassSum(std::uint8_t tickClass) const {
  return tickClass >= '0' && tickClass <= '8' ? classSum_[tickClass - '0'] : 0;
}

korvane::TDealSummary DealSums::Summary() const {
  korvane::TDealSummary s{};
  // Without volume the ratios stay 0 and nothing is divided.
  if (allSize_ != 0) {
    const double all = static_cast<double>(allSize_);
    s.BigBidRatio = big_[0] / all;
    s.BigAskRatio = big_[1] / all;
    s.SmallBidRatio = small_[0] / all;
    s.SmallAskRatio = small_[1] / all;
    const int classes[4] = {1, 2, 3, 6};
    for (int i = 0; i < 4; ++i) s.ClassRatios[i] = classSum_[classes[i]] / all;
    s.BidOpenRatio = classSum_[4] / all;
    s.AskOpenRatio = classSum_[5] / all;
    s.AskOffsetRatio = classSum_[8] / all;
    s.BidOffsetRatio = classSum_[7] / all;
    // The order is 4, 5, 8, 7, the same as the four named ratios above, not ascending.
    const int rest[4] = {4, 5, 8, 7};
    for (int i = 0; i < 4; ++i) s.Unabsorbed[i] = unabsorbed_[rest[i]] / all;
  }
  // Weighted by volume: 2 at price 10 and 1 at 13 give 33 / 3 = 11. A side without volume keeps 0.
  if (volume_[0] != 0) s.AverageBidPrice = amount_[0] / volume_[0];
  if (volume_[1] != 0) s.AverageAskPrice = amount_[1] / volume_[1];
  return s;
}

}  // namespace quotehub
