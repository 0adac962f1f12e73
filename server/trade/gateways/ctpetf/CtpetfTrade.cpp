#include "CtpetfTrade.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "CtpOrders.h"
#include "CtpSecrets.h"
#include "GatewayText.h"
#include "HostIdentity.h"
#include "ModuleLanguage.h"
#include "platform/FileName.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace ctpetf {

using ctp::unscramble;
using ctp::wipe;
using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

namespace {

constexpr int kReady = 26;
constexpr const char* kGatewayName = "CtpEtfGateway";
std::atomic<SoptFactory> g_factory{nullptr};

template <size_t N>
void copy_text(char (&field)[N], std::string_view text) {
  platform::CopyTextToField(field, N, text, platform::kCodePageGbk);
}

std::string error_map_path(uint16_t languageId) {
  const char* suffix = languageId == 1028 ? "cht" : languageId == 2052 ? "chs" : "enu";
  return gateway::exe_path(std::string("config/tradeapi/ctpetfgateway.errormap.") + suffix + ".pub");
}

}  // namespace

void set_trader_factory(SoptFactory factory) { g_factory.store(factory); }
SoptFactory trader_factory() { return g_factory.load(); }

bool load_trader_library(const std::string& path, std::string* error) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    if (error) *error = ::dlerror();
    return false;
  }
  void* factory = ::dlsym(module, CTP_SOPT_TRADER_FACTORY_SYMBOL);
  if (factory == nullptr) {
    if (error) *error = "no trader factory in " + path;
    return false;  // the library stays loaded for the life of the process
  }
  set_trader_factory(reinterpret_cast<SoptFactory>(factory));
  return true;
}

CtpetfTrade::CtpetfTrade()
    : RawTradeApi(kGatewayName, ""),
      errorMapPath_(error_map_path(gateway::module_language())),
      timer_(this, gateway::adapter_pause_ms(1000)),
      pool_(1) {
  timer_.Start();  // parked until a session wakes it
}

CtpetfTrade::~CtpetfTrade() {
  // The threads that reach this object stop first; pauses end at once.
  stopping_.Set();
  timer_.Shutdown();
  pool_.Shutdown();
  SoptApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(apiLock_);
    old = api_;
    api_ = nullptr;
  }
  release_api(old);
  wipe_secrets();
}

std::string CtpetfTrade::error_text(int code) const {
  std::wstring text = platform::ProfileGetStringW(errorMapPath_, L"CtpEtfGateway", std::to_wstring(code), L"");
  if (text.size() > 4095) text.resize(4095);
  return gateway::wide_to_module_text(text);
}

void CtpetfTrade::wipe_secrets() {
  wipe(login_.Password);
  wipe(login_.NewPassword);
  wipe(login_.OpenExtra);
}

std::string CtpetfTrade::answer_text(const CThostFtdcRspInfoField* info, int code) const {
  if (info != nullptr && info->ErrorMsg[0] != 0) {
    char text[201] = {};
    copy_field(text, gateway::strip_html(std::string(field_text(info->ErrorMsg))));
    gateway::to_traditional(text);
    return text;
  }
  return error_text(code);
}

void CtpetfTrade::set_login_error(int code, const std::string& text) {
  login_.ErrorCode = code;
  platform::CopyTextToField(login_.ErrorText, sizeof login_.ErrorText, text, gateway::module_code_page());
}

bool CtpetfTrade::report_error(const CThostFtdcRspInfoField* info, int kind) {
  if (info == nullptr || info->ErrorID == 0) return false;
  korvane::TErrorInfo error{};
  copy_field(error.Sign, field_text(login_.Sign));
  copy_field(error.UserNo, field_text(login_.UserNo));
  copy_field(error.Source, kGatewayName);
  error.Request = kind;
  error.ErrorCode = info->ErrorID;
  platform::CopyTextToField(error.ErrorText, sizeof error.ErrorText, answer_text(info, info->ErrorID),
                            gateway::module_code_page());
  if (IRawTradeSpi* hub = spi()) hub->OnError(this, &error);
  return true;
}

void CtpetfTrade::queue(int kind, const char* text1) { queue_task(ctp::make_task(kind, text1)); }

void CtpetfTrade::queue_task(ctp::CtpQryTask task) {
  task.target = this;
  if (!pool_.AddTask(task)) log_if(true, "query task %d dropped: no worker", task.kind);
}

void CtpetfTrade::requeue(int kind, const std::string& text1, const std::string& text2, char flag) {
  // Sent again after the broker's pause, and only to the API object it was
  // meant for: a refusal while disconnected must not spin.
  ctp::CtpQryTask task = ctp::make_task(kind, text1, text2, flag);
  task.delayMs = gateway::adapter_pause_ms(1000);
  task.generation = apiGeneration_.load();
  queue_task(task);
}

bool CtpetfTrade::WaitRetry(uint32_t delayMs, uint64_t generation) {
  if (stopping_.Wait(delayMs)) return false;
  return generation == apiGeneration_.load();
}

void CtpetfTrade::clear_session_tables() {
  contracts_.exchanges().Clear();
  {
    std::lock_guard<std::mutex> guard(exchangeStateLock_);
    exchangeStates_.clear();
  }
  {
    std::lock_guard<std::mutex> guard(depthLock_);
    depth_.clear();
  }
  heldReturns_.clear();
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    pendingTasks_.clear();
    commissionAsked_.clear();
    billTasks_.clear();
    billsAsked_.clear();
    billText_.clear();
  }
  todayVolumes_.Clear();
  std::lock_guard<std::mutex> guard(bookLock_);
  book_.Clear();
}

SoptApi* CtpetfTrade::make_api() {
  SoptFactory factory = trader_factory();
  if (factory == nullptr) return nullptr;
  std::string folder = gateway::exe_path("log/ctpetfgateway/" +
                                         platform::SafeFileName(std::string(field_text(login_.UserNo)) + "_" +
                                                              std::string(field_text(login_.BrokerNo))) +
                                         "/");
  if (!gateway::make_dirs(folder)) {
    log_if(true, "flow folder %s cannot be made", folder.c_str());
    return nullptr;
  }
  SoptApi* api = factory(folder.c_str());
  if (api == nullptr) return nullptr;
  api->RegisterSpi(this);
  api->SubscribePrivateTopic(THOST_TERT_RESTART);
  api->SubscribePublicTopic(THOST_TERT_RESTART);
  return api;
}

void CtpetfTrade::release_api(SoptApi* api) {
  if (api == nullptr) return;
  api->RegisterSpi(nullptr);
  // Released in name-server mode too: an object left alive kept its thread
  // and its connection for the life of the process.
  api->Release();
  clear_session_tables();
}

int CtpetfTrade::RecreateApi(int reason) {
  set_login_ok('N');
  timer_.Park(true);
  ++apiGeneration_;
  SoptApi* made = make_api();
  SoptApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(apiLock_);
    old = api_;
    api_ = made;
  }
  release_api(old);  // outside the lock: Release waits for the library's thread
  if (connected_.exchange(false) && reason != 4) {
    set_login_error(reason, error_text(reason));
    if (IRawTradeSpi* hub = spi()) hub->OnDisconnect(this, &login_, reason);
  }
  return made != nullptr ? 0 : -1;
}

int CtpetfTrade::ReportDisconnect() {
  CThostFtdcRspInfoField info{};
  info.ErrorID = 4096;
  report_error(&info, 3);
  set_login_error(4096, error_text(4096));
  if (IRawTradeSpi* hub = spi()) hub->OnDisconnect(this, &login_, 4096);
  return 0;
}

int CtpetfTrade::Open(const TLogin* login) {
  if (login == nullptr) return -1;
  store_login(*login);
  set_login_status(0);
  if (login_.NewPassword[0] != 0) {
    // Changing the password is the one thing such an Open does.
    login_.PswState = 'T';
    return ChangePsw(&login_);
  }
  RecreateApi(0);
  std::string host(field_text(login_.Address)), link(field_text(login_.SiteText2));
  const char* scheme = link == "ssl" ? "ssl" : link == "tcp6" ? "tcp6" : "tcp";
  std::string address = format_text("%s://%s:%d", scheme, host.c_str(), login_.Port);
  {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (api_ == nullptr) return -1;
    if (login_.ServerType == 'n') {
      CThostFtdcFensUserInfoField user{};
      copy_field(user.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
      copy_field(user.UserID, field_text(login_.UserNo).substr(0, 15));
      user.LoginMode = '0';
      api_->RegisterFensUserInfo(&user);
      if (nameServerRetries_.load() < 1) {
        user.LoginMode = '1';
        api_->RegisterFensUserInfo(&user);
      }
      api_->RegisterNameServer(address.data());
    } else {
      api_->RegisterFront(address.data());
    }
    api_->Init();
  }
  connectAskedMs_ = gateway::steady_now_ms();
  timer_.Wake();
  return 0;
}

int CtpetfTrade::Close(int reason) {
  RecreateApi(reason);
  wipe_secrets();
  return 0;
}

void CtpetfTrade::OnFrontConnected() {
  nameServerRetries_ = 0;
  heldReturns_.not_ready();
  connected_ = true;
  positionCounter_ = 0;
  timer_.Park(true);
  if (IRawTradeSpi* hub = spi()) hub->OnConnect(this, &login_);
  if (login_.AuthCode[0] != 0)
    ReqAuthenticate();
  else
    ReqUserLogin();
}

void CtpetfTrade::OnFrontDisconnected(int) {
  nameServerRetries_ = 0;
  set_login_ok('N');
  // A front that never connected gets no disconnection report from the
  // recreate: the failure report says it.
  const bool wasConnected = connected_.load();
  queue(14);
  if (!wasConnected) queue(13);
}

int CtpetfTrade::ReqAuthenticate() {
  userType_ = login_.UserType;
  CThostFtdcReqAuthenticateField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.UserID, field_text(login_.UserNo).substr(0, 15));
  copy_field(request.UserProductInfo, field_text(login_.ProductInfo).substr(0, 10));
  copy_field(request.AuthCode, field_text(login_.AuthCode).substr(0, 16));
  copy_field(request.AppID, field_text(login_.AppId).substr(0, 32));
  return with_api([&](SoptApi* api) { return api->ReqAuthenticate(&request, next_request_id()); });
}

void CtpetfTrade::OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int, bool) {
  if (report_error(info, 4))
    queue(14, "tntAuthenticate");
  else
    ReqUserLogin();
}

int CtpetfTrade::ReqUserLogin() {
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    submittedUsers_.clear();
  }
  investorCount_ = 0;
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    fillMemory_.MarkFree();
    positionMemory_.MarkFree();
  }
  std::string ip;
  gateway::local_ip(ip, 32);
  CThostFtdcReqUserLoginField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.UserID, field_text(login_.UserNo).substr(0, 15));
  unscramble(request.Password, login_.Password);
  copy_field(request.UserProductInfo, field_text(login_.ProductInfo).substr(0, 10));
  copy_field(request.MacAddress, gateway::mac_for_ip(ip, gateway::exe_dir()));
  copy_field(request.ClientIPAddress, ip);
  copy_field(request.LoginRemark, gateway::local_guid_text(gateway::exe_dir()));
  int result = with_api([&](SoptApi* api) { return api->ReqUserLogin(&request, next_request_id()); });
  wipe(request);
  return result;
}

void CtpetfTrade::OnRspUserLogin(CThostFtdcRspUserLoginField* answer, CThostFtdcRspInfoField* info, int, bool) {
  bool failed = report_error(info, 5);
  int code = failed ? info->ErrorID : 0;
  set_login_ok(failed ? 'N' : 'Y');
  login_.PswChange = (code == 131 || code == 140 || code == 141) ? 'Y' : 'N';
  if (answer != nullptr) {
    if (login_.NewPassword[0] != 0) {
      std::memcpy(login_.Password, login_.NewPassword, sizeof login_.Password);
      wipe(login_.NewPassword);
    }
    copy_field(login_.BrokerNo, field_text(answer->BrokerID));
    copy_field(login_.UserNo, field_text(answer->UserID));
    copy_field(login_.LoginTime, field_text(answer->LoginTime));
    std::string day = ctp::ctp_date_text(field_text(answer->TradingDay));
    copy_field(login_.TradeDate, day);
    frontId_ = answer->FrontID;
    sessionId_ = answer->SessionID;
    ctp::keep_clock_offsets(*answer, clockOffsets_);
    {
      std::lock_guard<std::mutex> guard(bookLock_);
      fillMemory_.Clear();
      positionMemory_.Clear();
      openPrices_.clear();
    }
    bool newDay = false;
    {
      std::lock_guard<std::mutex> guard(stateLock_);
      newDay = tradingDay_ != day;
    }
    if (newDay) {
      std::lock_guard<std::mutex> guard(ratesLock_);
      rates_.clear();
      commissionSent_.clear();
      marginSent_.clear();
    }
    std::lock_guard<std::mutex> guard(stateLock_);
    tradingDay_ = day;
    ownSessions_.insert(ctp::session_key(*answer));
  }
  set_login_error(code, code == 0 ? std::string() : answer_text(info, code));
  if (IRawTradeSpi* hub = spi()) hub->OnLogin(this, &login_, code);
  if (!failed) trade_init(0, 0);

  // A broker's own login message reaches the user once per session.
  std::string message = info != nullptr ? std::string(field_text(info->ErrorMsg)) : std::string();
  if (failed || message.empty() || message == "\xD5\xFD\xC8\xB7" || message == "CTP:\xD5\xFD\xC8\xB7") return;
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (!shownLoginMessages_.insert(message).second) return;
  }
  log_text(message.c_str());
  std::vector<char> buffer(sizeof(korvane::TNotice) + message.size() + 1, 0);
  auto* notice = reinterpret_cast<korvane::TNotice*>(buffer.data());
  copy_field(notice->Sign, field_text(login_.Sign));
  copy_field(notice->UserNo, field_text(login_.UserNo));
  notice->Seq = ++noticeCount_;
  notice->Kind[0] = 'T';
  notice->Kind[1] = 'U';
  if (answer != nullptr) {
    copy_field(notice->BrokerNo, field_text(answer->BrokerID));
    copy_field(notice->SendTime, field_text(answer->LoginTime));
  }
  copy_field(notice->Title, "CTP Login");
  notice->TextLength = static_cast<int32_t>(message.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), message.data(), message.size());
  if (IRawTradeSpi* hub = spi()) hub->OnNotice(this, notice, 0, 'Y');
}

void CtpetfTrade::OnRspError(CThostFtdcRspInfoField* info, int, bool) {
  if (info == nullptr) return;
  if (login_status() == kReady) {
    report_error(info, 52);
    return;
  }
  // Before readiness the step tells where the chain stood; nothing is retried.
  CThostFtdcRspInfoField copy = *info;
  std::string text = format_text("%s, Step:%d", std::string(field_text(info->ErrorMsg)).c_str(), login_status());
  copy_field(copy.ErrorMsg, std::string_view(text).substr(0, 80));
  report_error(&copy, 52);
}

void CtpetfTrade::pause_step() {
  auto since = std::chrono::steady_clock::now() - lastStepSent_;
  auto wanted = std::chrono::milliseconds(gateway::adapter_pause_ms(1000));
  if (since < wanted)
    stopping_.Wait(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(wanted - since).count()));
}

void CtpetfTrade::report_hub_login_status(int status, int error, bool) {
  korvane::ITradeData* data = trade_data();
  std::string user(field_text(login_.UserNo)), sign(field_text(login_.Sign));
  korvane::TLogin* hubLogin = data != nullptr ? data->GetLogin(user.c_str(), sign.c_str()) : nullptr;
  if (hubLogin == nullptr) return;
  set_login_status(status);
  data->LockData();
  hubLogin->Status = status;
  if (error != 0) {
    hubLogin->ErrorCode = error;
    platform::CopyTextToField(hubLogin->ErrorText, sizeof hubLogin->ErrorText, error_text(error),
                              gateway::module_code_page());
  }
  data->UnlockData();
  if (IRawTradeSpi* hub = spi()) hub->OnInitProgress(this, hubLogin, error, status);
}

int CtpetfTrade::trade_init(int step, int error) {
  if (login_status() == kReady) return 0;
  int status = 0;
  switch (step) {
    case 0: case 1: case 4: case 5: case 6: case 8: case 9: case 11: case 13: case 15: break;
    default: return 1;
  }
  if (error == 0) {
    log_text(format_text("trade_init:%d", step).c_str());
    if (step != 13) pause_step();
    switch (step) {
      case 0: QrySettlementInfoConfirm(); status = 11; break;
      case 1: QryProduct(); status = 14; break;
      case 4: SettlementInfoConfirm(); status = 31; break;
      case 5: QryInvestor(); status = 7; break;
      case 6: QryInstrument(); status = 15; break;
      case 8: QryDepthMarketData(""); status = 27; break;
      case 9:
        qry_lock_position("", "");
        lastStepSent_ = std::chrono::steady_clock::now();
        pause_step();
        QryTradingAccount("");
        status = 23;
        break;
      case 11: QryTradingAccount(""); status = 23; break;
      case 13: status = kReady; break;
      case 15: QryInvestorPositionDetail("", ""); status = 21; break;
    }
  }
  lastStepSent_ = std::chrono::steady_clock::now();
  korvane::ITradeData* data = trade_data();
  std::string user(field_text(login_.UserNo)), sign(field_text(login_.Sign));
  if (data == nullptr || data->GetLogin(user.c_str(), sign.c_str()) == nullptr) {
    log_if(true, "login info not exist, %s %s at %s(%d): func %s", user.c_str(), sign.c_str(), "ctpetf_trade", 532,
           "CtpetfTrade::trade_init");
    return 1;
  }
  report_hub_login_status(status, error, status == kReady);
  if (status == kReady) {
    // What came before readiness follows its report, in arrival order.
    replay_returns();
    for (int kind : {1, 2, 12}) queue(kind);
    timer_.Wake();
  }
  return 0;
}

int CtpetfTrade::QrySettlementInfoConfirm() {
  CThostFtdcQrySettlementInfoConfirmField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, field_text(login_.UserNo).substr(0, 12));
  return with_api([&](SoptApi* api) { return api->ReqQrySettlementInfoConfirm(&request, next_request_id()); });
}

int CtpetfTrade::SettlementInfoConfirm() {
  CThostFtdcSettlementInfoConfirmField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, field_text(login_.UserNo).substr(0, 12));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(request.ConfirmDate, sizeof request.ConfirmDate, "%Y%m%d", &local);
  std::strftime(request.ConfirmTime, sizeof request.ConfirmTime, "%H%M%S", &local);
  return with_api([&](SoptApi* api) { return api->ReqSettlementInfoConfirm(&request, next_request_id()); });
}

int CtpetfTrade::QryInvestor() {
  CThostFtdcQryInvestorField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  int result = with_api([&](SoptApi* api) { return api->ReqQryInvestor(&request, next_request_id()); });
  if (result != 0) requeue(0);
  return result;
}

int CtpetfTrade::QryProduct() {
  CThostFtdcQryProductField request{};
  return with_api([&](SoptApi* api) { return api->ReqQryProduct(&request, next_request_id()); });
}

int CtpetfTrade::QryInstrument() {
  CThostFtdcQryInstrumentField request{};
  return with_api([&](SoptApi* api) { return api->ReqQryInstrument(&request, next_request_id()); });
}

int CtpetfTrade::QryContractBank() {
  CThostFtdcQryContractBankField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  return with_api([&](SoptApi* api) { return api->ReqQryContractBank(&request, next_request_id()); });
}

int CtpetfTrade::QryAccountregister() {
  CThostFtdcQryAccountregisterField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.AccountID, field_text(login_.UserNo));
  return with_api([&](SoptApi* api) { return api->ReqQryAccountregister(&request, next_request_id()); });
}

int CtpetfTrade::QryNotice() {
  CThostFtdcQryNoticeField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  int result = with_api([&](SoptApi* api) { return api->ReqQryNotice(&request, next_request_id()); });
  if (result != 0) requeue(12);
  return result;
}

int CtpetfTrade::QryTradingAccount(const char* investor) {
  if (!logged_in()) return 1;
  CThostFtdcQryTradingAccountField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(investor != nullptr ? investor : "").substr(0, 12));
  return with_api([&](SoptApi* api) { return api->ReqQryTradingAccount(&request, next_request_id()); });
}

int CtpetfTrade::QryInvestorPositionDetail(const char* investor, const char* instrument) {
  if (!logged_in()) return 1;
  CThostFtdcQryInvestorPositionDetailField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(investor != nullptr ? investor : "").substr(0, 12));
  copy_field(request.InstrumentID, std::string_view(instrument != nullptr ? instrument : "").substr(0, 30));
  int result = with_api([&](SoptApi* api) { return api->ReqQryInvestorPositionDetail(&request, next_request_id()); });
  if (result != 0) requeue(8);
  return result;
}

int CtpetfTrade::QryDepthMarketData(const char* instrument) {
  depthCount_ = 0;
  CThostFtdcQryDepthMarketDataField request{};
  copy_field(request.InstrumentID, std::string_view(instrument != nullptr ? instrument : "").substr(0, 30));
  int result = with_api([&](SoptApi* api) { return api->ReqQryDepthMarketData(&request, next_request_id()); });
  if (result != 0) requeue(16);
  return result;
}

int CtpetfTrade::qry_lock_position(const char* user, const char* instrument) {
  if (!logged_in()) return 1;
  {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (api_ == nullptr) return 1;
  }
  stopping_.Wait(gateway::adapter_pause_ms(850));
  log_debug("qry_lock_position");
  CThostFtdcQryLockPositionField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(user != nullptr ? user : "").substr(0, 12));
  copy_field(request.InstrumentID, std::string_view(instrument != nullptr ? instrument : "").substr(0, 30));
  return with_api([&](SoptApi* api) { return api->ReqQryLockPosition(&request, next_request_id()); });
}

void CtpetfTrade::OnRspQrySettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* confirm,
                                                CThostFtdcRspInfoField* info, int, bool last) {
  if (!last) return;
  bool confirmed =
      confirm != nullptr && ctp::ctp_date_text(field_text(confirm->ConfirmDate)) == field_text(login_.TradeDate);
  trade_init(confirmed ? 5 : 4, info != nullptr ? info->ErrorID : 0);
}

void CtpetfTrade::OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info,
                                             int, bool last) {
  if (last) trade_init(5, info != nullptr ? info->ErrorID : 0);
}

void CtpetfTrade::OnRspQryInvestor(CThostFtdcInvestorField* investor, CThostFtdcRspInfoField* info, int,
                                   bool last) {
  report_error(info, 11);
  int error = info != nullptr ? info->ErrorID : 0;
  if (last) {
    if (userType_ == 'c' && investorCount_.load() > 1) {
      Close(1);
      return;
    }
    trade_init(1, error);
  }
  if (investor == nullptr) return;
  korvane::TUserInfo user = ctp::user_info_of(*investor, field_text(login_.Sign), field_text(login_.UserNo));
  ++investorCount_;
  if (IRawTradeSpi* hub = spi()) hub->OnUserInfo(this, &user, error, last ? 'Y' : 'N');
}

void CtpetfTrade::OnRspQryProduct(CThostFtdcProductField* product, CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 20);
  int error = info != nullptr ? info->ErrorID : 0;
  if (last) trade_init(6, error);
  if (product == nullptr) return;
  std::string id(field_text(product->ProductID)), exchange(field_text(product->ExchangeID));
  if (exchange == "CFFEX" && id.find('&') != std::string::npos) return;
  contracts_.exchanges().Set(id, exchange);
  korvane::TTradeCommodity record = ctp::commodity_record(*product, id);
  if (IRawTradeSpi* hub = spi()) hub->OnCommodity(this, &record, error, last ? 'Y' : 'N');
}

void CtpetfTrade::OnRspQryInstrument(CThostFtdcInstrumentField* instrument, CThostFtdcRspInfoField* info, int,
                                     bool last) {
  report_error(info, 21);
  int error = info != nullptr ? info->ErrorID : 0;
  IRawTradeSpi* hub = spi();
  if (instrument != nullptr) {
    contracts_.AddInstrument(*instrument);
    TwoLeg key{};
    contracts_.contract_to_local(field_text(login_.Sign), field_text(instrument->ExchangeID),
                                 field_text(instrument->InstrumentID), key,
                                 [this](const std::string& line) { log_if(true, "%s", line.c_str()); });
    if (hub != nullptr) {
      korvane::TTradeExchange head{};
      copy_field(head.ExchangeNo, field_text(key.ExchangeNo));
      head.CommodityType = key.CommodityType;
      copy_field(head.CommodityNo, field_text(key.CommodityNo));
      hub->OnExchange(this, &head, error, 'Y');
      for (const char* exchange : {"SSE", "SZSE"}) {
        korvane::TTradeExchange record{};
        copy_field(record.Sign, field_text(login_.Sign));
        copy_field(record.ExchangeNo, exchange);
        hub->OnExchange(this, &record, error, 'Y');
      }
    }
  }
  if (last) {
    std::string day;
    {
      std::lock_guard<std::mutex> guard(stateLock_);
      day = tradingDay_;
    }
    if (!write_instrument_list(gateway::exe_path("config/CtpEtfGateway.Etf.pri"), day, contracts_,
                               field_text(login_.Sign)))
      log_if(true, "the option list config/CtpEtfGateway.Etf.pri cannot be written");
    trade_init(8, error);
  }
}

void CtpetfTrade::OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* depth, CThostFtdcRspInfoField* info, int,
                                          bool last) {
  if (depth != nullptr) {
    int count = ++depthCount_;
    int tenth = static_cast<int>(contracts_.InstrumentCount() / 10);
    if (count == tenth && login_status() != kReady) report_hub_login_status(16, 0, false);
    std::lock_guard<std::mutex> guard(depthLock_);
    depth_[std::string(field_text(depth->InstrumentID))] = *depth;
  }
  if (last && login_status() != kReady) trade_init(15, info != nullptr ? info->ErrorID : 0);
}

void CtpetfTrade::OnRspQryLockPosition(CThostFtdcLockPositionField* lock, CThostFtdcRspInfoField* info, int,
                                       bool last) {
  report_error(info, 90);
  if (lock != nullptr) {
    log_debug("\xD6\xA4\xC8\xAF\xCB\xF8\xB6\xA8\xB2\xD6\xCE\xBB\xCF\xEC\xD3\xA6ing");
    store_lock_position(*lock);
  }
  if (last) trade_init(11, info != nullptr ? info->ErrorID : 0);
}

void CtpetfTrade::store_lock_position(const CThostFtdcLockPositionField& lock) {
  // The hub's event-88 record: sign and single-leg key, the investor, the
  // joined key texts, then the quantities by their slots. The front tells
  // no lockable quantity; of the locked shares the frozen ones are held by
  // covered calls (or an unlock under way), the rest may be unlocked.
  SingleLeg leg{};
  contracts_.leg_to_local(field_text(login_.Sign), field_text(lock.ExchangeID), field_text(lock.InstrumentID), leg);
  korvane::TEvent88Record record{};
  std::memcpy(&record.Key, &leg, sizeof record.Key);
  copy_field(record.UserNo, field_text(lock.InvestorID));
  copy_field(record.Text88, std::string(field_text(leg.ExchangeNo)) + std::string(field_text(leg.CommodityNo)) +
                                std::string(field_text(leg.ContractNo)));
  record.Values[korvane::kLockableQty] = 0;
  record.Values[korvane::kUnlockableQty] = lock.Volume - lock.FrozenVolume;
  record.Values[korvane::kLockedQty] = lock.Volume;
  record.Values[korvane::kCoveredQty] = lock.FrozenVolume;
  std::string key = std::string(field_text(leg.CommodityNo)) + std::string(field_text(leg.ContractNo));
  {
    std::lock_guard<std::mutex> guard(lockPositionLock_);
    auto it = lockPositions_.find(key);
    if (it != lockPositions_.end()) {
      if (std::memcmp(it->second.Values, record.Values, sizeof record.Values) == 0) return;
      std::memcpy(it->second.Values, record.Values, sizeof record.Values);
      record = it->second;
    } else {
      lockPositions_[key] = record;
    }
  }
  if (leg.CommodityType != 'O' && leg.CommodityType != 'T') return;
  if (IRawTradeSpi* hub = spi()) hub->OnLockPosition(this, &record, 0, 'Y');
}

void CtpetfTrade::OnRspQryTradingAccount(CThostFtdcTradingAccountField* account, CThostFtdcRspInfoField* info, int,
                                         bool last) {
  report_error(info, 35);
  if (account != nullptr && account->AccountID[0] != 0) {
    korvane::TMoney money{};
    ctp::money_from_ctp(*account, std::string(field_text(login_.Sign)).c_str(), money);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(money.UpdateTime, sizeof money.UpdateTime, "%H:%M:%S", &local);
    if (IRawTradeSpi* hub = spi()) hub->OnMoney(this, &money, 0, last ? 'Y' : 'N');
  }
  if (last) trade_init(13, info != nullptr ? info->ErrorID : 0);
}

void CtpetfTrade::OnRtnInstrumentStatus(CThostFtdcInstrumentStatusField* status) {
  if (status == nullptr) return;
  SingleLeg leg{};
  contracts_.leg_to_local(field_text(login_.Sign), field_text(status->ExchangeID), field_text(status->InstrumentID),
                          leg);
  // SSE and SZSE keep no clock offset: their states carry the local time.
  korvane::TExchangeState record =
      ctp::exchange_state_of(field_text(login_.Sign), field_text(leg.ExchangeNo), leg.CommodityType,
                             field_text(leg.CommodityNo), status->InstrumentStatus,
                             ctp::clock_offset_of(field_text(leg.ExchangeNo), clockOffsets_));
  {
    std::lock_guard<std::mutex> guard(exchangeStateLock_);
    exchangeStates_.push_back(record);
  }
  if (IRawTradeSpi* hub = spi()) hub->OnExchangeState(this, &record, 0, 'Y');
}

void CtpetfTrade::OnTimer(gateway::BaseSleepThread* thread) {
  if (login_status() == kReady) {
    // One waiting rate query a tick; the funds when nothing waits and the
    // hub's refresh period came, and at least every tenth tick.
    int count = ++tickCounter_;
    if (count < 10) {
      std::optional<ctp::CtpQryTask> next;
      {
        std::lock_guard<std::mutex> guard(ratesLock_);
        if (!billTasks_.empty()) {
          next = billTasks_.front();
          billTasks_.pop_front();
          queue_task(*next);  // with its own request id
          return;
        }
        if (!pendingTasks_.empty()) {
          next = pendingTasks_.front();
          pendingTasks_.pop_front();
        }
      }
      if (next) {
        next->value = -1;
        queue_task(*next);
        return;
      }
      korvane::ITradeData* data = trade_data();
      int period = data != nullptr ? data->GetSwitch(2) : 0;
      if (period <= 0 || count < period) return;
    }
    tickCounter_ = 0;
    queue(9);
    return;
  }
  if (connected_.load()) return;
  // The front gets the watchdog's whole period to connect, however short the ticks are.
  if (gateway::steady_now_ms() - connectAskedMs_.load() < gateway::adapter_watchdog_ms()) return;
  if (login_.ServerType == 'n' && nameServerRetries_.load() < 1) {
    ++nameServerRetries_;
    TLogin again;
    load_login(again);
    Open(&again);
    wipe(again);
    return;
  }
  nameServerRetries_ = 0;
  thread->Park(false);
  queue(14);
  queue(13);
}

}  // namespace ctpetf
