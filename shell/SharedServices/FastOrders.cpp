#include "FastOrders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <korvane/ContractKey.h>
#include <korvane/DataContainer.h>

namespace standin {

namespace {

constexpr std::size_t kFastFlagsAt = 4;  // 361 of the request
constexpr std::uint32_t kFastSent = 0x10, kBackHand = 0x1;
constexpr std::int32_t kFastRefused = 1;
constexpr std::uint32_t kClearPositions = 256;
constexpr double kFastEps = 1e-9;

// Texts of the answers (UTF-8).
constexpr char kNoQuoteText[] = "\xe6\x97\xa0\xe8\xa1\x8c\xe6\x83\x85\xef\xbc\x8c\xe4\xb8\x8d\xe8\x83\xbd\xe5\xae\x9a\xe4\xbb\xb7";  // 无行情，不能定价
constexpr char kNothingToCloseText[] = "\xe6\xb2\xa1\xe6\x9c\x89\xe5\x8f\xaf\xe5\xb9\xb3\xe7\x9a\x84\xe6\x8c\x81\xe4\xbb\x93";  // 没有可平的持仓
constexpr char kHubRefusedText[] = "\xe4\xba\xa4\xe6\x98\x93\xe6\x9c\x8d\xe5\x8a\xa1\xe6\x8b\x92\xe7\xbb\x9d\xe4\xba\x86\xe5\xa7\x94\xe6\x89\x98";  // 交易服务拒绝了委托
constexpr char kBadKindText[] = "\xe4\xbb\xb7\xe6\xa0\xbc\xe6\x96\xb9\xe5\xbc\x8f\xe6\x97\xa0\xe6\x95\x88";  // 价格方式无效
constexpr char kBadDirectText[] = "\xe4\xb9\xb0\xe5\x8d\x96\xe6\x96\xb9\xe5\x90\x91\xe6\x97\xa0\xe6\x95\x88";  // 买卖方向无效
constexpr char kUnknownText[] = "\xe5\x90\x88\xe7\xba\xa6\xe4\xb8\x8d\xe5\xad\x98\xe5\x9c\xa8";  // 合约不存在

FastOrders::Outcome Refused(const char* text) {
  FastOrders::Outcome out;
  out.code = kFastRefused;
  out.text = text;
  return out;
}

std::string FastText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Whether lots close apart (today's as 'T') on a cover mode.
bool Offsets(char coverMode) { return coverMode == 'C' || coverMode == 'T'; }

// The close offset of `qty` lots against a position of `held`: where
// today's lots close apart, one order closes one kind of lots (the earlier
// ones when they cover it), as the extended orders resolve it.
char CloseOffset(char coverMode, std::int32_t qty, std::int32_t total, std::int32_t earlier) {
  earlier = std::clamp(earlier, 0, total);
  const std::int32_t today = total - earlier;
  return coverMode == 'T' && earlier < qty && (earlier == 0 || today >= qty) ? 'T' : 'C';
}

double OnTick(double price, double tick) {
  if (tick <= kFastEps) return price;
  return std::round(price / tick) * tick;
}

}  // namespace

bool FastOrders::IsFastOrder(const korvane::TOrderInsert& order, const void* extra) {
  if (extra == nullptr || order.OrderWay != 'F') return false;
  std::uint32_t flags = 0;
  std::memcpy(&flags, static_cast<const std::uint8_t*>(extra) + kFastFlagsAt, 4);
  return (flags & kFastSent) != 0;
}

std::int32_t FastOrders::Answer(const korvane::TOrderInsert& order, const void* extra, double ratio, char* outText201,
                               void* outValues, std::int32_t kind, std::int32_t ticks, std::uint8_t automatic,
                               std::uint8_t ctrl) {
  std::uint32_t flags = 0;
  if (extra != nullptr) std::memcpy(&flags, static_cast<const std::uint8_t*>(extra) + kFastFlagsAt, 4);
  const Outcome out = Check(order, kind, ticks, automatic != 0, ctrl != 0, ratio, (flags & kBackHand) != 0);
  if (outText201 != nullptr) std::snprintf(outText201, 201, "%s", out.text.c_str());
  if (outValues != nullptr) {
    korvane::TOrderCheckValues values = out.values;
    if (out.code != 0) {
      values.Direct = order.Direct;
      values.Offset = order.Offset;
      values.OrderPrice = order.OrderPrice;
      values.OrderQty = order.OrderQty;
    }
    std::memcpy(outValues, &values, sizeof values);
  }
  if (out.code != 0 && s_.log) s_.log("fast order of " + FastText(order.UserNo, sizeof order.UserNo) + " refused: " + out.text);
  return out.code;
}

void FastOrders::LogOnce(std::atomic<bool>& flag, const char* line) {
  if (!flag.exchange(true) && s_.log) s_.log(line);
}

std::string FastOrders::Price(const korvane::TOrderInsert& order, std::int32_t kind, std::int32_t ticks, double tick,
                              korvane::TOrderInsert& out) {
  const bool buy = order.Direct == 'B';
  if (kind == 3) {
    out.OrderType = '1';
    out.OrderPrice = 0;
    return {};
  }
  out.OrderType = '2';
  if (kind == 4) {
    out.OrderPrice = OnTick(order.OrderPrice, tick);
    return out.OrderPrice > 0 ? std::string() : std::string(kNoQuoteText);
  }
  FastQuote q;
  if (!s_.quote || !s_.quote(korvane::ContractKeyText(order.Contract), q)) return kNoQuoteText;
  double base = 0;
  bool has = false;
  if (!PriceOfKind(q, kind, buy, base, has)) return kBadKindText;
  if (!has || base <= 0) return kNoQuoteText;
  double price = OnTick(base + (buy ? 1 : -1) * ticks * tick, tick);
  if (q.limitUp > 0) price = std::min(price, q.limitUp);
  if (q.limitDown > 0) price = std::max(price, q.limitDown);
  out.OrderPrice = price;
  return {};
}

std::int32_t FastOrders::Place(korvane::TOrderInsert order, Outcome& out) {
  const std::int32_t id = s_.place ? s_.place(order) : 0;
  if (id == 0) {
    out.code = kFastRefused;
    out.text = kHubRefusedText;
    return 0;
  }
  if (out.placed.empty()) {
    out.values.Direct = order.Direct;
    out.values.Offset = order.Offset;
    out.values.OrderPrice = order.OrderPrice;
    out.values.OrderQty = order.OrderQty;
  }
  out.placed.push_back(id);
  if (s_.log) {
    char line[160];
    std::snprintf(line, sizeof line, "fast order %d of %s: %c %c %.4f x %d", id,
                  FastText(order.UserNo, sizeof order.UserNo).c_str(), order.Direct, order.Offset, order.OrderPrice,
                  order.OrderQty);
    s_.log(line);
  }
  return id;
}

FastOrders::Outcome FastOrders::Check(const korvane::TOrderInsert& given, std::int32_t kind, std::int32_t ticks,
                                      bool automatic, bool ctrl, double ratio, bool backHand) {
  if (given.Direct != 'B' && given.Direct != 'S') return Refused(kBadDirectText);
  korvane::TOrderInsert hedged = given;
  if (std::strchr("TBSM", hedged.Hedge) == nullptr || hedged.Hedge == '\0') hedged.Hedge = 'T';
  return CheckHedged(hedged, kind, ticks, automatic, ctrl, ratio, backHand);
}

FastOrders::Outcome FastOrders::CheckHedged(const korvane::TOrderInsert& given, std::int32_t kind, std::int32_t ticks,
                                            bool automatic, bool ctrl, double ratio, bool backHand) {
  double tick = 0;
  char coverMode = 0;
  if (!s_.commodity || !s_.commodity(given, tick, coverMode)) return Refused(kUnknownText);
  if (ctrl) LogOnce(ctrlLogged_, "fast orders: the Ctrl flag is not served; the order is sized as without it");
  const int qtyType = s_.openQtyType ? s_.openQtyType() : 0;
  if (qtyType == 1 || qtyType == 2)
    LogOnce(qtyTypeLogged_, "fast orders: open quantity types 1 and 2 are not served; the default quantity sizes them");

  Outcome out;
  korvane::TOrderInsert order = given;
  const std::string text = Price(given, kind, ticks, tick, order);
  if (!text.empty()) return Refused(text.c_str());
  const std::string contract = korvane::ContractKeyText(given.Contract);
  const std::int32_t base = s_.defaultQty ? s_.defaultQty(contract) : 0;
  const double scaled = std::round((base > 0 ? base : 1) * (ratio > 0 ? ratio : 1));
  order.OrderQty = std::max<std::int32_t>(1, static_cast<std::int32_t>(scaled));

  // What the user holds opposite to the order.
  const std::string user = FastText(given.UserNo, sizeof given.UserNo);
  const char opposite = given.Direct == 'B' ? 'S' : 'B';
  std::int32_t held = 0, earlier = 0;
  if (s_.positions) {
    for (const FastPosition& p : s_.positions(user, contract)) {
      if (p.contract != contract || p.direct != opposite) continue;
      held += p.qty;
      earlier += p.earlier;
    }
  }
  const bool offsets = Offsets(coverMode);
  if (backHand) {
    if (held <= 0) return Refused(kNothingToCloseText);
    korvane::TOrderInsert close = order, open = order;
    close.OrderQty = held;
    close.Offset = offsets ? CloseOffset(coverMode, held, held, earlier) : 'N';
    open.OrderQty = held;
    open.Offset = offsets ? 'O' : 'N';
    if (Place(close, out) == 0) return out;
    Place(open, out);
    return out;
  }
  if (offsets && (automatic || order.Offset == 'N')) order.Offset = held > 0 ? 'C' : 'O';
  if (offsets && order.Offset == 'C') {
    if (held <= 0) return Refused(kNothingToCloseText);
    const std::int32_t asked = order.OrderQty;  // a packed field: copied before std::min binds it
    order.OrderQty = std::min(asked, held);
    order.Offset = CloseOffset(coverMode, order.OrderQty, held, earlier);
  }
  Place(order, out);
  return out;
}

std::int32_t FastOrders::QuickOperation(std::uint32_t operation, const std::string& given,
                                        const std::string& contract) {
  std::string user = given;
  user.erase(std::remove(user.begin(), user.end(), '^'), user.end());
  if (user.empty()) return kFastRefused;
  std::int32_t result = 0;
  const bool clear = (operation & kClearPositions) != 0;
  const std::uint32_t cancels = clear ? (s_.clearPosCancel && s_.clearPosCancel() ? 1u : 0u) : operation;
  if (cancels != 0 && s_.working) {
    std::vector<FastWorkingOrder> orders = s_.working(user);
    orders.erase(std::remove_if(orders.begin(), orders.end(),
                                [&](const FastWorkingOrder& o) { return !contract.empty() && o.contract != contract; }),
                 orders.end());
    std::sort(orders.begin(), orders.end(),
              [](const FastWorkingOrder& a, const FastWorkingOrder& b) { return a.sequence < b.sequence; });
    std::vector<std::int32_t> ids;
    for (const FastWorkingOrder& o : orders) {
      const bool open = o.offset == 'O';
      const bool take = (cancels & 1) != 0 || ((cancels & 2) != 0 && o.direct == 'B') ||
                        ((cancels & 4) != 0 && o.direct == 'S') || ((cancels & 8) != 0 && open) ||
                        ((cancels & 16) != 0 && !open && o.offset != 'N');
      if (take) ids.push_back(o.id);
    }
    if ((cancels & 32) != 0 && !orders.empty()) ids.push_back(orders.front().id);
    if ((cancels & 64) != 0 && !orders.empty()) ids.push_back(orders.back().id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::int32_t id : ids)
      if (!s_.cancel || s_.cancel(id) != 0) result = kFastRefused;
    if (s_.log) {
      char line[160];
      std::snprintf(line, sizeof line, "quick operation %u of %s: %zu working orders cancelled", operation,
                    user.c_str(), ids.size());
      s_.log(line);
    }
  }
  if (!clear) return result;
  std::size_t closes = 0;
  for (const FastPosition& p : s_.positions ? s_.positions(user, contract) : std::vector<FastPosition>{}) {
    if (p.qty <= 0 || (!contract.empty() && p.contract != contract)) continue;
    korvane::TOrderInsert order{};
    korvane::TContractSignKey key{};
    korvane::ContractTextToKey(p.sign, p.contract, key);
    std::memcpy(order.Sign, key.Sign, sizeof order.Sign);
    order.Contract = key.Key;
    std::memcpy(order.UserNo, user.data(), std::min(user.size(), sizeof order.UserNo - 1));
    order.OrderWay = 'F';
    order.ValidType = '0';
    order.ForceClose = 'N';
    order.Direct = p.direct == 'B' ? 'S' : 'B';
    order.Hedge = p.hedge;
    order.Offset = 'C';
    order.StrategyType = 'N';
    double tick = 0;
    char coverMode = 0;
    korvane::TOrderInsert priced = order;
    if (!s_.commodity || !s_.commodity(order, tick, coverMode) || !Price(order, 1, 0, tick, priced).empty()) {
      result = kFastRefused;
      continue;
    }
    priced.OrderQty = p.qty;
    priced.Offset = Offsets(coverMode) ? CloseOffset(coverMode, p.qty, p.qty, p.earlier) : 'N';
    Outcome out;
    if (Place(priced, out) == 0) result = kFastRefused;
    ++closes;
  }
  if (s_.log) {
    char line[160];
    std::snprintf(line, sizeof line, "quick operation %u of %s: %zu positions closed", operation, user.c_str(), closes);
    s_.log(line);
  }
  return result;
}

FastOrders::Sources FastSourcesOf(FastParts parts) {
  FastOrders::Sources s;
  const auto data = [hub = parts.hub]() -> korvane::ITradeData* {
    korvane::ITradeApi* api = hub ? hub() : nullptr;
    return api != nullptr ? api->GetTradeData() : nullptr;
  };
  s.quote = [feed = parts.feed](const std::string& contract, FastQuote& out) {
    korvane::IVornApi* api = feed ? feed() : nullptr;
    korvane::TQuoteSnapshot q{};
    if (api == nullptr || api->GetSnapshot(contract.c_str(), &q) <= 0) return false;
    const auto take = [&q](int id, double& value, bool* has) {
      const bool set = q.Fields[id].Set != 0;
      if (set) std::memcpy(&value, q.Fields[id].Value, 8);
      if (has != nullptr) *has = set;
    };
    take(korvane::kFieldLimitUp, out.limitUp, nullptr);
    take(korvane::kFieldLimitDown, out.limitDown, nullptr);
    take(4, out.last, &out.hasLast);
    take(17, out.bid, &out.hasBid);
    take(19, out.ask, &out.hasAsk);
    return true;
  };
  s.commodity = [data](const korvane::TOrderInsert& order, double& tick, char& coverMode) {
    korvane::ITradeData* d = data();
    if (d == nullptr) return false;
    d->LockData();
    const korvane::TCommodity* c = d->GetCommodity(&order);
    if (c != nullptr) tick = c->Core.TickSize, coverMode = c->Core.CoverMode;
    d->UnlockData();
    return c != nullptr;
  };
  s.defaultQty = [settings = parts.settings](const std::string& contract) {
    korvane::ISettingsStore* store = settings ? settings() : nullptr;
    if (store == nullptr) return std::int32_t{0};
    // The contract's own row, then its commodity's, then "Default".
    std::string commodity = contract;
    for (int bars = 0, i = 0; i < int(commodity.size()); ++i)
      if (commodity[i] == '|' && ++bars == 3) commodity.resize(i);
    korvane::TDefaultOrderQtyRow row{};
    for (const std::string& key : {contract, commodity}) {
      row = korvane::TDefaultOrderQtyRow{};
      store->GetDefaultOrderQty(key.c_str(), &row);
      if (FastText(row.Key, sizeof row.Key) == key) return row.Value1;
    }
    return row.Value1;
  };
  const auto fastKeys = [settings = parts.settings](korvane::TFastKeyCfg& out) {
    korvane::ISettingsStore* store = settings ? settings() : nullptr;
    out = korvane::TFastKeyCfg{};
    return store != nullptr && store->GetFastKeyCfg(&out);
  };
  s.clearPosCancel = [fastKeys] {
    korvane::TFastKeyCfg cfg;
    return fastKeys(cfg) && cfg.bClearPosCancel != 0;
  };
  s.openQtyType = [fastKeys] {
    korvane::TFastKeyCfg cfg;
    return fastKeys(cfg) ? int(cfg.uiQuickOpenQtyType) : 0;
  };
  s.positions = [data](const std::string& user, const std::string& contract) {
    std::vector<FastPosition> out;
    korvane::ITradeData* d = data();
    if (d == nullptr) return out;
    korvane::TDataContainer totals;
    d->LockData();
    d->GetPositionTotals(&totals, "");
    for (int i = 0; i < totals.Count(); ++i) {
      const auto* p = static_cast<const korvane::TPosition*>(totals.At(static_cast<std::uint32_t>(i)));
      if (p == nullptr || p->PositionQty <= 0 || FastText(p->UserNo, sizeof p->UserNo) != user) continue;
      FastPosition f;
      f.sign = FastText(p->Sign, sizeof p->Sign);
      f.contract = korvane::LegKeyText(p->Contract);
      if (!contract.empty() && f.contract != contract) continue;
      f.direct = p->Direct;
      f.hedge = p->Hedge;
      f.qty = p->PositionQty;
      f.earlier = p->PrePositionQty;
      out.push_back(f);
    }
    d->UnlockData();
    return out;
  };
  s.working = [data](const std::string& user) {
    std::vector<FastWorkingOrder> out;
    korvane::ITradeData* d = data();
    if (d == nullptr) return out;
    korvane::TDataContainer orders;
    d->LockData();
    d->GetWorkingOrders(&orders, 0, "");
    for (int i = 0; i < orders.Count(); ++i) {
      const auto* o = static_cast<const korvane::TOrder*>(orders.At(static_cast<std::uint32_t>(i)));
      if (o == nullptr || o->IsDeleted == 'Y' || o->WorkingQty <= 0 ||
          FastText(o->Insert.UserNo, sizeof o->Insert.UserNo) != user)
        continue;
      out.push_back({o->OrderId, korvane::ContractKeyText(o->Insert.Contract), o->Insert.Direct, o->Insert.Offset,
                     o->OrderId});
    }
    d->UnlockData();
    return out;
  };
  s.place = [hub = parts.hub](const korvane::TOrderInsert& order) {
    korvane::ITradeApi* api = hub ? hub() : nullptr;
    return api != nullptr ? std::int32_t(api->InsertOrder(&order)) : std::int32_t{0};
  };
  s.cancel = [hub = parts.hub](std::int32_t id) {
    korvane::ITradeApi* api = hub ? hub() : nullptr;
    return api != nullptr ? api->CancelOrder(static_cast<std::uint32_t>(id)) : -1;
  };
  s.log = parts.log;
  return s;
}

}  // namespace standin
