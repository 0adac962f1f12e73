/*
 * Stands in for the client link in memory: Api() hands out an object with the link's interface,
 * and the methods of FakeClientLink fill the data that object answers from. Requests made through
 * the interface are mostly not acted on but appended to vectors of records, which tests read back,
 * clear or make fail on demand. Both sides share one state behind a single mutex, and hooks and
 * scripts are copied under it and run after its release so that they can call back in. Pushes call
 * the registered sinks on a new thread and return once that thread has ended. Entries that refer
 * to others, such as spread legs, plate items and series terms, need their target added first.
 */
#include "FakeClientLink.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "ClientLinkFakeStubs.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/OptionMath.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"
#include "korvane/VornApi.h"
#include "korvane/TradeApi.h"

namespace fakes {
namespace {

// Fills the three parts that most records share. The remaining members (fields, tags, bytes,
// sortKey) are set by the caller on the returned value before it goes to Record.
FakeClientLink::PageCall MakeCall(std::string op, std::string key = {}, std::vector<std::string> items = {}) {
  FakeClientLink::PageCall call;
  call.op = std::move(op);
  call.key = std::move(key);
  call.items = std::move(items);
  return call;
}

}  // namespace

// The interface side of the fake. Lookups hand out raw pointers to entries that stay owned here;
// the entries sit behind unique_ptr, so a growing vector moves the owners and not the entries, and
// pointers given out earlier keep their target. Helpers without a lock of their own (Find,
// ContractOf, CommoditiesOf, OptionCommoditiesOf, GroupMembers) expect the caller to hold the
// mutex.
class FakeClientLink::Api_ final : public korvane::stubs::IClientLinkStub {
 public:
  // Answers 1 for a newly added sink and 0 for a category out of range, a null pointer or a
  // pointer already in that category's list. The hook runs after a successful registration and not
  // after a refused one.
  int RegisterSpi(int category, void* spi) override {
    std::function<void(int)> hook;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (category < 0 || category >= korvane::kSpiCategoryCount || !spi) return 0;
      auto& list = spis[category];
      // A pointer listed twice would be called twice for one push, and one UnregisterSpi would
      // leave the second copy behind.
      if (std::find(list.begin(), list.end(), spi) != list.end()) return 0;
      list.push_back(spi);
      // Copied while the lock is held because OnRegistered may replace the hook from another
      // thread.
      hook = registerHook;
    }
    if (hook) hook(category);  // outside the lock: it may push
    return 1;
  }
  // Takes a sink out of its category and answers 1, or 0 when it was not in the list. For the
  // quote, trade and common UI categories the matching push mutex is taken first, so once this
  // returns, no push that holds that mutex is still calling the sink.
  int UnregisterSpi(int category, void* spi) override {
    // As ClientLink: a removal waits for a push of its category under way.
    std::unique_lock<std::recursive_mutex> pushing(quotePush, std::defer_lock);
    // The push mutex comes before the data lock, the same order as in PushQuote; the reverse order
    // could leave the two threads waiting for each other. The mutex is recursive, so a sink can
    // unregister itself from inside its own callback.
    if (category == korvane::kSpiQuoteDataCenter) pushing.lock();
    std::unique_lock<std::recursive_mutex> trading(tradePush, std::defer_lock);
    if (category == korvane::kSpiClientTrade) trading.lock();
    std::unique_lock<std::recursive_mutex> commonUI(commonUIPush, std::defer_lock);
    if (category == korvane::kSpiCommonUI) commonUI.lock();
    std::lock_guard<std::mutex> guard(lock);
    // Recorded before the lookup, so an attempt with a pointer that was not registered leaves a
    // record too.
    if (category == korvane::kSpiQuoteDataCenter) calls.push_back(MakeCall("Unregister2"));
    auto& list = spis[category];
    auto found = std::find(list.begin(), list.end(), spi);
    if (found == list.end()) return 0;
    list.erase(found);
    return 1;
  }
  // Pages by index, in the order the plates were added. With three plates, from 1 and max 5 write
  // plates 1 and 2 and answer 2; a start at or past the end answers 0.
  int GetPlates(int from, const korvane::TPlateEntry** out, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || from < 0) return 0;
    int n = 0;
    for (std::size_t i = std::size_t(from); i < plates.size() && n < max; ++i) out[n++] = plates[i].get();
    return n;
  }
  // An unknown plate and a plate without items both answer 0, so the count does not tell them
  // apart.
  int GetPlateContractCount(const char* plate) override {
    std::lock_guard<std::mutex> guard(lock);
    const korvane::TPlateEntry* entry = Find(plate);
    return entry ? static_cast<int>(entry->Contracts.size()) : 0;
  }
  // Writes untyped pointers to the TPlateContract records that AddPlateItem made. They belong to
  // the plate's entry, and the caller must not free them.
  int GetPlateContracts(const char* plate, int from, const void** out, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    const korvane::TPlateEntry* entry = Find(plate);
    if (!entry || !out || from < 0) return 0;
    int n = 0;
    for (std::size_t i = std::size_t(from); i < entry->Contracts.size() && n < max; ++i)
      out[n++] = entry->Contracts[i].get();
    return n;
  }

  // Both texts of a code sit in one pair: the display name is its first half and the short code
  // its second. The buffer must hold 101 bytes.
  int GetContractDisplayName(const char* code, char* out101) override { return Text(code, out101, true); }
  int GetContractShortCode(const char* code, char* out101) override { return Text(code, out101, false); }
  // An unknown code is copied to the output unchanged and the answer is 0, so the caller has
  // something to show in either case and can still tell that no entry was found.
  int GetContractCodeInfo(const char* code, char* out101) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!code || !out101) return 0;
    auto found = codeInfo.find(code);
    std::strncpy(out101, found == codeInfo.end() ? code : found->second.c_str(), 100);
    // strncpy writes no terminator when the text has 100 characters or more, so the last byte is
    // set by hand.
    out101[100] = 0;
    return found == codeInfo.end() ? 0 : 1;
  }
  // The code list's entry of one key (next clear, maximum 1), or the entries
  // after it.
  int GetContractNames(const char* from, korvane::TCodePair* out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || max <= 0) return 0;
    const std::string key = from ? from : "";
    // An empty key starts at the first entry. With codes A, B and C, key A with next set gives B
    // and C, key A without it gives A, and an unknown key gives nothing.
    auto it = key.empty() ? codeNames.begin() : codeNames.find(key);
    if (it == codeNames.end()) return 0;
    if (!key.empty() && next) ++it;
    int n = 0;
    for (; it != codeNames.end() && n < max; ++it, ++n) {
      // Clears the caller's record first, so no bytes of an earlier answer remain behind the
      // copied texts.
      out[n] = korvane::TCodePair{};
      std::strncpy(out[n].Code, it->first.c_str(), 100);
      std::strncpy(out[n].Value, it->second.c_str(), 100);
      // Without next the answer is one entry, whatever the maximum; with an empty key that is the
      // first one of the list.
      if (!next) return 1;
    }
    return n;
  }
  int GetContractNameCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(codeNames.size());
  }
  // Shared lookup behind the two name calls. An unknown or null code answers 0 and leaves the
  // output as it was.
  int Text(const char* code, char* out, bool name) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = code ? texts.find(code) : texts.end();
    if (found == texts.end() || !out) return 0;
    const std::string& t = name ? found->second.first : found->second.second;
    std::strncpy(out, t.c_str(), 100);
    out[100] = 0;
    return 1;
  }

  // Reference data. Lists continue after `from` when it is given.
  template <class T, class Key>
  static int Page(const std::vector<T*>& all, const char* from, bool next, T const** out, int max, Key key) {
    // Common paging for lists held as pointer vectors. Without a start key it lists from the
    // beginning up to the maximum, and the next flag then makes no difference.
    if (!out || max <= 0) return 0;
    std::size_t start = 0;
    if (from && *from) {
      // The key function returns a std::string, so this compares text and not addresses. When two
      // elements have the same key, the first one is found.
      auto at = std::find_if(all.begin(), all.end(), [&](T* e) { return key(e) == from; });
      if (!next) {
        // For the list A, B, C: key B without next gives B alone, and an unknown key gives
        // nothing.
        if (at == all.end()) return 0;
        out[0] = *at;
        return 1;
      }
      // Key B with next starts at index 2 and gives C. An unknown key sets the start to the list's
      // size, so the loop below writes nothing and the answer is 0.
      start = at == all.end() ? all.size() : std::size_t(at - all.begin()) + 1;
    }
    int n = 0;
    for (std::size_t i = start; i < all.size() && n < max; ++i) out[n++] = all[i];
    return n;
  }
  // The key functions given to Page. Each returns the text by which a caller names the last entry
  // it has received.
  static std::string ExchangeCode(const korvane::TExchangeEntry* e) { return e->Info.ExchangeNo; }
  static std::string CommodityCode(const korvane::TCommodityEntry* c) { return c->Core.CommodityNo; }
  static std::string ContractCode(const korvane::TContractEntry* c) { return c->ContractNo; }
  template <class T>
  static std::vector<T*> Raw(const std::vector<std::unique_ptr<T>>& owned) {
    // Borrowed pointers in the owners' order. The vector is a temporary view for one call;
    // ownership stays with the unique_ptr list.
    std::vector<T*> raw;
    for (const auto& e : owned) raw.push_back(e.get());
    return raw;
  }
  // A commodity's exchange is the first part of its key; no exchange: all.
  std::vector<korvane::TCommodityEntry*> CommoditiesOf(const char* exchange) const {
    // Called with the lock held. The result keeps the order in which the commodities were added,
    // which is also the paging order of GetCommodities.
    std::vector<korvane::TCommodityEntry*> list;
    // The bar at the end keeps exchange AB from matching a key such as ABC|F|X. Without an
    // exchange the prefix is empty, and an empty prefix matches at position 0 of any key.
    const std::string prefix = exchange && *exchange ? std::string(exchange) + "|" : "";
    for (const auto& c : commodities)
      if (CommodityCode(c.get()).rfind(prefix, 0) == 0) list.push_back(c.get());
    return list;
  }
  int GetExchangeCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(exchanges.size());
  }
  // Every kind lists the same definitions (as GetSpreadDefs does).
  int GetSpreadDefCount(char) override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(spreads.size());
  }
  // A listed contract of a type-'F' commodity whose MAIN key is set: 1 when
  // the MAIN key stands for it, 0 for another contract; -1 otherwise.
  int GetMainContract(const char* code, char* out101) override {
    std::lock_guard<std::mutex> guard(lock);
    const korvane::TContractEntry* c = ContractOf(code);
    // The type tested is the one stored in the commodity, not the letter in its key; the two can
    // differ, since one AddCommodity overload takes the type as an argument.
    if (!c || !c->Commodity || c->Commodity->Core.CommodityType != 'F') return -1;
    std::string key = CommodityCode(c->Commodity);
    const std::size_t a = key.find('|'), b = key.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) return -1;
    // Replaces the type part and appends the suffix: EXCH|F|COMM becomes EXCH|Z|COMM|MAIN, the
    // same form SetMainContract stores.
    key = key.substr(0, a) + "|Z|" + key.substr(b + 1) + "|MAIN";
    auto found = virtuals.find(key);
    if (found == virtuals.end()) return -1;
    // The main contract's code is written for answer 1 and for answer 0, so a caller asking about
    // another contract of the commodity learns which one is the main one.
    if (out101) {
      std::strncpy(out101, found->second.c_str(), 100);
      out101[100] = 0;
    }
    return found->second == code ? 1 : 0;
  }
  // Exchanges are listed in the order they were first seen, whether through AddExchange or through
  // a commodity that named them. They are not removed again, so the pointers last as long as the
  // fake.
  int GetExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    return Page(Raw(exchanges), from, next, out, max, ExchangeCode);
  }
  // Counts through the same filter that GetCommodities pages over, so the two agree for the same
  // exchange argument.
  int GetCommodityCount(const char* exchange) override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(CommoditiesOf(exchange).size());
  }
  int GetCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                     bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    return Page(CommoditiesOf(exchange), from, next, out, max, CommodityCode);
  }
  // ---- Accounts ----
  // The first account of that user whose login is there and logged in.
  const void* GetUserRecord(const char* user) override {
    std::lock_guard<std::mutex> guard(lock);
    if (user == nullptr) return nullptr;
    // The map is ordered by user and then sign, so with several accounts of one user the lowest
    // sign that passes the tests below is returned. The last copy in each list is the current one;
    // a list is created together with its first copy, so back() has an element.
    for (const auto& [key, copies] : users) {
      const korvane::TUserRecord* record = copies.back().get();
      if (std::strncmp(record->User, user, sizeof record->User) != 0 || record->Login == nullptr) continue;
      // Byte 202 of the login record is the logged-in flag that SetUser writes. It is read through
      // the record's own Login pointer, so a copy given later to PublishLogin does not change the
      // answer here.
      if (reinterpret_cast<const std::uint8_t*>(record->Login)[202] != 0) return record;
    }
    return nullptr;
  }
  // The 1,024-byte block at the value's address, kept.
  int BroadcastCommonUI(std::uint64_t value) override {
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard<std::mutex> guard(lock);
      // Zero is refused with -1 before the value is used as an address. For other values the 1,024
      // bytes behind it must be readable during the call.
      if (value == 0) return -1;
      // Copied, so the sender may reuse or release its block after the call has returned.
      commonUiBlocks.emplace_back(reinterpret_cast<const char*>(value), 1024);
      hook = commonUiHook;
    }
    // By now the block is in the list CommonUIBlocks reads, and the lock is free, so the hook may
    // query the fake or push an answer.
    if (hook) hook(std::string(reinterpret_cast<const char*>(value), 1024));
    return 0;
  }
  // Counts the accounts that have a current login, not the older copies that are kept beside them.
  int GetLoginCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return int(current.size());
  }
  int GetUserCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return int(users.size());
  }
  // A start position needs both the user and the sign; with either one missing, the list starts at
  // the first account. An unknown pair answers 0.
  int GetUsers(const char* user, const char* sign, const void** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    const std::string u = user != nullptr ? user : "", s = sign != nullptr ? sign : "";
    auto it = users.begin();
    if (!u.empty() && !s.empty()) {
      it = users.find(UserKey(u, s));
      if (it == users.end()) return 0;
      if (next) ++it;
    }
    int n = 0;
    // Without next one record is enough. With accounts A, B and C, the pair of A gives A, the same
    // pair with next gives B and C up to the maximum.
    for (; it != users.end() && n < (next ? max : 1); ++it) out[n++] = it->second.back().get();
    return n;
  }
  // Unlike GetUsers, the user alone decides whether a start position was given: an empty sign is
  // then looked up as part of the key and finds a login only if one was stored with an empty sign.
  int GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    const std::string u = user != nullptr ? user : "", s = sign != nullptr ? sign : "";
    auto it = current.begin();
    if (!u.empty()) {
      it = current.find(UserKey(u, s));
      if (it == current.end()) return 0;
      if (next) ++it;
    }
    int n = 0;
    // The pointers go to the copies held in logins. A later PublishLogin makes a new copy and does
    // not write into one that was already handed out.
    for (; it != current.end() && n < (next ? max : 1); ++it) out[n++] = it->second;
    return n;
  }
  // Keeps the request's bytes as they are, so a test can compare the whole structure. No login
  // follows from it: the state changes when SetUser, SetUserLogin or PublishLogin is called, and
  // sinks hear of it through a push.
  int TradeLogin(const korvane::TTradeLoginInfo* info) override {
    std::lock_guard<std::mutex> guard(lock);
    if (info == nullptr) return -1;
    tradeCalls.push_back({"TradeLogin", std::string(reinterpret_cast<const char*>(info), sizeof *info)});
    return 0;
  }
  // A null argument becomes an empty part and the bar stays, so user U without a sign is recorded
  // as "U|".
  int TradeLogout(const char* user, const char* sign) override {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({"TradeLogout", std::string(user != nullptr ? user : "") + "|" + (sign != nullptr ? sign : "")});
    return 0;
  }
  // Positions tab: the group request.
  int SendTrade3066(const char* user, const char* second) override {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({"SendTrade3066", std::string(user != nullptr ? user : "") + "|" + (second != nullptr ? second : "")});
    return 0;
  }
  int QryTrade30D0(const korvane::TUserSign* key) override {
    std::lock_guard<std::mutex> guard(lock);
    if (key == nullptr) return -1;
    tradeCalls.push_back({"QryTrade30D0", std::string(reinterpret_cast<const char*>(key), sizeof *key)});
    return 0;
  }
  // Reads a fixed 64 bytes through the untyped pointer; the caller's record must be at least that
  // long.
  int QryTrade31A0(const void* record64) override {
    std::lock_guard<std::mutex> guard(lock);
    if (record64 == nullptr) return -1;
    tradeCalls.push_back({"QryTrade31A0", std::string(static_cast<const char*>(record64), 64)});
    return 0;
  }
  // The quote authentication and the QR requests, recorded as sent:
  // "QuoteAuthLogin" (user|password), "QuoteAuthLogout" (user), "QryQRCode"
  // (42 bytes), "SendTrade31C0" (user|sign), "SendTrade31C2"
  // (user|sign|action|code).
  int QuoteAuthLogin(const char* user, const char* password) override {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({"QuoteAuthLogin", std::string(user != nullptr ? user : "") + "|" +
                                                (password != nullptr ? password : "")});
    return 0;
  }
  int QuoteAuthLogout(const char* user) override {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({"QuoteAuthLogout", user != nullptr ? user : ""});
    return 0;
  }
  int QryQRCode(const korvane::TUserSign* key) override {
    std::lock_guard<std::mutex> guard(lock);
    if (key == nullptr) return -1;
    tradeCalls.push_back({"QryQRCode", std::string(reinterpret_cast<const char*>(key), sizeof *key)});
    return 0;
  }
  int SendTrade31C0(const char* user, const char* sign) override {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({"SendTrade31C0", std::string(user != nullptr ? user : "") + "|" + (sign != nullptr ? sign : "")});
    return 0;
  }
  int SendTrade31C2(const char* user, const char* sign, std::uint8_t kind, const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    // The third part is the byte itself as a character, not its number: the value 65 appears as A
    // between the bars.
    tradeCalls.push_back({"SendTrade31C2", std::string(user != nullptr ? user : "") + "|" + (sign != nullptr ? sign : "") +
                                               "|" + std::string(1, static_cast<char>(kind)) + "|" +
                                               (code != nullptr ? code : "")});
    return 0;
  }
  // The password-change request: "ChangePassword" (85 bytes).
  int ChangePassword(const void* record85) override {
    std::lock_guard<std::mutex> guard(lock);
    if (record85 == nullptr) return -1;
    tradeCalls.push_back({"ChangePassword", std::string(static_cast<const char*>(record85), 85)});
    return 0;
  }
  // The bank accounts in the store's key order (user, sign, bank, account).
  int GetBankAccountCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return int(bankAccounts.size());
  }
  // The key is a whole account record, of which the four parts that BankKey reads matter. A null
  // key starts at the first account; an unknown one answers 0.
  int GetBankAccounts(const void* key, const void** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    auto it = bankAccounts.begin();
    if (key != nullptr) {
      it = bankAccounts.find(BankKey(*static_cast<const korvane::TBankAccountData*>(key)));
      if (it == bankAccounts.end()) return 0;
      if (next) ++it;
    }
    int n = 0;
    // Without next the loop stops after one account, which is the one named by the key.
    for (; it != bankAccounts.end() && n < (next ? max : 1); ++it) out[n++] = it->second.get();
    return n;
  }
  // Joins the four parts to text such as "user_sign_bank_account", the key and thereby the sort
  // order of bankAccounts. AddBankAccount builds its keys here too, so storing and finding agree.
  static std::string BankKey(const korvane::TBankAccountData& a) {
    // The field sizes bound the reads, since a completely filled field has no terminator.
    auto text = [](const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); };
    return text(a.UserNo, 21) + "_" + text(a.Sign, 21) + "_" + text(a.BankNo, 11) + "_" + text(a.BankAccount, 51);
  }
  // The bank requests: "QryBankBalance" (167 bytes), "BankTransfer" (176),
  // "QryBankTransfer" (the 42-byte user and sign), "QryMoney"
  // (user|sign|currency).
  int QryBankBalance(const void* record167) override { return Bank("QryBankBalance", record167, 167); }
  int BankTransfer(const void* record176) override { return Bank("BankTransfer", record176, 176); }
  // The request id is set to 0 because this request is not given one; the caller does not read a
  // leftover value.
  int QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId) override {
    if (requestId != nullptr) *requestId = 0;
    return Bank("QryBankTransfer", key, sizeof(korvane::TUserSign));
  }
  // The daily statement request: "QryBill" (the 55-byte record).
  int QryBill(const void* record55) override { return Bank("QryBill", record55, 55); }
  // The currency is the third part of the text. As with the other text requests, null counts as
  // empty.
  int QryMoney(const char* user, const char* sign, const char* currency) override {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({"QryMoney", std::string(user != nullptr ? user : "") + "|" + (sign != nullptr ? sign : "") +
                                          "|" + (currency != nullptr ? currency : "")});
    return 0;
  }
  // The option panel's requests: "QryPosition user|sign|contract" and
  // "QryTrade3196 user|sign|contract" (answered with the next request id),
  // "Req6540 user|sign|contract,contract,..."; GetOptionUnderlying answers
  // a series' underlying (SetSeriesTerms).
  int QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override {
    return OptionQuery("QryPosition", user, sign, contract, requestId);
  }
  int QryTrade3196(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override {
    return OptionQuery("QryTrade3196", user, sign, contract, requestId);
  }
  // Common part of the two option queries. Their ids come from lastRequestId, which InsertOrder
  // and InsertOrderEx advance as well, so an id tells the order of requests across these calls.
  int OptionQuery(const char* op, const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
    std::lock_guard<std::mutex> guard(lock);
    tradeCalls.push_back({op, std::string(user != nullptr ? user : "") + "|" + (sign != nullptr ? sign : "") + "|" +
                                  (contract != nullptr ? contract : "")});
    // The counter moves only when the caller passes somewhere to put the id. It is increased
    // before use, so the first id is 1.
    if (requestId != nullptr) *requestId = ++lastRequestId;
    return 0;
  }
  int Req6540(const char* user, const char* sign, const void* items101, int n) override {
    std::lock_guard<std::mutex> guard(lock);
    std::string bytes = std::string(user != nullptr ? user : "") + "|" + (sign != nullptr ? sign : "") + "|";
    // The items lie in fields of 101 bytes, so item i starts at 101 * i. Items A and B of user U
    // and sign S are recorded as "U|S|A,B"; without items the text ends after the second bar.
    for (int i = 0; i < n && items101 != nullptr; ++i) {
      if (i > 0) bytes += ",";
      const char* item = static_cast<const char*>(items101) + 101 * i;
      bytes += std::string(item, strnlen(item, 101));
    }
    tradeCalls.push_back({"Req6540", bytes});
    return 0;
  }
  // A series has at most one underlying here, so the start key and the next flag are ignored. It
  // answers 0 until SetSeriesTerms has set one, and again after AddSeries is repeated for the
  // series.
  int GetOptionUnderlying(const char* seriesKey, const char*, const korvane::TContractEntry** out, int max,
                          bool) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0 || seriesKey == nullptr) return 0;
    auto found = series.find(seriesKey);
    if (found == series.end() || found->second->Underlying == nullptr) return 0;
    out[0] = found->second->Underlying;
    return 1;
  }
  // Recorder for requests that are one block of bytes. The size comes from the calling method and
  // not from the record, so the pointer must cover that many bytes. Null answers -1 and is not
  // recorded.
  int Bank(const char* op, const void* bytes, std::size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    if (bytes == nullptr) return -1;
    tradeCalls.push_back({op, std::string(static_cast<const char*>(bytes), size)});
    return 0;
  }
  // The second verification: "QryVerificationCode" (244 bytes),
  // "CheckVerificationCode" (55 bytes).
  int QryVerificationCode(const void* record244) override {
    std::lock_guard<std::mutex> guard(lock);
    if (record244 == nullptr) return -1;
    tradeCalls.push_back({"QryVerificationCode", std::string(static_cast<const char*>(record244), 244)});
    return 0;
  }
  int CheckVerificationCode(const void* record55) override {
    std::lock_guard<std::mutex> guard(lock);
    if (record55 == nullptr) return -1;
    tradeCalls.push_back({"CheckVerificationCode", std::string(static_cast<const char*>(record55), 55)});
    return 0;
  }
  // The password reset's request: "SendTrade3180" (496 bytes).
  int SendTrade3180(const void* record496) override {
    std::lock_guard<std::mutex> guard(lock);
    if (record496 == nullptr) return -1;
    tradeCalls.push_back({"SendTrade3180", std::string(static_cast<const char*>(record496), 496)});
    return 0;
  }
  // An exact lookup of one key (the only use so far).
  int GetConfigSwitches(const char* from, korvane::TConfigSwitch* out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    // Paging with next is refused, so a caller that walks the list gets 0 at once.
    if (out == nullptr || max <= 0 || from == nullptr || next) return 0;
    // The switches are kept in the order they were set, and the first record with the key is the
    // one returned.
    for (const korvane::TConfigSwitch& s : switches)
      if (std::strncmp(s.Key, from, sizeof s.Key) == 0) return out[0] = s, 1;
    return 0;
  }
  int GetCompanyCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(companies.size());
  }
  // Pages over copies, not pointers. Without next the list starts at the named company and runs on
  // up to the maximum: for A, B, C and key B that gives B and C, and with next C alone. An unknown
  // key answers 0.
  int GetCompanies(const char* from, korvane::TCompanyInfo* out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    std::size_t start = 0;
    if (from != nullptr && *from) {
      // The first 11 bytes of Data hold the code that AddCompany writes. The comparison stops at
      // the terminator, so the name behind it has no part in the match.
      auto at = std::find_if(companies.begin(), companies.end(),
                             [&](const korvane::TCompanyInfo& c) { return std::strncmp(c.Data, from, 11) == 0; });
      if (at == companies.end()) return 0;
      start = std::size_t(at - companies.begin()) + (next ? 1 : 0);
    }
    int n = 0;
    for (std::size_t i = start; i < companies.size() && n < max; ++i) out[n++] = companies[i];
    return n;
  }
  int GetTradeAddressCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(addresses.size());
  }
  // As GetCompanies, but an address is named by two keys, company and site number. The second one
  // counts as empty when it is null, and both must match the same record.
  int GetTradeAddresses(const char* key1, const char* key2, korvane::TSiteInfo* out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    std::size_t start = 0;
    if (key1 != nullptr && *key1) {
      auto at = std::find_if(addresses.begin(), addresses.end(), [&](const korvane::TSiteInfo& a) {
        return std::strncmp(a.CompanyNo, key1, 11) == 0 && std::strncmp(a.SiteAddrNo, key2 ? key2 : "", 21) == 0;
      });
      if (at == addresses.end()) return 0;
      start = std::size_t(at - addresses.begin()) + (next ? 1 : 0);
    }
    int n = 0;
    for (std::size_t i = start; i < addresses.size() && n < max; ++i) out[n++] = addresses[i];
    return n;
  }
  // The account key of users and current. The control character between the parts keeps user AB
  // with sign C apart from user A with sign BC. The user is cut to 20 characters, so names that
  // agree that far share an entry.
  static std::string UserKey(const std::string& user, const std::string& sign) {
    return user.substr(0, 20) + '\x01' + sign;
  }
  std::uint32_t GetFunctionRights() override {
    std::lock_guard<std::mutex> guard(lock);
    return rights;
  }
  int GetMode() override {
    std::lock_guard<std::mutex> guard(lock);
    return mode;
  }
  // The main-commodity list: 21-byte entries.
  int GetMainCommodityCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return int(mainCommodities.size());
  }
  // Writes entries at a fixed distance of 21 bytes. A negative start counts as 0, and a null
  // buffer answers 0.
  int GetMainCommodities(int from, char* out21, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    int n = 0;
    for (int i = std::max(0, from); out21 != nullptr && i < int(mainCommodities.size()) && n < max; ++i, ++n) {
      // Clearing 21 bytes and copying at most 20 leaves a terminator in every entry, also for a
      // code that was cut.
      std::memset(out21 + 21 * n, 0, 21);
      std::memcpy(out21 + 21 * n, mainCommodities[std::size_t(i)].data(), std::min<std::size_t>(20, mainCommodities[std::size_t(i)].size()));
    }
    return n;
  }
  // Replaces the list that GetMainCommodities answers from, so a change is visible at the next
  // read, and also keeps a record of the call.
  int SetMainCommodities(const char* codes21, int count) override {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> list;
    for (int i = 0; codes21 != nullptr && i < count; ++i) list.emplace_back(codes21 + 21 * i, strnlen(codes21 + 21 * i, 21));
    mainCommodities = list;
    // The second part records whether the pointer was null, so a call with null can be told from
    // one that sent an empty list: both store no codes.
    mainCommoditySets.push_back({list, codes21 == nullptr});
    return 1;
  }
  int GetConfigBlock(std::uint8_t type, void* out) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = blocks.find(type);
    // With a null buffer the call only tells whether the block exists, answering 1 or 0 without
    // copying.
    if (found == blocks.end() || out == nullptr) return found != blocks.end() ? 1 : 0;
    // Copies as many bytes as the test stored, so the caller's buffer must be at least as large as
    // the block given to SetConfigBlock.
    std::memcpy(out, found->second.data(), found->second.size());
    return 1;
  }
  // Sizes ClientLink sends: blocks whole (0, 1, 2, 4), rows whole, keys of
  // list deletions (list 5: the group number).
  int SetConfigBlock(std::uint8_t type, const void* block) override {
    // Bytes per block type. A type missing from the table gets size 0, so the call is recorded
    // with empty bytes.
    static const std::map<int, std::size_t> kSizes = {{0, 92}, {1, 89}, {2, 200}, {3, 11}, {4, 91}, {5, 154}};
    return RecordConfig("block", type, block, kSizes.count(type) != 0 ? kSizes.at(type) : 0);
  }
  int SaveConfigList(std::uint8_t type, const void* rows, int n) override {
    // Bytes per row for each list type. Three rows of type 0 are recorded as 3 * 22 = 66 bytes; a
    // negative row count is treated as 0.
    static const std::map<int, std::size_t> kSizes = {{0, 22}, {1, 113}, {2, 109}, {3, 113}, {4, 121}, {5, 759}, {6, 113}};
    return RecordConfig("save", type, rows, kSizes.count(type) != 0 ? kSizes.at(type) * std::size_t(std::max(n, 0)) : 0);
  }
  int DeleteConfigRows(std::uint8_t type, const void* keys, int n) override {
    // A deletion sends keys instead of rows: 11 bytes each for type 5, 21 for type 0 and 101 for
    // the others. Two keys of type 5 make 22 bytes.
    const std::size_t key = type == 5 ? 11 : type == 0 ? 21 : 101;
    return RecordConfig("delete", type, keys, key * std::size_t(std::max(n, 0)));
  }
  // Records first and then answers what SetConfigResult set, so a call that is told to fail
  // appears in the list as well.
  int RecordConfig(const char* op, std::uint8_t type, const void* data, std::size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    configCalls.push_back({op, type, data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string()});
    return configResult;
  }
  // ---- Funds and settings pages ----
  int GetTradeCurrencyCount(const char* sign) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = currencies.find(sign != nullptr ? sign : "");
    return found == currencies.end() ? 0 : static_cast<int>(found->second.size());
  }
  // The list belongs to one login sign and keeps the order given to SetTradeCurrencies. An unknown
  // sign or an unknown start currency answers 0.
  int GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = currencies.find(sign != nullptr ? sign : "");
    if (found == currencies.end() || out21 == nullptr || max <= 0) return 0;
    const std::vector<std::string>& list = found->second;
    std::size_t at = 0;
    if (from != nullptr && *from != '\0') {
      auto it = std::find(list.begin(), list.end(), std::string(from));
      if (it == list.end()) return 0;
      at = std::size_t(it - list.begin()) + (next ? 1 : 0);
    }
    int n = 0;
    // At most one entry is written without next. For X, Y, Z, the start X gives X, and with next
    // it gives Y and Z.
    for (; at < list.size() && n < (next ? max : 1); ++at, ++n) {
      std::memset(out21 + std::size_t(n) * 21, 0, 21);
      std::memcpy(out21 + std::size_t(n) * 21, list[at].data(), std::min<std::size_t>(list[at].size(), 20));
    }
    return n;
  }
  int GetConfigListCount(std::uint8_t type) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = lists.find(type);
    return found == lists.end() ? 0 : static_cast<int>(found->second.second.size());
  }
  // Copies the rows one behind the other at the record size given to SetConfigList, up to the
  // maximum. An unknown list type answers 0.
  int GetConfigList(std::uint8_t type, void* out, int max) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = lists.find(type);
    if (found == lists.end() || out == nullptr) return 0;
    const std::size_t size = found->second.first;
    int n = 0;
    for (const std::string& row : found->second.second) {
      if (n >= max) break;
      // A row shorter than the record size is filled up with zeros and a longer one is cut, so
      // each row starts at a multiple of the size.
      std::memset(static_cast<char*>(out) + n * size, 0, size);
      std::memcpy(static_cast<char*>(out) + n * size, row.data(), std::min(size, row.size()));
      ++n;
    }
    return n;
  }
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || max <= 0) return 0;
    if (!commodity || !*commodity) {  // one contract by its code
      const korvane::TContractEntry* c = ContractOf(from);
      // next is refused in this form, since a single code does not say which list to continue.
      if (!c || next) return 0;
      out[0] = c;
      return 1;
    }
    // A contract belongs to the list when the key of its commodity equals the argument exactly.
    // The order is that of adding, not of the codes.
    std::vector<korvane::TContractEntry*> list;
    for (const auto& c : contracts)
      if (c->Commodity && CommodityCode(c->Commodity) == commodity) list.push_back(c.get());
    return Page(list, from, next, out, max, ContractCode);
  }
  // Searches the listed contracts; the lock must be held. A contract taken out by DropContract is
  // no longer found, although its entry still exists.
  const korvane::TContractEntry* ContractOf(const char* code) const {
    if (!code) return nullptr;
    for (const auto& c : contracts)
      if (ContractCode(c.get()) == code) return c.get();
    return nullptr;
  }
  // Works in two steps, from the virtual key to a contract code and from there to the entry. The
  // answer is null when the key is unknown and also when its contract is not listed.
  const korvane::TContractEntry* GetVirtualContract(const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = code ? virtuals.find(code) : virtuals.end();
    return found == virtuals.end() ? nullptr : ContractOf(found->second.c_str());
  }
  // Reads the number set by SetCommodityFlags for exactly this key; the commodity itself need not
  // have been added.
  int GetCommodityTypeMask(const char* commodity) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = commodity ? flags.find(commodity) : flags.end();
    return found == flags.end() ? 0 : found->second;
  }
  // Looks up the text as given, without deriving a commodity from a contract code. It answers 1
  // for the keys that were passed to SetOutsideQuoteRights or SetSimulated.
  int IsOutsideQuoteRights(const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    return code && outside.count(code) ? 1 : 0;
  }
  // Needs no lock, as the flag is atomic.
  int IsAllExchange() override { return allExchange.load() ? 1 : 0; }
  int GetContractCount(const char* commodity) override {
    std::lock_guard<std::mutex> guard(lock);
    // Without a commodity this counts the whole list, whereas GetContracts without one looks up a
    // single contract.
    if (!commodity || !*commodity) return static_cast<int>(contracts.size());
    return static_cast<int>(std::count_if(contracts.begin(), contracts.end(), [&](const auto& c) {
      return c->Commodity && CommodityCode(c->Commodity) == commodity;
    }));
  }
  // Null or empty counts the series of all commodities. The comparison uses the commodity's key
  // text.
  int GetOptionSeriesCount(const char* commodity) override {
    std::lock_guard<std::mutex> guard(lock);
    const std::string comm = commodity ? commodity : "";
    return static_cast<int>(std::count_if(series.begin(), series.end(), [&](const auto& s) {
      return comm.empty() || std::string(s.second->Commodity->Core.CommodityNo) == comm;
    }));
  }
  // The strike rows added (AddStrike); a series added without any still
  // answers 1, as the quote grids only ask whether a key is a series.
  int GetOptionStrikeCount(const char* seriesKey) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = seriesKey ? series.find(seriesKey) : series.end();
    if (found == series.end()) return 0;
    return std::max(1, static_cast<int>(found->second->Ascending.size()));
  }
  // From the first strike only (the pickers list whole series).
  int GetOptionStrikes(const char* seriesKey, const char*, const korvane::TStrikeEntry** out, int max,
                       bool) override {
    // The order is that of Ascending, which AddStrike rebuilds. A series without strikes gives 0
    // here, although GetOptionStrikeCount answers 1 for it.
    std::lock_guard<std::mutex> guard(lock);
    auto found = seriesKey ? series.find(seriesKey) : series.end();
    if (found == series.end() || !out) return 0;
    int n = 0;
    for (const korvane::TStrikeEntry* strike : found->second->Ascending) {
      if (n >= max) break;
      out[n++] = strike;
    }
    return n;
  }
  // A login site's group lists: exchanges, then an exchange's commodities,
  // both in ascending order as ClientLink keeps them.
  int GetTrade3151Count(const char* sign) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = sign ? groups.find(sign) : groups.end();
    return found == groups.end() ? 0 : static_cast<int>(found->second.size());
  }
  // The codes come out of a map and are therefore sorted, which PutCodes needs for its binary
  // search.
  int GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = sign ? groups.find(sign) : groups.end();
    if (found == groups.end() || !out11) return 0;
    std::vector<std::string> codes;
    for (const auto& entry : found->second) codes.push_back(entry.first);
    return PutCodes(codes, from, out11, 11, max, next);
  }
  int GetTrade3153Count(const char* sign, const char* code) override {
    std::lock_guard<std::mutex> guard(lock);
    const std::set<std::string>* members = GroupMembers(sign, code);
    return members ? static_cast<int>(members->size()) : 0;
  }
  int GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max,
                        bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    const std::set<std::string>* members = GroupMembers(sign, code);
    if (!members || !out21) return 0;
    // A std::set is sorted as well, so its members can go to PutCodes as they are.
    return PutCodes(std::vector<std::string>(members->begin(), members->end()), from, out21, 21, max, next);
  }
  // Returns a pointer into groups, to be used while the lock is held. Null means that the sign or
  // the exchange is unknown; an exchange without commodities gives an empty set instead.
  const std::set<std::string>* GroupMembers(const char* sign, const char* exchange) const {
    auto found = sign ? groups.find(sign) : groups.end();
    if (found == groups.end() || !exchange) return nullptr;
    auto members = found->second.find(exchange);
    return members == found->second.end() ? nullptr : &members->second;
  }
  // Writes codes into fields of a fixed width, starting at a position found by binary search, so
  // the codes must be in ascending order. Unlike Page, it accepts a start that is not in the list.
  static int PutCodes(const std::vector<std::string>& codes, const char* from, char* out, std::size_t width, int max,
                      bool next) {
    std::size_t start = 0;
    if (from && *from) {
      // upper_bound finds the first code behind the start and lower_bound the first one not before
      // it. For A, C, E and the start B both lead to C; for the start C, next leads to E and the
      // other form to C itself.
      start = std::size_t(std::upper_bound(codes.begin(), codes.end(), std::string(from)) - codes.begin());
      if (!next) start = std::size_t(std::lower_bound(codes.begin(), codes.end(), std::string(from)) - codes.begin());
    }
    // Without next at most one code is written, and none when the maximum is 0.
    const int limit = next ? max : std::min(max, 1);
    int n = 0;
    for (std::size_t i = start; i < codes.size() && n < limit; ++i, ++n) {
      std::memset(out + std::size_t(n) * width, 0, width);
      // One byte less than the width is copied into the cleared field, so the last byte stays a
      // terminator.
      std::strncpy(out + std::size_t(n) * width, codes[i].c_str(), width - 1);
    }
    return n;
  }
  // Every kind of spread definition lists the same ones, except that a
  // definition given a kind ('E' or 'S', SetSpreadKind) is missing from the
  // other one of those two.
  int GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out) return 0;
    // Page writes pointers while this call hands out copies, so the pointers are collected here
    // first. The array limits one answer to 1,024 definitions; a longer list has to be continued
    // with next.
    const korvane::TSpreadDefEntry* found[1024];
    std::vector<korvane::TSpreadDefEntry*> all;
    for (korvane::TSpreadDefEntry* s : Raw(spreads)) {
      auto k = spreadKinds.find(s->Code);
      if ((kind == 'E' || kind == 'S') && k != spreadKinds.end() && k->second != kind) continue;
      all.push_back(s);
    }
    const int n = Page(all, from, next, found, std::min(max, 1024),
                       [](const korvane::TSpreadDefEntry* s) { return std::string(s->Code); });
    // Copied by value, so the caller's definitions stay usable after RemoveSpreadDef or a
    // replacement has destroyed the original. The leg pointers inside still refer to the shared
    // contract entries.
    for (int i = 0; i < n; ++i) out[i] = *found[i];
    return n;
  }
  int GetOptionSeries(const char* commodity, const char* from, const korvane::TSeriesEntry** out, int max,
                      bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (!out || max <= 0) return 0;
    const std::string comm = commodity ? commodity : "", key = from ? from : "";
    // A key without next is an exact lookup, in which the commodity is not checked.
    if (!key.empty() && !next) {
      auto found = series.find(key);
      if (found == series.end()) return 0;
      out[0] = found->second.get();
      return 1;
    }
    int n = 0;
    // Runs in key order and starts behind the given key, which need not exist. Only entries that
    // match the commodity count towards the maximum.
    for (auto it = key.empty() ? series.begin() : series.upper_bound(key); it != series.end() && n < max; ++it)
      if (comm.empty() || std::string(it->second->Commodity->Core.CommodityNo) == comm) out[n++] = it->second.get();
    return n;
  }
  // Addresses strikes by position instead of by key. With ascending false, position 0 is the last
  // strike.
  int GetOptionContractsByIndex(const char* key, int index, const korvane::TStrikeEntry** out, int max,
                                bool ascending) override {
    std::lock_guard<std::mutex> guard(lock);
    auto found = key ? series.find(key) : series.end();
    if (found == series.end() || !out || index < 0) return 0;
    const auto& list = found->second->Ascending;
    int n = 0;
    // For four strikes and index 1, ascending gives strikes 1, 2, 3; descending gives 2, 1, 0,
    // since position i is read at 4 - 1 - i.
    for (std::size_t i = std::size_t(index); i < list.size() && n < max; ++i)
      out[n++] = ascending ? list[i] : list[list.size() - 1 - i];
    return n;
  }
  // Records the arguments and leaves the calculation to the script set with SetOptionPrice.
  // Without a script, or without an output to fill, the answer is 0 and the output is untouched.
  int CalcOptionPrice(const char* key, const char* strike, double underlying, double volatility, int days,
                      double rate, korvane::OptionPriceResult* out) override {
    // The price has no meaning for this call and is stored as 0. The last flag separates the
    // records: false here, true for the implied calculation.
    FakeClientLink::OptionCall call{key ? key : "", strike ? strike : "", underlying, volatility, 0, days, rate,
                                    false, false};
    std::function<int(const FakeClientLink::OptionCall&, korvane::OptionPriceResult*)> script;
    {
      std::lock_guard<std::mutex> guard(lock);
      optionCalls.push_back(call);
      // The script is copied so that it can run without the lock and may use the fake itself.
      script = priceScript;
    }
    return script && out ? script(call, out) : 0;
  }
  // The counterpart of CalcOptionPrice: the price is given and the volatility is stored as 0. Here
  // a missing script answers -1 and not 0.
  int CalcOptionImplied(const char* key, const char* strike, double underlying, double price, std::uint16_t days,
                        double rate, bool isCall, double* out) override {
    FakeClientLink::OptionCall call{key ? key : "", strike ? strike : "", underlying, 0, price, days, rate,
                                    isCall, true};
    std::function<int(const FakeClientLink::OptionCall&, double*)> script;
    {
      std::lock_guard<std::mutex> guard(lock);
      optionCalls.push_back(call);
      script = impliedScript;
    }
    return script && out ? script(call, out) : -1;
  }
  // Prices with the commodity's precision; no fractions.
  int FormatContractPrice(double price, const korvane::TCommodityEntry* commodity, char* out, bool, bool) override {
    if (!commodity || !out) return 0;
    // Writes at most 20 characters and a terminator. With a precision of 2, the price 12.5 becomes
    // "12.50". The two flags at the end of the list are ignored.
    std::snprintf(out, 21, "%.*f", int(commodity->Core.Precision), price);
    return 1;
  }
  // As FormatContractPrice, with the precision passed directly. The 16-bit argument does not
  // influence the text.
  int FormatPrice(double price, std::uint8_t precision, std::uint16_t, char* out, bool, bool) override {
    if (!out) return 0;
    std::snprintf(out, 21, "%.*f", int(precision), price);
    return 1;
  }

  // Pages and subscriptions: recorded.
  static std::string Key(const void* id22) { return std::string(static_cast<const char*>(id22) + 1, strnlen(static_cast<const char*>(id22) + 1, 20)); }
  // The page key is taken from byte 1 of the 22-byte id onwards, so the id's first byte does not
  // show in the record.
  int CreatePage(const void* id22) override { return Record(MakeCall("CreatePage", Key(id22))); }
  int FreePage(const void* id22) override { return Record(MakeCall("FreePage", Key(id22))); }
  // Keeps the n field numbers as bytes, in the order sent. Null fields leave the list empty,
  // whatever n says.
  int SetPageFields(const char* key, std::uint32_t n, const void* fields) override {
    FakeClientLink::PageCall c = MakeCall("SetPageFields", key ? key : "");
    const auto* f = static_cast<const std::uint8_t*>(fields);
    if (f) c.fields.assign(f, f + n);
    return Record(std::move(c));
  }
  // Items and tags run in parallel: the contract at position i belongs to the tag at position i.
  int SetPageContracts(const char* key, std::uint32_t n, const void* rows106) override {
    FakeClientLink::PageCall c = MakeCall("SetPageContracts", key ? key : "");
    const auto* rows = static_cast<const korvane::TPageRow*>(rows106);
    for (std::uint32_t i = 0; rows && i < n; ++i) {
      // The length is bounded by the field size, so a code that fills its field without a
      // terminator ends there.
      c.items.emplace_back(rows[i].ContractNo, strnlen(rows[i].ContractNo, 101));
      c.tags.push_back(static_cast<std::uint32_t>(rows[i].RowTag));
    }
    return Record(std::move(c));
  }
  int SortPage(const char* key, std::uint8_t value, int n, const char* codes) override {
    FakeClientLink::PageCall c = MakeCall("SortPage", key ? key : "");
    // The byte is kept as a character in sortKey; the codes that came with it become the items, in
    // the order sent.
    c.sortKey = static_cast<char>(value);
    c.items = Codes(codes, n);
    return Record(std::move(c));
  }
  // The account's user only: the record also holds the password.
  int SyncWatchList(const char* account, std::uint8_t mode) override {
    FakeClientLink::PageCall c = MakeCall("SyncWatchList", account ? std::string(account, strnlen(account, 101)) : "");
    // The mode byte has no member of its own and is stored in sortKey.
    c.sortKey = static_cast<char>(mode);
    return Record(std::move(c));
  }
  // The option page: recorded.
  int SetOptionPage(const char* key, std::uint32_t n, const void* rows225) override {
    FakeClientLink::PageCall c = MakeCall("SetOptionPage", key ? key : "");
    const auto* rows = static_cast<const korvane::TOptionPageRow*>(rows225);
    for (std::uint32_t i = 0; rows && i < n; ++i) {
      // Each row adds three items and one tag, so row i has its strike text, call and put at
      // positions 3 * i to 3 * i + 2 and its tag at position i.
      c.items.emplace_back(rows[i].StrikeText, strnlen(rows[i].StrikeText, 11));
      c.items.emplace_back(rows[i].CallContract, strnlen(rows[i].CallContract, 101));
      c.items.emplace_back(rows[i].PutContract, strnlen(rows[i].PutContract, 101));
      c.tags.push_back(static_cast<std::uint32_t>(rows[i].RowTag));
    }
    return Record(std::move(c));
  }
  // Always records two items, the underlying and then the series, with an empty text for a null
  // argument, so their positions are fixed.
  int SetOptionPageContracts(const char* key, const char* underlying, const char* series) override {
    return Record(MakeCall("SetOptionPageContracts", key ? key : "",
                           {underlying ? std::string(underlying, strnlen(underlying, 101)) : "",
                            series ? std::string(series, strnlen(series, 51)) : ""}));
  }
  // The last two numbers are the record's size and the offset of the page key. Subscribing and
  // unsubscribing use different layouts, with the key at 114 and at 101, so the offset has to fit
  // the call.
  int SubscribeKLine(const void* record145) override { return RecordKLine("SubscribeKLine", record145, 145, 114); }
  int UnsubscribeKLine(const void* record122) override { return RecordKLine("UnsubscribeKLine", record122, 122, 101); }
  // The four items are the code, the id and the two ends of the range, with the numbers written as
  // decimal text.
  int SendQuoteHub5600(const char* code, std::int32_t id, std::uint64_t from, std::uint64_t to,
                       const char* key) override {
    return Record(MakeCall("SendQuoteHub5600", key ? std::string(key, strnlen(key, 21)) : "",
                           {code ? std::string(code, strnlen(code, 101)) : "", std::to_string(id),
                            std::to_string(from), std::to_string(to)}));
  }
  int SubscribeTimeLine(const void* record135) override { return RecordKLine("SubscribeTimeLine", record135, 135, 114); }
  int UnsubscribeTimeLine(const void* record122) override { return RecordKLine("UnsubscribeTimeLine", record122, 122, 101); }
  int SubscribeDealTicks(const void* record134) override { return RecordKLine("SubscribeDealTicks", record134, 134, 113); }
  int UnsubscribeDealTicks(const void* record122) override { return RecordKLine("UnsubscribeDealTicks", record122, 122, 101); }
  int HubSubscribeHisQuoteFrom(const char* key, std::uint64_t from) override {
    return Record(MakeCall("HubSubscribeHisQuoteFrom", key ? Field(key, 20) : "", {std::to_string(from)}));
  }
  // Trading sessions and minutes by commodity key, the same for every date.
  int GetTimeSegmentCount(const char* commodity, std::uint32_t) override {
    std::lock_guard<std::mutex> guard(lock);
    auto it = sessions.find(commodity ? commodity : "");
    return it == sessions.end() ? 0 : static_cast<int>(it->second.size());
  }
  const korvane::TTimeSegment* GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t, int* flag) override {
    // Set to 0 before the lookup, so the caller's flag is defined also when the result is null.
    if (flag) *flag = 0;
    std::lock_guard<std::mutex> guard(lock);
    auto it = sessions.find(commodity ? commodity : "");
    if (it == sessions.end() || index < 0 || std::size_t(index) >= it->second.size()) return nullptr;
    // Points into the stored vector, so it stays valid until SetSessions is called again for this
    // commodity.
    return &it->second[std::size_t(index)];
  }
  // Returns the number given to SetSessions; it is not calculated from the sessions.
  int GetTradingMinuteCount(const char* commodity, std::uint32_t) override {
    std::lock_guard<std::mutex> guard(lock);
    auto it = tradingMinutes.find(commodity ? commodity : "");
    return it == tradingMinutes.end() ? 0 : it->second;
  }
  // The count comes from the script of SetCountBars, called after the lock is released. Without a
  // script it is 0.
  int CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to,
                bool calendar) override {
    std::function<int(const std::string&, char, std::uint32_t, std::uint64_t, std::uint64_t, bool)> script;
    {
      std::lock_guard<std::mutex> guard(lock);
      script = countBarsScript;
    }
    return script ? script(code ? code : "", kind, period, from, to, calendar) : 0;
  }
  std::uint64_t OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint32_t* n,
                           bool calendar) override {
    std::function<std::uint64_t(const std::string&, char, std::uint32_t, std::uint64_t, std::uint32_t*, bool)> script;
    {
      std::lock_guard<std::mutex> guard(lock);
      script = offsetBarsScript;
    }
    // Without a script the start time comes back unchanged and the caller's count is not touched.
    if (!script) return from;
    return script(code ? code : "", kind, period, from, n, calendar);
  }
  // Asks the script of SetTradingDay and answers 0 when there is none. A null code reaches the
  // script as an empty text.
  std::uint64_t GetTradingDay(const char* code, std::uint64_t time) override {
    std::function<std::uint64_t(const std::string&, std::uint64_t)> script;
    {
      std::lock_guard<std::mutex> guard(lock);
      script = tradingDayScript;
    }
    return script ? script(code ? code : "", time) : 0;
  }
  // Common recorder for the chart and tick subscriptions. The contract stands at the beginning of
  // the record and the page key at the given offset; a null record answers 0 and leaves no entry.
  int RecordKLine(const char* op, const void* record, std::size_t size, std::size_t keyAt) {
    if (!record) return 0;
    const char* r = static_cast<const char*>(record);
    FakeClientLink::PageCall c = MakeCall(op, Field(r + keyAt, 20), {Field(r, 100)});
    // The whole record is kept beside the two texts, so a test can check the parts that are not
    // taken out here.
    c.bytes.assign(r, size);
    return Record(std::move(c));
  }
  // Exchanges and commodities that have an option series.
  std::vector<korvane::TCommodityEntry*> OptionCommoditiesOf(const char* exchange) const {
    // Called with the lock held. The comparison by address works because AddSeries points a series
    // at the entry in the commodity list itself.
    std::vector<korvane::TCommodityEntry*> list;
    for (korvane::TCommodityEntry* c : CommoditiesOf(exchange))
      if (std::any_of(series.begin(), series.end(), [c](const auto& s) { return s.second->Commodity == c; }))
        list.push_back(c);
    return list;
  }
  int GetOptionExchanges(const char* from, const korvane::TExchangeEntry** out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    // Built anew for each call, so an exchange appears as soon as one of its commodities has a
    // series. Page then continues over the reduced list.
    std::vector<korvane::TExchangeEntry*> withOptions;
    for (korvane::TExchangeEntry* e : Raw(exchanges))
      if (!OptionCommoditiesOf(e->Info.ExchangeNo).empty()) withOptions.push_back(e);
    return Page(withOptions, from, next, out, max, ExchangeCode);
  }
  int GetOptionCommodities(const char* exchange, const char* from, const korvane::TCommodityEntry** out, int max,
                           bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    // An exchange is required, unlike in GetCommodities, where an empty one selects all of them.
    if (!exchange || !*exchange) return 0;
    return Page(OptionCommoditiesOf(exchange), from, next, out, max, CommodityCode);
  }
  // The codes lie in fields of 101 bytes. Recorded as "Subscribe", with one item per code;
  // HubUnsubscribeQuote uses the same form.
  int HubSubscribeQuote(const char* codes, int n) override { return Record(MakeCall("Subscribe", "", Codes(codes, n))); }
  // The spread grid's delete of a definition: recorded (key: the tag),
  // nothing answered.
  int SpreadConfigDel(const char* key, std::int32_t tag) override {
    return Record(MakeCall("SpreadConfigDel", std::to_string(tag),
                           {key ? std::string(key, strnlen(key, 101)) : std::string()}));
  }
  // Recorded with the tag as key and the records' bytes; nothing answered.
  int SpreadConfigAdd(const korvane::TSpreadConfig* rows, int n, std::int32_t tag) override {
    FakeClientLink::PageCall call = MakeCall("SpreadConfigAdd", std::to_string(tag));
    // With null rows or a count of 0 or less, the call is still recorded but has no bytes.
    if (rows != nullptr && n > 0) call.bytes.assign(reinterpret_cast<const char*>(rows), sizeof *rows * std::size_t(n));
    Record(std::move(call));
    return 0;
  }
  int GetSpreadConfigCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return int(spreadConfigs.size());
  }
  // Recorded ("AddLocalSpreadConfig", the record's bytes) and stored in the
  // local list under its key.
  int AddLocalSpreadConfig(const korvane::TSpreadConfig* config) override {
    // A null record answers 0 and is neither stored nor recorded.
    if (config == nullptr) return 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      // A record with the same key is overwritten in place and keeps its position; a new key goes
      // to the end of the list.
      auto at = std::find_if(localSpreadConfigs.begin(), localSpreadConfigs.end(),
                             [&](const korvane::TSpreadConfig& c) {
                               return std::strncmp(c.SpreadKey, config->SpreadKey, sizeof c.SpreadKey) == 0;
                             });
      if (at != localSpreadConfigs.end()) *at = *config;
      else localSpreadConfigs.push_back(*config);
    }
    // The block above has released the lock by now. Record takes the same mutex, which is not
    // recursive, so calling it from inside that block would hang.
    FakeClientLink::PageCall call = MakeCall("AddLocalSpreadConfig");
    call.bytes.assign(reinterpret_cast<const char*>(config), sizeof *config);
    Record(std::move(call));
    return 0;
  }
  int HubUnsubscribeQuote(const char* codes, int n) override { return Record(MakeCall("Unsubscribe", "", Codes(codes, n))); }
  // Splits a buffer of 101-byte fields into texts. A null buffer or a count of 0 gives an empty
  // list.
  static std::vector<std::string> Codes(const char* codes, int n) {
    std::vector<std::string> out;
    for (int i = 0; codes && i < n; ++i) out.emplace_back(codes + 101 * i, strnlen(codes + 101 * i, 101));
    return out;
  }
  // Where the page and subscription requests end up, in the order they were sent. It takes the
  // lock itself, so the caller must not hold it. The 1 it returns is what most of those calls
  // answer.
  int Record(FakeClientLink::PageCall call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(std::move(call));
    return 1;
  }
  // The quote panel's page and the review replay: recorded as page calls,
  // each argument one item.
  int GetDealStat(const void* record122) override {
    // The contract is at the start of the record and the key at byte 101; the remaining bytes are
    // not kept.
    const char* r = static_cast<const char*>(record122);
    return Record(MakeCall("GetDealStat", Field(r + 101, 20), {Field(r, 100)}));
  }
  // The record's name is "View" and not the method's name; its items are the view as a character
  // and the flag as a number.
  int SendQuoteHub5506(std::uint8_t view, const char* key, std::uint8_t flag) override {
    return Record(MakeCall("View", key ? key : "", {std::string(1, char(view)), std::to_string(flag)}));
  }
  int PanelTicks(const char* key, std::uint8_t code) override {
    return Record(MakeCall("PanelTicks", key ? key : "", {std::string(1, char(code))}));
  }
  int StartReview(const char* contract, const char* panel, std::uint8_t mode) override {
    return Record(MakeCall("StartReview", "", {Field(contract, 20), Field(panel, 20), std::to_string(mode)}));
  }
  int StopReview() override { return Record(MakeCall("StopReview")); }
  int PrepareReview(std::uint64_t date) override { return Record(MakeCall("PrepareReview", "", {std::to_string(date)})); }
  // Recorded as "ReviewParams". std::to_string writes a double with six decimals, so the value 1.5
  // has to be expected as "1.500000".
  int SendReview5B06(std::int32_t ms, std::int32_t kind, double value) override {
    return Record(MakeCall("ReviewParams", "", {std::to_string(ms), std::to_string(kind), std::to_string(value)}));
  }
  int StartReplay() override { return Record(MakeCall("StartReplay")); }
  int PauseReview() override { return Record(MakeCall("PauseReview")); }
  // The answer is the 1 that Record returns for any call, not a number of bars.
  int GetReviewBarCount() override { return Record(MakeCall("GetReviewBarCount")); }
  // Recorded as "ReviewSeek", with the position first and the flag second.
  int SendReview5B12(std::uint32_t position, std::uint8_t flag) override {
    return Record(MakeCall("ReviewSeek", "", {std::to_string(position), std::to_string(flag)}));
  }
  int GetReviewStat() override { return Record(MakeCall("GetReviewStat")); }
  // Price, quantity and time become decimal text, while the kind stays a single character.
  int ReviewOrder(double price, std::uint64_t quantity, std::int32_t time, std::uint8_t kind) override {
    return Record(MakeCall("ReviewOrder", "", {std::to_string(price), std::to_string(quantity), std::to_string(time),
                                               std::string(1, char(kind))}));
  }
  int QryCommodityF10(const char* key, void* out4307) override {
    const std::string k = key ? Field(key, 20) : "";
    // Recorded before the lock is taken below, since Record locks the same mutex. The request
    // therefore also appears when there is no text for the commodity.
    Record(MakeCall("QryCommodityF10", k));
    std::lock_guard<std::mutex> guard(lock);
    auto found = f10.find(k);
    if (found == f10.end() || !out4307) return 0;
    // SetCommodityF10 stores exactly 4,307 bytes, so that is what the caller's buffer must hold.
    std::memcpy(out4307, found->second.data(), found->second.size());
    return 1;
  }
  // Reads a text field up to its terminator or its size, whichever comes first. Null gives an
  // empty text.
  static std::string Field(const char* text, std::size_t size) {
    return text ? std::string(text, strnlen(text, size)) : std::string();
  }
  // The trade-table requests of the trade views, recorded whole.
  int RecordTable(const char* op, const void* data, std::size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    // A null record is listed with empty bytes and answered with -1, so the attempt can be seen in
    // TableCalls.
    tableCalls.push_back({op, data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string()});
    return data != nullptr ? 0 : -1;
  }
  // Fails on demand as the order actions do (a table opened before the link
  // reached the server).
  int OpenTable(const void* record32) override { return RecordOrderAction("OpenTable", record32, 32); }
  int QryTable(const korvane::TTableQryReq* query) override { return RecordTable("QryTable", query, 30); }
  int ModifyTable(const void* record32) override { return RecordTable("ModifyTable", record32, 32); }
  // Puts the three arguments into one block: the table name in 21 bytes and then the rows of 105
  // bytes. Two rows give 21 + 2 * 105 = 231 bytes.
  int SetTableConfig(const char* table, std::uint32_t n, const void* rows105) override {
    std::string bytes(table != nullptr ? table : "", table != nullptr ? strnlen(table, 21) : 0);
    // Fills the name up with zeros, so the rows begin at byte 21 whatever the length of the name.
    bytes.resize(21, '\0');
    if (rows105 != nullptr) bytes.append(static_cast<const char*>(rows105), std::size_t(n) * 105);
    RecordTable("SetTableConfig", bytes.data(), bytes.size());
    return 0;
  }
  // The table name's 21 bytes, the path (GBK) with its terminator, the form.
  int ExportTable(const char* table, const char* text, std::uint8_t flag) override {
    if (table == nullptr || text == nullptr) return -1;
    // The result has the name at byte 0, the path at byte 21, a zero behind the path and the form
    // as the last byte. Its length varies with the path.
    std::string bytes(table, strnlen(table, 21));
    bytes.resize(21, '\0');
    bytes.append(text, strnlen(text, 2048));
    bytes.push_back('\0');
    bytes.push_back(char(flag));
    return RecordTable("ExportTable", bytes.data(), bytes.size());
  }
  int DeleteConditionOrders(const void* record) override {
    if (record == nullptr) return -1;
    std::int32_t count = 0;
    // Copied and not read through a cast pointer, because offset 21 is not aligned for a 32-bit
    // number.
    std::memcpy(&count, static_cast<const char*>(record) + 21, 4);
    // The record's length follows from its own count: 21 bytes of name, 4 of count and 4 per id,
    // so three ids make 37. The clamp keeps a negative or very large count from turning into a
    // huge read.
    return RecordTable("DeleteConditionOrders", record, 25 + std::size_t(std::clamp(count, 0, 1000)) * 4);
  }
  // ---- Order lists: the order actions of the trade views, recorded as
  // table calls ("ModifyConditionOrder" 362 bytes, "Req6120" 8, "SendTable4200"
  // 22, "SuspendOrder" / "ResumeOrder" / "CancelOrder" / "CancelExt1" the id's
  // 4 bytes, "InsertExt1" 1009); a scripted failure answers -1 and keeps nothing.
  int RecordOrderAction(const char* op, const void* data, std::size_t size) {
    {
      std::lock_guard<std::mutex> guard(lock);
      // Looked up with find, so an operation that was not told to fail gets no entry.
      auto failing = failedActions.find(op);
      if (failing != failedActions.end() && failing->second > 0) {
        // Counts down with each refused call. After FailOrderActions with a count of 2, the first
        // two calls answer -1 and the third is recorded.
        --failing->second;
        return -1;
      }
    }
    // Reached after the inner block has released the lock, which RecordTable takes again.
    return RecordTable(op, data, size);
  }
  int ModifyConditionOrder(const void* record362) override {
    return RecordOrderAction("ModifyConditionOrder", record362, 362);
  }
  int Req6120(const std::uint64_t* value) override { return RecordOrderAction("Req6120", value, 8); }
  int SendTable4200(const void* record22) override { return RecordOrderAction("SendTable4200", record22, 22); }
  // The id is a parameter, so its address serves as the 4-byte record for the duration of the
  // call; the bytes have the machine's own order.
  int SuspendOrder(std::uint32_t id) override { return RecordOrderAction("SuspendOrder", &id, 4); }
  int ResumeOrder(std::uint32_t id) override { return RecordOrderAction("ResumeOrder", &id, 4); }
  // A cancel is also kept in the order calls ("CancelOrder <id>"), answered
  // with the next request id.
  int CancelOrder(std::uint32_t id, std::uint32_t* requestId) override {
    // Zero stays there when the cancel is refused, so the caller does not get an id for a request
    // that was not sent.
    if (requestId != nullptr) *requestId = 0;
    const int rc = RecordOrderAction("CancelOrder", &id, 4);
    if (rc < 0) return rc;
    std::lock_guard<std::mutex> guard(lock);
    // A cancel that went through appears in two lists: as bytes in the table calls and as text
    // with a decimal id in the order calls. A refused one is in neither.
    orderCalls.push_back("CancelOrder " + std::to_string(id));
    if (requestId != nullptr) *requestId = ++lastQueryId;
    return rc;
  }
  // Recorded like CancelOrder's bytes, but without a text entry, and the request id stays 0.
  int CancelExt1(std::uint32_t id, std::uint32_t* requestId) override {
    if (requestId != nullptr) *requestId = 0;
    return RecordOrderAction("CancelExt1", &id, 4);
  }
  int InsertExt1(const void* record1009, std::uint32_t* requestId) override {
    if (requestId != nullptr) *requestId = 0;
    return RecordOrderAction("InsertExt1", record1009, 1009);
  }
  // The spread position dialog's 617-byte record, a table call "Req6263".
  int Req6263(const void* record617, std::uint32_t* requestId) override {
    if (requestId != nullptr) *requestId = 0;
    return record617 != nullptr ? RecordOrderAction("Req6263", record617, 617) : -1;
  }
  // The strategy order panel's request ("InsertExt2", 267 bytes) and the
  // server-stop switch's record ("Req6580", 165), table calls too.
  int InsertExt2(const void* record267, std::uint32_t* requestId) override {
    if (requestId != nullptr) *requestId = 0;
    // A null record answers 0 here, where Req6263 and Req6580 answer -1. In none of the three is
    // it recorded.
    return record267 != nullptr ? RecordOrderAction("InsertExt2", record267, 267) : 0;
  }
  int Req6580(const void* record165) override {
    return record165 != nullptr ? RecordOrderAction("Req6580", record165, 165) : -1;
  }
  // Strategy orders and the strategy report: "ActionExt2" (47 bytes),
  // "SendTrade304C" (50) and "Req6260" (the id's 4 bytes), each answered
  // with the next request id.
  int RecordWithId(const char* op, const void* data, std::size_t size, std::uint32_t* requestId) {
    // For requests that get an id and may be answered from a hook. A refused request, or one with
    // a null record, returns before an id is used up and without calling the hook.
    if (requestId != nullptr) *requestId = 0;
    const int rc = RecordOrderAction(op, data, size);
    if (rc < 0) return rc;
    std::uint32_t id = 0;
    std::function<void(const std::string&, std::uint32_t)> hook;
    {
      std::lock_guard<std::mutex> guard(lock);
      id = ++lastQueryId;
      hook = queryHook;
    }
    // The hook runs before the caller receives the id, so a test can push the answer while the
    // request call has not returned yet.
    if (hook) hook(op, id);
    if (requestId != nullptr) *requestId = id;
    return rc;
  }
  int ActionExt2(const void* record, std::uint32_t* requestId) override {
    return RecordWithId("ActionExt2", record, 47, requestId);
  }
  int SendTrade304C(const void* record50, std::uint32_t* requestId) override {
    return RecordWithId("SendTrade304C", record50, 50, requestId);
  }
  int Req6260(std::int32_t id, std::uint32_t* requestId) override {
    return RecordWithId("Req6260", &id, 4, requestId);
  }
  // The chart's trade lines: spread orders cancelled, suspended ("6258"),
  // re-priced ("625C") and resumed ("625A"), orders re-priced ("Req6800"),
  // each kept with its record.
  int CancelSpreadOrder(const std::uint32_t* id) override {
    return id ? RecordOrderAction("CancelSpreadOrder", id, 4) : -1;
  }
  int SpreadOrderOp6258(const void* record25) override {
    return record25 ? RecordOrderAction("SpreadOrderOp6258", record25, 25) : -1;
  }
  int SpreadOrderOp625A(const void* record25) override {
    return record25 ? RecordOrderAction("SpreadOrderOp625A", record25, 25) : -1;
  }
  int SpreadOrderOp625C(const void* record16) override {
    return record16 ? RecordOrderAction("SpreadOrderOp625C", record16, 16) : -1;
  }
  int Req6800(const void* record24) override { return record24 ? RecordOrderAction("Req6800", record24, 24) : -1; }
  // (end of order lists)
  // The order windows' requests: kept as table calls with their records
  // ("InsertOrder" 357 bytes, "InsertConditionOrder" 429, "InsertSpreadOrder"
  // 887), failed on demand as the order actions are; a null record sends
  // nothing.
  int InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) override {
    // Null is answered with 0, the same as a request that was sent, but leaves no entry.
    if (order == nullptr) return 0;
    // This goes to the table calls, where OrderRequests finds it. InsertOrderEx uses the separate
    // list that SentOrders returns.
    const int rc = RecordOrderAction("InsertOrder", order, 357);
    // An id is handed out when the request was recorded. After a refusal the caller's variable
    // keeps its old value.
    if (rc == 0 && requestId != nullptr) {
      std::lock_guard<std::mutex> guard(lock);
      *requestId = ++lastRequestId;
    }
    return rc;
  }
  int InsertConditionOrder(const void* record429) override {
    return record429 != nullptr ? RecordOrderAction("InsertConditionOrder", record429, 429) : 0;
  }
  int InsertSpreadOrder(const void* record887) override {
    return record887 != nullptr ? RecordOrderAction("InsertSpreadOrder", record887, 887) : 0;
  }
  // The fast order's check (447 bytes) and its quick operation (u32
  // operation, user 21, contract 101: the 126 bytes of 0x6157).
  int InsertOrderCheck(const void* record447) override {
    return record447 != nullptr ? RecordOrderAction("InsertOrderCheck", record447, 447) : -1;
  }
  int QuickOperation(std::int32_t operation, const char* user, const char* contract) override {
    // Layout: 4 bytes of operation, the user from byte 4 in a field of 21 and the contract from
    // byte 25 in a field of 101. The block starts as zeros, and at most 20 and 100 characters are
    // copied, so both texts are terminated.
    std::string bytes(126, '\0');
    std::memcpy(bytes.data(), &operation, 4);
    if (user != nullptr) std::memcpy(bytes.data() + 4, user, strnlen(user, 20));
    if (contract != nullptr) std::memcpy(bytes.data() + 25, contract, strnlen(contract, 100));
    return RecordOrderAction("QuickOperation", bytes.data(), bytes.size());
  }
  // The price pushes' requests, panel calls: "Req6500 user|sign|contract|
  // hedge", "Req6503", "Req6510 contract", "Req6513", "Req6520 user|sign|
  // contract|direct|hedge", "Req6523".
  int Req6500(const char* user, const char* sign, const char* contract, std::uint8_t hedge) override {
    // The parts are joined by bars and the last one is the byte as a character. A zero byte
    // therefore becomes a zero character inside the text.
    RecordPanel("Req6500 " + Field(user, 21) + "|" + Field(sign, 21) + "|" + Field(contract, 101) + "|" +
                std::string(1, static_cast<char>(hedge)));
    return 0;
  }
  // RecordPanel returns nothing; the comma makes 0 the result of the expression.
  int Req6503() override { return RecordPanel("Req6503"), 0; }
  int Req6510(const char* contract) override { return RecordPanel("Req6510 " + Field(contract, 101)), 0; }
  int Req6513() override { return RecordPanel("Req6513"), 0; }
  int Req6520(const char* user, const char* sign, const char* contract, std::uint8_t direct,
              std::uint8_t hedge) override {
    RecordPanel("Req6520 " + Field(user, 21) + "|" + Field(sign, 21) + "|" + Field(contract, 101) + "|" +
                std::string(1, static_cast<char>(direct)) + "|" + std::string(1, static_cast<char>(hedge)));
    return 0;
  }
  int Req6523() override { return RecordPanel("Req6523"), 0; }
  // The key's record, else its commodity form's (a contract's first three
  // fields), else "Default"'s; 0 and out untouched without any.
  int GetConfigValue(int type, const char* key, void* out) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr) return 0;
    const std::string k = key != nullptr ? key : "";
    std::string commodity = k;
    // Finds the first three bars. Each later search depends on the one before, so that a key with
    // fewer bars leaves c at npos and does not start the search again from the beginning.
    const std::size_t a = k.find('|'), b = a == std::string::npos ? a : k.find('|', a + 1);
    const std::size_t c = b == std::string::npos ? b : k.find('|', b + 1);
    // For the key E|F|C|2501 the third bar is at position 5 and the commodity form is E|F|C. A key
    // with fewer than three bars keeps its full text as both forms.
    if (c != std::string::npos) commodity = k.substr(0, c);
    // From the most specific record to the most general one; the first one found ends the search.
    // The type is part of each lookup, so a default set for one type does not answer for another.
    for (const std::string& tried : {k, commodity, std::string("Default")}) {
      auto found = configValues.find({type, tried});
      if (found == configValues.end()) continue;
      std::memcpy(out, found->second.data(), found->second.size());
      return 1;
    }
    return 0;
  }
  int GetLocalSpreadConfigCount() override {
    std::lock_guard<std::mutex> guard(lock);
    return int(localSpreadConfigs.size());
  }
  // Reads the same list that both AddLocalSpreadConfig methods write. An empty key starts at the
  // beginning, and a named record comes back alone without next or is skipped with it.
  int GetLocalSpreadConfigs(const char* from, korvane::TSpreadConfig* out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    std::size_t i = 0;
    const std::string key = from != nullptr ? from : "";
    if (!key.empty()) {
      while (i < localSpreadConfigs.size() && key != localSpreadConfigs[i].SpreadKey) ++i;
      if (i == localSpreadConfigs.size()) return 0;
      if (next) ++i;
      else return out[0] = localSpreadConfigs[i], 1;
    }
    int n = 0;
    for (; i < localSpreadConfigs.size() && n < max; ++i) out[n++] = localSpreadConfigs[i];
    return n;
  }
  // Sends an order that is recorded with its id for SentOrders. Writes to fail are counted by
  // FailOrderWrites, not by the per-operation counts of the table calls.
  int InsertOrderEx(const void* record437, std::uint32_t* requestId) override {
    std::function<void(std::uint32_t, const std::string&)> hook;
    std::uint32_t id = 0;
    std::string bytes;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (record437 == nullptr) return -1;
      // A refused write uses up one failure but no id, and it is not recorded. A null record was
      // turned away above and uses up neither.
      if (failedWrites > 0) {
        --failedWrites;
        return -1;
      }
      id = ++lastRequestId;
      bytes.assign(static_cast<const char*>(record437), 437);
      orders.push_back({bytes, id});
      hook = orderHook;
    }
    // By now the order is in the list and the lock is free, so the hook can read it back or push
    // its result. It runs before the caller's variable receives the id.
    if (hook) hook(id, bytes);
    if (requestId != nullptr) *requestId = id;
    return 0;
  }
  int Req6530(const char* tag, const char* user, const char* sign, const char* contract, std::uint8_t hedge,
              std::int32_t flags) override {
    // Six parts in a fixed order, with the tag first. The hedge is written as a character, the
    // flags as a decimal number.
    RecordPanel("Req6530 " + Field(tag, 21) + "|" + Field(user, 21) + "|" + Field(sign, 21) + "|" +
                Field(contract, 101) + "|" + std::string(1, static_cast<char>(hedge)) + "|" + std::to_string(flags));
    return 0;
  }
  int Req6533(const char* tag) override {
    RecordPanel("Req6533 " + Field(tag, 21));
    return 0;
  }
  int Req6570() override {
    RecordPanel("Req6570");
    return 0;
  }
  int QryOptionMargin(const char* user, const char* sign, const char* contract, std::uint8_t kind,
                      double value) override {
    char price[32];
    // %g drops zeros at the end, so 1.50 is recorded as "1.5".
    std::snprintf(price, sizeof price, "%g", value);
    RecordPanel("QryOptionMargin " + Field(user, 21) + "|" + Field(sign, 21) + "|" + Field(contract, 101) + "|" +
                std::string(1, static_cast<char>(kind)) + "|" + price);
    return 0;
  }
  int Req6572() override {
    RecordPanel("Req6572");
    return 0;
  }
  // Appends one line to the panel calls, under the lock. The callers build the text beforehand and
  // hold no lock.
  void RecordPanel(std::string line) {
    std::lock_guard<std::mutex> guard(lock);
    panelCalls.push_back(std::move(line));
  }

  // Called with the lock held. The comparison is limited to the size of the key field, and null or
  // an unknown key gives null.
  const korvane::TPlateEntry* Find(const char* key) const {
    if (!key) return nullptr;
    for (const auto& p : plates)
      if (std::strncmp(p->Info.Key, key, sizeof(p->Info.Key)) == 0) return p.get();
    return nullptr;
  }

  // GetPackageInfo: the package record with its code first; 0 while unset.
  int GetPackageInfo(void* out584) override {
    std::lock_guard<std::mutex> guard(lock);
    // One of the three texts is enough for an answer; the other two are then left as zeros.
    if (!out584 || (packageNo.empty() && packageSite.empty() && packageVersion.empty())) return 0;
    auto* out = static_cast<char*>(out584);
    std::memset(out, 0, 584);
    // The three texts go to bytes 0, 62 and 563 of the record. They are cut to 10, 200 and 20
    // characters, and the cleared bytes behind them end the texts.
    std::memcpy(out, packageNo.data(), std::min<std::size_t>(packageNo.size(), 10));
    std::memcpy(out + 62, packageSite.data(), std::min<std::size_t>(packageSite.size(), 200));
    std::memcpy(out + 563, packageVersion.data(), std::min<std::size_t>(packageVersion.size(), 20));
    return 1;
  }
  int GetQuoteServerAddress(korvane::TQuoteAddr* out, bool history) override {
    std::lock_guard<std::mutex> guard(lock);
    // There are two separate entries, one for history and one for live quotes. Until
    // SetQuoteServerAddress has been called for a kind, that kind answers 0.
    const auto it = quoteServers.find(history);
    if (out == nullptr || it == quoteServers.end()) return 0;
    *out = it->second;
    return 1;
  }

  // ---- Ladder and combination quotes ----
  int GetSpreadConfigs(const char* key, korvane::TSpreadConfig* out, int max, bool next) override {
    std::lock_guard<std::mutex> guard(lock);
    if (out == nullptr || max <= 0) return 0;
    std::size_t start = 0;
    if (key != nullptr && *key) {
      auto at = std::find_if(spreadConfigs.begin(), spreadConfigs.end(), [&](const korvane::TSpreadConfig& c) {
        return std::strncmp(c.SpreadKey, key, sizeof c.SpreadKey) == 0;
      });
      if (at == spreadConfigs.end()) return 0;
      // A named key without next gives this one record; with next the list goes on behind it. An
      // unknown key has already answered 0.
      if (!next) return out[0] = *at, 1;
      start = std::size_t(at - spreadConfigs.begin()) + 1;
    }
    int n = 0;
    for (std::size_t i = start; i < spreadConfigs.size() && n < max; ++i) out[n++] = spreadConfigs[i];
    return n;
  }
  // Records the query as text, not as a table call, and gives it an id from the same counter as
  // RecordWithId.
  int QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) override {
    std::uint32_t id = 0;
    std::function<void(const std::string&, std::uint32_t)> hook;
    {
      std::lock_guard<std::mutex> guard(lock);
      orderCalls.push_back("QryOrder " + Field(user, 21) + "|" + Field(sign, 21) + "|" + Field(contract, 101));
      id = ++lastQueryId;
      hook = queryHook;
    }
    // Called without the lock and before the id is handed over, as in RecordWithId.
    if (hook) hook("QryOrder", id);
    if (requestId != nullptr) *requestId = id;
    return 0;
  }
  int PriceAlertAdd(const void* alert351) override { return Alert("PriceAlertAdd", alert351, 351); }
  // The key is recorded without its terminator and with at most 101 characters.
  int PriceAlertDel(const char* key) override { return Alert("PriceAlertDel", key, key ? strnlen(key, 101) : 0); }
  int PriceAlertQry() override { return Alert("PriceAlertQry", nullptr, 0); }
  int QryAlertMessages() override { return Alert("QryAlertMessages", nullptr, 0); }
  // Takes a wide text and records it as UTF-8, so tests compare plain bytes. A null key is
  // recorded as an empty text.
  int DeleteAlertMessages(const wchar_t* key) override {
    std::string utf8;
    for (const wchar_t* p = key; p && *p; ++p) {
      const std::uint32_t c = std::uint32_t(*p);
      // Each character becomes one to four bytes by its size. The code point 0xE9 gives 0xC0 | 3 =
      // 0xC3 and 0x80 | 0x29 = 0xA9; 0x20AC takes three bytes, E2 82 AC.
      if (c < 0x80) utf8 += char(c);
      else if (c < 0x800) utf8 += char(0xC0 | (c >> 6)), utf8 += char(0x80 | (c & 0x3F));
      else if (c < 0x10000) utf8 += char(0xE0 | (c >> 12)), utf8 += char(0x80 | ((c >> 6) & 0x3F)), utf8 += char(0x80 | (c & 0x3F));
      else utf8 += char(0xF0 | (c >> 18)), utf8 += char(0x80 | ((c >> 12) & 0x3F)), utf8 += char(0x80 | ((c >> 6) & 0x3F)), utf8 += char(0x80 | (c & 0x3F));
    }
    return Alert("DeleteAlertMessages", utf8.data(), utf8.size());
  }
  int SendPriceAlert5A20(const char* key) override {
    return Alert("SendPriceAlert5A20", key, key ? strnlen(key, 101) : 0);
  }
  // The radar's records as they cross the pipe: the batch whole (user, key,
  // then the 50 code fields), the 195-byte conditions, the 42-byte stop.
  int SendPriceAlert5A15(const char* user, const char* key, const void* data5050) override {
    // The size is 21 + 21 + 5050 = 5092 bytes, with the data from byte 42. Null arguments leave
    // their part as zeros, so the record has the same length in any case.
    std::string batch(5092, '\0');
    if (user) std::memcpy(&batch[0], user, strnlen(user, 20));
    if (key) std::memcpy(&batch[21], key, strnlen(key, 20));
    if (data5050) std::memcpy(&batch[42], data5050, 5050);
    return Alert("SendPriceAlert5A15", batch.data(), batch.size());
  }
  int SendPriceAlert5A17(const void* record195) override { return Alert("SendPriceAlert5A17", record195, 195); }
  int SendPriceAlert5A19(const char* user, const char* key) override {
    // Two fields of 21 bytes. At most 20 characters are copied into each, so the byte behind a
    // long text stays zero.
    std::string stop(42, '\0');
    if (user) std::memcpy(&stop[0], user, strnlen(user, 20));
    if (key) std::memcpy(&stop[21], key, strnlen(key, 20));
    return Alert("SendPriceAlert5A19", stop.data(), stop.size());
  }
  // Common recorder of the price alert requests. Requests without data are listed with empty
  // bytes, and the answer is 0 in every case.
  int Alert(const char* name, const void* bytes, std::size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    alertCalls.push_back({name, bytes ? std::string(static_cast<const char*>(bytes), size) : std::string()});
    return 0;
  }
  std::vector<FakeClientLink::AlertCall> alertCalls;
  std::vector<korvane::TSpreadConfig> spreadConfigs;
  std::vector<std::string> orderCalls;
  // Increased before use, so the first id is 100. It counts separately from lastRequestId, whose
  // first id is 1.
  std::uint32_t lastQueryId = 99;

  std::recursive_mutex quotePush;  // held while category 2 is called
  std::recursive_mutex tradePush;  // held while PushTrade calls category 1
  std::recursive_mutex commonUIPush;  // held while PushCommonUI calls category 7
  std::map<std::string, std::unique_ptr<korvane::TBankAccountData>> bankAccounts;
  // The lists and the counter declared above, apart from the three push mutexes, are read and
  // written under this lock as well. It is not recursive: a method that holds it must not call one
  // that locks, such as Record, RecordTable or Registered.
  mutable std::mutex lock;  // guards everything below but allExchange
  // How many of the next InsertOrderEx calls are refused; each refusal lowers it by one.
  int failedWrites = 0;
  std::function<void(std::uint32_t, const std::string&)> orderHook;
  std::function<void(const std::string&, std::uint32_t)> queryHook;
  std::function<void(int)> registerHook;
  std::vector<std::string> panelCalls;
  // Reference data in the order added.
  std::vector<std::unique_ptr<korvane::TExchangeEntry>> exchanges;
  std::vector<std::unique_ptr<korvane::TCommodityEntry>> commodities;
  std::vector<std::unique_ptr<korvane::TContractEntry>> contracts;
  // Owns contracts that are no longer listed, so pointers to them in spread legs, strikes and
  // callers stay valid.
  std::vector<std::unique_ptr<korvane::TContractEntry>> droppedContracts;  // DropContract
  std::vector<std::unique_ptr<korvane::TSpreadDefEntry>> spreads;
  std::map<std::string, char> spreadKinds;  // SetSpreadKind
  std::map<std::string, std::unique_ptr<korvane::TSeriesEntry>> series;
  std::vector<FakeClientLink::OptionCall> optionCalls;
  std::function<int(const FakeClientLink::OptionCall&, korvane::OptionPriceResult*)> priceScript;
  std::function<int(const FakeClientLink::OptionCall&, double*)> impliedScript;
  std::map<std::string, std::string> virtuals;  // virtual key -> contract code
  std::map<std::string, std::string> codeInfo;  // number -> display code
  // Commodity key to the number that GetCommodityTypeMask answers.
  std::map<std::string, int> flags;
  std::set<std::string> outside;
  std::map<std::string, std::map<std::string, std::set<std::string>>> groups;  // sign -> exchange -> commodities
  std::atomic<bool> allExchange{false};
  // The page, subscription and review calls in the order sent, and the removals of quote sinks.
  std::vector<FakeClientLink::PageCall> calls;
  std::map<std::string, std::vector<korvane::TTimeSegment>> sessions;
  std::map<std::string, int> tradingMinutes;
  std::function<int(const std::string&, char, std::uint32_t, std::uint64_t, std::uint64_t, bool)> countBarsScript;
  std::function<std::uint64_t(const std::string&, char, std::uint32_t, std::uint64_t, std::uint32_t*, bool)>
      offsetBarsScript;
  std::function<std::uint64_t(const std::string&, std::uint64_t)> tradingDayScript;
  // Every copy published per account; the last one is current.
  std::map<std::string, std::vector<std::unique_ptr<korvane::TUserRecord>>> users;
  std::vector<std::string> commonUiBlocks;
  std::function<void(const std::string&)> commonUiHook;
  // Owns every login copy that was set or published. Nothing is removed, as user records and
  // callers hold pointers into it.
  std::vector<std::unique_ptr<korvane::TLoginInfo>> logins;
  std::map<std::string, const korvane::TLoginInfo*> current;  // the last copy per user and sign
  std::vector<korvane::TCompanyInfo> companies;
  std::vector<korvane::TConfigSwitch> switches;
  std::vector<korvane::TSiteInfo> addresses;
  std::vector<FakeClientLink::TradeCall> tradeCalls;
  std::uint32_t rights = 0;
  int mode = 0;
  std::string packageNo, packageSite, packageVersion;
  std::map<bool, korvane::TQuoteAddr> quoteServers;
  std::map<std::uint8_t, std::vector<std::uint8_t>> blocks;
  std::vector<std::string> mainCommodities;
  std::vector<FakeClientLink::MainCommoditySet> mainCommoditySets;
  // List type to the record size and the rows.
  std::map<std::uint8_t, std::pair<std::size_t, std::vector<std::string>>> lists;
  // Funds and settings pages: currencies by login sign.
  std::map<std::string, std::vector<std::string>> currencies;
  std::vector<FakeClientLink::ConfigCall> configCalls;
  std::vector<FakeClientLink::TableCall> tableCalls;
  std::map<std::string, int> failedActions;  // order lists: writes to fail, by op
  std::map<std::pair<int, std::string>, std::string> configValues;  // GetConfigValue by type and key
  std::vector<korvane::TSpreadConfig> localSpreadConfigs;
  int configResult = 0;
  std::uint32_t lastRequestId = 0;
  std::vector<FakeClientLink::SentOrder> orders;
  // Category to its sinks in the order of registration. The pointers are not owned, and each was
  // stored as the interface type that the pushes of its category cast back to.
  std::map<int, std::vector<void*>> spis;
  std::vector<std::unique_ptr<korvane::TPlateEntry>> plates;
  // Contract code to the pair of display name and short code.
  std::map<std::string, std::pair<std::string, std::string>> texts;
  std::map<std::string, std::string> codeNames;  // GetContractNames
  std::map<std::string, std::vector<std::uint8_t>> f10;  // commodity key -> 4307 bytes
};

// Replaces the record of this commodity. The pointer must cover 4,307 bytes, which are copied.
void FakeClientLink::SetCommodityF10(const std::string& key, const void* record4307) {
  std::lock_guard<std::mutex> guard(api_->lock);
  const auto* bytes = static_cast<const std::uint8_t*>(record4307);
  api_->f10[key].assign(bytes, bytes + 4307);
}

// Calls fn for each quote sink while quotePush is held, so UnregisterSpi on another thread waits
// until the round is over. Returns after the last callback.
void FakeClientLink::PushQuote(const std::function<void(korvane::IQuoteDataCenterSpi*)>& fn) {
  PushFromThread([this, fn] {
    std::lock_guard<std::recursive_mutex> pushing(api_->quotePush);
    std::vector<void*> list;
    {
      std::lock_guard<std::mutex> guard(api_->lock);
      // A copy, so the data lock is free during the callbacks. They can query the fake, and a
      // registration or removal from inside one does not disturb the loop.
      list = api_->spis[korvane::kSpiQuoteDataCenter];
    }
    for (void* spi : list) fn(static_cast<korvane::IQuoteDataCenterSpi*>(spi));
  });
}

// As PushQuote but without a push mutex: an UnregisterSpi for this category does not wait for a
// round under way.
void FakeClientLink::PushEvent(const std::function<void(korvane::IClientEventSpi*)>& fn) {
  PushFromThread([this, fn] {
    std::vector<void*> list;
    {
      std::lock_guard<std::mutex> guard(api_->lock);
      list = api_->spis[korvane::kSpiClientEvent];
    }
    for (void* spi : list) fn(static_cast<korvane::IClientEventSpi*>(spi));
  });
}

void FakeClientLink::SetContractTexts(const std::string& code, const std::string& name, const std::string& shortCode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->texts[code] = {name, shortCode};
}

void FakeClientLink::SetCodeName(const std::string& code, const std::string& gbkName) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->codeNames[code] = gbkName;
}

// The interface object exists from the start, so Api() can be called at once and returns the same
// pointer each time.
FakeClientLink::FakeClientLink() : api_(std::make_unique<Api_>()) {}
// Defined here because the unique_ptr must see the complete Api_ to delete it, and Api_ is defined
// in this file.
FakeClientLink::~FakeClientLink() = default;

// The pointer is lent: it ends with this FakeClientLink, and the caller must not delete it.
korvane::IClientLink* FakeClientLink::Api() { return api_.get(); }

void FakeClientLink::AddPlate(const std::string& key, const std::string& name, const std::string& parent) {
  auto entry = std::make_unique<korvane::TPlateEntry>();
  // With the record zeroed, copies of one byte less than a field's size are terminated in every
  // case. The same pattern is used for the other fixed-size text fields below.
  std::memset(&entry->Info, 0, sizeof(entry->Info));
  std::strncpy(entry->Info.Key, key.c_str(), sizeof(entry->Info.Key) - 1);
  std::strncpy(entry->Info.Name, name.c_str(), sizeof(entry->Info.Name) - 1);
  std::strncpy(entry->Info.ParentKey, parent.c_str(), sizeof(entry->Info.ParentKey) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->plates.push_back(std::move(entry));
}

// The plate must have been added before. Without a plate of that key the item is dropped when the
// method returns.
void FakeClientLink::AddPlateItem(const std::string& plateKey, char kind, const std::string& code) {
  auto item = std::make_unique<korvane::TPlateContract>();
  std::memset(item.get(), 0, sizeof(*item));
  std::strncpy(item->PlateKey, plateKey.c_str(), sizeof(item->PlateKey) - 1);
  item->Kind = kind;
  std::strncpy(item->Code, code.c_str(), sizeof(item->Code) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  for (auto& p : api_->plates)
    if (plateKey == p->Info.Key) p->Contracts.push_back(std::move(item));
}

// ---- Reference data ----
// Callers hold api_->lock.

namespace {
// The type letter of a commodity key (EXCH|T|COMM).
char TypeOfKey(const std::string& key) {
  const std::size_t bar = key.find('|');
  // For EXCH|F|COMM this is F. A key without a bar, or with nothing behind it, gives 0.
  return bar != std::string::npos && bar + 1 < key.size() ? key[bar + 1] : 0;
}
}  // namespace

// Finds the exchange or creates it with an empty name, so it does not return null. AddExchange can
// fill in the name later.
korvane::TExchangeEntry* FakeClientLink::ExchangeLocked(const std::string& code) {
  for (const auto& e : api_->exchanges)
    if (code == e->Info.ExchangeNo) return e.get();
  auto e = std::make_unique<korvane::TExchangeEntry>();
  std::memset(&e->Info, 0, sizeof(e->Info));
  std::strncpy(e->Info.ExchangeNo, code.c_str(), sizeof(e->Info.ExchangeNo) - 1);
  api_->exchanges.push_back(std::move(e));
  return api_->exchanges.back().get();
}

// A plain lookup that returns null for an unknown key; PutCommodityLocked is the one that creates.
korvane::TCommodityEntry* FakeClientLink::CommodityLocked(const std::string& key) {
  for (const auto& c : api_->commodities)
    if (key == c->Core.CommodityNo) return c.get();
  return nullptr;
}

// Creates the commodity or changes the existing entry in place. The address stays the same, so
// contracts and series that point to it see the new values.
korvane::TCommodityEntry* FakeClientLink::PutCommodityLocked(const std::string& key, char type, const std::string& name,
                                                              std::uint8_t precision, const std::string& related) {
  korvane::TCommodityEntry* c = CommodityLocked(key);
  if (!c) {
    auto made = std::make_unique<korvane::TCommodityEntry>();
    std::memset(made.get(), 0, sizeof(*made));
    api_->commodities.push_back(std::move(made));
    c = api_->commodities.back().get();
  }
  // The exchange is the part before the first bar and is created when it is missing, so a
  // commodity can be added without an AddExchange.
  c->Exchange = ExchangeLocked(key.substr(0, key.find('|')));
  std::memset(c->Core.CommodityNo, 0, sizeof(c->Core.CommodityNo));
  std::strncpy(c->Core.CommodityNo, key.c_str(), sizeof(c->Core.CommodityNo) - 1);
  c->Core.CommodityType = type;
  std::memset(c->Core.Name, 0, sizeof(c->Core.Name));
  std::strncpy(c->Core.Name, name.c_str(), sizeof(c->Core.Name) - 1);
  c->Core.Precision = precision;
  // The related commodity has to be there already, otherwise the pointer becomes null. An empty
  // argument leaves an earlier relation as it was.
  if (!related.empty()) c->Related[0] = CommodityLocked(related);
  return c;
}

void FakeClientLink::AddExchange(const std::string& code, const std::string& name) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // The exchange may exist already because a commodity named it; then only its name changes.
  korvane::TExchangeEntry* e = ExchangeLocked(code);
  std::memset(e->Info.ExchangeName, 0, sizeof(e->Info.ExchangeName));
  std::strncpy(e->Info.ExchangeName, name.c_str(), sizeof(e->Info.ExchangeName) - 1);
}

void FakeClientLink::AddCommodity(const std::string& code, char type, const std::string& name,
                                  const std::string& firstLeg) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // Sets the precision to 0, also for a commodity that had another one. SetCommodityTerms can set
  // it afterwards.
  PutCommodityLocked(code, type, name, 0, firstLeg);
}

const korvane::TCommodityEntry* FakeClientLink::AddCommodity(const std::string& key, const std::string& gbkName,
                                                            std::uint8_t precision, const std::string& related) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // The type comes from the letter in the key, in contrast to the overload that is given one.
  return PutCommodityLocked(key, TypeOfKey(key), gbkName, precision, related);
}

// Returns the entry of this code and creates it when needed, so repeating the call gives the same
// pointer. It takes the lock itself and must be called without it.
const korvane::TContractEntry* FakeClientLink::AddContract(const std::string& code) {
  // Finds the third bar: in E|F|C|2501 it is at position 5, which makes E|F|C the commodity.
  const std::size_t third = code.find('|', code.find('|', code.find('|') + 1) + 1);
  const std::string commodity = code.substr(0, third);
  std::lock_guard<std::mutex> guard(api_->lock);
  korvane::TCommodityEntry* comm = CommodityLocked(commodity);
  // A commodity created on the way gets its key as its name and a precision of 0.
  if (!comm) comm = PutCommodityLocked(commodity, TypeOfKey(commodity), commodity, 0, "");
  for (const auto& c : api_->contracts)
    if (code == c->ContractNo) return c.get();
  auto c = std::make_unique<korvane::TContractEntry>();
  std::memset(c.get(), 0, sizeof(*c));
  std::strncpy(c->ContractNo, code.c_str(), sizeof(c->ContractNo) - 1);
  c->Commodity = comm;
  api_->contracts.push_back(std::move(c));
  return api_->contracts.back().get();
}

// Stores the contract under the key that GetMainContract builds: E|F|C becomes E|Z|C|MAIN. The
// contract need not be listed yet, since the code is resolved when it is read.
void FakeClientLink::SetMainContract(const std::string& commodity, const std::string& contract) {
  const std::size_t a = commodity.find('|'), b = commodity.find('|', a + 1);
  SetVirtual(commodity.substr(0, a) + "|Z|" + commodity.substr(b + 1) + "|MAIN", contract);
}

void FakeClientLink::SetVirtual(const std::string& virtualKey, const std::string& realCode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->virtuals[virtualKey] = realCode;
}

void FakeClientLink::SetCoverMode(const std::string& commodity, char mode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // An unknown commodity is skipped without a sign, so it has to be added before.
  if (korvane::TCommodityEntry* c = CommodityLocked(commodity)) c->Core.CoverMode = mode;
}

void FakeClientLink::SetCommodityFlags(const std::string& commodity, int flags) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->flags[commodity] = flags;
}

// Shares the set of SetOutsideQuoteRights, so the link answers the same for both.
void FakeClientLink::SetSimulated(const std::string& commodity) { SetOutsideQuoteRights(commodity); }

void FakeClientLink::SetOutsideQuoteRights(const std::string& commodityKey) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->outside.insert(commodityKey);
}

// Adds a definition that has a code and no legs. Name and terms can follow through SetSpreadName
// and SetSpreadTerms.
void FakeClientLink::AddSpreadDef(const std::string& code) {
  auto s = std::make_unique<korvane::TSpreadDefEntry>();
  std::memset(s.get(), 0, sizeof(*s));
  std::strncpy(s->Code, code.c_str(), sizeof(s->Code) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->spreads.push_back(std::move(s));
}

void FakeClientLink::SetAllExchange(bool all) { api_->allExchange = all; }

// Creates the series or resets an existing one. Its commodity is created when it is missing, and
// the returned pointer stays the same when the call is repeated.
const korvane::TSeriesEntry* FakeClientLink::AddSeries(const std::string& seriesKey, const std::string& commodityKey) {
  std::lock_guard<std::mutex> guard(api_->lock);
  korvane::TCommodityEntry* comm = CommodityLocked(commodityKey);
  if (!comm) comm = PutCommodityLocked(commodityKey, TypeOfKey(commodityKey), commodityKey, 0, "");
  auto& slot = api_->series[seriesKey];
  if (!slot) slot = std::make_unique<korvane::TSeriesEntry>();
  slot->Commodity = comm;
  // Cleared on a repeated call as well, so SetSeriesTerms has to come after this one. Strikes that
  // were added before are kept.
  slot->Underlying = nullptr;
  std::memset(slot->SeriesNo, 0, sizeof(slot->SeriesNo));
  std::strncpy(slot->SeriesNo, seriesKey.c_str(), sizeof(slot->SeriesNo) - 1);
  return slot.get();
}


// Sets the list without a record, so MainCommoditySets shows only what came through the interface.
void FakeClientLink::SetMainCommodityList(const std::vector<std::string>& codes) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->mainCommodities = codes;
}

std::vector<FakeClientLink::MainCommoditySet> FakeClientLink::MainCommoditySets() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->mainCommoditySets;
}

// Returns a copy taken under the lock, so the pushes can go through it without holding that lock.
// An unknown category gives an empty list.
std::vector<void*> FakeClientLink::Registered(int category) const {
  std::lock_guard<std::mutex> guard(api_->lock);
  auto found = api_->spis.find(category);
  return found == api_->spis.end() ? std::vector<void*>() : found->second;
}

// Runs fn on a thread of its own, so callbacks arrive on another thread than the caller's. The
// join makes the push synchronous and keeps locals captured by reference alive. The caller must
// not hold a mutex that a callback needs, and an exception that leaves fn ends the process.
void FakeClientLink::PushFromThread(const std::function<void()>& fn) {
  std::thread pusher(fn);
  pusher.join();
}

void FakeClientLink::PushState(std::uint8_t state) {
  // The sinks are read before the thread starts, so one that is registered by a callback is first
  // called at the next push.
  const std::vector<void*> sinks = Registered(korvane::kSpiClientEvent);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientEventSpi*>(s)->OnStateChange(state);
  });
}

void FakeClientLink::PushNotify(std::uint8_t kind) {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientEvent);
  PushFromThread([&] {
    // The second argument is null, so a sink gets the kind and no data with it.
    for (void* s : sinks) static_cast<korvane::IClientEventSpi*>(s)->OnNotify(kind, nullptr);
  });
}

std::vector<FakeClientLink::PageCall> FakeClientLink::PageCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->calls;
}

// Stores the sessions and the minute count side by side; neither is checked against the other.
void FakeClientLink::SetSessions(const std::string& commodity, const std::vector<korvane::TTimeSegment>& points,
                                 int tradingMinutes) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->sessions[commodity] = points;
  api_->tradingMinutes[commodity] = tradingMinutes;
}

void FakeClientLink::SetCountBars(
    std::function<int(const std::string&, char, std::uint32_t, std::uint64_t, std::uint64_t, bool)> script) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->countBarsScript = std::move(script);
}

void FakeClientLink::SetOffsetBars(
    std::function<std::uint64_t(const std::string&, char, std::uint32_t, std::uint64_t, std::uint32_t*, bool)> script) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->offsetBarsScript = std::move(script);
}

void FakeClientLink::SetTradingDay(std::function<std::uint64_t(const std::string&, std::uint64_t)> script) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->tradingDayScript = std::move(script);
}

void FakeClientLink::ClearPageCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->calls.clear();
}

void FakeClientLink::PushGridCells(const std::string& key, const void* cells, std::uint32_t count, bool redraw) {
  PushFromThread([&] {
    std::lock_guard<std::recursive_mutex> pushing(api_->quotePush);
    // Read after quotePush is held. A sink whose removal has finished is then no longer in the
    // list, and a removal that starts now waits for the end of the loop.
    for (void* s : Registered(korvane::kSpiQuoteDataCenter))
      static_cast<korvane::IQuoteDataCenterSpi*>(s)->OnGridCells(key.c_str(), cells, count, redraw);
  });
}

// The rows are passed on as a pointer and count, not copied, so they need to live until this
// method returns.
void FakeClientLink::PushGridRows(const std::string& key, const void* rows, std::uint32_t count) {
  PushFromThread([&] {
    std::lock_guard<std::recursive_mutex> pushing(api_->quotePush);
    for (void* s : Registered(korvane::kSpiQuoteDataCenter))
      static_cast<korvane::IQuoteDataCenterSpi*>(s)->OnGridRows(key.c_str(), rows, count);
  });
}

void FakeClientLink::PushSpreadConfig(const void* data, std::uint8_t kind, std::uint32_t error) {
  const std::vector<void*> sinks = Registered(korvane::kSpiConfig);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnSpreadConfigResult(data, kind, error);
  });
}

void FakeClientLink::RemoveSpreadDef(const std::string& code) {
  std::lock_guard<std::mutex> guard(api_->lock);
  auto& spreads = api_->spreads;
  // Destroys the definition. Answers that GetSpreadDefs gave earlier are copies and are not
  // affected.
  spreads.erase(std::remove_if(spreads.begin(), spreads.end(), [&](const auto& s) { return code == s->Code; }),
                spreads.end());
}

// Changes definitions that exist already; an unknown code changes nothing.
void FakeClientLink::SetSpreadName(const std::string& code, const std::string& gbkName, std::uint8_t precision) {
  std::lock_guard<std::mutex> guard(api_->lock);
  for (auto& s : api_->spreads) {
    if (code != s->Code) continue;
    std::memset(s->Name, 0, sizeof(s->Name));
    std::strncpy(s->Name, gbkName.c_str(), sizeof(s->Name) - 1);
    s->Precision = precision;
  }
}

void FakeClientLink::SetSpreadTerms(const std::string& code, const std::string& legDirects, std::uint64_t legQty,
                                    std::uint16_t denominator, double numerator, double tick) {
  std::lock_guard<std::mutex> guard(api_->lock);
  for (auto& s : api_->spreads) {
    if (code != s->Code) continue;
    for (std::size_t i = 0; i < 4; ++i) {
      // One letter per leg: with "BS" and a quantity of 1 the directions become B, S, 0, 0 and the
      // quantities 1, 1, 0, 0. The number of legs in the definition is not changed.
      s->LegDirect[i] = i < legDirects.size() ? legDirects[i] : '\0';
      s->LegQty[i] = i < legDirects.size() ? legQty : 0;
    }
    s->PriceDenominator = denominator;
    s->PriceNumerator = numerator;
    s->PriceTick = tick;
  }
}

void FakeClientLink::PushConfigBlock(std::uint8_t type, const void* block) {
  const std::vector<void*> sinks = Registered(korvane::kSpiConfig);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnConfigBlock(type, block);
  });
}

void FakeClientLink::SetCodeInfo(const std::string& code, const std::string& shown) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->codeInfo[code] = shown;
}

void FakeClientLink::SetUser(const std::string& user, const std::string& sign, bool loggedIn) {
  korvane::TLoginInfo login;
  std::memset(&login, 0, sizeof login);
  // The same byte that GetUserRecord tests. The rest of the login is zero until SetUserLogin
  // writes the user and sign.
  reinterpret_cast<std::uint8_t*>(&login)[202] = loggedIn ? 1 : 0;  // the logged-in flag
  SetUserLogin(user, sign, login);
}

// Publishes a new login together with a new user record. User and sign in the given login are
// overwritten by the arguments, so the record and its key agree.
void FakeClientLink::SetUserLogin(const std::string& user, const std::string& sign, const korvane::TLoginInfo& given) {
  auto login = std::make_unique<korvane::TLoginInfo>(given);
  std::memset(login->UserNo, 0, sizeof login->UserNo);
  std::memset(login->Sign, 0, sizeof login->Sign);
  std::strncpy(login->UserNo, user.c_str(), sizeof(login->UserNo) - 1);
  std::strncpy(login->Sign, sign.c_str(), sizeof(login->Sign) - 1);
  auto record = std::make_unique<korvane::TUserRecord>();
  std::memset(record.get(), 0, sizeof(*record));
  std::strncpy(record->User, user.c_str(), sizeof(record->User) - 1);
  std::strncpy(record->Sign, sign.c_str(), sizeof(record->Sign) - 1);
  std::strncpy(record->Name, user.c_str(), sizeof(record->Name) - 1);
  // The record points to this login copy for good; a later PublishLogin does not redirect it.
  record->Login = login.get();
  std::lock_guard<std::mutex> guard(api_->lock);
  // The raw pointer is taken before the move. Moving a unique_ptr leaves the object where it is,
  // so this pointer and the one in the record stay valid.
  api_->current[Api_::UserKey(user, sign)] = login.get();
  api_->logins.push_back(std::move(login));
  // Added behind the older copies and not in their place, so pointers from earlier GetUsers calls
  // remain usable while new calls get this one.
  api_->users[Api_::UserKey(user, sign)].push_back(std::move(record));
}

void FakeClientLink::SetPackageNo(const std::string& gbk) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->packageNo = gbk;
}

void FakeClientLink::SetPackageSite(const std::string& site) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->packageSite = site;
}

void FakeClientLink::SetPackageVersion(const std::string& version) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->packageVersion = version;
}

void FakeClientLink::SetQuoteServerAddress(bool history, const korvane::TQuoteAddr& address) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->quoteServers[history] = address;
}

void FakeClientLink::SetMode(int mode) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->mode = mode;
}

void FakeClientLink::SetFunctionRights(std::uint32_t rights) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->rights = rights;
}

void FakeClientLink::SetConfigBlock(std::uint8_t type, const void* block, std::size_t size) {
  std::lock_guard<std::mutex> guard(api_->lock);
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  api_->blocks[type].assign(bytes, bytes + size);
}

// The record size sets the distance between rows in GetConfigList. The rows given here may be
// shorter and are filled up when they are read.
void FakeClientLink::SetConfigList(std::uint8_t type, std::size_t recordSize, const std::vector<std::string>& records) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->lists[type] = {recordSize, records};
}

// Sends the type without the rows. A sink fetches them with GetConfigList, so SetConfigList has to
// be called first for it to see new content.
void FakeClientLink::PushConfigList(std::uint8_t type) {
  const std::vector<void*> sinks = Registered(korvane::kSpiConfig);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IConfigSpi*>(s)->OnConfigList(type);
  });
}

void FakeClientLink::SetTradeCurrencies(const std::string& sign, const std::vector<std::string>& currencies) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->currencies[sign] = currencies;
}

// Takes the contract out of the lists, counts and lookups but keeps its entry, so pointers held
// elsewhere do not dangle. Adding the code again makes a new entry with another address.
void FakeClientLink::DropContract(const std::string& code) {
  std::lock_guard<std::mutex> guard(api_->lock);
  auto& list = api_->contracts;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (code != (*it)->ContractNo) continue;
    api_->droppedContracts.push_back(std::move(*it));
    list.erase(it);
    // Leaves the loop at once, since the erase has made the iterator invalid.
    return;
  }
}

// Adds a contract whose commodity should have a given type. The commodity is the part before the
// last bar, and the type takes effect only when that commodity does not exist yet.
void FakeClientLink::AddContract(const std::string& code, char commodityType) {
  {
    const std::string key = code.substr(0, code.rfind('|'));
    std::lock_guard<std::mutex> guard(api_->lock);
    if (!CommodityLocked(key)) PutCommodityLocked(key, commodityType, "", 0, "");
  }
  // Called after the block has released the lock, because AddContract locks it again.
  AddContract(code);
}

void FakeClientLink::AddSpreadDef(const std::string& code, const std::string& leg1, const std::string& leg2,
                                  const std::string& formula) {
  auto def = std::make_unique<korvane::TSpreadDefEntry>();
  std::memset(def.get(), 0, sizeof(*def));
  std::strncpy(def->Code, code.c_str(), sizeof(def->Code) - 1);
  std::strncpy(def->Formula, formula.c_str(), sizeof(def->Formula) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  // The legs are looked up once, at this point, so their contracts must have been added before. A
  // leg that is not found stays null while the leg count is 2.
  for (const auto& c : api_->contracts) {
    if (leg1 == c->ContractNo) def->Legs[0] = c.get();
    if (leg2 == c->ContractNo) def->Legs[1] = c.get();
  }
  def->LegCount = 2;
  auto& spreads = api_->spreads;
  // An existing definition with this code is removed first; the new one goes to the end of the
  // list, so its place in the paging order can change.
  spreads.erase(std::remove_if(spreads.begin(), spreads.end(), [&](const auto& s) { return code == s->Code; }),
                spreads.end());
  spreads.push_back(std::move(def));
}

// Adds a definition with two to four legs and answers whether it was accepted. On false the list
// is unchanged, and an older definition with the same code stays in place.
bool FakeClientLink::AddSpreadDef(const std::string& code, const std::vector<SpreadLeg>& legs, char coverMode,
                                  double tick, std::uint16_t denominator, const std::string& formula) {
  if (legs.size() < 2 || legs.size() > 4) return false;
  auto def = std::make_unique<korvane::TSpreadDefEntry>();
  std::memset(def.get(), 0, sizeof(*def));
  std::strncpy(def->Code, code.c_str(), sizeof(def->Code) - 1);
  std::strncpy(def->Formula, formula.c_str(), sizeof(def->Formula) - 1);
  std::lock_guard<std::mutex> guard(api_->lock);
  for (std::size_t i = 0; i < legs.size(); ++i) {
    for (const auto& c : api_->contracts)
      if (legs[i].contract == c->ContractNo) def->Legs[i] = c.get();
    // Checked leg by leg before the old definition is removed below. Returning here destroys the
    // unfinished one.
    if (def->Legs[i] == nullptr) return false;
    def->LegDirect[i] = legs[i].direct;
    def->LegQty[i] = legs[i].ratio;
  }
  def->LegCount = legs.size();
  // The cover mode argument is stored in the definition's TradeMode field.
  def->TradeMode = coverMode;
  def->PriceTick = tick;
  def->PriceDenominator = denominator;
  auto& spreads = api_->spreads;
  spreads.erase(std::remove_if(spreads.begin(), spreads.end(), [&](const auto& s) { return code == s->Code; }),
                spreads.end());
  spreads.push_back(std::move(def));
  return true;
}

std::vector<std::string> FakeClientLink::CommonUIBlocks() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->commonUiBlocks;
}

void FakeClientLink::OnCommonUI(std::function<void(const std::string& block)> hook) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->commonUiHook = std::move(hook);
}

std::vector<FakeClientLink::SentOrder> FakeClientLink::SentOrders() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->orders;
}

// The record's bytes are handed back whole by GetConfigValue, so their number must fit the buffer
// of whoever reads this type. The key "Default" serves keys that have no record of their own.
void FakeClientLink::SetConfigValue(int type, const std::string& key, const std::string& record) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->configValues[{type, key}] = record;
}

void FakeClientLink::SetSpreadKind(const std::string& code, char kind) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->spreadKinds[code] = kind;
}

// Fills the local list directly: it appends without comparing keys and leaves no page call, unlike
// the interface method of the same name.
void FakeClientLink::AddLocalSpreadConfig(const korvane::TSpreadConfig& config) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->localSpreadConfigs.push_back(config);
}

// Filters a copy of the table calls by operation and returns the bytes in the order sent.
std::vector<std::string> FakeClientLink::OrderRequests(const std::string& op) const {
  std::vector<std::string> out;
  for (const TableCall& call : TableCalls())
    if (call.op == op) out.push_back(call.bytes);
  return out;
}

// Affects InsertOrderEx alone; FailOrderActions covers the requests that are recorded as table
// calls. The count replaces what was left of an earlier one.
void FakeClientLink::FailOrderWrites(int count) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->failedWrites = count;
}

void FakeClientLink::OnOrderSent(std::function<void(std::uint32_t, const std::string&)> hook) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->orderHook = std::move(hook);
}

// The hook runs on the thread that registers, after the sink is in the list, so a push from it
// already reaches the new sink.
void FakeClientLink::OnRegistered(std::function<void(int category)> hook) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->registerHook = std::move(hook);
}

// The hook receives the name and id of QryOrder, ActionExt2, SendTrade304C and Req6260. Other
// requests that hand out an id do not call it.
void FakeClientLink::OnQuerySent(std::function<void(const std::string&, std::uint32_t)> hook) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->queryHook = std::move(hook);
}

std::vector<std::string> FakeClientLink::PanelCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->panelCalls;
}

void FakeClientLink::PushCommonUI(const std::function<void(korvane::ICommonUISpi*)>& fn) {
  PushFromThread([&] {
    // As ClientLink: the category's list read and called under its lock.
    std::lock_guard<std::recursive_mutex> pushing(api_->commonUIPush);
    for (void* s : Registered(korvane::kSpiCommonUI)) fn(static_cast<korvane::ICommonUISpi*>(s));
  });
}

void FakeClientLink::PushUserInfoUpdate() {
  // Takes its list before the thread starts and does not hold tradePush. Where a removal has to
  // wait for the callbacks, PushTrade is the method that gives this.
  const std::vector<void*> sinks = Registered(korvane::kSpiClientTrade);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientTradeSpi*>(s)->OnUserInfoUpdate();
  });
}

void FakeClientLink::PushLoginState() {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientTrade);
  PushFromThread([&] {
    // The sinks get a null login and have to ask the link for the state; PushLoginNotice passes
    // the login itself.
    for (void* s : sinks) static_cast<korvane::IClientTradeSpi*>(s)->OnLoginStateNotice(nullptr);
  });
}

void FakeClientLink::AddGroupMember(const std::string& sign, const std::string& exchange,
                                    const std::string& commodityKey) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // The exchange entry is created even when the commodity is empty. It then counts in
  // GetTrade3151Count, with no items of its own.
  auto& members = api_->groups[sign][exchange];
  if (!commodityKey.empty()) members.insert(commodityKey);
}

// ---- Option series and the option model ----

void FakeClientLink::SetSeriesTerms(const std::string& seriesKey, const std::string& underlyingCode, int days) {
  // AddContract locks the mutex, so it has to run before the lock is taken here. The contract is
  // therefore added even if the series turns out to be unknown.
  const korvane::TContractEntry* underlying = underlyingCode.empty() ? nullptr : AddContract(underlyingCode);
  std::lock_guard<std::mutex> guard(api_->lock);
  auto found = api_->series.find(seriesKey);
  if (found == api_->series.end()) return;
  found->second->Underlying = underlying;
  found->second->Days = static_cast<std::int16_t>(days);
}

// Adds a strike row to a series or completes an existing one. The series must exist; the call and
// put contracts are created when needed.
void FakeClientLink::AddStrike(const std::string& seriesKey, double value, const std::string& text,
                               const std::string& call, const std::string& put) {
  const korvane::TContractEntry* callEntry = call.empty() ? nullptr : AddContract(call);
  const korvane::TContractEntry* putEntry = put.empty() ? nullptr : AddContract(put);
  std::lock_guard<std::mutex> guard(api_->lock);
  auto found = api_->series.find(seriesKey);
  if (found == api_->series.end()) return;
  korvane::TSeriesEntry& s = *found->second;
  // The strike's value is the key, so a second call with the same value updates the row. An empty
  // call or put leaves that side as it was, which allows the two sides to be added one after the
  // other.
  korvane::TStrikeEntry& entry = s.Strikes[value];
  entry.StrikeValue = value;
  std::memset(entry.StrikeText, 0, sizeof entry.StrikeText);
  std::strncpy(entry.StrikeText, text.c_str(), sizeof entry.StrikeText - 1);
  if (callEntry != nullptr) entry.Call = callEntry;
  if (putEntry != nullptr) entry.Put = putEntry;
  // The list of pointers is built again after each addition, so a new strike takes its place in
  // the order of the Strikes container and not at the end.
  s.Ascending.clear();
  for (const auto& [v, row] : s.Strikes) s.Ascending.push_back(&row);
}

void FakeClientLink::SetCommodityTerms(const std::string& key, std::uint8_t precision, double tickSize,
                                       float strikeScale, double multiplier, std::uint16_t denominator) {
  std::lock_guard<std::mutex> guard(api_->lock);
  korvane::TCommodityEntry* c = CommodityLocked(key);
  // A missing commodity is created with its key as the name, so the terms can be set without an
  // AddCommodity.
  if (!c) c = PutCommodityLocked(key, TypeOfKey(key), key, precision, "");
  c->Core.Precision = precision;
  c->Core.TickSize = tickSize;
  c->Core.StrikeMultiplier = strikeScale;
  c->Core.ContractSize = multiplier;
  c->Core.Denominator = denominator;
}

void FakeClientLink::SetOptionPrice(std::function<int(const OptionCall&, korvane::OptionPriceResult*)> script) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // The script gets the recorded call and fills the result; its return value becomes the answer of
  // CalcOptionPrice. An empty function restores the answer 0.
  api_->priceScript = std::move(script);
}

void FakeClientLink::SetOptionImplied(std::function<int(const OptionCall&, double*)> script) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->impliedScript = std::move(script);
}

std::vector<FakeClientLink::OptionCall> FakeClientLink::OptionCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->optionCalls;
}

void FakeClientLink::ClearOptionCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->optionCalls.clear();
}

// Makes a new login copy the current one for GetLogins. User records are not changed, so
// GetUserRecord goes on testing the login that SetUserLogin stored.
void FakeClientLink::PublishLogin(const korvane::TLoginInfo& login) {
  auto copy = std::make_unique<korvane::TLoginInfo>(login);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->current[Api_::UserKey(copy->UserNo, copy->Sign)] = copy.get();
  api_->logins.push_back(std::move(copy));
}

void FakeClientLink::PushLoginNotice(const korvane::TLoginInfo& login) {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientTrade);
  // The sinks receive the address of this local copy, valid until the method returns. The login is
  // not stored, so GetLogins shows it only after PublishLogin.
  const korvane::TLoginInfo copy = login;
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientTradeSpi*>(s)->OnLoginStateNotice(&copy);
  });
}

void FakeClientLink::PushQuoteLogin(std::uint8_t kind, std::int32_t error) {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientEvent);
  PushFromThread([&] {
    for (void* s : sinks) static_cast<korvane::IClientEventSpi*>(s)->OnQuoteLogin(kind, error);
  });
}

void FakeClientLink::PushTradeEvent(std::uint8_t kind, const std::string& record) {
  const std::vector<void*> sinks = Registered(korvane::kSpiClientTrade);
  PushFromThread([&] {
    // The sink gets the bytes without a length, so the record must have the full size that the
    // kind calls for. The pointer is good for the duration of the callback.
    for (void* s : sinks) static_cast<korvane::IClientTradeSpi*>(s)->OnTradeEvent(kind, record.data());
  });
}

void FakeClientLink::AddCompany(const std::string& code, const std::string& utf8Name, std::uint8_t flags) {
  korvane::TCompanyInfo record{};
  // Layout of Data: the code from byte 0 with at most 10 characters, the name from byte 11 with at
  // most 50, the flags at byte 62. The zeroed record ends the texts, and GetCompanies compares the
  // first 11 bytes.
  std::strncpy(record.Data, code.c_str(), 10);
  std::strncpy(record.Data + 11, utf8Name.c_str(), 50);
  record.Data[62] = static_cast<char>(flags);
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->companies.push_back(record);
}

void FakeClientLink::SetConfigSwitch(const std::string& key, std::int32_t value, std::uint8_t flag) {
  korvane::TConfigSwitch record{};
  std::strncpy(record.Key, key.c_str(), sizeof record.Key - 1);
  record.Value = value;
  record.Flag = flag;
  std::lock_guard<std::mutex> guard(api_->lock);
  // Appended behind earlier switches; GetConfigSwitches returns the first record that has the key.
  api_->switches.push_back(record);
}

void FakeClientLink::AddTradeAddress(const korvane::TSiteInfo& site) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->addresses.push_back(site);
}

std::vector<FakeClientLink::TableCall> FakeClientLink::TableCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->tableCalls;
}

// Order lists
void FakeClientLink::FailOrderActions(const std::string& op, int count) {
  std::lock_guard<std::mutex> guard(api_->lock);
  // Sets the number of calls to refuse under the operation's recorded name, such as "InsertOrder".
  // A new count replaces the rest of the old one, and 0 ends the failures.
  api_->failedActions[op] = count;
}

void FakeClientLink::ClearTableCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->tableCalls.clear();
}

// The callbacks run from a list taken beforehand and without a push mutex, so a removal in this
// category does not wait for them.
void FakeClientLink::PushTradeViews(const std::function<void(korvane::ITradeViewsSpi*)>& fn) {
  const std::vector<void*> sinks = Registered(korvane::kSpiTradeViews);
  PushFromThread([&] {
    for (void* s : sinks) fn(static_cast<korvane::ITradeViewsSpi*>(s));
  });
}

std::vector<FakeClientLink::ConfigCall> FakeClientLink::ConfigCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->configCalls;
}

void FakeClientLink::ClearConfigCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->configCalls.clear();
}

void FakeClientLink::SetConfigResult(int result) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->configResult = result;
}

// An account with the same user, sign, bank and account number replaces the earlier record, which
// is freed. Pointers from GetBankAccounts to that record last until then.
void FakeClientLink::AddBankAccount(const korvane::TBankAccountData& account) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->bankAccounts[Api_::BankKey(account)] = std::make_unique<korvane::TBankAccountData>(account);
}

void FakeClientLink::ClearTradeCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->tradeCalls.clear();
}

// Works as PushQuote does, with tradePush for the trade category: removals on other threads wait,
// while a sink may remove itself from inside fn.
void FakeClientLink::PushTrade(const std::function<void(korvane::IClientTradeSpi*)>& fn) {
  PushFromThread([this, fn] {
    std::lock_guard<std::recursive_mutex> pushing(api_->tradePush);
    std::vector<void*> list;
    {
      std::lock_guard<std::mutex> guard(api_->lock);
      // Copied under the data lock, which is released before the first callback so that the sinks
      // can send requests.
      list = api_->spis[korvane::kSpiClientTrade];
    }
    for (void* spi : list) fn(static_cast<korvane::IClientTradeSpi*>(spi));
  });
}

std::vector<FakeClientLink::TradeCall> FakeClientLink::TradeCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->tradeCalls;
}

// ---- Ladder and combination quotes ----

void FakeClientLink::AddSpreadConfig(const korvane::TSpreadConfig& config) {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->spreadConfigs.push_back(config);
}

std::vector<std::string> FakeClientLink::OrderCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->orderCalls;
}

void FakeClientLink::ClearOrderCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->orderCalls.clear();
}

std::vector<FakeClientLink::AlertCall> FakeClientLink::AlertCalls() const {
  std::lock_guard<std::mutex> guard(api_->lock);
  return api_->alertCalls;
}

void FakeClientLink::ClearAlertCalls() {
  std::lock_guard<std::mutex> guard(api_->lock);
  api_->alertCalls.clear();
}

// The typed pointer given to fn comes from the untyped registration, so the sinks of this category
// must have been registered as IClientPriceAlertSpi pointers.
void FakeClientLink::PushPriceAlert(const std::function<void(korvane::IClientPriceAlertSpi*)>& fn) {
  const std::vector<void*> sinks = Registered(korvane::kSpiPriceAlert);
  PushFromThread([&] {
    for (void* s : sinks) fn(static_cast<korvane::IClientPriceAlertSpi*>(s));
  });
}

void FakeClientLink::PushSwtTrade(const std::function<void(korvane::ISwtTradeSpi*)>& fn) {
  const std::vector<void*> sinks = Registered(korvane::kSpiSwtTrade);
  PushFromThread([&] {
    for (void* s : sinks) fn(static_cast<korvane::ISwtTradeSpi*>(s));
  });
}

}  // namespace fakes
