// KstTrade's session: Open and Close, the kit instance's life, authentication
// and login, the chain of queued queries to ready (26), the timer, the
// password changes and the chain's answers.
#include <chrono>
#include <cstring>
#include <thread>
#include <ctime>

#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "HostIdentity.h"
#include "KstTrade.h"
#include "ModuleLanguage.h"
#include "korvane/LoginRecordState.h"
#include "platform/Codepage.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using namespace KingstarAPI;

namespace {

constexpr const char* kProductInfo = "izdrmlpe_bg";

std::string today(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
}

// Copies a hub password into a kit field without the hub's offset.
template <size_t N, size_t M>
void lower_password(char (&out)[N], const char (&in)[M]) {
  gateway::unscramble(out, in);
}

}  // namespace

int KstTrade::Open(const korvane::TLogin* login) {
  if (login == nullptr) return -1;
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    store_login(*login);
    // Copied back by the hub at every login event; this adapter never fills them.
    login_.ExtValue = 0;
    std::memset(login_.ExtText2, 0, sizeof login_.ExtText2);
  }
  set_login_status(0);
  if (login_.NewPassword[0] != 0) {
    login_.PswState = 'T';
    return ChangePsw(&login_);
  }
  Reconnect(4);
  const char flow = login_.ServerType;
  std::string front = format_text("tcp://%s:%d", std::string(field_text(login_.Address)).c_str(), login_.Port);
  const int result = WithApi([&](CThostFtdcTraderApi* api) {
    if (flow == 'n') {
      CThostFtdcFensUserInfoField user{};
      copy_field(user.BrokerID, Broker());
      copy_field(user.UserID, User());
      user.LoginMode = '0';
      api->RegisterFensUserInfo(&user);
      user.LoginMode = '1';
      api->RegisterFensUserInfo(&user);
      api->RegisterNameServer(front.data());
    } else {
      api->RegisterFront(front.data());
    }
    log_debug("Kst Init\n");
    api->Init();
    log_debug("Kst Init2\n");
    return 0;
  });
  if (result != 0) return -1;
  connectCountdown_ = 5;
  timer_.Wake();
  return 0;
}

int KstTrade::Close(int reason) {
  const int result = Reconnect(reason);
  std::lock_guard<std::mutex> guard(loginLock_);
  gateway::wipe(login_.Password);
  gateway::wipe(login_.NewPassword);
  return result;
}

int KstTrade::Reconnect(int reason) {
  set_login_ok('N');
  timer_.Park(true);
  CThostFtdcTraderApi* made = CreateTraderApi();
  CThostFtdcTraderApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(apiLock_);
    old = traderApi_;
    traderApi_ = made;
    vocApi_ = made != nullptr ? static_cast<CKSVocApi*>(made->LoadExtApi(static_cast<CKSVocSpi*>(this), KS_EXT_VOC))
                              : nullptr;
    optionApi_ = made != nullptr ? static_cast<CKSOptionApi*>(
                                       made->LoadExtApi(static_cast<CKSOptionSpi*>(this), KS_EXT_OPTION))
                                 : nullptr;
  }
  // Outside the lock: the release waits for the old instance's callback
  // thread, which may be waiting for the shared side.
  ReleaseTraderApi(old);
  if (frontConnected_.exchange(false) && reason != 4 && spi() != nullptr)
    spi()->OnDisconnect(this, &login_, linkEvent_.load());
  return 0;
}

void KstTrade::OnFrontConnected() {
  frontConnected_ = true;
  linkEvent_ = 1;
  noticeSeq_ = 0;
  held_.reset();  // pushes are held again until this session is ready
  timer_.Park(false);
  if (spi() != nullptr) spi()->OnConnect(this, &login_);
  log_debug("Kst OnFrontConnected\n");
  SendAuthenticate();
}

void KstTrade::OnFrontDisconnected(int) {
  set_login_ok('N');
  linkEvent_ = 2;
  timer_.Park(false);
  PostQuery(14, nullptr);
}

int KstTrade::SendAuthenticate() {
  CThostFtdcReqAuthenticateField request{};
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    copy_field(request.BrokerID, field_text(login_.BrokerNo));
    copy_field(request.UserID, field_text(login_.UserNo));
    copy_field(request.AuthCode, field_text(login_.AuthCode));
    copy_field(request.AppID, field_text(login_.AppId).substr(0, 28));
  }
  copy_field(request.UserProductInfo, kProductInfo);
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqAuthenticate(&request, NextRequestId()); });
}

void KstTrade::OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int, bool) {
  log_debug("Kst OnRspAuthenticate\n");
  if (info != nullptr && info->ErrorID != 0 && info->ErrorID != 987) {
    login_.ErrorCode = info->ErrorID;
    platform::CopyTextToField(login_.ErrorText, sizeof login_.ErrorText, MapErrorText(info->ErrorID, info->ErrorMsg),
                              gateway::module_code_page());
    if (spi() != nullptr) spi()->OnLogin(this, &login_, info->ErrorID);
    return;
  }
  SendLogin();
}

int KstTrade::SendLogin() {
  CThostFtdcReqUserLoginField request{};
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    copy_field(request.BrokerID, field_text(login_.BrokerNo));
    copy_field(request.UserID, field_text(login_.UserNo));
    lower_password(request.Password, login_.Password);
    if (localIp_.empty()) {
      localIp_ = std::string(field_text(login_.ClientIp)).substr(0, 20);
      localMac_ = std::string(field_text(login_.ClientMac)).substr(0, 31);
      if (localIp_.empty()) gateway::local_ip(localIp_, 15);
      if (localMac_.empty()) localMac_ = gateway::mac_for_ip(localIp_, gateway::exe_dir()).substr(0, 31);
    }
    copy_field(request.MacAddress, localMac_);
    copy_field(request.ClientIPAddress, localIp_);
  }
  copy_field(request.UserProductInfo, kProductInfo);
  const int result =
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqUserLogin(&request, NextRequestId()); });
  gateway::wipe(request);
  return result;
}

void KstTrade::OnRspUserLogin(CThostFtdcRspUserLoginField* record, CThostFtdcRspInfoField* info, int, bool last) {
  log_debug("Kst OnRspUserLogin\n");
  ReportError(info, 5);
  const int number = info != nullptr ? info->ErrorID : 0;
  login_.UserType = 'c';
  set_login_ok(number == 0 ? 'Y' : 'N');
  login_.PswChange = (number == 131 || (number >= 134 && number <= 141) || number == 143 || number == 144) ? 'Y' : 'N';
  if (record != nullptr) {
    std::lock_guard<std::mutex> guard(loginLock_);
    if (login_.NewPassword[0] != 0) {
      std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
      gateway::wipe(login_.NewPassword);
    }
    copy_field(login_.BrokerNo, field_text(record->BrokerID));
    copy_field(login_.UserNo, field_text(record->UserID));
    copy_field(login_.LoginTime, field_text(record->LoginTime));
    copy_field(login_.TradeDate, ToHubDate(field_text(record->TradingDay)));
    const std::string_view day = field_text(record->TradingDay);
    if (day.size() == 8) tradingYear_ = std::atoi(std::string(day.substr(0, 4)).c_str());
  }
  if (record != nullptr) {
    const std::pair<const char*, const char*> clocks[] = {{"SHFE", record->SHFETime}, {"CFFEX", record->FFEXTime},
                                                          {"DCE", record->DCETime},   {"ZCE", record->CZCETime},
                                                          {"INE", record->INETime}};
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::lock_guard<std::mutex> guard(clockLock_);
    for (const auto& [exchange, time] : clocks) {
      const int64_t at = time[0] == '-' || time[0] == 0 ? -1 : ParseTodayTime(time, "%H:%M:%S");
      clockOffsets_[exchange] = at < 0 ? 0 : at - now;
    }
    sessionKeys_.insert(format_text("%s^%d^%u", record->BrokerID, record->FrontID,
                                    static_cast<unsigned>(record->SessionID)));
    frontId_ = record->FrontID;
    sessionId_ = record->SessionID;
  }
  if (record != nullptr) {
    // A new session: its combinations and their legs' open prices come again.
    {
      std::lock_guard<std::mutex> guard(openPriceLock_);
      openPrices_.clear();
    }
    std::lock_guard<std::mutex> guard(dataLock_);
    comboPositions_.clear();
  }
  int result = number;
  const std::string message = info != nullptr ? std::string(field_text(info->ErrorMsg)) : std::string();
  if (number == 132 || number == 133 || number == 142 || number == -61) {
    result = 0;
    set_login_ok('Y');
    bool fresh;
    {
      std::lock_guard<std::mutex> guard(noticeLock_);
      fresh = shownNotices_.insert(message).second;
    }
    if (fresh) {
      log_text(platform::GbkToUtf8(message).c_str());
      std::vector<char> buffer(sizeof(korvane::TNotice) + message.size() + 1, 0);
      auto* notice = reinterpret_cast<korvane::TNotice*>(buffer.data());
      copy_field(notice->Sign, field_text(login_.Sign));
      notice->Seq = ++noticeSeq_;
      copy_field(notice->UserNo, field_text(login_.UserNo));
      notice->Kind[0] = 'T';
      notice->Kind[1] = 'U';
      if (record != nullptr) {
        copy_field(notice->BrokerNo, field_text(record->BrokerID));
        copy_field(notice->SendTime, field_text(record->LoginTime));
      }
      copy_field(notice->Title, "KST Login");
      notice->TextLength = static_cast<int32_t>(message.size());
      std::memcpy(buffer.data() + sizeof(korvane::TNotice), message.data(), message.size());
      if (spi() != nullptr) spi()->OnNotice(this, notice, 0, 'Y');
    }
  }
  login_.ErrorCode = number;
  platform::CopyTextToField(login_.ErrorText, sizeof login_.ErrorText,
                            number != 0 ? MapErrorText(number, message.c_str()) : platform::GbkToUtf8(message),
                            gateway::module_code_page());
  if (spi() != nullptr) spi()->OnLogin(this, &login_, result);
  korvane::TUserInfo user{};
  copy_field(user.Sign, field_text(login_.Sign));
  copy_field(user.UserNo, field_text(login_.UserNo));
  copy_field(user.BrokerUserNo, field_text(login_.UserNo));
  user.UserKind = 'P';
  if (spi() != nullptr) spi()->OnUserInfo(this, &user, result, last ? 'Y' : 'N');
  if (last && spi() != nullptr) {
    for (const char* code : {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"}) {
      korvane::TTradeExchange exchange{};
      copy_field(exchange.Sign, field_text(login_.Sign));
      copy_field(exchange.ExchangeNo, code);
      spi()->OnExchange(this, &exchange, 0, 'Y');
    }
  }
  if (result == 0) NextInitStep(0, 0);
}

void KstTrade::OnRspUserLogout(CThostFtdcUserLogoutField*, CThostFtdcRspInfoField* info, int, bool) {
  set_login_ok('N');
  if (spi() != nullptr) spi()->OnLogout(this, &login_, info != nullptr ? info->ErrorID : 0);
}

int KstTrade::NextInitStep(int step, int error) {
  if (login_status() == korvane::kTipReady) return 0;
  int status = 0;
  std::vector<int> kinds;
  if (error == 0) {
    // A step answers only at its place in the chain: a money or position
    // answer of a query queued before a Close or a reopen must not carry the
    // new login past the steps it has not made.
    const int current = login_status();
    const int expected = step == 0 ? 0 : (step == 3 || step == 4) ? 11 : (step == 8 || step == 16) ? 21 : step == 11 ? 23 : -1;
    if (expected >= 0 && current != expected) {
      LogIf(true, "chain step %d answered at status %d, ignored", step, current);
      return 1;
    }
    switch (step) {
      case 0: kinds = {3}; status = 11; break;
      case 3: kinds = {4}; status = 11; break;
      case 4: kinds = {0, 8}; status = 21; break;
      case 8:
        if (GetSwitch(0) != 0) {
          kinds = {17};
          status = 21;
        } else {
          kinds = {9};
          status = 23;
        }
        break;
      case 16: kinds = {9}; status = 23; break;
      case 11: status = korvane::kTipReady; break;
      default: return 1;
    }
  }
  korvane::ITradeData* data = trade_data();
  std::string user = User(), sign(field_text(login_.Sign));
  korvane::TLogin* hub = data != nullptr ? data->GetLogin(user.c_str(), sign.c_str()) : nullptr;
  if (LogIf(hub == nullptr, "login info not exist, %s %s", user.c_str(), sign.c_str())) return 1;
  set_login_status(status);
  login_.ErrorCode = error;
  std::string text = error != 0 ? MapErrorText(error, "") : std::string();
  platform::CopyTextToField(login_.ErrorText, sizeof login_.ErrorText, text, gateway::module_code_page());
  data->LockData();
  hub->Status = status;
  hub->ErrorCode = error;
  std::memcpy(hub->ErrorText, login_.ErrorText, sizeof hub->ErrorText);
  data->UnlockData();
  if (spi() != nullptr) spi()->OnInitProgress(this, hub, error, status);
  // The pushes held so far reach the hub after the initial queries, in arrival order.
  if (status == korvane::kTipReady) ReplayHeld();
  for (int kind : kinds) PostQuery(kind, nullptr);
  if (status == korvane::kTipReady) {
    moneyCountdown_ = 3;
    PostQuery(1, nullptr);
    PostQuery(2, nullptr);
    PostQuery(12, nullptr);
    timer_.Wake();
  }
  return 0;
}

void KstTrade::OnTimer(gateway::BaseSleepThread*) {
  if (login_status() == korvane::kTipReady && login_ok() == 'Y') {
    if (--refreshCountdown_ < 1 && refreshPending_.exchange(false)) {
      refreshCountdown_ = 3;
      PostQuery(17, nullptr);
      return;
    }
    if (--moneyCountdown_ < 1) {
      moneyCountdown_ = GetSwitch(2);
      PostQuery(9, nullptr);
    }
    return;
  }
  if (--connectCountdown_ < 1) {
    connectCountdown_ = 5;
    timer_.Park(false);
    PostQuery(13, nullptr);
  }
}

int KstTrade::ReportTimeout() {
  login_.ErrorCode = 3;
  platform::CopyTextToField(login_.ErrorText, sizeof login_.ErrorText, MapErrorText(3, ""),
                            gateway::module_code_page());
  if (spi() != nullptr) spi()->OnDisconnect(this, &login_, 3);
  return 0;
}

int KstTrade::ChangePsw(const korvane::TLogin* request) {
  if (request == nullptr) return -1;
  if (request->PswState == 'T') {
    CThostFtdcUserPasswordUpdateField record{};
    {
      std::lock_guard<std::mutex> guard(loginLock_);
      // Only the identity and the passwords: the rest of the record is the
      // kit thread's while a login is answered.
      if (request != &login_) {
        std::memcpy(login_.BrokerNo, request->BrokerNo, sizeof login_.BrokerNo);
        std::memcpy(login_.UserNo, request->UserNo, sizeof login_.UserNo);
        std::memcpy(login_.Password, request->Password, sizeof login_.Password);
        std::memcpy(login_.NewPassword, request->NewPassword, sizeof login_.NewPassword);
      }
      login_.PswState = 'T';
      copy_field(record.BrokerID, field_text(login_.BrokerNo));
      copy_field(record.UserID, field_text(login_.UserNo));
      lower_password(record.OldPassword, login_.Password);
      lower_password(record.NewPassword, login_.NewPassword);
    }
    const int result =
        WithApi([&](CThostFtdcTraderApi* api) { return api->ReqUserPasswordUpdate(&record, NextRequestId()); });
    gateway::wipe(record);
    return result == kNoApi ? -1 : result;
  }
  if (request->PswState == 'M') {
    CThostFtdcTradingAccountPasswordUpdateField record{};
    copy_field(record.BrokerID, field_text(request->BrokerNo));
    copy_field(record.AccountID, field_text(request->UserNo));
    lower_password(record.OldPassword, request->Password);
    lower_password(record.NewPassword, request->NewPassword);
    const int result = WithApi(
        [&](CThostFtdcTraderApi* api) { return api->ReqTradingAccountPasswordUpdate(&record, NextRequestId()); });
    gateway::wipe(record);
    return result == kNoApi ? -1 : result;
  }
  return 0;
}

void KstTrade::OnRspUserPasswordUpdate(CThostFtdcUserPasswordUpdateField*, CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 41);
  // The hub hears a copy taken under the login's lock: a change asked for
  // meanwhile writes the live record on another thread.
  korvane::TLogin copy;
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    login_.PswState = 'T';
    if (info != nullptr && info->ErrorID != 0) {
      gateway::wipe(login_.NewPassword);
    } else {
      std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
      gateway::wipe(login_.NewPassword);
    }
    korvane::CopyLoginRecord(copy, login_);
  }
  if (spi() != nullptr) spi()->OnChangePsw(this, &copy, info != nullptr ? info->ErrorID : 0);
  gateway::wipe(copy);
}

void KstTrade::OnRspTradingAccountPasswordUpdate(CThostFtdcTradingAccountPasswordUpdateField*,
                                                 CThostFtdcRspInfoField* info, int, bool) {
  ReportError(info, 41);
  korvane::TLogin copy;
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    login_.PswState = 'M';
    korvane::CopyLoginRecord(copy, login_);
  }
  if (spi() != nullptr) spi()->OnChangePsw(this, &copy, info != nullptr ? info->ErrorID : 0);
  gateway::wipe(copy);
}

void KstTrade::OnRspError(CThostFtdcRspInfoField* info, int, bool) {
  if (info == nullptr) return;
  CThostFtdcRspInfoField amended = *info;
  if (login_status() != korvane::kTipReady) {
    std::string text = format_text("%s, Step:%d", info->ErrorMsg, login_status());
    copy_field(amended.ErrorMsg, text);
  }
  ReportError(&amended, 52);
}

// The queued queries.

int KstTrade::QrySettlementConfirm() {
  CThostFtdcQrySettlementInfoConfirmField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQrySettlementInfoConfirm(&record, NextRequestId()); });
}

int KstTrade::ConfirmSettlement() {
  CThostFtdcSettlementInfoConfirmField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  copy_field(record.ConfirmDate, today("%Y%m%d"));
  copy_field(record.ConfirmTime, today("%H%M%S"));
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqSettlementInfoConfirm(&record, NextRequestId()); });
}

int KstTrade::QryInvestor() {
  CThostFtdcQryInvestorField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryInvestor(&record, NextRequestId()); });
}

int KstTrade::QryContractBank() {
  CThostFtdcQryContractBankField record{};
  copy_field(record.BrokerID, Broker());
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryContractBank(&record, NextRequestId()); });
}

int KstTrade::QryAccountRegister() {
  CThostFtdcQryAccountregisterField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.AccountID, User());
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryAccountregister(&record, NextRequestId()); });
}

int KstTrade::QryNotice() {
  CThostFtdcQryNoticeField record{};
  copy_field(record.BrokerID, Broker());
  return WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryNotice(&record, NextRequestId()); });
}

int KstTrade::QryMoney() {
  if (login_ok() != 'Y') return 0;
  CThostFtdcQryTradingAccountField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  const int r = WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryTradingAccount(&record, NextRequestId()); });
  return r == kNoApi ? 0 : r;
}

int KstTrade::QryPositionDetail(const char* code) {
  if (login_ok() != 'Y') return 0;
  CThostFtdcQryInvestorPositionDetailField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  copy_field(record.InstrumentID, code != nullptr ? std::string_view(code) : std::string_view());
  std::shared_lock<std::shared_mutex> guard(apiLock_);
  if (traderApi_ == nullptr || vocApi_ == nullptr) return 0;
  return vocApi_->ReqQryInvestorPositionDetail(&record, NextRequestId());
}

int KstTrade::QryComboPositions() {
  if (login_ok() != 'Y') return 0;
  CThostFtdcQryInvestorPositionCombineDetailField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  // Answers of an earlier query still arriving only reset the figures.
  const int32_t id = NextRequestId();
  comboRequestId_ = id;
  const int r =
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryInvestorPositionCombineDetail(&record, id); });
  return r == kNoApi ? 0 : r;
}

int KstTrade::QryCommission(const char* code) {
  std::string month = code != nullptr ? code : "";
  if (month.empty() || month.find('&') != std::string::npos) return 0;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    if (!requestedRates_.insert(month).second) return 0;
  }
  CThostFtdcQryInstrumentCommissionRateField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  copy_field(record.InstrumentID, month);
  const int32_t id = NextRequestId();
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    pendingQueries_[id] = record;
  }
  const int result =
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryInstrumentCommissionRate(&record, id); });
  if (result != 0) {
    // Not sent: the code may be asked again, else its fees stay 0 all day.
    std::lock_guard<std::mutex> guard(dataLock_);
    pendingQueries_.erase(id);
    requestedRates_.erase(month);
  }
  return result == kNoApi ? 0 : result;
}

int KstTrade::QryMargin(const char* code, char flag) {
  std::string month = code != nullptr ? code : "";
  if (month.empty() || month.find('&') != std::string::npos) return 0;
  const std::string key = month + flag;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    if (!requestedRates_.insert(key).second) return 0;
  }
  CThostFtdcQryInstrumentMarginRateField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.InvestorID, User());
  copy_field(record.InstrumentID, month);
  record.HedgeFlag = '1';
  const int result =
      WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryInstrumentMarginRate(&record, NextRequestId()); });
  if (result != 0) {
    std::lock_guard<std::mutex> guard(dataLock_);
    requestedRates_.erase(key);
  }
  // Spaces the burst of margin queries the position details bring.
  if (login_status() != korvane::kTipReady) {
    const uint32_t pause = gateway::adapter_pause_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
  return result == kNoApi ? 0 : result;
}

// The chain's answers.

void KstTrade::OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* record, CThostFtdcRspInfoField*,
                                             int, bool) {
  log_debug("Kst OnRspQrySettlementInfoConfirm\n");
  const bool confirmed = record != nullptr && ToHubDate(field_text(record->ConfirmDate)) == field_text(login_.TradeDate);
  NextInitStep(confirmed ? 4 : 3, 0);
}

void KstTrade::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int,
                                          bool last) {
  ReportError(info, 26);
  if (last) NextInitStep(4, 0);
}

void KstTrade::OnRspQryInvestor(CThostFtdcInvestorField* record, CThostFtdcRspInfoField* info, int, bool last) {
  if (record == nullptr || spi() == nullptr) return;
  korvane::TUserInfo user{};
  copy_field(user.Sign, field_text(login_.Sign));
  copy_field(user.UserNo, field_text(login_.UserNo));
  copy_field(user.BrokerUserNo, field_text(record->InvestorID));
  const unsigned cp = gateway::module_code_page();
  platform::CopyTextToField(user.ShortName, sizeof user.ShortName, platform::GbkToUtf8(record->InvestorName), cp);
  platform::CopyTextToField(user.FullName, sizeof user.FullName, platform::GbkToUtf8(record->InvestorName), cp);
  user.UserKind = 'P';
  const char* phone = record->Mobile[0] != 0 ? record->Mobile : record->Telephone;
  platform::CopyTextToField(user.Phone, sizeof user.Phone, platform::GbkToUtf8(phone), cp);
  platform::CopyTextToField(user.PostAddress, sizeof user.PostAddress, platform::GbkToUtf8(record->Address), cp);
  copy_field(user.IdCardNo, field_text(record->IdentifiedCardNo));
  copy_field(user.Remark, "OpenDate->" + ToHubDate(field_text(record->OpenDate)));
  spi()->OnUserInfo(this, &user, info != nullptr ? info->ErrorID : 0, last ? 'Y' : 'N');
}

void KstTrade::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* record,
                                              CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 31);
  if (record != nullptr) {
    korvane::TPosition position{};
    ConvertPositionDetail(*record, position);
    // Each held contract month's rates are asked for once.
    std::string code(field_text(record->InstrumentID));
    PostQuery(11, code.c_str());
    PostQuery(10, code.c_str());
    StoreHisPosition(position);
  }
  if (last) NextInitStep(8, info != nullptr ? info->ErrorID : 0);
}

void KstTrade::OnRspQryInstrument(KingstarAPI::CThostFtdcInstrumentField*, CThostFtdcRspInfoField* info, int,
                                  bool last) {
  ReportError(info, 21);
  if (last) NextInitStep(7, info != nullptr ? info->ErrorID : 0);  // changes nothing without an error
}


void KstTrade::OnRspQryTradingAccount(CThostFtdcTradingAccountField* record, CThostFtdcRspInfoField* info, int,
                                      bool last) {
  ReportError(info, 35);
  const int error = info != nullptr ? info->ErrorID : 0;
  if (last) NextInitStep(11, error);
  if (record == nullptr || spi() == nullptr) return;
  korvane::TMoney money{};
  ConvertMoney(*record, money);
  copy_field(money.Sign, field_text(login_.Sign));
  korvane::TUserCurrency currency{};
  copy_field(currency.Sign, field_text(money.Sign));
  copy_field(currency.UserNo, field_text(money.UserNo));
  copy_field(currency.CurrencyNo, field_text(money.CurrencyNo));
  currency.IsBase = 'N';
  currency.ExchangeRate = 1.0;
  spi()->OnCurrency(this, &currency, 0, 'Y');
  spi()->OnMoney(this, &money, error, last ? 'Y' : 'N');
}

}  // namespace kingstar

namespace kingstar {

void KstTrade::ReportNotice(int seq, const std::string& text, const char* brokerNo, const char* sendTime, int error) {
  if (spi() == nullptr) return;
  std::vector<char> buffer(sizeof(korvane::TNotice) + text.size() + 1, 0);
  auto* notice = reinterpret_cast<korvane::TNotice*>(buffer.data());
  copy_field(notice->Sign, field_text(login_.Sign));
  notice->Seq = seq;
  copy_field(notice->UserNo, field_text(login_.UserNo));
  notice->Kind[0] = 'T';
  notice->Kind[1] = 'I';
  if (brokerNo != nullptr) copy_field(notice->BrokerNo, brokerNo);
  if (sendTime != nullptr) copy_field(notice->SendTime, sendTime);
  copy_field(notice->Title, "KST Msg");
  notice->TextLength = static_cast<int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), text.data(), text.size());
  spi()->OnNotice(this, notice, error, 'Y');
}

void KstTrade::OnRspQryNotice(KingstarAPI::CThostFtdcNoticeField* record, CThostFtdcRspInfoField* info, int,
                              bool last) {
  ReportError(info, 36);
  if (record == nullptr) return;
  noticeText_.append(field_text(record->Content));
  if (!last) return;
  log_text(platform::GbkToUtf8(noticeText_).c_str());
  std::string cleaned = CleanHtmlText(noticeText_);
  if (cleaned.empty()) return;  // kept: prefixed to the next notice answer
  noticeText_.clear();
  ReportNotice(std::atoi(std::string(field_text(record->SequenceLabel)).c_str()), cleaned,
               std::string(field_text(record->BrokerID)).c_str(), nullptr, info != nullptr ? info->ErrorID : 0);
}

void KstTrade::OnRtnTradingNotice(KingstarAPI::CThostFtdcTradingNoticeInfoField* record) {
  if (record == nullptr) return;
  std::string cleaned = CleanHtmlText(field_text(record->FieldContent));
  if (cleaned.empty()) return;
  log_text(platform::GbkToUtf8(field_text(record->FieldContent)).c_str());
  ReportNotice(record->SequenceNo, cleaned, std::string(field_text(record->BrokerID)).c_str(),
               std::string(field_text(record->SendTime)).c_str(), 0);
}

}  // namespace kingstar
