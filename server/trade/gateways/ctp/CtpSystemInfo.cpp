#include "CtpSystemInfo.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace ctp {

bool collect_system_info(gateway::RawTradeApi& adapter, const std::string& pluginName, korvane::TSystemInfo& info,
                         int* result) {
  using Collect = int (*)(char*, int*);
  static std::mutex loadLock;
  static Collect collect = nullptr;
  {
    std::lock_guard<std::mutex> guard(loadLock);
    if (collect == nullptr) {
      std::string path = gateway::exe_path("plugins/" + pluginName + "/WinDataCollect.so");
      if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        collect = reinterpret_cast<Collect>(::dlsym(module, "CTP_GetSystemInfo"));  // stays loaded
    }
  }
  if (collect == nullptr) {
    adapter.log_if(true, "no terminal information collector (WinDataCollect.so)");
    return false;
  }
  // The collector may write more than the record holds: it writes into a
  // larger buffer and only what fits is handed on.
  char buffer[4096] = {};
  int length = 0;
  int collected = collect(buffer, &length);
  if (result != nullptr) *result = collected;
  std::memset(info.Data, 0, sizeof info.Data);
  info.Length = 0;
  if (length > 0 && length <= static_cast<int>(sizeof info.Data)) {
    std::memcpy(info.Data, buffer, static_cast<size_t>(length));
    info.Length = length;
  }
  return true;
}

}  // namespace ctp
