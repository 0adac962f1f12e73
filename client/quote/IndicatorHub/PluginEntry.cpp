// IndicatorHub's exports: the plug-in ABI and the two built-in modules'
// initialisers (KorvaneCore.cpp).
#include <filesystem>

#include "Hub.h"
#include "KorvaneCore.h"
#include "Services.h"
#include "PythonHost.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/PluginApi.h"
#include "platform/Process.h"

namespace korvane::indicatorhub {
namespace {

// The one hub of the process, made by the first CreatePluginApi and null again after
// FreePluginApi.
Hub* g_hub = nullptr;

// The cast is unchecked: T must be the interface that the name and version stand for. A null
// passes through.
template <class T>
T* Fetch(TModuleLoaderApi* loader, const wchar_t* name, const wchar_t* version) {
  return static_cast<T*>(loader->CreatePluginApi(name, version));
}

}  // namespace

// Built on first use and shared by the whole plug-in; its pointers are filled in by OnPluginInit.
Services& GetServices() {
  static Services services;
  return services;
}

std::string InstallFolder() {
  // The address of a function in this module locates the module's own folder, and the root is two
  // levels up: /a/b/c gives /a.
  const std::filesystem::path own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&GetServices));
  return own.parent_path().parent_path().string();
}

}  // namespace korvane::indicatorhub

using namespace korvane::indicatorhub;

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

// Returns 0 on each path. Without a language pack it stops early, leaving the remaining services
// unset.
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (loader == nullptr) return 0;
  Services& s = GetServices();
  s.lang = Fetch<ILangPack>(loader, kLangPackName, kLangPackVersion);
  if (s.lang == nullptr) return 0;
  s.lang->SetModule(L"IndicatorHub");
  s.macros = Fetch<korvane::IQuickData>(loader, korvane::kMacroKeysName, korvane::kMacroKeysVersion);
  // QuantLink before QuoteBoard: QuoteBoard's start-up asks for this hub,
  // whose interpreter is set up by QuantLink's presence.
  s.quant = Fetch<korvane::IQuantApi>(loader, L"QuantLink", L"9.5.0.1");
  s.board = Fetch<korvane::IQuoteBoardFactoryApi>(loader, korvane::kQuoteBoardName, korvane::kQuoteBoardVersion);
  loader->CreatePluginApi(korvane::kFuncPanelsName, korvane::kFuncPanelsVersion);
  s.link = Fetch<korvane::IClientLink>(loader, korvane::kClientLinkName, korvane::kClientLinkVersion);
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  if (g_hub == nullptr) {
    // The hub is stored before Python starts, so a request made while the catalogue loads gets
    // this hub, not a second one. If Python fails to start, the hub is still returned.
    g_hub = new Hub();
    StartPython();
  }
  return static_cast<korvane::IndicatorHubAPI*>(g_hub);
}

KORVANE_EXPORT void FreePluginApi(void* api) {
  // Only the pointer handed out by CreatePluginApi is accepted, compared as the same interface
  // type.
  if (api == nullptr || api != static_cast<korvane::IndicatorHubAPI*>(g_hub)) return;
  delete g_hub;
  g_hub = nullptr;
}

KORVANE_EXPORT int OnPluginFree() { return 0; }

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_KorvaneCore() { return MakeKorvaneCore(); }
extern "C" __attribute__((visibility("default"))) PyObject* PyInit_c_base_api() { return MakeBaseApi(); }
