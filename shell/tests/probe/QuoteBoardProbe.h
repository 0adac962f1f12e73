// The probe's QuoteBoard side: "qb ..." commands answered through
// QuoteBoard's factory and ClientLink. Every answer is one line through `say`.
#pragma once
#include <string>

class TModuleLoaderApi;

void QuoteBoardProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "qb ..." command line; false when the line is not one.
bool QuoteBoardProbeRun(const std::string& line);
