// The plug-in's entry points: OnPluginInit fetches its neighbours (MarketFeed,
// required; SharedServices, SettingsStore and ReplayFeed, used when present) and the
// first CreatePluginApi builds the one QuoteHub, which lives as long as the
// process (MarketFeed's threads may still call it while the host exits).
#include <cstdio>
#include <mutex>

#include <korvane/PluginApi.h>

#include "QuoteHub.h"

namespace {

korvane::IVornApi* gFeed = nullptr;
korvane::ISharedServices* gShared = nullptr;  // may be absent
void* gSettings = nullptr;                  // ISettingsStore, may be absent
korvane::IReviewApi* gReview = nullptr;     // may be absent
quotehub::QuoteHub* gHub = nullptr;
std::mutex gMutex;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  if (loader == nullptr) return 0;
  std::lock_guard<std::mutex> lock(gMutex);
  gFeed = static_cast<korvane::IVornApi*>(loader->CreatePluginApi(L"MarketFeed", L"9.5.1.1"));
  if (gFeed == nullptr) std::fprintf(stderr, "QuoteHub: MarketFeed is missing; quote pages are not served\n");
  gShared = static_cast<korvane::ISharedServices*>(loader->CreatePluginApi(L"SharedServices", L"1.0.0.1"));
  gSettings = loader->CreatePluginApi(L"SettingsStore", L"9.5.0.1");
  gReview = static_cast<korvane::IReviewApi*>(loader->CreatePluginApi(L"ReplayFeed", L"9.5.0.1"));
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gFeed == nullptr) return nullptr;
  if (gHub == nullptr) {
    gHub = new quotehub::QuoteHub(gFeed, quotehub::SteadyMs, true, gSettings);  // never destroyed, see above
    if (gShared != nullptr) gHub->SetSharedServices(gShared);
    if (gReview != nullptr) gHub->SetReviewApi(gReview);
  }
  return static_cast<korvane::QuoteHubAPI*>(gHub);
}

KORVANE_EXPORT void FreePluginApi(void*) {}
KORVANE_EXPORT int OnPluginFree() { return 0; }
