// The order cloud's strategy orders (requests 42-44): held with the
// cloud's number as their key text, worked in child orders of the account,
// each step logged as a line the gateway hands on (event 94).
#include <chrono>
#include <cstdio>
#include <cstring>

#include "CloudFields.h"
#include "Log.h"
#include "OrderCloud.h"

namespace simfront::cloud {

namespace {

// Texts of the strategy orders' log lines (UTF-8).
const char* const kLineTaken = "策略单已接收";
const char* const kLineSuspended = "策略单已暂停";
const char* const kLineResumed = "策略单已恢复";
const char* const kLineCancelled = "策略单已撤销";
const char* const kLineFinished = "策略单已完成";
const char* const kLineArmed = "已到触发价";
const char* const kLineTimeOver = "执行时段结束";
const char* const kLineChase = "追单: 撤单后重新报单";
const char* const kLineChildCancelled = "撤销未成交子单";
constexpr int kRestAtMarket = (1 << 30) - 1;  // ChildNow: what is left, at market
const char* const kTextStrategyKind = "云端暂不执行该类策略单";

uint32_t U32Of(const uint8_t* r, size_t at) {
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}
// The kinds the cloud works, one child after the other: A slices of P2
// lots at the price and P1 ticks over it (a buy pays more, a sell takes
// less); K the same once the last has reached its trigger price; C slices
// of P1 lots; I slices of P1 lots while the last is at the order's price
// or better; B a slice of P1 lots whenever the opposite best shows that
// many; D slices of a random number of lots between P2 and P1, drawn from a
// sequence seeded by the order's number; E slices of at most P1 lots
// keeping its fills at P2 % of the market's volume since it started; F a
// slice of a random number of lots between P4 and P3 each P2 seconds, H one
// of P3 lots each P2 seconds at the opposite best and P4 over it, both
// over P1 seconds from their start or between the times T1 and T2, ending
// with what they filled when that is over.
// J slices of P1 lots spread evenly over what is left of the day's trading
// time, on simfront's clock; L buys P1 % of the quantity and sells P2 %
// (shares of their sum), the buying child first.
// G works its rest in one child, placed again at the new price once the
// market has run P2 ticks away from it (or after P2 seconds), and with C
// 'Y' sends what is left at market when its time is over.
bool WorkedStrategy(char kind) {
  return kind == 'A' || kind == 'B' || kind == 'C' || kind == 'D' || kind == 'E' || kind == 'F' || kind == 'G' ||
         kind == 'H' || kind == 'I' || kind == 'J' || kind == 'K' || kind == 'L';
}
constexpr size_t kChaseTicks = 12, kChaseSeconds = 16, kChaseAtMarket = 20;  // G's parameters
// F and H: parameter offsets (from the parameters' start) of the duration
// in seconds, the interval, and T1, T2 (HHMMSS) at 0 and 4.
constexpr size_t kTimedDuration = 8;
size_t IntervalAt(char kind) { return kind == 'F' ? 12 : 16; }
double F64Param(const uint8_t* r, size_t at) {
  double v;
  std::memcpy(&v, r + ext2::kParams + at, 8);
  return v;
}
// The kind's parameters are there and in their range.
bool SliceParams(const uint8_t* r) {
  const char kind = static_cast<char>(r[ext2::kKind]);
  const uint32_t first = U32Of(r, ext2::kParams), second = U32Of(r, ext2::kParams + 4),
                 third = U32Of(r, ext2::kParams + 8), quantity = U32Of(r, ext2::kQuantity);
  switch (kind) {
    case 'A': return first > 0 && second > 0;
    case 'K': return first > 0 && second > 0 && F64Param(r, 8) > 0;
    case 'B':
    case 'C':
    case 'J': return first > 0;
    case 'L': return F64Param(r, 0) > 0 && F64Param(r, 8) > 0 && quantity > 0;
    case 'I': return first > 0 && r[ext2::kPriceType] == 'A' && F64At(r, ext2::kPrice) > 0;
    case 'D': return second > 0 && third > 0 && second >= third;
    case 'E': {
      const uint32_t share = U32Of(r, ext2::kParams + 12);
      return first > 0 && first <= quantity && share >= 1 && share <= 100;
    }
    case 'G':
      return (third > 0 || first != 0 || second != 0) &&
             (U32Of(r, ext2::kParams + kChaseTicks) > 0 || U32Of(r, ext2::kParams + kChaseSeconds) > 0);
    case 'F':
    case 'H': {
      const uint32_t duration = third, interval = U32Of(r, ext2::kParams + IntervalAt(kind));
      const bool window = duration > 0 || first != 0 || second != 0;
      if (!window || interval == 0 || (duration > 0 && duration < interval)) return false;
      if (kind == 'H') return U32Of(r, ext2::kParams + 12) > 0;
      const uint32_t high = U32Of(r, ext2::kParams + 20), low = U32Of(r, ext2::kParams + 24);
      return low > 0 && high >= low;
    }
    default: return false;
  }
}
// L: the lots it buys; it sells the others.
int BoughtPart(const uint8_t* r) {
  const double buy = F64Param(r, 0), sell = F64Param(r, 8);
  const double quantity = U32Of(r, ext2::kQuantity);
  return static_cast<int>(quantity * buy / (buy + sell) + 0.5);
}
// The lots of the next slice (before the rest caps it).
int SliceLots(const uint8_t* r, uint32_t number, int count) {
  const char kind = static_cast<char>(r[ext2::kKind]);
  if (kind == 'L') {
    // What is left of the part the next child works.
    const int bought = BoughtPart(r), filled = I32At(r, ext2::kFilled);
    return filled < bought ? bought - filled : static_cast<int>(U32Of(r, ext2::kQuantity)) - filled;
  }
  if (kind == 'A') return static_cast<int>(U32Of(r, ext2::kParams + 4));
  if (kind == 'H') return static_cast<int>(U32Of(r, ext2::kParams + 12));
  if (kind == 'G') return 1 << 30;  // the rest
  if (kind != 'D' && kind != 'F') return static_cast<int>(U32Of(r, ext2::kParams));
  const size_t highAt = kind == 'D' ? 4 : 20, lowAt = kind == 'D' ? 8 : 24;
  const uint32_t high = U32Of(r, ext2::kParams + highAt), low = U32Of(r, ext2::kParams + lowAt);
  uint32_t x = number * 2654435761u + static_cast<uint32_t>(count) * 40503u + 1u;  // the count-th draw
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return static_cast<int>(low + x % (high - low + 1));
}
// The ticks a child is priced over the price (kinds A and K).
uint32_t SliceTicks(const uint8_t* r) {
  const char kind = static_cast<char>(r[ext2::kKind]);
  return kind == 'A' ? U32Of(r, ext2::kParams) : kind == 'K' ? U32Of(r, ext2::kParams + 4) : 0;
}
// The side of the next child: the order's, but L buys its bought part first.
bool ChildBuys(const uint8_t* r) {
  if (r[ext2::kKind] == 'L') return I32At(r, ext2::kFilled) < BoughtPart(r);
  return r[ext2::kDirect] == 'B';
}
// Seconds of the trading day (from 18:00 of the evening before, so that a
// night period comes before the day's), periods given in minutes.
int TradingDaySecond(int secondOfDay) { return (secondOfDay - 18 * 3600 + 86400) % 86400; }
int SecondOfDay(const LocalTime& t) { return t.hhmmss / 10000 * 3600 + t.hhmmss / 100 % 100 * 60 + t.hhmmss % 100; }
// The trading seconds left of the day from the local time on.
int TradingSecondsLeft(const std::vector<TradingPeriod>& periods, const LocalTime& t) {
  const int now = TradingDaySecond(SecondOfDay(t));
  int left = 0;
  for (const TradingPeriod& p : periods) {
    const int start = TradingDaySecond(p.start * 60);
    int end = TradingDaySecond(p.end * 60);
    if (end <= start) end += 86400;
    left += std::max(0, end - std::max(start, now));
  }
  return left;
}

}  // namespace

Ext2Item* OrderCloud::FindStrategy(uint32_t number) {
  for (Ext2Item& e : store_.ext2Items) {
    const std::string key = TextAt(e.record, ext2::kKey, 21);
    if (key.size() > 3 && std::strtoul(key.c_str() + 3, nullptr, 10) == number) return &e;
  }
  return nullptr;
}

void OrderCloud::StrategyChanged(Ext2Item& e, char state, int32_t code, const std::string& text) {
  e.record[ext2::kState] = static_cast<uint8_t>(state);
  std::memcpy(e.record + ext2::kCode, &code, 4);
  std::memset(e.record + ext2::kText, 0, 201);
  std::memcpy(e.record + ext2::kText, text.data(), std::min<size_t>(text.size(), 200));
  Save();
  Send(e.user, EncodeExt2(e.recordId, e.record));
}

void OrderCloud::StrategyLog(Ext2Item& e, const std::string& line) {
  e.lines.push_back(Now() + " " + line);
  Save();  // the lines are kept across a restart
  Send(e.user, EncodeExt2LogLine(TextAt(e.record, ext2::kKey, 21), TextAt(e.record, ext2::kSign, 21), e.recordId,
                                 static_cast<uint32_t>(e.lines.size()), e.lines.back()));
}

void OrderCloud::StrategyRequest(Link& link, const Frame& f) {
  if (f.id == kExt2Insert) {
    Ext2Item e;
    if (!DecodeExt2(f.record, &e.recordId, e.record)) return;
    e.user = link.user;
    e.run = link.run;
    e.tradingDay = static_cast<uint32_t>(exchange_.TradingDay());
    const uint32_t number = store_.nextNumber++;
    char key[24];
    std::snprintf(key, sizeof key, "CLD%017u", number);
    std::memset(e.record + ext2::kKey, 0, 21);
    std::memcpy(e.record + ext2::kKey, key, std::strlen(key));
    std::string exchange;
    const char kind = static_cast<char>(e.record[ext2::kKind]);
    const char* refusal = nullptr;
    int32_t code = 0;
    if (TextAt(e.record, ext2::kUser, 21) != link.user) {
      code = kErrOtherUser, refusal = kTextOtherUser;
    } else if (InstrumentOfLeg(TextAt(e.record, ext2::kContract, 51), &exchange).empty()) {
      code = kErrContract, refusal = kTextContract;
    } else if (!WorkedStrategy(kind) || U32Of(e.record, ext2::kQuantity) == 0 || !SliceParams(e.record)) {
      code = kErrKind, refusal = kTextStrategyKind;
    }
    store_.ext2Items.push_back(e);
    Ext2Item& held = store_.ext2Items.back();
    if (refusal != nullptr) {
      Log("order cloud: strategy order " + std::to_string(number) + " of " + link.user + " (kind " +
          std::string(1, kind != 0 ? kind : '-') + ") refused: " + std::to_string(code));
      return StrategyChanged(held, 'B', code, refusal);
    }
    StrategyChanged(held, 'L');
    StrategyLog(held, kLineTaken);
    return;
  }
  if (f.id == kExt2Log) {
    if (f.record.size() < 21) return;
    const std::string key = TextAt(f.record.data(), 0, 21);
    for (Ext2Item& e : store_.ext2Items) {
      if (e.user != link.user || TextAt(e.record, ext2::kKey, 21) != key) continue;
      for (size_t n = 0; n < e.lines.size(); ++n)
        link.Write(EncodeExt2LogLine(key, TextAt(e.record, ext2::kSign, 21), e.recordId, static_cast<uint32_t>(n + 1),
                                     e.lines[n]));
      return;
    }
    Log("order cloud: log of an unknown strategy order " + key + " of " + link.user);
    return;
  }
  // 43: an action on one of the user's strategy orders.
  if (f.record.size() != 5) return;
  uint32_t recordId;
  std::memcpy(&recordId, f.record.data(), 4);
  const char action = static_cast<char>(f.record[4]);
  for (Ext2Item& e : store_.ext2Items) {
    if (e.user != link.user || e.recordId != recordId) continue;
    const char state = e.State();
    const bool running = state == 'L' || state == 'R';
    if (action == 'S' && running) {
      CancelChild(e);
      StrategyChanged(e, 'S');
      StrategyLog(e, kLineSuspended);
    } else if (action == 'R' && state == 'S') {
      StrategyChanged(e, 'R');
      StrategyLog(e, kLineResumed);
    } else if ((action == 'C' || action == 'A') && e.Working()) {
      CancelChild(e);
      StrategyChanged(e, 'A');
      StrategyLog(e, kLineCancelled);
    } else if (action == 'D' && !e.Working()) {
      StrategyChanged(e, 'D');
    } else {
      StrategyChanged(e, state, kErrState, kTextState);
    }
    return;
  }
  Log("order cloud: action " + std::string(1, action) + " on an unknown strategy order " + std::to_string(recordId) +
      " of " + link.user);
}

void OrderCloud::StrategyStep(const std::map<std::string, const PriceState*>& prices) {
  for (size_t n = 0; n < store_.ext2Items.size(); ++n) {
    Ext2Item& e = store_.ext2Items[n];
    const char state = e.State();
    if (state != 'L' && state != 'R') continue;
    std::string exchange;
    const std::string instrument = InstrumentOfLeg(TextAt(e.record, ext2::kContract, 51), &exchange);
    auto p = prices.find(instrument);
    if (p == prices.end()) continue;
    const std::string key = TextAt(e.record, ext2::kKey, 21);
    const uint32_t number = static_cast<uint32_t>(std::strtoul(key.c_str() + 3, nullptr, 10));
    auto& run = strategyRuns_[number];
    if (!run) run = std::make_unique<StrategyRun>();
    const char kind = static_cast<char>(e.record[ext2::kKind]);
    if (run->child != 0) {  // one child at a time
      bool inside = false;
      if (kind == 'G' && !run->chasing &&
          (TimedWindow(e, *run, *p->second, &inside) || ChaseDue(e, *run, *p->second, instrument))) {
        run->chasing = true;  // placed again once its cancel is through
        StrategyLog(e, kLineChase);
        CancelChild(e);
      } else if ((kind == 'F' || kind == 'H') && !run->chasing &&
                 (TimedWindow(e, *run, *p->second, &inside) || std::chrono::steady_clock::now() >= run->next)) {
        // Its interval or its time is over: a child still resting is
        // cancelled before the next one goes or the order ends.
        run->chasing = true;
        StrategyLog(e, kLineChildCancelled);
        CancelChild(e);
      }
      continue;
    }
    const int32_t filled = I32At(e.record, ext2::kFilled);
    const int quantity = static_cast<int>(U32Of(e.record, ext2::kQuantity));
    const PriceState& q = *p->second;
    const bool buy = ChildBuys(e.record);
    run->instrument = instrument;
    run->exchangeId = exchange;
    const int now = ChildNow(e, *run, q);
    if (now < 0) {
      // Its time is over: it ends with what it filled.
      StrategyChanged(e, 'F');
      StrategyLog(e, kLineTimeOver);
      continue;
    }
    const bool atMarket = now == kRestAtMarket;
    run->final = run->final || atMarket;
    const int lots = std::min<int>(std::min(SliceLots(e.record, number, run->count + 1), now), quantity - filled);
    if (lots <= 0) continue;
    const char type = atMarket ? 'm' : static_cast<char>(e.record[ext2::kPriceType]);
    const double value = F64At(e.record, ext2::kPrice);
    const double own = q.levels > 0 ? (buy ? q.bid[0] : q.ask[0]) : q.last;
    const double opposite = q.levels > 0 ? (buy ? q.ask[0] : q.bid[0]) : q.last;
    double price = type == 'A' ? value : type == 'L' ? q.last + value : type == 'Q' ? own + value : opposite + value;
    price += (buy ? 1 : -1) * static_cast<double>(SliceTicks(e.record)) * TickOf(instrument);
    if (kind == 'H') price += (buy ? 1 : -1) * F64Param(e.record, 24);
    run->child = store_.nextNumber++;
    run->chasing = false;
    run->placedAt = std::chrono::steady_clock::now();
    run->lots = lots;
    run->filled = 0;
    run->answered = false;
    run->instrument = instrument;
    run->exchangeId = exchange;
    ++run->count;
    childRefs_[run->child] = number;
    const double placed = OnTick(instrument, price, q);
    run->price = placed;
    char line[160];
    std::snprintf(line, sizeof line, "第%d笔子单 %s%d手 价格%.4g", run->count, buy ? "买" : "卖", lots, placed);
    StrategyLog(e, line);
    if (!Place(e.user, instrument, exchange, buy, static_cast<char>(e.record[ext2::kOffset]),
               static_cast<char>(e.record[ext2::kHedge]), lots, placed, type == 'm', run->child)) {
      run->child = 0;
      StrategyChanged(e, 'B', kErrUnknownSession, kTextUnknownSession);
    }
  }
}

bool OrderCloud::TimedWindow(Ext2Item& e, StrategyRun& run, const PriceState& q, bool* inside) {
  const auto now = std::chrono::steady_clock::now();
  if (run.started == std::chrono::steady_clock::time_point{}) run.started = now;
  const uint32_t duration = U32Of(e.record, ext2::kParams + kTimedDuration);
  if (duration > 0) {
    *inside = now < run.started + std::chrono::seconds(duration);
    return !*inside;
  }
  const uint32_t from = U32Of(e.record, ext2::kParams), to = U32Of(e.record, ext2::kParams + 4);
  const uint32_t at = static_cast<uint32_t>(q.stamp.hhmmss);
  *inside = at >= from && at <= to;
  return at > to;
}

bool OrderCloud::ChaseDue(Ext2Item& e, StrategyRun& run, const PriceState& q, const std::string& instrument) {
  const bool buy = e.record[ext2::kDirect] == 'B';
  const uint32_t ticks = U32Of(e.record, ext2::kParams + kChaseTicks);
  const uint32_t seconds = U32Of(e.record, ext2::kParams + kChaseSeconds);
  if (ticks > 0 && q.levels > 0) {
    const double away = ticks * TickOf(instrument) - 1e-9;
    // The own side's best has run away from the child's price.
    if (buy ? q.bid[0] - run.price >= away : run.price - q.ask[0] >= away) return true;
  }
  return seconds > 0 && std::chrono::steady_clock::now() >= run.placedAt + std::chrono::seconds(seconds);
}

int OrderCloud::ChildNow(Ext2Item& e, StrategyRun& run, const PriceState& q) {
  constexpr int kAny = 1 << 30;
  const bool buy = e.record[ext2::kDirect] == 'B';
  const uint32_t p1 = U32Of(e.record, ext2::kParams);
  switch (e.record[ext2::kKind]) {
    case 'B': {
      // Only while the opposite best shows the slice.
      const int shown = q.levels > 0 ? (buy ? q.askVolume[0] : q.bidVolume[0]) : 0;
      return shown >= static_cast<int>(p1) ? kAny : 0;
    }
    case 'I': {
      const double price = F64At(e.record, ext2::kPrice);
      return q.last != 0 && (buy ? q.last <= price + 1e-9 : q.last >= price - 1e-9) ? kAny : 0;
    }
    case 'K': {
      // Armed once the last has come to its trigger from the side it was on
      // when the order came.
      const double trigger = F64Param(e.record, 8);
      if (q.last == 0) return 0;
      if (run.side == 0) run.side = q.last >= trigger ? -1 : 1;
      if (!run.armed && (run.side < 0 ? q.last <= trigger + 1e-9 : q.last >= trigger - 1e-9)) {
        run.armed = true;
        StrategyLog(e, kLineArmed);
      }
      return run.armed ? kAny : 0;
    }
    case 'E': {
      // The market's volume since the order started, at its share.
      if (run.volumeFrom < 0) run.volumeFrom = q.volume;
      const int64_t traded = q.volume - run.volumeFrom;
      const int64_t due = traded * static_cast<int64_t>(U32Of(e.record, ext2::kParams + 12)) / 100;
      return static_cast<int>(std::max<int64_t>(due - I32At(e.record, ext2::kFilled), 0));
    }
    case 'G': {
      bool inside = false;
      if (!TimedWindow(e, run, q, &inside)) return inside ? kAny : 0;
      if (e.record[ext2::kParams + kChaseAtMarket] == 'Y' && !run.final) return kRestAtMarket;
      return -1;
    }
    case 'J': {
      // The rest's slices spread evenly over the trading time left today.
      const auto periods = exchange_.TradingPeriods(run.instrument);
      if (!IsTrading(periods, q.stamp, exchange_.Sessions())) return 0;
      const int left = TradingSecondsLeft(periods, q.stamp);
      const int at = TradingDaySecond(SecondOfDay(q.stamp));
      if (run.sliceDay != exchange_.TradingDay()) {  // a good-till-cancelled order's next day starts afresh
        run.sliceDay = exchange_.TradingDay();
        run.sliceAt = -1;
      }
      if (run.sliceAt >= 0 && at < run.sliceAt) return 0;
      const int rest = static_cast<int>(U32Of(e.record, ext2::kQuantity)) - I32At(e.record, ext2::kFilled);
      const int slices = (rest + static_cast<int>(p1) - 1) / static_cast<int>(p1);
      run.sliceAt = at + left / std::max(slices, 1);
      return kAny;
    }
    case 'F':
    case 'H': {
      bool inside = false;
      if (TimedWindow(e, run, q, &inside)) return -1;
      const auto now = std::chrono::steady_clock::now();
      if (!inside || now < run.next) return 0;
      run.next = now + std::chrono::seconds(U32Of(e.record, ext2::kParams + IntervalAt(e.record[ext2::kKind])));
      return kAny;
    }
    default: return kAny;
  }
}

void OrderCloud::ChildAnswered(uint32_t childNumber, const Placed& placed) {
  const uint32_t number = childRefs_[childNumber];
  Ext2Item* e = FindStrategy(number);
  auto run = strategyRuns_.find(number);
  if (e == nullptr || run == strategyRuns_.end() || run->second->child != childNumber) return;
  if (placed.msg != sim::Msg::OnRtnOrder) {
    if (placed.error == 0) return;
    run->second->child = 0;
    StrategyLog(*e, "子单被拒绝: " + std::to_string(placed.error));
    StrategyChanged(*e, 'B', placed.error, placed.text);
    return;
  }
  CThostFtdcOrderField o;
  std::memcpy(&o, placed.record.data(), sizeof o);
  if (!run->second->answered) {  // the first push: placed
    run->second->answered = true;
    char system[32];
    std::snprintf(system, sizeof system, "%019do", o.BrokerOrderSeq);
    int32_t children = I32At(e->record, ext2::kChildren) + 1;
    std::memcpy(e->record + ext2::kChildren, &children, 4);
    Send(e->user, EncodeExt2Child(TextAt(e->record, ext2::kKey, 21), TextAt(e->record, ext2::kSign, 21), system));
    StrategyChanged(*e, e->State());
  }
  if (o.OrderStatus == '5') {
    run->second->child = 0;  // cancelled: the next step places the rest again while it runs
  }
}

void OrderCloud::ChildFilled(uint32_t childNumber, int volume, double price) {
  const uint32_t number = childRefs_[childNumber];
  Ext2Item* e = FindStrategy(number);
  auto run = strategyRuns_.find(number);
  if (e == nullptr) return;
  const int32_t before = I32At(e->record, ext2::kFilled), filled = before + volume;
  const double average = (F64At(e->record, ext2::kAverage) * before + price * volume) / (filled > 0 ? filled : 1);
  std::memcpy(e->record + ext2::kFilled, &filled, 4);
  std::memcpy(e->record + ext2::kAverage, &average, 8);
  const uint32_t quantity = U32Of(e->record, ext2::kQuantity);
  const double share = quantity > 0 ? 100.0 * filled / quantity : 0;
  std::memcpy(e->record + ext2::kShare, &share, 8);
  if (run != strategyRuns_.end() && run->second->child == childNumber) {
    run->second->filled += volume;
    if (run->second->filled >= run->second->lots) run->second->child = 0;  // the next at the next step
  }
  if (filled >= static_cast<int32_t>(quantity) && (e->State() == 'L' || e->State() == 'R')) {
    StrategyChanged(*e, 'F');
    StrategyLog(*e, kLineFinished);
    return;
  }
  StrategyChanged(*e, e->State());
}

void OrderCloud::CancelChild(Ext2Item& e) {
  const std::string key = TextAt(e.record, ext2::kKey, 21);
  auto run = strategyRuns_.find(static_cast<uint32_t>(std::strtoul(key.c_str() + 3, nullptr, 10)));
  if (run == strategyRuns_.end() || run->second->child == 0) return;
  LegOrder child;
  child.number = run->second->child;
  child.instrument = run->second->instrument;
  child.exchangeId = run->second->exchangeId;
  CancelLeg(e.user, child);
}

}  // namespace simfront::cloud
