/*
 * Converts between bar numbers, pixels and times on a chart's horizontal axis, and lays out its
 * time labels. The contract or spread, the bar store and the band are set first; Relayout then
 * picks firstBar and lastBar and refills timeLabels, through SessionLayout for kind 'D' and
 * BarLayout for the other kinds. The conversions read those fields as they stand, so a new zoom
 * level, margin or band reaches firstBar and the labels once Relayout has run again. Bar widths
 * come from the zoom table, except for kind 'D', where the band is shared out among the minutes of
 * the days shown.
 */
#include "BarAxis.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {
namespace {

// One row per zoom level, narrowest first; the default level 5 gives 6 pixels. A width must stay
// above 0, since BarLayout divides by it, and a row left out of the list would be filled with
// zeros.
constexpr BarWidthRow kBarWidths[kZoomLevels] = {
    {1, 0, 0, false, 2400}, {2, 1, 0, false, 1200}, {3, 0, 1, true, 800},  {4, 1, 0, true, 800},
    {5, 1, 1, true, 500},   {6, 1, 0, true, 500},   {7, 1, 1, true, 350},  {8, 1, 0, true, 350},
    {9, 1, 0, true, 270},   {10, 1, 0, true, 270},  {11, 1, 0, true, 270}, {13, 1, 1, true, 270},
    {15, 1, 1, true, 270},  {17, 1, 1, true, 270},  {19, 1, 1, true, 270}, {21, 1, 1, true, 270},
    {25, 1, 1, true, 270},  {31, 1, 1, true, 270},  {37, 1, 1, true, 270}, {45, 2, 2, true, 270},
    {53, 2, 2, true, 270},  {61, 2, 2, true, 270},  {71, 2, 2, true, 270}, {81, 2, 2, true, 270},
};

constexpr std::uint64_t kDay = 1000000000ULL;  // one date unit of a time stamp

// strnlen stops at the field's size, so a number that fills the whole field without a terminator
// is still read correctly.
std::string CommodityOf(const korvane::TContractEntry* contract) {
  if (!contract || !contract->Commodity) return {};
  const char* key = contract->Commodity->Core.CommodityNo;
  return std::string(key, strnlen(key, sizeof(contract->Commodity->Core.CommodityNo)));
}

// The session template's points for one date (ClientLink operations 40, 41):
// a point's time of day is its Start, its kind ('0' or '1') its Day and its
// minute offset from the day's first minute its Mark.
struct SessionPoint {
  korvane::TTimeSegment segment;
  // The extra number GetTimeSegment hands back beside the point; SessionLayout adds it to Mark
  // when it places the label.
  int extra;
};
// Empty without ClientLink or a commodity. Reading stops at the first null point, so the points
// kept are consecutive and their index still tells which pair they belong to.
std::vector<SessionPoint> SessionPoints(const korvane::TContractEntry* contract, std::uint32_t date) {
  std::vector<SessionPoint> points;
  korvane::IClientLink* link = Context().clientLink;
  const std::string commodity = CommodityOf(contract);
  if (!link || commodity.empty()) return points;
  const int count = link->GetTimeSegmentCount(commodity.c_str(), date);
  for (int i = 0; i < count && i < 64; ++i) {
    int extra = 0;
    const korvane::TTimeSegment* s = link->GetTimeSegment(commodity.c_str(), static_cast<std::int16_t>(i), date, &extra);
    if (!s) break;
    points.push_back({*s, extra});
  }
  return points;
}

// Both ends count as inside, and a pair with equal ends contains nothing. For 210000000 to
// 23000000, which crosses midnight, 13000000 (01:30) is inside because it is not after the close.
bool InPair(std::uint32_t open, std::uint32_t close, std::uint32_t tod) {
  if (close < open) return tod <= close || tod >= open;  // crosses midnight
  if (open < close) return open <= tod && tod <= close;
  return false;
}

}  // namespace

const BarWidthRow& BarWidthAt(int level) {
  if (level < 0) level = 0;
  if (level >= kZoomLevels) level = kZoomLevels - 1;
  return kBarWidths[level];
}

int RightGapPixels(int setting) {
  static constexpr int kGaps[9] = {5, 10, 20, 30, 50, 70, 100, 150, 200};
  return setting >= 0 && setting <= 8 ? kGaps[setting] : 50;
}

// Keeps the pointer, not a copy, so the entry must outlive its use here. With a null entry, or one
// without a commodity, the price fields keep their former values.
void BarAxis::SetContract(const korvane::TContractEntry* entry) {
  isSpread = false;
  contract = entry;
  if (!entry || !entry->Commodity) return;
  const korvane::TCommodityCore& core = entry->Commodity->Core;
  denominator = core.Denominator;
  tick = core.TickSize;
  precision = core.Precision;
  spreadPrecision = 0;
  spreadTick = tick;
}

const korvane::TContractEntry* SpreadContractOf(const korvane::TSpreadDefEntry& spread) {
  return spread.LegCount > 0 ? spread.Legs[0] : nullptr;
}

void BarAxis::SetSpreadContract(const char* id) {
  isSpread = true;
  // Cleared to the end and copied one short of the size, so the id stays terminated however long
  // the input is. A null id leaves it empty, which ZoomIn, ZoomOut and MakeKey take as nothing
  // bound.
  std::memset(spreadId, 0, sizeof(spreadId));
  if (id) std::strncpy(spreadId, id, sizeof(spreadId) - 1);
  korvane::TSpreadDefEntry spread{};
  // On failure the id is already set, so Code and MakeKey work with it while contract and the
  // price fields stay as they were.
  if (!PlateManager::Instance().GetSpreadInfo(spreadId, &spread)) return;
  contract = SpreadContractOf(spread);
  spreadPrecision = spread.Precision;
  spreadTick = spread.PriceTick;
  if (!contract || !contract->Commodity) return;
  const korvane::TCommodityCore& core = contract->Commodity->Core;
  denominator = core.Denominator;
  tick = core.TickSize;
  precision = core.Precision;
}

// The pointer leads into this axis or the contract entry, so it is good only until the binding
// changes.
const char* BarAxis::Code() const {
  if (isSpread) return spreadId;
  return contract ? contract->ContractNo : "";
}

void BarAxis::SetRightMargin(int pixels) {
  if (pixels < 0) {
    rightMargin = 0;
    return;
  }
  // Leaves room for two bars beside the gap: a plot of 800 with a gap of 50 and bars of 6 allows a
  // margin up to 738.
  const int limit = static_cast<int>(PlotWidth() - RightGap() - 2 * BarWidth());
  rightMargin = pixels < limit ? pixels : limit;
}

// Changes the level alone and answers whether it moved. Kind 'D' is refused because its bar width
// does not come from the zoom table.
bool BarAxis::ZoomIn() {
  if (kind == 'D' || (!contract && !isSpread) || (isSpread && !spreadId[0])) return false;
  if (zoomLevel >= kZoomLevels - 1) return false;
  ++zoomLevel;
  return true;
}

bool BarAxis::ZoomOut() {
  if (kind == 'D' || (!contract && !isSpread) || (isSpread && !spreadId[0])) return false;
  if (zoomLevel <= 0) return false;
  --zoomLevel;
  return true;
}

// For kind 'D' the width is a fraction: a band of 1200 pixels gives 5 for one day of 240 minutes
// and 2.5 for two. It is 0 when there are no minutes, which callers must test before dividing.
double BarAxis::BarWidth() const {
  if (kind != 'D') return BarWidthAt(zoomLevel).width;
  long total = 0;
  if (days >= 1) {
    for (int i = 0; i < days && i < 5; ++i) total += dayBarCounts[static_cast<std::size_t>(i)];
  } else if (days == 0) {
    total = BarCount();
  }
  if (total <= 0) return 0;
  return static_cast<double>(band[2] - band[0]) / static_cast<double>(total);
}

// Rounds up, so 3 bars of 2.5 pixels take 8.
int BarAxis::BarsToPixels(int n) const { return static_cast<int>(std::ceil(n * BarWidth())); }

// Kind 'D' rounds to the nearest bar and stops at the last one held, 'T' cuts down and stops at
// lastBar, and other kinds cut down without a limit. With bars of 2.5 pixels in kind 'D', 4 pixels
// make 1.6 and so 2 bars.
int BarAxis::PixelsToBars(int pixels) const {
  const double w = BarWidth();
  if (pixels <= 0 || w == 0) return 0;
  const double r = pixels / w;
  if (kind == 'D') {
    const double limit = BarCount() - 1;
    return static_cast<int>(std::round(r) < limit ? std::round(r) : limit);
  }
  if (kind == 'T') return static_cast<int>(r < lastBar ? r : lastBar);
  return static_cast<int>(r);
}

int BarAxis::RightGap() const { return RightGapPixels(QuoteSettings().Base.RightPixelValue); }

// At least 1, even when the band is narrower than a bar. A plot of 800 with a gap of 50, no margin
// and bars of 6 holds 125.
int BarAxis::VisibleCapacity() const {
  const int available = PlotWidth() - rightMargin - RightGap();
  const double w = BarWidth();
  if (w > 0 && available > w) return static_cast<int>(available / w);
  return 1;
}

int BarAxis::BarCount() const { return barStore ? barStore->GetCount() : 0; }

// Without a store the reference leads to a shared zeroed bar. The index is not checked here;
// FirstVisibleTime and LastVisibleTime test it first.
const korvane::CltHisQuoteData& BarAxis::BarAt(int index) const {
  static const korvane::CltHisQuoteData kNone{};
  return barStore ? barStore->GetAt(static_cast<unsigned>(index)) : kNone;
}

std::uint64_t BarAxis::FirstVisibleTime() const {
  return firstBar >= 0 && firstBar < BarCount() ? BarAt(firstBar).DateTimeStamp : 0;
}

std::uint64_t BarAxis::LastVisibleTime() const {
  return lastBar >= 0 && lastBar < BarCount() ? BarAt(lastBar).DateTimeStamp : 0;
}

// A binary search for the first bar at or after t, which needs the store in ascending time order.
// The result is relative to firstBar and so is negative for a bar left of the plot.
int BarAxis::TimeToIndex(std::uint64_t t, bool* inData, bool byTradingDay) const {
  bool ignored = false;
  if (!inData) inData = &ignored;
  *inData = false;
  if (!barStore) return 0;
  korvane::IClientLink* link = Context().clientLink;
  // The bars are compared by trade date in this mode, so t has to be turned into its trading day
  // as well.
  if (byTradingDay && link) t = link->GetTradingDay(Code(), t);
  const auto stamp = [&](int i) {
    const korvane::CltHisQuoteData& b = BarAt(i);
    return byTradingDay ? std::uint64_t(b.TradeDate) * kDay : b.DateTimeStamp;
  };
  const int n = BarCount();
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (stamp(mid) < t) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      // With equal stamps the search goes on to the left until the bar before is earlier, so the
      // first of the duplicates is found.
      if (mid <= 0 || stamp(mid - 1) < t) {
        *inData = true;
        return mid - firstBar;
      }
    }
  }
  // Reached when no bar is at or after t, so hi is n - 1, or -1 for an empty store.
  if (n == 0 || lastBar >= n || !link || !owner_) return hi - firstBar;
  const char periodKind = owner_->AxisPeriodKind();
  const korvane::CltHisQuoteData& newest = BarAt(lastBar);
  const std::uint64_t from = periodKind == 'D' ? std::uint64_t(newest.TradeDate) * kDay : newest.DateTimeStamp;
  const int periods = link->CountBars(Code(), periodKind, static_cast<std::uint32_t>(owner_->AxisPeriodValue()), from, t,
                                      owner_->AxisNatural());
  // With 100 bars, firstBar 40 and 3 periods counted, the answer is 99 + 3 - 40 = 62.
  return (n - 1) + periods - firstBar;
}

bool BarAxis::IsTradingTime(std::uint32_t timeOfDay) const {
  if (isSpread || !contract) return true;
  const std::vector<SessionPoint> points = SessionPoints(contract, tradeDates[0]);
  // Points are read two by two as start and end of a session; a last point without a partner is
  // left out.
  for (std::size_t k = 0; k + 1 < points.size(); k += 2)
    if (InPair(points[k].segment.Start, points[k + 1].segment.Start, timeOfDay)) return true;
  return false;
}

// Wider than the isSpread field: a contract bound by SetContract also counts when its commodity
// has one of these types.
bool BarAxis::IsSpread() const {
  if (isSpread) return true;
  if (!contract || !contract->Commodity) return false;
  const char type = contract->Commodity->Core.CommodityType;
  return type == 'm' || type == 's' || type == 'y';
}

// An empty store makes either layout return early, leaving the former bars and labels in place.
void BarAxis::Relayout(bool followNewest) {
  if (!barStore) return;
  if (kind == 'D')
    SessionLayout(followNewest);
  else
    BarLayout(followNewest);
  lowBar = highBar = lastBar;
}

void BarAxis::BarLayout(bool followNewest) {
  const int n = BarCount();
  if (n == 0) return;
  timeLabels.fill(AxisLabel{});
  const int w = BarWidthAt(zoomLevel).width;
  const int plot = PlotWidth();
  // Never less than one bar width, so at least the newest bar is laid out however narrow the plot.
  const int available = w < plot - rightMargin - RightGap() ? plot - (RightGap() + rightMargin) : w;
  // With 500 bars of 6 pixels and 750 pixels available, 125 fit and firstBar is 375.
  firstBar = n < available / w ? 0 : n - available / w;
  lastBar = n - 1;
  // Starts at the limit so that the newest bar gets a label at once. After that more than 240
  // pixels must pass: with bars of 6, every 41st bar is labelled.
  int distance = 240;
  std::size_t next = 0;
  for (int i = lastBar; i >= firstBar && next < timeLabels.size(); --i) {
    distance += w;
    if (distance <= 240) continue;
    AxisLabel& label = timeLabels[next++];
    label.shown = 1;
    label.dashedLine = 1;
    label.pos = w / 2 + (i - firstBar) * w + 1;
    label.time = BarAt(i).DateTimeStamp;
    distance = 0;
  }
  if (followNewest) cursorBar = lastBar;
}

void BarAxis::SessionLayout(bool followNewest) {
  const int n = BarCount();
  if (n == 0) return;
  // The axis spans every minute held, laid out by session; what is drawn
  // ends at the last minute with data.
  firstBar = 0;
  // A lastMinute outside the store, -1 included, shows everything held.
  lastBar = lastMinute >= 0 && lastMinute < n ? lastMinute : n - 1;
  timeLabels.fill(AxisLabel{});
  if (!contract) return;
  const int plot = PlotWidth();
  if (days >= 2) {
    const int used = days < 5 ? days : 5;
    long total = 0;
    for (int k = 0; k < used; ++k) total += dayBarCounts[static_cast<std::size_t>(k)];
    long offset = 0;
    // Oldest day first: label 0 takes the oldest of the dates used.
    for (int k = 0; k < used && total != 0 && k <= 15; ++k) {
      // Dates and counts are stored newest first, so the index runs backwards while offset grows
      // to the right.
      const int day = used - 1 - k;
      AxisLabel& label = timeLabels[static_cast<std::size_t>(k)];
      label.shown = 1;
      label.solidLine = 1;
      // Multiplied before dividing to keep the fraction: two days of 240 minutes on a plot of 960
      // start at 0 and 480.
      label.pos = static_cast<std::int32_t>(offset * plot / total);
      // Drops the year, which makes TimeLabelText print month and day alone.
      label.time = std::uint64_t(tradeDates[static_cast<std::size_t>(day)] % 10000) * kDay;
      offset += dayBarCounts[static_cast<std::size_t>(day)];
    }
  } else {
    const std::vector<SessionPoint> points = SessionPoints(contract, tradeDates[0]);
    const int count = static_cast<int>(points.size());
    bool insideOpen = false;
    const std::uint32_t firstTod = static_cast<std::uint32_t>(BarAt(firstBar).DateTimeStamp % kDay);
    const auto openPair = [&](int i) {
      return i + 1 < count && points[static_cast<std::size_t>(i)].segment.Day == '0' &&
             (points[static_cast<std::size_t>(i + 1)].segment.Day == '0' ||
              points[static_cast<std::size_t>(i + 1)].segment.Day == '1');
    };
    // Finds out whether the first bar falls within a pair that openPair accepts; this decides
    // which pairs the loop below leaves out.
    if (days == 0)
      for (int i = 0; i + 1 < count; ++i)
        if (openPair(i) && InPair(points[static_cast<std::size_t>(i)].segment.Start,
                                  points[static_cast<std::size_t>(i + 1)].segment.Start, firstTod))
          insideOpen = true;
    int skipped = 0;
    std::size_t next = 0;
    for (int i = 0; i < count && i < 16 && next < timeLabels.size(); ++i) {
      const SessionPoint& a = points[static_cast<std::size_t>(i)];
      const SessionPoint* b = i + 1 < count ? &points[static_cast<std::size_t>(i + 1)] : nullptr;
      bool merge = true;
      if (days == 0) {
        const bool skipPair = insideOpen ? (b && i % 2 == 0 && a.segment.Day == '1' && b->segment.Day == '1')
                                         : openPair(i);
        if (skipPair) {
          // The minutes of a pair left out are taken off the positions that follow, closing the
          // gap. The extra step of i passes over its second point.
          skipped += b->segment.Mark + b->extra;
          ++i;
          continue;
        }
        if (insideOpen) {
          merge = false;
          if (!b) break;
        }
      }
      AxisLabel& label = timeLabels[next++];
      label.shown = 1;
      label.dashedLine = (i == 0 || i == count - 1) ? 0 : 1;
      // Mark 120 of 240 minutes on a plot of 960 lands at 480, with nothing skipped and no extra.
      label.pos = static_cast<std::int32_t>((a.segment.Mark - skipped + a.extra) * plot / n);
      label.time = a.segment.Start;
      // A session's end and the next one's start lie on the same minute of the axis, so they share
      // one label instead of being written over each other.
      if (merge && b && b->segment.Mark == a.segment.Mark) {
        label.time2 = b->segment.Start;
        ++i;
      }
    }
  }
  if (followNewest) cursorBar = lastBar;
}

// A spread without an id gives no key even if a contract is bound. Code "X1", period 5 and kind
// 'M' give "X1_5_M".
bool BarAxis::MakeKey(char* out, std::size_t size, int periodValue, char periodKind) const {
  if (!out || size == 0) return false;
  const char* code = nullptr;
  if (isSpread && spreadId[0])
    code = spreadId;
  else if (!isSpread && contract)
    code = contract->ContractNo;
  if (!code) return false;
  std::snprintf(out, size, "%.100s_%d_%c", code, periodValue, periodKind);
  return true;
}

}  // namespace quoteboard
