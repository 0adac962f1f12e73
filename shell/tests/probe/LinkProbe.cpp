// The probe's ClientLink side. Callbacks come on ClientLink's threads and
// commands on the UI thread; each line goes out in one write, so lines of
// both never mix.
#include "LinkProbe.h"
#include "SpreadOrderSample.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/ClientLinkRefData.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/PluginApi.h>
#include <korvane/PriceWatchApi.h>
#include <korvane/SettingsStoreApi.h>

#include "platform/Codepage.h"
#include <korvane/TradeApi.h>
#include <korvane/TradeRequestRecords.h>
#include <korvane/TradeTabApi.h>
#include <korvane/VornApi.h>

#include "PluginEntryPoint.h"

namespace {

// A login's sign may hold any printable byte, blanks included: it travels
// in the probe's lines as hex, so that a line still splits at blanks.
std::string Hex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

using korvane::IClientLink;

void (*g_say)(const std::string&) = nullptr;
IClientLink* g_link = nullptr;
TModuleLoaderApi* g_loader = nullptr;

void Say(const std::string& line) {
  if (g_say != nullptr) g_say(line);
}

// Measuring (benchmarks): "lk stamp 1" adds the steady clock (ns, one clock
// for every process of the machine) to quote lines, and reports for each
// InsertOrder call the time to its order's first push in state 0 (the hub's
// own, written before the order leaves ServiceHost) and to its first push in
// any other state (the broker's, which came back from the exchange):
// "lk orderlat <ns to state 0> <ns to broker state> <broker state> <id> <start ns>", once
// the broker's push is in; fill and login-state lines end with " t <ns>"
// too, and "lk tlogin" answers " t <ns before the call>". "lk quiet 1"
// only counts the quotes of the load mode's contracts (SHFE|F|ZZ|...;
// "lk qcount"), others still give lines.
// Hub order ids grow, so an order's pushes are those with an id above the
// highest seen before its InsertOrder call.
std::atomic<bool> g_stamp{false}, g_quiet{false};
std::atomic<std::int64_t> g_quoteCount{0}, g_orderStart{0}, g_orderQueued{0};
std::atomic<std::int32_t> g_orderFloor{0}, g_orderTop{0};

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Price(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Sums of money with every figure a double holds.
std::string Money(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

class Events : public korvane::IClientEventSpi {
 public:
  void OnEvent(std::uint8_t code) override { Say("lk event " + std::to_string(code)); }
  void OnStateChange(std::uint8_t state) override { Say("lk state " + std::to_string(state)); }
  void OnQuoteLogin(std::uint8_t kind, std::int32_t error) override {
    Say("lk quotelogin " + std::to_string(kind) + " " + std::to_string(error));
  }
} g_events;

// A quote record: the code (101 bytes), then the snapshot.
class Quotes : public korvane::ISwtQuoteSpi {
 public:
  void OnQuote(const void* record, std::uint32_t) override {
    const std::int64_t at = g_stamp ? Now() : 0;
    ++g_quoteCount;
    const char* bytes = static_cast<const char*>(record);
    // Quiet: the load mode's contracts are only counted.
    if (g_quiet && std::strncmp(bytes, "SHFE|F|ZZ|", 10) == 0) return;
    korvane::TQuoteField last;
    std::memcpy(&last, bytes + 101 + sizeof(korvane::TQuoteField) * korvane::kFieldLast, sizeof last);
    double price = 0;
    std::memcpy(&price, last.Value, sizeof price);
    Say("lk quote " + std::string(bytes, strnlen(bytes, 101)) + " " + std::to_string(int(last.Set)) + " " +
        Price(price) + (at != 0 ? " t " + std::to_string(at) : std::string()));
  }
} g_quotes;

// Trade logins and the answers to the trade queries (each with its last flag).
class Trade : public korvane::IClientTradeSpi, public korvane::ISwtTradeSpi {
  static void Measure(const korvane::TOrderData& o, std::uint32_t sequence, std::int64_t at) {
    for (std::int32_t top = g_orderTop; o.OrderId > top && !g_orderTop.compare_exchange_weak(top, o.OrderId);) {
    }
    if (at == 0 || sequence != 0 || o.OrderId <= g_orderFloor || g_orderStart == 0) return;
    if (o.OrderState == '0') {
      std::int64_t none = 0;
      g_orderQueued.compare_exchange_strong(none, at);
      return;
    }
    const std::int64_t start = g_orderStart.exchange(0);
    if (start == 0) return;
    const std::int64_t queued = g_orderQueued.exchange(0);
    Say("lk orderlat " + std::to_string(queued != 0 ? queued - start : -1) + " " + std::to_string(at - start) + " " +
        Char(o.OrderState) + " " + std::to_string(o.OrderId) + " " + std::to_string(start));
  }

 public:
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override {
    Say("lk loginstate " + std::string(login->UserNo, strnlen(login->UserNo, sizeof login->UserNo)) + " " +
        Hex(std::string(login->Sign, strnlen(login->Sign, sizeof login->Sign))) + " " +
        std::to_string(int(login->LoginState)) + " ready " + std::to_string(int(login->IsReady)) + " ok " +
        std::to_string(int(login->IsLoginOk)) + " error " + std::to_string(ErrorCode(*login)) + " " + ErrorText(*login) +
        (g_stamp ? " t " + std::to_string(Now()) : std::string()));
    // The login's cloud byte (204), on a line of its own.
    Say("lk logincloud " + std::string(login->UserNo, strnlen(login->UserNo, sizeof login->UserNo)) + " " +
        Hex(std::string(login->Sign, strnlen(login->Sign, sizeof login->Sign))) + " state " +
        std::to_string(int(login->LoginState)) + " cloud " + std::to_string(int(login->IsCloud)));
  }
  // A bank transfer record: "lk transferrow state <c> source <c> direct <c> amount <a> serial <n> error <n>".
  void OnBankTransfer(const void* record, std::uint16_t, std::uint32_t) override {
    korvane::TBankTransfer t;
    std::memcpy(&t, record, sizeof t);
    Say("lk transferrow state " + Char(t.TransferState) + " source " + Char(t.TransferSource) + " direct " +
        Char(t.TransferDirect) + " amount " + std::to_string(t.TransferAmount) + " serial " +
        std::to_string(t.TransferSerialNo) + " error " + std::to_string(t.ErrorCode));
  }
  // One frame of a bill: "lk billrow user <u> date <d> kind <c> length <n>".
  void OnBills(const void* bills) override {
    korvane::TBillNtfHead head;
    std::memcpy(&head, bills, sizeof head);
    Say("lk billrow user " + std::string(head.UserNo, strnlen(head.UserNo, sizeof head.UserNo)) + " date " +
        std::string(head.BillDate, strnlen(head.BillDate, sizeof head.BillDate)) + " kind " +
        Char(static_cast<char>(head.BillFlag1)) + " length " + std::to_string(head.TextLength));
  }
  // Each row first (answers and pushes alike), then the answer's count line.
  void OnOrder(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override {
    const std::int64_t at = g_stamp ? Now() : 0;
    Rows<korvane::TOrderData>(records, count, [&](const korvane::TOrderData& o) {
      Measure(o, sequence, at);
      Say("lk orderrow " + std::string(sequence != 0 ? "answer" : "push") + " id " + std::to_string(o.OrderId) +
          " state " + Char(o.OrderState) + " contract " + Text(o.Insert.ContractNo) + " " + Char(o.Insert.Direct) +
          Char(o.Insert.Offset) + " price " + Price(o.Insert.OrderPrice) + " qty " + std::to_string(o.Insert.OrderQty) +
          " matched " + std::to_string(o.MatchQty) + " at " + Price(o.MatchPrice) + " working " +
          std::to_string(o.WorkingQty) + " sys " + Word(o.SystemNo) + " deleted " + std::to_string(int(o.IsDeleted)) +
          " error " + std::to_string(o.ErrorCode) + " " + Text(o.ErrorText));
      // With stamps on, each pushed row's arrival, for the benchmarks.
      if (at != 0 && sequence == 0)
        Say("lk orderstamp id " + std::to_string(o.OrderId) + " state " + Char(o.OrderState) + " contract " +
            Text(o.Insert.ContractNo) + " t " + std::to_string(at));
    });
    Answer("orders", count, sequence, last);
  }
  void OnOrderInsert(std::uint32_t result, std::uint32_t sequence, std::uint32_t) override {
    Say("lk inserted " + std::to_string(std::int32_t(result)) + " seq " + std::to_string(sequence));
  }
  void OnMatch(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override {
    const std::int64_t at = g_stamp ? Now() : 0;
    Rows<korvane::TMatchData>(records, count, [&](const korvane::TMatchData& m) {
      Say("lk fillrow " + std::string(sequence != 0 ? "answer" : "push") + " no " + Word(m.MatchNo) + " sys " +
          Word(m.SystemNo) + " ordersys " + Word(m.OrderSystemNo) + " contract " + Text(m.ContractNo) + " " + Char(m.Direct) + Char(m.Offset) + " price " +
          Price(m.MatchPrice) + " qty " + std::to_string(m.MatchQty) + " fee " + Price(m.MatchFee) + " deleted " +
          std::to_string(int(m.Deleted)) + (at != 0 ? " t " + std::to_string(at) : std::string()));
    });
    Answer("fills", count, sequence, last);
  }
  void OnPosition(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override {
    Rows<korvane::TPositionData>(records, count, [&](const korvane::TPositionData& p) {
      Say("lk positionrow " + std::string(sequence != 0 ? "answer" : "push") + " contract " + Text(p.ContractNo) +
          " " + Char(p.Direct) + " qty " + std::to_string(p.PositionQty) + " open " + Price(p.OpenPrice) +
          " deposit " + Price(p.Deposit) + " no " + Word(p.PositionNo) + " fill " + Word(p.MatchNo));
    });
    Answer("positions", count, sequence, last);
  }
  void OnMoney(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override {
    Rows<korvane::TMoneyData>(records, count, [&](const korvane::TMoneyData& m) {
      Say("lk fundsrow " + std::string(sequence != 0 ? "answer" : "push") + " " + Text(m.CurrencyNo) + " fee " +
          Money(m.Fee) + " deposit " + Money(m.Deposit) + " frozen " + Money(m.FrozenDeposit) + " prebalance " +
          Money(m.PreBalance) + " available " + Money(m.Available) + " equity " + Money(m.Equity) +
          (sequence != 0 ? " seq " + std::to_string(sequence) : std::string()));
    });
    Answer("funds", count, sequence, last);
  }

 private:
  // The 0x3006 record carries the event's error code at byte 209 and its
  // text (UTF-8) at byte 213.
  static std::int32_t ErrorCode(const korvane::TLoginInfo& login) {
    std::int32_t code = 0;
    std::memcpy(&code, reinterpret_cast<const char*>(&login) + 209, sizeof code);
    return code;
  }
  static std::string ErrorText(const korvane::TLoginInfo& login) {
    const char* text = reinterpret_cast<const char*>(&login) + 213;
    return std::string(text, strnlen(text, 201));
  }
  // Records are packed: each is copied out before its fields are read.
  template <class Record, class Each>
  static void Rows(const void* records, std::uint16_t count, Each each) {
    for (std::uint16_t i = 0; records != nullptr && i < count; ++i) {
      Record r;
      std::memcpy(&r, static_cast<const char*>(records) + std::size_t(i) * sizeof r, sizeof r);
      each(r);
    }
  }
  template <std::size_t N>
  static std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
  }
  // A field that may hold blanks, as hex; "-" when empty.
  template <std::size_t N>
  static std::string Word(const char (&field)[N]) {
    const std::string text = Text(field);
    return text.empty() ? "-" : Hex(text);
  }
  static std::string Char(char c) { return c == 0 ? std::string("0") : std::string(1, c); }
  // The answer's request id rides on its count line (and on the funds rows,
  // whose query ClientLink gives no id for: several plug-ins ask for funds
  // at login, and a test tells its own answer from theirs by the id).
  static void Answer(const char* what, std::uint16_t count, std::uint32_t sequence, bool last) {
    Say(std::string("lk answer ") + what + " " + std::to_string(count) + " seq " + std::to_string(sequence) +
        " last " + (last ? "1" : "0"));
  }
} g_trade;

// TradeLedger's tables: the rows a table query answers, one line each
// (order and fill tables), then the answer's count line.
// The answers to the extended order request (0x6151): "lk orderexrsp <code>
// seq <id> flags <send flags> type <order type> price <price> rule <429>".
// The ids of the latest answers are kept, so that a command can wait for
// the answer to its own request.
class CommonUI : public korvane::ICommonUISpi {
 public:
  void OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value, const char*) override {
    korvane::TOrderInsertExReq r;
    std::memcpy(&r, record, sizeof r);
    char price[32];
    std::snprintf(price, sizeof price, "%.4f", r.Insert.OrderPrice);
    Say("lk orderexrsp " + std::to_string(std::int32_t(value)) + " seq " + std::to_string(sequence) + " flags " +
        std::to_string(r.SendFlags) + " type " + std::string(1, r.Insert.OrderType) + " price " + price + " rule " +
        std::to_string(r.Value429));
    std::lock_guard<std::mutex> lock(mutex_);
    answered_.push_back(sequence);
    if (answered_.size() > 64) answered_.erase(answered_.begin());
    answeredCv_.notify_all();
  }
  // True once the answer to `sequence` has been said (10 s at most).
  bool WaitAnswered(std::uint32_t sequence) {
    std::unique_lock<std::mutex> lock(mutex_);
    return answeredCv_.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::find(answered_.begin(), answered_.end(), sequence) != answered_.end();
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable answeredCv_;
  std::vector<std::uint32_t> answered_;
} g_commonUi;

class Tables : public korvane::ITradeViewsSpi {
 public:
  void OnTableClear(const char* table) override { Say("lk tableclear " + std::string(table)); }
  void OnTableData(const char* table, std::int32_t, std::uint32_t rowCount, korvane::IDataContainer* rows,
                   std::int32_t total) override {
    const std::string name(table);
    const int n = rows != nullptr ? rows->Count() : 0;
    for (int i = 0; i < n; ++i) {
      const void* row = rows->At(std::uint32_t(i));
      if (row == nullptr) continue;
      if (name == "orders" || name == "legs") {  // "legs": a strategy order's orders (row kind 21)
        korvane::TOrderData o;
        std::memcpy(&o, row, sizeof o);
        Say("lk tablerow " + name + " id " + std::to_string(o.OrderId) + " state " + std::string(1, o.OrderState ? o.OrderState : '0') +
            " contract " + std::string(o.Insert.ContractNo, strnlen(o.Insert.ContractNo, sizeof o.Insert.ContractNo)) +
            " matched " + std::to_string(o.MatchQty) + " sys " +
            Hex(std::string(o.SystemNo, strnlen(o.SystemNo, sizeof o.SystemNo))));
      } else if (name == "conds") {  // condition and stop orders (row kind 22)
        korvane::TOrderData o;
        std::memcpy(&o, row, sizeof o);
        Say("lk tablerow conds id " + std::to_string(o.OrderId) + " state " +
            std::string(1, o.OrderState ? o.OrderState : '0') + " kind " +
            std::string(1, o.Insert.StrategyType ? o.Insert.StrategyType : '0') + " trigger " +
            Price(o.Insert.TriggerPrice) + " stop " + Price(o.Insert.ReqValue1) + " qty " +
            std::to_string(o.Insert.OrderQty));
      } else if (name == "stops") {  // stops on positions (row kind 23)
        korvane::TOrderData o;
        std::memcpy(&o, row, sizeof o);
        Say("lk tablerow stops id " + std::to_string(o.OrderId) + " state " +
            std::string(1, o.OrderState ? o.OrderState : '0') + " kind " +
            std::string(1, o.Insert.StrategyType ? o.Insert.StrategyType : '0') + " contract " +
            std::string(o.Insert.ContractNo, strnlen(o.Insert.ContractNo, sizeof o.Insert.ContractNo)) + " user " +
            std::string(o.Insert.UserNo, strnlen(o.Insert.UserNo, sizeof o.Insert.UserNo)) + " sign " +
            Hex(std::string(o.Insert.Sign, strnlen(o.Insert.Sign, sizeof o.Insert.Sign))) + " stop " +
            Price(o.Insert.ReqValue1) + " qty " + std::to_string(o.Insert.OrderQty));
      } else if (name == "fills") {
        korvane::TMatchData m;
        std::memcpy(&m, row, sizeof m);
        Say("lk tablerow fills no " + Hex(std::string(m.MatchNo, strnlen(m.MatchNo, sizeof m.MatchNo))) +
            " contract " + std::string(m.ContractNo, strnlen(m.ContractNo, sizeof m.ContractNo)) + " qty " +
            std::to_string(m.MatchQty) + " price " + Price(m.MatchPrice));
      } else if (name == "ctspd") {  // cloud spread orders (row kind 24): the request part in hex
        Say("lk tablerow ctspd " + Hex(std::string(static_cast<const char*>(row), 1009)));
      } else if (name == "strategies") {
        // A strategy order row (591 bytes): its request's fields by offset.
        const auto* b = static_cast<const std::uint8_t*>(row);
        std::int32_t p188 = 0, p192 = 0;
        std::memcpy(&p188, b + 188, 4);
        std::memcpy(&p192, b + 192, 4);
        const auto text = [b](std::size_t at, std::size_t n) {
          const char* t = reinterpret_cast<const char*>(b + at);
          return std::string(t, strnlen(t, n));
        };
        std::string flags;  // 143-145, '-' for a byte left 0
        for (int i = 143; i <= 145; ++i) flags += b[i] != 0 ? char(b[i]) : '-';
        Say("lk tablerow strategies state " + std::string(1, b[334] ? char(b[334]) : '0') + " kind " +
            std::string(1, char(b[170])) + " flags " + flags + " p188 " + std::to_string(p188) + " p192 " +
            std::to_string(p192) + " user " + text(21, 21) + " sign " + Hex(text(0, 21)));
      }
    }
    Say("lk table " + name + " rows " + std::to_string(rowCount) + " total " + std::to_string(total));
  }
} g_tables;

// A UTF-16 text as ASCII ('?' for every other unit).
std::string Ascii(const char16_t* text, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units && text[i] != 0; ++i) out += text[i] < 0x80 ? char(text[i]) : '?';
  return out;
}

class Alerts : public korvane::IClientPriceAlertSpi {
 public:
  void OnPriceAlerts(const void* records, std::uint16_t count) override {
    for (std::uint16_t i = 0; i < count; ++i) {
      korvane::TPriceAlert alert;
      std::memcpy(&alert, static_cast<const char*>(records) + i * sizeof alert, sizeof alert);
      Say("lk pricealert " + std::string(alert.ContractNo, strnlen(alert.ContractNo, sizeof alert.ContractNo)) +
          " " + Price(alert.UpperPrice1));
    }
  }
  void OnAlertMessages(const void* records, std::uint16_t count) override {
    for (std::uint16_t i = 0; i < count; ++i) {
      korvane::TAlertMessage message;
      std::memcpy(&message, static_cast<const char*>(records) + i * sizeof message, sizeof message);
      Say("lk alertmessage [" + Ascii(message.Key, 201) + "] [" + Ascii(message.Text, 201) + "]");
    }
  }
} g_alerts;

// A price alert on the last price at or above `upper`, firing once.
void AddAlert(const std::string& code, double upper) {
  korvane::TPriceAlert alert{};
  std::strncpy(alert.ContractNo, code.c_str(), sizeof alert.ContractNo - 1);
  std::memcpy(&alert.UpperPrice1, &upper, sizeof upper);
  // The record is packed: its fields are written through offsets.
  char* bytes = reinterpret_cast<char*>(&alert);
  for (std::size_t at : {offsetof(korvane::TPriceAlert, LowerPrice1), offsetof(korvane::TPriceAlert, UpperPrice2),
                         offsetof(korvane::TPriceAlert, LowerPrice2), offsetof(korvane::TPriceAlert, RiseRatio),
                         offsetof(korvane::TPriceAlert, FallRatio), offsetof(korvane::TPriceAlert, Field110Above),
                         offsetof(korvane::TPriceAlert, Field110Below), offsetof(korvane::TPriceAlert, Field17Above),
                         offsetof(korvane::TPriceAlert, Field17Below), offsetof(korvane::TPriceAlert, Field19Above),
                         offsetof(korvane::TPriceAlert, Field19Below)})
    std::memcpy(bytes + at, &korvane::kAlertUnsetPrice, sizeof(double));
  for (std::size_t at : {offsetof(korvane::TPriceAlert, LastVolume), offsetof(korvane::TPriceAlert, TotalVolume),
                         offsetof(korvane::TPriceAlert, OpenIntAbove), offsetof(korvane::TPriceAlert, OpenIntBelow),
                         offsetof(korvane::TPriceAlert, Field18Above), offsetof(korvane::TPriceAlert, Field20Above)})
    std::memcpy(bytes + at, &korvane::kAlertUnsetInt, sizeof(std::int32_t));
  alert.RepeatCount = 1;
  alert.Enabled = 1;
  Say("lk alert " + code + " " + std::to_string(g_link->PriceAlertAdd(&alert)));
}

std::string Join(const std::set<std::string>& items) {
  std::string all;
  for (const std::string& item : items) all += (all.empty() ? "" : ",") + item;
  return all;
}

// Every entry a paged getter hands out, paging on `key` of the last one.
template <class Entry, class Get, class Key>
std::vector<const Entry*> PageAll(Get get, Key key) {
  std::vector<const Entry*> all;
  const Entry* page[64] = {};
  std::string from;
  for (;;) {
    const int n = get(from.c_str(), page, 64);
    if (n <= 0 || (!all.empty() && key(page[n - 1]) == from)) break;
    all.insert(all.end(), page, page + n);
    from = key(page[n - 1]);
  }
  return all;
}

template <class Entry, class Label>
std::set<std::string> Labels(const std::vector<const Entry*>& entries, Label label) {
  std::set<std::string> all;
  for (const Entry* e : entries) all.insert(label(e));
  return all;
}

void Exchanges() {
  auto key = [](const korvane::TExchangeEntry* e) { return std::string(e->Info.ExchangeNo); };
  const auto all = Labels(PageAll<korvane::TExchangeEntry>(
                              [](const char* from, const korvane::TExchangeEntry** out, int max) {
                                return g_link->GetExchanges(from, out, max, true);
                              },
                              key),
                          key);
  Say("lk exchanges " + std::to_string(g_link->GetExchangeCount()) + " " + Join(all));
}

void Contracts(const std::string& commodity) {
  auto key = [](const korvane::TContractEntry* e) { return std::string(e->ContractNo); };
  const auto all = Labels(PageAll<korvane::TContractEntry>(
                              [&](const char* from, const korvane::TContractEntry** out, int max) {
                                return g_link->GetContracts(commodity.c_str(), from, out, max, true);
                              },
                              key),
                          key);
  Say("lk contracts " + commodity + " " + std::to_string(g_link->GetContractCount(commodity.c_str())) + " " +
      Join(all));
}

// Each series of an option commodity with its strike count and underlying.
void Series(const std::string& commodity) {
  const auto all = Labels(
      PageAll<korvane::TSeriesEntry>(
          [&](const char* from, const korvane::TSeriesEntry** out, int max) {
            return g_link->GetOptionSeries(commodity.c_str(), from, out, max, true);
          },
          [](const korvane::TSeriesEntry* e) { return std::string(e->SeriesNo); }),
      [](const korvane::TSeriesEntry* e) {
        return std::string(e->SeriesNo) + ":" + std::to_string(g_link->GetOptionStrikeCount(e->SeriesNo)) + ":" +
               (e->Underlying != nullptr ? e->Underlying->ContractNo : "-");
      });
  Say("lk series " + commodity + " " + std::to_string(g_link->GetOptionSeriesCount(commodity.c_str())) + " " +
      Join(all));
}

// A series' strikes, each with its call and put ("-" for none).
void Strikes(const std::string& series) {
  const auto all = Labels(
      PageAll<korvane::TStrikeEntry>(
          [&](const char* from, const korvane::TStrikeEntry** out, int max) {
            return g_link->GetOptionStrikes(series.c_str(), from, out, max, true);
          },
          [](const korvane::TStrikeEntry* e) { return std::string(e->StrikeText, strnlen(e->StrikeText, 11)); }),
      [](const korvane::TStrikeEntry* e) {
        return std::string(e->StrikeText, strnlen(e->StrikeText, 11)) + ":" +
               (e->Call != nullptr ? e->Call->ContractNo : "-") + ":" + (e->Put != nullptr ? e->Put->ContractNo : "-");
      });
  Say("lk strikes " + series + " " + std::to_string(g_link->GetOptionStrikeCount(series.c_str())) + " " + Join(all));
}

void Times(const std::string& commodity) {
  korvane::TTimeSegment segments[16] = {};
  const int n = g_link->GetTradingTimes(commodity.c_str(), segments);
  std::string text;
  for (int i = 0; i < n && i < 16; ++i)
    text += (i == 0 ? "" : ",") + std::to_string(segments[i].Start) + "-" + std::to_string(segments[i].End);
  Say("lk times " + commodity + " " + std::to_string(n) + " " + text);
}

void Subscribe(const std::string& code, bool on) {
  char field[101] = {};
  std::strncpy(field, code.c_str(), sizeof field - 1);
  std::uint32_t sequence = 0;
  const int rc = on ? g_link->QrySnapshots(field, 1, &g_quotes, &sequence) : g_link->UnsubscribeQuote(field, 1, &g_quotes);
  Say(std::string(on ? "lk sub " : "lk unsub ") + code + " " + std::to_string(rc));
}

}  // namespace

void LinkProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_say = say;
  g_loader = loader;
  g_link = static_cast<IClientLink*>(loader->CreatePluginApi(korvane::kClientLinkName, korvane::kClientLinkVersion));
  if (g_link == nullptr) return;
  g_link->RegisterSpi(0, static_cast<korvane::IClientEventSpi*>(&g_events));
  g_link->RegisterSpi(6, static_cast<korvane::IClientPriceAlertSpi*>(&g_alerts));
  g_link->RegisterSpi(1, static_cast<korvane::IClientTradeSpi*>(&g_trade));
  g_link->RegisterSpi(8, static_cast<korvane::ISwtTradeSpi*>(&g_trade));
  g_link->RegisterSpi(3, static_cast<korvane::ITradeViewsSpi*>(&g_tables));
  g_link->RegisterSpi(7, static_cast<korvane::ICommonUISpi*>(&g_commonUi));
}

void LinkProbeDetach() {
  if (g_link == nullptr) return;
  g_link->UnregisterSpi(0, static_cast<korvane::IClientEventSpi*>(&g_events));
  g_link->UnregisterSpi(6, static_cast<korvane::IClientPriceAlertSpi*>(&g_alerts));
  g_link->UnregisterSpi(1, static_cast<korvane::IClientTradeSpi*>(&g_trade));
  g_link->UnregisterSpi(8, static_cast<korvane::ISwtTradeSpi*>(&g_trade));
  g_link->UnregisterSpi(3, static_cast<korvane::ITradeViewsSpi*>(&g_tables));
  g_link->UnsubscribeAllQuotes(&g_quotes);
  g_link = nullptr;
}

korvane::TOrderInsertReq ProbeOrder(const std::string& user, const std::string& signHex, std::istream& in) {
  std::string contract, type, way;
  double price = 0;
  int qty = 0;
  in >> contract >> type >> way >> price >> qty;
  korvane::TOrderInsertReq order{};
  std::strncpy(order.UserNo, user.c_str(), sizeof order.UserNo - 1);
  std::strncpy(order.Sign, Unhex(signHex).c_str(), sizeof order.Sign - 1);
  std::strncpy(order.ContractNo, contract.c_str(), sizeof order.ContractNo - 1);
  order.OrderType = type.empty() ? '2' : type[0];
  order.ValidType = order.OrderType == '1' ? '3' : '0';
  order.Direct = way.size() > 0 ? way[0] : 'B';
  order.Offset = way.size() > 1 ? way[1] : 'O';
  order.Hedge = 'T';
  order.OrderPrice = price;
  order.OrderQty = qty;
  order.StrategyType = 'N';
  // ... [cond <trigger mode><condition> <trigger price> <price mode>]: a
  // condition order that the cloud session holds.
  std::string cond, trigger, priceMode;
  double triggerPrice = 0;
  if (in >> cond && cond == "cond" && in >> trigger >> triggerPrice >> priceMode && trigger.size() == 2) {
    order.StrategyType = 'D';
    order.OrderWay = 'g';
    order.TriggerMode = trigger[0];
    order.TriggerCondition = trigger[1];
    order.TriggerPrice = triggerPrice;
    order.ReqFlag5 = priceMode.empty() ? 'A' : priceMode[0];
    order.ReqFlag6 = 'N';
    order.ReqFlag7 = 'N';
  } else if (cond == "stop" && in >> trigger >> triggerPrice && trigger.size() == 1) {
    // ... [stop <kind> <stop price>]: a stop on the position that the cloud
    // session holds, its order priced from the stop price.
    order.StrategyType = trigger[0];
    order.OrderWay = 'g';
    order.ReqFlag5 = 'A';
    order.ReqFlag8 = 'P';
    order.ReqValue1 = triggerPrice;
  }
  return order;
}

bool LinkProbeRun(const std::string& line) {
  std::istringstream in(line);
  std::string word, verb, a, b;
  in >> word >> verb >> a >> b;
  if (word != "lk") return false;
  if (g_link == nullptr) {
    Say("lk none");
  } else if (verb == "rights") {
    std::ostringstream text;
    text << "lk rights " << std::hex << g_link->GetFunctionRights();
    Say(text.str());
  } else if (verb == "cname") {
    // A contract's display name (commodity name and number), as UTF-8.
    char out[101] = {};
    std::strncpy(out, a.c_str(), 100);
    const int found = g_link->GetContractDisplayName(a.c_str(), out);
    out[100] = 0;
    Say("lk cname " + std::to_string(found) + " " + platform::GbkToUtf8(out));
  } else if (verb == "exchanges") {
    Exchanges();
  } else if (verb == "contracts") {
    Contracts(a);
  } else if (verb == "series") {
    Series(a);
  } else if (verb == "times") {
    Times(a);
  } else if (verb == "strikes") {
    Strikes(a);
  } else if (verb == "qlogin") {
    Say("lk qlogin " + std::to_string(g_link->QuoteAuthLogin(a.c_str(), b.c_str())));
  } else if (verb == "sub" || verb == "unsub") {
    Subscribe(a, verb == "sub");
  } else if (verb == "alert") {
    AddAlert(a, std::atof(b.c_str()));
  } else if (verb == "tlogin") {
    // lk tlogin <company> <site> <user> <password>
    std::string user, password;
    in >> user >> password;
    korvane::TTradeLoginInfo info{};
    std::strncpy(info.CompanyNo, a.c_str(), sizeof info.CompanyNo - 1);
    std::strncpy(info.SiteNo, b.c_str(), sizeof info.SiteNo - 1);
    std::strncpy(info.UserNo, user.c_str(), sizeof info.UserNo - 1);
    // Passwords travel to the trade hub shifted by 128 on every byte, as the
    // login window hands them over.
    for (std::size_t i = 0; i < password.size() && i + 1 < sizeof info.Password; ++i)
      info.Password[i] = static_cast<char>(static_cast<unsigned char>(password[i]) + 128);
    const std::int64_t at = g_stamp ? Now() : 0;
    const int result = g_link->TradeLogin(&info);
    Say("lk tlogin " + std::to_string(result) + (at != 0 ? " t " + std::to_string(at) : std::string()));
  } else if (verb == "tquery") {
    // lk tquery <user> <sign in hex>: orders, fills, positions and funds
    b = Unhex(b);
    std::uint32_t ids[3] = {};
    const int orders = g_link->QryOrder(a.c_str(), b.c_str(), "", &ids[0]);
    const int fills = g_link->QryMatch(a.c_str(), b.c_str(), "", &ids[1]);
    const int positions = g_link->QryPosition(a.c_str(), b.c_str(), "", &ids[2]);
    const int funds = g_link->QryMoney(a.c_str(), b.c_str(), "");
    Say("lk tquery " + std::to_string(orders) + " " + std::to_string(fills) + " " + std::to_string(positions) + " " +
        std::to_string(funds));
    // The request ids: the funds query has none of its own, and is sent
    // after the positions query on this thread.
    Say("lk queryids orders " + std::to_string(ids[0]) + " fills " + std::to_string(ids[1]) + " positions " +
        std::to_string(ids[2]));
  } else if (verb == "order" || verb == "modify") {
    // lk order <user> <sign in hex> <contract> <type> <direct><offset> <price> <qty>
    // lk modify <order id> <user> <sign in hex> <contract> <type> <direct><offset> <price> <qty>
    std::uint32_t orderId = 0;
    if (verb == "modify") {
      orderId = std::uint32_t(std::strtoul(a.c_str(), nullptr, 10));
      a = b;
      in >> b;
    }
    const korvane::TOrderInsertReq order = ProbeOrder(a, b, in);
    std::uint32_t requestId = 0;
    int rc = 0;
    if (verb == "order") {
      if (g_stamp) {
        g_orderFloor = g_orderTop.load();
        g_orderQueued = 0;
        g_orderStart = Now();
      }
      rc = g_link->InsertOrder(&order, &requestId);
    } else {
      korvane::TOrderModifyReq modify{};
      modify.Insert = order;
      modify.OrderId = orderId;
      rc = g_link->ModifyOrder(&modify, &requestId);
    }
    Say("lk " + verb + " " + std::to_string(rc) + " seq " + std::to_string(requestId));
  } else if (verb == "orderex") {
    // lk orderex <user> <sign in hex> <contract> <type> <direct><offset> <price> <qty> <send flags> [hold]: as
    // the click panels send it (way 'k', price rule 3 for a market order, else 4). With "hold" this line is
    // said only after the request's answer, as when the server answers before InsertOrderEx returns.
    korvane::TOrderInsertExReq ex{};
    ex.Insert = ProbeOrder(a, b, in);
    std::uint32_t flags = 0;
    in >> flags;
    korvane::TOrderInsertReq& order = ex.Insert;
    order.OrderWay = 'k';
    order.ValidType = '0';
    order.AddOneIsValid = 'D';
    ex.SendFlags = flags;
    ex.Value429 = order.OrderType == '1' ? 3 : 4;
    std::uint32_t requestId = 0;
    std::string hold;
    in >> hold;
    const int rc = g_link->InsertOrderEx(&ex, &requestId);
    if (rc == 0 && hold == "hold") g_commonUi.WaitAnswered(requestId);  // unanswered: the test says so
    Say("lk orderex " + std::to_string(rc) + " seq " + std::to_string(requestId));
  } else if (verb == "bankaccounts") {
    // lk bankaccounts: how many bank accounts of ready logins ClientLink holds.
    Say("lk bankaccounts " + std::to_string(g_link->GetBankAccountCount()));
  } else if (verb == "transfer") {
    // lk transfer <user> <sign in hex> <bank> <I|O> <amount> [<fund password> <bank password>]
    std::string bank, direct, amount, fund, card;
    in >> bank >> direct >> amount >> fund >> card;
    korvane::TBankReq request{};
    std::snprintf(request.Password, sizeof request.Password, "%s", fund.c_str());
    std::snprintf(request.BankPassword, sizeof request.BankPassword, "%s", card.c_str());
    explicit_bzero(fund.data(), fund.size());
    explicit_bzero(card.data(), card.size());
    const std::string sign = Unhex(b);
    std::snprintf(request.UserNo, sizeof request.UserNo, "%s", a.c_str());
    std::snprintf(request.Sign, sizeof request.Sign, "%s", sign.c_str());
    std::snprintf(request.BankNo, sizeof request.BankNo, "%s", bank.c_str());
    std::snprintf(request.Currency, sizeof request.Currency, "%s", "CNY");
    request.TransferDirection = direct.empty() ? 0 : direct[0];
    request.Amount = std::atof(amount.c_str());
    const int rc = g_link->BankTransfer(&request);
    explicit_bzero(&request, sizeof request);
    Say("lk transfer " + std::to_string(rc));
  } else if (verb == "bill") {
    // lk bill <user> <sign in hex> <YYYY-MM-DD> <D|M>
    std::string date, kind;
    in >> date >> kind;
    korvane::TBillQryReq request{};
    const std::string sign = Unhex(b);
    std::snprintf(request.UserNo, sizeof request.UserNo, "%s", a.c_str());
    std::snprintf(request.Sign, sizeof request.Sign, "%s", sign.c_str());
    std::snprintf(request.BillDate, sizeof request.BillDate, "%s", date.c_str());
    request.BillType = kind.empty() ? 'D' : kind[0];
    Say("lk bill " + std::to_string(g_link->QryBill(&request)));
  } else if (verb == "line6800") {
    // lk line6800 <order id> <price> <reference> <qty>: a chart's dragged line, as it sends it
    double price = 0, reference = 0;
    std::int32_t qty = 0;
    std::istringstream(b) >> price;
    in >> reference >> qty;
    std::uint8_t record[24] = {};
    const std::uint32_t id = std::uint32_t(std::strtoul(a.c_str(), nullptr, 10));
    std::memcpy(record, &id, 4);
    std::memcpy(record + 4, &price, 8);
    std::memcpy(record + 12, &reference, 8);
    std::memcpy(record + 20, &qty, 4);
    Say("lk line6800 " + std::to_string(g_link->Req6800(record)));
  } else if (verb == "cancel") {
    std::uint32_t requestId = 0;
    const int rc = g_link->CancelOrder(std::uint32_t(std::strtoul(a.c_str(), nullptr, 10)), &requestId);
    Say("lk cancel " + std::to_string(rc));
  } else if (verb == "spreadorder") {
    // lk spreadorder <sign in hex>: 10001's spread order "SP a2305&a2309"
    // (a2305 bought, a2309 sold, a lot each, both at once at the opposite
    // best) whose trigger holds at any price (0x6250)
    const korvane::TSpreadOrder o = shelltest::SoybeanSpreadOrder('L', 1e7, Unhex(a).c_str());
    Say("lk spreadorder " + std::to_string(g_link->InsertSpreadOrder(&o)));
  } else if (verb == "spreadwait") {
    // lk spreadwait <sign in hex>: the same spread order, its trigger a
    // price the spread never falls to (it waits)
    const korvane::TSpreadOrder o = shelltest::SoybeanSpreadOrder('L', -1e7, Unhex(a).c_str());
    Say("lk spreadwait " + std::to_string(g_link->InsertSpreadOrder(&o)));
  } else if (verb == "tparent") {
    // lk tparent <table> <id>: the table's rows are those of parent <id> (filter item 14)
    korvane::TTableConfigItem item{};
    item.ItemType = 14;
    const double parent = std::atof(b.c_str());
    std::memcpy(item.Value, &parent, sizeof parent);
    Say("lk tparent " + std::to_string(g_link->SetTableConfig(a.c_str(), 1, &item)));
  } else if (verb == "topen" || verb == "tquerytable") {
    // lk topen <kind> <table>: opened with pushes; lk tquerytable <kind> <table>: the first 50 rows
    const int kind = std::atoi(a.c_str());
    int rc = 0;
    if (verb == "topen") {
      korvane::TTableOpenReq open{};
      open.Kind = std::uint8_t(kind);
      std::strncpy(open.TableName, b.c_str(), sizeof open.TableName - 1);
      open.PushEnabled = 1;
      rc = g_link->OpenTable(&open);
    } else {
      korvane::TTableQryReq query{};
      query.Kind = std::uint8_t(kind);
      std::strncpy(query.Table, b.c_str(), sizeof query.Table - 1);
      query.Param1 = 0;
      query.Param2 = 50;
      rc = g_link->QryTable(&query);
    }
    Say("lk " + verb + " " + std::to_string(rc));
  } else if (verb == "tlogout") {
    // lk tlogout <user> <sign in hex>
    Say("lk tlogout " + std::to_string(g_link->TradeLogout(a.c_str(), Unhex(b).c_str())));
  } else if (verb == "batchgroup") {
    // lk batchgroup <group> <default account> <sign in hex> <member account>...: saves
    // the group (configuration list 5) with those members, then asks for the list again
    korvane::TBatchGroupRow group{};
    std::strncpy(group.GroupNo, a.c_str(), sizeof group.GroupNo - 1);
    std::strncpy(group.GroupName, a.c_str(), sizeof group.GroupName - 1);
    std::string account, sign;
    in >> sign;
    account = b;
    sign = Unhex(sign);
    std::strncpy(group.CurrentText1, account.c_str(), sizeof group.CurrentText1 - 1);
    std::strncpy(group.CurrentText3, sign.c_str(), sizeof group.CurrentText3 - 1);
    std::string member;
    while (group.MemberCount < korvane::kBatchGroupMembers && in >> member) {
      korvane::TBatchGroupMember& m = group.Members[group.MemberCount++];
      std::strncpy(m.Text1, member.c_str(), sizeof m.Text1 - 1);
      std::strncpy(m.Text3, sign.c_str(), sizeof m.Text3 - 1);
      m.IntValue = 1;
    }
    const int saved = g_link->SaveConfigList(5, &group, 1);
    Say("lk batchgroup " + std::to_string(saved) + " " + std::to_string(g_link->QryConfigList(5)));
  } else if (verb == "reopen") {
    // lk reopen <user> <sign in hex>
    Say("lk reopen " + std::to_string(g_link->TradeReopen(a.c_str(), Unhex(b).c_str())));
  } else if (verb == "stamp" || verb == "quiet") {
    (verb == "stamp" ? g_stamp : g_quiet) = a == "1";
    Say("lk " + verb + " " + a);
  } else if (verb == "qcount") {
    Say("lk qcount " + std::to_string(g_quoteCount.load()) + " t " + std::to_string(Now()));
  } else if (verb == "subrange") {
    // lk subrange <prefix> <first> <count>: prefix + 4-digit numbers, in one call
    const int first = std::atoi(b.c_str());
    int count = 0;
    in >> count;
    std::vector<char> codes(std::size_t(count > 0 ? count : 0) * 101, 0);
    for (int i = 0; i < count; ++i) std::snprintf(&codes[std::size_t(i) * 101], 101, "%s%04d", a.c_str(), first + i);
    std::uint32_t sequence = 0;
    const int rc = count > 0 ? g_link->QrySnapshots(codes.data(), count, &g_quotes, &sequence) : -1;
    Say("lk subrange " + std::to_string(rc));
  } else if (verb == "kit") {
    // lk kit <sign in hex> <command>...: ClickTrader's contract lists of that
    // login, built by the plug-in from ClientLink ("lk kit <answer>"; "lk kit
    // none" unless the chain tests' build of ClickTrader is installed)
    static void* clickTrader = g_loader ? g_loader->CreatePluginApi(L"ClickTrader", L"9.5.0.1") : nullptr;
    using Fn = int (*)(const char*, const char*, char*, int);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(clickTrader, "ClickTraderKitLists"));
    std::string rest;
    std::getline(in, rest);
    const std::string command = b + rest;
    std::vector<char> text(1 << 16);
    Say(std::string("lk kit ") +
        (fn && fn(Unhex(a).c_str(), command.c_str(), text.data(), int(text.size())) >= 0 ? text.data() : "none"));
  } else if (verb == "mark") {
    Say("lk mark " + a);
  } else {
    Say("lk unknown " + verb);
  }
  return true;
}
