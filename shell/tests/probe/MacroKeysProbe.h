// The probe's MacroKeys side: "mk ..." commands that read the catalogue
// through IQuickData and type into the status-bar search box with injected
// input. Every answer is one line through `say`.
#pragma once
#include <string>

class TModuleLoaderApi;
class VLForm;

void MacroKeysProbeAttach(TModuleLoaderApi* loader, VLForm* mainForm, void (*say)(const std::string&));
// Runs one "mk ..." command line; false when the line is not one.
bool MacroKeysProbeRun(const std::string& line);
