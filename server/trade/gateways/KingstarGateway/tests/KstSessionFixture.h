// The hub's side of KstTrade's session tests: a recording spi, the stand-in
// hub with its login record, and a fixture with a program folder holding the
// error maps and simfront on its own ports.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CtpTestEvents.h"
#include "CtpTestLoader.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "KstTrade.h"
#include "ModuleLanguage.h"
#include "RawTradeSpiStubs.h"
#include "SimFrontProcess.h"
#include "korvane/VornApi.h"

namespace fs = std::filesystem;
using ctptest::Event;
using korvane::IRawTradeApi;
using korvane::TLogin;


class RecordingSpi : public korvane::stubs::IRawTradeSpiStub, public ctptest::EventLog {
 public:
  void OnConnect(IRawTradeApi*, const TLogin*) override { add({"connect"}); }
  void OnDisconnect(IRawTradeApi*, const TLogin* login, int reason) override {
    add({"disconnect", reason, 0, std::string(login->ErrorText)});
  }
  void OnLogin(IRawTradeApi*, const TLogin* login, int error) override {
    add({"login", error, login->LoginOk, std::to_string(login->ErrorCode) + "|" + std::string(1, login->PswChange)});
  }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* error) override {
    add({"error", error->ErrorCode, error->Request, error->ErrorText});
  }
  void OnInitProgress(IRawTradeApi*, const TLogin*, int error, int step) override { add({"progress", step, error}); }
  void OnExchange(IRawTradeApi*, const korvane::TTradeExchange* exchange, int, char) override {
    add({"exchange", 0, 0, exchange->ExchangeNo});
  }
  void OnUserInfo(IRawTradeApi*, const korvane::TUserInfo* info, int, char) override {
    add({"user", 0, 0, std::string(info->Phone)});
  }
  void OnMoney(IRawTradeApi*, const korvane::TMoney* money, int, char) override {
    add({"money", static_cast<int>(money->Available)});
  }
  void OnChangePsw(IRawTradeApi*, const TLogin* login, int error) override {
    add({"psw", error, login->PswState});
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* notice, int, char) override {
    add({"notice", notice->Kind[1], 0, std::string(notice->Title)});
  }
  // Orders and fills go into the stand-in hub as the hub keeps them: a
  // record of the adapter's own by copy, a fill by its number.
  // The hub's order is read under its lock, as the hub does.
  void OnOrder(IRawTradeApi*, const korvane::TOrder* order, int error, char) override {
    Event event;
    {
      std::unique_lock<std::recursive_mutex> guard;
      if (hub != nullptr) guard = std::unique_lock<std::recursive_mutex>(hub->lock);
      event = {"order", order->OrderState, error,
               std::to_string(order->OrderId) + "|" + std::string(gateway::field_text(order->OrderNo))};
    }
    if (hub != nullptr) hub->TakeOrder(*order);
    add(event);
  }
  void OnMatch(IRawTradeApi*, const korvane::TMatch* match, int, char) override {
    if (hub != nullptr) {
      std::lock_guard<std::recursive_mutex> guard(hub->lock);
      hub->matches[match->MatchNo] = *match;
    }
    add({"match", match->MatchQty, static_cast<int>(match->MatchPrice), std::string(match->MatchNo)});
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    {
      std::lock_guard<std::mutex> guard(recordsLock);
      positions.push_back(*p);
    }
    add({"position", p->PositionQty, p->Direct, std::string(p->PositionNo)});
  }
  void OnCombPosition(IRawTradeApi*, const korvane::TCombPosition* c, int, char last) override {
    if (c == nullptr) return add({"comb", 0, last});
    {
      std::lock_guard<std::mutex> guard(recordsLock);
      combos.push_back(*c);
    }
    add({"comb", c->CombQty, last, std::string(gateway::field_text(c->CombNo))});
  }
  void OnBankAccount(IRawTradeApi*, const korvane::TBankAccount* a, int error, char) override {
    add({"bankaccount", error, a->BankFlags[0], std::string(a->BankName) + "|" + a->BankNo + "|" + a->CurrencyNo});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* state, int, char) override {
    add({"exchangestate", state->State, state->CommodityType,
         std::string(state->ExchangeNo) + "|" + state->CommodityNo + "|" + state->StateTime});
  }
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    add({"hisposition", p->PositionQty, p->Direct, std::string(p->PositionNo)});
  }
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam* param, int, char) override {
    const std::string code = std::string(gateway::field_text(param->Contract.CommodityNo)) +
                             std::string(gateway::field_text(param->Contract.ContractNo1));
    {
      std::lock_guard<std::mutex> guard(recordsLock);
      params[code] = *param;
    }
    add({"calcparam", 0, 0, code});
  }
  // The positions reported so far, in order, and the rates by commodity and month.
  std::vector<korvane::TPosition> Positions() {
    std::lock_guard<std::mutex> guard(recordsLock);
    return positions;
  }
  bool Param(const std::string& code, korvane::TCalcParam* out) {
    std::lock_guard<std::mutex> guard(recordsLock);
    auto found = params.find(code);
    if (found == params.end()) return false;
    *out = found->second;
    return true;
  }
  void OnCloseDetail(IRawTradeApi*, const korvane::TCloseDetail* close, int, char) override {
    add({"close", close->Value169});
  }
  void OnBankTransfer(IRawTradeApi*, const korvane::TBankTransfer* t, int error, char) override {
    if (t == nullptr) return add({"transfer", 0, error});
    add({"transfer", t->TransferState, error, std::string{t->TransferSource, t->TransferDirect}});
  }
  void OnBankBalance(IRawTradeApi*, const korvane::TBankBalance* b, int error, char) override {
    add({"balance", static_cast<int>(b->BankBalance), error, std::string(b->CurrencyNo)});
  }
  void OnCfmmcToken(IRawTradeApi*, const korvane::TCfmmcToken* token, int, char) override {
    add({"token", token->KeyId, 0, std::string(gateway::field_text(token->Token))});
  }
  void OnBill(IRawTradeApi*, const korvane::TBillHead* bill, int) override {
    add({"bill", bill->BillFlag1, bill->TextLength, std::string(gateway::field_text(bill->BillDate))});
  }
  void OnEnquiry(IRawTradeApi*, const void*, int, char) override { add({"enquiry"}); }
  ctptest::HubOrderData* hub = nullptr;
  std::mutex recordsLock;
  std::vector<korvane::TPosition> positions;
  std::vector<korvane::TCombPosition> combos;
  std::map<std::string, korvane::TCalcParam> params;
};

// The stand-in hub with the switches the adapter reads (all off at first).
class KstHubData : public ctptest::HubOrderData {
 public:
  std::int32_t GetSwitch(int kind) override { return kind >= 0 && kind < 4 ? switches[kind].load() : 0; }
  // The quote source's commodities by exchange and commodity (none at first).
  const korvane::TCommodity* GetCommodity(const void* record) override {
    if (record == nullptr) return nullptr;
    korvane::TContractKey key;
    std::memcpy(&key, static_cast<const char*>(record) + 21, sizeof key);
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = commodities.find(std::string(gateway::field_text(key.ExchangeNo)) + " " +
                               std::string(gateway::field_text(key.CommodityNo)));
    return it != commodities.end() ? &it->second : nullptr;
  }
  void AddCommodity(const std::string& exchange, const std::string& commodity, double size, char coverMode) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    korvane::TCommodity& c = commodities[exchange + " " + commodity];
    c.Core.ContractSize = size;
    c.Core.CoverMode = coverMode;
  }
  std::atomic<int> switches[4] = {};
  std::map<std::string, korvane::TCommodity> commodities;
};

using Loader = ctptest::TestLoader<KstHubData>;

inline std::vector<int> Statuses(RecordingSpi& spi) {
  std::vector<int> out;
  for (const Event& e : spi.All("progress")) out.push_back(e.code);
  return out;
}

// An order of another session of the account, as the kit pushes it.
inline KingstarAPI::CThostFtdcOrderField ForeignOrder(const std::string& localId, char status) {
  KingstarAPI::CThostFtdcOrderField r{};
  gateway::copy_field(r.BrokerID, "9999");
  gateway::copy_field(r.InvestorID, "10001");
  gateway::copy_field(r.InstrumentID, "SR2401");
  gateway::copy_field(r.ExchangeID, "CZCE");
  gateway::copy_field(r.OrderRef, "1");
  gateway::copy_field(r.OrderLocalID, localId);
  r.FrontID = 99;
  r.SessionID = 7;
  r.OrderPriceType = '2';
  r.Direction = '0';
  r.CombOffsetFlag[0] = '0';
  r.CombHedgeFlag[0] = '1';
  r.LimitPrice = 5000;
  r.VolumeTotalOriginal = 1;
  r.OrderStatus = status;
  return r;
}

class KstSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KORVANE_GATEWAY_PAUSE_MS", "100", 1);
    std::string error;
    ASSERT_TRUE(kingstar::load_kit(KST_KIT_DIR, &error)) << error;
    root_ = simtest::MakeTempDir();
    fs::create_directories(root_ + "/config/tradeapi");
    for (const char* lang : {"chs", "cht", "enu"}) {
      std::string name = std::string("kstradeapi.errormap.") + lang + ".pub";
      fs::copy_file(std::string(KST_CONFIG_DIR) + "/" + name, root_ + "/config/tradeapi/" + name);
    }
    gateway::set_exe_dir(root_ + "/");
    gateway::set_module_language(1033);
    ASSERT_TRUE(sim_.Start(&error)) << error;
    ASSERT_NE(sim_.ports().kingstar, 0);
  }
  void TearDown() override {
    trade_.reset();
    gateway::set_exe_dir("");
    simtest::RemoveTree(root_);
  }
  TLogin LoginFor(const char* user, const char* password = "sim123456") {
    TLogin login{};
    gateway::copy_field(login.Sign, "kst");
    gateway::copy_field(login.Address, "127.0.0.1");
    login.Port = static_cast<uint16_t>(sim_.ports().kingstar);
    gateway::copy_field(login.BrokerNo, "9999");
    gateway::copy_field(login.UserNo, user);
    gateway::scramble(login.Password, password);
    return login;
  }
  kingstar::KstTrade& Make(const TLogin& login) {
    loader_.hub.data.login = login;
    trade_ = std::make_unique<kingstar::KstTrade>();
    trade_->Init(&loader_);
    trade_->SetSpi(&spi_);
    spi_.hub = &loader_.hub.data;
    return *trade_;
  }
  ::testing::AssertionResult Control(const std::string& command) {
    std::string answer = sim_.Control(command);
    if (answer.rfind("OK", 0) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simfront answered \"" << answer << "\" to \"" << command << "\"";
  }
  int RequestCount(const std::string& user, const std::string& request) {
    std::string answer = sim_.Control("request-count " + user + " " + request);
    return answer.rfind("OK ", 0) == 0 ? std::atoi(answer.c_str() + 3) : -1;
  }
  // Waits until simfront counted that many of the user's requests.
  bool WaitRequestCount(const std::string& user, const std::string& request, int atLeast) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RequestCount(user, request) < atLeast) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  bool WaitReady() { return ctptest::WaitForStatus(spi_, 26); }

  std::string root_;
  // Prices stand still between the cases' own "price" steps: a walking book
  // would fill an order at a price the case did not set.
  simtest::SimFrontProcess sim_{"", {"--tick-ms", "86400000"}};
  Loader loader_;
  RecordingSpi spi_;
  std::unique_ptr<kingstar::KstTrade> trade_;
};
