#include "EtfTrade.h"

#include "EtfCodes.h"
#include "EtfDump.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "NetInfo.h"
#include "RawTradeApi.h"
#include "UfxCodes.h"
#include "UfxHelpers.h"
#include "UfxRows.h"
#include "korvane/LoginRecordState.h"
#include "platform/Profile.h"

namespace ufxetf {

using namespace ufx::rows;
using ufx::cut_gbk;

namespace {

constexpr size_t kStockOptionLoginBytes = 1590;  // every field before the GM key's PIN and server
constexpr const char* kAppId = "hlxhfqyu_lilhlwv_6.5";
constexpr const char* kTerminalVersion = "irurgcwd_uqgnxcz_s6.5";


}  // namespace

ufx::UfxBuild etf_build() {
  ufx::UfxBuild b;
  b.plugin = "UfxEtfGateway";
  b.loginBytes = kStockOptionLoginBytes;
  b.timerMs = 2000;
  b.gm = false;
  b.createFailureGoesOn = true;
  b.arStation = true;
  b.passwordWidth = 13;
  b.appId = kAppId;
  b.terminalVersion = kTerminalVersion;
  b.loginOpBranch = true;
  b.fixedStation = true;
  b.stationInRequests = true;
  b.closeReportsDisconnect = true;
  b.errorTextWidth = 200;
  b.ipv4Probe = true;
  b.carriedErrorRule = true;
  b.heartbeatNeedsRegistration = true;
  b.exchangeField = "exchange_type";
  b.exchangeName = [](std::string_view type) { return exchange_from_type(type); };
  b.taskSlot = etf_task_slot;
  b.bankFollowUp = 8;
  b.bankPollEvery = 3;
  b.balanceRefusedDuringFollowUp = true;
  return b;
}

EtfTrade::EtfTrade() : ufx::UfxTrade(etf_build()) {
  const std::string url = platform::ProfileGetString(gateway::exe_path("config/UfxEtfGateway.pub"), "Terminal",
                                                     "PublicIpUrl", "");
  gateway::CNetInfo adapters;
  Setup(terminal_identity(url, adapters));
}

EtfTrade::EtfTrade(const TerminalIdentity& identity) : ufx::UfxTrade(etf_build()) { Setup(identity); }

EtfTrade::~EtfTrade() {
  // The worker, the timer and the link threads reach this part: they stop
  // before it goes.
  StopThreadsAndLinks();
}

void EtfTrade::Setup(const TerminalIdentity& identity) {
  {
    std::lock_guard<std::mutex> g(dataLock_);
    clientIp_ = cut_gbk(identity.ip, 20);
    clientMac_ = cut_gbk(identity.mac, 31);
    stationText_ = cut_gbk(clientIp_ + ":" + clientMac_, 54);
  }
  AddSessionReset([this] {
    ResetTradeCaches();
    etfBook_.Clear();
    todayOpen_.Clear();
    {
      std::lock_guard<std::mutex> g(holdLock_);
      lockPositions_.clear();
    }
    {
      std::lock_guard<std::mutex> g(requestLock_);
      requests_.clear();
    }
    orderPushes_.clear();
    matchPushes_.clear();
  });
  AddReferenceReset([this] {
    ResetBaseCaches();
    calcParams_.clear();
    std::lock_guard<std::mutex> g(connLock_);
    plainSites_.clear();
  });
}

void EtfTrade::AddSessionReset(std::function<void()> reset) {
  std::lock_guard<std::mutex> g(etfLock_);
  sessionResets_.push_back(std::move(reset));
}

void EtfTrade::AddReferenceReset(std::function<void()> reset) {
  std::lock_guard<std::mutex> g(etfLock_);
  referenceResets_.push_back(std::move(reset));
}

std::string EtfTrade::option_code_of(const std::string& keyText) const {
  std::lock_guard<std::mutex> g(etfLock_);
  auto it = optionCodeByKey_.find(keyText);
  return it != optionCodeByKey_.end() ? it->second : std::string();
}

std::string EtfTrade::stock_account() const {
  std::lock_guard<std::mutex> g(etfLock_);
  return stockAccount_;
}

// ---- the hub's requests ------------------------------------------------------

// ---- link events and the timer --------------------------------------------------

void EtfTrade::OnRegister(CWrapperConnectionInterface* connection) {
  bool ar;
  {
    std::lock_guard<std::mutex> g(connLock_);
    ar = arConn_ && arConn_.get() == connection;
  }
  if (!ar) positionSeq_.store(0);
  ufx::UfxTrade::OnRegister(connection);
}

void EtfTrade::OnTimer(gateway::BaseSleepThread*) {
  bool hasMain;
  {
    std::lock_guard<std::mutex> g(connLock_);
    hasMain = static_cast<bool>(mainConn_);
  }
  if (login_status() != korvane::kTipReady || login_ok() != 'Y' || !hasMain) return;
  if (fundHoldOff_.load() > 0)
    --fundHoldOff_;
  else
    PostTask(13);
  const int bank = bankPollCountdown_.load();
  if (bank > 0) {
    if (bank % build_.bankPollEvery == 0) QryTransferRecords(0, "");
    bankPollCountdown_.store(bank - 1);
  }
}

// ---- the login chain ------------------------------------------------------------

int EtfTrade::LoginStep(int step, int error) {
  if (login_status() == korvane::kTipReady) return 0;
  int status = 0, kind = -1;
  if (error == 0) {
    switch (step) {
      case 0: kind = 8; status = 11; break;
      case 1: kind = 18; status = 28; break;
      case 3: kind = 6; status = 7; break;
      case 7: kind = 19; status = 19; break;
      case 8: status = korvane::kTipReady; break;
      case 11: kind = 12; status = 21; break;
      case 12: kind = 20; status = 20; break;
      case 13: kind = 13; status = 23; break;
      default: return 1;
    }
    if (step == 7) {
      QryStockAccount("");
      // From the subscriptions on, order and fill pushes wait until the
      // day's orders and fills are in.
      pushLive_.store(false);
      Subscribe(33011, "");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Subscribe(33012, "");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (lookThrough_.load()) {
        Subscribe(32, "");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    if (kind >= 0) PostTask(kind);
  }
  const korvane::TLogin l = Snapshot();
  korvane::ITradeData* data = trade_data();
  korvane::TLogin* hub = data != nullptr ? data->GetLogin(l.UserNo, l.Sign) : nullptr;
  if (hub == nullptr) {
    log_if(true, "login info not exist, %s %s", l.UserNo, l.Sign);
    return 1;
  }
  set_login_status(status);
  // The hub's record changes under its lock; the copy taken there is what
  // the hub is told.
  korvane::TLogin copy;
  data->LockData();
  hub->Status = status;
  korvane::CopyLoginRecord(copy, *hub);
  data->UnlockData();
  if (spi() != nullptr) spi()->OnInitProgress(this, &copy, error, status);
  gateway::wipe(copy);
  if (status == korvane::kTipReady) {
    PostTask(7);
    QryExchangeStatus();
    fundHoldOff_.store(0);
    timer_.Wake();
    QryRemarks();
    ReqTerminalInfo();
  }
  return 0;
}

void EtfTrade::FailLoginStep(int error, const std::string& text, int kind, int reported) {
  SendErrorEvent(reported, text, kind);
  {
    std::lock_guard<std::mutex> g(dataLock_);
    login_.UserType = 'c';
    set_login_ok('N');
    login_.ErrorCode = error;
    Copy(login_.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
  }
  ReportLogin(error);
}

void EtfTrade::OnSessionRsp(CWrapperUnPackerInterface* u, int error) {
  const std::string id = Text(u, "session_id");
  if (error == 0 && id.size() >= 64) {
    // The counter's session field holds 63 characters: a longer id is no
    // look-through session, the plain login follows.
    log_if(true, "session id of %zu characters not used", id.size());
    ufx::UfxTrade::OnSessionRsp(nullptr, 0);
    return;
  }
  ufx::UfxTrade::OnSessionRsp(u, error);
}

void EtfTrade::OnAppAuthRsp(int error, const std::string& text, bool registration) {
  if (error != 0) {
    FailLoginStep(error, text, 5, error);
    return;
  }
  ufx::UfxTrade::OnAppAuthRsp(0, text, registration);
}

void EtfTrade::OnLoginRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  loginFailed_.store(error != 0);
  if (error != 0) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      login_.UserType = 'c';
      set_login_ok('N');
      login_.ErrorCode = error;
      Copy(login_.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
    }
    ReportLogin(error);
    // The error record keeps the counter's small codes apart from the SDK's.
    SendErrorEvent(error >= -2 && error <= 2 ? error - 100 : error, text, 5);
    return;
  }
  bool same;
  char tab;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    same = TakeLoginFields(u);
    tab = Char(u, "tabconfirm_flag");
  }
  ResetSessionState();
  if (!same) ResetReferenceData();
  LoginStep(tab == '1' ? 3 : 0, 0);
  {
    std::lock_guard<std::mutex> g(dataLock_);
    login_.ErrorCode = 0;
    Copy(login_.ErrorText, cut_gbk(text, 200));
  }
  ReportLogin(0);
}

void EtfTrade::OnArSitesRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 5);
    return;
  }
  if (u == nullptr) return;
  {
    std::lock_guard<std::mutex> g(connLock_);
    plainSites_.clear();
    for (int d = 0; d < u->GetDatasetCount(); ++d) {
      u->SetCurrentDatasetByIndex(d);
      for (u->First(); !u->IsEOF(); u->Next()) {
        ufx::ArSite s;
        s.arType = Char(u, "ar_type");
        s.safeLevel = cut_gbk(Text(u, "safe_level"), 5);
        s.commPassword = cut_gbk(Text(u, "comm_pwd"), 63);
        s.certFile = cut_gbk(Text(u, "cert_file"), 127);
        s.certPassword = cut_gbk(Text(u, "cert_pwd"), 127);
        s.sslVersion = cut_gbk(Text(u, "ssl_version"), 17);
        s.name = cut_gbk(Text(u, "ar_name"), 63);
        s.address = cut_gbk(Text(u, "ar_server"), 31);
        std::vector<std::string> parts;
        gateway::split_text(s.address, ":", parts);
        if (parts.size() >= 2) {
          s.host = cut_gbk(parts[0], 31);
          s.port = std::atoi(parts[1].c_str());
        }
        plainSites_[s.address] = s;
      }
    }
  }
  ProbeArSites();
  // Chosen or not, the AR link closes: its close event reopens at the chosen
  // site, or reports that none answered (error 2).
  Connection ar;
  {
    std::lock_guard<std::mutex> g(connLock_);
    ar = arConn_;
  }
  if (ar) ar->Close();
}

void EtfTrade::OnSettleConfirmRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) FailLoginStep(error, text, 5, error);
  if (u == nullptr) return;
  if (Char(u, "bill_flag") != '1') log_text(text.c_str());
  LoginStep(3, 0);
}

// ---- account answers -------------------------------------------------------------

void EtfTrade::OnEtfClientInfoRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    FailLoginStep(error, text, 11, error);
    return;
  }
  ReportClientInfo(u, {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "SSE", "SZSE"});
  LoginStep(1, 0);
}

void EtfTrade::OnEtfFundRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    fundHoldOff_.store(60);
    return;
  }
  fundHoldOff_.store(0);
  const korvane::TLogin l = Snapshot();
  for (int d = 0; u != nullptr && d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    for (u->First(); !u->IsEOF(); u->Next()) {
      korvane::TMoney m{};
      Copy(m.Sign, gateway::field_text(l.Sign));
      Copy(m.UserNo, gateway::field_text(l.UserNo));
      Copy(m.CurrencyGroupNo, "UFX");
      Copy(m.CurrencyNo, ufx::currency_of(Text(u, "money_type")));
      m.ExchangeRate = 1.0;
      m.MoneyFlags[0] = '1';
      m.MoneyFlags[1] = '2';
      m.StaticEquity = u->GetDouble("current_balance");
      m.Equity = u->GetDouble("current_balance");
      m.Available = u->GetDouble("enable_balance");
      m.CanCashOut = u->GetDouble("fetch_balance");
      Copy(m.UpdateTime, ufx::local_clock_text("%H:%M:%S"));
      ReportFunds(m);
    }
  }
  LoginStep(8, 0);
}

void EtfTrade::OnStockAccountRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    return;
  }
  if (!Has(u, "stock_account")) return;
  std::lock_guard<std::mutex> g(etfLock_);
  stockAccount_ = cut_gbk(Text(u, "stock_account"), 12);
}

// ---- reference lists ---------------------------------------------------------------

void EtfTrade::OnOptionContractRsp(CWrapperUnPackerInterface* u) {
  static constexpr const char* kUnderlyings[] = {"510050", "510300", "510500", "159919"};
  const std::string sign(gateway::field_text(Snapshot().Sign));
  std::string position;
  int rows = 0;
  for (int d = 0; u != nullptr && d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    rows = u->GetRowCount();
    for (u->First(); !u->IsEOF(); u->Next()) {
      const std::string contract = Text(u, "optcontract_id"), code = Text(u, "option_code");
      bool traded = false;
      for (const char* underlying : kUnderlyings) traded = traded || contract.find(underlying) != std::string::npos;
      if (traded && !code.empty()) {
        korvane::TContractSignKey record{};
        const std::string exchange = exchange_from_type(Text(u, "exchange_type"));
        code_to_key(sign, exchange.c_str(), contract, record, nullptr);
        gateway::TwoLeg pair;
        static_assert(sizeof pair == sizeof record);
        std::memcpy(&pair, &record, sizeof pair);
        const std::string key = gateway::pair_code(pair, "");
        settlePrices_.emplace(key, u->GetDouble("pre_square_price"));
        std::lock_guard<std::mutex> g(etfLock_);
        optionCodeByKey_.emplace(key, code);
        optionCodes_.emplace(code, contract);
      }
      if (Has(u, "position_str")) position = Text(u, "position_str");
    }
  }
  if (!position.empty() && rows >= 50) {
    // A full page: the next one from its last position.
    SetPaging(kPSettlePrices, position);
    PostTask(18);
    return;
  }
  LoginStep(11, 0);
}

void EtfTrade::OnArbitCodeRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 21);
    return;
  }
  std::string position;
  int rows = 0;
  for (int d = 0; u != nullptr && d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    rows = u->GetRowCount();
    for (u->First(); !u->IsEOF(); u->Next())
      if (Has(u, "position_str")) position = Text(u, "position_str");
  }
  if (position.empty()) {
    LoginStep(6, 0);
    return;
  }
  SetPaging(kPSpreads, position);
  if (rows >= 500)
    PostTask(11);
  else
    LoginStep(6, 0);
}

// ---- dispatch --------------------------------------------------------------------

bool EtfTrade::DispatchAnswer(int function, int handle, CWrapperUnPackerInterface* u, int error,
                              const std::string& text) {
  switch (function) {
    case 331480: case 331481: case 331482: case 331100: case 338415: case 620000:
      return false;  // the login's look-through chain and the heartbeat: ufx_core's
    case 339808: OnSettleConfirmRsp(u, error, text); return true;
    case 331101: OnPasswordChangeRsp(error, text); return true;
    case 331150: OnEtfClientInfoRsp(u, error, text); return true;
    case 332254: OnEtfFundRsp(u, error, text); return true;
    case 331300: OnStockAccountRsp(u, error, text); return true;
    case 338000: OnOptionContractRsp(u); return true;
    case 330853: OnArbitCodeRsp(u, error, text); return true;
    case 338023: OnOptionPositionRsp(u, error, text); return true;
    case 338030: OnLockablePositionRsp(u, error, text); return true;
    case 338304:
    case 338039:
      if (error != 0) {
        SendErrorEvent(error, text, 0);
      } else if (u != nullptr) {
        if (function == 338304) {
          OnCommissionRatePage(u);
        } else {
          // The margin answer is dumped whole before it is read.
          if (has_rows(u)) dump_unpacker(u);
          OnMarginRatePage(u);
        }
      }
      return true;
    case 338313: OnExchangeStatusRsp(u, error); return true;
    case 330852: OnExchangeTimeRsp(u); return true;
    case 330851: OnOptionCodeQryRsp(u, error, text); return true;
    case 339851: OnEtfBillRsp(u, handle, error, text); return true;
    case 338400: OnEtfRemarkRsp(u, handle, error); return true;
    case 332200: OnTransferRsp(u, error, text); return true;
    case 332253: OnBalanceRsp(error, text); return true;
    case 331157: OnBankAccountQryRsp(u, error); return true;
    case 338011: case 338202: case 338204: OnOrderEntryRsp(u, handle, error, text, false); return true;
    case 338031: OnOrderEntryRsp(u, handle, error, text, true); return true;
    case 338012: OnOrderWithdrawRsp(u, handle, error, text); return true;
    case 338020: OnEtfOrderQryRsp(u); return true;
    case 338021: OnEtfFillQryRsp(u); return true;
    case 338205: OnExerciseEntryRsp(u, handle, error, text); return true;
    case 338206: OnExerciseWithdrawRsp(handle, error, text); return true;
    case 339800: OnExerciseListRsp(u, error); return true;
    case 338225: OnOffsetEntryRsp(u, handle, error, text); return true;
    case 338226: OnOffsetWithdrawRsp(u, handle, error, text); return true;
    case 338338: OnOffsetListRsp(u, error, text, false); return true;
    case 338339: OnOffsetListRsp(u, error, text, true); return true;
    case 338015: OnQuoteRequestRsp(handle, error, text); return true;
    case 338219: OnQuoteEntryRsp(u, handle, error, text); return true;
    case 338220: OnQuoteWithdrawRsp(handle, error, text); return true;
    case 338310: OnQuoteListRsp(u); return true;
    default: return true;  // the subscription answers and every other function: not used here
  }
}

void EtfTrade::OnPush(CWrapperBizMessageInterface* m) {
  int length = 0;
  const void* content = m->GetContent(&length);
  if (content == nullptr || length <= 0) content = m->GetKeyInfo(&length);
  CWrapperUnPackerInterface* u = content != nullptr && length > 0 ? ufx::t2().unpacker(content, length) : nullptr;
  if (u == nullptr) return;
  u->SetCurrentDatasetByIndex(0);
  u->First();
  const int error = m->GetErrorNo();
  const std::string text = ufx::answer_error_text(m->GetErrorInfo() != nullptr ? m->GetErrorInfo() : "");
  switch (m->GetIssueType()) {
    case 32:
      // The broker's messages reach look-through sessions only.
      if (lookThrough_.load()) OnMessagePush(u, error, text);
      break;
    case 33105: OnEtfExchangeStatePush(u); break;
    case 33012: OnEtfOrderPush(u); break;
    case 33011: OnEtfFillPush(u); break;
    case 33110: OnEtfExercisePush(u, error); break;
    case 33117: OnEtfOffsetPush(u, error); break;
    case 33301: OnEtfQuotePush(u); break;
    default: break;
  }
  u->Release();
}

}  // namespace ufxetf
