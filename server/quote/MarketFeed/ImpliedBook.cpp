/*
 * Folds an implied price level into a contract's own book, once for a single best-level field and
 * once for a whole ten-level side. Both functions compare prices by half a tick instead of testing
 * doubles for equality, then keep the better level or add up the quantities of equal ones. They
 * work only on their arguments and report through flags or positions where the implied part went
 * in.
 */
#include "ImpliedBook.h"

#include <cmath>
#include <cstring>

namespace marketfeed {

using korvane::TDepth;
using korvane::TQuoteField;
using korvane::TQuoteSnapshot;

namespace {

double PriceOf(const TQuoteField& f) {
  double v = 0;
  // Value holds raw bytes, a double or an integer depending on the field, so it is copied out
  // rather than cast.
  std::memcpy(&v, f.Value, 8);
  return v;
}

std::uint64_t QtyOf(const TQuoteField& f) {
  std::uint64_t v = 0;
  std::memcpy(&v, f.Value, 8);
  return v;
}

}  // namespace

bool ImpliedDepthField(const TQuoteSnapshot& s, double tick, int fieldId, TQuoteField* out) {
  if (out == nullptr || fieldId < korvane::kFieldBidPrice || fieldId > korvane::kFieldAskQty) return false;
  const bool bid = fieldId <= korvane::kFieldBidQty;
  const TQuoteField& realPrice = s.Fields[bid ? korvane::kFieldBidPrice : korvane::kFieldAskPrice];
  const TQuoteField& realQty = s.Fields[bid ? korvane::kFieldBidQty : korvane::kFieldAskQty];
  const TQuoteField& impliedPrice = s.Fields[bid ? korvane::kFieldImpliedBidPrice : korvane::kFieldImpliedAskPrice];
  const TQuoteField& impliedQty = s.Fields[bid ? korvane::kFieldImpliedBidQty : korvane::kFieldImpliedAskQty];
  if (!impliedQty.Set || QtyOf(impliedQty) == 0) return false;
  const double half = tick * 0.5;
  const double ip = PriceOf(impliedPrice);
  const std::uint64_t iq = QtyOf(impliedQty);
  double price = ip;
  std::uint64_t qty = iq;
  std::uint8_t priceFlag = 2, qtyFlag = 2;
  // With tick 1 and an implied bid of 100 x 3: an own bid of 101 x 5 wins with both flags 1, 100 x
  // 5 gives price 100 with flag 1 and quantity 8 with flag 2, and 99 x 5 leaves the implied level
  // with both flags 2.
  if (realQty.Set && QtyOf(realQty) != 0) {
    const double p = PriceOf(realPrice);
    const std::uint64_t q = QtyOf(realQty);
    if (bid ? p - ip > half : ip - p > half) {
      price = p;
      qty = q;
      priceFlag = qtyFlag = 1;
    } else if (std::fabs(p - ip) < half) {
      price = p;
      qty = q + iq;
      priceFlag = 1;
    }
  }
  const bool wantsPrice = fieldId == korvane::kFieldBidPrice || fieldId == korvane::kFieldAskPrice;
  out->Set = wantsPrice ? priceFlag : qtyFlag;
  if (wantsPrice) std::memcpy(out->Value, &price, 8);
  else std::memcpy(out->Value, &qty, 8);
  return true;
}

void MergeDepthSide(bool bidSide, const TDepth& base, double extraPrice, std::uint64_t extraQty, double half,
                    bool replaceQty, TDepth* out, std::uint8_t* positions) {
  // Clears out before base is read, so the two must not be the same object.
  std::memset(out, 0, sizeof *out);
  positions[0] = positions[1] = 0;
  bool done = extraQty == 0;
  int b = 0;  // next base level
  for (int k = 1; k <= 10; ++k) {
    korvane::TDepthLevel& level = out->Levels[k - 1];
    // The first base level with quantity 0 ends the base; an extra level not yet placed goes
    // there.
    const bool baseEmpty = b >= 10 || base.Levels[b].Qty == 0;
    if (baseEmpty) {
      if (done) return;
      level = {extraPrice, extraQty};
      positions[0] = positions[1] = static_cast<std::uint8_t>(k);
      return;
    }
    const korvane::TDepthLevel& from = base.Levels[b];
    // Positive when the base level is the better one, on either side.
    const double better = bidSide ? from.Price - extraPrice : extraPrice - from.Price;
    if (done || better > half) {
      level = from;
      ++b;
    } else if (std::fabs(from.Price - extraPrice) < half) {
      level.Price = from.Price;
      if (replaceQty) {
        level.Qty = extraQty;
        if (from.Qty != extraQty) positions[1] = static_cast<std::uint8_t>(k);
      } else {
        level.Qty = from.Qty + extraQty;
        positions[1] = static_cast<std::uint8_t>(k);
      }
      done = true;
      ++b;
    } else {
      // The base level is not consumed and follows in the next round: bids 100, 98 with extra 99
      // and half 0.5 give 100, 99, 98 and both positions 2. In a full book the tenth base level
      // drops out.
      level = {extraPrice, extraQty};
      positions[0] = positions[1] = static_cast<std::uint8_t>(k);
      done = true;
    }
  }
}

}  // namespace marketfeed
