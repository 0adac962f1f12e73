// The plug-in face of the log service, built twice: LogClient (client) and,
// with KORVANE_LOG_SERVER, LogServer (server). Every CreatePluginApi returns
// the process's one service; OnPluginFree shuts it down.
#include <atomic>

#include "LogService.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"

namespace {

std::atomic<bool> created{false};

runtime::LogService& Service() {
#ifdef KORVANE_LOG_SERVER
  const runtime::LogFlavor flavor = runtime::LogFlavor::Server();
#else
  const runtime::LogFlavor flavor = runtime::LogFlavor::Client();
#endif
  // Never destroyed: plug-ins and their threads may log until the process ends.
  static runtime::LogService* service = new runtime::LogService(platform::ExecutableFolder(), flavor);
  created.store(true);
  return *service;
}

// Shuts the service down once more when the library is unloaded (process
// end), so that what was queued reaches the files.
struct ShutdownAtUnload {
  ~ShutdownAtUnload() {
    if (created.load()) Service().Shutdown();
  }
} shutdownAtUnload;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) {
  Service();
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 0; }

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ILogClient*>(&Service()); }

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  Service().Shutdown();
  return 0;
}
