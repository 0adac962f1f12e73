// NativeGateway for the trade tests: a trade hub whose store holds records
// made from the environment (FAKE_LOGINS, FAKE_READY_FROM, FAKE_USERS,
// FAKE_MONIES, FAKE_NOTICES, FAKE_STATES), whose requests answer fixed values
// and append a line to the trace, and which reports events on request:
// TradeReq3066 with user "emit" and an event name as sign makes it call its
// subscriber (see Emit). Events to the other fakes go through their own
// interfaces ("settings5", "alert", ...).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>
#include <korvane/PriceWatchApi.h>
#include <korvane/SettingsStoreApi.h>
#include <korvane/SharedServicesApi.h>

#include "FakeTrace.h"
#include "TradeFakeStubs.h"

namespace {

using namespace korvane;
using tradefake::Hex;
using tradefake::Put;
using tradefake::Text;
using tradefake::Trace;

TModuleLoaderApi* gLoader = nullptr;

class Data : public stubs::ITradeDataStub {
 public:
  Data() {
    const int logins = tradefake::EnvCount("FAKE_LOGINS", 1);
    const int readyFrom = tradefake::EnvCount("FAKE_READY_FROM", 0);
    logins_.resize(static_cast<size_t>(logins));
    for (int i = 0; i < logins; ++i) {
      TLogin& l = logins_[static_cast<size_t>(i)];
      l = TLogin{};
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
      l.LoginOk = i >= readyFrom ? 'Y' : 'N';
      l.Rights[0] = 0xA5;
      l.Rights[63] = 0x5A;
      Put(l.ErrorText, "正常");
    }
    users_.resize(static_cast<size_t>(tradefake::EnvCount("FAKE_USERS", 0)));
    for (size_t i = 0; i < users_.size(); ++i) {
      TUserInfo& u = users_[i];
      u = TUserInfo{};
      Put(u.Sign, "S000");
      std::snprintf(u.UserNo, sizeof(u.UserNo), i < 200 ? "U000" : "U%03zu", i);
      std::snprintf(u.BrokerUserNo, sizeof(u.BrokerUserNo), "B%03zu", i);
      Put(u.ShortName, "张三");
    }
    monies_.resize(static_cast<size_t>(tradefake::EnvCount("FAKE_MONIES", 0)));
    for (size_t i = 0; i < monies_.size(); ++i) {
      TMoney& m = monies_[i];
      m = TMoney{};
      Put(m.UserNo, "U000");
      Put(m.Sign, "S000");
      Put(m.CurrencyNo, "CNY");
      m.Available = static_cast<double>(i);
    }
    if (const char* lengths = std::getenv("FAKE_NOTICES")) {
      for (const char* p = lengths; *p != '\0';) {
        const int n = std::atoi(p);
        std::vector<uint8_t> record(207 + static_cast<size_t>(n > 0 ? n : 0) + 16, 0);
        std::snprintf(reinterpret_cast<char*>(record.data()) + 25, 21, "U000");
        std::memcpy(record.data() + 202, &n, 4);
        for (int i = 0; i < n; ++i) record[207 + static_cast<size_t>(i)] = static_cast<uint8_t>('a' + i % 26);
        notices_.push_back(std::move(record));
        p = std::strchr(p, ',');
        if (p == nullptr) break;
        ++p;
      }
    }
    ext2_.resize(3);
    for (size_t i = 0; i < ext2_.size(); ++i) {
      ext2_[i] = TExt2Record{};
      Put(ext2_[i].Insert.Sign, "S000");
      Put(ext2_[i].Insert.UserNo, i == 1 ? "U999" : "U000");
      ext2_[i].RecordId = static_cast<uint32_t>(100 + i);
      std::snprintf(ext2_[i].KeyText, sizeof(ext2_[i].KeyText), "K%zu", i);
    }
  }

  void RegisterSpi(ITradeSpi* spi) override {
    Trace("RegisterSpi");
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = spi;
  }
  void UnregisterSpi(ITradeSpi*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = nullptr;
  }
  ITradeSpi* spi() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spi_;
  }

  void GetLogins(IDataContainer* out, const char* sign) override {
    Trace("GetLogins %s", Text(sign));
    for (auto& l : logins_) out->Add(&l);
  }
  const TLogin* GetLogin(const char* userNo, const char* sign) override {
    Trace("GetLogin %s %.20s", Text(userNo), Text(sign));
    for (auto& l : logins_) {
      if (std::strcmp(l.UserNo, userNo) == 0) return &l;
    }
    return nullptr;
  }
  void GetUserInfos(IDataContainer* out, const char*) override {
    for (auto& u : users_) out->Add(&u);
  }
  void GetMoneys(IDataContainer* out, const char*) override {
    for (auto& m : monies_) out->Add(&m);
  }
  const TMoney* FindMoney(const char* userNo, const char* currencyNo, const char* sign) override {
    Trace("FindMoney %s %s %s", userNo, currencyNo, sign);
    for (auto& m : monies_) {
      if (std::strcmp(m.UserNo, userNo) == 0 && std::strcmp(m.CurrencyNo, currencyNo) == 0) return &m;
    }
    return nullptr;
  }
  void GetNotices(IDataContainer* out, const char*) override {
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
    if (std::strcmp(date, "20260101") != 0) return nullptr;
    static std::vector<uint8_t> bill;
    bill.assign(59 + 5, 0);
    Put(*reinterpret_cast<char(*)[21]>(bill.data()), sign);
    bill[21] = static_cast<uint8_t>(kind);
    std::snprintf(reinterpret_cast<char*>(bill.data()) + 22, 11, "%s", date);
    std::snprintf(reinterpret_cast<char*>(bill.data()) + 34, 21, "%s", userNo);
    const int32_t textLength = 1000;  // more than the record holds
    std::memcpy(bill.data() + 55, &textLength, 4);
    std::memcpy(bill.data() + 59, "HELLO", 5);
    *length = static_cast<int>(bill.size());
    return reinterpret_cast<const char*>(bill.data());
  }
  bool IsOrderShowCapped() override { return false; }

  std::vector<TLogin> logins_;
  std::vector<TExt2Record> ext2_;

 private:
  std::mutex mutex_;  // guards spi_
  ITradeSpi* spi_ = nullptr;
  std::vector<TUserInfo> users_;
  std::vector<TMoney> monies_;
  std::vector<std::vector<uint8_t>> notices_;
};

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
  int SuspendOrder(std::uint32_t id) override { return 11; }
  int ResumeOrder(std::uint32_t id) override { return 12; }
  int MarkOrder(std::uint32_t id, char mark, const char* text) override {
    Trace("MarkOrder %u %c %s", id, mark, text);
    return 13;
  }
  int InputExecute(const TOrder* order) override {
    // The order is the head of a TExecuteInput.
    const char* target = reinterpret_cast<const TExecuteInput*>(order)->TargetContractNo;
    Trace("InputExecute %s %s %s %s %c %d %.10s", order->Insert.Sign, order->Insert.UserNo,
          order->Insert.Contract.ContractNo1, order->ParticipantNo, order->Insert.Direct, order->Insert.OrderQty,
          target);
    return 16;
  }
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
    if (std::strcmp(userNo, "emit") != 0) {
      Trace("Request45 %s %s", userNo, sign);
      return 0;
    }
    Emit(sign);
    return 0;
  }

 private:
  void Emit(const std::string& what);
  Data data_;
};

void Api::Emit(const std::string& what) {
  ITradeSpi* spi = data_.spi();
  if (spi == nullptr) return;
  TLogin& login = data_.logins_.at(0);
  if (what == "connect") {
    spi->OnConnect(&login);
  } else if (what == "disconnect7") {
    spi->OnDisconnect(7, &login);
  } else if (what == "loginY") {
    login.PswChange = 'Y';
    spi->OnLogin(0, &login);
    login.PswChange = 0;
  } else if (what == "cindral") {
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
    Put(state.StateTime, what == "exchange" ? "09:00:00" : "10:15:00");
    state.State = what == "exchange" ? 'C' : 'P';
    spi->OnExchangeState(&state);
  } else if (what == "states") {
    const int n = tradefake::EnvCount("FAKE_STATES", 0);
    for (int i = 0; i < n; ++i) {
      TExchangeState state{};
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
    auto* store = static_cast<ISettingsStore*>(gLoader->CreatePluginApi(L"SettingsStore", L"9.5.0.1"));
    uint8_t block[82];
    for (size_t i = 0; i < sizeof(block); ++i) block[i] = static_cast<uint8_t>(i + 1);
    if (what == "list3") {
      store->SetConfigRows(block, 0, 0, 3);
    } else {
      store->SetConfigBlock(block, what == "settings5" ? 5 : 6);
    }
  } else if (what.rfind("alert", 0) == 0 || what == "radar") {
    auto* watch = static_cast<IPriceAlertApi*>(gLoader->CreatePluginApi(L"PriceWatch", L"9.x.0.1"));
    uint8_t record[1206] = {};
    for (size_t i = 0; i < sizeof(record); ++i) record[i] = static_cast<uint8_t>(i % 251 + 1);
    watch->AddAlert(what == "radar" ? nullptr : record);
  } else if (what.rfind("notice", 0) == 0) {
    auto* shared = static_cast<ISharedServices*>(gLoader->CreatePluginApi(L"SharedServices", L"1.0.0.1"));
    shared->Op6550(std::atoi(what.c_str() + 6));
  }
}

Api gApi;

}  // namespace

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  gLoader = loader;
  return 0;
}
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ITradeApi*>(&gApi); }
KORVANE_EXPORT void FreePluginApi(void*) {}
