// The probe's ClientLink side: when ClientLink is installed, the probe
// registers its callbacks at start and answers "lk ..." commands by calling
// ClientLink's slots. Every callback and answer is one line through `say`.
#pragma once
#include <istream>
#include <string>

#include <korvane/PipeRecords.h>

class TModuleLoaderApi;

void LinkProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Takes the callbacks back (before the plug-in is unloaded).
void LinkProbeDetach();
// Runs one "lk ..." command line; false when the line is not one.
bool LinkProbeRun(const std::string& line);
// The order of "lk order": "<contract> <type> <direct><offset> <price>
// <quantity>" read from `in`, for `user` and the sign given in hex (limit
// orders good for the day, market orders immediate; speculation).
korvane::TOrderInsertReq ProbeOrder(const std::string& user, const std::string& signHex, std::istream& in);
