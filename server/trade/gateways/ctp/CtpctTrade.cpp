#include "CtpctTrade.h"

#include <dlfcn.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "CtpErrorMap.h"
#include "CtpSecrets.h"
#include "GatewayText.h"
#include "HostIdentity.h"
#include "ModuleLanguage.h"
#include "platform/FileName.h"
#include "platform/Codepage.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

namespace {

std::atomic<TraderFactory> g_factory{nullptr};

}  // namespace

void set_trader_factory(TraderFactory factory) { g_factory.store(factory); }
TraderFactory trader_factory() { return g_factory.load(); }

bool load_trader_library(const std::string& path, std::string* error) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    if (error) *error = ::dlerror();
    return false;
  }
  void* factory = ::dlsym(module, CTP_TRADER_FACTORY_SYMBOL);
  if (factory == nullptr) {
    if (error) *error = "no trader factory in " + path;
    return false;  // the library stays loaded for the life of the process
  }
  set_trader_factory(reinterpret_cast<TraderFactory>(factory));
  return true;
}

void SessionHooks::Add(SessionPoint point, std::function<void()> hook) {
  std::lock_guard<std::mutex> guard(lock_);
  hooks_[static_cast<int>(point)].push_back(std::move(hook));
}

void SessionHooks::Run(SessionPoint point) {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard<std::mutex> guard(lock_);
    run = hooks_[static_cast<int>(point)];
  }
  for (auto& hook : run) hook();
}

CtpctTrade::CtpctTrade(const CtpBuild& build)
    : RawTradeApi(build.pluginName, ""),
      build_(build),
      errorMapPath_(ctp::error_map_path(gateway::exe_dir(), gateway::module_language())),
      timer_(this, gateway::adapter_pause_ms(1000)),
      pool_(1) {
  register_order_hooks();
  register_position_hooks();
  timer_.Start();  // parked until a session arms it; throws int 0 when it cannot start
}

CtpctTrade::~CtpctTrade() {
  // Stop the threads that can reach this object before anything goes; a
  // retry pause or a chain pause ends at once.
  stopping_.Set();
  timer_.Shutdown();
  pool_.Shutdown();
  CThostFtdcTraderApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(apiLock_);
    old = api_;
    api_ = nullptr;
  }
  release_api(old);
  wipe_secrets();
}

std::string CtpctTrade::error_text(int code) const { return ctp::error_text(errorMapPath_, code); }

bool CtpctTrade::own_session(const std::string& key) {
  std::lock_guard<std::mutex> guard(stateLock_);
  return ownSessions_.count(key) != 0;
}

void CtpctTrade::wipe_secrets() {
  wipe(login_.Password);
  wipe(login_.NewPassword);
  wipe(login_.OpenExtra);
}

std::string CtpctTrade::answer_text(const CThostFtdcRspInfoField* info, int code) const {
  if (info != nullptr && info->ErrorMsg[0] != 0) {
    char text[201] = {};
    copy_field(text, field_text(info->ErrorMsg));
    gateway::to_traditional(text);
    return text;
  }
  return error_text(code);
}

void CtpctTrade::set_login_error(int code, const std::string& text) {
  login_.ErrorCode = code;
  platform::CopyTextToField(login_.ErrorText, sizeof login_.ErrorText, text, gateway::module_code_page());
}

bool CtpctTrade::report_error(CThostFtdcRspInfoField* info, int context) {
  if (info == nullptr || info->ErrorID == 0) return false;
  korvane::TErrorInfo error{};
  copy_field(error.Sign, field_text(login_.Sign));
  copy_field(error.UserNo, field_text(login_.UserNo));
  copy_field(error.Source, "CtpClassicGateway");
  error.Request = context;
  error.ErrorCode = info->ErrorID;
  platform::CopyTextToField(error.ErrorText, sizeof error.ErrorText, answer_text(info, info->ErrorID),
                            gateway::module_code_page());
  if (IRawTradeSpi* hub = spi()) hub->OnError(this, &error);
  return true;
}

void CtpctTrade::queue(int kind, const char* text1) { queue_task(make_task(kind, text1)); }

bool CtpctTrade::setting(int kind) {
  korvane::ITradeData* data = trade_data();
  return data != nullptr && data->GetSwitch(kind) != 0;
}

void CtpctTrade::queue_task(CtpQryTask task) {
  if (task.kind == 18 && !setting(0)) return;
  task.target = this;
  if (!pool_.AddTask(task)) log_if(true, "query task %d dropped: no worker", task.kind);
}

void CtpctTrade::requeue(CtpQryTask task) {
  task.delayMs = gateway::adapter_pause_ms(1000);
  task.generation = apiGeneration_.load();
  queue_task(task);
}

bool CtpctTrade::WaitRetry(uint32_t delayMs, uint64_t generation) {
  if (stopping_.Wait(delayMs)) return false;
  if (generation != apiGeneration_.load()) {
    log_if(true, "a re-queued request was dropped: its API object was replaced");
    return false;
  }
  return true;
}

void CtpctTrade::clear_session_tables() {
  instrumentExchanges_.Clear();
  queries_.Clear();
  {
    std::lock_guard<std::mutex> guard(requestHolderLock_);
    requestHolder_.clear();
  }
  {
    std::lock_guard<std::mutex> guard(exchangeStateLock_);
    exchangeStates_.clear();
  }
  hooks_.Run(SessionPoint::kRelease);
}

CThostFtdcTraderApi* CtpctTrade::make_api() {
  TraderFactory factory = trader_factory();
  if (factory == nullptr) return nullptr;
  std::string folder = gateway::exe_path("log/ctpgateway/" +
                                         platform::SafeFileName(std::string(field_text(login_.UserNo)) + "_" +
                                                              std::string(field_text(login_.BrokerNo))) +
                                         "/");
  if (!gateway::make_dirs(folder)) {
    log_if(true, "flow folder %s cannot be made", folder.c_str());
    return nullptr;
  }
  CThostFtdcTraderApi* api = factory(folder.c_str());
  if (api == nullptr) return nullptr;
  api->RegisterSpi(this);
  api->SubscribePrivateTopic(THOST_TERT_RESTART);
  api->SubscribePublicTopic(THOST_TERT_RESTART);
  return api;
}

void CtpctTrade::release_api(CThostFtdcTraderApi* api) {
  if (api == nullptr) return;
  api->RegisterSpi(nullptr);
  // Released in name-server mode too: leaving it alive kept its thread and
  // connection for the life of the process.
  api->Release();
  clear_session_tables();
}

int CtpctTrade::RecreateApi(int code) {
  set_login_ok('N');
  timer_.Park(true);
  ++apiGeneration_;  // re-queued sends of the old object are dropped
  CThostFtdcTraderApi* made = make_api();
  CThostFtdcTraderApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(apiLock_);
    old = api_;
    api_ = made;
  }
  release_api(old);  // outside the lock: Release waits for the library's callback thread
  if (connected_.exchange(false) && code != 4) {
    set_login_error(code, error_text(code));
    if (IRawTradeSpi* hub = spi()) hub->OnDisconnect(this, &login_, code);
  }
  return made != nullptr ? 0 : -1;
}

int CtpctTrade::ReportDisconnect() {
  CThostFtdcRspInfoField info{};
  info.ErrorID = 4096;
  report_error(&info, 3);
  set_login_error(4096, error_text(4096));
  if (IRawTradeSpi* hub = spi()) hub->OnDisconnect(this, &login_, 4096);
  return 0;
}

int CtpctTrade::Open(const TLogin* login) {
  if (login == nullptr) return -1;
  store_login(*login);
  // A new session starts its chain from the beginning, whatever progress the
  // record still carries from an earlier one.
  set_login_status(0);
  if (build_.v6 && login_.Address3[0] != 0) {
    bool kitLoaded = prepare_certificate() == 0;
    if (login_.PswChange == 'A') return enrol_certificate(kitLoaded);
  }
  if (login_.NewPassword[0] != 0) {
    login_.PswState = 'T';
    return ChangePsw(&login_);
  }
  if (RecreateApi(0) != 0) {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (api_ == nullptr) return -1;
  }
  std::string host(field_text(login_.Address)), link(field_text(login_.SiteText2));
  std::string address;
  if (build_.v6 && login_.Address3[0] != 0)
    address = format_text("%s://%s:%d/%s:%d", link.c_str(), std::string(field_text(login_.Address3)).c_str(),
                          login_.Port3, host.c_str(), login_.Port);
  else if (link == "ssl")
    address = format_text("ssl://%s:%d", host.c_str(), login_.Port);
  else if (link == "tcp6")
    address = format_text("tcp6://%s:%d", host.c_str(), login_.Port);
  else
    address = format_text("tcp://%s:%d", host.c_str(), login_.Port);
  {
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (api_ == nullptr) return -1;
    if (login_.ServerType == 'n') {
      CThostFtdcFensUserInfoField user{};
      copy_field(user.BrokerID, field_text(login_.BrokerNo));
      copy_field(user.UserID, field_text(login_.UserNo));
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

int CtpctTrade::Close(int reason) {
  RecreateApi(reason);
  wipe_secrets();
  return 0;
}

void CtpctTrade::OnFrontConnected() {
  nameServerRetries_ = 0;
  initReplayed_ = false;
  hooks_.Run(SessionPoint::kFrontConnected);
  connected_ = true;
  timer_.Park(true);
  if (IRawTradeSpi* hub = spi()) hub->OnConnect(this, &login_);
  bool authenticate = build_.v6 ? (login_.Address3[0] == 0 && login_.AuthCode[0] != 0) : login_.AuthCode[0] != 0;
  if (authenticate)
    ReqAuthenticate();
  else
    ReqUserLogin();
}

void CtpctTrade::OnFrontDisconnected(int) {
  nameServerRetries_ = 0;
  set_login_ok('N');
  if (connected_.load()) {
    queue(14);
  } else {
    queue(14);
    queue(13);
  }
}

int CtpctTrade::ReqAuthenticate() {
  userType_ = login_.UserType;
  CThostFtdcReqAuthenticateField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.UserID, field_text(login_.UserNo).substr(0, 15));
  copy_field(request.UserProductInfo, field_text(login_.ProductInfo));
  copy_field(request.AuthCode, field_text(login_.AuthCode));
  copy_field(request.AppID, field_text(login_.AppId));
  std::shared_lock<std::shared_mutex> guard(apiLock_);
  if (api_ == nullptr) return 1;
  return api_->ReqAuthenticate(&request, next_request_id());
}

void CtpctTrade::OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int, bool) {
  if (!report_error(info, 4))
    ReqUserLogin();
  else
    queue(14, "tntAuthenticate");
}

int CtpctTrade::ReqUserLogin() {
  hooks_.Run(SessionPoint::kLoginRequest);
  investorCount_ = 0;
  std::string ip;
  gateway::local_ip(ip, build_.v6 ? 32 : 15);
  std::string mac = gateway::mac_for_ip(ip, gateway::exe_dir());
  std::string remark = gateway::local_guid_text(gateway::exe_dir());
  int result = 1;
  if (build_.v6 && login_.Address3[0] != 0) {
    CThostFtdcReqUserLoginSMField request{};
    copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
    copy_field(request.UserID, field_text(login_.UserNo).substr(0, 15));
    unscramble(request.Password, login_.Password);
    copy_field(request.UserProductInfo, ("SM" + std::string(field_text(login_.ProductInfo))).substr(0, 10));
    copy_field(request.MacAddress, mac);
    copy_field(request.ClientIPAddress, ip);
    copy_field(request.LoginRemark, remark);
    copy_field(request.BrokerName, field_text(login_.BrokerNo));
    copy_field(request.AuthCode, field_text(login_.AuthCode));
    copy_field(request.AppID, field_text(login_.AppId));
    unscramble(request.PIN, login_.OpenExtra);
    {
      std::shared_lock<std::shared_mutex> guard(apiLock_);
      if (api_ != nullptr) result = api_->ReqUserLoginSM(&request, next_request_id());
    }
    wipe(request);
  } else {
    CThostFtdcReqUserLoginField request{};
    copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
    copy_field(request.UserID, field_text(login_.UserNo).substr(0, 15));
    unscramble(request.Password, login_.Password);
    copy_field(request.UserProductInfo, field_text(login_.ProductInfo));
    copy_field(request.MacAddress, mac);
    copy_field(request.ClientIPAddress, ip);
    copy_field(request.LoginRemark, remark);
    {
      std::shared_lock<std::shared_mutex> guard(apiLock_);
      if (api_ != nullptr) result = api_->ReqUserLogin(&request, next_request_id());
    }
    wipe(request);
  }
  return result;
}

void CtpctTrade::OnRspUserLogin(CThostFtdcRspUserLoginField* answer, CThostFtdcRspInfoField* info, int, bool) {
  bool failed = report_error(info, 5);
  int code = failed ? info->ErrorID : 0;
  if (!failed) error4109Count_ = 0;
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
    std::string day = ctp_date_text(field_text(answer->TradingDay));
    copy_field(login_.TradeDate, day);
    frontId_ = answer->FrontID;
    sessionId_ = answer->SessionID;
    ctp::keep_clock_offsets(*answer, clockOffsets_);
    bool newDay = false;
    {
      std::lock_guard<std::mutex> guard(stateLock_);
      newDay = tradingDay_ != day;
      tradingDay_ = day;
      ownSessions_.insert(session_key(*answer));
    }
    if (newDay) refreshCounter_ = 0;
    // Rates are asked once per login answer.
    rates_.Clear();
    // The broker replays the day's orders and fills after every login, and the
    // hub has set the filled quantities back to 0: the legs count from 0 again.
    spreadLegs_.Clear();
    {
      std::lock_guard<std::mutex> guard(requestHolderLock_);
      commissionRequested_.clear();
      marginRequested_.clear();
    }
    hooks_.Run(SessionPoint::kLoginAnswer);
  }
  if (build_.v6 && code >= 4100 && code <= 4110) {
    int count = code == 4109 ? ++error4109Count_ : 0;
    set_login_error(code, answer_text(info, code));
    if (code == 4102 || code == 4107)
      code = 953015;
    else if (code == 4108)
      code = 953016;
    else if (code == 4110 || (code == 4109 && count >= 3))
      code = 953017;
    set_login_ok('N');
    if (IRawTradeSpi* hub = spi()) hub->OnLogin(this, &login_, code);
    return;
  }
  set_login_error(code, code == 0 ? std::string() : answer_text(info, code));
  if (IRawTradeSpi* hub = spi()) hub->OnLogin(this, &login_, code);
  if (!failed) trade_init(0, 0);

  // A broker's own login message reaches the user once per adapter life.
  std::string message = info != nullptr ? std::string(field_text(info->ErrorMsg)) : std::string();
  if (!failed && !message.empty() && message != "\xD5\xFD\xC8\xB7" && message != "CTP:\xD5\xFD\xC8\xB7") {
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
}

void CtpctTrade::OnRspUserLogout(CThostFtdcUserLogoutField*, CThostFtdcRspInfoField* info, int, bool) {
  set_login_ok('N');
  if (IRawTradeSpi* hub = spi()) hub->OnLogout(this, &login_, info != nullptr ? info->ErrorID : 0);
}

void CtpctTrade::OnRspError(CThostFtdcRspInfoField* info, int, bool) {
  const int status = login_status();
  if (status == 26 || info == nullptr) {
    report_error(info, 52);
    return;
  }
  // Before readiness the step it came at goes with the text.
  CThostFtdcRspInfoField copy = *info;
  copy_field(copy.ErrorMsg, format_text("%s, Step:%d", std::string(field_text(info->ErrorMsg)).c_str(), status)
                                .substr(0, 80));
  report_error(&copy, 52);
  if (status == 11) {
    // An error instead of the first answer of the chain: this attempt ends.
    queue(14);
    queue(13);
  }
}

void CtpctTrade::OnTimer(gateway::BaseSleepThread* thread) {
  if (login_status() == 26) {
    ready_tick();
    return;
  }
  // Connection watchdog: the front did not connect within the watchdog's
  // period (the ticks may be shorter).
  if (connected_.load()) return;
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

}  // namespace ctp
