// The IndicatorHub fake in an installation's place of the plug-in (the
// installation ships no IndicatorHub); nothing where the fake is not built.
#pragma once
#include "Installation.h"

namespace e2e {

inline void UseIndicatorHubFake(Installation& inst) {
#ifdef INDICATORHUB_FAKE_PLUGIN
  inst.UsePluginBuild("IndicatorHub", INDICATORHUB_FAKE_PLUGIN);
#else
  (void)inst;
#endif
}

}  // namespace e2e
