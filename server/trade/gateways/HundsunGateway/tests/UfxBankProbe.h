// Both UFX builds' bank and password side as the tests drive it: an adapter
// of either build with its bank state, its request builders and a stand-in
// connection in reach (its transfer-record and balance requests recorded
// on the way out), the hub events it sends, and answers made with the T2
// stand-in's packer carried by a message of the test's own (so that an
// answer may carry the message's error number).
#pragma once
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "UfxTrade.h"

namespace banktest {

using korvane::IRawTradeApi;
using Row = std::vector<std::string>;

struct Event {
  std::string kind;  // "password", "error", "account", "transfer", "end", "balance"
  int code = 0;      // the event's error (an error's code)
  int kind2 = 0;     // an error's kind
  std::string text;  // the record's fields that matter, '|'-separated
  char last = 0;
  double amount = 0;
};

class BankSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnChangePsw(IRawTradeApi*, const korvane::TLogin*, int error) override { add({"password", error, 0, "", 0, 0}); }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* e) override {
    add({"error", e->ErrorCode, e->Request, e->ErrorText});
  }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* a, int error, char last) override {
    add({"account", error, 0,
         std::string(a->UserNo) + "|" + a->BankNo + "|" + a->BankAccount + "|" + a->CurrencyNo + "|" + a->BankName +
             "|" + std::string(a->BankFlags, 2),
         last});
  }
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* t, int error, char last) override {
    if (t == nullptr) {
      add({"end", error, 0, "", last, 0});
      return;
    }
    const double amount = t->TransferAmount;
    add({"transfer", error, t->BankSerialNo,
         std::string(t->UserNo) + "|" + t->BankNo + "|" + t->BankAccount + "|" + t->CurrencyNo + "|" +
             t->TransferDirect + "|" + t->TransferState + "|" + std::to_string(t->TransferSerialNo) + "|" +
             t->TransferTime + "|" + t->TransferSource + "|" + t->ErrorText,
         last, amount});
  }
  void OnBankBalance(IRawTradeApi*, const korvane::TBankBalance* b, int error, char last) override {
    const double balance = b->BankBalance;
    add({"balance", error, 0, std::string(b->BankNo) + "|" + b->BankAccount + "|" + b->CurrencyNo, last, balance});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* s, int, char last) override {
    add({"state", 0, 0, std::string(s->ExchangeNo) + "|" + s->StateTime, last, 0});
  }
  std::vector<Event> All(const std::string& kind = {}) {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Event> out;
    for (const Event& e : seen_)
      if (kind.empty() || e.kind == kind) out.push_back(e);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(lock_);
    seen_.clear();
  }

 private:
  void add(Event e) {
    std::lock_guard<std::mutex> g(lock_);
    seen_.push_back(std::move(e));
  }
  std::mutex lock_;
  std::vector<Event> seen_;
};

// The adapter of a build (UfxTrade or a derived one) opened up for the tests.
template <class Base>
class BankProbe : public Base {
 public:
  using Base::Base;
  ~BankProbe() override { this->StopThreadsAndLinks(); }

  void SetLogin(const korvane::TLogin& l) {
    std::lock_guard<std::mutex> g(this->dataLock_);
    this->store_login(l);
  }
  korvane::TLogin Login() const { return this->Snapshot(); }
  ufx::Fields PasswordFields(const korvane::TLogin& l) { return this->PasswordChangeFields(l); }
  ufx::Fields Transfer(const korvane::TBankTransferReq& r) { return this->TransferFields(r); }
  ufx::Fields Balance(const korvane::TBankBalanceReq& r) { return this->BalanceFields(r); }
  korvane::TBankBalanceReq Saved() const { return this->SavedBalanceRequest(); }
  std::string AccountOf(const std::string& bank) const { return this->BankAccountOf(bank); }
  int FollowUp() const { return this->bankPollCountdown_.load(); }
  // A stand-in connection that is never connected: the adapter counts as
  // linked (its sends go nowhere).
  void Link() {
    std::lock_guard<std::mutex> g(this->connLock_);
    this->mainConfig_ = Base::MakeConfig();
    this->mainConn_ = Base::MakeConnection(this->mainConfig_.get());
  }
  // Ready with a connection: the timer's ticks do their work.
  void Ready() {
    Link();
    this->set_login_status(korvane::kTipReady);
    this->set_login_ok('Y');
    this->fundHoldOff_.store(1000);  // no funds queries on these ticks
  }
  void Tick() { this->OnTimer(nullptr); }

  // The requests of the answers and the timer, as they go out.
  int QryTransferRecords(int entrustNo, const char* text) override {
    {
      std::lock_guard<std::mutex> g(callLock_);
      records_.emplace_back(entrustNo, text != nullptr ? text : "");
    }
    return Base::QryTransferRecords(entrustNo, text);
  }
  int QryBankBalance(const korvane::TBankBalanceReq* request) override {
    const int rc = Base::QryBankBalance(request);
    std::lock_guard<std::mutex> g(callLock_);
    balances_.push_back(request != nullptr ? std::string(gateway::field_text(request->BankNo)) : "<null>");
    results_.push_back(rc);
    return rc;
  }
  std::vector<std::pair<int, std::string>> RecordQueries() {
    std::lock_guard<std::mutex> g(callLock_);
    return records_;
  }
  std::vector<std::string> BalanceQueries() {
    std::lock_guard<std::mutex> g(callLock_);
    return balances_;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> g(callLock_);
    records_.clear();
    balances_.clear();
    results_.clear();
  }

 private:
  std::mutex callLock_;
  std::vector<std::pair<int, std::string>> records_;
  std::vector<std::string> balances_;
  std::vector<int> results_;
};

// A received answer: the stand-in packer's content, the message's error.
class AnswerMessage : public CWrapperBizMessageInterface {
 public:
  AnswerMessage(int function, std::vector<std::uint8_t> content, int error, std::string text)
      : function_(function), content_(std::move(content)), error_(error), text_(std::move(text)) {}
  void SetFunction(int f) override { function_ = f; }
  int GetFunction() override { return function_; }
  void SetPacketType(int) override {}
  int GetPacketType() override { return kT2Answer; }
  void SetIssueType(int) override {}
  int GetIssueType() override { return 0; }
  void SetContent(const void*, int) override {}
  const void* GetContent(int* length) override {
    *length = static_cast<int>(content_.size());
    return content_.empty() ? nullptr : content_.data();
  }
  void SetKeyInfo(const void*, int) override {}
  const void* GetKeyInfo(int* length) override {
    *length = 0;
    return nullptr;
  }
  int GetErrorNo() override { return error_; }
  int GetReturnCode() override { return error_ != 0 ? 1 : 0; }
  const char* GetErrorInfo() override { return text_.c_str(); }
  void ChangeReq2AnsMessage() override {}
  void Release() override {}

 private:
  int function_;
  std::vector<std::uint8_t> content_;
  int error_;
  std::string text_;
};

// One answer of those fields and rows (every value a text).
inline void Deliver(CWrapperCallbackInterface& adapter, int function, const std::vector<std::string>& names,
                    const std::vector<Row>& rows, int error = 0, const std::string& text = {}) {
  std::vector<std::uint8_t> content;
  if (!names.empty()) {
    CWrapperPackerInterface* p = ufx::t2().packer(2);
    p->BeginPack();
    for (const std::string& n : names) p->AddField(n.c_str(), 'S', 255, 4);
    for (const Row& r : rows)
      for (const std::string& v : r) p->AddStr(v.c_str());
    p->EndPack();
    const auto* bytes = static_cast<const std::uint8_t*>(p->GetPackBuf());
    content.assign(bytes, bytes + p->GetPackLen());
    p->Release();
  }
  AnswerMessage m(function, std::move(content), error, text);
  adapter.OnReceivedBizMsg(nullptr, 7, &m);
}

// n transfer-record rows of the counter, positions from `first` on.
inline std::vector<Row> RecordRows(int n, int first = 1) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) {
    char position[16];
    std::snprintf(position, sizeof position, "%010d", first + i);
    rows.push_back({"1", "1", "2", "100", "0", std::to_string(first + i), "93000", position});
  }
  return rows;
}
inline const std::vector<std::string> kRecordNames = {"bank_no",   "business_type", "bktrans_status", "occur_balance",
                                                      "error_no",  "entrust_no",    "entrust_time",   "position_str"};

inline const ufx::Field* FieldOf(const ufx::Fields& fields, const std::string& name) {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const ufx::Field& f) { return f.name == name; });
  return it != fields.end() ? &*it : nullptr;
}
inline std::string ValueOf(const ufx::Fields& fields, const std::string& name) {
  const ufx::Field* f = FieldOf(fields, name);
  return f != nullptr ? f->value : "<none>";
}
inline std::vector<std::string> NamesOf(const ufx::Fields& fields) {
  std::vector<std::string> out;
  for (const ufx::Field& f : fields) out.push_back(f.name);
  return out;
}

// The adapter's login record as an accepted login answer leaves it.
inline korvane::TLogin AnsweredLogin(const char* sign, const char* user) {
  korvane::TLogin l{};
  gateway::copy_field(l.Sign, sign);
  gateway::copy_field(l.UserNo, user);
  gateway::copy_field(l.BrokerNo, "1");
  gateway::copy_field(l.TradeDate, "2024-03-15");
  gateway::scramble(l.Password, "trade123");
  return l;
}

// The hub's requests.
inline korvane::TLogin PasswordChange(char type, const char* old, const char* fresh) {
  korvane::TLogin l{};
  gateway::copy_field(l.Sign, "hub");
  gateway::copy_field(l.UserNo, "hubuser");
  gateway::copy_field(l.BrokerNo, "8888");
  l.PswState = type;
  gateway::scramble(l.Password, old);
  gateway::scramble(l.NewPassword, fresh);
  return l;
}
inline korvane::TBankBalanceReq BalanceRequest(const char* bank, const char* currency) {
  korvane::TBankBalanceReq r{};
  gateway::copy_field(r.Sign, "ufx");
  gateway::copy_field(r.UserNo, "10001");
  gateway::copy_field(r.BankNo, bank);
  gateway::copy_field(r.BankAccount, "6222000000000000");
  gateway::copy_field(r.CurrencyNo, currency);
  gateway::copy_field(r.FundPassword, "fundSecret1");
  gateway::copy_field(r.BankPassword, "bankSecret2");
  return r;
}
inline korvane::TBankTransferReq TransferRequest(char direction, double amount, const char* currency = "CNY") {
  korvane::TBankTransferReq r{};
  r.Account = BalanceRequest("1", currency);
  r.TransferDirect = direction;
  r.TransferAmount = amount;
  return r;
}

// True when the bytes of the text appear anywhere in the record.
template <class T>
bool Holds(const T& record, const std::string& text) {
  const auto* bytes = reinterpret_cast<const char*>(&record);
  return std::search(bytes, bytes + sizeof record, text.begin(), text.end()) != bytes + sizeof record;
}

}  // namespace banktest
