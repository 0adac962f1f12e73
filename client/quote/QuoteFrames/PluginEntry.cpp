// QuoteFrames' plug-in entry: the five exports. The plug-in offers no
// interface of its own.
#include "FramesContext.h"
#include "korvane/PluginApi.h"

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }
KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) { return quoteframes::InitPlugin(loader); }
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return nullptr; }
KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() { return 0; }
