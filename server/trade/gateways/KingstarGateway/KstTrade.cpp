/*
 * Loads the Kingstar kit once per process and carries the session plumbing of KstTrade: its life
 * cycle, error reports, login identity and query queue. PostQuery wraps a request in a KstQryTask,
 * the pool's worker calls Run, and Run calls back into the adapter through IKstReq.
 * CreateTraderApi needs load_kit to have succeeded first and returns an instance with its
 * callbacks registered. Shutdown stops the timer and the worker before it detaches that instance,
 * and ReleaseTraderApi then empties the session's caches.
 */
#include "KstTrade.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "GatewayErrorMap.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"
#include "platform/FileName.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

namespace {

using CreateFn = CThostFtdcTraderApi* (*)(const char*);
// The Itanium C++ ABI name of KingstarAPI::CThostFtdcTraderApi::CreateFtdcTraderApi(char const*).
// dlsym looks up exported names as they stand, so a change of namespace or parameter types in the
// kit needs a new string here.
constexpr const char* kFactory = "_ZN11KingstarAPI19CThostFtdcTraderApi19CreateFtdcTraderApiEPKc";

using SystemInfoFn = int (*)(char*, int*);

// Filled inside load_kit's call_once and only read afterwards. The error text is kept so that
// later load_kit calls can report the first failure again.
struct Kit {
  std::once_flag once;
  CreateFn create = nullptr;
  SystemInfoFn systemInfo = nullptr;
  std::string error;
};
Kit& kit() {
  static Kit k;
  return k;
}

}  // namespace

bool load_kit(const std::string& folder, std::string* error) {
  Kit& k = kit();
  std::call_once(k.once, [&] {
    // RTLD_NOW resolves the kit's undefined functions at load, so an unmet dependency fails here
    // with a dlerror text rather than in the middle of a session. RTLD_LOCAL keeps its symbols
    // from resolving references in libraries loaded later.
    void* lib = dlopen((folder + "KSTradeAPI.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      k.error = dlerror();
      return;
    }
    k.create = reinterpret_cast<CreateFn>(dlsym(lib, kFactory));
    if (k.create == nullptr) k.error = "KSTradeAPI.so lacks its factory";
    // The terminal-information kit is optional for the session.
    if (void* kcc = dlopen((folder + "KCC_API.so").c_str(), RTLD_NOW | RTLD_LOCAL))
      k.systemInfo = reinterpret_cast<SystemInfoFn>(dlsym(kcc, "KingVovi_GetSystemInfo"));
  });
  if (k.create == nullptr && error != nullptr) *error = k.error;
  return k.create != nullptr;
}

bool kit_loaded() { return kit().create != nullptr; }

int kit_system_info(char* buffer, int* length) {
  SystemInfoFn collect = kit().systemInfo;
  return collect != nullptr ? collect(buffer, length) : -1;
}

std::string error_map_for(const std::string& programDir, uint16_t language) {
  const char* suffix = language == 1028 ? "cht" : language == 2052 ? "chs" : "enu";
  return programDir + "config/tradeapi/kstradeapi.errormap." + suffix + ".pub";
}

std::string flow_folder(const std::string& programDir, const std::string& user, const std::string& broker) {
  return programDir + "log/kingstargateway/" + platform::SafeFileName(user) + "_" + platform::SafeFileName(broker) +
         "/";
}

std::string ExpandYearDigit(const std::string& month, int tradingYear) {
  if (month.empty()) return month;
  const int digit = month[0] - '0';
  if (digit < 0 || digit > 9) return month;
  // The window holds ten consecutive years, so each digit matches exactly one of them. For "505"
  // in 2026 the search starts at 2025, which ends in 5: 2025 / 10 % 10 is 2, giving "2505".
  for (int year = tradingYear - 1; year <= tradingYear + 8; ++year)
    if (year % 10 == digit) return std::to_string((year / 10) % 10) + month;
  return month;
}

int64_t ParseTodayTime(const std::string& text, const char* format) {
  std::tm parsed{};
  const char* end = strptime(text.c_str(), format, &parsed);
  if (end == nullptr) return -1;
  // A bare time leaves the date fields zero, so today's local date is filled in. The test compares
  // the format text itself: any other format has to carry its own date.
  if (std::strcmp(format, "%H:%M:%S") == 0) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    parsed.tm_year = local.tm_year;
    parsed.tm_mon = local.tm_mon;
    parsed.tm_mday = local.tm_mday;
  }
  // A negative value lets mktime work out whether daylight saving applies; the zero from the
  // initialisation would claim standard time.
  parsed.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parsed));
}

int64_t KstTrade::ExchangeClockOffset(const std::string& exchange) const {
  std::lock_guard<std::mutex> guard(clockLock_);
  auto it = clockOffsets_.find(exchange);
  return it != clockOffsets_.end() ? it->second : 0;
}

// These kinds are a numbering of their own, not IKstReq's slot order: kind 8 runs
// QryPositionDetail, which is slot 13 there. PostQuery callers must use the numbers of this
// switch.
bool KstQryTask::Run() {
  if (target == nullptr) return false;
  switch (kind) {
    case 0: return target->QryInvestor() == 0;
    case 1: return target->QryContractBank() == 0;
    case 2: return target->QryAccountRegister() == 0;
    case 3: return target->QrySettlementConfirm() == 0;
    case 4: return target->ConfirmSettlement() == 0;
    case 5: return target->QryUnused4() == 0;
    case 6: return target->QryUnused5() == 0;
    case 7: return target->QryUnused6() == 0;
    case 8: return target->QryPositionDetail(text) == 0;
    case 9: return target->QryMoney() == 0;
    case 10: return target->QryMargin(text, flag) == 0;
    case 11: return target->QryCommission(text) == 0;
    case 12: return target->QryNotice() == 0;
    case 13: return target->ReportTimeout() == 0;
    case 14:
    case 15: return target->Reconnect(2) == 0;
    case 16: return target->QryUnused14() == 0;
    case 17:
    case 18: return target->QryComboPositions() == 0;
    default: return false;
  }
}

// The timer starts in the body, not in the initialiser list, because its thread calls back into
// this object and all members must exist by then.
KstTrade::KstTrade()
    : RawTradeApi("KingstarGateway", "1.0"),
      errorMapPath_(error_map_for(gateway::exe_dir(), gateway::module_language())),
      timer_(this, 1000),
      book_(PositionRules()) {
  timer_.Start();  // throws when the thread cannot start
}

KstTrade::~KstTrade() {
  Shutdown();
  gateway::wipe(login_.Password);
  gateway::wipe(login_.NewPassword);
}

void KstTrade::Shutdown() {
  // Stopped and joined before the kit goes: neither may reach a released instance.
  timer_.Shutdown();
  queryPool_.Shutdown();
  CThostFtdcTraderApi* old = nullptr;
  {
    // The exclusive lock waits for running WithApi calls to finish; later ones find null and get
    // kNoApi. The release follows outside the lock, since a kit callback may be waiting for the
    // shared side.
    std::unique_lock<std::shared_mutex> guard(apiLock_);
    old = traderApi_;
    traderApi_ = nullptr;
    vocApi_ = nullptr;
    optionApi_ = nullptr;
  }
  ReleaseTraderApi(old);
}

int KstTrade::NotInKit(const char* slot) {
  // Only the first character counts: "14" starts with '1' and takes the last flag, index 3. Each
  // slot is thus logged once per object.
  const int index = slot[0] == '4' ? 0 : slot[0] == '5' ? 1 : slot[0] == '6' ? 2 : 3;
  std::call_once(unusedLogged_[index], [&] { LogIf(true, "query slot %s is not used by this adapter", slot); });
  return -1;
}

bool KstTrade::LogIf(bool condition, const char* format, ...) {
  if (!condition) return condition;
  char buf[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // The finished text goes through "%s" so that a percent sign in it is not read as a format
  // again. Messages over 1,023 characters are cut.
  if (n >= 0) log_if(true, "%s", buf);
  return condition;
}

std::string KstTrade::MapErrorText(int code, const char* message) const {
  if (message != nullptr && message[0] != 0) return platform::GbkToUtf8(message);
  return gateway::error_text(errorMapPath_, L"KingstarGateway", code);
}

void KstTrade::ReportError(const CThostFtdcRspInfoField* info, int request) {
  if (info == nullptr || info->ErrorID == 0 || spi() == nullptr) return;
  korvane::TErrorInfo report{};
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    copy_field(report.Sign, field_text(login_.Sign));
    copy_field(report.UserNo, field_text(login_.UserNo));
  }
  copy_field(report.Source, "KingstarGateway");
  report.Request = request;
  report.ErrorCode = info->ErrorID;
  platform::CopyTextToField(report.ErrorText, sizeof report.ErrorText, MapErrorText(info->ErrorID, info->ErrorMsg),
                            gateway::module_code_page());
  spi()->OnError(this, &report);
}

int KstTrade::GetSwitch(int kind) const {
  korvane::ITradeData* data = trade_data();
  return data != nullptr ? data->GetSwitch(kind) : 0;
}

std::string KstTrade::Broker() const {
  std::lock_guard<std::mutex> guard(loginLock_);
  return std::string(field_text(login_.BrokerNo));
}

std::string KstTrade::User() const {
  std::lock_guard<std::mutex> guard(loginLock_);
  return std::string(field_text(login_.UserNo));
}

int KstTrade::TradingYear() const {
  const int year = tradingYear_.load();
  if (year != 0) return year;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// The caller must not hold loginLock_: User() and Broker() take it, and it is not recursive.
CThostFtdcTraderApi* KstTrade::CreateTraderApi() {
  std::string error;
  if (!kit_loaded()) {
    korvane::TErrorInfo report{};
    copy_field(report.Sign, field_text(login_.Sign));
    copy_field(report.Source, "KingstarGateway");
    report.ErrorCode = -4;
    platform::CopyTextToField(report.ErrorText, sizeof report.ErrorText, MapErrorText(-4, nullptr),
                              gateway::module_code_page());
    if (spi() != nullptr) spi()->OnError(this, &report);
    return nullptr;
  }
  const std::string folder = flow_folder(gateway::exe_dir(), User(), Broker());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  CThostFtdcTraderApi* api = kit().create(folder.c_str());
  if (api == nullptr) return nullptr;
  api->RegisterSpi(this);
  api->SubscribePrivateTopic(KingstarAPI::KS_TERT_RESTART);  // the day from its start: held until ready
  api->SubscribePublicTopic(KingstarAPI::KS_TERT_RESTART);
  return api;
}

void KstTrade::ReleaseTraderApi(CThostFtdcTraderApi* api) {
  if (api == nullptr) return;
  // Callbacks are detached before the release, and the caches are cleared only after it, so that a
  // late push cannot refill them with the old session's data.
  api->RegisterSpi(nullptr);
  api->Release();
  // The session's caches: the next session's kit replays the day.
  exchanges_.Clear();
  book_.Clear();
  todayOpen_.Clear();
  {
    std::lock_guard<std::mutex> settle(settleLock_);
    settlePrices_.clear();
  }
  held_.clear();
  std::lock_guard<std::mutex> guard(dataLock_);
  orderRefs_.clear();
  pendingBills_.clear();
}

// True means the task was queued, not that the query succeeded. A null text becomes an empty one.
bool KstTrade::PostQuery(int kind, const char* text) {
  if (kind == 17 && GetSwitch(0) == 0) return false;
  KstQryTask task;
  task.target = this;
  task.kind = kind;
  copy_field(task.text, text != nullptr ? std::string_view(text) : std::string_view());
  task.flag = 'N';
  return queryPool_.AddTask(task);
}

}  // namespace kingstar
