// LoginDesk's five exports.
#include "LoginLogic.h"
#include "Startup.h"
#include "korvane/PluginApi.h"

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  logindesk::LoadLoginDesk(languageId);
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) { return logindesk::StartLoginDesk(loader) ? 1 : 0; }

KORVANE_EXPORT int OnPluginFree() {
  logindesk::StopLoginDesk();
  return 0;
}

// Every caller gets the same object: LoginLogic, the plug-in's singleton.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return static_cast<korvane::IAuthent*>(&logindesk::GetLoginLogic());
}

// The API object lives until the process ends: nothing to release.
KORVANE_EXPORT void FreePluginApi(void*) {}
