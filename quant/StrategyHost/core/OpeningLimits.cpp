// The opening limits: how often a strategy may open in its simulated
// account, checked before each booking but the first of a run.
#include <cstdint>
#include <cstring>

#include "SimStore.h"

namespace korvane::strategyhost {

namespace {

bool LimitOpens(char offset) { return offset == 'O'; }
bool LimitCloses(char offset) { return offset == 'C' || offset == 'T'; }

}  // namespace

// ---- Opening limits ----

void OpeningLimits::Load(std::int32_t openCounts, std::int32_t singleCounts, char forbidBack, char forbidOpen) {
  MaxConsecutive = openCounts;
  MaxPerBar = singleCounts;
  ForbidReverse = forbidBack == 'Y' ? 1 : 0;
  ForbidOpenAfterClose = forbidOpen == 'Y' ? 1 : 0;
}

std::int32_t OpeningLimits::Check(const SignalOrder& o) {
  const bool opens = LimitOpens(o.Offset), closes = LimitCloses(o.Offset);
  const bool sameBar = static_cast<std::int32_t>(o.BarIndex) == Bar;
  if (MaxConsecutive > 0 && opens && LastOffset == 'O' && LastDirection == o.Direct && Consecutive >= MaxConsecutive)
    return 1;
  if (MaxPerBar > 0 && sameBar && opens &&
      ((o.Direct == 'B' && BuysOnBar >= MaxPerBar) || (o.Direct == 'S' && SellsOnBar >= MaxPerBar)))
    return 2;
  if (ForbidReverse && sameBar && OpenedOnBar && closes) return 3;
  if (ForbidOpenAfterClose && sameBar && ClosedOnBar && opens) return 4;
  if (MaxConsecutive > 0) {
    if (opens) {
      Consecutive = LastOffset == 'O' && LastDirection == o.Direct ? Consecutive + 1 : 1;
    } else if (closes) {
      Consecutive = 0;
    }
  }
  if (MaxPerBar > 0) {
    if (!sameBar) BuysOnBar = SellsOnBar = 0;
    if (opens && o.Direct == 'B') ++BuysOnBar;
    if (opens && o.Direct == 'S') ++SellsOnBar;
  }
  if (ForbidReverse) OpenedOnBar = opens ? 1 : 0;
  if (ForbidOpenAfterClose) ClosedOnBar = closes ? 1 : 0;
  Bar = static_cast<std::int32_t>(o.BarIndex);
  LastDirection = o.Direct;
  LastOffset = o.Offset;
  return 0;
}

void OpeningLimits::StartFrom(const SignalOrder& o) {
  Bar = static_cast<std::int32_t>(o.BarIndex);
  if (LimitOpens(o.Offset)) {
    ++Consecutive;
    OpenedOnBar = 1;
    LastDirection = o.Direct;
    LastOffset = 'O';
    if (o.Direct == 'B') ++BuysOnBar;
    if (o.Direct == 'S') ++SellsOnBar;
  } else {
    ClosedOnBar = 1;
  }
}

}  // namespace korvane::strategyhost
