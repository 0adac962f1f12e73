// FuncPanels' plug-in entry: "FuncPanels" "9.5.1.1" hands out the one
// IFuncFactory.
#include <cwchar>
#include <filesystem>

#include "Explorer.h"
#include "Factory.h"
#include "Panels.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"

namespace {

void TakeUp(TModuleLoaderApi* loader) {
  funcpanels::Context& ctx = funcpanels::Ctx();
  if (ctx.loader != nullptr || loader == nullptr) return;
  ctx.loader = loader;
  // plugins/FuncPanels/FuncPanels.so: the installation is two folders up.
  const std::filesystem::path own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&TakeUp));
  ctx.installDir = own.parent_path().parent_path().string();
  ctx.settingsPath = ctx.installDir + "/config/FuncPanels/FuncPanels.pri";
  ctx.lang = static_cast<ILangPack*>(loader->CreatePluginApi(kLangPackName, kLangPackVersion));
  if (ctx.lang != nullptr && !ctx.lang->SetModule(L"FuncPanels"))
    funcpanels::LogError("no texts of FuncPanels: English ones used");
  ctx.shell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  TakeUp(loader);
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t* version) {
  if (version == nullptr || std::wcscmp(version, korvane::kFuncPanelsVersion) != 0) return nullptr;
  return static_cast<korvane::IFuncFactory*>(funcpanels::Factory());
}

// The factory is one object for the process: nothing to free.
KORVANE_EXPORT void FreePluginApi(void*) {}

// The shared objects and formats stay (plug-ins freed later still hold
// them); the pages that carried posted data go now.
KORVANE_EXPORT int OnPluginFree() {
  funcpanels::SweepPostPages(true);
  return 0;
}
