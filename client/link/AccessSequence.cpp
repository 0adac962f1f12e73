// Start-up and access sequence: the access request and its answer, the
// registration of the reply pipes, the access-data initialisation, logout
// and service exit.
#include <strings.h>

#include <cstring>

#include <korvane/LangPackApi.h>
#include <korvane/LoginDeskApi.h>
#include <korvane/PluginApi.h>

#include "LinkCore.h"
#include "hub/HubPart.h"
#include "refdata/RefDataLink.h"
#include "ServerWatch.h"

namespace clientlink {

namespace {

// Every reply pipe the client names: 0 access, 1 2 4 7 8 registered, 3 and
// 5 named by requests. All exist before the registrations leave, so the
// acknowledgement ServiceHost sends on a frame's header pipe finds its pipe.
constexpr std::uint32_t kReplyPipes[] = {0, 1, 2, 3, 4, 5, 7, 8};

struct TRegistration {
  char letter;
  std::uint32_t pipe;
};
constexpr TRegistration kRegistrations[] = {{'A', 1}, {'Q', 2}, {'T', 4}, {'R', 7}, {'U', 8}};

struct TAccessItemRequest {
  TAccessItem item;
  std::uint16_t id;
  const char* log;
};
constexpr TAccessItemRequest kAccessItemRequests[] = {
    {TAccessItem::Package, 0x2011, "请求包信息!"},
    {TAccessItem::QuoteAddresses, 0x2035, "请求行情地址!"},
    {TAccessItem::Plates, 0x2041, "请求版块信息!"},
    {TAccessItem::PlateContracts, 0x2045, "请求版块合约!"},
    {TAccessItem::TradeAddresses, 0x2051, "请求交易地址!"},
    {TAccessItem::Companies, 0x2085, "请求公司信息!"},
    {TAccessItem::ConfigSwitches, 0x2061, "请求配置开关!"},
};

}  // namespace

void TLinkCore::RegisterHandlers() {
  dispatch_.Register(0x0002, [this](const TFrame& f) { OnAccessRsp(f); });
  dispatch_.Register(0x0005, [this](const TFrame& f) { OnServiceExit(f); });
  dispatch_.Register(0x0007, [this](const TFrame& f) { OnRegisterPipeRsp(f); });
  dispatch_.Register(0x2002, [this](const TFrame& f) { OnAccessInitRsp(f); });
  dispatch_.Register(0x60A1, [this](const TFrame& f) { OnSpreadConfigAddRsp(f); });
  dispatch_.Register(0x60A3, [this](const TFrame& f) { OnSpreadConfigDelRsp(f); });
  dispatch_.Register(0x60A5, [this](const TFrame& f) { OnSpreadConfigGetRsp(f); });
}

int TLinkCore::Start(bool accessInitOnly) {
  if (accessInitOnly) return RequestAccessInit();

  ILangPack* lang = services_.lang.load();
  const int languageId = lang ? lang->GetLangId() : kLangSimplifiedChinese;
  languageId_.store(static_cast<std::uint16_t>(languageId));
  languageMode_.store(languageId == kLangTraditionalChinese ? 1 : languageId == kLangEnglish ? 2 : 0);
  english_.store(languageId == kLangEnglish);

  if (transport_->IsOpen()) {
    transport_->WriteLog("重复启动");
  } else {
    if (transport_->Connect()) {
      transport_->WriteLog("连接管理管道失败");
      Log("建立管道连接失败，返回");
      return -3;
    }
    transport_->SetOpen(true);
    transport_->WriteLog("连接通信管道成功");
  }

  korvane::TAccessReq request{};
  const std::string package = PackageCode();
  const char* version = (package == "000150" || package == "000149") ? "zquant v9.5" : "korvane v9.5";
  std::strncpy(request.ProductText, version, sizeof request.ProductText - 1);
  request.LanguageId = static_cast<std::uint16_t>(languageId);
  request.QuoteSourceType = static_cast<std::uint8_t>(mode_);
  const int result = Send({.kind = 'A', .id = 0x0001, .pipe = 0, .body = &request, .bodySize = sizeof request,
                           .recordSize = sizeof request, .recordCount = 1});
  if (result < 0) {
    Log("客户端认证请求失败，退出");
    return -1;
  }
  return 0;
}

int TLinkCore::RequestAccessInit() {
  char package[11] = {};
  const std::string code = PackageCode();
  std::memcpy(package, code.data(), std::min(code.size(), sizeof package - 1));
  return Send({.kind = 'A', .id = 0x2001, .pipe = 1, .body = package, .bodySize = sizeof package,
               .recordSize = sizeof package, .recordCount = 1});
}

void TLinkCore::SendLogout() {
  const std::uint8_t zero = 0;
  // Set before the frame leaves: the server may end before the write returns.
  transport_->ExpectClose();
  Send({.kind = 'A', .id = 0x0003, .pipe = 0, .body = &zero, .bodySize = 1, .recordSize = 1, .recordCount = 1});
}

void TLinkCore::OnAccessRsp(const TFrame& frame) {
  if (frame.Error() != 0) {
    const std::uint8_t code = frame.Error() == 950002   ? korvane::kEventAccessRefusedAuth
                              : frame.Error() == 950003 ? korvane::kEventAccessRefusedBusy
                                                        : korvane::kEventAccessRefused;
    NotifyEvent(code);
    return;
  }
  if (frame.bodySize < 4) {
    LogFormat("帧长度异常,丢弃 协议号:0x0002 数据长度:%u", frame.bodySize);
    return;
  }
  Log("前端登录应答");
  std::uint32_t serverPid;
  std::memcpy(&serverPid, frame.body, 4);
  StartWatch(serverPid);

  for (std::uint32_t pipe : kReplyPipes) transport_->EnsureReplyPipe(pipe);
  const std::uint32_t sequence = NextSequence();
  for (std::uint32_t i = 0; i < std::size(kRegistrations); ++i) {
    const korvane::TPipeReg reg{kRegistrations[i].letter, kRegistrations[i].pipe};
    LogFormat("注册服务管道 编号:%u", reg.Channel);
    // The header names the frame's place in the sequence; the write names
    // the registered pipe, so that pipe and its reader exist first.
    Send({.kind = 'A', .id = 0x0006, .pipe = i, .body = &reg, .bodySize = sizeof reg, .recordSize = sizeof reg,
          .recordCount = 1, .sequence = sequence, .writePipe = static_cast<int>(reg.Channel)});
  }
  // What the plug-ins asked for before the acceptance follows the
  // registrations, in the order they asked.
  ReleaseHeldRequests();
  static_cast<THubPart&>(Part(TPartKind::Hub)).OnAccessed();
}

void TLinkCore::StartWatch(std::uint32_t serverPid) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  if (watchStarted_) return;
  watchStarted_ = true;
  watch_ = std::make_unique<TServerWatch>(
      serverPid, [this](const char* text) { Log(text); }, [this] { OnServerGone(); });
  try {
    watch_->Start();
  } catch (...) {
    Log("服务进程监视线程启动失败");
  }
}

void TLinkCore::OnServiceExit(const TFrame&) {
  OnServerGone();
  Log("服务退出,客户端退出 ");
}

void TLinkCore::OnRegisterPipeRsp(const TFrame& frame) {
  Log("注册服务管道应答");
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (registrationLatch_) return;
    registrationLatch_ = true;
  }
  if (frame.Error() != 0 || mode_ != 0) return;
  PushLoginDeskAccount();
  RequestAccessInit();
}

void TLinkCore::PushLoginDeskAccount() {
  IAuthent* loginDesk = services_.loginDesk.load();
  if (!loginDesk) return;
  std::uint8_t record[203] = {};
  loginDesk->GetQuoteAccount(record);
  char user[101] = {};
  char password[101] = {};
  std::memcpy(user, record, 100);
  for (int i = 0; i < 100 && record[101 + i] != 0; ++i)
    password[i] = static_cast<char>(static_cast<std::uint8_t>(record[101 + i] - korvane::kLoginDeskMask));
  explicit_bzero(record, sizeof record);
  if (user[0] != '\0' && password[0] != '\0') {
    LogFormat("推送认证账号%s", user);
    refData_->QuoteAuthLogin(user, password);
  }
  explicit_bzero(password, sizeof password);
}

void TLinkCore::OnAccessInitRsp(const TFrame& frame) {
  if (frame.bodySize < 4) {
    LogFormat("帧长度异常,丢弃 协议号:0x2002 数据长度:%u", frame.bodySize);
    return;
  }
  std::int32_t result;
  std::memcpy(&result, frame.body, 4);
  if (result != 0) {
    Log("接入初始化失败!");
    return;
  }
  Log("接入初始化成功!");
  for (const TAccessItemRequest& r : kAccessItemRequests) {
    if (IsAccessItemDone(r.item)) continue;
    Log(r.log);
    SendSimpleRequest(r.id);
    if (r.id == 0x2035) SendSimpleRequest(0x2031);
  }
}

}  // namespace clientlink
