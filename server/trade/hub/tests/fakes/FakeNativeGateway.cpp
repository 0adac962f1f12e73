// The shared NativeGateway fake: a trade hub whose store holds records made
// from the environment (FAKE_LOGINS, FAKE_READY_FROM, FAKE_USERS,
// FAKE_MONIES, FAKE_NOTICES, FAKE_STATES) and records a test places through
// the control pipe (HubFakeControl.h, FAKE_HUB_CONTROL), whose requests
// answer fixed values and append a line to the trace, and which reports
// events on request: through the control pipe, or TradeReq3066 with user
// "emit" and an event name as sign (see Emit). Events to the other fakes go
// through their own interfaces ("settings5", "alert", ...).
//
// Records keep their address while placed and after removal (removed ones
// wait in a graveyard until unload), as the hub's deferred free keeps what
// subscribers still point at.
#include <algorithm>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/PluginApi.h>
#include <korvane/PriceWatchApi.h>
#include <korvane/SettingsStoreApi.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/VornApi.h>

#include "FakeTrace.h"
#include "HubFakeControl.h"
#include "HubFakeStubs.h"

namespace {

using namespace korvane;
using tradefake::Hex;
using tradefake::Put;
using tradefake::Text;
using tradefake::Trace;

// Set by OnPluginInit and used by EmitTo to reach the interfaces of the other fakes, so those
// events need the init call first.
TModuleLoaderApi* gLoader = nullptr;

// Records of one kind at fixed addresses. Callers hold Data::mutex_.
template <typename T>
class Table {
 public:
  // The records are allocated one by one, so a growing vector moves the pointers and not the
  // records. Nothing checks for an equal key here: the constructor relies on that to store many
  // records with the same user and sign.
  T* Add(const T& record) {
    live_.push_back(std::make_unique<T>(record));
    return live_.back().get();
  }
  // Returns the first match in the order of adding, or null. With duplicate keys the oldest live
  // record wins.
  T* Find(const std::function<bool(const T&)>& match) {
    for (auto& r : live_) {
      if (match(*r)) return r.get();
    }
    return nullptr;
  }
  // Copies over a record of the same key (its address stays) or adds one.
  T* Put(const T& record, const std::function<bool(const T&)>& sameKey) {
    // The assignment replaces the whole record, links included. A caller must therefore set the
    // link pointers in the new record before it calls Put.
    if (T* old = Find(sameKey)) {
      *old = record;
      return old;
    }
    return Add(record);
  }
  bool Remove(const std::function<bool(const T&)>& match) {
    for (auto it = live_.begin(); it != live_.end(); ++it) {
      if (match(**it)) {
        // The record moves to the graveyard before its emptied slot is erased, so a pointer held
        // by a subscriber still reads the old contents. The loop returns straight after the erase
        // because the erase invalidates the iterator. Just the first match goes.
        dead_.push_back(std::move(*it));
        live_.erase(it);
        return true;
      }
    }
    return false;
  }
  void Clear() {
    for (auto& r : live_) dead_.push_back(std::move(r));
    // After the moves the slots hold null pointers; without this clear, Find and Each would
    // dereference them.
    live_.clear();
  }
  template <typename F>
  void Each(F&& f) {
    // The callback must not add or remove records of the same table, as that would change the
    // vector being walked.
    for (auto& r : live_) f(*r);
  }
  size_t size() const { return live_.size(); }
  T& at(size_t i) { return *live_.at(i); }

 private:
  std::vector<std::unique_ptr<T>> live_;
  std::vector<std::unique_ptr<T>> dead_;  // freed at unload only
};

// The comparison ends at the first terminator, so leftover bytes behind it do not matter. Neither
// argument may be null.
bool Same(const char* a, const char* b) { return std::strncmp(a, b, 64) == 0; }
// An empty or missing sign selects every record.
bool SignMatches(const char* filter, const char* sign) { return filter == nullptr || *filter == '\0' || Same(filter, sign); }
// Unlike Same, this compares the full key, bytes behind the terminators included. Two legs with
// equal text but different leftover bytes count as different, so senders should zero a key before
// filling it.
bool SameLeg(const TLegKey& a, const TLegKey& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// Holds the fake's store and its subscribers under three locks. dataLock_ is the re-entrant one
// that readers take through LockData, mutex_ guards the tables during a single lookup or change,
// and spiMutex_ guards the subscriber list during delivery. Where dataLock_ and mutex_ are both
// needed, dataLock_ comes first. The getters hand out addresses of stored records, which outlive
// the lock because a Table keeps its records until unload.
class Data : public stubs::ITradeDataStub {
 public:
  // Runs when the library is loaded, since the object is part of the global gApi. The variables
  // read here must be set before loading; a later change has no effect on these records.
  Data() {
    const int logins = tradefake::EnvCount("FAKE_LOGINS", 1);
    const int readyFrom = tradefake::EnvCount("FAKE_READY_FROM", 0);
    for (int i = 0; i < logins; ++i) {
      TLogin l{};
      std::snprintf(l.UserNo, sizeof(l.UserNo), "U%03d", i);
      std::snprintf(l.Sign, sizeof(l.Sign), "S%03d", i);
      Put(l.TradeApi, "CtpGateway");
      Put(l.Password, "secret");
      Put(l.CompanyNo, "C1");
      Put(l.SiteAddrNo, "Site1");
      Put(l.BrokerNo, "9999");
      Put(l.Address, "127.0.0.1");
      l.Port = 41205;
      l.UserType = 'p';
      // With FAKE_LOGINS=3 and FAKE_READY_FROM=1, U000 gets 'N' while U001 and U002 get 'Y'. The
      // default of 0 makes each login ready.
      l.LoginOk = i >= readyFrom ? 'Y' : 'N';
      // Two different marks, at 0 and 63 with zeros between them, let a test notice a shifted or
      // shortened copy of the rights.
      l.Rights[0] = 0xA5;
      l.Rights[63] = 0x5A;
      Put(l.ErrorText, "正常");
      logins_.Add(l);
    }
    const size_t users = static_cast<size_t>(tradefake::EnvCount("FAKE_USERS", 0));
    for (size_t i = 0; i < users; ++i) {
      TUserInfo u{};
      Put(u.Sign, "S000");
      // The first 200 users share the number U000 and differ in BrokerUserNo; from index 200 on
      // each has its own, such as U200. For those first 200 the format has no placeholder and the
      // extra argument is ignored. A lookup of U000 finds the one with B000.
      std::snprintf(u.UserNo, sizeof(u.UserNo), i < 200 ? "U000" : "U%03zu", i);
      std::snprintf(u.BrokerUserNo, sizeof(u.BrokerUserNo), "B%03zu", i);
      Put(u.ShortName, "张三");
      users_.Add(u);
    }
    const int monies = tradefake::EnvCount("FAKE_MONIES", 0);
    for (int i = 0; i < monies; ++i) {
      TMoney m{};
      Put(m.UserNo, "U000");
      Put(m.Sign, "S000");
      Put(m.CurrencyNo, "CNY");
      // These records share user, sign and currency, so Available is what tells them apart.
      // FindMoney returns the first of them, with 0.
      m.Available = static_cast<double>(i);
      monies_.Add(m);
    }
    if (const char* lengths = std::getenv("FAKE_NOTICES")) {
      // The variable is a comma-separated list of text lengths, and atoi stops at the comma.
      // "5,0,-1" makes three notices of 228, 223 and 223 bytes: 207 before the text, the text, and
      // 16 after it.
      for (const char* p = lengths; *p != '\0';) {
        const int n = std::atoi(p);
        std::vector<uint8_t> record(207 + static_cast<size_t>(n > 0 ? n : 0) + 16, 0);
        std::snprintf(reinterpret_cast<char*>(record.data()) + 25, 21, "U000");
        // The number is stored as given, even when negative, while the record gets no text bytes
        // for it. A notice can thus announce a length of -1.
        std::memcpy(record.data() + 202, &n, 4);
        // The letters run from a to z and start over, so a text cut short or shifted can be
        // recognised by its content.
        for (int i = 0; i < n; ++i) record[207 + static_cast<size_t>(i)] = static_cast<uint8_t>('a' + i % 26);
        notices_.push_back(std::move(record));
        p = std::strchr(p, ',');
        if (p == nullptr) break;
        ++p;
      }
    }
    // Three records with the ids 100, 101 and 102. The middle one belongs to U999 and the others
    // to U000, so a reader that should pick by user has something to leave out.
    ext2_.resize(3);
    for (size_t i = 0; i < ext2_.size(); ++i) {
      ext2_[i] = TExt2Record{};
      Put(ext2_[i].Insert.Sign, "S000");
      Put(ext2_[i].Insert.UserNo, i == 1 ? "U999" : "U000");
      ext2_[i].RecordId = static_cast<uint32_t>(100 + i);
      std::snprintf(ext2_[i].KeyText, sizeof(ext2_[i].KeyText), "K%zu", i);
    }
  }

  // Every subscriber hears every event, as the hub's fan-out set has it.
  void RegisterSpi(ITradeSpi* spi) override {
    Trace("RegisterSpi");
    std::lock_guard<std::mutex> lock(spiMutex_);
    // Null is ignored, and so is a subscriber already on the list, which would otherwise hear one
    // event twice.
    if (spi != nullptr && std::find(spis_.begin(), spis_.end(), spi) == spis_.end()) spis_.push_back(spi);
  }
  void UnregisterSpi(ITradeSpi* spi) override {
    // This is the lock Deliver holds while it calls out, so once this method returns no call to
    // the subscriber is in progress and its owner may destroy it.
    std::lock_guard<std::mutex> lock(spiMutex_);
    spis_.erase(std::remove(spis_.begin(), spis_.end(), spi), spis_.end());
  }
  // Calls the subscribers under the delivery lock only (never the store's),
  // so that they may read the store from within the call and unsubscribing
  // waits for a call in progress.
  template <typename F>
  void Deliver(F&& f) {
    // The mutex is not re-entrant. A subscriber must not register, unregister or trigger another
    // event on the same thread from within its callback, or that thread would wait for itself.
    std::lock_guard<std::mutex> lock(spiMutex_);
    for (ITradeSpi* spi : spis_) f(spi);
  }

  void GetLogins(IDataContainer* out, const char* sign) override {
    Trace("GetLogins %s", Text(sign));
    std::lock_guard<std::mutex> lock(mutex_);
    // The sign goes into the trace but does not filter: the logins of all sessions are handed out.
    logins_.Each([&](TLogin& l) { out->Add(&l); });
  }
  TLogin* GetLogin(const char* userNo, const char* sign) override {
    Trace("GetLogin %s %.20s", Text(userNo), Text(sign));
    if (userNo == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // The match is on the user number alone, so the sign does not tell apart two logins that share
    // a number.
    return logins_.Find([&](const TLogin& l) { return Same(l.UserNo, userNo); });
  }
  void GetUserInfos(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    users_.Each([&](TUserInfo& u) {
      if (SignMatches(sign, u.Sign)) out->Add(&u);
    });
  }
  const TUserInfo* FindUserInfo(const char* userNo, const char* sign) override {
    if (userNo == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty or null sign finds the user's first record under any session.
    return users_.Find([&](const TUserInfo& u) { return Same(u.UserNo, userNo) && SignMatches(sign, u.Sign); });
  }
  int GetUserInfoCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(users_.size());
  }
  void GetMoneys(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    monies_.Each([&](TMoney& m) {
      if (SignMatches(sign, m.Sign)) out->Add(&m);
    });
  }
  const TMoney* FindMoney(const char* userNo, const char* currencyNo, const char* sign) override {
    Trace("FindMoney %s %s %s", Text(userNo), Text(currencyNo), Text(sign));
    if (userNo == nullptr || currencyNo == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return monies_.Find([&](const TMoney& m) {
      return Same(m.UserNo, userNo) && Same(m.CurrencyNo, currencyNo) && SignMatches(sign, m.Sign);
    });
  }
  void GetCurrencies(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    currencies_.Each([&](TUserCurrency& c) {
      if (SignMatches(sign, c.Sign)) out->Add(&c);
    });
  }
  // (currency code, a record that begins with its login's Sign)
  const TUserCurrency* FindCurrency(const char* currencyNo, const char* record) override {
    if (currencyNo == nullptr || record == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return currencies_.Find([&](const TUserCurrency& c) { return Same(c.CurrencyNo, currencyNo) && Same(c.Sign, record); });
  }
  void GetOrders(IDataContainer* out, int flags, const char* sign) override {
    Trace("GetOrders %d %s", flags, Text(sign));
    std::lock_guard<std::mutex> lock(mutex_);
    orders_.Each([&](TOrder& o) {
      if (SignMatches(sign, o.Insert.Sign)) out->Add(&o);
    });
  }
  // Hands out the same records as GetOrders, whatever their state, and the flags go no further
  // than the trace. The two differ in their trace line, by which a test sees which list was read.
  void GetWorkingOrders(IDataContainer* out, int flags, const char* sign) override {
    Trace("GetWorkingOrders %d %s", flags, Text(sign));
    std::lock_guard<std::mutex> lock(mutex_);
    orders_.Each([&](TOrder& o) {
      if (SignMatches(sign, o.Insert.Sign)) out->Add(&o);
    });
  }
  TOrder* GetOrder(std::uint32_t orderId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // OrderId is signed and the id passed in is not. The cast compares the two bit for bit,
    // without a signed/unsigned mismatch.
    return orders_.Find([&](const TOrder& o) { return static_cast<std::uint32_t>(o.OrderId) == orderId; });
  }
  TOrder* FindOrderByNo(const char* orderNo, const char* sign) override {
    if (orderNo == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return orders_.Find([&](const TOrder& o) { return Same(o.OrderNo, orderNo) && SignMatches(sign, o.Insert.Sign); });
  }
  void GetMatches(IDataContainer* out, int mode, const char* sign) override {
    Trace("GetMatches %d %s", mode, Text(sign));
    std::lock_guard<std::mutex> lock(mutex_);
    matches_.Each([&](TMatch& m) {
      if (SignMatches(sign, m.Sign)) out->Add(&m);
    });
  }
  const TMatch* FindMatch(const char* matchNo, const char* sign) override {
    if (matchNo == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return matches_.Find([&](const TMatch& m) { return Same(m.MatchNo, matchNo) && SignMatches(sign, m.Sign); });
  }
  void GetOrderMatches(IDataContainer* out, std::uint32_t orderId) override {
    std::lock_guard<std::mutex> lock(mutex_);
    matches_.Each([&](TMatch& m) {
      // The link was set when the fill was placed. A fill placed before its order has a null link
      // and is left out here until it is placed again. An order removed later still counts, as its
      // record remains readable in the graveyard.
      if (m.Order != nullptr && static_cast<std::uint32_t>(m.Order->OrderId) == orderId) out->Add(&m);
    });
  }
  void GetPositions(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    positions_.Each([&](TPosition& p) {
      if (SignMatches(sign, p.Sign)) out->Add(&p);
    });
  }
  const TPosition* FindPosition(const char* positionNo, const char* sign) override {
    if (positionNo == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return positions_.Find([&](const TPosition& p) { return Same(p.PositionNo, positionNo) && SignMatches(sign, p.Sign); });
  }
  void GetSubPositions(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    subPositions_.Each([&](TPosition& p) {
      if (SignMatches(sign, p.Sign)) out->Add(&p);
    });
  }
  void GetPositionTotals(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    positionTotals_.Each([&](TPosition& p) {
      if (SignMatches(sign, p.Sign)) out->Add(&p);
    });
  }
  void GetContractSummaries(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    contractSummaries_.Each([&](TPositionSummary& s) {
      if (SignMatches(sign, s.Sign)) out->Add(&s);
    });
  }
  // The quote source's stock-option commodities, keyed like their contracts
  // ("SSE|O|510050M"), with the multiplier the option adapters' fees and
  // margins read.
  const TCommodity* GetCommodity(const void* recordWithKeyAt21) override {
    if (recordWithKeyAt21 == nullptr) return nullptr;
    // The key holds the exchange in 11 bytes, the type at 11 and the commodity in 11 bytes from
    // 12. SSE, O and 510050M join to "SSE|O|510050M". The strnlen bounds keep a field without a
    // terminator from running into the next one.
    const char* key = static_cast<const char*>(recordWithKeyAt21) + 21;  // TLegKey
    const std::string text = std::string(key, strnlen(key, 11)) + "|" + key[11] + "|" +
                             std::string(key + 12, strnlen(key + 12, 11));
    // Built once, on the first call, and kept until unload, so a caller may store the returned
    // address in its own records.
    static const std::vector<std::unique_ptr<TCommodity>> options = [] {
      std::vector<std::unique_ptr<TCommodity>> made;
      for (const char* name : {"SSE|O|510050M", "SSE|O|510300M", "SZSE|O|159919M"}) {
        auto c = std::make_unique<TCommodity>();
        std::memset(c.get(), 0, sizeof(TCommodity));
        Put(c->Core.CommodityNo, name);
        c->Core.CommodityType = 'O';
        c->Core.ContractSize = 10000;
        c->Core.CoverMode = 'C';
        made.push_back(std::move(c));
      }
      return made;
    }();
    for (const auto& c : options)
      if (text == c->Core.CommodityNo) return c.get();
    // A commodity outside the list, for instance a future, has no record here and gives null.
    return nullptr;
  }

  void GetCommoditySummaries(IDataContainer* out, const char* sign) override {
    std::lock_guard<std::mutex> lock(mutex_);
    commoditySummaries_.Each([&](TPositionSummary& s) {
      if (SignMatches(sign, s.Sign)) out->Add(&s);
    });
  }
  void GetNotices(IDataContainer* out, const char*) override {
    // Neither user nor sign filters the notices. No lock is taken because the list is filled in
    // the constructor and not changed afterwards.
    for (auto& n : notices_) out->Add(n.data());
  }
  void GetExt2Records(IDataContainer* out, const char* sign) override {
    Trace("GetExt2Records %s", sign);
    for (auto& r : ext2_) out->Add(&r);
  }
  const TExt2Record* GetExt2Record(std::uint32_t id) override {
    for (auto& r : ext2_) {
      if (r.RecordId == id) return &r;
    }
    return nullptr;
  }
  void GetBankAccounts(IDataContainer* out, const char* sign) override {
    Trace("GetBankAccounts %.20s", sign);
    // Static, so the addresses put into the container stay valid after the return. Each call
    // writes the same values again, and both accounts are handed out whatever the sign.
    static TBankAccount accounts[2] = {};
    Put(accounts[0].Sign, "S000");
    Put(accounts[0].UserNo, "U000");
    Put(accounts[0].BankNo, "B1");
    Put(accounts[1].Sign, "S000");
    Put(accounts[1].UserNo, "U001");
    Put(accounts[1].BankNo, "B2");
    for (auto& a : accounts) out->Add(&a);
  }
  const char* GetBill(const char* sign, const char* date, const char* userNo, char kind, int* length) override {
    Trace("GetBill %s %s %s %c", sign, date, userNo, kind);
    // Just one date has a bill. For another date the answer is null and *length keeps whatever the
    // caller had in it.
    if (std::strcmp(date, "20260101") != 0) return nullptr;
    static std::vector<uint8_t> bill;
    // The record has 59 bytes of head and 5 of text: sign at 0, kind at 21, date at 22, user at
    // 34, text length at 55, text from 59. The buffer is static, so the next bill overwrites this
    // one and a caller has to copy what it keeps.
    bill.assign(59 + 5, 0);
    // The cast hands Put a 21-byte array in place of a bare pointer, which carries no size.
    Put(*reinterpret_cast<char(*)[21]>(bill.data()), sign);
    bill[21] = static_cast<uint8_t>(kind);
    std::snprintf(reinterpret_cast<char*>(bill.data()) + 22, 11, "%s", date);
    std::snprintf(reinterpret_cast<char*>(bill.data()) + 34, 21, "%s", userNo);
    // *length says 64 bytes while the record itself claims a text of 1000. A reader has to limit
    // the text by *length, which leaves 5 bytes.
    const int32_t textLength = 1000;  // more than the record holds
    std::memcpy(bill.data() + 55, &textLength, 4);
    std::memcpy(bill.data() + 59, "HELLO", 5);
    *length = static_cast<int>(bill.size());
    return reinterpret_cast<const char*>(bill.data());
  }
  bool IsOrderShowCapped() override { return false; }
  // The store's data lock, as the hub's: re-entrant; every take and release
  // is traced so that a test sees who reads the records under it.
  void LockData() override {
    dataLock_.lock();
    // Traced after taking the lock, and UnlockData traces before releasing it. Both lines are thus
    // written by the holder, so the pairs of two threads cannot interleave in the trace.
    Trace("LockData");
  }
  void UnlockData() override {
    Trace("UnlockData");
    dataLock_.unlock();
  }

  // ---- Control pipe: placing and dropping records ----
  // The record placed; null when the payload does not fit the kind. Links
  // (commodity, order of a fill, login of a user) are set from the store,
  // never taken from the payload. A placed record of a key already stored
  // is rewritten in place: like the hub, the store changes its records only
  // under its data lock, which subscribers hold while they read them.
  const void* Place(int kind, const std::vector<uint8_t>& bytes);
  bool Remove(int kind, const std::vector<uint8_t>& bytes);
  void Clear(int kind);
  TLogin* LoginOf(const std::string& userNo) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty number stands for the first login, or null when there is none. Emit and the login
    // events of the control pipe rely on this default.
    if (userNo.empty()) return logins_.size() > 0 ? &logins_.at(0) : nullptr;
    return logins_.Find([&](const TLogin& l) { return Same(l.UserNo, userNo.c_str()); });
  }
  TOrder* OrderOf(std::int32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return orders_.Find([&](const TOrder& o) { return o.OrderId == id; });
  }

  std::vector<TExt2Record> ext2_;

 private:
  template <typename T>
  static bool Read(const std::vector<uint8_t>& bytes, T& out) {
    // The exact size is the check that a payload fits its kind. A payload one byte short or long
    // is refused before anything is copied, so no half-filled record reaches a table.
    if (bytes.size() != sizeof(T)) return false;
    std::memcpy(static_cast<void*>(&out), bytes.data(), sizeof(T));
    return true;
  }
  static bool SameSummaryKey(const TPositionSummary& a, const TPositionSummary& b) {
    return Same(a.Sign, b.Sign) && Same(a.UserNo, b.UserNo) && SameLeg(a.Contract, b.Contract);
  }
  // Direction and hedge belong to the key, so a long and a short position in one contract are two
  // records. The summary key above has neither and keeps one record per contract and user.
  static bool SamePositionKey(const TPosition& a, const TPosition& b) {
    return Same(a.Sign, b.Sign) && Same(a.UserNo, b.UserNo) && SameLeg(a.Contract, b.Contract) &&
           a.Direct == b.Direct && a.Hedge == b.Hedge;
  }

  std::mutex spiMutex_;  // guards spis_; held while the subscribers are called
  std::vector<ITradeSpi*> spis_;
  std::mutex mutex_;  // guards the tables
  std::recursive_mutex dataLock_;  // LockData / UnlockData
  Table<TLogin> logins_;
  Table<TUserInfo> users_;
  Table<TMoney> monies_;
  Table<TOrder> orders_;
  Table<TMatch> matches_;
  Table<TPosition> positions_;
  Table<TPosition> subPositions_;
  Table<TPosition> positionTotals_;
  Table<TUserCurrency> currencies_;
  Table<TPositionSummary> contractSummaries_;
  Table<TPositionSummary> commoditySummaries_;
  std::vector<std::vector<uint8_t>> notices_;
};

const void* Data::Place(int kind, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::recursive_mutex> data(dataLock_);  // before the tables' lock, as readers take them
  // This mutex is not re-entrant. The cases below therefore search the tables directly; calling
  // GetOrder or FindMatch here would lock it a second time.
  std::lock_guard<std::mutex> lock(mutex_);
  switch (kind) {
    case hubfake::kOrder: {
      TOrder o;
      if (!Read(bytes, o)) return nullptr;
      // Pointers inside the payload mean nothing in this store, so they are replaced before the
      // record is kept.
      o.Commodity = nullptr;
      o.LinkInfo = nullptr;
      // The order id alone is the key, without the sign. A second order with the same id rewrites
      // the first in place, and fills linked to it see the new contents.
      return orders_.Put(o, [&](const TOrder& x) { return x.OrderId == o.OrderId; });
    }
    case hubfake::kMatch: {
      TMatch m;
      if (!Read(bytes, m)) return nullptr;
      m.Commodity = nullptr;
      // Without the test for an empty number, a fill that names no order would be linked to the
      // first order that has no number yet. The link is null when the order is not stored, so a
      // test places the order before the fill.
      m.Order = orders_.Find([&](const TOrder& x) { return m.OrderNo[0] != '\0' && Same(x.OrderNo, m.OrderNo); });
      return matches_.Put(m, [&](const TMatch& x) { return Same(x.Sign, m.Sign) && Same(x.MatchNo, m.MatchNo); });
    }
    case hubfake::kPosition: {
      TPosition p;
      if (!Read(bytes, p)) return nullptr;
      p.Commodity = nullptr;
      // The same rule one step further: the opening fill is looked up by its number, an empty
      // number gives no link, and the fill has to be placed before the position.
      p.OpenMatch = matches_.Find([&](const TMatch& x) { return p.MatchNo[0] != '\0' && Same(x.MatchNo, p.MatchNo); });
      return positions_.Put(p, [&](const TPosition& x) { return Same(x.Sign, p.Sign) && Same(x.PositionNo, p.PositionNo); });
    }
    case hubfake::kSubPosition:
    case hubfake::kPositionTotal: {
      TPosition p;
      if (!Read(bytes, p)) return nullptr;
      p.Commodity = nullptr;
      p.OpenMatch = nullptr;
      // Both kinds use the same struct and key; the reference picks the table. A subtotal and a
      // total of equal key can exist side by side.
      auto& table = kind == hubfake::kSubPosition ? subPositions_ : positionTotals_;
      return table.Put(p, [&](const TPosition& x) { return SamePositionKey(x, p); });
    }
    case hubfake::kMoney: {
      TMoney m;
      if (!Read(bytes, m)) return nullptr;
      // Found by user and sign together, so money placed before its user has a null link until it
      // is placed again.
      m.UserInfo = users_.Find([&](const TUserInfo& u) { return Same(u.UserNo, m.UserNo) && Same(u.Sign, m.Sign); });
      return monies_.Put(m, [&](const TMoney& x) {
        return Same(x.Sign, m.Sign) && Same(x.UserNo, m.UserNo) && Same(x.CurrencyNo, m.CurrencyNo);
      });
    }
    case hubfake::kLogin: {
      TLogin l;
      if (!Read(bytes, l)) return nullptr;
      return logins_.Put(l, [&](const TLogin& x) { return Same(x.Sign, l.Sign) && Same(x.UserNo, l.UserNo); });
    }
    case hubfake::kUserInfo: {
      TUserInfo u;
      if (!Read(bytes, u)) return nullptr;
      // Found by user number alone. Placing the login again later keeps its address, so this link
      // stays good and shows the new contents.
      u.Login = logins_.Find([&](const TLogin& l) { return Same(l.UserNo, u.UserNo); });
      return users_.Put(u, [&](const TUserInfo& x) { return Same(x.Sign, u.Sign) && Same(x.UserNo, u.UserNo); });
    }
    case hubfake::kCurrency: {
      TUserCurrency c;
      if (!Read(bytes, c)) return nullptr;
      return currencies_.Put(c, [&](const TUserCurrency& x) {
        return Same(x.Sign, c.Sign) && Same(x.UserNo, c.UserNo) && Same(x.CurrencyNo, c.CurrencyNo);
      });
    }
    case hubfake::kContractSummary:
    case hubfake::kCommoditySummary: {
      TPositionSummary summary;
      if (!Read(bytes, summary)) return nullptr;
      // Both links of a summary are cleared and stay null: unlike the fill's order or the user's
      // login, they are not looked up in the store.
      summary.Commodity = nullptr;
      summary.Login = nullptr;
      auto& table = kind == hubfake::kContractSummary ? contractSummaries_ : commoditySummaries_;
      return table.Put(summary, [&](const TPositionSummary& x) { return SameSummaryKey(x, summary); });
    }
    default:
      // An unknown kind gives null, which the pipe answers with -1, just as for a payload of the
      // wrong size.
      return nullptr;
  }
}

// The payload is a whole record of the kind although just its key fields are compared. Read comes
// first in each condition, so a payload of the wrong size leaves the table untouched. The answer
// is false both for that and for a record that is not there.
bool Data::Remove(int kind, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::recursive_mutex> data(dataLock_);  // before the tables' lock, as readers take them
  std::lock_guard<std::mutex> lock(mutex_);
  switch (kind) {
    case hubfake::kOrder: {
      TOrder o;
      return Read(bytes, o) && orders_.Remove([&](const TOrder& x) { return x.OrderId == o.OrderId; });
    }
    case hubfake::kMatch: {
      TMatch m;
      return Read(bytes, m) &&
             matches_.Remove([&](const TMatch& x) { return Same(x.Sign, m.Sign) && Same(x.MatchNo, m.MatchNo); });
    }
    case hubfake::kPosition: {
      TPosition p;
      return Read(bytes, p) && positions_.Remove([&](const TPosition& x) {
               return Same(x.Sign, p.Sign) && Same(x.PositionNo, p.PositionNo);
             });
    }
    case hubfake::kSubPosition:
    case hubfake::kPositionTotal: {
      TPosition p;
      auto& table = kind == hubfake::kSubPosition ? subPositions_ : positionTotals_;
      return Read(bytes, p) && table.Remove([&](const TPosition& x) { return SamePositionKey(x, p); });
    }
    case hubfake::kMoney: {
      TMoney m;
      return Read(bytes, m) && monies_.Remove([&](const TMoney& x) {
               return Same(x.Sign, m.Sign) && Same(x.UserNo, m.UserNo) && Same(x.CurrencyNo, m.CurrencyNo);
             });
    }
    case hubfake::kContractSummary:
    case hubfake::kCommoditySummary: {
      TPositionSummary summary;
      auto& table = kind == hubfake::kContractSummary ? contractSummaries_ : commoditySummaries_;
      return Read(bytes, summary) &&
             table.Remove([&](const TPositionSummary& x) { return SameSummaryKey(x, summary); });
    }
    default:
      // Logins, user records and currencies end up here; removing one by key is not offered for
      // them.
      return false;
  }
}

void Data::Clear(int kind) {
  std::lock_guard<std::recursive_mutex> data(dataLock_);  // before the tables' lock, as readers take them
  std::lock_guard<std::mutex> lock(mutex_);
  switch (kind) {
    // Clearing moves the records to the graveyard, so links from other records, such as a fill's
    // order, still point at readable memory.
    case hubfake::kOrder: orders_.Clear(); break;
    case hubfake::kMatch: matches_.Clear(); break;
    case hubfake::kPosition: positions_.Clear(); break;
    case hubfake::kSubPosition: subPositions_.Clear(); break;
    case hubfake::kPositionTotal: positionTotals_.Clear(); break;
    case hubfake::kMoney: monies_.Clear(); break;
    case hubfake::kUserInfo: users_.Clear(); break;
    case hubfake::kCurrency: currencies_.Clear(); break;
    case hubfake::kContractSummary: contractSummaries_.Clear(); break;
    case hubfake::kCommoditySummary: commoditySummaries_.Clear(); break;
    // Logins are among the kinds left alone. Emit needs a first login to report anything, so
    // events still work after the other tables have been emptied.
    default: break;
  }
}

// The trade interface handed to the loader's users. Apart from Request45 its requests answer
// constants and leave the store as it is: InsertOrder answers 42 but adds no order, so a test that
// wants to read the order places it through the control pipe. Events go out through Emit, which is
// reached from Request45 and from the pipe.
class Api : public stubs::ITradeApiStub {
 public:
  ITradeData* GetTradeData() override { return &data_; }

  int Open(const char* companyNo, const char* siteAddrNo, const char* userNo, const char* password,
           const char* newPassword, const char* appId, const char* productInfo, const char* extra,
           char flag) override {
    Trace("Open %s %s %s %s %s %s %s %s %c", companyNo, siteAddrNo, userNo, password, newPassword, appId, productInfo,
          extra, flag);
    return kHubNoSite;
  }
  int OpenWithSite(const TSiteInfo* site, const char* userNo, const char*, const char*, const char*, const char*,
                   const char*, char flag) override {
    // The hex dump shows the site record byte by byte, including what lies behind the terminators,
    // so a test can compare the full layout.
    Trace("OpenWithSite %s %c %s", userNo, flag, Hex(site, sizeof(*site)).c_str());
    return 0;
  }
  int Close(const char* userNo, const char* sign, int mode) override {
    Trace("Close %s %s %d", userNo, sign, mode);
    return 5;
  }
  int Reopen(const char* userNo, const char* sign) override {
    Trace("Reopen %s %s", userNo, sign);
    return -1;
  }
  int InsertOrder(const TOrderInsert* order) override {
    Trace("InsertOrder %s %s %s %c %d", order->Sign, order->UserNo, order->Contract.CommodityNo, order->Direct,
          order->OrderQty);
    return 42;
  }
  int ModifyOrder(const TOrderModify* order) override {
    Trace("ModifyOrder %d %u %d", order->OrderId, order->Carried, order->Insert.OrderQty);
    return kHubPending;
  }
  int CancelOrder(std::uint32_t id) override {
    Trace("CancelOrder %u", id);
    return -1;
  }
  int SuspendOrder(std::uint32_t id) override {
    Trace("SuspendOrder %u", id);
    return 11;
  }
  int ResumeOrder(std::uint32_t id) override {
    Trace("ResumeOrder %u", id);
    return 12;
  }
  int MarkOrder(std::uint32_t id, char mark, const char* text) override {
    Trace("MarkOrder %u %c %s", id, mark, text);
    return 13;
  }
  // The pointer must be that of an order inside a TExecuteInput. With a plain TOrder the target
  // contract would be read beyond its end.
  int InputExecute(const TOrder* order) override {
    // The order is the head of a TExecuteInput.
    const char* target = reinterpret_cast<const TExecuteInput*>(order)->TargetContractNo;
    // The limit of ten characters keeps the trace from reading on when the target field has no
    // terminator.
    Trace("InputExecute %s %s %s %s %c %d %.10s", order->Insert.Sign, order->Insert.UserNo,
          order->Insert.Contract.ContractNo1, order->ParticipantNo, order->Insert.Direct, order->Insert.OrderQty,
          target);
    return 16;
  }
  // As with InputExecute, the caller has to pass the head of the larger record, because the second
  // text lies behind the fill.
  int InputMatch(const TMatch* match) override {
    // The fill is the head of a TMatchInput.
    const char* text2 = reinterpret_cast<const TMatchInput*>(match)->Text2;
    Trace("InputMatch %s %s %s %s %s %c %d %s", match->UserNo, match->Sign, match->MatchDateTime, match->MatchDateTime2,
          match->Contract.CommodityNo, match->Direct, match->MatchQty, text2);
    return 17;
  }
  int CancelExt1(std::uint32_t id) override { return 78; }
  int ActionExt2(const TExt2Action* action) override {
    Trace("ActionExt2 %u %c", action->RecordId, action->Action);
    return 80;
  }
  int Request44(const char* userNo, const char* sign, const char* text, std::int32_t value) override {
    Trace("Request44 %s %s %s %d", userNo, sign, text, value);
    return 0;
  }
  int QryMoney(const char* userNo, const char* sign) override {
    Trace("QryMoney %s %s", userNo, sign);
    return 0;
  }
  int QryBill(const char* userNo, const char* sign, const char* date, char billType, char flag) override {
    Trace("QryBill %s %s %s %c %c", userNo, sign, date, billType, flag);
    return 0;
  }
  int BankTransfer(const TBankTransferReq* request) override {
    Trace("BankTransfer %s", Hex(request, sizeof(*request)).c_str());
    return 0;
  }
  int ChangePsw(const char* userNo, const char*, const char*, char type, const char* sign) override {
    Trace("ChangePsw %s %c %s", userNo, type, sign);
    return 0;
  }
  int Request47(const char* userNo, const char* sign) override {
    Trace("Request47 %s %s", userNo, sign);
    return 0;
  }
  int Request48(const void* record) override {
    // The record has no type here, so the length is fixed: the caller must supply at least 53
    // readable bytes.
    Trace("Request48 %s", Hex(record, 53).c_str());
    return 0;
  }
  int Request49(const char* userNo, const char* sign) override {
    Trace("Request49 %s %s", userNo, sign);
    return 0;
  }
  int QryOptionMargin(const char* userNo, const char* sign, const TLegSignKey* contract, char hedge,
                      double value) override {
    Trace("QryOptionMargin %s %s %s %s %c %c %g", userNo, sign, contract->Sign, contract->Key.CommodityNo,
          contract->Key.CallOrPutFlag1, hedge, value);
    return 0;
  }
  // The buffer is both question and answer: three texts at 0, 21 and 42, a character at 63, then
  // the code written at 64 and the text from 68. With up to 201 bytes for the text, the caller's
  // buffer must be writable for 269 bytes.
  int Request41(void* request) override {
    auto* bytes = static_cast<char*>(request);
    Trace("Request41 %s %s %s %c", bytes, bytes + 21, bytes + 42, bytes[63]);
    const int32_t code = 7;
    std::memcpy(bytes + 64, &code, 4);
    std::snprintf(bytes + 68, 201, "%s", "答复");
    return 0;
  }
  // The test's trigger: report the named event to the subscriber.
  int Request45(const char* userNo, const char* sign) override {
    // With the user "emit" the request is not traced and its sign is the event's name. The
    // subscribers run on the calling thread, so the event has been handled by the time the call
    // returns.
    if (std::strcmp(userNo, "emit") != 0) {
      Trace("Request45 %s %s", userNo, sign);
      return 0;
    }
    Emit(sign);
    return 0;
  }

 public:
  void Emit(const std::string& what);
  Data& data() { return data_; }

 private:
  void EmitTo(ITradeSpi* spi, TLogin& login, const std::string& what);
  Data data_;
};

void Api::Emit(const std::string& what) {
  // LoginOf has released the table lock by the time Deliver runs, so a subscriber may read the
  // store from its callback. Without a login nothing is reported, not even the events that carry
  // none.
  TLogin* first = data_.LoginOf("");
  if (first == nullptr) return;
  data_.Deliver([&](ITradeSpi* spi) { EmitTo(spi, *first, what); });
}

// Turns a name into one call for one subscriber; an unknown name does nothing. The records built
// here live on the stack and end with the call, so a subscriber must copy what it wants to keep.
// They are not in the store either: after "order", GetOrder(42) finds nothing unless a test placed
// that order.
void Api::EmitTo(ITradeSpi* spi, TLogin& login, const std::string& what) {
  if (what == "connect") {
    spi->OnConnect(&login);
  } else if (what == "disconnect7") {
    spi->OnDisconnect(7, &login);
  } else if (what == "loginY") {
    // The mark is set in the stored login itself, so a subscriber that looks the login up during
    // the call sees it too. It goes back to 0 before the next subscriber's turn, which sets it
    // again.
    login.PswChange = 'Y';
    spi->OnLogin(0, &login);
    login.PswChange = 0;
  } else if (what == "cindral") {
    // Works on a copy, so the stored login keeps its own TradeApi.
    TLogin other = login;
    Put(other.TradeApi, "CindralGateway");
    spi->OnLogin(10003, &other);
  } else if (what == "init26") {
    spi->OnInitProgress(0, kTipReady, &login);
  } else if (what == "init99") {
    spi->OnInitProgress(0, 99, &login);
  } else if (what == "order") {
    TOrder order{};
    Put(order.Insert.Sign, "S000");
    Put(order.Insert.UserNo, "U000");
    Put(order.Insert.Contract.ExchangeNo, "ZCE");
    order.Insert.Contract.CommodityType = 'F';
    Put(order.Insert.Contract.CommodityNo, "AP");
    Put(order.Insert.Contract.ContractNo1, "605");
    order.Insert.Direct = 'B';
    order.Insert.OrderQty = 3;
    // The same id that InsertOrder answers, so a test can connect its request with this event.
    order.OrderId = 42;
    order.OrderState = '5';
    spi->OnOrder(&order);
  } else if (what == "match") {
    TMatch match{};
    Put(match.Sign, "S000");
    Put(match.UserNo, "U000");
    Put(match.MatchNo, "M1");
    match.MatchQty = 2;
    spi->OnMatch(&match);
  } else if (what == "position" || what == "total") {
    TPosition position{};
    Put(position.Sign, "S000");
    Put(position.UserNo, "U000");
    position.PositionQty = 4;
    // Both names send the same contents; just the callback differs, which shows whether the
    // receiver keeps the two apart.
    if (what == "position") {
      spi->OnPosition(&position);
    } else {
      spi->OnPositionTotal(&position);
    }
  } else if (what == "money") {
    TMoney money{};
    Put(money.Sign, "S000");
    Put(money.UserNo, "U000");
    Put(money.CurrencyNo, "CNY");
    money.Available = 1234.5;
    spi->OnMoney(&money);
  } else if (what == "exchange" || what == "exchange2") {
    TExchangeState state{};
    Put(state.Sign, "S000");
    Put(state.ExchangeNo, "ZCE");
    state.CommodityType = 'F';
    // The two names report the same sign, exchange and type with a different time and state, so
    // "exchange2" after "exchange" is a change of one state and not a second one.
    Put(state.StateTime, what == "exchange" ? "09:00:00" : "10:15:00");
    state.State = what == "exchange" ? 'C' : 'P';
    spi->OnExchangeState(&state);
  } else if (what == "states") {
    const int n = tradefake::EnvCount("FAKE_STATES", 0);
    for (int i = 0; i < n; ++i) {
      TExchangeState state{};
      // The signs go round S000, S001, S002 while the exchange number keeps counting: index 4
      // gives S001 with E0004. The states are thus spread over three sessions.
      std::snprintf(state.Sign, sizeof(state.Sign), "S%03d", i % 3);
      std::snprintf(state.ExchangeNo, sizeof(state.ExchangeNo), "E%04d", i);
      state.State = 'C';
      spi->OnExchangeState(&state);
    }
  } else if (what == "error") {
    TErrorInfo error{};
    Put(error.Sign, "S000");
    Put(error.UserNo, "U000");
    error.Request = 4;
    error.ErrorCode = 77;
    Put(error.ErrorText, "错误");
    spi->OnError(&error);
  } else if (what.rfind("bill", 0) == 0) {
    // The digits behind the name are the text length: "bill12" makes 59 + 12 = 71 bytes with the
    // text 012345678901, and plain "bill" gives a head without text. Here the stored length agrees
    // with the record, unlike in GetBill.
    const int length = std::atoi(what.c_str() + 4);
    std::vector<uint8_t> bill(59 + static_cast<size_t>(length), 0);
    Put(*reinterpret_cast<char(*)[21]>(bill.data()), "S000");
    std::memcpy(bill.data() + 55, &length, 4);
    for (int i = 0; i < length; ++i) bill[59 + static_cast<size_t>(i)] = static_cast<uint8_t>('0' + i % 10);
    spi->OnBill(reinterpret_cast<const TBillHead*>(bill.data()));
  } else if (what == "bankaccount") {
    TBankAccount account{};
    Put(account.Sign, "S000");
    Put(account.UserNo, "U000");
    spi->OnOtherEvent(13, &account);
  } else if (what == "queryend45") {
    spi->OnQueryEnd(45);
  } else if (what == "settings5" || what == "settings6" || what == "list3") {
    // These events go through the settings interface and not through the subscriber. As EmitTo
    // runs once per subscriber, the call is made as often as there are subscribers, and not at all
    // without one.
    auto* store = static_cast<ISettingsStore*>(gLoader->CreatePluginApi(L"SettingsStore", L"9.5.0.1"));
    uint8_t block[82];
    // Byte i holds i + 1, from 1 to 82, so a value found at the receiver tells which offset it
    // came from.
    for (size_t i = 0; i < sizeof(block); ++i) block[i] = static_cast<uint8_t>(i + 1);
    if (what == "list3") {
      store->SetConfigRows(block, 0, 0, 3);
    } else {
      store->SetConfigBlock(block, what == "settings5" ? 5 : 6);
    }
  } else if (what.rfind("alert", 0) == 0 || what == "radar") {
    auto* watch = static_cast<IPriceAlertApi*>(gLoader->CreatePluginApi(L"PriceWatch", L"9.x.0.1"));
    uint8_t record[1206] = {};
    // The bytes run from 1 to 251 and start over, so none is zero. Index 250 holds 251 and index
    // 251 holds 1; the odd period makes a shift by 256 bytes visible.
    for (size_t i = 0; i < sizeof(record); ++i) record[i] = static_cast<uint8_t>(i % 251 + 1);
    // "radar" passes null in place of a record; the names that begin with "alert" pass the filled
    // one.
    watch->AddAlert(what == "radar" ? nullptr : record);
  } else if (what.rfind("notice", 0) == 0) {
    auto* shared = static_cast<ISharedServices*>(gLoader->CreatePluginApi(L"SharedServices", L"1.0.0.1"));
    // The digits behind "notice" become the argument: "notice7" passes 7, and the bare name passes
    // 0.
    shared->Op6550(std::atoi(what.c_str() + 6));
  }
}

Api gApi;

// Serves the control pipe named in FAKE_HUB_CONTROL, one client at a time.
class ControlPipe {
  using PipeConnection = platform::PipeConnection;

 public:
  // Covers an unload without OnPluginFree. After a regular free a second Stop finds no server, no
  // client and no thread to join, and does nothing.
  ~ControlPipe() { Stop(); }

  void Start(const std::string& name) {
    std::string error;
    server_ = platform::PipeServer::Create(name, 0, &error);
    // A pipe that cannot be created leaves a trace line and no thread; the rest of the fake works
    // on without it.
    if (!server_) {
      Trace("control pipe %s: %s", name.c_str(), error.c_str());
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    // The flag goes up before anything is closed, so the thread, once woken, sees that it has to
    // end and does not wait for another client.
    stopping_ = true;
    if (server_) server_->Close();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The thread may be waiting for the next request of a connected client. Without this
      // shutdown the join below could last until that client leaves.
      if (client_) client_->Shutdown();
    }
    // Joined outside the lock, because Run takes mutex_ once more on its way out. The server is
    // released after the join, as the thread uses it until then.
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }

 private:
  void Run() {
    while (!stopping_) {
      auto client = server_->Accept();
      if (!client) return;
      PipeConnection* pipe = nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stop may have run between Accept and this lock. Either Stop finds client_ set and shuts
        // it down, or this check sees the flag and returns; without it a client accepted in that
        // gap would be served and hold up the join.
        if (stopping_) return;
        client_ = std::move(client);
        pipe = client_.get();
      }
      // Served without the lock, since Stop needs it to shut the client down. The pointer stays
      // good because this thread alone resets client_.
      Serve(*pipe);
      std::lock_guard<std::mutex> lock(mutex_);
      client_.reset();
    }
  }

  // A request is a head, a payload of head.size bytes and one 32-bit answer. An incomplete read or
  // write ends this client, and Run goes on to the next.
  void Serve(PipeConnection& pipe) {
    for (;;) {
      hubfake::HubControlHead head{};
      if (!pipe.ReadAll(&head, sizeof(head))) return;
      // The limit is 1048576 bytes, checked before the buffer is allocated. The client is dropped
      // without an answer, because the unread payload would otherwise be taken for the next head.
      if (head.size > (1u << 20)) {
        Trace("control pipe: payload of %u bytes refused", head.size);
        return;
      }
      std::vector<uint8_t> payload(head.size);
      if (head.size > 0 && !pipe.ReadAll(payload.data(), payload.size())) return;
      // Stays -1 when Carry throws, so the client still gets its answer and the connection can go
      // on.
      std::int32_t answer = -1;
      try {
        answer = Carry(head, payload);
      } catch (const std::exception& e) {
        Trace("control pipe: %s", e.what());
      }
      if (!pipe.WriteAll(&answer, sizeof(answer))) return;
    }
  }

  // Answers -1 for a refused request or an unknown command and 0 for one carried out. Remove
  // differs: 1 when a record went, 0 when there was none or the payload did not fit.
  std::int32_t Carry(const hubfake::HubControlHead& head, const std::vector<uint8_t>& payload) {
    Data& data = gApi.data();
    switch (head.command) {
      case hubfake::kPlace: {
        const void* record = data.Place(head.arg1, payload);
        if (record == nullptr) return -1;
        // Placing is silent unless arg2 is 1. Place has let go of both store locks by now, so the
        // subscribers may read the store or take its data lock.
        if (head.arg2 == 1) Notify(head.arg1, record);
        return 0;
      }
      case hubfake::kRemove:
        return data.Remove(head.arg1, payload) ? 1 : 0;
      case hubfake::kClear:
        data.Clear(head.arg1);
        return 0;
      case hubfake::kEmit: {
        const std::string name(payload.begin(), payload.end());
        // arg1 is the number of repeats, and 0 or less counts as one. The payload is the bare
        // event name without a terminator.
        for (std::int32_t i = 0; i < std::max<std::int32_t>(1, head.arg1); ++i) gApi.Emit(name);
        return 0;
      }
      case hubfake::kRaise:
        return Raise(head.arg1, head.arg2, payload);
      default:
        return -1;
    }
  }

  static void Notify(int kind, const void* record) {
    // The subscribers get the address of the stored record, which stays readable after a removal,
    // unlike the stack records of EmitTo. Logins, users and currencies have no callback here and
    // are placed without a report.
    gApi.data().Deliver([&](ITradeSpi* spi) {
      switch (kind) {
        case hubfake::kOrder: spi->OnOrder(static_cast<const TOrder*>(record)); break;
        case hubfake::kMatch: spi->OnMatch(static_cast<const TMatch*>(record)); break;
        case hubfake::kPosition: spi->OnPosition(static_cast<const TPosition*>(record)); break;
        case hubfake::kSubPosition: spi->OnPositionSubTotal(static_cast<const TPosition*>(record)); break;
        case hubfake::kPositionTotal: spi->OnPositionTotal(static_cast<const TPosition*>(record)); break;
        case hubfake::kMoney: spi->OnMoney(static_cast<const TMoney*>(record)); break;
        case hubfake::kContractSummary: spi->OnEvent71(record); break;
        case hubfake::kCommoditySummary: spi->OnEvent72(record); break;
        default: break;
      }
    });
  }

  // Reports one event by its slot number. Slots 6, 27, 35 and 28 are handled first because their
  // payload, if they use one, is not a user number; for the rest the payload names a login.
  static std::int32_t Raise(int slot, int value, const std::vector<uint8_t>& payload) {
    Data& data = gApi.data();
    if (slot == 6) {
      std::int32_t id = 0;
      if (payload.size() != sizeof(id)) return -1;
      std::memcpy(&id, payload.data(), sizeof(id));
      // The payload is an order id, and the order must already be stored. This reports the record
      // once more without changing it.
      const TOrder* order = data.OrderOf(id);
      if (order == nullptr) return -1;
      data.Deliver([&](ITradeSpi* spi) { spi->OnOrder(order); });
      return 0;
    }
    if (slot == 27) {
      TErrorInfo error{};
      if (payload.size() != sizeof(error)) return -1;
      std::memcpy(&error, payload.data(), sizeof(error));
      data.Deliver([&](ITradeSpi* spi) { spi->OnError(&error); });
      return 0;
    }
    if (slot == 35) {
      TExchangeState state{};
      if (payload.size() != sizeof(state)) return -1;
      std::memcpy(&state, payload.data(), sizeof(state));
      data.Deliver([&](ITradeSpi* spi) { spi->OnExchangeState(&state); });
      return 0;
    }
    if (slot == 28) {
      // The value is narrowed to a char, so 45 arrives as it is while 300 would arrive as 44.
      data.Deliver([&](ITradeSpi* spi) { spi->OnQueryEnd(static_cast<char>(value)); });
      return 0;
    }
    // An empty payload picks the first login; an unknown user number is answered with -1 and
    // nothing is reported.
    const TLogin* login = data.LoginOf(std::string(payload.begin(), payload.end()));
    if (login == nullptr) return -1;
    switch (slot) {
      case 0: data.Deliver([&](ITradeSpi* spi) { spi->OnConnect(login); }); return 0;
      // With value 7 and an empty payload this makes the same call as the event name
      // "disconnect7".
      case 1: data.Deliver([&](ITradeSpi* spi) { spi->OnDisconnect(value, login); }); return 0;
      case 2: data.Deliver([&](ITradeSpi* spi) { spi->OnLogin(value, login); }); return 0;
      case 5: data.Deliver([&](ITradeSpi* spi) { spi->OnInitProgress(0, value, login); }); return 0;
      default: return -1;
    }
  }

  std::unique_ptr<platform::PipeServer> server_;
  std::thread thread_;
  // Atomic because Stop writes it on one thread while Run tests it in its loop on another without
  // the lock.
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;  // guards client_
  std::unique_ptr<PipeConnection> client_;
};

// Defined after gApi and therefore destroyed before it, so the pipe thread has ended before the
// store it works on goes away.
ControlPipe gControl;

}  // namespace

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  // Set before the pipe starts, because a client could ask at once for an event that needs the
  // loader.
  gLoader = loader;
  if (const char* name = std::getenv("FAKE_HUB_CONTROL"); name != nullptr && *name != '\0') gControl.Start(name);
  return 0;
}
KORVANE_EXPORT int OnPluginFree() {
  // Ends the thread while the library is still loaded; one still running after the unload would
  // execute code that is no longer there.
  gControl.Stop();
  return 0;
}
// The version is ignored and each caller gets the same object. The cast fixes which base the void
// pointer stands for, so the receiver has to cast it back to ITradeApi.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ITradeApi*>(&gApi); }
// Nothing to release: the object is global and lives until the library is unloaded.
KORVANE_EXPORT void FreePluginApi(void*) {}
