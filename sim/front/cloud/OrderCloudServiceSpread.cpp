// SharedServices' spread orders, handed over on its service link: the cloud
// keeps each 1,424-byte record under SharedServices' id and works it as a
// spread order of its legs' accounts (the arbitrage modes as the spread
// types, stops that close the legs, repairs that complete another order),
// pushing the record back after each change.
#include <cstdio>
#include <cstring>

#include "CloudFields.h"
#include "Log.h"
#include "OrderCloud.h"

namespace simfront::cloud {

namespace {

// Turns SharedServices' spread records into the cloud's own spread orders and reports their
// progress back. ServiceSpread checks a record, translates it into the layout of ExtItem::record
// and stores both forms side by side in store_.extItems; ServiceSpreadAction then cancels, pauses,
// resumes or moves it by id. Progress is counted in the cloud's record, and ServiceSpreadChanged
// copies it into the service record and writes that to the open service links. ServiceLegFilled
// keeps the average leg prices and credits a repair's fills to the order it repairs.
inline constexpr int kErrRepair = 8;
inline const char* const kTextRepair = "被修复的套利单仍在执行";
inline const char* const kTextLegSession = "套利单腿账号未登录云端";

// Repair lies between the stop modes in number but is not one of them. A range test from 11 to 14
// takes it in, as TypeOf wants, so tests for stops name the three stop modes one by one.
constexpr uint16_t kModeStopLoss = 11, kModeTakeProfit = 12, kModeRepair = 13, kModeTrailing = 14;

// The fields sit at arbitrary byte offsets, so they are copied out rather than read through a cast
// pointer, which could be misaligned.
uint16_t ServiceMode(const std::vector<uint8_t>& r) {
  uint16_t v;
  std::memcpy(&v, r.data() + svc::kMode, 2);
  return v;
}
uint32_t ServiceU32(const std::vector<uint8_t>& r, size_t at) {
  uint32_t v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}
void PutI32(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

// The spread type the mode works as: 1-4 that leg first, 5-8 the same with
// the first leg's time, 9 and 10 all legs at once; stops and repairs place
// all their legs at once.
char TypeOf(uint16_t mode) {
  // Mode 3 gives 'C' and mode 6 gives '2'. An unknown mode gives the number 0, not the character
  // '0', and ServiceSpread refuses the order on it.
  if (mode >= 1 && mode <= 4) return static_cast<char>('A' + mode - 1);
  if (mode >= 5 && mode <= 8) return static_cast<char>('1' + mode - 5);
  if (mode == 10) return 'E';
  return mode == 9 || (mode >= kModeStopLoss && mode <= kModeTrailing) ? '0' : 0;
}

// "DCE|F|A|2305" of a leg's key.
std::string LegText(const uint8_t* key) {
  const std::string exchange = TextAt(key, 0, 11), commodity = TextAt(key, 12, 11), month = TextAt(key, 23, 11);
  return exchange + "|" + std::string(1, key[11] != 0 ? static_cast<char>(key[11]) : 'F') + "|" + commodity + "|" +
         month;
}

// A GBK text cut to fit a field of width bytes at a character's end.
std::string CutGbk(const std::string& text, size_t width) {
  // One byte of the width is kept for the closing zero, so a width of 21 holds ten two-byte
  // characters. A lone lead byte at the end may push at past the text, which substr tolerates
  // because it clips its length.
  size_t at = 0;
  while (at < text.size()) {
    const size_t n = static_cast<unsigned char>(text[at]) >= 0x81 ? 2 : 1;
    if (at + n > width - 1) break;
    at += n;
  }
  return text.substr(0, at);
}

}  // namespace

bool OrderCloud::ServiceStop(const ExtItem& e) {
  const uint16_t mode = ServiceMode(e.service);
  return mode == kModeStopLoss || mode == kModeTakeProfit || mode == kModeTrailing;
}

char OrderCloud::ServiceLegOffset(const ExtItem& e, int leg, const std::string& user, const std::string& instrument,
                                  const std::string& exchange, bool buy, int lots) {
  char offset = static_cast<char>(e.record[kExt1LegOffset + leg]);
  // The position looked up is the one the leg would close: a buy closes a short ('1'), a sell a
  // long ('0').
  const Exchange::Holding held = exchange_.HoldingOf(user, instrument, buy ? '1' : '0');
  // The order of the two tests matters, because an opening leg turned into a close here still has
  // to pass the test for today's lots. On SHFE, a close of 3 lots against 5 held, 4 of them from
  // today, finds only 1 older lot and becomes 'T'. When neither part covers the lots alone, the
  // offset stays 'C'.
  if (offset == 'O' && e.service[svc::kAutoOffset] != 0 && held.lots >= lots) offset = 'C';
  if (offset == 'C' && (exchange == "SHFE" || exchange == "INE") && held.lots - held.todayLots < lots &&
      held.todayLots >= lots)
    offset = 'T';
  return offset;
}

ExtItem* OrderCloud::FindServiceSpread(uint32_t id) {
  for (ExtItem& e : store_.extItems)
    if (e.Service() && e.recordId == id) return &e;
  return nullptr;
}

double OrderCloud::TriggerOf(ExtItem& e, double spread) {
  const double trigger = F64At(e.record, kExt1Trigger);
  if (!e.Service() || ServiceMode(e.service) != kModeTrailing) return trigger;
  // A trailing stop follows the spread's best since it was held, the
  // distance behind it, never back past its own price: a fall stop ('L')
  // rises with the spread, a rise stop ('G') falls with it.
  const bool fall = e.record[kExt1Condition] == 'L';
  // A best of 0 means none has been seen yet, so the first spread is taken as it is. Each new best
  // is saved, so that it is part of the stored order.
  if (e.best == 0 || (fall ? spread > e.best : spread < e.best)) {
    e.best = spread;
    Save();
  }
  // With a fall stop at 100 and a distance of 5, a best of 103 leaves the trigger at 100, since 98
  // would be looser, and a best of 110 lifts it to 105.
  const double distance = F64At(e.service.data(), svc::kTrailDistance);
  return fall ? std::max(trigger, e.best - distance) : std::min(trigger, e.best + distance);
}

// An order refused for its id, legs or sessions is not stored, so handing it over again has it
// checked afresh. One refused later as unworkable is stored in state 'B', and a second handover of
// that id only returns the stored record.
void OrderCloud::ServiceSpread(Link& link, const Frame& f) {
  uint32_t request = 0;
  ExtItem e;
  if (!DecodeServiceSpread(f.record, &request, &e.service)) return;
  // r and, further down, x refer into the local e. Neither may be used once e has been moved into
  // store_.extItems; from there on the code works through held.
  const std::vector<uint8_t>& r = e.service;
  const int32_t id = I32At(r.data(), svc::kId);
  if (ExtItem* known = id > 0 ? FindServiceSpread(static_cast<uint32_t>(id)) : nullptr) {
    // Handed over again after a lost link: the cloud's record stands.
    link.Write(EncodeServiceAnswer(request, 0, ""));
    link.Write(EncodeServiceSpreadState(known->service));
    return;
  }
  uint64_t legCount;
  std::memcpy(&legCount, r.data() + svc::kLegCount, 8);
  // A count outside 1 to 4 becomes 0 and leads to a refusal, so no per-leg field is read or
  // written with an index beyond the fourth leg.
  const int legs = legCount >= 1 && legCount <= 4 ? static_cast<int>(legCount) : 0;
  for (int k = 0; k < legs; ++k) e.legUsers[k] = TextAt(r.data(), svc::kLegUserNo + 21 * k, 21);
  int32_t code = 0;
  const char* text = "";
  std::string why;
  if (id <= 0 || legs == 0) {
    code = kErrKind, text = kTextKind, why = "no id or legs";
  } else {
    for (int k = 0; k < legs && code == 0; ++k)
      if (!HasCloudSession(e.legUsers[k]))
        code = kErrNoCloudSession, text = kTextLegSession, why = "leg " + std::to_string(k + 1) + "'s account " +
                                                                  e.legUsers[k] + " has no cloud session";
  }
  if (code != 0) {
    Log("order cloud: spread order of SharedServices refused: " + why);
    link.Write(EncodeServiceAnswer(request, code, text));
    // Not held: SharedServices hears it ended.
    if (id > 0) {
      e.service[svc::kOrderState] = e.service[svc::kSubStatus] = 'B';
      e.service[svc::kListState] = 'E';
      const std::string cut = CutGbk(text, 21);
      std::memset(e.service.data() + svc::kFinalText, 0, 21);
      std::memcpy(e.service.data() + svc::kFinalText, cut.data(), cut.size());
      link.Write(EncodeServiceSpreadState(e.service));
    }
    return;
  }
  const uint16_t mode = ServiceMode(r);
  // The first leg's account stands as the owner of the whole order, while legUsers keeps the
  // account of each leg.
  e.user = e.legUsers[0];
  e.recordId = static_cast<uint32_t>(id);
  e.tradingDay = static_cast<uint32_t>(exchange_.TradingDay());
  uint8_t* x = e.record;
  std::memcpy(x + kExt1Sign, r.data() + svc::kLegs, 20);
  std::memcpy(x + kExt1User, e.user.data(), std::min<size_t>(e.user.size(), 20));
  std::memcpy(x + kExt1Spread, r.data() + svc::kSpreadNo, 100);
  PutI32(x + kExt1LegCount, legs);
  x[kExt1Type] = static_cast<uint8_t>(TypeOf(mode));
  const char direct = r[svc::kDirect] == 'S' ? 'S' : 'B';
  x[kExt1Direct] = static_cast<uint8_t>(direct);
  const bool stop = mode == kModeStopLoss || mode == kModeTakeProfit || mode == kModeTrailing;
  for (int k = 0; k < legs; ++k) {
    const std::string leg = LegText(r.data() + svc::kLegs + svc::kLegKeyBytes * k + 21);
    std::memcpy(x + kExt1Legs + 51 * k, leg.data(), std::min<size_t>(leg.size(), 50));
    // The record holds each leg's own side; the cloud's, the side as the
    // spread is defined (a sold spread's legs are the other way round).
    const char own = static_cast<char>(r[svc::kLegDirect + k]);
    // In a sold spread a leg that itself sells is stored as 'B', and one that buys as 'S'. A side
    // that is neither is passed on unchanged.
    x[kExt1LegSide + k] = static_cast<uint8_t>(direct == 'B' ? own : own == 'B' ? 'S' : own == 'S' ? 'B' : own);
    int64_t ratio;
    std::memcpy(&ratio, r.data() + svc::kLegRatio + 8 * k, 8);
    // The 64-bit ratio is narrowed only within 1 to 100000. Zero is kept, since a repair may leave
    // a leg alone, and anything else becomes -1, which the repair check below refuses.
    PutI32(x + kExt1LegRatio + 4 * k, ratio > 0 && ratio <= 100000 ? static_cast<int32_t>(ratio) : ratio == 0 ? 0 : -1);
    char offset = static_cast<char>(r[svc::kLegOffset + k]);
    if (stop && offset != 'T') offset = 'C';  // a stop closes its legs
    x[kExt1LegOffset + k] = static_cast<uint8_t>(offset == 'C' || offset == 'T' ? offset : 'O');
    const char hedge = static_cast<char>(r[svc::kLegHedge + k]);
    x[kExt1LegHedge + k] = static_cast<uint8_t>(hedge == 'B' ? 'B' : 'T');
    const uint32_t priceType = ServiceU32(r, svc::kLegPriceType + 4 * k);
    x[kExt1LegPriceKind + k] = static_cast<uint8_t>(priceType == 1 ? 'M' : priceType == 2 ? 'Q' : priceType == 3 ? 'm' : 'L');
    std::string exchange;
    const double tick = TickOf(InstrumentOfLeg(leg, &exchange));
    const int32_t ticks = priceType == 3 ? 0 : I32At(r.data(), svc::kLegPriceOffset + 4 * k);
    const bool buy = own == 'B';
    // The sign follows the leg's own side, not the turned one stored above, because that is the
    // side really traded. A sell with 2 ticks of 0.5 gets -1.0. For price type 3 the ticks are
    // ignored and the addition is 0.
    const double add = ticks * tick * (buy ? 1 : -1);  // a buy pays more, a sell takes less
    std::memcpy(x + kExt1LegPriceAdd + 8 * k, &add, 8);
  }
  x[kExt1Validity] = '1';  // held until it is done or cancelled
  // A repair is a single lot whose ratios are the lots to place: ratios of 3 and 0 place 3 lots of
  // the first leg and none of the second.
  PutI32(x + kExt1Quantity, mode == kModeRepair ? 1 : static_cast<int32_t>(ServiceU32(r, svc::kOrderQty)));
  std::memcpy(x + kExt1Trigger, r.data() + svc::kTrigger, 8);
  x[kExt1Condition] = r[svc::kCondition];
  const uint32_t ranges = std::min<uint32_t>(ServiceU32(r, svc::kRangeCount), 4);
  for (uint32_t k = 0; k < ranges; ++k) {
    std::memcpy(x + kExt1WindowBegin + 4 * k, r.data() + svc::kBeginTime + 4 * k, 4);
    std::memcpy(x + kExt1WindowEnd + 4 * k, r.data() + svc::kEndTime + 4 * k, 4);
  }
  x[kExt1Split] = r[svc::kSplit];
  std::memcpy(x + kExt1CancelAfter, r.data() + svc::kCancelTime, 4);
  const uint32_t number = store_.nextNumber++;
  char key[24];
  // The key is made of three letters and 17 digits, so number 42 gives CLD00000000000000042. Its
  // 20 characters and the closing zero fit the 24 bytes.
  std::snprintf(key, sizeof key, "CLD%017u", number);
  std::memcpy(x + kExt1Key, key, std::strlen(key));

  // Whether it can be worked: a repair needs legs with lots and an order
  // it completes that no longer works (its lots would be placed twice).
  std::string refused;
  const char* refusedText = kTextKind;
  int32_t refusedCode = kErrKind;
  if (mode == kModeRepair) {
    const uint32_t of = ServiceU32(r, svc::kRepairOf);
    // The lookup runs before the new order is stored, so a repair that names its own id finds no
    // target and is refused.
    const ExtItem* target = FindServiceSpread(of);
    bool lots = false;
    for (int k = 0; k < legs; ++k) {
      std::string exchange;
      if (InstrumentOfLeg(TextAt(x, kExt1Legs + 51 * k, 51), &exchange).empty())
        refused = "leg " + std::to_string(k + 1) + " is no futures contract";
      lots = lots || I32At(x, kExt1LegRatio + 4 * k) > 0;
      if (I32At(x, kExt1LegRatio + 4 * k) < 0) refused = "leg " + std::to_string(k + 1) + " has no lots";
    }
    if (!lots) refused = "no leg has lots";
    if (target == nullptr) {
      // These tests overwrite any reason found earlier, so the log names only the last one. State
      // '5' counts as still working next to Held(), and the leg counts must agree because fills
      // are credited leg by leg.
      refused = "no order " + std::to_string(of) + " to repair";
    } else if (target->Held() || target->State() == '5' || SpreadLegs(target->record) != legs) {
      refused = "order " + std::to_string(of) + " still works or has other legs";
      refusedText = kTextRepair, refusedCode = kErrRepair;
    }
  } else if (TypeOf(mode) == 0) {
    refused = "mode " + std::to_string(mode);
  } else {
    SpreadWorkable(x, &refused);
  }
  if (r[svc::kSecondTrigger] != 0 || ServiceU32(r, svc::kCoverTime) != 0 || F64At(r.data(), svc::kFishRange) != 0)
    Log("order cloud: spread order " + std::to_string(id) + " of SharedServices: its second trigger, automatic cover "
        "and fishing are carried, not worked");
  link.Write(EncodeServiceAnswer(request, refused.empty() ? 0 : refusedCode, refused.empty() ? "" : refusedText));
  // The order is stored even when refused, so that SpreadChanged has a lasting item on which to
  // record state 'B' and the reason.
  store_.extItems.push_back(std::move(e));
  ExtItem& held = store_.extItems.back();
  if (!refused.empty()) {
    Log("order cloud: spread order " + std::to_string(id) + " of SharedServices refused: " + refused);
    return SpreadChanged(held, 'B', refusedCode, refusedText);
  }
  Log("order cloud: spread order " + std::to_string(id) + " of SharedServices, mode " + std::to_string(mode) +
      ", held as " + key);
  SpreadChanged(held, '2');
  if (mode != kModeRepair) return;
  // A repair places its legs at once.
  std::map<std::string, const PriceState*> prices;
  // prices holds pointers into snap, so snap has to outlive the StartRound call. A leg without a
  // snapshot has no entry in the map, and two legs in one instrument share one.
  PriceState snap[4];
  for (int k = 0; k < legs; ++k) {
    std::string exchange;
    const std::string instrument = InstrumentOfLeg(TextAt(held.record, kExt1Legs + 51 * k, 51), &exchange);
    if (exchange_.Snapshot(instrument, &snap[k])) prices[instrument] = &snap[k];
  }
  if (!StartRound(held, prices)) SpreadChanged(held, 'B', kErrUnknownSession, kTextUnknownSession);
}

void OrderCloud::ServiceSpreadAction(Link& link, const Frame& f) {
  SpreadAction a;
  if (!DecodeServiceSpreadAction(f.record, &a)) return;
  ExtItem* e = FindServiceSpread(a.id);
  if (e == nullptr) {
    Log("order cloud: action " + std::string(1, a.action) + " for an unknown spread order " + std::to_string(a.id));
    link.Write(EncodeServiceAnswer(a.request, kErrUnknown, kTextUnknown));
    return;
  }
  const char from = e->State();
  // to stays 0 unless the action fits the present state, and 0 is what leads to the refusal below.
  // Only an order in '2' can be paused to 'D', and only one in 'D' resumed to '2'.
  char to = 0;
  switch (a.action) {
    case 'C':
      if (e->Held() || from == '5') {
        bool filled = false;
        auto run = runs_.find(SpreadNumber(*e));
        // Leg orders are cancelled before the order's own state changes. An order with no entry in
        // runs_ has none to cancel here.
        if (run != runs_.end()) CancelLegs(*e, *run->second);
        for (int k = 0; k < 4; ++k) filled = filled || I32At(e->record, kExt1LegFilled + 4 * k) > 0;
        // A fill on any one leg is enough for 'A', even if no whole spread lot was matched; '9'
        // means nothing was filled.
        to = filled ? 'A' : '9';
      }
      break;
    case 'S': to = from == '2' ? 'D' : 0; break;
    case 'R': to = from == 'D' ? '2' : 0; break;
    case 'M':
      // A drag on the spread's chart: the trigger (and the quantity, when
      // given) of an order still waiting.
      if (e->Held() && (a.quantity == 0 || static_cast<int32_t>(a.quantity) >= I32At(e->record, kExt1Done))) {
        to = from;
        // The price goes into both forms: the cloud's record is the one worked, the service record
        // the one sent back. Changing only one would leave them disagreeing.
        std::memcpy(e->record + kExt1Trigger, &a.price, 8);
        std::memcpy(e->service.data() + svc::kTrigger, &a.price, 8);
        // A quantity of 0 means it was not given. A repair keeps its quantity of 1, because its
        // lots are in the ratios.
        if (a.quantity > 0 && ServiceMode(e->service) != kModeRepair) {
          PutI32(e->record + kExt1Quantity, static_cast<int32_t>(a.quantity));
          std::memcpy(e->service.data() + svc::kOrderQty, &a.quantity, 4);
        }
        // The old best would keep a trailing stop at its former level, so trailing starts again
        // from the next spread seen.
        e->best = 0;
      }
      break;
    default: break;
  }
  if (to == 0) {
    Log("order cloud: spread order " + std::to_string(a.id) + ": action " + std::string(1, a.action) +
        " refused in state " + std::string(1, from));
    link.Write(EncodeServiceAnswer(a.request, kErrState, kTextState));
    return;
  }
  Log("order cloud: spread order " + std::to_string(a.id) + ": action " + std::string(1, a.action) + ", state " +
      std::string(1, to));
  link.Write(EncodeServiceAnswer(a.request, 0, ""));
  SpreadChanged(*e, to);
}

void OrderCloud::ServiceLegFilled(ExtItem& e, int leg, int volume, double price) {
  if (!e.Service() || volume <= 0) return;
  // The leg's filled lots are read as the count before this fill, so the caller must not have
  // added volume to e's record yet. With 2 lots at 100, one more at 103 gives (200 + 103) / 3 =
  // 101.
  auto average = [&](ExtItem& of) {
    const int before = I32At(of.record, kExt1LegFilled + 4 * leg);
    uint8_t* at = of.service.data() + svc::kLegPrice + 8 * leg;
    const double was = F64At(of.service.data(), svc::kLegPrice + 8 * leg);
    const double now = (was * before + price * volume) / (before + volume);
    std::memcpy(at, &now, 8);
  };
  average(e);
  if (ServiceMode(e.service) != kModeRepair) return;
  ExtItem* target = FindServiceSpread(ServiceU32(e.service, svc::kRepairOf));
  if (target == nullptr) return;
  // The target's average has to be taken before its filled lots are raised on the next line, or
  // the new lots would be counted twice.
  average(*target);
  PutI32(target->record + kExt1LegFilled + 4 * leg, I32At(target->record, kExt1LegFilled + 4 * leg) + volume);
  // The spread lots the repaired order has matched: its legs' fills by
  // their ratios.
  const int legs = SpreadLegs(target->record);
  // -1 means no leg with a ratio has been seen yet. With ratios 1 and 2 and fills of 3 and 4 lots,
  // the legs allow 3 and 2 spreads, so 2 are matched.
  int matched = -1;
  for (int k = 0; k < legs; ++k) {
    const int32_t ratio = I32At(target->record, kExt1LegRatio + 4 * k);
    if (ratio <= 0) continue;
    const int lots = I32At(target->record, kExt1LegFilled + 4 * k) / ratio;
    matched = matched < 0 ? lots : std::min(matched, lots);
  }
  // The done count only ever rises here, so a lower figure worked out from the legs does not take
  // back lots already counted.
  if (matched > I32At(target->record, kExt1Done)) PutI32(target->record + kExt1Done, matched);
  Log("order cloud: repair " + std::to_string(e.recordId) + " adds " + std::to_string(volume) + " lots to leg " +
      std::to_string(leg + 1) + " of spread order " + std::to_string(target->recordId));
  // Once the repair completes the quantity, the repaired order moves to '6'. Otherwise it keeps
  // its state, and the call serves to pass on the new fills.
  const bool whole = I32At(target->record, kExt1Done) >= I32At(target->record, kExt1Quantity);
  SpreadChanged(*target, whole ? '6' : target->State());
}

// The leg is kept with its order number, and the pair goes out at once to each open service link,
// not just the one that handed the order over.
void OrderCloud::ServiceLegPlaced(ExtItem& e, int leg, const std::string& orderNumber) {
  e.legOrders.emplace_back(leg, orderNumber);
  const std::vector<uint8_t> frame = EncodeServiceSpreadLeg(e.recordId, leg, orderNumber);
  for (auto& l : links_)
    if (l->service && !l->closed.load()) l->Write(frame);
}

void OrderCloud::ServiceSpreadChanged(ExtItem& e) {
  uint8_t* r = e.service.data();
  const uint16_t mode = ServiceMode(e.service);
  const int legs = SpreadLegs(e.record);
  const int32_t quantity = I32At(e.record, kExt1Quantity);
  for (int k = 0; k < 4; ++k) {
    const int32_t ratio = k < legs ? std::max(I32At(e.record, kExt1LegRatio + 4 * k), 0) : 0;
    const int32_t filled = I32At(e.record, kExt1LegFilled + 4 * k);
    // A repair's ratio is already its number of lots. For other modes, quantity 3 with ratio 2
    // plans 6 lots, and 4 filled leave 2. Negative ratios count as 0, as do legs beyond the
    // order's count.
    const int32_t planned = mode == kModeRepair ? ratio : quantity * ratio;
    PutI32(r + svc::kLegRemain + 4 * k, std::max(planned - filled, 0));
    PutI32(r + svc::kLegFilled + 4 * k, filled);
  }
  PutI32(r + svc::kDone, I32At(e.record, kExt1Done));
  const char state = e.State();
  r[svc::kOrderState] = r[svc::kSubStatus] = static_cast<uint8_t>(state);
  r[svc::kListState] = e.Held() || state == '5' ? 'A' : 'E';
  // The field is cleared first so that a shorter text leaves no bytes of the last one behind; the
  // cut to 20 bytes keeps a closing zero.
  std::memset(r + svc::kFinalText, 0, 21);
  const std::string text = CutGbk(TextAt(e.record, kExt1Text, 201), 21);
  std::memcpy(r + svc::kFinalText, text.data(), text.size());
  const std::vector<uint8_t> frame = EncodeServiceSpreadState(e.service);
  for (auto& l : links_)
    if (l->service && !l->closed.load()) l->Write(frame);
}

}  // namespace simfront::cloud
