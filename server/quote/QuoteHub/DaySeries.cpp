/*
 * Builds the minute series of a day-mode chart and keeps it current. ChooseAnchor picks the last
 * trading day, ListDays collects the older ones, and AssembleDays lays one bar on each template
 * minute of those days. MergeDayBar then places later reports into that series, starting from the
 * `current` index AssembleDays left. Filled minutes after `current` are placeholders waiting for
 * their trade, and when no place fits, the series has to be assembled again.
 */
#include "DaySeries.h"

#include <algorithm>
#include <map>
#include <utility>

#include "DateMath.h"

namespace quotehub {

using korvane::CltHisQuoteData;

namespace {

std::uint32_t TimeOfDay(std::uint64_t dateTime) { return static_cast<std::uint32_t>(dateTime % kDateScale); }

// A minute without a trade: the bar it follows, flat at `price`, no volume.
CltHisQuoteData Filled(const CltHisQuoteData& before, double price) {
  // Every other field, including the dates and the number, is carried over from the bar before, so
  // callers must set those themselves.
  CltHisQuoteData bar = before;
  bar.Open = bar.High = bar.Low = bar.Close = price;
  bar.Qty = 0;
  return bar;
}

}  // namespace

std::uint32_t ChooseAnchor(const CltHisQuoteData* newest, std::uint64_t snapshotStamp, std::uint32_t snapshotDay) {
  if (newest == nullptr) return snapshotDay;
  if (snapshotDay != 0 && newest->DateTimeStamp <= snapshotStamp && snapshotDay >= newest->TradeDate)
    return snapshotDay;
  return newest->TradeDate;
}

// The days strictly decrease, which drops repeats: anchor 20240304 with bars of 20240304, 20240304
// and 20240301 gives those two days once each. With anchor 0 the list starts at the newest bar's
// own day.
std::vector<std::uint32_t> ListDays(const CltHisQuoteData* newestFirst, std::int32_t count, std::uint32_t anchor,
                                    std::int32_t days) {
  const std::int32_t wanted = std::clamp(days, 1, kMaxChartDays);
  std::vector<std::uint32_t> out;
  if (anchor != 0) out.push_back(anchor);
  for (std::int32_t i = 0; newestFirst != nullptr && i < count && static_cast<std::int32_t>(out.size()) < wanted; ++i) {
    const std::uint32_t day = newestFirst[i].TradeDate;
    // Only older days: a bar dated after the anchor does not belong to the series.
    if (day == 0 || (!out.empty() && day >= out.back())) continue;
    out.push_back(day);
  }
  return out;
}

double DayReference(const CltHisQuoteData* dailyNewestFirst, std::int32_t count, std::uint32_t day,
                    double preSettle) {
  for (std::int32_t i = 0; dailyNewestFirst != nullptr && i < count; ++i) {
    const CltHisQuoteData& bar = dailyNewestFirst[i];
    // The bars run from newest to oldest, so the first one dated before the day is the closest
    // earlier trading day.
    if (bar.TradeDate == 0 || bar.TradeDate >= day) continue;
    return bar.Average != 0 ? bar.Average : bar.Close;
  }
  return preSettle;
}

std::uint64_t SlotDateTime(std::uint32_t day, const korvane::TTimeSlot& slot) {
  std::uint32_t date = day;
  if (slot.DayFlag == '0') date = PrevTradingDay(day);
  else if (slot.DayFlag == '2') date = NextDay(day, true);
  // Weekends are not skipped here, because midnight belongs to the night just ended: for Monday
  // 20240304, flag '0' leads to Friday 20240301 and an end of 0 to Saturday 20240302.
  if (slot.End == 0) date = NextDay(date, false);
  return std::uint64_t{date} * kDateScale + slot.End;
}

DaySeries AssembleDays(const CltHisQuoteData* newestFirst, std::int32_t count, const DayInputs& in) {
  DaySeries out;
  if (newestFirst == nullptr) count = 0;
  // The reported bars by trading day and minute; the newest report of a minute wins.
  std::map<std::pair<std::uint32_t, std::uint32_t>, const CltHisQuoteData*> byMinute;
  std::map<std::uint32_t, std::vector<const CltHisQuoteData*>> byDay;  // oldest first within a day
  // Walking from oldest to newest lets a later report overwrite an earlier one of the same minute.
  // The maps hold pointers into the caller's array, which must stay in place during the call.
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const CltHisQuoteData& bar = newestFirst[i];
    byMinute[{bar.TradeDate, TimeOfDay(bar.DateTimeStamp)}] = &bar;
    byDay[bar.TradeDate].push_back(&bar);
  }
  // At the start of the series a missing minute copies the first reported
  // bar of the listed days.
  const CltHisQuoteData* first = nullptr;
  const std::uint32_t oldestDay = in.days.empty() ? 0 : in.days.back();
  for (std::int32_t i = count - 1; i >= 0 && first == nullptr; --i)
    if (newestFirst[i].TradeDate >= oldestDay) first = &newestFirst[i];

  // Numbers follow the position in the series, replacing those reported. Only real bars move
  // `current`, so filled minutes after the last trade lie beyond it.
  auto append = [&](CltHisQuoteData bar, bool real) {
    bar.Index = static_cast<std::uint32_t>(out.bars.size());
    out.bars.push_back(bar);
    if (real) out.current = static_cast<std::int32_t>(out.bars.size()) - 1;
  };
  for (auto day = in.days.rbegin(); day != in.days.rend(); ++day) {
    const std::vector<korvane::TTimeSlot> slots = in.minutes ? in.minutes(*day) : std::vector<korvane::TTimeSlot>{};
    if (slots.empty()) {
      // No template for the day: its bars as they came.
      if (const auto it = byDay.find(*day); it != byDay.end())
        for (const CltHisQuoteData* bar : it->second) append(*bar, true);
      continue;
    }
    bool dayHasBar = false;
    const double reference = in.reference ? in.reference(*day) : 0;
    for (const korvane::TTimeSlot& slot : slots) {
      const std::uint32_t end = slot.End;  // packed: read by value
      // The key is trading day and time of day, so the calendar date in the bar's stamp does not
      // matter for the match.
      if (const auto it = byMinute.find({*day, end}); it != byMinute.end()) {
        append(*it->second, true);
        dayHasBar = true;
        continue;
      }
      CltHisQuoteData base{};
      if (!out.bars.empty()) base = out.bars.back();
      else if (first != nullptr) base = *first;
      // Suppose the previous day closed at 105, the reference is 102 and the third minute is the
      // first to trade, closing at 104. The first two minutes are filled at 102, and missing ones
      // after the third at 104.
      double price = out.bars.empty() ? base.Open : base.Close;
      if (!dayHasBar && reference > 0) price = reference;
      CltHisQuoteData bar = Filled(base, price);
      bar.TradeDate = *day;
      bar.DateTimeStamp = SlotDateTime(*day, slot);
      append(bar, false);
    }
  }
  return out;
}

// Both false returns come before the first write, so a refused bar leaves the series and `current`
// untouched.
bool MergeDayBar(std::vector<CltHisQuoteData>& bars, std::int32_t& current, const CltHisQuoteData& bar) {
  const auto size = static_cast<std::int32_t>(bars.size());
  if (size == 0 || current >= size - 1) return false;
  // The search includes `current` itself, so a repeated report of the running minute replaces it.
  const std::int32_t from = std::max(current, 0);
  std::int32_t at = -1;
  for (std::int32_t i = from; i < size && at < 0; ++i)
    if (TimeOfDay(bars[i].DateTimeStamp) == TimeOfDay(bar.DateTimeStamp) &&
        (bar.TradeDate == 0 || bars[i].TradeDate == bar.TradeDate))
      at = i;
  if (at < 0) return false;
  // With `current` at 3 and the new bar at 6, minutes 4 and 5 become flat at the close of 3. The
  // loop starts no lower than 1 because each step reads the bar before it. Number, day and stamp
  // are taken from the old bar, as Filled would copy those of its neighbour.
  for (std::int32_t j = std::max(current + 1, 1); j < at; ++j) {
    CltHisQuoteData filled = Filled(bars[j - 1], bars[j - 1].Close);
    filled.Index = bars[j].Index;
    filled.TradeDate = bars[j].TradeDate;
    filled.DateTimeStamp = bars[j].DateTimeStamp;
    bars[j] = filled;
  }
  const std::uint32_t index = bars[at].Index;
  bars[at] = bar;
  bars[at].Index = index;
  current = at;
  return true;
}

}  // namespace quotehub
