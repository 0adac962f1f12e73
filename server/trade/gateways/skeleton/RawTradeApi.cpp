#include "RawTradeApi.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "GatewayText.h"
#include "korvane/LoginRecordState.h"
#include "platform/Codepage.h"

namespace gateway {

namespace {

std::mutex& exe_dir_lock() {
  static std::mutex lock;
  return lock;
}

std::string& exe_dir_override() {
  static std::string folder;
  return folder;
}

}  // namespace

std::string exe_dir() {
  {
    std::lock_guard<std::mutex> guard(exe_dir_lock());
    if (!exe_dir_override().empty()) return exe_dir_override();
  }
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string text(path, static_cast<size_t>(n));
  size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? "./" : text.substr(0, slash + 1);
}

void set_exe_dir(const std::string& folder) {
  std::lock_guard<std::mutex> guard(exe_dir_lock());
  exe_dir_override() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string exe_path(const std::string& relative) {
  std::string rel = relative;
  for (char& c : rel)
    if (c == '\\') c = '/';
  if (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  return exe_dir() + rel;
}

std::string module_name_of(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string name = info.dli_fname;
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string program_dir_of_plugin(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  for (int up = 0; up < 3; ++up) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
  }
  return path + "/";
}

void free_gateway_adapter(void* api) {
  if (api == nullptr) return;
  try {
    delete static_cast<IRawTradeApi*>(api);
  } catch (...) {
  }
}

int init_gateway_plugin(TModuleLoaderApi* loader, TModuleLoaderApi** kept, const char* plugin, const char* what,
                        const std::function<bool(std::string* error)>& loadKit, bool askHub) {
  try {
    *kept = loader;
    const std::string program = program_dir_of_plugin(kept);
    if (!program.empty()) set_exe_dir(program);
    std::string error;
    if (loadKit && !loadKit(&error)) std::fprintf(stderr, "%s: %s not loaded: %s\n", plugin, what, error.c_str());
    if (askHub && loader != nullptr) (void)loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1");
  } catch (...) {
    std::fprintf(stderr, "%s: load failed\n", plugin);
  }
  return 0;
}

int RawTradeApi::login_status() const { return korvane::LoadLoginStatus(login_); }

void RawTradeApi::set_login_status(int status) { korvane::StoreLoginStatus(login_, status); }

char RawTradeApi::login_ok() const { return korvane::LoadLoginOk(login_); }

void RawTradeApi::set_login_ok(char ok) { korvane::StoreLoginOk(login_, ok); }

void RawTradeApi::store_login(const korvane::TLogin& from) { korvane::CopyLoginRecord(login_, from); }

void RawTradeApi::load_login(korvane::TLogin& to) const { korvane::CopyLoginRecord(to, login_); }

RawTradeApi::RawTradeApi(std::string pluginName, std::string version)
    : pluginName_(std::move(pluginName)), version_(std::move(version)) {}

RawTradeApi::~RawTradeApi() {
  spi_ = nullptr;
  std::memset(&login_, 0, sizeof login_);
}

int RawTradeApi::SetSpi(IRawTradeSpi* spi) {
  spi_ = spi;
  return 0;
}

int RawTradeApi::Init(::TModuleLoaderApi* loader) {
  if (loader == nullptr) return 0;
  if (auto* hub = static_cast<korvane::ITradeApi*>(loader->CreatePluginApi(L"NativeGateway", L"9.x.0.1")))
    tradeData_ = hub->GetTradeData();
  logApi_ = static_cast<::ILogClient*>(loader->CreatePluginApi(kLogServerName, kLogApiVersion));
  if (logApi_ != nullptr) {
    channelName_ = format_text("%s/%s %08X %s.bin", pluginName_.c_str(), today_text().c_str(),
                               static_cast<unsigned>(::getpid()), version_.c_str());
    logChannel_ = logApi_->OpenLog(platform::ToWide(channelName_).c_str(), false, false, false);
  }
  return 0;
}

void RawTradeApi::write_log(int level, const char* text, size_t length) {
  if (logApi_ == nullptr || logChannel_ == nullptr || text == nullptr) return;
  logApi_->WriteLog(logChannel_, kLogTagFramed, level, text, static_cast<int>(length));
}

bool RawTradeApi::log_if(bool condition, const char* format, ...) {
  if (!condition || logApi_ == nullptr) return condition;
  char buf[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n < 0) return condition;
  write_log(kLogError, buf, std::strlen(buf));
  return condition;
}

void RawTradeApi::log_text(const char* text) {
  if (text != nullptr) write_log(kLogInfo, text, std::strlen(text));
}

void RawTradeApi::log_debug(const char* text) {
  if (text != nullptr) write_log(kLogDebug, text, std::strlen(text));
}

}  // namespace gateway
