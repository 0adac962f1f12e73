// The probe's FuncPanels side: "fp ..." commands that fill the contract
// choosers from ClientLink and drive them with injected input. Every answer
// is one line through `say`.
#pragma once
#include <string>

class TModuleLoaderApi;
class VLForm;

void FuncPanelsProbeAttach(TModuleLoaderApi* loader, VLForm* mainForm, void (*say)(const std::string&));
// Runs one "fp ..." command line; false when the line is not one.
bool FuncPanelsProbeRun(const std::string& line);
