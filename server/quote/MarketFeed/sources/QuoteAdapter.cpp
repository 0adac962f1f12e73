/*
 * Stands between a quote source and its subscribers. Keys go out through SendToSource and come
 * back through TakeEntry, each translated between the system's spelling and the source's. Incoming
 * messages are written into per-contract entries under intakeMutex_, and Deliver then calls the
 * subscribers after that lock is released. Readers such as GetSnapshot take no intake lock; they
 * copy against a sequence counter that TakeEntry makes odd while it writes. The subscriber tables
 * have their own lock, subMutex_, and a key is sent to the source when its first holder arrives
 * and withdrawn when its last one leaves.
 */
#include "QuoteAdapter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ContractText.h"
#include "FixedText.h"
#include "Paging.h"
#include "QuoteIntake.h"
#include "VornSource.h"
#include "korvane/OptionMath.h"
#include "platform/Process.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TCommodity;
using korvane::TContract;
using korvane::TCurrency;
using korvane::TExchange;

namespace {

// The leading part of a key up to (not including) the n-th '|'.
std::string PartBefore(const std::string& key, int n) {
  // For "SGE|Y|AU(TD)|X" and n = 3 the search stops at the third bar and gives "SGE|Y|AU(TD)". A
  // key with fewer than n bars comes back whole, so a bare commodity key still matches the alias
  // tables.
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = key.find('|', at == 0 && i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return key;
  }
  return key.substr(0, at);
}

// The first column is the source's spelling, the second the system's. The second has no '+', a
// character that HeldLocked takes as the sign of a formula.
constexpr const char* kAliasRows[][2] = {
    {"SGE|Y|AG(T+D)", "SGE|Y|AG(TD)"},   {"SGE|Y|AU(T+D)", "SGE|Y|AU(TD)"},   {"SGE|Y|MAU(T+D)", "SGE|Y|MAU(TD)"},
    {"SGE|Y|AU(T+N1)", "SGE|Y|AU(TN1)"}, {"SGE|Y|AU(T+N2)", "SGE|Y|AU(TN2)"},
};

}  // namespace

TVornApiEx::TVornApiEx(char type, std::string serverFolder, SourceMaker maker)
    : type_(type), folder_(std::move(serverFolder)) {
  if (folder_.empty()) {
    const std::string own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&MakeQuoteSource));
    // Two cuts at the last slash: "/a/b/c" becomes "/a/b" and then "/a", the folder under which
    // the logs are placed.
    folder_ = own.substr(0, own.rfind('/'));
    folder_ = folder_.substr(0, folder_.rfind('/'));
  }
  ::mkdir((folder_ + "/log").c_str(), 0755);
  ::mkdir((folder_ + "/log/VornApi").c_str(), 0755);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  const char* name = type == 2 ? "VornApiCtp" : type == 4 ? "VornApiUFX" : "VornApiCom";
  logPath_ = folder_ + "/log/VornApi/" + name + " " + date + ".Quote.log";
  log_.SetPath(logPath_);
  // Types 2 and 4 translate keys through the code tables instead, so the alias maps stay empty for
  // them.
  if (type != 2 && type != 4) {
    for (const auto& row : kAliasRows) {
      aliasSystem_[row[0]] = row[1];
      aliasSource_[row[1]] = row[0];
    }
  }
  // The tables are read before the source is made, because the source receives this object and
  // reports into those tables.
  ReadFiles();
  source_ = maker ? maker(type, this, folder_) : MakeQuoteSource(type, this, folder_);
}

TVornApiEx::~TVornApiEx() {
  // The source's threads end before the tables they report into.
  source_.reset();
}

bool TVornApiEx::IsBaseDataComplete() const {
  std::shared_lock lock(dataMutex_);
  return complete_;
}

// ---- Events -----------------------------------------------------------------

void TVornApiEx::FireConnect(char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnConnect(link); });
}
void TVornApiEx::FireDisconnect(char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnDisconnect(link); });
}
void TVornApiEx::FireInitProgress(std::int32_t stage) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnInitProgress(stage); });
}
void TVornApiEx::FireInitComplete() {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnInitComplete(); });
}

std::int32_t TVornApiEx::RegisterSpi(korvane::IVQuoteEventSpi* spi) { return events_.Add(spi) ? 1 : 0; }
std::int32_t TVornApiEx::UnregisterSpi(korvane::IVQuoteEventSpi* spi) { return events_.Remove(spi) ? 1 : 0; }

void TVornApiEx::OnConnect() {
  // The flag changes before the listeners are called, so code they run already finds the new
  // state.
  connected_ = true;
  Log("行情连接成功，开始认证");
  FireConnect('Q');
}

void TVornApiEx::OnDisconnect() {
  connected_ = false;
  Log("行情连接断开");
  FireDisconnect('Q');
}

void TVornApiEx::OnLogin() {
  ready_ = true;
  if (IsBaseDataComplete()) {
    // The keys are gathered under subMutex_ but sent after it is released. upper_bound jumps over
    // the other subscribers of the same key, so a key with three subscribers is listed once.
    std::vector<std::string> keys;
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      for (auto it = subscribers_.begin(); it != subscribers_.end(); it = subscribers_.upper_bound(it->first))
        keys.push_back(it->first);
    }
    SendToSource(keys, true);
  }
  FireInitProgress(12);
}

void TVornApiEx::Log(const char* text) {
  if (text != nullptr) log_.Write(text);
}

// ---- Link -------------------------------------------------------------------

std::int32_t TVornApiEx::OpenAddr(const korvane::TQuoteAddr* addr) {
  if (addr == nullptr) return 0;
  if (!IsBaseDataComplete()) FireInitProgress(12);
  source_->Open(addr);
  return 0;
}

std::int32_t TVornApiEx::SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) {
  type_ = sourceType;
  std::lock_guard<std::mutex> lock(companyMutex_);
  // strncpy writes no terminator when the number fills all 20 characters, so the buffer is zeroed
  // first. A null number leaves it empty.
  std::memset(company_, 0, sizeof company_);
  if (companyNo != nullptr) std::strncpy(company_, companyNo, 20);
  (void)languageId;
  return 0;
}

std::int32_t TVornApiEx::SwitchSource(char sourceType, const char*, std::uint16_t) {
  // type_ steers OutgoingKey and IncomingKey, so translation follows the new type from here on.
  // The listeners are cleared after Close, so events raised during the close can still reach them.
  type_ = sourceType;
  source_->Close(0);
  events_.Clear();
  return 0;
}

std::int32_t TVornApiEx::Stop() {
  events_.Clear();
  std::lock_guard<std::mutex> lock(subMutex_);
  subscribers_.clear();
  return 0;
}

std::int32_t TVornApiEx::Reconnect() {
  (void)ready_.load();
  return 0;
}

std::int32_t TVornApiEx::GetQuoteAddr(korvane::TQuoteAddr* out) {
  // Nothing fills the adapter's address: callers get zeros (never the
  // source's password).
  if (out != nullptr) std::memset(out, 0, 231);
  return 1;
}

std::int32_t TVornApiEx::GetCompanyNo(char* out21) {
  if (out21 == nullptr) return 0;
  std::lock_guard<std::mutex> lock(companyMutex_);
  std::memcpy(out21, company_, sizeof company_);
  return 1;
}

// ---- Snapshots ------------------------------------------------------------------

std::int32_t TVornApiEx::GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) {
  // 0 means a null argument, an unknown key or a contract without a quote so far; `out` is then
  // left untouched.
  ContractEntry* e = key == nullptr || out == nullptr ? nullptr : FindEntry(FixedText(key, 101));
  // This acquire pairs with the release store at the end of TakeEntry: whoever sees `quoted` as
  // true also sees the first quote's data behind it.
  if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) return 0;
  ReadConsistent(e->sequence, [&] { std::memcpy(out, &e->snapshot, sizeof *out); });
  return 1;
}

std::int32_t TVornApiEx::GetDepth(const char* key, korvane::TDepth* bid, korvane::TDepth* ask) {
  if (bid == nullptr || ask == nullptr) return 0;
  ContractEntry* e = key == nullptr ? nullptr : FindEntry(FixedText(key, 101));
  if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) return 0;
  // Both sides are copied in a single guarded read, since a quote could be written between two
  // separate ones.
  ReadConsistent(e->sequence, [&] {
    std::memcpy(bid, &e->bid, sizeof *bid);
    std::memcpy(ask, &e->ask, sizeof *ask);
  });
  return 1;
}

bool TVornApiEx::CopyQuote(const TContract* contract, korvane::TQuoteSnapshot* s, korvane::TDepth* bid,
                           korvane::TDepth* ask, double* tick) {
  // The passed contract serves only for its key; the data comes from the adapter's own entry. On
  // false none of the outputs has been written.
  if (contract == nullptr) return false;
  ContractEntry* e = FindEntry(FixedText(contract->ContractNo, 101));
  if (e == nullptr || !e->quoted.load(std::memory_order_acquire)) return false;
  ReadConsistent(e->sequence, [&] {
    std::memcpy(s, &e->snapshot, sizeof *s);
    std::memcpy(bid, &e->bid, sizeof *bid);
    std::memcpy(ask, &e->ask, sizeof *ask);
  });
  *tick = e->contract.Commodity->Core.TickSize;
  return true;
}

namespace {

double FieldDouble(const korvane::TQuoteField& f) {
  double v;
  // Value holds eight raw bytes, a double or a 64-bit integer depending on the field. memcpy reads
  // them without alignment or aliasing trouble.
  std::memcpy(&v, f.Value, 8);
  return v;
}
std::uint64_t FieldQty(const korvane::TQuoteField& f) {
  std::uint64_t v;
  std::memcpy(&v, f.Value, 8);
  return v;
}

// The real best price and quantity of a side against its implied one.
struct Best {
  double price;
  std::uint64_t qty;
  std::uint8_t flag;  // 1 real, 2 implied or combined
};
// Half a tick is the tolerance for comparing prices held as doubles. With tick 1 on the bid side,
// a real 101 x 5 against an implied 100 x 3 gives 101 x 5, flag 1; a real 100 x 5 gives 100 x 8,
// flag 2; a real 99 x 5 loses and gives 100 x 3, flag 2. On the ask side the lower price wins. A
// real side without price or quantity leaves the implied one.
Best Combine(bool bidSide, const korvane::TQuoteField& p, const korvane::TQuoteField& q, double ip,
             std::uint64_t iq, double tick) {
  const double half = tick / 2;
  if (q.Set && FieldQty(q) != 0 && p.Set) {
    const double price = FieldDouble(p);
    const bool better = bidSide ? price - ip > half : ip - price > half;
    if (better) return {price, FieldQty(q), 1};
    if (std::fabs(price - ip) < half) return {price, FieldQty(q) + iq, 2};
  }
  return {ip, iq, 2};
}

}  // namespace

bool TVornApiEx::GetDepthField(const TContract* contract, std::int32_t fieldId, korvane::TQuoteField* out) {
  // Fields 17 and 18 are the bid's price and quantity, 19 and 20 the ask's.
  if (out == nullptr || fieldId < 17 || fieldId > 20) return false;
  korvane::TQuoteSnapshot s;
  korvane::TDepth bid, ask;
  double tick = 1;
  if (!CopyQuote(contract, &s, &bid, &ask, &tick)) return false;
  const bool bidSide = fieldId <= 18;
  const korvane::TQuoteField& iq = s.Fields[bidSide ? korvane::kFieldImpliedBidQty : korvane::kFieldImpliedAskQty];
  // Without an implied quantity there is nothing to combine: the answer is false and `out` stays
  // as it was.
  if (!iq.Set || FieldQty(iq) == 0) return false;
  const korvane::TQuoteField& ip = s.Fields[bidSide ? korvane::kFieldImpliedBidPrice : korvane::kFieldImpliedAskPrice];
  const Best b = Combine(bidSide, s.Fields[bidSide ? 17 : 19], s.Fields[bidSide ? 18 : 20], FieldDouble(ip),
                         FieldQty(iq), tick);
  // Set carries Combine's flag, not just presence, so a caller can tell a real best price (1) from
  // an implied or combined one (2).
  out->Set = b.flag;
  if (fieldId == 17 || fieldId == 19) std::memcpy(out->Value, &b.price, 8);
  else std::memcpy(out->Value, &b.qty, 8);
  return true;
}

bool TVornApiEx::GetImpliedDepth(const TContract* contract, korvane::TDepth* bidOut, korvane::TDepth* askOut,
                                 std::uint8_t* positions) {
  if (bidOut == nullptr || askOut == nullptr) return false;
  korvane::TQuoteSnapshot s;
  double tick = 1;
  if (!CopyQuote(contract, &s, bidOut, askOut, &tick)) return false;
  // Bytes 0 and 1 belong to the bid, 2 and 3 to the ask. They count levels from 1, and 0 means
  // that no level of that side took an implied entry.
  if (positions != nullptr) std::memset(positions, 0, 4);
  for (int side = 0; side < 2; ++side) {
    korvane::TDepth& d = side == 0 ? *bidOut : *askOut;
    const korvane::TQuoteField& iqField = s.Fields[side == 0 ? korvane::kFieldImpliedBidQty : korvane::kFieldImpliedAskQty];
    if (!iqField.Set || FieldQty(iqField) == 0) continue;
    const double ip = FieldDouble(s.Fields[side == 0 ? korvane::kFieldImpliedBidPrice : korvane::kFieldImpliedAskPrice]);
    const std::uint64_t iq = FieldQty(iqField);
    // Merge the implied entry level by level: the same price adds its
    // quantity; a better one goes in front of the level. The level taken
    // carries implied orders in its price and its quantity.
    int taken = -1;
    for (int level = 0; level < 10 && taken < 0; ++level) {
      korvane::TDepthLevel& l = d.Levels[level];
      const bool empty = l.Qty == 0;
      // Equality within half a tick is tested before "better", or a rounding difference would
      // insert a second level at the same price. With tick 1, an implied bid 100 x 3 on a level
      // 100 x 5 makes it 100 x 8.
      if (!empty && std::fabs(l.Price - ip) < tick / 2) {
        l.Qty += iq;
        taken = level;
      } else if (empty || (side == 0 ? ip > l.Price : ip < l.Price)) {
        // Copying from the back keeps levels from being overwritten before they move, and the
        // tenth drops out. An implied bid 101 x 3 before 100 x 5 and 99 x 4 gives 101 x 3, 100 x
        // 5, 99 x 4. A price worse than ten filled levels is not entered at all.
        for (int k = 9; k > level; --k) d.Levels[k] = d.Levels[k - 1];
        l = {ip, iq};
        taken = level;
      }
    }
    if (positions != nullptr && taken >= 0)
      positions[side * 2] = positions[side * 2 + 1] = static_cast<std::uint8_t>(taken + 1);
  }
  return true;
}

// ---- Key translation ------------------------------------------------------------

std::string TVornApiEx::OutgoingKey(const std::string& key) const {
  const char type = type_.load();
  std::shared_lock lock(dataMutex_);
  // For these two types a key with no code goes out unchanged.
  if (type == 2 || type == 4) {
    auto it = keyToCode_.find(key);
    return it == keyToCode_.end() ? key : it->second;
  }
  // Only the commodity part is swapped and the rest is put back: "SGE|Y|AU(TD)|X" goes out as
  // "SGE|Y|AU(T+D)|X". Keys without an alias pass as they are.
  const std::string commodity = PartBefore(key, 3);
  auto it = aliasSource_.find(commodity);
  return it == aliasSource_.end() ? key : it->second + key.substr(commodity.size());
}

// The inverse of OutgoingKey. byCode matters only for types 2 and 4: TakeEntry sets it for
// snapshots, whose keys are looked up as codes, while keys of other messages are taken as they
// come.
std::string TVornApiEx::IncomingKey(const std::string& sourceKey, bool byCode) const {
  const char type = type_.load();
  std::shared_lock lock(dataMutex_);
  if (type == 2 || type == 4) {
    if (!byCode) return sourceKey;
    auto it = codeToKey_.find(sourceKey);
    return it == codeToKey_.end() ? sourceKey : it->second;
  }
  const std::string commodity = PartBefore(sourceKey, 3);
  auto it = aliasSystem_.find(commodity);
  return it == aliasSystem_.end() ? sourceKey : it->second + sourceKey.substr(commodity.size());
}

// ---- Subscriptions --------------------------------------------------------------

void TVornApiEx::SendToSource(const std::vector<std::string>& keys, bool subscribe) {
  // Callers release subMutex_ before coming here, so a source that answers within the call can run
  // Deliver, which takes that lock.
  if (keys.empty()) return;
  std::vector<char[101]> out(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::memset(out[i], 0, 101);
    CopyFixedText(out[i], 101, OutgoingKey(keys[i]));
  }
  if (subscribe) source_->Subscribe(out.data(), static_cast<int>(out.size()));
  else source_->Unsubscribe(out.data(), static_cast<int>(out.size()));
}

// The caller must hold subMutex_. A key is held when it has a subscriber of its own or is a leg of
// some subscribed spread. The subscribe and unsubscribe methods compare this answer before and
// after a table change to find what the source has to be told.
bool TVornApiEx::HeldLocked(const std::string& key) const {
  if (subscribers_.count(key) != 0) return true;
  if (key.find_first_of("-/+") != std::string::npos) return false;
  std::vector<std::string> legs;
  for (auto it = spreadSubscribers_.begin(); it != spreadSubscribers_.end();
       it = spreadSubscribers_.upper_bound(it->first)) {
    if (spreads_.Legs(it->first, &legs) && std::find(legs.begin(), legs.end(), key) != legs.end()) return true;
  }
  return false;
}

// A known contract stands for itself, a spread for its legs, and an empty result means neither.
// The flag tells the caller which subscriber table the key belongs to.
std::vector<std::string> TVornApiEx::SourceKeysOf(const std::string& key, bool* spread) const {
  *spread = false;
  if (FindEntry(key) != nullptr) return {key};
  std::vector<std::string> legs;
  if (!spreads_.Legs(key, &legs)) return {};
  *spread = true;
  return legs;
}

std::int32_t TVornApiEx::SubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) {
  if (keys == nullptr || n <= 0 || spi == nullptr) return 0;
  std::vector<std::string> fresh, newSpreads;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string k = FixedText(keys[i], 101);
    bool spread = false;
    const std::vector<std::string> sourceKeys = SourceKeysOf(k, &spread);
    if (sourceKeys.empty()) continue;  // neither a contract nor a spread
    std::lock_guard<std::mutex> lock(subMutex_);
    auto& table = spread ? spreadSubscribers_ : subscribers_;
    auto [b, e] = table.equal_range(k);
    // The same subscriber on the same key is entered once, so Deliver does not call it twice for
    // one quote.
    if (std::any_of(b, e, [&](const auto& p) { return p.second == spi; })) continue;
    std::vector<bool> before;
    // Taken before the insert, because afterwards the key would always look held. If A is already
    // subscribed and the spread A-B is added, A is held before and after, so only B goes to the
    // source.
    for (const std::string& c : sourceKeys) before.push_back(HeldLocked(c));
    table.emplace(k, spi);
    for (std::size_t j = 0; j < sourceKeys.size(); ++j)
      if (!before[j] && HeldLocked(sourceKeys[j]) &&
          std::find(fresh.begin(), fresh.end(), sourceKeys[j]) == fresh.end())
        fresh.push_back(sourceKeys[j]);
    if (spread) newSpreads.push_back(k);
  }
  SendToSource(fresh, true);
  // A spread whose legs are quoted answers its new subscriber at once.
  for (const std::string& k : newSpreads)
    if (auto entry = spreads_.Find(k)) RecomputeSpread(*entry);
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) {
  if (keys == nullptr || n <= 0 || spi == nullptr) return 0;
  std::vector<std::string> gone;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::string k = FixedText(keys[i], 101);
    bool spread = false;
    std::vector<std::string> sourceKeys = SourceKeysOf(k, &spread);
    if (sourceKeys.empty()) sourceKeys.push_back(k);  // a contract or spread gone since
    std::lock_guard<std::mutex> lock(subMutex_);
    std::vector<bool> before;
    for (const std::string& c : sourceKeys) before.push_back(HeldLocked(c));
    // Both tables are searched whatever the key is now, since it may have been subscribed while it
    // was of the other kind.
    for (auto* table : {&subscribers_, &spreadSubscribers_}) {
      auto [b, e] = table->equal_range(k);
      for (auto it = b; it != e;) it = it->second == spi ? table->erase(it) : std::next(it);
    }
    // A leg that another subscriber or spread still holds stays subscribed at the source.
    for (std::size_t j = 0; j < sourceKeys.size(); ++j)
      if (before[j] && !HeldLocked(sourceKeys[j]) &&
          std::find(gone.begin(), gone.end(), sourceKeys[j]) == gone.end())
        gone.push_back(sourceKeys[j]);
  }
  SendToSource(gone, false);
  return 0;
}

std::int32_t TVornApiEx::UnsubscribeAll(korvane::IVQuoteDataSpi* spi) {
  if (spi == nullptr) return 0;
  std::vector<std::string> gone;
  {
    std::lock_guard<std::mutex> lock(subMutex_);
    // A set, because the subscriber may hold a contract both directly and as a leg of several
    // spreads, and the source should be told of it once.
    std::set<std::string> touched;
    std::vector<std::string> legs;
    for (auto* table : {&subscribers_, &spreadSubscribers_}) {
      for (const auto& [key, s] : *table) {
        if (s != spi) continue;
        if (table == &subscribers_) touched.insert(key);
        else if (spreads_.Legs(key, &legs)) touched.insert(legs.begin(), legs.end());
      }
    }
    std::map<std::string, bool> before;
    for (const std::string& k : touched) before[k] = HeldLocked(k);
    // Both tables are emptied of the subscriber before the keys are tested again; a key tested in
    // between could still look held through the subscriber's own spread.
    for (auto* table : {&subscribers_, &spreadSubscribers_})
      for (auto it = table->begin(); it != table->end();) it = it->second == spi ? table->erase(it) : std::next(it);
    for (const std::string& k : touched)
      if (before[k] && !HeldLocked(k)) gone.push_back(k);
  }
  SendToSource(gone, false);
  return 0;
}

// ---- Intake ---------------------------------------------------------------------

void TVornApiEx::Deliver(std::vector<Delivery>& deliveries) {
  for (Delivery& d : deliveries) {
    const std::string key = d.entry->contract.ContractNo;
    // The list is copied so that the callbacks run without subMutex_. A subscriber may thus
    // subscribe or unsubscribe from within OnQuote, which would otherwise deadlock or upset the
    // iteration.
    std::vector<korvane::IVQuoteDataSpi*> targets;
    {
      std::lock_guard<std::mutex> lock(subMutex_);
      auto [b, e] = subscribers_.equal_range(key);
      for (auto it = b; it != e; ++it) targets.push_back(it->second);
    }
    // Points into this delivery's buffer, which goes with the deliveries once the intake call
    // ends.
    const auto* change = reinterpret_cast<const korvane::TQuoteChange*>(d.change.data());
    for (korvane::IVQuoteDataSpi* s : targets) {
      {
        // Skip a subscriber that left while earlier ones were called.
        std::lock_guard<std::mutex> lock(subMutex_);
        auto [b, e] = subscribers_.equal_range(key);
        if (std::none_of(b, e, [&](const auto& p) { return p.second == s; })) continue;
      }
      try {
        s->OnQuote(&d.entry->contract, change);
      } catch (...) {
        Log("OnQuote: a subscriber threw");
      }
    }
    // Spreads are recomputed after the leg's own subscribers have been called, and also when the
    // leg has none.
    RecomputeSpreadsOf(key);
  }
}

int TVornApiEx::OnQuote(const std::uint8_t* message, int length) {
  if (message == nullptr || length < kQuoteHeadSize) return 0;
  std::uint16_t count = 0;
  std::memcpy(&count, message + kQuoteCountAt, 2);
  std::vector<Delivery> deliveries;
  int at = kQuoteHeadSize;
  {
    std::lock_guard<std::mutex> lock(intakeMutex_);
    for (std::uint16_t i = 0; i < count; ++i) {
      // Items here are 9 bytes each. An entry that does not fit ends the loop, and the returned
      // offset then marks where that entry begins.
      const int used = TakeEntry(message + at, length - at, 9, kIntakeChange, nullptr, nullptr, &deliveries);
      if (used <= 0) break;
      at += used;
    }
  }
  // intakeMutex_ is released by now, so a slow subscriber does not hold up the next message.
  Deliver(deliveries);
  return at;
}

void TVornApiEx::OnSnapshot(const std::uint8_t* message, int length, const korvane::TDepth* bid,
                            const korvane::TDepth* ask) {
  if (message == nullptr || length < kSnapshotHeadSize) return;
  std::uint16_t count = 0;
  std::memcpy(&count, message + kSnapshotCountAt, 2);
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> lock(intakeMutex_);
    int at = kSnapshotHeadSize;
    for (std::uint16_t i = 0; i < count; ++i) {
      // The same two depth tables go with each entry of the message.
      const int used = TakeEntry(message + at, length - at, 9, kIntakeSnapshot, bid, ask, &deliveries);
      if (used <= 0) break;
      at += used;
    }
  }
  Deliver(deliveries);
}

void TVornApiEx::OnCompactQuote(const std::uint8_t* entry, int length) {
  if (entry == nullptr || length <= 0) return;
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> lock(intakeMutex_);
    // The compact form has no message head: the pointer is at a single entry, with items of 5
    // bytes.
    TakeEntry(entry, length, 5, kIntakeCompact, nullptr, nullptr, &deliveries);
  }
  Deliver(deliveries);
}

// One entry: u8 key length, key, u64 stamp, u8 count, count items. Answers
// the bytes it spans, or 0 when the entry does not fit the bytes left.
int TVornApiEx::TakeEntry(const std::uint8_t* p, int length, int itemSize, int kind, const korvane::TDepth* bid,
                          const korvane::TDepth* ask, std::vector<Delivery>* out) {
  if (length < 1) return 0;
  const int keyLength = p[0];
  // The 9 bytes are the stamp and the item count, so this test must come before the count is read.
  // A 10-character key with two 9-byte items spans 1 + 10 + 9 + 18 = 38 bytes.
  if (length < 1 + keyLength + 9) return 0;
  const int count = p[1 + keyLength + 8];
  const int total = 1 + keyLength + 9 + count * itemSize;
  if (total > length) return 0;
  const std::string sourceKey(reinterpret_cast<const char*>(p + 1), keyLength);
  const std::string key = IncomingKey(sourceKey, kind == kIntakeSnapshot);
  ContractEntry* e = FindEntry(key);
  // Answering the full length, not 0, lets the caller go on with the next entry.
  if (e == nullptr) return total;  // not a contract of ours: skipped
  std::uint64_t stamp = 0;
  std::memcpy(&stamp, p + 1 + keyLength, 8);
  const std::uint8_t* items = p + 1 + keyLength + 9;

  Delivery d;
  // The delivery keeps a plain pointer that is used after intakeMutex_ is released, so the entry
  // must stay at its address until then.
  d.entry = e;
  d.change.assign(kChangeBufferSize, 0);
  // Odd and even mean "writing" and "done" only with one writer at a time, which is why the three
  // intake methods hold intakeMutex_ around this call.
  e->sequence.fetch_add(1, std::memory_order_acq_rel);  // odd: writing
  std::atomic_thread_fence(std::memory_order_release);
  if (!e->quoted.load(std::memory_order_relaxed)) {
    std::memset(&e->snapshot, 0, sizeof e->snapshot);
    std::memset(&e->bid, 0, sizeof e->bid);
    std::memset(&e->ask, 0, sizeof e->ask);
    e->snapshot.Fields[korvane::kFieldUpdateTime].Set = 1;
  }
  IntakeTarget target{&e->snapshot, &e->bid, &e->ask, &e->divisor};
  int changed = 0;
  switch (kind) {
    case kIntakeChange: changed = ApplyChangeItems(target, stamp, items, count, d.change.data()); break;
    case kIntakeSnapshot:
      changed = ApplySnapshotItems(target, stamp, items, count, bid, ask, d.change.data());
      break;
    default: changed = ApplyCompactItems(target, stamp, items, count, d.change.data()); break;
  }
  (void)changed;
  const std::string k = e->contract.ContractNo;
  const std::string exchange = k.substr(0, k.find('|'));
  // Done while the sequence is still odd, so readers get the derived fields together with the raw
  // ones they come from. The exchange is the key's text before the first '|', such as "SGE".
  DeriveFields(&e->snapshot, e->contract.Commodity->Core.ContractSize, exchange);
  if (!e->quoted.load(std::memory_order_relaxed)) {
    e->contract.Snapshot = &e->snapshot;
    e->contract.Bid = &e->bid;
    e->contract.Ask = &e->ask;
  }
  std::atomic_thread_fence(std::memory_order_release);
  e->sequence.fetch_add(1, std::memory_order_acq_rel);  // even: done
  // Set last, after the sequence is even again: a reader that finds the entry quoted for the first
  // time meets finished data.
  e->quoted.store(true, std::memory_order_release);
  out->push_back(std::move(d));
  return total;
}

}  // namespace marketfeed
