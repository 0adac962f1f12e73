// The probe's AutoOrder side: "ao <command>" is handed to the entry point
// `AutoOrderChainDrive` of the loaded AutoOrder.so (the chain tests' build
// of the plug-in) and its answer comes back as "ao <answer>" ("ao none"
// when the loaded plug-in has no such entry point or refuses the command).
// Commands: see AutoOrder's core/Readout.cpp (show or hide a slot's window,
// read its title, call an operation or a menu command, the rights, slots
// and current contract).
#pragma once
#include <string>

void AutoOrderProbeAttach(void (*say)(const std::string&));
// Runs one "ao ..." command line; false when the line is not one.
bool AutoOrderProbeRun(const std::string& line);
