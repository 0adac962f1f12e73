// The probe's ClickTrader side: "ct ..." commands that borrow a settings
// page through IClickTraderParam and drive it with injected input, and the
// configuration blocks ClientLink reports. Every answer is one line through
// `say`.
#pragma once
#include <string>

class TModuleLoaderApi;

void ClickTraderProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
void ClickTraderProbeDetach();
// Runs one "ct ..." command line; false when the line is not one.
bool ClickTraderProbeRun(const std::string& line);
