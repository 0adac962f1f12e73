// ClientLink's plug-in exports. The data manager is a singleton created by
// the first CreatePluginApi and kept until the process ends.
#include <mutex>

#include <korvane/LangPackApi.h>
#include <korvane/LoginDeskApi.h>
#include <korvane/PluginApi.h>
#include <platform/Process.h>

#include "DataManager.h"

namespace {

std::mutex g_mutex;  // guards g_manager's creation
clientlink::TDataManagerApi* g_manager = nullptr;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (!loader) return 0;
  clientlink::TPluginServices& services = clientlink::ProcessPluginServices();
  auto* lang = static_cast<ILangPack*>(loader->CreatePluginApi(kLangPackName, kLangPackVersion));
  if (lang) lang->SetModule(L"ClientLink");
  services.lang.store(lang);
  services.loginDesk.store(static_cast<korvane::IAuthent*>(
      loader->CreatePluginApi(korvane::kLoginDeskName, korvane::kLoginDeskVersion)));
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t* version) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_manager) g_manager = new clientlink::TDataManagerApi({.clientFolder = platform::ExecutableFolder()});
  return static_cast<korvane::IClientLink*>(g_manager);
}

KORVANE_EXPORT void FreePluginApi(void* api) {}

KORVANE_EXPORT int OnPluginFree() {
  clientlink::TDataManagerApi* manager;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    manager = g_manager;
  }
  if (!manager) return 0;
  manager->Core().Log("发送登出请求到ServiceHost");
  manager->Core().SendLogout();
  manager->Core().CloseDataLog();
  return 0;
}
