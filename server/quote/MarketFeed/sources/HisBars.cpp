#include "HisBars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace marketfeed {

using korvane::CltHisQuoteData;
using korvane::TQuoteSnapshot;
using korvane::TTimeSlot;
using korvane::TTimeTemplate;

namespace {

// Days since 1970-01-01 of a civil date, and back.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::uint32_t CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = y + (m <= 2);
  if (year < 0 || year > 9999) return 0;
  return static_cast<std::uint32_t>(year * 10000 + m * 100 + d);
}

std::int64_t DaysOf(std::uint32_t date) {
  return DaysFromCivil(static_cast<int>(date / 10000), date / 100 % 100, date % 100);
}

bool IsWeekend(std::uint32_t date) {
  const int wd = WeekdayOf(date);
  return wd == 0 || wd == 6;
}

std::uint32_t DateOf(std::uint64_t dateTime) { return static_cast<std::uint32_t>(dateTime / kDateScale); }
std::uint32_t TimeOf(std::uint64_t dateTime) { return static_cast<std::uint32_t>(dateTime % kDateScale); }

// Seconds of a time of day HHMMSSmmm, and back (milliseconds kept apart).
std::uint32_t SecondsOf(std::uint32_t tod) {
  return tod / 10000000 * 3600 + tod / 100000 % 100 * 60 + tod / 1000 % 100;
}
std::uint32_t TimeOfSeconds(std::uint32_t seconds, std::uint32_t ms) {
  seconds %= 86400;
  return (seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60) * 1000 + ms;
}

double Mid(double bid, double ask) { return (bid + ask) * 0.5; }
// By value: the bar record is packed, its fields may not be bound to
// references.
double Larger(double a, double b) { return a < b ? b : a; }
double Smaller(double a, double b) { return b < a ? b : a; }

// The nearer side of a trade at p: outer when it lies nearer the ask.
void NearerSide(CltHisQuoteData& tick, double p, double bid, double ask, std::uint64_t q) {
  if (std::fabs(bid - p) > std::fabs(ask - p)) TickView::SetOuter(tick, TickView::Outer(tick) + q);
  else TickView::SetInner(tick, TickView::Inner(tick) + q);
}

void Split(CltHisQuoteData& tick, std::uint64_t q) {
  TickView::SetOuter(tick, TickView::Outer(tick) + q / 2);
  TickView::SetInner(tick, TickView::Inner(tick) + (q - q / 2));
}

template <typename T>
T Get(const CltHisQuoteData& r, int at) {
  T v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&r) + at, sizeof v);
  return v;
}
template <typename T>
void Put(CltHisQuoteData& r, int at, T v) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + at, &v, sizeof v);
}

}  // namespace

// ---- Calendar ----

bool IsValidDate(std::uint32_t date) {
  const std::uint32_t y = date / 10000, m = date / 100 % 100, d = date % 100;
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

int WeekdayOf(std::uint32_t date) {
  if (!IsValidDate(date)) return -1;
  const std::int64_t days = DaysOf(date);
  return static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

std::uint32_t ShiftDate(std::uint32_t date, int n) {
  if (!IsValidDate(date)) return date;
  return CivilFromDays(DaysOf(date) + n);
}

std::uint32_t TradeDateOf(std::uint64_t dateTime, char day) {
  std::uint32_t date = DateOf(dateTime);
  if (!IsValidDate(date)) return date;
  if (day == '0') {
    do date = ShiftDate(date, 1);
    while (IsWeekend(date));
  } else if (day == '2') {
    do date = ShiftDate(date, -1);
    while (IsWeekend(date));
  } else {
    while (IsWeekend(date)) date = ShiftDate(date, 1);
  }
  return date;
}

std::uint64_t AddDays(std::uint64_t dateTime, int n, bool skipWeekend) {
  std::uint32_t date = DateOf(dateTime);
  if (!IsValidDate(date)) return dateTime;
  date = ShiftDate(date, n);
  while (skipWeekend && n != 0 && IsWeekend(date)) date = ShiftDate(date, n);
  return date * kDateScale + TimeOf(dateTime);
}

std::uint64_t MinusOneSecond(std::uint64_t dateTime) {
  std::uint32_t date = DateOf(dateTime);
  std::uint32_t seconds = SecondsOf(TimeOf(dateTime));
  if (seconds == 0) {
    date = ShiftDate(date, -1);
    seconds = 86400;
  }
  return date * kDateScale + TimeOfSeconds(seconds - 1, 0);
}

int WeekdayIndex(std::uint32_t date) {
  const int wd = WeekdayOf(date);
  if (wd < 0) return -1;
  const int yd = static_cast<int>(DaysOf(date) - DaysOf(date / 10000 * 10000 + 101));
  return yd - 2 * (yd / 7) - (yd % 7 >= (wd + 1) % 7 ? 1 : 0) - (yd % 7 >= wd ? 1 : 0);
}

int WeekNumber(std::uint32_t date) {
  if (!IsValidDate(date)) return -1;
  std::tm tm{};
  tm.tm_year = static_cast<int>(date / 10000) - 1900;
  tm.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  tm.tm_mday = static_cast<int>(date % 100);
  tm.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&tm);
  if (midnight == static_cast<std::time_t>(-1)) return -1;
  return static_cast<int>((static_cast<long long>(midnight) - 946828800LL) / 604800);
}

// ---- Tick column ----

std::uint32_t TickView::LastQty(const CltHisQuoteData& r) { return Get<std::uint32_t>(r, 40); }
void TickView::SetLastQty(CltHisQuoteData& r, std::uint32_t v) { Put(r, 40, v); }
std::int32_t TickView::PositionChg(const CltHisQuoteData& r) { return Get<std::int32_t>(r, 44); }
void TickView::SetPositionChg(CltHisQuoteData& r, std::int32_t v) { Put(r, 44, v); }
std::uint64_t TickView::BuyQty(const CltHisQuoteData& r) { return Get<std::uint64_t>(r, 64); }
void TickView::SetBuyQty(CltHisQuoteData& r, std::uint64_t v) { Put(r, 64, v); }
std::uint64_t TickView::SellQty(const CltHisQuoteData& r) { return Get<std::uint64_t>(r, 72); }
void TickView::SetSellQty(CltHisQuoteData& r, std::uint64_t v) { Put(r, 72, v); }
std::uint64_t TickView::Inner(const CltHisQuoteData& r) { return Get<std::uint64_t>(r, 80); }
void TickView::SetInner(CltHisQuoteData& r, std::uint64_t v) { Put(r, 80, v); }
std::uint64_t TickView::Outer(const CltHisQuoteData& r) { return Get<std::uint64_t>(r, 88); }
void TickView::SetOuter(CltHisQuoteData& r, std::uint64_t v) { Put(r, 88, v); }

// ---- Entries ----

THisSeries* TKLineEntry::Series(char kind) {
  switch (kind) {
    case 'T': return &ticks;
    case 'D': return &days;
    case 'M': return &minutes;
    case 'B': return &auctions;
    default: return nullptr;
  }
}

bool SnapshotPrice(const TQuoteSnapshot& s, int field, double* out) {
  if (field < 0 || field >= korvane::kQuoteFieldCount || s.Fields[field].Set != 1) return false;
  std::memcpy(out, s.Fields[field].Value, 8);
  return true;
}

bool SnapshotQty(const TQuoteSnapshot& s, int field, std::uint64_t* out) {
  if (field < 0 || field >= korvane::kQuoteFieldCount || s.Fields[field].Set != 1) return false;
  std::memcpy(out, s.Fields[field].Value, 8);
  return true;
}

// ---- Minute buckets ----

const TTimeSlot* FindMinuteBucket(std::uint64_t dateTime, const TTimeTemplate* tmpl, int* placement) {
  if (tmpl == nullptr) return nullptr;
  const std::uint32_t tod = TimeOf(dateTime);
  int m = static_cast<int>(tod / 10000000 * 60 + tod / 100000 % 100);
  auto at = [&](int minute) -> const TTimeSlot* {
    const std::uint16_t i = tmpl->MinuteOfDay[minute];
    return i == korvane::kNoMinuteSlot || i >= tmpl->MinuteCount ? nullptr : &tmpl->Minutes[i];
  };
  if (m >= 1440) return nullptr;
  if (const TTimeSlot* b = at(m)) return b;
  if (const TTimeSlot* b = at(m == 0 ? 1439 : m - 1)) {
    *placement = 1;
    return b;
  }
  for (int i = 0; i < 5; ++i) {
    m = m == 1439 ? 0 : m + 1;
    if (const TTimeSlot* b = at(m)) {
      *placement = -1;
      return b;
    }
  }
  return nullptr;
}

std::uint32_t TradingDateAt(const TTimeTemplate* tmpl, std::uint64_t dateTime) {
  int placement = 0;
  const TTimeSlot* slot = FindMinuteBucket(dateTime, tmpl, &placement);
  return slot == nullptr ? DateOf(dateTime) : TradeDateOf(dateTime, slot->DayFlag);
}

// ---- Live updates ----

void UpdateTickSeries(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const TQuoteSnapshot& s,
                      const TTimeSlot& bucket, std::int64_t klineMax) {
  THisSeries& series = e.ticks;
  if (series.Waiting()) return;
  const std::uint32_t tradeDate = TradeDateOf(t, bucket.DayFlag);
  const CltHisQuoteData* last = series.bars.empty() ? nullptr : &series.bars.back();
  if (last != nullptr && t < last->DateTimeStamp) return;
  const bool sameDate = last != nullptr && last->TradeDate == tradeDate;
  const bool restart = e.IsHkex() && last != nullptr && t - last->DateTimeStamp > 10000000;
  if (!restart && sameDate && volume <= last->TotalQty) return;

  CltHisQuoteData tick{};
  if (sameDate) tick = *last;
  tick.TradeDate = tradeDate;
  tick.Index = sameDate ? tick.Index + 1 : 1;
  tick.DateTimeStamp = t;
  tick.TotalQty = volume;
  std::uint64_t q = 0;
  double v = 0;
  if (SnapshotQty(s, korvane::kFieldPositionQty, &q)) tick.PositionQty = q;
  if (SnapshotPrice(s, korvane::kFieldLast, &v)) tick.Close = v;
  if (SnapshotPrice(s, korvane::kFieldBidPrice, &v)) tick.Open = v;
  if (SnapshotQty(s, korvane::kFieldBidQty, &q)) TickView::SetBuyQty(tick, q);
  if (SnapshotPrice(s, korvane::kFieldAskPrice, &v)) tick.High = v;
  if (SnapshotQty(s, korvane::kFieldAskQty, &q)) TickView::SetSellQty(tick, q);

  const double p = tick.Close;
  double bid = 0, ask = 0;
  SnapshotPrice(s, kFieldPrevBestBid, &bid);
  SnapshotPrice(s, kFieldPrevBestAsk, &ask);
  const bool atMid = (bid == 0 && ask == 0) || std::fabs(p - Mid(bid, ask)) < 1e-7;

  if (!sameDate || volume <= last->TotalQty) {
    TickView::SetLastQty(tick, static_cast<std::uint32_t>(volume));
    if (atMid) Split(tick, volume);
    else NearerSide(tick, p, bid, ask, volume);
    std::uint64_t pre = 0;
    if (SnapshotQty(s, korvane::kFieldPrePositionQty, &pre))
      TickView::SetPositionChg(tick, static_cast<std::int32_t>(tick.PositionQty - pre));
  } else {
    const std::uint32_t change = static_cast<std::uint32_t>(volume - last->TotalQty);
    TickView::SetLastQty(tick, change);
    TickView::SetPositionChg(tick, static_cast<std::int32_t>(tick.PositionQty - last->PositionQty));
    if (atMid) {
      const double reference = std::fabs(last->Close - p) < 1e-7 ? series.previousPrice : last->Close;
      if (reference == 0) Split(tick, change);
      else if (p > reference) TickView::SetOuter(tick, TickView::Outer(tick) + change);
      else TickView::SetInner(tick, TickView::Inner(tick) + change);
    } else {
      NearerSide(tick, p, bid, ask, change);
    }
    if (std::fabs(p - last->Close) > 1e-7) series.previousPrice = last->Close;
  }
  series.bars.push_back(tick);
  if (klineMax > 0 && static_cast<std::int64_t>(series.bars.size()) > klineMax) series.bars.pop_front();
}

bool UpdateAuctionBar(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const TQuoteSnapshot& s,
                      const TTimeSlot& bucket) {
  THisSeries& series = e.auctions;
  if (series.Waiting()) return false;
  const std::uint32_t tradeDate = TradeDateOf(t, bucket.DayFlag);
  const std::uint64_t barTime = DateOf(t) * kDateScale + bucket.Begin;
  CltHisQuoteData* newest = series.bars.empty() ? nullptr : &series.bars.back();
  if (newest != nullptr && barTime < newest->DateTimeStamp) return false;
  std::uint64_t base = 0;
  if (e.key.compare(0, 3, "ZCE") != 0 && !e.minutes.bars.empty()) {
    if (barTime < e.minutes.bars.back().DateTimeStamp) return false;
    base = e.minutes.bars.back().TotalQty;
  }
  double p = 0;
  const bool priced = SnapshotPrice(s, korvane::kFieldLast, &p);
  std::uint64_t position = 0;
  const bool positioned = SnapshotQty(s, korvane::kFieldPositionQty, &position);
  if (newest != nullptr && newest->Index == bucket.Index && newest->TradeDate == tradeDate) {
    if (volume > newest->TotalQty) {
      newest->Qty += volume - newest->TotalQty;
      newest->TotalQty = volume;
    }
    if (priced) newest->Close = newest->High = newest->Low = newest->Average = p;
    if (positioned) newest->PositionQty = position;
    return true;
  }
  CltHisQuoteData bar{};
  bar.Index = bucket.Index;
  bar.TradeDate = tradeDate;
  bar.DateTimeStamp = barTime;
  bar.TotalQty = bar.Qty = volume;
  if (newest != nullptr && newest->TradeDate == tradeDate) {
    if (volume < base) return false;
    bar.Qty = volume - base;
  }
  if (priced) bar.Open = bar.High = bar.Low = bar.Close = bar.Average = p;
  if (positioned) bar.PositionQty = position;
  series.bars.push_back(bar);
  return true;
}

void UpdateMinuteBar(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const TQuoteSnapshot& s,
                     const TTimeSlot& bucket) {
  THisSeries& series = e.minutes;
  if (series.Waiting()) return;
  const std::uint32_t tradeDate = TradeDateOf(t, bucket.DayFlag);
  const std::uint64_t barTime = bucket.End == 0 || bucket.End >= 240000000
                                    ? AddDays(DateOf(t) * kDateScale, 1, false)
                                    : DateOf(t) * kDateScale + bucket.End;
  CltHisQuoteData* newest = series.bars.empty() ? nullptr : &series.bars.back();
  if (newest != nullptr && barTime < newest->DateTimeStamp) return;
  double p = 0;
  const bool priced = SnapshotPrice(s, korvane::kFieldLast, &p);
  std::uint64_t position = 0;
  const bool positioned = SnapshotQty(s, korvane::kFieldPositionQty, &position);

  if (newest != nullptr && newest->Index == bucket.Index && newest->TradeDate == tradeDate) {
    const std::uint64_t oldQty = newest->Qty;
    if (volume > newest->TotalQty) {
      newest->Qty += volume - newest->TotalQty;
      newest->TotalQty = volume;
    }
    if (priced && (p > 0 || e.key.find('-') != std::string::npos)) {
      newest->High = Larger(newest->High, p);
      newest->Low = Smaller(newest->Low, p);
      newest->Close = p;
    }
    if (positioned) newest->PositionQty = position;
    if (newest->Qty > oldQty)
      newest->Average = (newest->Average * static_cast<double>(oldQty) +
                         newest->Close * static_cast<double>(newest->Qty - oldQty)) /
                        static_cast<double>(newest->Qty);
    return;
  }
  CltHisQuoteData bar{};
  bar.Index = bucket.Index;
  bar.TradeDate = tradeDate;
  bar.DateTimeStamp = barTime;
  bar.TotalQty = bar.Qty = volume;
  if (newest != nullptr && newest->TradeDate == tradeDate) {
    if (volume == newest->TotalQty) return;
    if (volume < newest->TotalQty) {
      if (!(e.IsHkex() && t - newest->DateTimeStamp > 10000000)) return;
    } else {
      bar.Qty = volume - newest->TotalQty;
    }
  }
  if (priced) {
    bar.Open = bar.High = bar.Low = bar.Close = p;
    double opening = 0;
    if (bucket.Index == 0 && SnapshotPrice(s, korvane::kFieldOpen, &opening) && opening != 0)
      bar.Open = bar.High = bar.Low = opening;
  }
  if (positioned) bar.PositionQty = position;
  bar.Average = newest != nullptr && priced ? p : 0;
  series.bars.push_back(bar);
}

void UpdateDayBar(TKLineEntry& e, std::uint64_t volume, std::uint64_t t, const TQuoteSnapshot& s,
                  const TTimeSlot& bucket, bool merge) {
  THisSeries& series = e.days;
  if (series.Waiting()) return;
  const std::uint32_t tradeDate = TradeDateOf(t, bucket.DayFlag);
  CltHisQuoteData* last = series.bars.empty() ? nullptr : &series.bars.back();
  if (last != nullptr && tradeDate < last->TradeDate) return;
  bool appended = false;
  if (last != nullptr && tradeDate == last->TradeDate) {
    if (volume == last->TotalQty) return;
    if (volume < last->TotalQty && !(e.IsHkex() && t - last->DateTimeStamp > 10000000)) return;
  } else {
    CltHisQuoteData bar{};
    bar.TradeDate = tradeDate;
    bar.DateTimeStamp = tradeDate * kDateScale;
    series.bars.push_back(bar);
    last = &series.bars.back();
    appended = true;
  }
  last->TotalQty = last->Qty = volume;
  std::uint64_t q = 0;
  double v = 0;
  if (SnapshotQty(s, korvane::kFieldPositionQty, &q)) last->PositionQty = q;
  if (SnapshotPrice(s, korvane::kFieldHigh, &v)) last->High = v;
  if (SnapshotPrice(s, korvane::kFieldLow, &v)) last->Low = v;
  if (SnapshotPrice(s, korvane::kFieldOpen, &v)) last->Open = v;
  if (SnapshotPrice(s, korvane::kFieldLast, &v)) last->Close = v;
  if (SnapshotPrice(s, korvane::kFieldAveragePrice, &v)) last->Average = v;
  if (SnapshotPrice(s, korvane::kFieldSettlePrice, &v)) last->Average = v;
  if (!merge) return;
  if (appended) {
    last->Open = last->High = last->Low = last->Close;
  } else {
    last->High = Larger(last->High, last->Close);
    if (last->Low != 0) last->Low = Smaller(last->Low, last->Close);
  }
}

// ---- Price transformation ----

void TransformBars(CltHisQuoteData* bars, std::size_t n, double factor, char mark) {
  if (bars == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) {
    CltHisQuoteData& b = bars[i];
    double prices[5] = {b.Close, b.Open, b.High, b.Low, b.Average};
    for (double& p : prices) {
      p *= factor;
      if (mark == '-') p = -p;
      else if (mark == '/') p = p == 0 ? 0 : 1 / p;
    }
    b.Close = prices[0];
    b.Open = prices[1];
    b.Average = prices[4];
    const bool swap = mark == '-' || mark == '/';
    b.High = swap ? prices[3] : prices[2];
    b.Low = swap ? prices[2] : prices[3];
  }
}

// ---- Aggregation ----

namespace {

std::uint32_t CloseTime(const TTimeSlot& close) { return close.End != 0 ? close.End : close.Begin; }

}  // namespace

bool SkipWeekendAt(const TTimeTemplate& t, std::uint32_t end) {
  for (int pair = 0; pair + 1 < t.SessionPointCount && pair + 1 < 16; pair += 2) {
    const std::uint32_t open = t.Sessions[pair].Begin;
    const std::uint32_t close = CloseTime(t.Sessions[pair + 1]);
    if (open <= end && end <= close) return true;
    if (close < open && end < close) return false;
  }
  return true;
}

namespace {

struct Walk {
  const TTimeTemplate* tmpl;
  char kind;
  std::int32_t slice;
  bool calendar;
  const std::string& key;
  const TemplateForDate& templateForDate;
  const TTimeTemplate* inUse;
  std::uint32_t switchDate = 0;
  bool switched = false;
};

// The 'M' group of a record (slice >= 2): key, and the bar's index and
// date-time when it opens a bar.
std::uint64_t MinuteGroup(Walk& w, const CltHisQuoteData& r, std::uint32_t* index, std::uint64_t* dateTime) {
  const std::uint32_t n = static_cast<std::uint32_t>(w.slice);
  const std::uint64_t key = r.TradeDate * kDateScale + r.Index / n;
  if (index == nullptr) return key;
  const TTimeTemplate* t = w.inUse;
  if ((!w.switched || r.TradeDate != w.switchDate) && w.templateForDate &&
      (t == nullptr || r.Index >= t->MinuteCount || TimeOf(r.DateTimeStamp) != t->Minutes[r.Index].End)) {
    const TTimeTemplate* found = t;
    if (w.templateForDate(w.key, r.TradeDate, &found) && found != nullptr) {
      w.inUse = t = found;
      w.switchDate = r.TradeDate;
      w.switched = true;
    }
  }
  if (t == nullptr || t->MinuteCount == 0) {
    *index = r.Index;
    *dateTime = r.DateTimeStamp;
    return key;
  }
  const std::uint32_t last = std::min<std::uint32_t>(n * (r.Index / n + 1), t->MinuteCount) - 1;
  const std::uint32_t end = t->Minutes[last].End;
  *index = last;
  const std::uint32_t tod = TimeOf(r.DateTimeStamp);
  if (tod == end) {
    *dateTime = r.DateTimeStamp;
  } else {
    *dateTime = DateOf(r.DateTimeStamp) * kDateScale + end;
    if (end < tod) *dateTime = AddDays(*dateTime, 1, SkipWeekendAt(*t, end));
  }
  return key;
}

// The 'D' group of a record: key, and the bar's index and date-time.
std::uint64_t DayGroup(const Walk& w, const CltHisQuoteData& r, std::uint32_t* index, std::uint64_t* dateTime) {
  const std::uint32_t td = r.TradeDate;
  const std::uint32_t year = td / 10000;
  std::uint64_t key;
  std::uint32_t idx;
  std::uint64_t dt = r.DateTimeStamp;
  const std::int32_t n = w.slice;
  if (n == 1) {
    key = td;
    idx = static_cast<std::uint32_t>(WeekdayIndex(td));
  } else if (n == 7 && w.calendar) {
    const int week = WeekNumber(td);
    key = static_cast<std::uint64_t>(static_cast<std::int64_t>(week));
    idx = static_cast<std::uint32_t>(week);
  } else if (n == 30 && w.calendar) {
    key = td / 100;
    idx = td / 100 % 100 - 1;
    dt = static_cast<std::uint64_t>(td / 100) * 100000000000ull;
  } else if (n == 365 && w.calendar) {
    key = year;
    idx = year;
    dt = static_cast<std::uint64_t>(year) * 10000000000000ull;
  } else {
    const int wi = WeekdayIndex(td);
    key = static_cast<std::uint64_t>(year) * 10000 + static_cast<std::uint64_t>(static_cast<std::int64_t>(wi / n));
    idx = static_cast<std::uint32_t>(n * (wi / n + 1) - 1);
  }
  if (index != nullptr) *index = idx;
  if (dateTime != nullptr) *dateTime = dt;
  return key;
}

// The tick slice of a record (slice >= 1), or false when passed over.
bool TickGroup(const Walk& w, const CltHisQuoteData& r, std::uint64_t* key, std::uint64_t* dateTime) {
  const std::uint32_t tod = TimeOf(r.DateTimeStamp);
  if (tod / 10000000 * 60 + tod / 100000 % 100 >= 1440) return false;
  int placement = 0;
  const TTimeSlot* b = FindMinuteBucket(r.DateTimeStamp, w.tmpl, &placement);
  if (b == nullptr) return false;
  const std::uint64_t calendar = DateOf(r.DateTimeStamp) * kDateScale;
  std::uint64_t t = r.DateTimeStamp;
  if (placement == 1) t = MinusOneSecond(calendar + (b->End >= 240000000 ? 0 : b->End));
  else if (placement == -1) t = calendar + b->Begin;
  const std::uint64_t n = static_cast<std::uint64_t>(w.slice);
  const std::uint64_t s = static_cast<std::uint64_t>(b->Index) * 60 + TimeOf(t) / 1000 % 100;
  *key = s + n - s % n;
  const std::uint64_t j = *key / 60, rest = *key % 60;
  const TTimeTemplate& tm = *w.tmpl;
  std::uint32_t at;
  if (j < tm.MinuteCount && rest != 0) {
    const TTimeSlot& m = tm.Minutes[j];
    at = TimeOfSeconds(SecondsOf(m.Begin) + static_cast<std::uint32_t>(rest), m.Begin % 1000);
  } else if (j < tm.MinuteCount) {
    at = tm.Minutes[j - 1].End;
  } else {
    at = tm.Minutes[tm.MinuteCount - 1].End;
  }
  if (at >= 240000000) at = 0;
  *dateTime = DateOf(t) * kDateScale + at;
  if (TimeOf(t) > at && b->Index + 1u < tm.MinuteCount) *dateTime = AddDays(*dateTime, 1, false);
  return true;
}

void MergeBar(char kind, CltHisQuoteData& bar, const CltHisQuoteData& r) {
  if (kind == 'T') {
    const std::uint64_t old = bar.Qty;
    const std::uint32_t q = TickView::LastQty(r);
    bar.Qty = old + q;
    if (bar.Qty != 0)
      bar.Average = (static_cast<double>(q) * r.Close + static_cast<double>(old) * bar.Average) /
                    static_cast<double>(bar.Qty);
    bar.Open = r.Close;
    bar.High = Larger(bar.High, r.Close);
    bar.Low = Smaller(bar.Low, r.Close);
    return;
  }
  const std::uint64_t sum = bar.Qty + r.Qty;
  if (sum != 0)
    bar.Average = (static_cast<double>(r.Qty) * r.Average + static_cast<double>(bar.Qty) * bar.Average) /
                  static_cast<double>(sum);
  bar.Qty = sum;
  bar.Open = r.Open;
  bar.High = Larger(bar.High, r.High);
  bar.Low = Smaller(bar.Low, r.Low);
}

}  // namespace

std::int32_t AggregateBars(const TTimeTemplate* tmpl, const std::deque<CltHisQuoteData>& series, std::size_t n,
                           char kind, std::int32_t slice, std::int32_t skip, std::uint64_t oldest,
                           std::uint64_t newest, CltHisQuoteData* out, std::int32_t max, const std::string& key,
                           bool calendar, const TemplateForDate& templateForDate) {
  if ((kind == 'D' || kind == 'M') && slice == 0) slice = 1;
  if ((kind != 'D' && kind != 'M' && kind != 'T') || n == 0 || max < 1 || out == nullptr || slice < 0) return 0;
  if (kind == 'T' && slice >= 1 && (tmpl == nullptr || tmpl->MinuteCount == 0)) return 0;
  n = std::min(n, series.size());
  Walk w{tmpl, kind, slice, calendar, key, templateForDate, tmpl};

  std::int32_t count = 0, skipped = 0;
  CltHisQuoteData bar{};
  bool open = false;
  std::uint64_t barKey = 0;
  // Ends a bar; false when the walk ends.
  auto finish = [&]() -> bool {
    const bool hadRecord = open;
    open = false;
    barKey = 0;
    if (!hadRecord) return true;
    if (oldest == 0 && newest == 0 && skipped < skip) {
      ++skipped;
      return true;
    }
    if (newest != 0 && bar.DateTimeStamp > newest) return true;
    if (oldest != 0 && bar.DateTimeStamp < oldest) return false;
    out[count++] = bar;
    return count < max;
  };

  std::size_t i = n;
  while (i > 0) {
    const CltHisQuoteData& r = series[i - 1];
    std::uint64_t k = 0, dt = r.DateTimeStamp;
    std::uint32_t index = r.Index;
    if (kind == 'D') {
      k = DayGroup(w, r, &index, &dt);
    } else if (kind == 'M') {
      if (slice == 1) k = r.TradeDate * kDateScale + r.Index;
      else k = open ? MinuteGroup(w, r, nullptr, nullptr) : MinuteGroup(w, r, &index, &dt);
    } else if (slice == 0) {
      k = DateOf(r.DateTimeStamp) * kDateScale + r.Index;
    } else if (!TickGroup(w, r, &k, &dt)) {
      --i;  // outside trading time: passed over
      continue;
    } else {
      index = static_cast<std::uint32_t>(k);
    }
    if (open && k == barKey) {
      MergeBar(kind, bar, r);
      --i;
      continue;
    }
    if (!open) {
      bar = r;
      bar.Index = index;
      bar.DateTimeStamp = dt;
      if (kind == 'T' && slice >= 1) {
        bar.Open = bar.High = bar.Low = bar.Average = r.Close;
        bar.Qty = TickView::LastQty(r);
      }
      open = true;
      barKey = k;
      --i;
      continue;
    }
    if (!finish()) return count;
  }
  finish();
  return count;
}

std::int32_t MergeAuctionBars(const TTimeTemplate* tmpl, const std::deque<CltHisQuoteData>& minutes,
                              const std::deque<CltHisQuoteData>& auctions, std::int32_t skip, std::uint64_t lower,
                              std::uint64_t upper, CltHisQuoteData* out, std::int32_t max) {
  if (out == nullptr || max < 1) return 0;
  auto restamped = [&](const CltHisQuoteData& b) {
    CltHisQuoteData r = b;
    if (tmpl != nullptr && b.Index < tmpl->MinuteCount)
      r.DateTimeStamp = DateOf(b.DateTimeStamp) * kDateScale + tmpl->Minutes[b.Index].Begin;
    return r;
  };
  std::size_t im = minutes.size(), ib = auctions.size();
  std::int32_t count = 0, skipped = 0;
  while (count < max && (im > 0 || ib > 0)) {
    CltHisQuoteData bar;
    if (im == 0) {
      bar = restamped(auctions[--ib]);
    } else if (ib == 0) {
      bar = minutes[--im];
    } else {
      const CltHisQuoteData auction = restamped(auctions[ib - 1]);
      if (minutes[im - 1].DateTimeStamp < auction.DateTimeStamp) {
        bar = auction;
        --ib;
      } else {
        bar = minutes[--im];
        if ((im == 0 || minutes[im - 1].DateTimeStamp < auction.DateTimeStamp) && bar.Qty >= auction.Qty)
          bar.Qty -= auction.Qty;
      }
    }
    if (lower != 0 && bar.DateTimeStamp < lower) break;
    if (upper != 0 && bar.DateTimeStamp > upper) continue;
    if (skipped < skip) {
      ++skipped;
      continue;
    }
    out[count++] = bar;
  }
  return count;
}

namespace {

// The time bucket of a minute of the spread's template: its own, or the
// minute before's; -1 for neither.
int SpreadBucket(const TTimeTemplate& t, int minute) {
  if (minute >= 1440) minute = 0;
  if (minute < 0) return -1;
  const std::uint16_t own = t.MinuteOfDay[minute];
  if (own != korvane::kNoMinuteSlot) return own;
  const std::uint16_t before = t.MinuteOfDay[minute == 0 ? 1439 : minute - 1];
  return before == korvane::kNoMinuteSlot ? -1 : before;
}

int MinuteOfDay(std::uint64_t dateTime) {
  const std::uint32_t tod = TimeOf(dateTime);
  return static_cast<int>(tod / 10000000 * 60 + tod / 100000 % 100);
}

bool HasMinute(const TTimeTemplate& t, int minute) { return t.MinuteOfDay[minute] != korvane::kNoMinuteSlot; }

}  // namespace

std::int32_t ComposeSpreadBars(const TTimeTemplate* tmpl, char kind, const SpreadLeg* legs, std::int32_t legCount,
                               const SpreadFormula& formula, std::int32_t skip, CltHisQuoteData* out,
                               std::int32_t max, std::uint64_t olderThan) {
  if (tmpl == nullptr || legs == nullptr || legCount < 2 || legCount > 4 || !formula || out == nullptr || max < 1)
    return 0;
  std::int32_t at[4] = {0, 0, 0, 0};
  std::int32_t produced = 0, matched = 0;
  auto alive = [&] {
    for (int j = 0; j < legCount; ++j)
      if (legs[j].bars == nullptr || at[j] >= std::min(legs[j].count, kSpreadLegMax)) return false;
    return true;
  };
  while (produced < max && alive()) {
    const CltHisQuoteData* cur[4] = {};
    for (int j = 0; j < legCount; ++j) cur[j] = &legs[j].bars[at[j]];
    const std::uint64_t t = cur[0]->DateTimeStamp;
    bool match = true;
    const int bucket0 = kind == 'D' ? 0 : SpreadBucket(*tmpl, MinuteOfDay(t));
    if (kind != 'D' && bucket0 < 0) match = false;
    for (int j = 1; j < legCount && match; ++j) {
      if (DateOf(cur[j]->DateTimeStamp) != DateOf(t)) match = false;
      else if (kind != 'D' && SpreadBucket(*tmpl, MinuteOfDay(cur[j]->DateTimeStamp)) != bucket0) match = false;
    }
    if (match) {
      const std::int32_t k = matched++;
      if (k >= skip) {
        CltHisQuoteData bar{};
        bool haveQty = false;
        bool settled = true;
        double closes[4] = {}, opens[4] = {}, settles[4] = {};
        int newest = 0;
        for (int j = 0; j < legCount; ++j) {
          const CltHisQuoteData& r = *cur[j];
          const std::uint64_t ratio = legs[j].ratio;
          if (ratio != 0) {
            const std::uint64_t total = r.TotalQty / ratio, position = r.PositionQty / ratio;
            if (kind == 'T') {
              const std::uint32_t lastQty = static_cast<std::uint32_t>(TickView::LastQty(r) / ratio);
              const std::int32_t change =
                  static_cast<std::int32_t>(TickView::PositionChg(r) / static_cast<std::int64_t>(ratio));
              if (!haveQty) {
                TickView::SetLastQty(bar, lastQty);
                TickView::SetPositionChg(bar, change);
              } else {
                TickView::SetLastQty(bar, std::min(TickView::LastQty(bar), lastQty));
                const std::int32_t before = TickView::PositionChg(bar);
                std::int32_t kept = 0;
                if (before != 0 && change != 0 && (before < 0) == (change < 0))
                  kept = std::abs(before) <= std::abs(change) ? before : change;
                TickView::SetPositionChg(bar, kept);
              }
            } else {
              const std::uint64_t qty = r.Qty / ratio;
              bar.Qty = haveQty ? std::min<std::uint64_t>(bar.Qty, qty) : qty;
            }
            bar.TotalQty = haveQty ? std::min<std::uint64_t>(bar.TotalQty, total) : total;
            bar.PositionQty = haveQty ? std::min<std::uint64_t>(bar.PositionQty, position) : position;
            haveQty = true;
          }
          closes[j] = r.Close;
          opens[j] = r.Open;
          settles[j] = r.Average;
          if (r.Average < 1e-9) settled = false;
          if (r.DateTimeStamp >= cur[newest]->DateTimeStamp) newest = j;
        }
        bar.Index = cur[newest]->Index;
        bar.DateTimeStamp = cur[newest]->DateTimeStamp;
        bar.TradeDate = cur[0]->TradeDate;
        bar.Close = formula(closes);
        bar.Open = formula(opens);
        bar.Average = settled ? formula(settles) : 0;
        bar.High = Larger(bar.Open, bar.Close);
        bar.Low = Smaller(bar.Open, bar.Close);
        bool keep = true;
        if (kind != 'D') {
          const int m = MinuteOfDay(bar.DateTimeStamp);
          keep = m <= 1439 && ((m >= 2 && HasMinute(*tmpl, m - 1)) || (m == 0 && HasMinute(*tmpl, 1439)));
        }
        if (!keep) {
          matched = k;
        } else {
          if (olderThan != 0 && bar.DateTimeStamp < olderThan) break;
          out[produced++] = bar;
        }
      }
    }
    for (int j = 0; j < legCount; ++j)
      if (j == 0 || cur[j]->DateTimeStamp == t) ++at[j];
  }
  return produced;
}

}  // namespace marketfeed
