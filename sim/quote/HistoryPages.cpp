/*
 * Answers chart and sort requests from two sources: a history generated from the seed and the
 * contract, and ticks recorded from the market's price callbacks. After Start, OnPrices stores a
 * contract's first update and later rises in volume in ticks_, and OnTradingDay empties that
 * store. Answer decodes a request, lets Bars or Points gather records oldest first and hand back
 * the newest that fit, then cuts them into pages closed by an end packet. AnswerSort leaves the
 * ticks alone and ranks codes by market snapshots and fund flows. mutex_ guards ticks_, and
 * market_ is not called while it is held.
 */
#include "HistoryPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace simquote {

namespace {

// A stamp is date * kScale + hhmmssmmm. The time part is at most 235959999, so it never reaches
// the date digits, and stamps compare in time order as plain integers. Dividing by kScale gives
// the date back, the remainder the time.
constexpr std::uint64_t kScale = 1000000000ull;

// The splitmix64 step: neighbouring inputs give unrelated outputs, so callers can draw the value
// for position k directly as Mix(stream + k) without keeping generator state. Changing a constant
// changes all generated history.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Spelled out rather than left to std::hash, whose results may differ between library builds; the
// seeded history has to stay the same from run to run.
std::uint64_t Hash(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Minute of the day to hhmmssmmm: 571 gives 9 * 10000000 + 31 * 100000 = 93100000, which is
// 09:31:00.000. For 1440 the caller must move the date on itself.
std::uint32_t TimeOfMinute(int minute) {  // 1440 -> 0
  minute %= 1440;
  return static_cast<std::uint32_t>(minute / 60 * 10000000 + minute % 60 * 100000);
}

// Example: date 20240105 with hhmmss 93015 and 500 ms becomes 20240105093015500.
std::uint64_t HistoryStampOf(const simfront::LocalTime& t) {
  return static_cast<std::uint64_t>(t.date) * kScale + static_cast<std::uint64_t>(t.hhmmss) * 1000 +
         static_cast<std::uint64_t>(t.millis);
}

// Steps back at least one day, so a weekday never returns itself: a Monday gives the Friday
// before.
int PreviousWeekday(int date) {
  do date = simfront::calendar::AddDays(date, -1);
  while (!simfront::calendar::IsWeekday(date));
  return date;
}

double RoundToTick(double price, double tick) {
  if (tick <= 0) return price;
  return std::round(price / tick) * tick;
}

// A walk of n closes back from `base` (closes[n - 1] == base), made from the
// seed and the contract: the same on every start.
std::vector<double> SeededCloses(std::uint64_t seed, const std::string& code, char kind, std::size_t n, double base,
                                 double tick) {
  // closes[0] is the oldest. The random step is drawn by index from the oldest end, so another n
  // gives another walk, not a longer version of the same one.
  std::vector<double> closes(n);
  if (n == 0) return closes;
  if (tick <= 0) tick = 1;
  double price = base > 0 ? base : 100 * tick;
  // The kind goes into the top byte so that a contract's minute walk and day walk differ.
  const std::uint64_t stream = seed ^ Hash(code) ^ (static_cast<std::uint64_t>(kind) << 56);
  for (std::size_t i = n; i-- > 0;) {
    closes[i] = price;
    // The cast to int comes before the subtraction; in unsigned arithmetic 0 - 2 would wrap. With
    // close 100, tick 1 and a remainder of 4 the step is 2, so the close before it is 98.
    const int step = static_cast<int>(Mix(stream + i) % 5) - 2;  // -2..2 ticks
    // Rounding at each step stops floating-point drift from moving prices off the tick grid, and
    // the floor of one tick keeps a long falling walk above zero.
    price = std::max(tick, RoundToTick(price - step * tick, tick));
  }
  return closes;
}

}  // namespace

// Fields are copied in the host's byte order, so the little-endian record needs a little-endian
// host. The order differs from the struct's: close and qty come before open, high and low. `out`
// must have room for 96 bytes.
void HisBar::Write(std::uint8_t* out) const {
  std::memset(out, 0, 96);
  std::memcpy(out + 0, &index, 4);
  std::memcpy(out + 4, &tradeDate, 4);
  std::memcpy(out + 8, &stamp, 8);
  std::memcpy(out + 16, &totalQty, 8);
  std::memcpy(out + 24, &position, 8);
  std::memcpy(out + 32, &close, 8);
  std::memcpy(out + 40, &qty, 8);
  std::memcpy(out + 48, &open, 8);
  std::memcpy(out + 56, &high, 8);
  std::memcpy(out + 64, &low, 8);
  std::memcpy(out + 72, &average, 8);
  std::memcpy(out + 80, &inner, 8);
  std::memcpy(out + 88, &outer, 8);
}

// The seven values fill bytes 16 to 71 in the order of the array, so reordering it changes the
// record.
void HisPoint::Write(std::uint8_t* out) const {
  std::memset(out, 0, 72);
  std::memcpy(out + 0, &index, 4);
  std::memcpy(out + 4, &tradeDate, 4);
  std::memcpy(out + 8, &stamp, 8);
  const double values[7] = {value, volatility, delta, gamma, vega, theta, rho};
  std::memcpy(out + 16, values, sizeof values);
}

HistoryPages::HistoryPages(simfront::MarketSource& market, std::uint64_t seed) : market_(market), seed_(seed) {}

// Unregisters before the members go, so that the market keeps no pointer to a destroyed listener.
// market_ is held by reference and must outlive this object.
HistoryPages::~HistoryPages() { Stop(); }

// listener_ is negative while not registered, which makes a repeated Start or Stop do nothing.
void HistoryPages::Start() {
  if (listener_ < 0) listener_ = market_.AddListener(this);
}

void HistoryPages::Stop() {
  if (listener_ >= 0) market_.RemoveListener(listener_);
  listener_ = -1;
}

// Takes either the quote code or the instrument id and copies the first match. When nothing
// matches, *out is left as it was.
bool HistoryPages::Find(const std::string& code, simfront::ListedContract* out) const {
  for (const simfront::ListedContract& c : market_.Contracts()) {
    if (c.quoteCode == code || c.instrumentId == code) {
      *out = c;
      return true;
    }
  }
  return false;
}

// Lists the minutes in trading order, not clock order: periods starting at 18:00 or later belong
// to the evening before and come first. With 21:00-02:30 and 09:00-10:15, the list runs
// 1260..1439, 0..149, 540..614, and nightCount is 330.
std::vector<int> HistoryPages::MinuteOrder(const std::string& instrumentId, std::size_t* nightCount) const {
  std::vector<simfront::TradingPeriod> periods = market_.TradingPeriods(instrumentId), ordered;
  for (const auto& p : periods)
    if (p.start >= 18 * 60) ordered.push_back(p);
  for (const auto& p : periods)
    if (p.start < 18 * 60) ordered.push_back(p);
  std::vector<int> order;
  if (nightCount != nullptr) *nightCount = 0;
  for (const auto& p : ordered) {
    // Start and end are both taken modulo 1440, so a period may cross midnight or end at 24:00.
    // The end minute itself is not included.
    const int end = p.end % 1440;
    int m = p.start % 1440;
    // The test comes after the step because m may start out equal to end; the size limit then ends
    // a period that would otherwise go round the clock forever.
    do {
      order.push_back(m);
      m = (m + 1) % 1440;
    } while (m != end && order.size() < 1440);
    if (nightCount != nullptr && p.start >= 18 * 60) *nightCount = order.size();
  }
  return order;
}

// `order` must be MinuteOrder of the same contract, since the night count is worked out again here
// and applied to its positions.
std::vector<HisBar> HistoryPages::SeededMinutes(const simfront::ListedContract& c, const std::vector<int>& order) const {
  std::vector<HisBar> bars;
  if (order.empty()) return bars;
  std::vector<int> days;
  int d = market_.TradingDay();
  // Inserting at the front puts the oldest day first, matching the closes. One walk spans all the
  // days, so each day opens at the close of the day before and the last bar closes at
  // preSettlement.
  for (int i = 0; i < kPreviousDays; ++i) days.insert(days.begin(), d = PreviousWeekday(d));
  const std::vector<double> closes =
      SeededCloses(seed_, c.quoteCode, 'M', days.size() * order.size(), c.preSettlement, c.priceTick);
  const std::uint64_t stream = seed_ ^ Hash(c.quoteCode);
  std::size_t nightCount = 0;
  MinuteOrder(c.instrumentId, &nightCount);
  std::size_t k = 0;
  for (int day : days) {
    const int eve = PreviousWeekday(day);
    std::uint64_t total = 0;
    for (std::size_t pos = 0; pos < order.size(); ++pos, ++k) {
      const int m = order[pos];
      // Night minutes lie on the evening before (and after its midnight).
      int date = day;
      // For Monday 20240108 the eve is Friday 20240105: the 21:00 minute is dated 20240105 and the
      // 00:30 minute 20240106, a Saturday, while tradeDate stays 20240108.
      if (pos < nightCount) date = m >= 18 * 60 ? eve : simfront::calendar::AddDays(eve, 1);
      HisBar b;
      b.index = static_cast<std::uint32_t>(pos);
      b.tradeDate = static_cast<std::uint32_t>(day);
      // Bars are stamped with the end of their minute: minute 570 gets 09:31, and minute 1439 gets
      // 00:00 of the next date. TodayMinutes uses the same rule, so generated and live bars line
      // up.
      const int endDate = m == 1439 ? simfront::calendar::AddDays(date, 1) : date;
      b.stamp = static_cast<std::uint64_t>(endDate) * kScale + TimeOfMinute(m + 1);
      b.qty = 1 + Mix(stream + k) % 40;
      total += b.qty;
      b.totalQty = total;
      b.position = 10000 + Mix(stream + k + 7) % 500;
      b.close = closes[k];
      // A bar opens at the close before it, so the chart has no gaps; the very first bar has none
      // before it and opens at its own close.
      const double prev = k > 0 ? closes[k - 1] : closes[k];
      b.open = prev;
      b.high = std::max(prev, b.close);
      b.low = std::min(prev, b.close);
      b.average = (prev + b.close) / 2;
      bars.push_back(b);
    }
  }
  return bars;
}

// Covers the weekdays before the trading day, which is left out because Bars adds it from the live
// snapshot.
std::vector<HisBar> HistoryPages::SeededDays(const simfront::ListedContract& c) const {
  std::vector<int> days;
  const int today = market_.TradingDay();
  const int first = simfront::calendar::AddDays(today, -365 * kDayYears);
  // Collected newest first and then reversed, because closes[i] runs from oldest to newest.
  for (int d = PreviousWeekday(today); d >= first; d = PreviousWeekday(d)) days.push_back(d);
  std::reverse(days.begin(), days.end());
  const std::vector<double> closes = SeededCloses(seed_, c.quoteCode, 'D', days.size(), c.preSettlement, c.priceTick);
  const std::uint64_t stream = seed_ ^ Hash(c.quoteCode) ^ 0xD;
  std::vector<HisBar> bars;
  for (std::size_t i = 0; i < days.size(); ++i) {
    HisBar b;
    b.tradeDate = static_cast<std::uint32_t>(days[i]);
    // Day bars have a time part of zero, so an `end` of exactly that date's midnight leaves the
    // day itself out.
    b.stamp = static_cast<std::uint64_t>(days[i]) * kScale;
    b.close = closes[i];
    b.open = i > 0 ? closes[i - 1] : closes[i];
    // High and low reach 1 to 6 ticks beyond the body. The low is held at one tick or more, as the
    // closes are.
    const double spread = (1 + Mix(stream + i) % 6) * (c.priceTick > 0 ? c.priceTick : 1);
    b.high = std::max(b.open, b.close) + spread;
    b.low = std::max(c.priceTick, std::min(b.open, b.close) - spread);
    b.qty = b.totalQty = 1000 + Mix(stream + i + 3) % 9000;
    b.position = 20000 + Mix(stream + i + 5) % 5000;
    b.average = b.close;
    bars.push_back(b);
  }
  return bars;
}

// Folds the recorded ticks into minute bars. It takes mutex_ itself, so the caller must not hold
// it. A minute without a recorded tick gets no bar.
std::vector<HisBar> HistoryPages::TodayMinutes(const simfront::ListedContract& c, const std::vector<int>& order) {
  // Minute of the day to its place in the trading order; -1 marks minutes outside the trading
  // periods.
  std::vector<int> position(1440, -1);
  for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = static_cast<int>(i);
  std::vector<HisBar> bars;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = ticks_.find(c.instrumentId);
  if (found == ticks_.end()) return bars;
  for (const Tick& t : found->second) {
    const int date = static_cast<int>(t.stamp / kScale);
    const std::uint32_t tod = static_cast<std::uint32_t>(t.stamp % kScale);
    // A time of 93015500 gives 9 * 60 + 930 % 100 = 570. The range check after it keeps the table
    // index in bounds.
    const int m = static_cast<int>(tod / 10000000 * 60 + tod / 100000 % 100);
    if (m >= 1440 || position[m] < 0) continue;
    const std::uint64_t stamp =
        static_cast<std::uint64_t>(m == 1439 ? simfront::calendar::AddDays(date, 1) : date) * kScale + TimeOfMinute(m + 1);
    const std::uint64_t volume = static_cast<std::uint64_t>(std::max<std::int64_t>(t.volume, 0));
    // Only the last bar is compared, which relies on ticks being stored in time order.
    if (bars.empty() || bars.back().stamp != stamp) {
      HisBar b;
      b.index = static_cast<std::uint32_t>(position[m]);
      b.tradeDate = static_cast<std::uint32_t>(t.tradeDate);
      b.stamp = stamp;
      b.open = b.high = b.low = b.close = b.average = t.last;
      b.totalQty = volume;
      b.qty = volume;
      b.position = static_cast<std::uint64_t>(t.openInterest);
      bars.push_back(b);
      continue;
    }
    HisBar& b = bars.back();
    b.high = std::max(b.high, t.last);
    b.low = std::min(b.low, t.last);
    b.close = t.last;
    b.qty += volume > b.totalQty ? volume - b.totalQty : 0;
    b.totalQty = std::max(b.totalQty, volume);
    b.position = static_cast<std::uint64_t>(t.openInterest);
    // A running halving, not a volume-weighted mean, so later ticks weigh more: 100, 104, 104
    // gives 102 and then 103.
    b.average = (b.average + t.last) / 2;
  }
  // Overwrites the qty of every bar but the first, whose total is its own quantity. Totals of 100
  // and 130 give the second bar 30; volume from ticks skipped as outside trading minutes also
  // lands in the next bar.
  for (std::size_t i = 1; i < bars.size(); ++i)  // volumes per bar from the running totals
    bars[i].qty = bars[i].totalQty >= bars[i - 1].totalQty ? bars[i].totalQty - bars[i - 1].totalQty : bars[i].totalQty;
  return bars;
}

// Each branch fills `all` oldest first, and the selection at the end depends on that. An unknown
// code or kind gives an empty result.
std::vector<HisBar> HistoryPages::Bars(const std::string& code, char kind, std::uint64_t start, std::uint64_t end,
                                       std::uint32_t wanted) {
  simfront::ListedContract c;
  if (!Find(code, &c)) return {};
  std::vector<HisBar> all;
  if (kind == 'D') {
    all = SeededDays(c);
    simfront::PriceState s;
    // Without a last price there is no bar for today. Open, high or low still at zero take the
    // last price, so the bar does not stretch down to 0.
    if (market_.Snapshot(c.instrumentId, &s) && s.last > 0) {
      HisBar b;
      b.tradeDate = static_cast<std::uint32_t>(market_.TradingDay());
      b.stamp = static_cast<std::uint64_t>(b.tradeDate) * kScale;
      b.open = s.open > 0 ? s.open : s.last;
      b.high = s.high > 0 ? s.high : s.last;
      b.low = s.low > 0 ? s.low : s.last;
      b.close = s.last;
      b.qty = b.totalQty = static_cast<std::uint64_t>(std::max<std::int64_t>(s.volume, 0));
      b.position = static_cast<std::uint64_t>(s.openInterest);
      b.average = s.last;
      all.push_back(b);
    }
  } else if (kind == 'M') {
    const std::vector<int> order = MinuteOrder(c.instrumentId);
    all = SeededMinutes(c, order);
    // Called without holding mutex_, which TodayMinutes locks; std::mutex cannot be locked twice
    // by one thread.
    const std::vector<HisBar> today = TodayMinutes(c, order);
    all.insert(all.end(), today.begin(), today.end());
  } else if (kind == 'T') {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = ticks_.find(c.instrumentId);
    if (found != ticks_.end()) {
      std::int64_t before = 0;
      double positionBefore = 0;
      std::uint32_t sequence = 0;
      for (const Tick& t : found->second) {
        HisBar b;
        b.index = ++sequence;
        b.tradeDate = static_cast<std::uint32_t>(t.tradeDate);
        b.stamp = t.stamp;
        b.totalQty = static_cast<std::uint64_t>(std::max<std::int64_t>(t.volume, 0));
        b.position = static_cast<std::uint64_t>(t.openInterest);
        b.close = t.last;
        // The first tick has no earlier position to compare with, so its change is 0, while its
        // volume counts from 0 and is the whole running total.
        const std::int32_t change = sequence == 1 ? 0 : static_cast<std::int32_t>(t.openInterest - positionBefore);
        // Two 32-bit numbers in one field. Volume going from 100 to 105 and open interest from
        // 2000 to 1997 gives 5 in the low half and -3, as 0xFFFFFFFD, in the high half.
        b.qty = static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::max<std::int64_t>(t.volume - before, 0))) |
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(change)) << 32);
        b.open = t.bid;
        b.high = t.ask;
        b.inner = t.inner;
        b.outer = t.outer;
        before = t.volume;
        positionBefore = t.openInterest;
        all.push_back(b);
      }
    }
  }
  std::vector<HisBar> out;
  const std::size_t cap = wanted == 0 ? kMaxAnswer : std::min<std::size_t>(wanted, kMaxAnswer);
  // Walks back from the newest. `end` is exclusive and `start` inclusive, so a client can ask for
  // older bars by sending the oldest stamp it holds as `end`. Bars skipped as too new do not count
  // towards the cap.
  for (std::size_t i = all.size(); i-- > 0 && out.size() < cap;) {
    if (end != 0 && all[i].stamp >= end) continue;
    if (start != 0 && all[i].stamp < start) break;
    out.push_back(all[i]);
  }
  return out;
}

// Uses recorded ticks only, with no generated past, so an option without ticks today gives no
// points.
std::vector<HisPoint> HistoryPages::Points(const std::string& code, char kind, std::uint64_t end,
                                           std::uint32_t wanted) {
  simfront::ListedContract c;
  if (!Find(code, &c) || c.callPut == 0) return {};
  // Kinds 'T' and 'D' never look at minute positions, so the order is left empty for them.
  const std::vector<int> order = kind == 'T' || kind == 'D' ? std::vector<int>{} : MinuteOrder(c.instrumentId);
  std::vector<int> position(1440, -1);
  for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = static_cast<int>(i);
  // The quote feed's fixed model: theoretical price the last price,
  // volatility 20 %, delta +-0.5, gamma, vega, theta and rho constants.
  auto valued = [&](HisPoint p, double last) {
    p.value = last;
    p.volatility = 20.0;
    p.delta = c.callPut == 'P' ? -0.5 : 0.5;
    p.gamma = 0.01;
    p.vega = 0.1;
    p.theta = -0.05;
    p.rho = 0.02;
    return p;
  };
  std::vector<HisPoint> all;  // oldest first
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = ticks_.find(c.instrumentId);
    if (found != ticks_.end()) {
      for (const Tick& t : found->second) {
        // OnPrices stores a first update even before there is a price; such ticks make no point.
        if (t.last <= 0) continue;
        HisPoint p;
        p.tradeDate = static_cast<std::uint32_t>(t.tradeDate);
        if (kind == 'T' || kind == 'D') {
          // One point per trading day: 'T' holds the day's newest trade and
          // counts the trades folded in, 'D' is dated at the day.
          if (!all.empty() && all.back().tradeDate == p.tradeDate) p.index = all.back().index;
          // The count is taken from the previous point before that point is removed below. Three
          // trades of a day thus leave a single 'T' point with index 3.
          p.index = kind == 'T' ? p.index + 1 : 0;
          p.stamp = kind == 'T' ? t.stamp : static_cast<std::uint64_t>(t.tradeDate) * kScale;
          if (!all.empty() && all.back().tradeDate == p.tradeDate) all.pop_back();
          all.push_back(valued(p, t.last));
          continue;
        }
        const int date = static_cast<int>(t.stamp / kScale);
        const std::uint32_t tod = static_cast<std::uint32_t>(t.stamp % kScale);
        const int m = static_cast<int>(tod / 10000000 * 60 + tod / 100000 % 100);
        if (m >= 1440 || position[m] < 0) continue;  // outside the trading minutes
        p.index = static_cast<std::uint32_t>(position[m]);
        p.stamp = static_cast<std::uint64_t>(m == 1439 ? simfront::calendar::AddDays(date, 1) : date) * kScale +
                  TimeOfMinute(m + 1);
        if (!all.empty() && all.back().stamp == p.stamp) all.pop_back();  // the minute's newest trade
        all.push_back(valued(p, t.last));
      }
    }
  }
  std::vector<HisPoint> out;
  const std::size_t cap = wanted == 0 ? kMaxAnswer : std::min<std::size_t>(wanted, kMaxAnswer);
  // Same exclusive `end` as in Bars; there is no lower limit, so the walk stops only at the cap or
  // at the oldest point.
  for (std::size_t i = all.size(); i-- > 0 && out.size() < cap;)
    if (end == 0 || all[i].stamp < end) out.push_back(all[i]);
  return out;
}

// Returns false, with *out untouched, only for other commands. Otherwise packets are appended and
// the last is the page end, even for an unknown code or a request under 72 bytes. body may be null
// only when n is below 72.
bool HistoryPages::Answer(std::uint16_t command, std::uint32_t requestId, const std::uint8_t* body, std::size_t n,
                          std::vector<HisPacket>* out) {
  if (command != 2836 && command != 2848) return false;
  // The page end echoes the first 72 request bytes, padded with zeros when fewer came.
  std::vector<std::uint8_t> request(72, 0);
  if (body != nullptr) std::memcpy(request.data(), body, std::min<std::size_t>(n, 72));
  HisPacket end;
  end.command = command == 2836 ? 2833 : 2849;
  end.requestId = requestId;
  end.recordSize = 72;
  end.recordCount = 1;
  end.body = request;
  if (command == 2836 && n >= 72) {
    std::uint32_t wanted;
    std::uint64_t start, endStamp;
    std::memcpy(&wanted, body, 4);
    // Request layout: wanted at 0, code at 4 (51 bytes), kind at 55, start at 56, end at 64.
    // strnlen is needed because a code may fill its field without a closing NUL.
    const std::string code(reinterpret_cast<const char*>(body + 4), ::strnlen(reinterpret_cast<const char*>(body + 4), 51));
    const char kind = static_cast<char>(body[55]);
    std::memcpy(&start, body + 56, 8);
    std::memcpy(&endStamp, body + 64, 8);
    const std::vector<HisBar> bars = Bars(code, kind, start, endStamp, wanted);
    // 701 bars make pages of 300, 300 and 101, followed by the page end.
    for (std::size_t at = 0; at < bars.size(); at += kBarsPerPage) {
      const std::size_t count = std::min<std::size_t>(kBarsPerPage, bars.size() - at);
      HisPacket p;
      p.command = 2834;
      p.requestId = requestId;
      p.recordSize = 96;
      p.recordCount = static_cast<std::uint16_t>(count);
      // Each page repeats the 51 code bytes and the kind, so its records begin at byte 52.
      p.body.assign(52 + 96 * count, 0);
      std::memcpy(p.body.data(), body + 4, 51);
      p.body[51] = static_cast<std::uint8_t>(kind);
      for (std::size_t i = 0; i < count; ++i) bars[at + i].Write(p.body.data() + 52 + 96 * i);
      out->push_back(std::move(p));
    }
  }
  // Same layout as the bar request, except that bytes 56 to 63 are not read: points have no start
  // limit.
  if (command == 2848 && n >= 72) {
    std::uint32_t wanted;
    std::uint64_t endStamp;
    std::memcpy(&wanted, body, 4);
    const std::string code(reinterpret_cast<const char*>(body + 4), ::strnlen(reinterpret_cast<const char*>(body + 4), 51));
    const char kind = static_cast<char>(body[55]);
    std::memcpy(&endStamp, body + 64, 8);
    const std::vector<HisPoint> points = Points(code, kind, endStamp, wanted);
    for (std::size_t at = 0; at < points.size(); at += kBarsPerPage) {
      const std::size_t count = std::min<std::size_t>(kBarsPerPage, points.size() - at);
      HisPacket p;
      p.command = 2850;
      p.requestId = requestId;
      p.recordSize = 72;
      p.recordCount = static_cast<std::uint16_t>(count);
      p.body.assign(52 + 72 * count, 0);
      std::memcpy(p.body.data(), body + 4, 51);
      p.body[51] = static_cast<std::uint8_t>(kind);
      for (std::size_t i = 0; i < count; ++i) points[at + i].Write(p.body.data() + 52 + 72 * i);
      out->push_back(std::move(p));
    }
  }
  out->push_back(std::move(end));
  return true;
}

// The request is a kind byte, a 16-bit count and then 51 bytes per code. Every code gets a row,
// unknown ones with value 0, so the row count always equals the count sent back.
bool HistoryPages::AnswerSort(std::uint16_t command, std::uint32_t requestId, const std::uint8_t* body, std::size_t n,
                              std::vector<HisPacket>* out) {
  if (command != 2880) return false;
  std::uint16_t count = 0;
  if (body != nullptr && n >= 3) std::memcpy(&count, body + 1, 2);
  if (body == nullptr || n < 3 || 3 + 51ull * count > n) count = 0;  // a short request: an empty answer
  // A count above 0 implies a non-null body, which is why it is tested before body[0].
  const bool byAmount = count > 0 && (body[0] == '1' || body[0] == 27);
  std::map<std::string, FundFlowValue> flows;
  std::vector<std::pair<double, std::string>> rows;
  for (std::uint16_t i = 0; i < count; ++i) {
    const char* code = reinterpret_cast<const char*>(body + 3 + 51 * i);
    const std::string key(code, ::strnlen(code, 51));
    // Evaluated at the first fund-flow code and reused for the later ones, so they are ranked on
    // the same set of values; a request without such codes skips the work.
    if (flows_ != nullptr && flows.empty() && key.rfind(kFundFlowCommodity, 0) == 0) flows = flows_->Evaluate(market_);
    if (auto flow = flows.find(key); flow != flows.end()) {
      rows.emplace_back(byAmount ? flow->second.amount : 0, key);
      continue;
    }
    simfront::ListedContract c;
    simfront::PriceState s;
    double value = 0;
    if (Find(key, &c) && market_.Snapshot(c.instrumentId, &s)) {
      // Otherwise the change in percent: last 102 against a reference of 100 gives 2. A missing
      // price or reference leaves 0.
      if (byAmount) value = s.turnover;
      else if (s.preSettlement > 0 && s.last > 0) value = (s.last - s.preSettlement) / s.preSettlement * 100;
    }
    rows.emplace_back(value, key);
  }
  // Largest first; the stable sort keeps codes with equal values in the order requested.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  HisPacket p;
  p.command = 2881;
  p.requestId = requestId;
  p.requestIdAt = 22;
  p.recordSize = 59;
  p.recordCount = count;
  p.body.assign(7 + 59 * rows.size(), 0);
  std::memcpy(p.body.data() + 5, &count, 2);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::uint8_t* r = p.body.data() + 7 + 59 * i;
    std::memcpy(r, &rows[i].first, 8);
    // A row is an 8-byte double and a 51-byte code field. Copying at most 50 bytes keeps the final
    // NUL.
    std::memcpy(r + 8, rows[i].second.data(), std::min<std::size_t>(rows[i].second.size(), 50));
  }
  out->push_back(std::move(p));
  return true;
}

// s.volume is the day's running total, so the traded quantity is the difference from the last
// stored tick. For totals that are not negative, inner + outer of a tick equals its volume.
void HistoryPages::OnPrices(const simfront::PriceUpdate* updates, std::size_t count) {
  // Read once for the batch and before mutex_ is taken, so that no call into the market is made
  // under the lock.
  const int tradeDate = market_.TradingDay();
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < count; ++i) {
    const simfront::PriceState& s = updates[i].state;
    // Found without a string made per change (the load mode's rate).
    auto found = ticks_.find(std::string_view(updates[i].instrumentId));
    if (found == ticks_.end()) found = ticks_.emplace(updates[i].instrumentId, std::vector<Tick>()).first;
    std::vector<Tick>& ticks = found->second;
    Tick t{};
    t.stamp = HistoryStampOf(s.stamp);
    t.tradeDate = tradeDate;
    t.last = s.last;
    t.bid = s.levels > 0 ? s.bid[0] : 0;
    t.ask = s.levels > 0 ? s.ask[0] : 0;
    t.volume = s.volume;
    t.openInterest = s.openInterest;
    std::uint64_t q = static_cast<std::uint64_t>(std::max<std::int64_t>(s.volume, 0));
    if (!ticks.empty()) {
      const Tick& prev = ticks.back();
      // Changes of quotes alone are dropped, so the stored bid and ask are those of the last tick
      // kept, not necessarily the latest ones.
      if (s.volume <= prev.volume) continue;  // no trade since the last tick
      q = static_cast<std::uint64_t>(s.volume - prev.volume);
      t.inner = prev.inner;
      t.outer = prev.outer;
      // The price is judged against the previous tick's quotes. With bid 100 and ask 101, a rise
      // in volume of 5 at 101 goes to outer, at 100 to inner; in between it is split.
      if (prev.ask > 0 && s.last >= prev.ask) t.outer += q;
      else if (prev.bid > 0 && s.last <= prev.bid) t.inner += q;
      else {
        // The odd lot goes to inner so that nothing is lost: 5 becomes 2 outer and 3 inner.
        t.outer += q / 2;
        t.inner += q - q / 2;
      }
    } else {
      t.outer = q / 2;
      t.inner = q - q / 2;
    }
    t.lastQty = static_cast<std::uint32_t>(q);
    ticks.push_back(t);
    // Dropping 10000 at once makes the costly shift at the front of the vector rare. The remaining
    // ticks stay correct because each carries running totals, but Bars numbers them from the
    // oldest one still held.
    if (ticks.size() > 60000) ticks.erase(ticks.begin(), ticks.begin() + 10000);
  }
}

// Besides freeing memory, this lets the new day record: its volume restarts low, and against
// yesterday's last tick OnPrices would take it for no trade.
void HistoryPages::OnTradingDay(int) {
  std::lock_guard<std::mutex> lock(mutex_);
  ticks_.clear();
}

}  // namespace simquote
