// XOneTrade's session: Open and Close, the API object's making and release,
// the front addresses, the initialisation chain to ready (26), the push
// backlog and its processors, and the terminal information.
#include <strings.h>

#include <cstring>
#include <ctime>

#include "GatewaySecrets.h"
#include "HostIdentity.h"
#include "ModuleLanguage.h"
#include "NetInfo.h"
#include "XOneTrade.h"
#include "platform/Codepage.h"
#include "platform/FileName.h"

namespace xone {

using gateway::format_text;
using XOneTradePlatform::CThostFtdcTraderApi;

namespace {

constexpr int kReady = korvane::kTipReady;

}  // namespace

std::string XOneTrade::FlowPrefix() {
  // Each part of the name is the login's: neither may climb out of the folder.
  return gateway::exe_path("log/xonegateway" + platform::SafeFileName(User()) + "_" +
                           platform::SafeFileName(Broker()));
}

std::string XOneTrade::FrontAddress(const korvane::TLogin& login, uint16_t port) {
  std::string host(field_text(login.Address));
  std::string_view link = field_text(login.SiteText2);
  if (link == "ssl") return format_text("ssl://%s:%d", host.c_str(), port);
  if (link == "tcp6") return format_text("tcp6://[%s]:%d", host.c_str(), port);
  return format_text("tcp://%s:%d", host.c_str(), port);
}

CThostFtdcTraderApi* XOneTrade::CreateApi() {
  const std::string prefix = FlowPrefix();
  if (!MakeFolders(prefix)) {
    LogIf(true, "flow folder of %s cannot be made at %s(%d): func %s", prefix.c_str(), kSource, __LINE__,
          "XOneTrade::CreateApi");
    return nullptr;
  }
  CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(prefix.c_str());
  if (api == nullptr) return nullptr;
  api->RegisterSpi(this);
  api->SubscribePrivateTopic(XOneTradePlatform::THOST_TERT_RESTART);
  api->SubscribePublicTopic(XOneTradePlatform::THOST_TERT_RESTART);
  return api;
}

bool XOneTrade::ReleaseApi(CThostFtdcTraderApi* api) {
  if (api == nullptr) return false;
  api->RegisterSpi(nullptr);
  // Released in name-server mode too: an object only detached kept its
  // thread and its connection, reconnecting, at every reset.
  api->Release();
  ClearSessionCaches();
  DropPushes();
  {
    std::lock_guard<std::mutex> guard(followup_lock_);
    followups_.clear();
  }
  {
    std::lock_guard<std::mutex> guard(pending_lock_);
    pending_queries_.clear();
  }
  std::lock_guard<std::mutex> guard(request_lock_);
  commission_requests_.clear();
  margin_contracts_.clear();
  return true;
}

int XOneTrade::Reset(int reason) {
  set_login_ok('N');
  timer_.Park(true);
  CThostFtdcTraderApi* made = CreateApi();
  CThostFtdcTraderApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(api_lock_);
    old = api_;
    api_ = made;
  }
  // Outside the lock: the release waits for the old object's callback
  // thread, which may be waiting for the lock.
  ReleaseApi(old);
  // Taken and cleared at once: a close from the hub and a reopen on the
  // worker report one disconnection between them.
  if (front_ok_.exchange(false) && reason != 4) {
    const int code = reason != 0 ? reason : last_reason_.load();
    if (spi() != nullptr) spi()->OnDisconnect(this, &login_, code);
  }
  return 0;
}

int XOneTrade::Connect() {
  Reset(0);
  std::string first = FrontAddress(login_, login_.Port), second = FrontAddress(login_, login_.Port2);
  const int result = WithApi([&](CThostFtdcTraderApi* api) {
    if (login_.ServerType == 'n') {
      XOneTradePlatform::CThostFtdcFensUserInfoField user{};
      copy_field(user.BrokerID, Broker());
      copy_field(user.UserID, User());
      user.LoginMode = '0';
      api->RegisterFensUserInfo(&user);
      user.LoginMode = '1';
      api->RegisterFensUserInfo(&user);
      api->RegisterNameServer(first.data());
    } else {
      api->RegisterFront(first.data());
      api->RegisterFront(second.data());
    }
    api->Init();
    return 0;
  });
  if (result != 0) return -1;
  connect_ms_ = gateway::steady_now_ms();
  timer_.Wake();
  return 0;
}

int XOneTrade::Open(const korvane::TLogin* login) {
  if (login == nullptr) return -1;
  store_login(*login);
  set_login_status(0);
  if (login_.NewPassword[0] != 0) {
    login_.PswState = 'T';
    // The change needs the API object of an earlier Open; without one there
    // is nothing to send it through.
    bool hasApi;
    {
      std::shared_lock<std::shared_mutex> guard(api_lock_);
      hasApi = api_ != nullptr;
    }
    if (!hasApi) return -1;
    return ChangePsw(&login_);
  }
  retry_connect_ = true;
  open_ = true;
  return Connect();
}

int XOneTrade::Close(int reason) {
  // A timeout task still queued finds the session closed: no reconnection
  // and no report after the hub's close.
  open_ = false;
  Reset(reason);
  gateway::wipe(login_.Password);
  gateway::wipe(login_.NewPassword);
  return 0;
}

void XOneTrade::ReportExchanges() {
  if (spi() == nullptr) return;
  for (const char* exchange : {"ZCE", "DCE", "SHFE", "INE", "CFFEX"}) {
    korvane::TTradeExchange record{};
    copy_field(record.Sign, field_text(login_.Sign));
    copy_field(record.ExchangeNo, exchange);
    spi()->OnExchange(this, &record, 0, 'Y');
  }
}

int XOneTrade::trade_init(int step, int error) {
  if (login_status() == kReady) return 0;
  int status = 0;
  if (error == 0) {
    switch (step) {
      case 0: AddQueryTask(3); status = 11; break;
      case 4: AddQueryTask(4); status = 31; break;
      case 5: AddQueryTask(0); status = 7; break;
      case 1:
        ReportExchanges();
        AddQueryTask(20);  // the login's own account on DCE
        status = 19;
        break;
      case 14: AddQueryTask(8); status = 21; break;
      case 8: AddQueryTask(19); status = 22; break;
      case 12: {
        // Sent at once: the login's own account.
        XOneTradePlatform::CThostFtdcQryTradingAccountField request{};
        copy_field(request.BrokerID, Broker());
        copy_field(request.InvestorID, User());
        copy_field(request.CurrencyID, "CNY");
        WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQryTradingAccount(&request, NextRequestId()); });
        status = 23;
        break;
      }
      case 9: status = kReady; break;
      default: return 1;
    }
  }
  korvane::ITradeData* data = trade_data();
  std::string user(User()), sign(field_text(login_.Sign));
  korvane::TLogin* hubLogin = data != nullptr ? data->GetLogin(user.c_str(), sign.c_str()) : nullptr;
  if (hubLogin == nullptr) {
    LogIf(true, "login info not exist, %s %s at %s(%d): func %s", user.c_str(), sign.c_str(), kSource, __LINE__,
          "XOneTrade::trade_init");
    return -1;
  }
  if (status == kReady) ReplayPushes();
  set_login_status(status);
  data->LockData();
  hubLogin->Status = status;
  data->UnlockData();
  // The hub takes the fourth argument as the new status (26: ready); a
  // failed step gives 0.
  if (spi() != nullptr) spi()->OnInitProgress(this, hubLogin, error, status);
  if (status == kReady) {
    for (int kind : {1, 2, 12}) {
      FollowUp entry;
      entry.kind = kind;
      queue_followup(entry);
    }
    timer_.Wake();
  }
  return 0;
}

bool XOneTrade::buffer_push(int kind, const void* record, size_t size, const CThostFtdcRspInfoField* info) {
  std::lock_guard<std::mutex> guard(push_lock_);
  if (push_live_) return false;
  Push push;
  push.kind = kind;
  if (info != nullptr) push.info = *info;
  if (record != nullptr) {
    const char* bytes = static_cast<const char*>(record);
    push.record.assign(bytes, bytes + size);
  }
  push_backlog_.push_back(std::move(push));
  return true;
}

void XOneTrade::ReplayPushes() {
  std::lock_guard<std::mutex> guard(push_lock_);
  for (const Push& push : push_backlog_)
    ProcessPush(push.kind, push.record.empty() ? nullptr : push.record.data(),
                push.info ? &*push.info : nullptr);
  push_backlog_.clear();
  push_live_ = true;
}

void XOneTrade::DropPushes() {
  std::lock_guard<std::mutex> guard(push_lock_);
  push_backlog_.clear();
}

void XOneTrade::ProcessPush(int kind, const void* record, const CThostFtdcRspInfoField*) {
  static const int kTrace[] = {0, 2, 3, 36, 34, 32, 41, 38};
  if (kind < 1 || kind > 7) return;
  Trace(kTrace[kind], record);
  if (record == nullptr) return;
  switch (kind) {
    case 1:
      process_order(*static_cast<const XOneTradePlatform::CThostFtdcOrderField*>(record));
      return;
    case 2:
      process_fill(*static_cast<const XOneTradePlatform::CThostFtdcTradeField*>(record));
      return;
    case 5:
      process_enquiry(*static_cast<const XOneTradePlatform::CThostFtdcForQuoteRspField*>(record));
      return;
    default:
      process_other(kind, record);
  }
}

int XOneTrade::SubmitTerminalInfo() {
  char collected[521] = {};
  int length = 520;
  if (int result = Dfitc_GetSystemInfo(collected, &length, 0); result != 0) return result;
  if (length < 0) length = 0;
  XOneTradePlatform::CThostFtdcUserSystemInfoField record{};
  copy_field(record.BrokerID, Broker());
  copy_field(record.UserID, User());
  const int kept = length < static_cast<int>(sizeof record.ClientSystemInfo) ? length
                                                                             : static_cast<int>(sizeof record.ClientSystemInfo);
  record.ClientSystemInfoLen = length;
  std::memcpy(record.ClientSystemInfo, collected, static_cast<size_t>(kept));
  copy_field(record.ClientPublicIP, field_text(login_.ClientIp));
  record.ClientIPPort = login_.Port;
  copy_field(record.ClientLoginTime, FormatNow("%Y-%m-%d %H:%M:%S"));
  copy_field(record.ClientAppID, "hlxhfqyu_lilhlwv_6.5.r");
  return WithApi([&](CThostFtdcTraderApi* api) { return api->SubmitUserSystemInfo(&record); });
}

int XOneTrade::GetSystemInfo(korvane::TSystemInfo* info) {
  if (info == nullptr) return 0;
  // The collector gets the record's data length, never more.
  int length = static_cast<int>(sizeof info->Data) - 1;
  Dfitc_GetSystemInfo(reinterpret_cast<char*>(info->Data), &length, 0);
  info->Length = length;
  info->Value2 = 0;
  return 0;
}

bool XOneTrade::local_ip(char* out, size_t size) {
  std::string ip;
  if (out == nullptr || size == 0 || !gateway::local_ip(ip, size - 1)) return false;
  std::memcpy(out, ip.data(), ip.size());
  out[ip.size()] = 0;
  return true;
}

void XOneTrade::local_mac(char* out, size_t size, const char* ip) {
  if (out == nullptr || size == 0 || ip == nullptr) return;
  gateway::CNetInfo info;
  for (const gateway::NetAdapterRecord* adapter = info.Collect(); adapter != nullptr; adapter = adapter->next)
    for (const gateway::NetAddressEntry* entry = adapter->unicast; entry != nullptr; entry = entry->next)
      if (std::strcmp(entry->address, ip) == 0 && adapter->hardware[0] != 0) {
        // "%02X-" pairs as the collector writes them, without the last dash.
        std::string text(adapter->hardware);
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(out, text.data(), n);
        out[n] = 0;
        return;
      }
}

}  // namespace xone
