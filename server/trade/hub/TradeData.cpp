#include "TradeData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "HubSupport.h"
#include "korvane/StageStamps.h"
#include "StoreHelpers.h"
#include "Trade.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"
#include "platform/TraditionalChinese.h"

namespace korvane::hub {

namespace {

constexpr std::int32_t kMaxRecordText = 16 * 1024 * 1024;
constexpr int kEvent96Size = 244;
constexpr int kEvent97Size = 248;

// Depth of this thread's hold of the data lock, and the work it deferred.
thread_local int tHold = 0;
thread_local std::vector<std::function<void()>>* tDeferred = nullptr;

// Bytes [from, to) of one login record into another.
void CopyBytes(TLogin& dst, const TLogin& src, std::size_t from, std::size_t to) {
  std::memcpy(reinterpret_cast<char*>(&dst) + from, reinterpret_cast<const char*>(&src) + from, to - from);
}

bool IsStrategyType(char t) { return t != '\0' && std::strchr("BDEFGHIJLRSX", t) != nullptr; }

// Bounded reads of an event's record (the caller checked it is present;
// bytes past the event's size read as zero).
const char* Bytes(const TRawEvent& e) { return static_cast<const char*>(e.Record); }
std::string_view FieldAt(const TRawEvent& e, int offset, int size) {
  const int present = std::clamp(e.Size - offset, 0, size);
  return FieldText(Bytes(e) + offset, static_cast<std::size_t>(present));
}
std::string_view FirstField(const TRawEvent& e) { return FieldAt(e, 0, 21); }
std::string_view SecondField(const TRawEvent& e) { return FieldAt(e, 21, 21); }
char ByteAt(const TRawEvent& e, int offset) { return e.Size > offset ? Bytes(e)[offset] : '\0'; }
std::int32_t Int32At(const TRawEvent& e, int offset) {
  std::int32_t v = 0;
  if (e.Size >= offset + 4) std::memcpy(&v, Bytes(e) + offset, 4);
  return v;
}

}  // namespace

TradeData::TradeData(Trade* trade, const StoreTiming& timing)
    : trade_(trade), recycle_(notify_, timing.recycleMinAgeMs, timing.recyclePeriodMs) {
  notify_.StartThread();
  recycle_.StartThread();
  calc_ = std::make_unique<PositionCalc>(this, [this](const TLogin* login) {
    Hold hold(*this);
    return login != nullptr && IsStoredLogin(login) && login->Status == kTipReady;
  });
  calc_->StartThread();
  cloudReopen_ = std::make_unique<CloudReopen>([this] { ReopenCloudSessions(); }, timing.cloudReopenMs);
  cloudReopen_->Start();
  ReadParamFile();
  ReadCalcParamFile();
}

TradeData::~TradeData() { Shutdown(); }

void TradeData::Shutdown() {
  if (cloudReopen_) cloudReopen_->Shutdown();
  if (calc_) calc_->Shutdown();
  if (IVornApi* feed = Services().marketFeed) feed->UnsubscribeAll(&quoteSpi_);
  notify_.Shutdown();
  // Intakes that passed the closing check finish before anything goes.
  while (intakes_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  recycle_.Shutdown();
}

void TradeData::ReadParamFile() {
  const std::string file = Services().programFolder + "/config/ServiceHost.Param.pri";
  orderShowCount_ = platform::ProfileGetInt(file, "MarketMakerParam", "OrderShowCount", 0);
  if (orderShowCount_ < 0) orderShowCount_ = 0;
  positionFloatForbid_ = platform::ProfileGetInt(file, "TradeParam", "PositionFloatForbid", 0) != 0;
}

void TradeData::ReadCalcParamFile() {
  const std::string file = Services().programFolder + "/config/TvTrade.CalcParam.pri";
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return;
  std::uint32_t size = 0;
  if (std::fread(&size, 4, 1, f) != 1) {
    std::fclose(f);
    return;
  }
  if (size != sizeof(TCalcParam)) {
    std::fclose(f);
    std::remove(file.c_str());
    return;
  }
  std::uint32_t count = 0;
  if (std::fread(&count, 4, 1, f) == 1) {
    // The count is bounded by the records present.
    for (std::uint32_t i = 0; i < count; ++i) {
      auto p = std::make_unique<TCalcParam>();
      std::memset(p.get(), 0, sizeof *p);
      if (std::fread(p.get(), 1, sizeof *p, f) != sizeof *p) break;
      const std::string key = CalcParamKey(*p);
      TCalcParam* stored = p.get();
      calcParams_[key] = std::move(p);
      IndexCalcParam(stored);
    }
  }
  std::fclose(f);
}

// ---- cloud sessions -------------------------------------------------------

void CloudReopen::Shutdown() {
  {
    std::lock_guard<std::mutex> l(lock_);
    stopping_ = true;
    work_.clear();
  }
  wake_.notify_all();
  StopAndWait();
}

void CloudReopen::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> l(lock_);
    if (stopping_) return;
    work_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void CloudReopen::Run() {
  std::unique_lock<std::mutex> l(lock_);
  auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs_);
  while (!stopping_) {
    wake_.wait_until(l, due, [&] { return stopping_ || !work_.empty(); });
    if (stopping_) break;
    if (!work_.empty()) {
      std::function<void()> work = std::move(work_.front());
      work_.pop_front();
      l.unlock();
      try {
        work();
      } catch (...) {
        LogError("queued session request failed");
      }
      work = nullptr;  // its captures (login copies) go before the lock is taken again
      l.lock();
      continue;
    }
    if (std::chrono::steady_clock::now() < due) continue;
    due = std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs_);
    l.unlock();
    try {
      pass_();
    } catch (...) {
      LogError("cloud reopen pass failed");
    }
    l.lock();
  }
}

HeldLogin::~HeldLogin() { WipeLoginSecrets(login); }

void TradeData::PostWork(std::function<void()> work) {
  if (cloudReopen_) cloudReopen_->Post(std::move(work));
}

void TradeData::ReopenCloudSessions() {
  std::vector<TLogin> due;
  {
    Hold hold(*this);
    for (auto& [k, l] : logins_)
      if (l->UserType == 'c' && l->Cloud == 'N' && l->LoginOk == 'Y') due.push_back(*l);
  }
  for (TLogin& l : due) {
    if (trade_ != nullptr) trade_->ReopenLogin(&l);  // copies, after the lock
    WipeLoginSecrets(l);
  }
}

// ---- data lock ----------------------------------------------------------

void TradeData::LockData() {
  dataLock_.lock();
  if (tHold++ == 0) tDeferred = nullptr;
}

void TradeData::UnlockData() {
  std::vector<std::function<void()>>* deferred = nullptr;
  if (--tHold == 0) {
    deferred = tDeferred;
    tDeferred = nullptr;
  }
  dataLock_.unlock();
  if (deferred == nullptr) return;
  std::unique_ptr<std::vector<std::function<void()>>> owned(deferred);
  for (auto& work : *owned) {
    try {
      work();
    } catch (...) {
      LogError("deferred session request failed");
    }
  }
}

void TradeData::Defer(std::function<void()> work) {
  if (tHold == 0) {
    work();
    return;
  }
  if (tDeferred == nullptr) tDeferred = new std::vector<std::function<void()>>();
  tDeferred->push_back(std::move(work));
}

// ---- ITradeData ---------------------------------------------------------

void TradeData::RegisterSpi(ITradeSpi* spi) { notify_.Register(spi); }
void TradeData::UnregisterSpi(ITradeSpi* spi) { notify_.Unregister(spi); }

void TradeData::GetLogins(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [key, login] : logins_)
    if (SignMatches(login->Sign, Arg(sign))) out->Add(login.get());
}

TLogin* TradeData::GetLogin(const char* userNo, const char* sign) {
  Hold hold(*this);
  const std::string_view user = Arg(userNo).substr(0, 20);
  if (!user.empty()) {
    const std::string key = Key(user, Arg(sign).substr(0, 20));
    if (auto it = logins_.find(key); it != logins_.end()) return it->second.get();
    if (auto it = users_.find(key); it != users_.end() && IsStoredLogin(it->second->Login))
      return const_cast<TLogin*>(it->second->Login);
    return nullptr;
  }
  if (logins_.size() == 1) return logins_.begin()->second.get();
  for (auto& [key, login] : logins_)
    if (login->LoginOk == 'Y') return login.get();
  return nullptr;
}

std::uint32_t TradeData::NextOrderId() {
  Hold hold(*this);
  do {
    ++orderIdCounter_;
  } while (orderIdCounter_ == 0 || orders_.count(orderIdCounter_) != 0);
  return orderIdCounter_;
}

std::uint32_t TradeData::GetLastOrderId() {
  Hold hold(*this);
  return orderIdCounter_;
}


TOrder* TradeData::FindOrderByNo(const char* orderNo, const char* sign) {
  Hold hold(*this);
  auto it = orderIndex_.find(Key(Arg(orderNo).substr(0, 20), Arg(sign).substr(0, 20)));
  return it == orderIndex_.end() ? nullptr : it->second;
}

TOrder* TradeData::GetOrder(std::uint32_t orderId) {
  Hold hold(*this);
  auto it = orders_.find(orderId);
  return it == orders_.end() ? nullptr : it->second.get();
}


const TMatch* TradeData::FindMatch(const char* matchNo, const char* sign) {
  Hold hold(*this);
  auto it = matches_.find(Key(Arg(matchNo).substr(0, 20), Arg(sign).substr(0, 20)));
  return it == matches_.end() ? nullptr : it->second.get();
}

void TradeData::GetOrderMatches(IDataContainer* out, std::uint32_t orderId) {
  if (out == nullptr) return;
  Hold hold(*this);
  if (auto it = orderMatches_.find(orderId); it != orderMatches_.end())
    for (const TMatch* m : it->second) out->Add(m);
}

void TradeData::GetPositions(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, p] : positions_)
    if (p->PositionQty != 0 && SignMatches(p->Sign, Arg(sign))) out->Add(p.get());
}

const TPosition* TradeData::FindPosition(const char* positionNo, const char* sign) {
  Hold hold(*this);
  auto it = positions_.find(Key(Arg(positionNo).substr(0, 50), Arg(sign).substr(0, 20)));
  return it == positions_.end() ? nullptr : it->second.get();
}

void TradeData::GetMoneys(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, m] : moneys_)
    if (SignMatches(m->Sign, Arg(sign))) out->Add(m.get());
}

const TMoney* TradeData::FindMoney(const char* userNo, const char* currencyNo, const char* sign) {
  Hold hold(*this);
  auto it = moneys_.find(Key(Arg(userNo).substr(0, 20), Arg(currencyNo).substr(0, 20), Arg(sign).substr(0, 20)));
  return it == moneys_.end() ? nullptr : it->second.get();
}

void TradeData::GetUserInfos(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, u] : users_)
    if (SignMatches(u->Sign, Arg(sign))) out->Add(u.get());
}

const TUserInfo* TradeData::FindUserInfo(const char* userNo, const char* sign) {
  Hold hold(*this);
  auto it = users_.find(Key(Arg(userNo).substr(0, 20), Arg(sign).substr(0, 20)));
  return it == users_.end() ? nullptr : it->second.get();
}

void TradeData::GetPrevPositions(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, p] : prevPositions_)
    if (SignMatches(p->Sign, Arg(sign))) out->Add(p.get());
}

const char* TradeData::GetBill(const char* sign, const char* date, const char* userNo, char kind, int* length) {
  if (length != nullptr) *length = 0;
  Hold hold(*this);
  const std::string key = Key(Key(Arg(sign).substr(0, 20), Arg(date).substr(0, 11)), Arg(userNo).substr(0, 20),
                              std::string_view(&kind, 1));
  auto it = bills_.find(key);
  if (it == bills_.end()) return nullptr;
  if (length != nullptr) *length = static_cast<int>(it->second->size()) - 1;  // without the added zero
  return it->second->data();
}

const TCommodity* TradeData::GetCommodity(const void* record) {
  IVornApi* feed = Services().marketFeed;
  if (record == nullptr || feed == nullptr) return nullptr;
  TLegKey key;
  std::memcpy(&key, static_cast<const char*>(record) + 21, sizeof key);
  const std::string exchange(FieldText(key.ExchangeNo, sizeof key.ExchangeNo));
  // The quote source keys its commodities by the text letter (a calendar
  // spread 'S', not the record's 'm').
  const std::string text = FormatText("%s|%c|%.*s", exchange.c_str(), CommodityTypeToText(key.CommodityType),
                                      static_cast<int>(FieldText(key.CommodityNo, 11).size()), key.CommodityNo);
  const TCommodity* found = nullptr;
  if (feed->GetCommodities(exchange.c_str(), text.c_str(), &found, 1, false) < 1) return nullptr;
  return found;
}

const TUserCurrency* TradeData::FindCurrency(const char* currencyNo, const char* sign) {
  Hold hold(*this);
  auto it = currencyIndex_.find(Key(Arg(currencyNo).substr(0, 10), Arg(sign).substr(0, 20)));
  return it == currencyIndex_.end() ? nullptr : it->second;
}

void TradeData::GetCurrencies(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [k, c] : currencies_)
    if (SignMatches(c->Sign, Arg(sign))) out->Add(c.get());
}

void TradeData::GetNotices(IDataContainer* out, const char* sign) {
  if (out == nullptr) return;
  Hold hold(*this);
  for (auto& [seq, n] : notices_)
    if (SignMatches(n->data(), Arg(sign))) out->Add(n->data());
}

bool TradeData::ContractsReady() {
  {
    Hold hold(*this);
    if (contractsHanded_) return true;
  }
  IVornApi* feed = Services().marketFeed;
  return feed == nullptr || !feed->IsCompany0101();
}

bool TradeData::CommoditiesReady() {
  {
    Hold hold(*this);
    if (commoditiesHanded_) return true;
  }
  IVornApi* feed = Services().marketFeed;
  return feed == nullptr || !feed->IsCompany0101();
}

const TExt1Record* TradeData::GetExt1Record(std::uint32_t id) {
  Hold hold(*this);
  auto it = ext1_.find(id);
  return it == ext1_.end() ? nullptr : it->second.get();
}

std::uint32_t TradeData::NextExt1Id() {
  Hold hold(*this);
  do ++ext1Counter_;
  while (ext1Counter_ == 0 || ext1_.count(ext1Counter_) != 0);
  return ext1Counter_;
}

const TExt2Record* TradeData::GetExt2Record(std::uint32_t id) {
  Hold hold(*this);
  auto it = ext2_.find(id);
  return it == ext2_.end() ? nullptr : it->second.get();
}

std::uint32_t TradeData::NextExt2Id() {
  Hold hold(*this);
  do ++ext2Counter_;
  while (ext2Counter_ == 0 || ext2_.count(ext2Counter_) != 0);
  return ext2Counter_;
}

int TradeData::MakeLocalRef(const char* a, const char* b, char letter, const char* c, char* out21) {
  if (a == nullptr || b == nullptr || c == nullptr || out21 == nullptr) return -1;
  Hold hold(*this);
  const std::string key = Key(Arg(a), Arg(b));
  auto [it, inserted] = localRefs_.emplace(key, static_cast<int>(localRefs_.size()) + 1);
  CopyField(out21, 21, FormatText("%d_%c_%s", it->second, letter, c));
  return 0;
}

std::int32_t TradeData::GetSwitch(int kind) {
  std::uint8_t record[61];
  if (!TradeSettings(record)) return 0;
  switch (kind) {
    case 0: return record[50] != 0;
    case 1: return record[59] != 0;
    case 2: {
      std::int32_t v;
      std::memcpy(&v, record + 51, 4);
      return v;
    }
    default: return 0;
  }
}

namespace {
// Contract text of the order counts: exchange^commodity^type^contract.
std::string CountContractText(const TContractKey& k) {
  return Key(Key(FieldText(k.ExchangeNo, 11), FieldText(k.CommodityNo, 11)), std::string_view(&k.CommodityType, 1),
             FieldText(k.ContractNo1, 11));
}

// The smaller of the two limits of SettingsStore's contract limit record.
bool ContractLimit(const TContractKey& k, unsigned* limit) {
  ISettingsStore* settings = Services().settings;
  if (settings == nullptr) return false;
  std::uint8_t record[113] = {};
  const std::string text = korvane::ContractKeyText(k);
  if (settings->GetDeclaredVol(text.c_str(), record) == 0) return false;
  std::uint32_t a, b;
  std::memcpy(&a, record + 101, 4);
  std::memcpy(&b, record + 109, 4);
  *limit = std::min(a, b);
  return true;
}

std::string AccountKey(const TOrderInsert& o) {
  return FormatText("%s^%s", std::string(FieldText(o.UserNo, 21)).c_str(), std::string(FieldText(o.Sign, 21)).c_str())
      .substr(0, 100);
}
}  // namespace

bool IsSpreadType(char type) { return type != '\0' && std::strchr("cdgm", type) != nullptr; }

// Exchange, type and commodity of a leg from a commodity text
// "exchange|type|commodity" (the type in its text letter).
void ParseLegCommodity(std::string_view text, TContractKey& leg) {
  const std::vector<std::string> parts = SplitContractText(text);
  if (parts.size() < 3) return;
  Put(leg.ExchangeNo, parts[0]);
  leg.CommodityType = parts[1].empty() ? '\0' : CommodityTypeFromText(parts[1][0]);
  Put(leg.CommodityNo, parts[2]);
}

std::string_view LegCommodityText(const TCommodity* commodity, int i) {
  if (commodity == nullptr || commodity->Related[i] == nullptr) return {};
  const auto* c = static_cast<const TCommodity*>(commodity->Related[i]);
  return FieldText(c->Core.CommodityNo, sizeof c->Core.CommodityNo);
}

void SplitLegs(const TContractKey& order, const TCommodity* commodity, TContractKey& leg1, TContractKey& leg2) {
  leg1 = order;
  leg2 = order;
  const auto legText = [&](int i) { return LegCommodityText(commodity, i); };
  // Commodity mode '2': the legs' contracts come in reverse order.
  const bool reversed = commodity != nullptr && commodity->Core.CommodityMode == '2';
  std::string_view first = legText(0), second = legText(1);
  if (second.empty() || order.CommodityType == 'm' ||
      (!reversed && (order.CommodityType == 'd' || order.CommodityType == 'g')))
    second = first;
  ParseLegCommodity(first, leg1);
  ParseLegCommodity(second, leg2);
  if (!reversed && (order.CommodityType == 'd' || order.CommodityType == 'g')) leg1.CommodityType = leg2.CommodityType = 'O';
  if (reversed) {
    // The first leg takes the second contract, the second leg the first.
    std::memcpy(leg1.ContractNo1, order.ContractNo2, sizeof leg1.ContractNo1);
    std::memcpy(leg1.StrikePrice1, order.StrikePrice2, sizeof leg1.StrikePrice1);
    leg1.CallOrPutFlag1 = order.CallOrPutFlag2;
    std::memcpy(leg2.ContractNo1, order.ContractNo1, sizeof leg2.ContractNo1);
    std::memcpy(leg2.StrikePrice1, order.StrikePrice1, sizeof leg2.StrikePrice1);
    leg2.CallOrPutFlag1 = order.CallOrPutFlag1;
  } else {
    // The first leg takes the first contract, the second leg the second.
    std::memcpy(leg2.ContractNo1, order.ContractNo2, sizeof leg2.ContractNo1);
    std::memcpy(leg2.StrikePrice1, order.StrikePrice2, sizeof leg2.StrikePrice1);
    leg2.CallOrPutFlag1 = order.CallOrPutFlag2;
  }
  for (TContractKey* leg : {&leg1, &leg2}) {
    std::memset(leg->ContractNo2, 0, sizeof leg->ContractNo2);
    std::memset(leg->StrikePrice2, 0, sizeof leg->StrikePrice2);
    leg->CallOrPutFlag2 = 'N';
  }
}

void TradeData::CountOrderAction(const std::string& account, const TContractKey& contract, std::uint32_t id,
                                 bool cancel) {
  unsigned limit = 0;
  if (!ContractLimit(contract, &limit)) return;
  const std::string text = CountContractText(contract);
  if (!cancel) {
    orderCounts_[account][text].insert(id);
  } else {
    cancelCounts_[account][text].insert(id);
    orderCounts_[account][text].erase(id);
  }
}

void TradeData::CountOrder(const TOrder& order) {
  if (IsStrategyType(order.Insert.StrategyType)) return;
  if (order.OrderState == '\0' || std::strchr("4569A", order.OrderState) == nullptr) return;
  const bool cancel = order.OrderState == '9' || order.OrderState == 'A';
  const std::string account = AccountKey(order.Insert);
  const auto id = static_cast<std::uint32_t>(order.OrderId);
  const TContractKey& contract = order.Insert.Contract;
  if (!IsSpreadType(contract.CommodityType)) {
    CountOrderAction(account, contract, id, cancel);
    return;
  }
  TContractKey leg1{}, leg2{};
  SplitLegs(contract, order.Commodity != nullptr ? order.Commodity : GetCommodity(&order), leg1, leg2);
  CountOrderAction(account, leg1, id, cancel);
  CountOrderAction(account, leg2, id, cancel);
}

bool TradeData::CheckOrderLimit(const TOrderInsert& order, unsigned* count, unsigned* limit) {
  *count = 0;
  *limit = 0;
  Hold hold(*this);
  const std::string account = AccountKey(order);
  auto sizeOf = [&](auto& map, const std::string& contract) -> unsigned {
    auto a = map.find(account);
    if (a == map.end()) return 0;
    auto c = a->second.find(contract);
    return c == a->second.end() ? 0 : static_cast<unsigned>(c->second.size());
  };
  auto refused = [&](const TContractKey& k) {
    unsigned l = 0;
    if (!ContractLimit(k, &l)) return false;
    const std::string contract = CountContractText(k);
    const unsigned c = sizeOf(orderCounts_, contract) + 2 * sizeOf(cancelCounts_, contract);
    *count = c;
    *limit = l;
    return c >= l;
  };
  if (!IsSpreadType(order.Contract.CommodityType)) return refused(order.Contract);
  TContractKey leg1{}, leg2{};
  SplitLegs(order.Contract, GetCommodity(&order), leg1, leg2);
  return refused(leg1) || refused(leg2);
}

bool TradeData::IsStoredOrder(const void* p) const { return p != nullptr && orderSet_.count(static_cast<const TOrder*>(p)) != 0; }

bool TradeData::IsStoredLogin(const void* p) const {
  if (p == nullptr) return false;
  for (auto& [k, l] : logins_)
    if (l.get() == p) return true;
  return false;
}

// ---- intake -------------------------------------------------------------

template <class T>
T* TradeData::StoreCopy(std::map<std::string, std::unique_ptr<T>>& table, const std::string& key, const TRawEvent& e) {
  auto& slot = table[key];
  if (!slot) {
    slot = std::make_unique<T>();
    std::memset(static_cast<void*>(slot.get()), 0, sizeof(T));
  }
  CopyIn(*slot, e);
  return slot.get();
}

void TradeData::OnRawEvent(const TRawEvent* in) {
  if (in == nullptr || notify_.Closing()) return;
  korvane::stamps::Stamp(korvane::stamps::kHubRawAnswer, in->Code);
  intakes_.fetch_add(1);
  struct Done {
    std::atomic<int>& n;
    ~Done() { n.fetch_sub(1); }
  } done{intakes_};
  if (notify_.Closing()) return;

  Output out;
  out.main = *in;
  if (in->Code != 0) {
    try {
      Hold hold(*this);
      Handle(out);
      if (auto a = adapterSessions_.find(in->Adapter); a != adapterSessions_.end())
        out.loading = a->second.loginOk == 'Y' && a->second.status != kTipReady;
    } catch (...) {
      LogError("event %d could not be taken in", in->Code);
      out.notify = false;
    }
    // The request is over before anyone hears its answer: a client that
    // asks its next query from inside the answer (a statement report asks
    // day after day) must not find the last one still pending.
    if (in->IsLast == 'Y') FinishRequest(in->Adapter, in->Code, in->Record);
    if (out.notify) {
      QueueEvent(out.main, out.loading);
      for (int i = 0; i < out.extras; ++i)
        if (out.extra[i].Code != 0) QueueEvent(out.extra[i], out.loading);
    }
    return;
  }
  if (in->IsLast == 'Y') FinishRequest(in->Adapter, in->Code, in->Record);
}

void TradeData::PrepareTexts(const TRawEvent& e, void* record) {
  if (record == nullptr) return;
  const int lang = Services().languageId;
  if (!platform::WantsTraditional(lang)) return;
  auto convert = [](char* field, std::size_t size) {
    const std::string text = platform::SimplifiedToTraditionalBig5(FieldText(field, size));
    platform::CopyTextToField(field, size, text, platform::kCodePageBig5);
  };
  switch (e.Code) {
    case 5: convert(static_cast<TLogin*>(record)->UserText, 21); break;
    case 11: {
      auto* u = static_cast<TUserInfo*>(record);
      convert(u->ShortName, sizeof u->ShortName);
      convert(u->FullName, sizeof u->FullName);
      convert(u->PostAddress, sizeof u->PostAddress);
      convert(u->Remark, sizeof u->Remark);
      convert(reinterpret_cast<char*>(u->Reserved544), 11);
      break;
    }
    case 13: convert(static_cast<TBankAccount*>(record)->BankName, 51); break;
    case 17: convert(static_cast<char*>(record) + 32, 21); break;
    case 27: {
      // Eight text fields of the 832-byte record, each to the next one.
      static const int kAt[] = {63, 230, 241, 262, 313, 547, 589, 630, 832};
      for (int i = 0; i < 8; ++i) convert(static_cast<char*>(record) + kAt[i], static_cast<std::size_t>(kAt[i + 1] - kAt[i]));
      break;
    }
    case 18: convert(reinterpret_cast<char*>(static_cast<TUserCurrency*>(record)->Reserved42), 21); break;
    case 36: {
      auto* n = static_cast<TNotice*>(record);
      convert(n->Title, sizeof n->Title);
      char* text = reinterpret_cast<char*>(n) + sizeof(TNotice);
      const std::string converted =
          platform::SimplifiedToTraditionalBig5(std::string_view(text, static_cast<std::size_t>(n->TextLength)));
      platform::CopyTextToField(text, static_cast<std::size_t>(n->TextLength) + 1, converted, platform::kCodePageBig5);
      break;
    }
    default: break;
  }
}

void TradeData::StoreSized(Output& out, const std::string& key, int size) {
  TRawEvent& e = out.main;
  auto& slot = records_[e.Code][key];
  if (!slot) slot = std::make_unique<std::vector<char>>(static_cast<std::size_t>(size), '\0');
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(e.Size, 0)), slot->size());
  if (e.Record != slot->data()) std::memmove(slot->data(), e.Record, n);
  e.Record = slot->data();
  e.Size = size;
}

const void* TradeData::FindStoredRecord(std::uint8_t code, const std::string& key) {
  Hold hold(*this);
  auto table = records_.find(code);
  if (table == records_.end()) return nullptr;
  auto it = table->second.find(key);
  return it == table->second.end() ? nullptr : it->second->data();
}

const TOrderLinkInfo* TradeData::FindOrderLink(std::uint32_t id) {
  Hold hold(*this);
  auto it = orderLinks_.find(id);
  return it == orderLinks_.end() ? nullptr : it->second.get();
}

std::size_t TradeData::StoredOrderCount() {
  Hold hold(*this);
  return orders_.size();
}

void TradeData::StoreTradableCommodity(const TRawEvent& e) {
  if (e.Record == nullptr) return;
  TTradeExchange r{};
  CopyIn(r, e);
  const std::string exchange(Text(r.ExchangeNo));
  const std::string key = Key(Text(r.Sign), exchange);
  const std::string_view commodity = Text(r.CommodityNo);
  const std::string text = FormatText("%s|%c|%.*s", exchange.c_str(), CommodityTypeToText(r.CommodityType),
                                      static_cast<int>(commodity.size()), commodity.data());
  if (auto it = tradable_.find(key); it != tradable_.end()) {
    it->second.insert(text);
    return;
  }
  if (!commodity.empty()) {
    tradable_[key].insert(text);
    return;
  }
  // Every commodity of the exchange but its indices.
  IVornApi* feed = Services().marketFeed;
  if (feed == nullptr) return;
  const std::int32_t count = feed->GetCommodityCount(exchange.c_str());
  if (count <= 0) return;
  std::vector<const TCommodity*> list(static_cast<std::size_t>(count), nullptr);
  const std::int32_t got = std::clamp(feed->GetCommodities(exchange.c_str(), "", list.data(), count, true), 0, count);
  std::set<std::string> texts;
  for (std::int32_t i = 0; i < got; ++i) {
    const TCommodity* c = list[static_cast<std::size_t>(i)];
    if (c == nullptr || c->Core.CommodityType == 'Z') continue;
    texts.emplace(FieldText(c->Core.CommodityNo, sizeof c->Core.CommodityNo));
  }
  if (!texts.empty()) tradable_[key] = std::move(texts);
}

void TradeData::OnOrderLinkEvent(Output& out) {
  TRawEvent& e = out.main;
  if (e.Record != nullptr) {
    auto link = std::make_unique<TOrderLinkInfo>();
    std::memset(static_cast<void*>(link.get()), 0, sizeof *link);
    CopyIn(*link, e);
    // The order is taken only when it is one of the stored ones.
    TOrder* order = IsStoredOrder(link->Order) ? const_cast<TOrder*>(link->Order) : nullptr;
    link->Order = order;
    auto& slot = orderLinks_[link->Id];
    if (slot) {
      // Replaced in place: holders of the stored record keep a valid one.
      if (slot->Order != nullptr && slot->Order != order) const_cast<TOrder*>(slot->Order)->LinkInfo = nullptr;
      *slot = *link;
    } else {
      slot = std::move(link);
      linkSet_.insert(slot.get());
    }
    if (order != nullptr) order->LinkInfo = slot.get();
  }
  if (e.IsLast == 'Y') {
    // The answer ends: subscribers reload the orders.
    e.Code = 53;
    e.Record = reinterpret_cast<const void*>(std::uintptr_t{28});
    e.Size = 0;
    out.notify = true;
  }
}

void TradeData::OnExt2ChildEvent(Output& out) {
  TRawEvent& e = out.main;
  if (e.Record == nullptr || e.Size < kExt2ChildSize) return;
  const std::string sign(FieldAt(e, 21, 21));
  auto parent = ext2Index_.find(Key(FirstField(e), sign));
  if (parent == ext2Index_.end()) return;
  const std::string_view orderNo = FieldAt(e, 42, 21);
  const std::uint32_t parentId = parent->second->RecordId;  // packed: read by value
  auto& children = ext2Children_[parentId];
  if (!orderNo.empty()) {
    const std::string key = Key(orderNo, sign);
    if (auto o = orderIndex_.find(key); o != orderIndex_.end()) {
      children[static_cast<std::uint32_t>(o->second->OrderId)] = o->second;
    } else {
      LogInfo("%.*s_%s", static_cast<int>(orderNo.size()), orderNo.data(), sign.c_str());
      ext2Unmatched_[key] = parent->second;
    }
  }
  e.Record = parent->second;
  e.Size = sizeof(TExt2Record);
  out.notify = true;
}

void TradeData::Handle(Output& out) {
  TRawEvent& e = out.main;
  const bool last = e.IsLast == 'Y';
  switch (e.Code) {
    case 2: case 3: case 5: case 6: case 8:
      out.notify = OnSessionEvent(out);
      break;
    case 11: {
      if (e.Record == nullptr) break;
      auto u = NewCopy<TUserInfo>(e);
      if (!IsStoredLogin(u->Login))
        u->Login = GetLogin(std::string(Text(u->UserNo)).c_str(), std::string(Text(u->Sign)).c_str());
      PrepareTexts(e, u.get());
      const std::string key = Key(Text(u->BrokerUserNo), Text(u->Sign));
      auto& slot = users_[key];
      if (slot) *slot = *u;
      else slot = std::move(u);
      e.Record = slot.get();
      break;
    }
    case 13: {
      out.notify = last;
      if (e.Record == nullptr) break;
      TBankAccount a{};
      CopyIn(a, e);
      const std::string key =
          Key(Key(Text(a.UserNo), Text(a.BankNo), Text(a.BankAccount)), Text(a.CurrencyNo), Text(a.Sign));
      TBankAccount* stored = StoreCopy(bankAccounts_, key, e);
      PrepareTexts(e, stored);
      e.Record = stored;
      break;
    }
    case 14: {
      if (e.Record != nullptr) {
        auto kept = NewCopy<TBankBalance>(e);
        if (bankBalance_) Retire(std::shared_ptr<void>(std::move(bankBalance_)));
        bankBalance_ = std::move(kept);
      }
      e.Record = bankBalance_.get();
      out.notify = true;
      break;
    }
    case 15: {
      out.notify = true;
      if (e.Record == nullptr) break;
      TBankTransfer t{};
      CopyIn(t, e);
      e.Record = StoreCopy(bankTransfers_, Key(std::to_string(t.TransferSerialNo), Text(t.Sign)), e);
      break;
    }
    case 18: {
      if (e.Record == nullptr) break;
      TUserCurrency c{};
      CopyIn(c, e);
      const std::string key = Key(Text(c.UserNo), Text(c.CurrencyNo), Text(c.Sign));
      TUserCurrency* stored = StoreCopy(currencies_, key, e);
      PrepareTexts(e, stored);
      currencyIndex_[Key(Text(c.CurrencyNo), Text(c.Sign))] = stored;
      e.Record = stored;
      break;
    }
    case 25: {
      out.notify = true;
      if (e.Record == nullptr) break;
      if (e.Size < kBillRecordSize) {
        LogError("bill record of %d bytes dropped", e.Size);
        out.notify = false;
        break;
      }
      TBillHead head{};
      CopyIn(head, e);
      if (head.TextLength < 0 || head.TextLength > kMaxRecordText) {
        LogError("bill text length %d dropped", head.TextLength);
        out.notify = false;
        break;
      }
      const std::size_t bytes = sizeof(TBillHead) + static_cast<std::size_t>(head.TextLength);
      auto copy = std::make_unique<std::vector<char>>(bytes + 1, '\0');
      std::memcpy(copy->data(), e.Record, bytes);
      // The producer's layout: user at 0, sign at 34.
      const std::string key = Key(Key(Text(head.BillText), Text(head.BillDate)), Text(head.UserNo),
                                  std::string_view(reinterpret_cast<const char*>(&head.BillFlag1), 1));
      auto& slot = bills_[key];
      if (slot) Retire(std::shared_ptr<void>(std::move(slot)));
      slot = std::move(copy);
      e.Record = slot->data();
      e.Size = static_cast<std::int32_t>(bytes);
      break;
    }
    case 28:
      OnOrderEvent(out);
      break;
    case 29:
      OnMatchEvent(out);
      break;
    case 31:
      out.notify = MergePosition(out);
      break;
    case 48:
      out.notify = MergePrevPosition(out);
      break;
    case 34: {
      if (e.Record == nullptr) break;
      auto c = NewCopy<TClose>(e);
      const std::string sign(Text(c->Key.Sign));
      auto find = [&](const char* no) -> const TMatch* {
        auto m = matches_.find(Key(FieldText(no, 21), sign));
        return m == matches_.end() ? nullptr : m->second.get();
      };
      c->OpenMatch = find(c->Text88);  // links only to stored fills
      c->Match = find(c->Text109);
      const std::string key = Key(Text(c->Text67), sign);
      auto& slot = closes_[key];
      if (slot) *slot = *c;
      else slot = std::move(c);
      e.Record = slot.get();
      out.notify = true;
      break;
    }
    case 35: {
      out.notify = true;
      if (e.Record == nullptr) break;
      auto m = NewCopy<TMoney>(e);
      m->UserInfo = nullptr;
      if (auto u = users_.find(Key(Text(m->UserNo), Text(m->Sign))); u != users_.end()) m->UserInfo = u->second.get();
      const std::string key = Key(Text(m->UserNo), Text(m->CurrencyNo), Text(m->Sign));
      auto& slot = moneys_[key];
      if (slot) *slot = *m;
      else slot = std::move(m);
      CompleteMoney(*slot);
      e.Record = slot.get();
      break;
    }
    case 36: {
      if (e.Record == nullptr) break;
      if (e.Size < static_cast<int>(sizeof(TNotice)) + 1) {
        LogError("notice record of %d bytes dropped", e.Size);
        break;
      }
      TNotice head{};
      CopyIn(head, e);
      if (head.TextLength == 0) break;
      if (head.TextLength < 0 || head.TextLength > kMaxRecordText) {
        LogError("notice text length %d dropped", head.TextLength);
        break;
      }
      const std::size_t bytes = sizeof(TNotice) + static_cast<std::size_t>(head.TextLength);
      auto copy = std::make_unique<std::vector<char>>(bytes + 1, '\0');
      std::memcpy(copy->data(), e.Record, bytes);
      PrepareTexts(e, copy->data());
      const std::int32_t seq = head.Seq;
      auto& slot = notices_[seq];
      if (slot) Retire(std::shared_ptr<void>(std::move(slot)));
      slot = std::move(copy);
      e.Record = slot->data();
      out.notify = true;
      break;
    }
    case 37:
      out.notify = MergeCombPosition(out);
      break;
    case 71:
      out.notify = ApplySummaryPrice(out);
      break;
    case 38:
      out.notify = ApplyPositionPrice(out);
      break;
    case 41: {
      TLogin n{};
      CopyLoginIn(n, e);
      TLogin* s = e.Record != nullptr ? GetLogin(std::string(Text(n.UserNo)).c_str(), std::string(Text(n.Sign)).c_str()) : nullptr;
      if (s != nullptr) {
        s->PswState = n.PswState;
        if (e.Error == 0 && s->PswState == 'T' && s->CloudSign[0] != '\0') {
          Put(s->Password, Text(s->NewPassword), 30);
          TLogin copy = *s;
          Trade* trade = trade_;
          Defer([trade, copy] {
            trade->CloseLogin(&copy);
            trade->ReopenLogin(&copy);
          });
        }
      }
      e.Record = s;
      out.notify = true;
      break;
    }
    case 52: {
      if (e.Record == nullptr) break;
      TErrorInfo r{};
      CopyIn(r, e);
      e.Record = StoreCopy(errors_, std::string(Text(r.ErrorText)), e);
      out.notify = true;
      break;
    }
    case 58: {
      if (e.Record == nullptr) break;
      TExchangeState r{};
      CopyIn(r, e);
      e.Record = StoreCopy(exchangeStates_, FormatText("%d^%s^%s", 58, std::string(Text(r.ExchangeNo)).c_str(),
                                                       std::string(FieldText(r.CommodityNo, 10)).c_str()), e);
      out.notify = true;
      break;
    }
    case 59: {
      out.notify = last;
      if (e.Record == nullptr) break;
      TCalcParam p{};
      CopyIn(p, e);
      TCalcParam* stored = StoreCopy(calcParams_, CalcParamKey(p), e);
      stored->Complete = 1;
      IndexCalcParam(stored);
      e.Record = stored;
      ReplayCalcParam(*stored);
      break;
    }
    case 27: {
      // Kept by its two leading texts so that the converted copy is what
      // subscribers read.
      out.notify = true;
      if (e.Record == nullptr) break;
      StoreSized(out, Key(FirstField(e), SecondField(e)), kEvent27Size);
      PrepareTexts(e, const_cast<void*>(e.Record));
      break;
    }
    case 100:
      out.notify = ApplyPositionValue(out);
      break;
    case 73: case 74: {
      if (ContractsReady()) break;
      if (e.Record != nullptr) {
        if (e.Code == 73) commodityList_.push_back(NewCopy<TTradeCommodity>(e));
        else contractList_.push_back(NewCopy<TTradeContract>(e));
      }
      if (!last) break;
      IVornApi* feed = Services().marketFeed;
      if (feed == nullptr) break;
      if (e.Code == 73) {
        if (CommoditiesReady()) break;
        std::vector<TTradeCommodity> list;
        for (auto& c : commodityList_) list.push_back(*c);
        commoditiesHanded_ = true;
        Defer([feed, list] {
          for (const auto& c : list) feed->AddCommodity(&c);
        });
      } else {
        std::vector<TTradeContract> list;
        for (auto& c : contractList_) list.push_back(*c);
        contractsHanded_ = true;
        Defer([feed, list] {
          if (list.empty()) feed->SaveContract(nullptr, true);
          for (std::size_t i = 0; i < list.size(); ++i) feed->SaveContract(&list[i], i + 1 == list.size());
        });
      }
      break;
    }
    case 80: case 81: {
      if (e.Record == nullptr) break;
      TLogin n{};
      CopyLoginIn(n, e);
      TLogin* s = GetLogin(std::string(Text(n.UserNo)).c_str(), std::string(Text(n.Sign)).c_str());
      if (s == nullptr) break;
      s->Cloud = n.Cloud;
      s->CloudResult = n.CloudResult;
      Put(s->CloudText, Text(n.CloudText), 200);
      LogInfo("cloudlogin: %s", std::string(Text(s->UserNo)).c_str());
      e.Code = 6;
      e.Record = s;
      out.notify = true;
      break;
    }
    case 86: {
      out.notify = true;
      if (e.Record == nullptr) { out.notify = false; break; }
      auto r = NewCopy<TExt1Record>(e);
      if (r->Insert.RecordId == 0) r->Insert.RecordId = NextExt1Id();
      const std::uint32_t id = r->Insert.RecordId;
      auto& slot = ext1_[id];
      if (slot) *slot = *r;
      else slot = std::move(r);
      if (slot->KeyText[0] != '\0')
        ext1Index_[Key(Text(slot->KeyText), FieldText(slot->Insert.Text0, 21))] = slot.get();
      e.Record = slot.get();
      break;
    }
    case 87: {
      // Parent key text^Sign, a 16-bit count at 42, then the children's
      // order numbers (21 characters each) from 44: at most 34 fit.
      if (e.Record == nullptr || e.Size < kExt1ChildListSize) break;
      const char* r = static_cast<const char*>(e.Record);
      auto parent = ext1Index_.find(Key(FieldText(r, 21), FieldText(r + 21, 21)));
      if (parent == ext1Index_.end()) break;
      std::uint16_t count;
      std::memcpy(&count, r + 42, 2);
      count = std::min<std::uint16_t>(count, 34);
      const std::string sign(FieldText(r + 21, 21));
      const std::uint32_t parentId = parent->second->Insert.RecordId;
      auto& children = ext1Children_[parentId];
      for (std::uint16_t i = 0; i < count; ++i) {
        const std::string_view orderNo = FieldText(r + 44 + 21 * i, 21);
        if (orderNo.empty()) continue;
        if (auto o = orderIndex_.find(Key(orderNo, sign)); o != orderIndex_.end())
          children[static_cast<std::uint32_t>(o->second->OrderId)] = o->second;
        else
          ext1Unmatched_[Key(orderNo, sign)] = parent->second;
      }
      e.Record = parent->second;
      out.notify = true;
      break;
    }
    case 92: {
      out.notify = true;
      if (e.Record == nullptr) { out.notify = false; break; }
      auto r = NewCopy<TExt2Record>(e);
      if (r->RecordId == 0) r->RecordId = NextExt2Id();
      const std::uint32_t id = r->RecordId;
      auto& slot = ext2_[id];
      if (slot) *slot = *r;
      else slot = std::move(r);
      if (slot->KeyText[0] != '\0') ext2Index_[Key(Text(slot->KeyText), Text(slot->Insert.Sign))] = slot.get();
      e.Record = slot.get();
      break;
    }
    case 93:
      OnExt2ChildEvent(out);
      break;
    case 51:
      OnOrderLinkEvent(out);
      break;
    case 20:
      StoreTradableCommodity(e);
      break;
    // Adapter-defined records kept by their key texts.
    case 17:
      if (e.Record == nullptr) break;
      StoreSized(out, Key(FieldAt(e, 21, 11), FirstField(e)), kEvent17Size);
      PrepareTexts(e, const_cast<void*>(e.Record));
      break;
    case 24:
      if (e.Record == nullptr) break;
      StoreSized(out, std::string(FirstField(e)), kEvent24Size);
      break;
    case 60: case 66: case 68: case 85: case 96: case 97: {
      out.notify = last && e.Code != 60 && e.Code != 68;
      if (e.Record == nullptr) break;
      static const std::map<int, int> sizes = {{60, kEvent60Size}, {66, kQRCodeAnswerSize}, {68, kEvent68Size},
                                               {85, kEvent85Size}, {96, kEvent96Size}, {97, kEvent97Size}};
      StoreSized(out, Key(FirstField(e), SecondField(e)), sizes.at(e.Code));
      break;
    }
    case 64:
      out.notify = last;
      if (e.Record == nullptr) break;
      StoreSized(out, Key(FirstField(e), SecondField(e)) + std::string(1, ByteAt(e, 42)), kEvent64Size);
      break;
    case 65:
      out.notify = last;
      if (e.Record == nullptr) break;
      StoreSized(out, Key(FirstField(e), SecondField(e), FieldAt(e, 42, 13)), kVerificationAnswerSize);
      break;
    case 67: case 70:
      out.notify = last;
      if (e.Record == nullptr) break;
      StoreSized(out, std::to_string(Int32At(e, 21)), e.Code == 67 ? kEvent67Size : kEvent70Size);
      break;
    case 69:
      out.notify = last;
      if (e.Record == nullptr) break;
      StoreSized(out, Key(Key(FieldAt(e, 22, 21), FieldAt(e, 0, 22)), FieldAt(e, 43, 11), FieldAt(e, 54, 21)),
                 kEvent69Size);
      break;
    case 88: {
      out.notify = true;
      if (e.Record == nullptr) break;
      TEvent88Record r{};
      CopyIn(r, e);
      StoreSized(out, Key(Text(r.UserNo), LegText(r.Key.Key)), sizeof(TEvent88Record));
      break;
    }
    case 89: {
      out.notify = last;
      if (e.Record == nullptr) break;
      TCfmmcToken t{};
      CopyIn(t, e);
      e.Record = StoreCopy(tokens_, Key(Text(t.AccountNo), Text(t.Sign)), e);
      break;
    }
    case 94:
      // Not stored, delivered at once: a short record reaches subscribers
      // zero-filled to its full size.
      if (e.Record != nullptr) {
        out.scratch.assign(kEvent94Size, '\0');
        std::memcpy(out.scratch.data(), e.Record, static_cast<std::size_t>(std::clamp(e.Size, 0, kEvent94Size)));
        e.Record = out.scratch.data();
        e.Size = kEvent94Size;
      }
      out.notify = true;
      break;
    case 95: {
      if (e.Record != nullptr) CopyIn(optionMargin_, e);
      e.Record = &optionMargin_;
      out.notify = true;
      break;
    }
    default:
      break;  // neither stored nor queued
  }
}

namespace {
const char* const kSessionTexts[][3] = {
    {"网络连接主动断开", "網絡連接主動斷開", "Network connection closed"},
    {"网络状态异常，连接失败", "網絡狀態異常，連接失敗", "Network connection failed"},
    {"网络连接超时", "網絡連接超時", "Network connection timeout"},
    {"仅单账号（类型）可以多登录", "僅單賬號（類型）可以多登錄", "Only single account (type) can log in"},
    {"当前版本不支持交易员登录", "當前版本不支持交易員登錄", "Trader(user type) login is not supported"},
    {"请选择经纪人类型登录", "請選擇經紀人類型登錄", "Please select Broker type"},
    {"请选择交易员地址登录（多账号）", "請選擇交易員地址登錄（多賬號）", "Please select trader's address"},
    {"账号认证失败", "賬號認證失敗", "Account authentication failed"},
    {"Mac地址获取失败", "Mac地址獲取失敗", "Get Mac address failed"},
};
}  // namespace

const char* SessionMessage(int reason, int languageId) {
  int row;
  if (reason >= 1 && reason <= 3) row = reason - 1;
  else if (reason >= 10 && reason <= 15) row = reason - 7;
  else return nullptr;
  return kSessionTexts[row][LanguageIndex(languageId)];
}

void TradeData::SetSessionText(TLogin& login, int reason) {
  const char* text = SessionMessage(reason, Services().languageId);
  if (text == nullptr) return;
  const unsigned cp = LanguageCodePage(Services().languageId);
  const std::string narrow = cp == platform::kCodePageGbk ? std::string(text)
                                                          : platform::FromWide(platform::ToWide(text), cp);
  platform::CopyTextToField(login.ErrorText, 201, narrow, cp);
}

void TradeData::MergeLogin(TLogin& s, const TLogin& n, int code) {
  switch (code) {
    case 2:
      s.Status = 0;
      std::memcpy(s.Address, n.Address, sizeof s.Address);
      s.Port = n.Port;
      std::memcpy(s.AltInfo, n.AltInfo, sizeof s.AltInfo);
      std::memcpy(s.AltAddress, n.AltAddress, sizeof s.AltAddress);
      s.AltPort = n.AltPort;
      std::memcpy(s.AltText, n.AltText, sizeof s.AltText);
      std::memcpy(s.CloudAddress, n.CloudAddress, sizeof s.CloudAddress);
      s.CloudPort = n.CloudPort;
      std::memcpy(s.ClientIp, n.ClientIp, sizeof s.ClientIp);
      s.ClientPort = n.ClientPort;
      std::memcpy(s.ClientMac, n.ClientMac, sizeof s.ClientMac);
      std::memcpy(s.ClientLoginTime, n.ClientLoginTime, sizeof s.ClientLoginTime);
      std::memcpy(s.Password, n.Password, sizeof s.Password);
      std::memcpy(s.NewPassword, n.NewPassword, sizeof s.NewPassword);
      break;
    case 3:
      s.Status = 0;
      s.LoginOk = n.LoginOk;
      break;
    case 5: case 6:
      s.LoginOk = n.LoginOk;
      s.UserType = n.UserType;
      s.PswChange = n.PswChange;
      std::memcpy(s.UserText, n.UserText, sizeof s.UserText);
      std::memcpy(s.LoginData, n.LoginData, sizeof s.LoginData);
      std::memcpy(s.LoginText1, n.LoginText1, sizeof s.LoginText1);
      s.LoginValue = n.LoginValue;
      std::memcpy(s.LoginTime, n.LoginTime, sizeof s.LoginTime);
      std::memcpy(s.LoginText2, n.LoginText2, sizeof s.LoginText2);
      std::memcpy(s.LoginMessage, n.LoginMessage, sizeof s.LoginMessage);
      std::memcpy(s.TradeDate, n.TradeDate, sizeof s.TradeDate);
      CopyBytes(s, n, offsetof(TLogin, LoginText3), offsetof(TLogin, Status));
      std::memcpy(s.Rights, n.Rights, sizeof s.Rights);
      CopyBytes(s, n, offsetof(TLogin, ExtNo), offsetof(TLogin, OpenExtra));
      // After a password change the session's record holds the new one.
      std::memcpy(s.Password, n.Password, sizeof s.Password);
      std::memcpy(s.NewPassword, n.NewPassword, sizeof s.NewPassword);
      break;
    case 8:
      if (s.Status != kTipReady && n.Status == kTipReady) ++s.LoginState;
      s.Status = n.Status;
      break;
    default:
      break;
  }
  s.ErrorCode = n.ErrorCode;
  std::memcpy(s.ErrorText, n.ErrorText, sizeof s.ErrorText);
}

bool TradeData::OnSessionEvent(Output& out) {
  TRawEvent& e = out.main;
  if (e.Record == nullptr) return false;
  TLogin n{};
  CopyLoginIn(n, e);
  if (e.Code == 5) PrepareTexts(e, &n);
  if (e.Code == 3) SetSessionText(n, e.Error);
  const std::string user(Text(n.UserNo)), sign(Text(n.Sign));
  if (e.Code == 5 && !ReconcileLogin(n)) {
    // Refused (closed with reason 10): its result is published only when a
    // password change is demanded.
    if (n.PswChange != 'Y') return false;
    auto kept = std::make_unique<TLogin>(n);
    if (refusedLogin_) Retire(std::shared_ptr<void>(std::move(refusedLogin_)));
    refusedLogin_ = std::move(kept);
    e.Record = refusedLogin_.get();
    return true;
  }
  TLogin* s = GetLogin(user.c_str(), sign.c_str());
  if (s != nullptr && e.Code == 3) PurgeSession(*s);
  if (s != nullptr) {
    // A gateway writes its init step into this record before it reports the
    // step, so the record cannot tell a new ready step from one counted
    // already (the merge below counts only a change it sees): the status
    // this adapter reported last for the login can.
    if (e.Code == 8 && n.Status == kTipReady && s->Status == kTipReady) {
      const auto last = e.Adapter != nullptr ? adapterSessions_.find(e.Adapter) : adapterSessions_.end();
      const bool counted = last != adapterSessions_.end() && last->second.key == Key(user, sign) &&
                           last->second.status == kTipReady;
      if (!counted) ++s->LoginState;
    }
    MergeLogin(*s, n, e.Code);
    if (e.Code == 3 && s->Cloud == 'Y') {
      if (s->CloudSign[0] != '\0' && std::strcmp(s->CloudSign, s->Sign) != 0) {
        auto copy = std::make_shared<HeldLogin>(*s);
        Trade* trade = trade_;
        Defer([trade, copy] { trade->CloseLogin(&copy->login); });
      } else if (std::strcmp(s->CloudSign, s->Sign) == 0) {
        s->Cloud = 'N';
      }
    } else if (e.Code == 8 && s->Status == kTipReady && s->Cloud != 'Y') {
      if (s->UserType == 'c' && s->CloudSign[0] != '\0' && std::strcmp(s->CloudSign, s->Sign) != 0) {
        auto held = std::make_shared<HeldLogin>(*s);
        Trade* trade = trade_;
        Defer([trade, held] {
          TLogin& copy = held->login;
          IAccessGateway* access = Services().access;
          if (access != nullptr && access->CheckCloudAddress(copy.CloudAddress, copy.CloudPort, 200) == 0)
            access->RefreshCloudAddress(copy.CloudCompanyNo, copy.CloudSiteNo, copy.CloudAddress, &copy.CloudPort);
          trade->ReopenLogin(&copy);
        });
      } else if (std::strcmp(s->CloudSign, s->Sign) == 0) {
        s->Cloud = 'Y';
      }
    }
  }
  const TLogin& source = s != nullptr ? *s : n;
  const std::string key = Key(Text(source.UserNo), Text(source.Sign));
  auto& slot = logins_[key];
  if (!slot) {
    slot = std::make_unique<TLogin>();
    *slot = source;
  } else if (slot.get() != &source) {
    *slot = source;
  }
  e.Record = slot.get();
  if (e.Adapter != nullptr) adapterSessions_[e.Adapter] = AdapterSession{key, n.LoginOk, n.Status};
  if (e.Code == 8) e.IsLast = static_cast<char>(slot->Status & 0xFF);
  return true;
}

bool IsFinishedOrder(const TOrder& o) {
  return o.IsDeleted == 'Y' || (o.OrderState != '\0' && std::strchr("369ABFI", o.OrderState) != nullptr);
}

TOrder* TradeData::StoreOrder(const TOrder& in) {
  TOrder copy = in;
  if (copy.OrderId == 0) {
    copy.OrderId = static_cast<std::int32_t>(NextOrderId());
    numberedHere_.insert(static_cast<std::uint32_t>(copy.OrderId));
  }
  if (copy.LastDateTime[0] == '\0') Put(copy.LastDateTime, Text(copy.InsertDateTime), 20);
  auto& slot = orders_[static_cast<std::uint32_t>(copy.OrderId)];
  if (!slot) {
    slot = std::make_unique<TOrder>();
    std::memset(static_cast<void*>(slot.get()), 0, sizeof(TOrder));
    orderSet_.insert(slot.get());
  } else if (copy.LinkInfo == nullptr) {
    copy.LinkInfo = slot->LinkInfo;  // an update without a link keeps the stored one
  }
  *slot = copy;
  if (slot->OrderNo[0] != '\0') orderIndex_[Key(Text(slot->OrderNo), Text(slot->Insert.Sign))] = slot.get();
  return slot.get();
}

void TradeData::RemoveOrder(std::map<std::uint32_t, std::unique_ptr<TOrder>>::iterator it) {
  TOrder* order = it->second.get();
  const std::uint32_t id = it->first;
  if (order->OrderNo[0] != '\0') {
    const std::string key = Key(Text(order->OrderNo), Text(order->Insert.Sign));
    if (auto at = orderIndex_.find(key); at != orderIndex_.end() && at->second == order) orderIndex_.erase(at);
    removedOrders_.insert(key);
  }
  // Nothing stored keeps pointing at the record once it is released.
  for (auto* children : {&ext1Children_, &ext2Children_})
    for (auto& [parent, list] : *children) list.erase(id);
  if (auto m = orderMatches_.find(id); m != orderMatches_.end()) {
    for (const TMatch* match : m->second) const_cast<TMatch*>(match)->Order = nullptr;
    orderMatches_.erase(m);
  }
  for (auto& [linkId, link] : orderLinks_)
    if (link->Order == order) link->Order = nullptr;
  orderSet_.erase(order);
  numberedHere_.erase(id);
  countedWorking_.erase(std::uint64_t{id} * 2);
  countedWorking_.erase(std::uint64_t{id} * 2 + 1);
  Retire(std::shared_ptr<void>(std::move(it->second)));
  orders_.erase(it);
}

TOrder* TradeData::StoreOrderCapped(TOrder& in, bool* changed) {
  in.StoreFlag = 'N';
  if (orderShowCount_ == 0) return StoreOrder(in);
  if (in.OrderNo[0] != '\0' && removedOrders_.count(Key(Text(in.OrderNo), Text(in.Insert.Sign))) != 0)
    return nullptr;  // trimmed before: later updates are dropped
  TOrder* stored = StoreOrder(in);
  const auto cap = static_cast<std::uint32_t>(orderShowCount_);
  if (orderIdCounter_ < cap + 100) return stored;
  const auto storedId = static_cast<std::uint32_t>(stored->OrderId);
  if (storedId < trimCursor_ && IsFinishedOrder(*stored)) removalQueue_.insert(storedId);
  if ((orderIdCounter_ - cap) % 100 != 0) return stored;
  const std::uint32_t limit = orderIdCounter_ - cap;
  auto it = orders_.lower_bound(trimCursor_);
  bool wrapped = false;
  while (trimCursor_ <= limit) {
    if (it == orders_.end()) {
      // One wrap per pass: a map of unfinished orders would else be walked forever.
      if (orders_.empty() || wrapped) {
        trimCursor_ = orders_.empty() ? orderIdCounter_ : limit + 1;
        break;
      }
      wrapped = true;
      it = orders_.begin();
      trimCursor_ = it->first;
      continue;
    }
    auto next = std::next(it);
    if (IsFinishedOrder(*it->second)) {
      if (it->second.get() == stored) stored = nullptr;
      RemoveOrder(it);
      *changed = true;
    }
    it = next;
    ++trimCursor_;
  }
  for (std::uint32_t id : removalQueue_) {
    if (auto at = orders_.find(id); at != orders_.end()) {
      if (at->second.get() == stored) stored = nullptr;
      RemoveOrder(at);
      *changed = true;
    }
  }
  removalQueue_.clear();
  return stored;
}

// A stored order takes every field of a later report of it but its id,
// its store flag and, when the report brings none, its link.
static void TakeOrderReport(TOrder& stored, const TOrder& in) {
  const std::int32_t id = stored.OrderId;
  const char flag = stored.StoreFlag;
  const TOrderLinkInfo* link = in.LinkInfo != nullptr ? in.LinkInfo : stored.LinkInfo;
  stored = in;
  stored.OrderId = id;
  stored.StoreFlag = flag;
  stored.LinkInfo = link;
}

TOrder* TradeData::SettleIdClash(TOrder& in) {
  const auto id = static_cast<std::uint32_t>(in.OrderId);
  auto held = orders_.find(id);
  if (held == orders_.end() || in.OrderNo[0] == '\0' || held->second->OrderNo[0] == '\0') return nullptr;
  const std::string key = Key(Text(in.OrderNo), Text(in.Insert.Sign));
  const TOrder& other = *held->second;
  if (Key(Text(other.OrderNo), Text(other.Insert.Sign)) == key) return nullptr;  // the same order again
  if (numberedHere_.count(id) != 0) {
    // Only the store knows its own number: the adapter's id stays the
    // order's, for the actions the adapter is asked for by it.
    const std::uint32_t to = NextOrderId();
    LogInfo("order %u (%s) takes id %u: an adapter reported order %s under its id", id,
            std::string(Text(other.OrderNo)).c_str(), to, std::string(Text(in.OrderNo)).c_str());
    Renumber(id, to);
    return nullptr;
  }
  if (auto known = orderIndex_.find(key); known != orderIndex_.end()) return known->second;
  LogInfo("order %s reported under id %u, which order %s holds: stored under an id of the store's",
          std::string(Text(in.OrderNo)).c_str(), id, std::string(Text(other.OrderNo)).c_str());
  in.OrderId = 0;
  return nullptr;
}

void TradeData::Renumber(std::uint32_t from, std::uint32_t to) {
  auto node = orders_.extract(from);
  if (node.empty()) return;
  node.mapped()->OrderId = static_cast<std::int32_t>(to);
  node.key() = to;
  orders_.insert(std::move(node));
  if (numberedHere_.erase(from) != 0) numberedHere_.insert(to);
  if (auto m = orderMatches_.extract(from); !m.empty()) {
    m.key() = to;
    orderMatches_.insert(std::move(m));
  }
  for (std::uint64_t leg = 0; leg < 2; ++leg) {
    if (auto w = countedWorking_.extract(std::uint64_t{from} * 2 + leg); !w.empty()) {
      w.key() = std::uint64_t{to} * 2 + leg;
      countedWorking_.insert(std::move(w));
    }
  }
  for (auto* children : {&ext1Children_, &ext2Children_}) {
    for (auto& [parent, list] : *children) {
      if (auto c = list.extract(from); !c.empty()) {
        c.key() = to;
        list.insert(std::move(c));
      }
    }
  }
  if (removalQueue_.erase(from) != 0) removalQueue_.insert(to);
  for (auto* counts : {&orderCounts_, &cancelCounts_}) {
    for (auto& [account, contracts] : *counts) {
      for (auto& [contract, ids] : contracts) {
        if (ids.erase(from) != 0) ids.insert(to);
      }
    }
  }
}

void TradeData::LinkUnmatchedChild(Output& out, TOrder& order) {
  if (order.OrderNo[0] == '\0') return;
  const std::string key = Key(Text(order.OrderNo), Text(order.Insert.Sign));
  const auto id = static_cast<std::uint32_t>(order.OrderId);
  if (!ext2Unmatched_.empty()) {
    if (auto child = ext2Unmatched_.find(key); child != ext2Unmatched_.end()) {
      const std::uint32_t parentId = child->second->RecordId;  // packed: read by value
      ext2Children_[parentId][id] = &order;
      out.Add(93, child->second);
      ext2Unmatched_.erase(child);
    }
    return;
  }
  if (auto child = ext1Unmatched_.find(key); child != ext1Unmatched_.end()) {
    const std::uint32_t parentId = child->second->Insert.RecordId;  // packed: read by value
    ext1Children_[parentId][id] = &order;
    out.Add(87, child->second);
    ext1Unmatched_.erase(child);
  }
}

void TradeData::OnOrderEvent(Output& out) {
  TRawEvent& e = out.main;
  if (e.Record == nullptr) return;
  auto in = NewCopy<TOrder>(e);
  // A link is taken only when it is one of the hub's own records.
  if (!IsStoredLink(in->LinkInfo)) in->LinkInfo = nullptr;
  TOrder* stored = nullptr;
  bool changed = false;
  if (in->OrderId == 0 && in->OrderNo[0] != '\0') {
    if (auto it = orderIndex_.find(Key(Text(in->OrderNo), Text(in->Insert.Sign))); it != orderIndex_.end()) {
      stored = it->second;
      TakeOrderReport(*stored, *in);
      const auto cap = static_cast<std::uint32_t>(orderShowCount_);
      const auto storedId = static_cast<std::uint32_t>(stored->OrderId);
      if (cap > 0 && orderIdCounter_ >= cap + 100 && IsFinishedOrder(*stored) && storedId < orderIdCounter_ - cap - 100)
        removalQueue_.insert(storedId);
    }
  } else if (in->OrderId > 0) {
    if (static_cast<std::uint32_t>(in->OrderId) > orderIdCounter_) orderIdCounter_ = static_cast<std::uint32_t>(in->OrderId);
    if (TOrder* kept = SettleIdClash(*in)) {
      // Kept under a number of the store's by an earlier report.
      stored = kept;
      TakeOrderReport(*stored, *in);
    }
  }
  if (stored == nullptr) {
    stored = StoreOrderCapped(*in, &changed);
    if (stored == nullptr) {
      if (changed) {  // the trim took the order itself: subscribers reload the list
        e.Code = 53;
        e.Record = reinterpret_cast<const void*>(std::uintptr_t{28});
        out.notify = true;
      }
      return;
    }
    if (changed) out.Add(53, reinterpret_cast<const void*>(std::uintptr_t{28}));
    else LinkUnmatchedChild(out, *stored);
  }
  if (orderShowCount_ == 0) CountOrder(*stored);
  if (stored->Commodity == nullptr) stored->Commodity = GetCommodity(stored);
  FollowWorkingQty(out, *stored);
  e.Record = stored;
  out.notify = true;
  {
    std::lock_guard<std::mutex> lock(orderEventLock_);
    orderEvents_.fetch_add(1);
  }
  orderEventWake_.notify_all();
}

bool TradeData::WaitOrderEvent(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(orderEventLock_);
  return orderEventWake_.wait_until(lock, deadline, [&] { return orderEvents_.load() != seen; });
}

std::vector<TCalcParam> TradeData::CalcParams() {
  Hold hold(*this);
  std::vector<TCalcParam> out;
  for (auto& [k, p] : calcParams_) out.push_back(*p);
  return out;
}

const TLogin* TradeData::SessionOf(const IRawTradeApi* adapter) const {
  if (adapter == nullptr) return nullptr;
  auto it = adapterSessions_.find(adapter);
  if (it == adapterSessions_.end()) return nullptr;
  auto login = logins_.find(it->second.key);
  return login == logins_.end() ? nullptr : login->second.get();
}

void TradeData::QueueEvent(const TRawEvent& event, bool loading) {
  if (notify_.Closing()) return;
  if (TradeLogSwitch()) {
    try {
      DispatchToSpi(&tradeLog_, event);
    } catch (...) {
      LogError("trade log failed on event %d", event.Code);
    }
  }
  switch (event.Code) {
    case 2: case 3: case 5: case 8: case 36: case 52: case 58: case 97:
      notify_.Post(event, false);
      return;
    default:
      break;
  }
  if (loading) return;
  notify_.Post(event, event.Code == 94);
}

void TradeData::FinishRequest(IRawTradeApi* adapter, std::uint8_t code, const void*) {
  if (adapter == nullptr || trade_ == nullptr) return;
  int type;
  switch (code) {
    case 5: type = tatOpen; break;
    case 13: type = tatQryBankTransfer; break;
    case 14: type = tatQryBankBalance; break;
    case 15: type = tatBankTransfer; break;
    case 25: type = tatQryBill; break;
    case 27: type = tatQryUserProxy; break;
    case 35: type = tatQryMoney; break;
    case 45: type = tatQryHisOrder; break;
    case 46: type = tatQryHisOrderProc; break;
    case 47: type = tatQryHisMatch; break;
    case 50: type = tatQryHisCash; break;
    case 51: type = tatQryOrderLinkInfo; break;
    case 58: type = tatQryExchangeState; break;
    case 59: type = tatQryCalcParam; break;
    default: return;
  }
  trade_->Guard().Clear(PendingGuard::KeyOf(adapter, type));
}

}  // namespace korvane::hub
