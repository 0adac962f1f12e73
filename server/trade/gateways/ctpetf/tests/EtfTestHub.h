// The hub's side for CtpEtfGateway's tests: a NativeGateway stand-in that
// keeps the login, orders, fills and funds the adapter reads and writes, the
// quote source's option commodities, and a recorder of every report.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CtpHubStubs.h"
#include "RawTradeSpiStubs.h"
#include "tests/CtpTestEvents.h"
#include "tests/CtpTestLoader.h"
#include "korvane/DataContainer.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"
#include "korvane/VornApi.h"

namespace etftest {

using korvane::IRawTradeApi;
using korvane::TLogin;
using korvane::TOrder;

using ctptest::Event;
using ctptest::WaitForStatus;

// The hub's side the adapter reads and writes: beside the login, the data
// lock, the orders and fills (ctptest::HubOrderData), the funds and the
// quote source's option commodities.
class TestHubData : public ctptest::HubOrderData {
 public:
  std::int32_t GetSwitch(int) override { return 0; }
  // Both filter arguments are ignored, so a caller gets each stored fill whatever user it asks
  // for. What goes into the container is the address of the stored record; the lock is held only
  // while the list is filled.
  void GetMatches(korvane::IDataContainer* out, int, const char*) override {
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (auto& [no, match] : matches) out->Add(&match);
  }
  // There is a single funds record, returned only when user and currency both match it; the third
  // argument plays no part. The null tests must stay ahead of strcmp, which may not be given a
  // null pointer.
  const korvane::TMoney* FindMoney(const char* userNo, const char* currencyNo, const char*) override {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return userNo != nullptr && currencyNo != nullptr && std::strcmp(userNo, money.UserNo) == 0 &&
                   std::strcmp(currencyNo, money.CurrencyNo) == 0
               ? &money
               : nullptr;
  }
  // The quote source's option commodities, keyed like their contracts.
  const korvane::TCommodity* GetCommodity(const void* recordWithKeyAt21) override {
    // The key starts 21 bytes into the record: the exchange as a terminated string, the type
    // character 11 bytes on, the commodity number from byte 12. SSE, O and 510050M thus give
    // "SSE|O|510050M".
    const char* key = static_cast<const char*>(recordWithKeyAt21) + 21;
    std::string text = std::string(key) + "|" + key[11] + "|" + std::string(key + 12);
    // The whole text has to agree, with no fallback: the same number under another type or
    // exchange finds nothing and returns null.
    for (const auto& commodity : commodities)
      if (text == commodity->Core.CommodityNo) return commodity.get();
    return nullptr;
  }
  // The hub keeps the first report of a fill; later ones are copies.
  void TakeMatch(const korvane::TMatch& match) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock);
      matches.emplace(match.MatchNo, match);
    }
    // Notified after the inner block has released the lock, so a woken waiter need not wait for
    // this thread to let go of it.
    changed.notify_all();
  }
  // GetCommodity knows these three underlyings and no others, so a test on another option
  // commodity has to add it here first.
  TestHubData() {
    for (const char* key : {"SSE|O|510050M", "SSE|O|510300M", "SZSE|O|159919M"}) {
      auto commodity = std::make_unique<korvane::TCommodity>();
      std::memset(commodity.get(), 0, sizeof(korvane::TCommodity));
      // The copy stops one byte short of the field; the memset above has left that last byte zero,
      // so even a key that filled the field would stay terminated.
      std::strncpy(commodity->Core.CommodityNo, key, sizeof commodity->Core.CommodityNo - 1);
      commodity->Core.CommodityType = 'O';
      commodity->Core.ContractSize = 10000;
      commodity->Core.CoverMode = 'C';
      commodities.push_back(std::move(commodity));
    }
  }

  korvane::TMoney money{};
  // Held by pointer so that a commodity keeps its address when the vector grows; GetCommodity
  // hands that address out.
  std::vector<std::unique_ptr<korvane::TCommodity>> commodities;
};

using TestLoader = ctptest::TestLoader<TestHubData>;

// Records what the adapter reports to the hub.
class RecordingSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  void OnConnect(IRawTradeApi*, const TLogin*) override { add({"connect"}); }
  void OnDisconnect(IRawTradeApi*, const TLogin*, int reason) override { add({"disconnect", reason}); }
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, login->PswChange, std::string(1, login->LoginOk)});
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override {
    add({"error", error->ErrorCode, error->Request, error->ErrorText});
  }
  void OnInitProgress(IRawTradeApi*, const TLogin*, int error, int step) override {
    // A report made while the data lock is held does not fail here: it leaves an extra event for
    // the test to look for. Without a data pointer nothing is checked.
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    add({"progress", step, error});
  }
  void OnOrder(IRawTradeApi*, const TOrder* order, int error, char) override {
    if (data != nullptr && data->depth.load() != 0) add({"reported under the data lock"});
    add({"order", order->OrderId, error, std::string(1, order->OrderState)});
    // Storing the report is what lets the adapter find the order again on its next return, as the
    // tests of repeated combination returns need.
    if (data != nullptr) data->TakeOrder(*order);
  }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* match, int, char last) override {
    add({"match", match->MatchQty, match->Direct, match->MatchNo});
    const double fee = match->MatchFee;
    // The fee is an event of its own, so counting "match" still gives one per report. It is kept
    // in thousandths, rounded by adding a half before the cast: 2.6 becomes 2600. That rounding
    // suits fees of zero or more.
    add({"fee", static_cast<int>(fee * 1000 + 0.5), last, match->MatchNo});
    if (data != nullptr) data->TakeMatch(*match);
  }
  void OnMoney(IRawTradeApi*, const korvane::TMoney* money, int, char) override {
    add({"money", 0, 0, std::string(money->UserNo) + "/" + money->CurrencyNo});
  }
  void OnExchange(IRawTradeApi*, const korvane::TTradeExchange* exchange, int, char) override {
    add({"exchange", 0, exchange->Sign[0] != 0, exchange->ExchangeNo});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* state, int, char) override {
    add({"state", state->State, 0, std::string(state->ExchangeNo) + "|" + state->StateTime});
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* position, int, char) override {
    const double deposit = position->Deposit;
    add({"position", position->PositionQty, position->Direct, std::to_string(deposit)});
  }
  void OnCloseDetail(IRawTradeApi*, const korvane::TCloseDetail* detail, int, char) override {
    // Value169 is the quantity closed by this one detail; a close of 5 split over two positions
    // gives two events, such as 3 and 2.
    add({"close", detail->Value169, 0, detail->Text88});
  }
  void OnCombPosition(IRawTradeApi*, const korvane::TCombPosition* c, int, char last) override {
    // A null record marks the end of the list and gets its own event name, so it never counts as a
    // position.
    if (c == nullptr) {
      add({"comb end", 0, last});
      return;
    }
    const double margin = c->CombAmount, price = c->CombPrice;
    // Tests cut this text by position: three flag characters, a blank, the margin from index 4,
    // and the price after the last blank, as in "BTR 150.000000 0.000000". Keep that layout when
    // adding a value.
    add({"comb", c->CombQty, last,
         std::string(1, c->Direct) + c->Hedge + c->Hedge2 + " " + std::to_string(margin) + " " +
             std::to_string(price)});
  }
  void OnOptionMargin(IRawTradeApi*, const korvane::TOptionMargin* margin, int, char) override {
    const double perLot = margin->MarginPerLot;
    // The cast drops any fraction of the margin per lot.
    add({"option margin", static_cast<int>(perLot), margin->MaxQty, margin->Contract.Key.CommodityNo});
  }
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam*, int, char) override { add({"calc param"}); }
  void OnLockPosition(IRawTradeApi*, const void* record, int, char) override {
    // The hub's event-88 record: user at 67, volume at 147.
    const char* bytes = static_cast<const char*>(record);
    std::int32_t volume = 0;
    // Copied bytewise because offset 147 is not a multiple of four, so the address may not be
    // aligned for an integer read.
    std::memcpy(&volume, bytes + 147, sizeof volume);
    add({"lock", volume, 0, std::string(bytes + 67)});
    // All four slots: lockable, unlockable, locked, covered.
    korvane::TEvent88Record r;
    std::memcpy(&r, record, sizeof r);
    // A second event beside "lock", so the count of "lock" stays the number of reports.
    add({"lock values", 0, 0,
         std::to_string(r.Values[korvane::kLockableQty]) + "," + std::to_string(r.Values[korvane::kUnlockableQty]) +
             "," + std::to_string(r.Values[korvane::kLockedQty]) + "," + std::to_string(r.Values[korvane::kCoveredQty])});
  }

  void OnBankBalance(IRawTradeApi*, const korvane::TBankBalance* b, int error, char last) override {
    const double amount = b->BankBalance;
    add({"balance", error, last, std::string(b->UserNo) + "/" + b->BankNo + "/" + std::to_string(amount)});
  }
  // Source, direction and amount; the error code comes with the record.
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* t, int error, char last) override {
    // A failed transfer can arrive without a record; the error code is still recorded, with "none"
    // as its text.
    if (t == nullptr) {
      add({"transfer", error, last, "none"});
      return;
    }
    const double amount = t->TransferAmount;
    // Starting from a std::string makes the direction append as a character; two plain chars would
    // add up to a number. The amount loses its decimals.
    add({"transfer", error, last,
         std::string(1, t->TransferSource) + t->TransferDirect + " " + std::string(t->UserNo) + " " +
             std::to_string(static_cast<long long>(amount))});
  }
  void OnEnquiry(IRawTradeApi*, const void* record, int error, char last) override {
    const auto* n = static_cast<const korvane::TEnquiryNotice*>(record);
    add({"enquiry", error, last,
         std::string(n->Sign) + "|" + n->Contract.ExchangeNo + "|" + n->Contract.CommodityType + "|" +
             n->Contract.CommodityNo + "|" + n->Contract.ContractNo1 + "|" + n->Contract.CallOrPutFlag1 +
             n->Contract.StrikePrice1 + "|" + n->EnquiryNo + "|" + n->Flag1 + n->Flag2 + "|" + n->EnquiryTime});
  }

  // Not owned, and null unless a test sets it. While null, reports are only recorded; once set,
  // orders and fills also go into the hub's data.
  TestHubData* data = nullptr;
};

}  // namespace etftest
