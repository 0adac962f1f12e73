// The IndicatorHub fake as a client plug-in: installed as
// plugins/IndicatorHub/IndicatorHub.so in a test installation, it gives
// QuoteBoard its standard catalogue and plain formulas. One fake serves the
// process.
#include "FakeIndicatorHub.h"
#include "korvane/PluginApi.h"

namespace {

fakes::FakeIndicatorHub& Hub() {
  static fakes::FakeIndicatorHub hub;
  return hub;
}

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 0; }
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return Hub().Api(); }
KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() { return 0; }
