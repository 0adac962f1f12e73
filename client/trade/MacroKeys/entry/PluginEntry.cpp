// MacroKeys' five exports.
#include "MacroKeys.h"
#include "korvane/PluginApi.h"

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  macrokeys::OnPluginLoadDo(languageId);
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* manager) {
  macrokeys::StartMacroKeys(manager);
  return 0;
}

KORVANE_EXPORT int OnPluginFree() {
  macrokeys::StopMacroKeys();
  return 0;
}

// The requested name is ignored: the one TQuickData is returned for any.
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return macrokeys::QuickDataApi(); }

// Does nothing, because the globals own the object until OnPluginFree.
KORVANE_EXPORT void FreePluginApi(void*) {}
