// XOneTrade's account services: the password change, the settlement bill,
// the bank balance, the exchange states kept from the instrument status
// pushes, and the CFMMC monitoring-centre token.
#include <cstddef>
#include <cstring>
#include <ctime>

#include "GatewaySecrets.h"
#include "XOneTrade.h"
#include "korvane/LoginRecordState.h"
#include "xone/Account.h"

namespace xone {

using korvane::TLogin;

namespace {

// The span of a password-change request that is taken over as the login
// record; Status and LoginOk inside it stay the adapter's.
constexpr size_t kChangeSpan = 1590;
constexpr size_t kStatusAt = offsetof(TLogin, Status);
constexpr size_t kLoginOkAt = offsetof(TLogin, LoginOk);
static_assert(kStatusAt + sizeof(int32_t) <= kLoginOkAt && kLoginOkAt < kChangeSpan && kChangeSpan <= sizeof(TLogin));

}  // namespace

int XOneTrade::ChangePsw(const TLogin* login) {
  if (login == nullptr) return -1;
  const char kind = login->PswState;
  if (kind != 'T' && kind != 'M') return 0;
  if (kind == 'T' && login != &login_) {
    // The request becomes the login the next connection uses, except the
    // session state, which stays that of this adapter.
    const char* from = reinterpret_cast<const char*>(login);
    char* to = reinterpret_cast<char*>(&login_);
    std::lock_guard<std::mutex> guard(login_lock_);
    std::memcpy(to, from, kStatusAt);
    std::memcpy(to + kStatusAt + sizeof(int32_t), from + kStatusAt + sizeof(int32_t),
                kLoginOkAt - kStatusAt - sizeof(int32_t));
    std::memcpy(to + kLoginOkAt + 1, from + kLoginOkAt + 1, kChangeSpan - kLoginOkAt - 1);
  }
  const int32_t number = NextRequestId();
  int result;
  if (kind == 'T') {
    XOneTradePlatform::CThostFtdcUserPasswordUpdateField request{};
    copy_field(request.BrokerID, field_text(login->BrokerNo));
    copy_field(request.UserID, field_text(login->UserNo));
    gateway::unscramble(request.OldPassword, login->Password);
    gateway::unscramble(request.NewPassword, login->NewPassword);
    result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
      return api->ReqUserPasswordUpdate(&request, number);
    });
    gateway::wipe(request);
  } else {
    XOneTradePlatform::CThostFtdcTradingAccountPasswordUpdateField request{};
    copy_field(request.BrokerID, field_text(login->BrokerNo));
    copy_field(request.AccountID, field_text(login->UserNo));
    gateway::unscramble(request.OldPassword, login->Password);
    gateway::unscramble(request.NewPassword, login->NewPassword);
    copy_field(request.CurrencyID, "CNY");
    result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
      return api->ReqTradingAccountPasswordUpdate(&request, number);
    });
    gateway::wipe(request);
  }
  return result;
}

int XOneTrade::QryBill(const korvane::TBillQry* query) {
  if (query == nullptr) return 0;
  const std::string date = bill_date_text(field_text(query->BillDate), query->BillType);
  if (LogIf(date.empty(), "bill date not read: %s at %s(%d): func %s", std::string(field_text(query->BillDate)).c_str(),
            kSource, __LINE__, "XOneTrade::QryBill"))
    return 0;
  const std::string user(field_text(query->UserNo));
  const std::string key = user + date;
  std::lock_guard<std::mutex> pending(pending_lock_);
  if (pending_queries_.count(key) != 0) return 0;  // the equal request waits already
  const int32_t number = NextRequestId();
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    bill_requests_[number] = *query;
  }
  FollowUp task;
  task.kind = 17;
  task.text1 = user;
  task.text2 = date;
  task.number = number;
  pending_queries_.emplace(key, task);
  return 0;
}

int XOneTrade::QryBankBalance(const korvane::TBankBalanceReq* request) {
  if (request == nullptr) return -1;
  XOneTradePlatform::CThostFtdcReqQueryAccountField query{};
  copy_field(query.BankID, field_text(request->BankNo));
  copy_field(query.BankBranchID, "0000");
  copy_field(query.BrokerID, Broker());
  copy_field(query.BankAccount, field_text(request->BankAccount));
  gateway::unscramble(query.BankPassWord, request->BankPassword);
  copy_field(query.AccountID, field_text(request->UserNo));
  gateway::unscramble(query.Password, request->FundPassword);
  copy_field(query.CurrencyID, field_text(request->CurrencyNo));
  query.SecuPwdFlag = '1';
  const int32_t number = NextRequestId();
  const int result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
    return api->ReqQueryBankAccountMoneyByFuture(&query, number);
  });
  gateway::wipe(query);
  return result;
}

korvane::TExchangeState XOneTrade::keep_exchange_state(const XOneTradePlatform::CThostFtdcInstrumentStatusField& record) {
  korvane::TLegSignKey leg{};
  code_to_local(field_text(record.ExchangeID), field_text(record.InstrumentID), leg);
  korvane::TExchangeState state{};
  copy_field(state.Sign, field_text(leg.Sign));
  copy_field(state.ExchangeNo, field_text(leg.Key.ExchangeNo));
  state.CommodityType = leg.Key.CommodityType;
  copy_field(state.CommodityNo, field_text(leg.Key.CommodityNo));
  const int clock = exchange_clock_index(field_text(leg.Key.ExchangeNo));
  const std::time_t at = std::time(nullptr) + (clock >= 0 ? exchange_clock_offsets_[clock].load() : 0);
  copy_field(state.StateTime, FormatTime("%Y-%m-%d %H:%M:%S", at));
  state.State = trade_state_of(record.InstrumentStatus);
  std::lock_guard<std::mutex> guard(states_lock_);
  exchange_states_.push_back(state);
  return state;
}

int XOneTrade::QryExchangeState() {
  std::vector<korvane::TExchangeState> states;
  {
    std::lock_guard<std::mutex> guard(states_lock_);
    states = exchange_states_;
  }
  if (spi() == nullptr) return 0;
  for (size_t i = 0; i < states.size(); ++i)
    spi()->OnExchangeState(this, &states[i], 0, i + 1 == states.size() ? 'Y' : 'N');
  return 0;
}

int XOneTrade::QryCfmmcToken(const korvane::TUserRequest* request) {
  XOneTradePlatform::CThostFtdcQueryCFMMCTradingAccountTokenField query{};
  copy_field(query.InvestorID, request != nullptr ? std::string(field_text(request->UserNo)) : User());
  const int32_t number = NextRequestId();
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
    return api->ReqQueryCFMMCTradingAccountToken(&query, number);
  });
}

}  // namespace xone
