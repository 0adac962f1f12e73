// XOneTrade's queries (IXOneQry, run by the one-worker pool or directly by
// the session), the 250 ms timer that keeps funds and follow-ups flowing,
// and the follow-up and pending-query lists it serves.
#include <cstring>

#include "GatewaySecrets.h"
#include "ModuleLanguage.h"
#include "XOneTrade.h"

namespace xone {

using gateway::format_text;

namespace {

constexpr const char* kProductInfo = "hlxhfqyu_lilhlwv_6.5";

std::string text_of(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// A query's hedge flag, given as the API's code or the hub's letter.
char local_hedge(char flag) { return flag == '1' || flag == '2' || flag == '3' ? hedge_to_local(flag) : flag; }

}  // namespace

// The timer.

void XOneTrade::OnTimer(gateway::BaseSleepThread* thread) {
  if (!Ready()) {
    // The connection timeout: a front that answered stops it; otherwise the
    // first tick after the watchdog's period (a loaded machine must not call
    // a live front silent sooner).
    if (front_ok_.load()) return;
    if (gateway::steady_now_ms() - connect_ms_.load() < gateway::adapter_watchdog_ms(250)) return;
    thread->Park(false);
    AddQueryTask(13);
    return;
  }
  if (++tick_count_ > 20) {
    tick_count_ = 0;
    AddQueryTask(9);
    return;
  }
  {
    std::unique_lock<std::mutex> guard(pending_lock_);
    if (!pending_queries_.empty()) {
      FollowUp task = pending_queries_.begin()->second;
      pending_queries_.erase(pending_queries_.begin());
      guard.unlock();
      AddQueryTask(task.kind, task.text1.c_str(), "", task.text2.c_str(), 'N', task.number);
      return;
    }
  }
  {
    std::unique_lock<std::mutex> guard(followup_lock_);
    if (!followups_.empty()) {
      FollowUp entry = followups_.front();
      followups_.pop_front();
      guard.unlock();
      if (entry.kind == 10 || entry.kind == 11)
        AddQueryTask(entry.kind, entry.text3.c_str(), entry.text2.c_str(), entry.text3.c_str(), entry.flag);
      else if (entry.kind == 9)
        AddQueryTask(9, entry.text1.c_str());
      else
        AddQueryTask(entry.kind);
      return;
    }
  }
  AddQueryTask(9);
}

std::string XOneTrade::followup_key_deposit(const std::string& second, const std::string& third, char flag) {
  return "deposit^" + second + "^" + third + "^*^" + std::string(1, flag);
}

std::string XOneTrade::followup_key_fee(const std::string& second, const std::string& third, char flag) {
  return "fee^" + second + "^" + third + "^+^" + std::string(1, flag);
}

void XOneTrade::queue_followup(const FollowUp& entry) {
  auto key_of = [](const FollowUp& e) -> std::string {
    if (e.kind == 10) return followup_key_deposit(e.text2, e.text3, e.flag);
    if (e.kind == 11) return followup_key_fee(e.text2, e.text3, e.flag);
    return e.text1;
  };
  std::lock_guard<std::mutex> guard(followup_lock_);
  if (entry.kind == 9 || entry.kind == 10 || entry.kind == 11) {
    const std::string key = key_of(entry);
    for (const FollowUp& waiting : followups_)
      if (waiting.kind == entry.kind && key_of(waiting) == key) return;
  }
  followups_.push_back(entry);
}

size_t XOneTrade::FollowUpCount() {
  std::lock_guard<std::mutex> guard(followup_lock_);
  return followups_.size();
}

void XOneTrade::queue_pending_query(const std::string& key, const FollowUp& task) {
  std::lock_guard<std::mutex> guard(pending_lock_);
  pending_queries_.emplace(key, task);  // an equal key waiting: nothing changes
}

void XOneTrade::reset_fill_marks() { fill_map_.FreeAll(); }

void XOneTrade::reset_pos_marks() { pos_map_.FreeAll(); }

// The session's own operations.

void XOneTrade::ReportTimeout() {
  CThostFtdcRspInfoField info{};
  info.ErrorID = 100017;
  ReportError(&info, 3);
}

int XOneTrade::ReportDisconnect() {
  if (!open_.load()) return 0;
  // One more connection per adapter; a failed one is reported once, with
  // the report below (not a second time before it).
  if (retry_connect_.exchange(false)) Connect();
  ReportTimeout();
  SetLoginError(100017, ErrorMapText(100017).substr(0, 200));
  if (spi() != nullptr) spi()->OnDisconnect(this, &login_, 100017);
  return 0;
}

int XOneTrade::Reopen(int) { return Reset(0); }

int XOneTrade::Authenticate() {
  XOneTradePlatform::CThostFtdcReqAuthenticateField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.UserID, User());
  copy_field(request.UserProductInfo, kProductInfo);
  copy_field(request.AuthCode, field_text(login_.AuthCode));
  copy_field(request.AppID, kProductInfo);
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqAuthenticate(&request, NextRequestId()); });
}

int XOneTrade::UserLogin() {
  reset_fill_marks();
  reset_pos_marks();
  XOneTradePlatform::CThostFtdcReqUserLoginField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.UserID, User());
  copy_field(request.UserProductInfo, kProductInfo);
  char ip[51] = {};
  if (local_ip(ip, sizeof ip)) {
    copy_field(request.ClientIPAddress, ip);
    copy_field(login_.ClientIp, ip);
    char mac[21] = {};
    local_mac(mac, sizeof mac, ip);
    copy_field(login_.ClientMac, mac);
  }
  // The password in clear only in the request being sent, wiped after.
  gateway::unscramble(request.Password, login_.Password);
  const int result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqUserLogin(&request, NextRequestId()); });
  gateway::wipe(request);
  return result;
}

// The queries. A refused send is queued again at once, but only while the
// session is logged in: the object a reset leaves behind refuses every
// request, and re-queuing there would spin the worker until the adapter goes.

int XOneTrade::QrySettlementConfirm() {
  XOneTradePlatform::CThostFtdcQrySettlementInfoConfirmField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.InvestorID, User());
  return WithApi(
      [&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQrySettlementInfoConfirm(&request, NextRequestId()); });
}

int XOneTrade::ConfirmSettlement() {
  XOneTradePlatform::CThostFtdcSettlementInfoConfirmField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.InvestorID, User());
  copy_field(request.ConfirmDate, FormatNow("%Y%m%d"));
  copy_field(request.ConfirmTime, FormatNow("%H%M%S"));
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqSettlementInfoConfirm(&request, NextRequestId()); });
}

int XOneTrade::QryInvestor() {
  XOneTradePlatform::CThostFtdcQryInvestorField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.InvestorID, User());
  const int result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryInvestor(&request, NextRequestId()); });
  if (result != 0 && SessionUp()) AddQueryTask(0);
  return result;
}

int XOneTrade::QryProduct() {
  XOneTradePlatform::CThostFtdcQryProductField request{};
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryProduct(&request, NextRequestId()); });
}

int XOneTrade::QryProductGroup() {
  XOneTradePlatform::CThostFtdcQryProductGroupField request{};
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryProductGroup(&request, NextRequestId()); });
}

int XOneTrade::QryInstrument() {
  XOneTradePlatform::CThostFtdcQryInstrumentField request{};
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryInstrument(&request, NextRequestId()); });
}

int XOneTrade::QryContractBank() {
  XOneTradePlatform::CThostFtdcQryContractBankField request{};
  copy_field(request.BrokerID, Broker());
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryContractBank(&request, NextRequestId()); });
}

int XOneTrade::QryAccountRegister() {
  XOneTradePlatform::CThostFtdcQryAccountregisterField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.AccountID, User());
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryAccountregister(&request, NextRequestId()); });
}

int XOneTrade::QryNotice() {
  XOneTradePlatform::CThostFtdcQryNoticeField request{};
  copy_field(request.BrokerID, Broker());
  const int result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryNotice(&request, NextRequestId()); });
  if (result != 0 && SessionUp()) AddQueryTask(12);
  return result;
}

int XOneTrade::QryCommission(const char* name, const char* data, const char* contract, char flag, int retry) {
  if (contract == nullptr || contract[0] == 0) return 0;
  // The fee cache that would answer first comes with a later build.
  if (flag == 'N') {
    QryCommission(name, data, contract, 'T', retry);
    return QryCommission(name, data, contract, 'B', retry);
  }
  const std::string investor = text_of(name), instrument = text_of(contract);
  // Rates already cached need no query (they are reported from the cache).
  if (report_cached_calc_param(investor, text_of(data), instrument, local_hedge(flag))) return 0;
  const std::string key = format_text("%s^%s^%s^%c", investor.c_str(), text_of(data).c_str(), instrument.c_str(), flag);
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    if (commission_in_flight_.count(key) != 0) return 0;
  }
  const bool option = OptionUnderlying(instrument) != instrument;
  int result;
  const int32_t number = NextRequestId();
  if (option) {
    XOneTradePlatform::CThostFtdcQryOptionInstrCommRateField request{};
    copy_field(request.BrokerID, Broker());
    copy_field(request.InvestorID, investor);
    copy_field(request.InstrumentID, instrument);
    {
      std::lock_guard<std::mutex> guard(request_lock_);
      auto& stored = commission_requests_[number];
      std::memcpy(&stored, &request, sizeof stored);
    }
    result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryOptionInstrCommRate(&request, number); });
  } else {
    XOneTradePlatform::CThostFtdcQryInstrumentCommissionRateField request{};
    copy_field(request.BrokerID, Broker());
    copy_field(request.InvestorID, investor);
    copy_field(request.InstrumentID, instrument);
    {
      std::lock_guard<std::mutex> guard(request_lock_);
      commission_requests_[number] = request;
    }
    result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryInstrumentCommissionRate(&request, number); });
  }
  if (result != 0 && retry != 0 && SessionUp()) {
    AddQueryTask(11, data, name, contract, flag, retry);
  } else if (result == 0) {
    std::lock_guard<std::mutex> guard(request_lock_);
    commission_in_flight_.insert(key);
  }
  return result;
}

int XOneTrade::QryMargin(const char* name, const char* data, const char* contract, char flag, int retry) {
  const std::string instrument = text_of(contract);
  const std::string underlying = OptionUnderlying(instrument);
  if (instrument.empty() || underlying.empty()) return 0;
  const std::string investor = text_of(name), exchange = text_of(data);
  if (flag != 'N' && report_cached_calc_param(investor, exchange, instrument, local_hedge(flag))) return 0;
  const std::string key = format_text("%s^%s^%s^%c", investor.c_str(), exchange.c_str(), underlying.c_str(), flag);
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    if (margin_in_flight_.count(key) != 0) return 0;
  }
  if (flag == 'N') {
    QryMargin(name, data, contract, 'T', retry);
    return QryMargin(name, data, contract, 'B', retry);
  }
  const int32_t number = NextRequestId();
  int result;
  if (underlying != instrument) {
    XOneTradePlatform::CThostFtdcQryOptionInstrTradeCostField request{};
    copy_field(request.BrokerID, Broker());
    copy_field(request.InvestorID, investor);
    copy_field(request.InstrumentID, instrument);
    copy_field(request.ExchangeID, exchange);
    request.HedgeFlag = flag;
    result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryOptionInstrTradeCost(&request, number); });
  } else {
    XOneTradePlatform::CThostFtdcQryInstrumentMarginRateField request{};
    copy_field(request.BrokerID, Broker());
    copy_field(request.InvestorID, investor);
    copy_field(request.InstrumentID, underlying);
    request.HedgeFlag = flag;
    result = WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryInstrumentMarginRate(&request, number); });
  }
  std::lock_guard<std::mutex> guard(request_lock_);
  margin_contracts_[number] = underlying;
  if (result == 0) margin_in_flight_.insert(key);
  return result;
}

int XOneTrade::QryFunds() {
  if (!SessionUp()) return 1;
  XOneTradePlatform::CThostFtdcQryTradingAccountField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.InvestorID, User());
  copy_field(request.CurrencyID, "CNY");
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryTradingAccount(&request, NextRequestId()); });
}

int XOneTrade::QryPositionDetail(const char* contract) {
  if (!SessionUp()) return 1;
  XOneTradePlatform::CThostFtdcQryInvestorPositionDetailField request{};
  copy_field(request.BrokerID, Broker());
  copy_field(request.InvestorID, User());
  copy_field(request.InstrumentID, text_of(contract));
  const int result =
      WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryInvestorPositionDetail(&request, NextRequestId()); });
  if (result != 0 && SessionUp()) AddQueryTask(8);
  return result;
}

int XOneTrade::QryDepthQuote(const char* exchange, const char* contract) {
  XOneTradePlatform::CThostFtdcQryDepthMarketDataField request{};
  copy_field(request.InstrumentID, text_of(contract));
  copy_field(request.ExchangeID, text_of(exchange));
  const int result =
      WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryDepthMarketData(&request, NextRequestId()); });
  if (result != 0) {
    if (SessionUp()) AddQueryTask(16);
    LogText(ErrorMapText(result).c_str());
  }
  return result;
}

int XOneTrade::QrySettlementInfo(const char* account, const char* tradingDay, int requestId) {
  XOneTradePlatform::CThostFtdcQrySettlementInfoField request{};
  copy_field(request.BrokerID, Broker());
  const std::string who = text_of(account);
  copy_field(request.InvestorID, who.empty() ? std::string(User()) : who);
  copy_field(request.TradingDay, text_of(tradingDay));
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQrySettlementInfo(&request, requestId); });
}

int XOneTrade::QryVerificationToken() { return QryCfmmcToken(nullptr); }

int XOneTrade::QryCombPositionDetail(const char* account) {
  if (!SessionUp()) return 1;
  XOneTradePlatform::CThostFtdcQryInvestorPositionCombineDetailField request{};
  copy_field(request.BrokerID, Broker());
  const std::string who = text_of(account);
  copy_field(request.InvestorID, who.empty() ? std::string(User()) : who);
  const int32_t number = NextRequestId();
  {
    // The answer refills the combinations of this query only.
    std::lock_guard<std::mutex> guard(comb_lock_);
    comb_positions_.clear();
    comb_request_ = number;
  }
  const int result = WithApi(
      [&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryInvestorPositionCombineDetail(&request, number); });
  if (result != 0 && SessionUp()) AddQueryTask(19);
  return result;
}

int XOneTrade::QryCancelAutoExec(const char* account) {
  if (!SessionUp()) return 1;
  XOneTradePlatform::CThostFtdcQryCancelAutoExecOptionField request{};
  copy_field(request.BrokerID, Broker());
  const std::string who = text_of(account);
  copy_field(request.InvestorID, who.empty() ? std::string(User()) : who);
  copy_field(request.ExchangeID, "DCE");
  return WithApi(
      [&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQryCancelAutoExecOption(&request, NextRequestId()); });
}

}  // namespace xone
