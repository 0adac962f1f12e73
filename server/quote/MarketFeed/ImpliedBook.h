// The best level of a side and the ten-level book with the implied level
// folded in, as the quote sources hand them to their readers: a price
// within half a tick of another counts as the same level.
#pragma once
#include <cstdint>

#include "korvane/VornApi.h"

namespace marketfeed {

// The best bid (fields 17, 18) or ask (19, 20) against the implied best of
// the side (21, 22 or 23, 24): false for another field id or while the
// implied quantity is unset or 0. The flag byte of out is 1 when the
// contract's own book alone gives the value, 2 when the implied part is in.
bool ImpliedDepthField(const korvane::TQuoteSnapshot& snapshot, double tick, int fieldId, korvane::TQuoteField* out);

// One side of a book with an extra level merged in at its price (bid side:
// higher is better; ask side: lower). extraQty 0 merges nothing. out is
// written whole; positions[0] (1-based, 0 none) is the level where the
// extra level stands on its own, positions[1] the level that carries it.
// replaceQty: a level at the extra's price takes the extra quantity alone
// (and is marked only when the two quantities differ), for a book whose
// extra level repeats the base's own orders.
void MergeDepthSide(bool bidSide, const korvane::TDepth& base, double extraPrice, std::uint64_t extraQty, double half,
                    bool replaceQty, korvane::TDepth* out, std::uint8_t* positions);

}  // namespace marketfeed
