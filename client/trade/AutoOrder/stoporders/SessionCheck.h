// The trading-session check of a time trigger: whether the chosen time lies
// in a session of the commodity's trading-time template that is still ahead
// in the trading day. A time already passed asks text 1932, a time outside
// every session text 1931; the trader's answer decides. The condition,
// modify and timed-order windows run it before they send; the clock and
// the session points are given, so the check runs on any day in a test.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvane {
class IClientLink;
}

namespace autoorder {

// A commodity's session points (time of day HHMMSSmmm, 240000000 for
// 24:00), opening and closing in pairs, in trading order; empty when it has
// no template.
using SessionPointSource = std::function<std::vector<std::uint32_t>(const std::string& commodity)>;
// ClientLink's templates (GetTimeSegmentCount / GetTimeSegment, date 0).
SessionPointSource LinkSessionPoints(korvane::IClientLink* link);

// Shows question text k; 0 when the trader confirmed.
using AskText = std::function<int(unsigned text)>;

struct TTimeCheck {
  std::string commodity;  // the commodity key text (at most 20 characters count)
  char commodityType = 0;
  bool goodTillCancelled = false;
  int trigger = 0;  // HHMMSS
  int now = 0;      // HHMMSS
};

// Where the windows' checks differ.
struct TTimeCheckRules {
  bool goodTillCancelledSkips = false;  // a GTC order is not checked at all
  bool spreadFallback = true;           // a spread without a template takes its futures commodity's
};

// 0 go on; 1 the trader declined text 1932, -1 text 1931.
int CheckTriggerTime(const TTimeCheck& check, const SessionPointSource& points, const AskText& ask,
                     const TTimeCheckRules& rules = {});

// HHMMSS as HHMMSSmmm.
inline std::uint32_t TimePoint(int hhmmss) {
  return std::uint32_t(hhmmss / 10000) * 10000000u + std::uint32_t(hhmmss / 100 % 100) * 100000u +
         std::uint32_t(hhmmss % 100) * 1000u;
}

}  // namespace autoorder
