// ClickTrader's start-up and shut-down, called by the plug-in's exports (and
// by the tests with a loader double).
#pragma once

class TModuleLoaderApi;

namespace clicktrader {

void SetLanguage(int languageId);
void StartClickTrader(TModuleLoaderApi* loader);
void StopClickTrader();
// Tests: every neighbour forgotten, the dispatcher, container and settings
// back to their first state.
void ResetForTest();

}  // namespace clicktrader
