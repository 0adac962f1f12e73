// PriceWatch's plug-in entry points: the one PriceWatch object, started in
// OnPluginInit with MarketFeed and stopped (its files written) at unload.
#include <korvane/LangPackApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornApi.h>
#include <platform/Process.h>
#include <platform/Sound.h>

#include <filesystem>

#include "PriceWatch.h"

namespace {

int gLanguageId = kLangSimplifiedChinese;
TModuleLoaderApi* gLoader = nullptr;
korvane::IVornApi* gFeed = nullptr;
ILangPack* gLang = nullptr;
pricewatch::PriceWatch* gWatch = nullptr;

// <server>/plugins/PriceWatch/PriceWatch.so: the server folder is two up.
std::string ServerFolder() {
  const std::filesystem::path own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&ServerFolder));
  return own.parent_path().parent_path().string();
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int languageId) {
  gLanguageId = languageId;
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (gWatch != nullptr) return 0;
  gLoader = loader;
  if (loader != nullptr) {
    gFeed = static_cast<korvane::IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
    gLang = static_cast<ILangPack*>(loader->CreatePluginApi(L"ServerLangPack", L"9.3.0.1"));
    if (gLang != nullptr && !gLang->SetModule(L"PriceWatch")) gLang = nullptr;  // built-in texts
  }
  gWatch = new pricewatch::PriceWatch();
  gWatch->Start(ServerFolder(), gFeed, gLanguageId, gLang);
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  return gWatch == nullptr ? nullptr : static_cast<korvane::IPriceAlertApi*>(gWatch);
}

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  if (gWatch != nullptr) gWatch->Stop();  // the object stays: ServiceHost may still hold it
  platform::StopSound();
  if (gLoader != nullptr && gFeed != nullptr) gLoader->FreePluginApi(L"MarketFeed", gFeed);
  gFeed = nullptr;
  return 0;
}
