/*
 * Compares trigger and clock as points of a trading day that may open on the evening before, so
 * plain time order is not enough. LinkSessionPoints supplies the points, and CheckTriggerTime
 * walks them in pairs until one holds the trigger. Whether that moment has passed then depends on
 * where the clock stands among the pairs.
 */
#include "SessionCheck.h"

#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace autoorder {

namespace {

constexpr std::uint32_t kSessionMidnight = 240000000;
constexpr unsigned kSessionPassedText = 1932, kSessionOutsideText = 1931;
constexpr std::size_t kSessionCommodityChars = 20;

// The template of a spread's first futures commodity: "EXCH|S|..." asks
// "EXCH|F|...", a commodity spread 'M' is cut at its '&' first; empty when
// the text does not name one.
std::string FuturesCommodityOf(std::string text) {
  const std::size_t bar = text.find('|');
  // At least one character must follow the bar, because it is read and overwritten below.
  if (bar == std::string::npos || text.size() - bar < 2) return "";
  if (text[bar + 1] == 'M') {
    const std::size_t amp = text.find('&');
    if (amp == std::string::npos) return "";
    text.resize(amp);
  }
  text[bar + 1] = 'F';
  return text;
}

}  // namespace

SessionPointSource LinkSessionPoints(korvane::IClientLink* link) {
  return [link](const std::string& commodity) {
    std::vector<std::uint32_t> out;
    if (link == nullptr) return out;
    const int n = link->GetTimeSegmentCount(commodity.c_str(), 0);
    // The index is passed as a 16-bit number; the bound keeps the cast in range.
    for (int i = 0; i < n && i < 0x7fff; ++i) {
      int status = 0;
      const korvane::TTimeSegment* point = link->GetTimeSegment(commodity.c_str(), std::int16_t(i), 0, &status);
      if (point == nullptr) break;
      const std::uint32_t start = point->Start;  // a packed field: copied, never bound
      out.push_back(start);
    }
    return out;
  };
}

int CheckTriggerTime(const TTimeCheck& check, const SessionPointSource& source, const AskText& ask,
                     const TTimeCheckRules& rules) {
  if (rules.goodTillCancelledSkips && check.goodTillCancelled) return 0;
  const std::uint32_t t = TimePoint(check.trigger), now = TimePoint(check.now);
  const std::string commodity = check.commodity.substr(0, kSessionCommodityChars);
  std::vector<std::uint32_t> points = source ? source(commodity) : std::vector<std::uint32_t>();
  if (points.empty() && rules.spreadFallback && (check.commodityType == 'S' || check.commodityType == 'M')) {
    const std::string futures = FuturesCommodityOf(commodity);
    // A spread whose futures commodity cannot be named, or has no points either, passes without a
    // question.
    if (futures.empty()) return 0;
    points = source(futures);
    if (points.empty()) return 0;
  }
  auto askPassed = [&]() { return ask(kSessionPassedText) != 0 ? 1 : 0; };
  // True once the clock is found in a pair before the trigger's. With 21:00-02:30 and 09:00-15:00,
  // now 22:00 and trigger 10:00, the first pair sets it and the second returns 0. Good till
  // cancelled starts true, so only a time outside the sessions is questioned.
  bool earlier = check.goodTillCancelled;
  const std::size_t n = points.size();
  if (n > 0) {
    const std::uint32_t first = points.front(), last = points.back();
    for (std::size_t i = 1; i <= n / 2; ++i) {
      const std::uint32_t s = points[2 * i - 2], e = points[2 * i - 1];
      if (s < e) {
        if (s <= t && t <= e) {
          if (earlier) return 0;
          if (s <= now && now <= e) return now < t ? 0 : askPassed();
          if (first < last) return (e <= now && now <= last) ? askPassed() : 0;
          // The day opens in the evening. With 21:00 first and 15:00 last, a 09:30 trigger in a
          // 09:00-10:15 pair has passed at 14:00, but at 16:00 it belongs to the next day.
          if (first > last) return ((first < e && now > e) || (e < last && e < now && now < last)) ? askPassed() : 0;
          return 0;
        }
        if (s <= now && now <= e) earlier = true;
      } else if (s > e) {
        if (s <= t && t <= kSessionMidnight) {
          if (earlier) return 0;
          if (s <= now && now <= kSessionMidnight) return now < t ? 0 : askPassed();
          return now < last ? askPassed() : 0;
        }
        if (now >= s) earlier = true;
        if (t <= e) {
          if (earlier) return 0;
          if (now <= e) return now < t ? 0 : askPassed();
          return (e < now && now < last) ? askPassed() : 0;
        }
        if (now <= e) earlier = true;
      }
    }
  }
  return ask(kSessionOutsideText) != 0 ? -1 : 0;
}

}  // namespace autoorder
