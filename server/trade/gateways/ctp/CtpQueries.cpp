// CtpctTrade's requests: the ICtpReq operations the initial chain, the pool
// and the timer send, and the hub's query and account-service requests.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "CtpSecrets.h"
#include "CtpSystemInfo.h"
#include "CtpctTrade.h"
#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

namespace {

std::string local_time_text(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  std::strftime(text, sizeof text, format, &local);
  return text;
}

bool is_option(const std::string& instrument) { return gateway::underlying_code(instrument) != instrument; }

}  // namespace

int CtpctTrade::QrySettlementInfoConfirm() {
  CThostFtdcQrySettlementInfoConfirmField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, field_text(login_.UserNo));
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQrySettlementInfoConfirm(&request, next_request_id()); });
}

int CtpctTrade::SettlementInfoConfirm() {
  CThostFtdcSettlementInfoConfirmField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, field_text(login_.UserNo));
  copy_field(request.ConfirmDate, local_time_text("%Y%m%d"));
  copy_field(request.ConfirmTime, local_time_text("%H%M%S"));
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqSettlementInfoConfirm(&request, next_request_id()); });
}

int CtpctTrade::QryInvestor() {
  CThostFtdcQryInvestorField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  int result = with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryInvestor(&request, next_request_id()); });
  if (result != 0) requeue(make_task(0));
  return result;
}

int CtpctTrade::QryProduct() {
  CThostFtdcQryProductField request{};
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryProduct(&request, next_request_id()); });
}

int CtpctTrade::QryProductGroup() {
  CThostFtdcQryProductGroupField request{};
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryProductGroup(&request, next_request_id()); });
}

int CtpctTrade::QryInstrument() {
  instrumentCount_ = 0;
  CThostFtdcQryInstrumentField request{};
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryInstrument(&request, next_request_id()); });
}

int CtpctTrade::QryContractBank() {
  CThostFtdcQryContractBankField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryContractBank(&request, next_request_id()); });
}

int CtpctTrade::QryAccountregister() {
  CThostFtdcQryAccountregisterField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.AccountID, field_text(login_.UserNo));
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryAccountregister(&request, next_request_id()); });
}

int CtpctTrade::QryNotice() {
  CThostFtdcQryNoticeField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  int result = with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryNotice(&request, next_request_id()); });
  if (result != 0) requeue(make_task(12));
  return result;
}

int CtpctTrade::QryTradingNotice() {
  CThostFtdcQryTradingNoticeField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  int result =
      with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryTradingNotice(&request, next_request_id()); });
  if (result != 0) requeue(make_task(20));
  return result;
}

int CtpctTrade::QryTradingAccount(const char* investor) {
  if (login_ok() != 'Y') return 1;
  CThostFtdcQryTradingAccountField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, investor != nullptr ? investor : "");
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryTradingAccount(&request, next_request_id()); });
}

int CtpctTrade::QryInvestorPositionDetail(const char* investor, const char* instrument) {
  if (login_ok() != 'Y') return 1;
  CThostFtdcQryInvestorPositionDetailField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, investor != nullptr ? investor : "");
  copy_field(request.InstrumentID, instrument != nullptr ? instrument : "");
  int result = with_api(
      [&](CThostFtdcTraderApi* api) { return api->ReqQryInvestorPositionDetail(&request, next_request_id()); });
  if (result != 0) requeue(make_task(8));
  return result;
}

int CtpctTrade::QryInvestorPosition(const char* investor, const char* instrument) {
  if (login_ok() != 'Y') return 1;
  CThostFtdcQryInvestorPositionField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, investor != nullptr ? investor : "");
  copy_field(request.InstrumentID, instrument != nullptr ? instrument : "");
  int result =
      with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryInvestorPosition(&request, next_request_id()); });
  if (result != 0) requeue(make_task(21));
  return result;
}

int CtpctTrade::QryDepthMarketData(const char* instrument) {
  CThostFtdcQryDepthMarketDataField request{};
  copy_field(request.InstrumentID, instrument != nullptr ? instrument : "");
  int result =
      with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryDepthMarketData(&request, next_request_id()); });
  if (result != 0) requeue(make_task(16, "", instrument != nullptr ? instrument : ""));
  return result;
}

int CtpctTrade::QrySettlementInfo(const char* investor, const char* day, int requestId) {
  CThostFtdcQrySettlementInfoField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, investor != nullptr ? investor : "");
  copy_field(request.TradingDay, day != nullptr ? day : "");
  const int result =
      with_api([&](CThostFtdcTraderApi* api) { return api->ReqQrySettlementInfo(&request, requestId); });
  // A send the API refused goes again under the same request id: the hub's
  // query waits for its answer (a statement report asks its next day only
  // then), and its kept request is found by that id.
  if (result != 0) requeue(make_task(17, investor != nullptr ? investor : "", day != nullptr ? day : "", 'N', requestId));
  return result;
}

int CtpctTrade::QryInvestorPositionCombineDetail(const char* investor) {
  if (!setting(0) && login_status() != 26) return 0;
  CThostFtdcQryInvestorPositionCombineDetailField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, investor != nullptr ? investor : "");
  int result = 1;
  if (login_ok() == 'Y') {
    const int requestId = next_request_id();
    {
      // The answer of this query rebuilds the combined positions.
      std::lock_guard<std::mutex> guard(combLock_);
      combinations_.clear();
      combRequestId_ = requestId;
    }
    result = with_api(
        [&](CThostFtdcTraderApi* api) { return api->ReqQryInvestorPositionCombineDetail(&request, requestId); });
  }
  if (result != 0) queries_.post_query_task(make_task(18, investor != nullptr ? investor : ""));
  return result;
}

int CtpctTrade::QueryCFMMCTradingAccountToken(const char* investor, const char* broker) {
  tokenAsked_ = false;
  CThostFtdcQueryCFMMCTradingAccountTokenField request{};
  copy_field(request.BrokerID, broker != nullptr ? broker : "");
  copy_field(request.InvestorID, investor != nullptr ? investor : "");
  return with_api(
      [&](CThostFtdcTraderApi* api) { return api->ReqQueryCFMMCTradingAccountToken(&request, next_request_id()); });
}

int CtpctTrade::QryInstrumentCommissionRate(const char* investor, const char* instrument, bool retry) {
  std::string user(investor != nullptr ? investor : ""), id(instrument != nullptr ? instrument : "");
  if (rates_.Has(user + "^" + id, true)) return 0;
  CThostFtdcQryInstrumentCommissionRateField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.InvestorID, user);
  copy_field(request.InstrumentID, std::string_view(id).substr(0, 50));
  int requestId = next_request_id();
  std::string key = task_key(make_task(11, user, id));
  int result = 0;
  bool sent = false;
  {
    std::lock_guard<std::mutex> guard(requestHolderLock_);
    if (commissionRequested_.count(key) != 0) return 0;
    result = with_api([&](CThostFtdcTraderApi* api) {
      if (is_option(id)) {
        CThostFtdcQryOptionInstrCommRateField option{};
        std::memcpy(&option, &request, sizeof option);
        return api->ReqQryOptionInstrCommRate(&option, requestId);
      }
      return api->ReqQryInstrumentCommissionRate(&request, requestId);
    });
    sent = result == 0;
    // Kept only when sent: an answer never comes for a refused send.
    if (sent) {
      requestHolder_[requestId] = request;
      commissionRequested_.insert(key);
    }
  }
  if (!sent && retry) requeue(make_task(11, user, id));
  if (sent) log_debug(("qry_fee_param----" + id + "----\n").c_str());
  return result;
}

int CtpctTrade::QryInstrumentMarginRate(const char* investor, const char* instrument, char hedge) {
  std::string user(investor != nullptr ? investor : ""), id(instrument != nullptr ? instrument : "");
  if (hedge == 'N') {
    int first = QryInstrumentMarginRate(investor, instrument, 'T');
    int second = QryInstrumentMarginRate(investor, instrument, 'B');
    return first != 0 ? first : second;
  }
  if (rates_ready(user, id, hedge)) return 0;
  std::string key = task_key(make_task(10, user, id, hedge));
  {
    std::lock_guard<std::mutex> guard(requestHolderLock_);
    if (marginRequested_.count(key) != 0) return 0;
  }
  int result = with_api([&](CThostFtdcTraderApi* api) {
    if (is_option(id)) {
      CThostFtdcQryOptionInstrTradeCostField request{};
      copy_field(request.BrokerID, field_text(login_.BrokerNo));
      copy_field(request.InvestorID, user);
      copy_field(request.InstrumentID, id);
      request.HedgeFlag = hedge_to_ctp(hedge);
      return api->ReqQryOptionInstrTradeCost(&request, next_request_id());
    }
    CThostFtdcQryInstrumentMarginRateField request{};
    copy_field(request.BrokerID, field_text(login_.BrokerNo));
    copy_field(request.InvestorID, user);
    copy_field(request.InstrumentID, id);
    request.HedgeFlag = hedge_to_ctp(hedge);
    return api->ReqQryInstrumentMarginRate(&request, next_request_id());
  });
  if (result == 0) {
    std::lock_guard<std::mutex> guard(requestHolderLock_);
    marginRequested_.insert(key);
  }
  return result;
}

korvane::TOrder* CtpctTrade::find_self_close_order(const CThostFtdcOptionSelfCloseField& record,
                                                   std::string_view relatedNo, std::string_view ownRef, int brokerSeq,
                                                   std::string_view localId, char suffix) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return nullptr;
  std::string sign(field_text(login_.Sign));
  std::string session = session_key(record);
  if (!relatedNo.empty()) return data->FindOrderByNo(std::string(relatedNo).c_str(), sign.c_str());
  if (own_session(session)) {
    // The hub's order id is the broker order reference of the adapter's own orders.
    const std::string ref(ownRef);
    char* end = nullptr;
    unsigned long id = std::strtoul(ref.c_str(), &end, 10);
    return end != ref.c_str() && id <= 0xFFFFFFFFul ? data->GetOrder(static_cast<uint32_t>(id)) : nullptr;
  }
  if (brokerSeq != 0) return data->FindOrderByNo(format_text("%019d%c", brokerSeq, suffix).c_str(), sign.c_str());
  return data->FindOrderByNo(std::string(localId).c_str(), sign.c_str());
}

size_t CtpctTrade::request_holder_size() {
  std::lock_guard<std::mutex> guard(requestHolderLock_);
  return requestHolder_.size();
}

// ---- hub requests ----------------------------------------------------------

int CtpctTrade::BankTransfer(const korvane::TBankTransferReq* transfer) {
  if (transfer == nullptr) return -1;
  char direction = transfer->TransferDirect;
  if (direction != 'I' && direction != 'O') return -3;
  CThostFtdcReqTransferField request{};
  fill_transfer_request(*transfer, field_text(login_.BrokerNo), request);
  int result = with_api([&](CThostFtdcTraderApi* api) {
    return direction == 'I' ? api->ReqFromBankToFutureByFuture(&request, next_request_id())
                            : api->ReqFromFutureToBankByFuture(&request, next_request_id());
  });
  // A plain memset of a dying local is removed by the compiler.
  wipe(request.Password);
  wipe(request.BankPassWord);
  return result;
}

int CtpctTrade::QryBankBalance(const korvane::TBankBalanceReq* account) {
  if (account == nullptr) return -1;
  CThostFtdcReqQueryAccountField request{};
  fill_balance_request(*account, field_text(login_.BrokerNo), request);
  int result = with_api(
      [&](CThostFtdcTraderApi* api) { return api->ReqQueryBankAccountMoneyByFuture(&request, next_request_id()); });
  // A plain memset of a dying local is removed by the compiler.
  wipe(request.Password);
  wipe(request.BankPassWord);
  return result;
}

int CtpctTrade::QryBankTransfer(const korvane::THisQry*) {
  CThostFtdcQryTransferSerialField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo));
  copy_field(request.AccountID, field_text(login_.UserNo));
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQryTransferSerial(&request, next_request_id()); });
}

int CtpctTrade::QryBill(const korvane::TBillQry* query) {
  if (query == nullptr) return -1;
  // The hub writes the date "YYYY-MM-DD" (or "YYYY-MM" for a monthly bill).
  std::string digits;
  for (char c : field_text(query->BillDate))
    if (c >= '0' && c <= '9') digits += c;
  std::string day = digits.substr(0, query->BillType == 'M' ? 6 : 8);
  std::string user(field_text(query->UserNo));
  int requestId = next_request_id();
  std::lock_guard<std::mutex> guard(requestHolderLock_);
  // Kept only when the task was stored: a dropped duplicate never gets an answer.
  if (queries_.post_keyed_task(user + day, make_task(17, user, day, 'N', requestId))) requestHolder_[requestId] = *query;
  return 0;
}

int CtpctTrade::QryExchangeState() {
  std::vector<korvane::TExchangeState> states;
  {
    std::lock_guard<std::mutex> guard(exchangeStateLock_);
    states = exchangeStates_;
  }
  if (IRawTradeSpi* hub = spi())
    for (size_t i = 0; i < states.size(); ++i) hub->OnExchangeState(this, &states[i], 0, i + 1 == states.size() ? 'Y' : 'N');
  return 0;
}

int CtpctTrade::QryCfmmcToken(const korvane::TUserRequest* request) {
  if (request == nullptr) return -1;
  queue_task(make_task(19, std::string(field_text(request->InvestorNo)), std::string(field_text(login_.BrokerNo))));
  return 0;
}

int CtpctTrade::QryCalcParam(const korvane::TCalcParamKey* key) {
  if (key == nullptr) return -1;
  TwoLeg pair{};
  std::memcpy(&pair, key, sizeof(gateway::SingleLeg));
  std::string instrument = contract_to_ctp(pair);
  std::string user(field_text(key->UserNo));
  queries_.post_query_task(make_task(10, user, instrument, 'T'));
  queries_.post_query_task(make_task(10, user, instrument, 'B'));
  queries_.post_query_task(make_task(11, user, instrument));
  return 0;
}

int CtpctTrade::GetSystemInfo(korvane::TSystemInfo* info) {
  if (info == nullptr) return -1;
  int result = 0;
  if (!collect_system_info(*this, build_.pluginName, *info, &result)) return -1;
  info->Value2 = 0;
  return result;
}

int CtpctTrade::Request45() { return QryInvestorPositionCombineDetail(std::string(field_text(login_.UserNo)).c_str()); }

// ---- password changes ------------------------------------------------------

int CtpctTrade::ChangePsw(const TLogin* login) {
  if (login == nullptr) return -1;
  char kind = login->PswState;
  if (kind != 'T' && kind != 'M') return 0;
  if (kind == 'T' && login != &login_) store_login(*login);
  int result = 1;
  if (kind == 'T') {
    CThostFtdcUserPasswordUpdateField request{};
    copy_field(request.BrokerID, field_text(login->BrokerNo));
    copy_field(request.UserID, field_text(login->UserNo));
    unscramble(request.OldPassword, login->Password);
    unscramble(request.NewPassword, login->NewPassword);
    result = with_api([&](CThostFtdcTraderApi* api) { return api->ReqUserPasswordUpdate(&request, next_request_id()); });
    wipe(request);
  } else {
    CThostFtdcTradingAccountPasswordUpdateField request{};
    copy_field(request.BrokerID, field_text(login->BrokerNo));
    copy_field(request.AccountID, field_text(login->UserNo));
    unscramble(request.OldPassword, login->Password);
    unscramble(request.NewPassword, login->NewPassword);
    copy_field(request.CurrencyID, "CNY");
    result = with_api(
        [&](CThostFtdcTraderApi* api) { return api->ReqTradingAccountPasswordUpdate(&request, next_request_id()); });
    wipe(request);
  }
  return result;
}

void CtpctTrade::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* info, int,
                                         bool) {
  bool failed = report_error(info, 41);
  int error = failed ? info->ErrorID : 0;
  login_.PswState = 'T';
  if (failed)
    wipe(login_.NewPassword);
  else if (login_.NewPassword[0] != 0) {
    std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
    wipe(login_.NewPassword);  // one kept copy of the secret
  }
  IRawTradeSpi* hub = spi();
  if (login_status() == 26) {
    if (hub != nullptr) hub->OnChangePsw(this, &login_, error);
    return;
  }
  // A change asked for at login: the client logs in again with the new password.
  login_.PswChange = 'N';
  int code = failed ? error : -3;
  set_login_error(code, answer_text(failed ? info : nullptr, code));
  if (hub != nullptr) hub->OnLogin(this, &login_, code);
}

void CtpctTrade::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*,
                                                   CThostFtdcRspInfoField* info, int, bool) {
  bool failed = report_error(info, 41);
  login_.PswState = 'M';
  if (IRawTradeSpi* hub = spi()) hub->OnChangePsw(this, &login_, failed ? info->ErrorID : 0);
}

}  // namespace ctp
