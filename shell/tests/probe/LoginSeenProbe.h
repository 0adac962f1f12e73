// The probe's reads of LoginDesk's header buttons on the main window as a
// trader sees them, on the installation's own LoginDesk: the buttons found
// by the texts a full paint of the main window draws, their colours read
// off the presented window. Every answer is one line; boxes and points are
// the main window's DIPs.
//
// "seenlogin header <utf8 text>": the topmost text run of exactly that text
//   the main window draws (its ink box): "seenlogin header <x>,<y>,<w>,<h>",
//   "seenlogin header none" without one.
// "seenlogin pixel <x> <y>": the presented main window's colour there
//   after a full paint: "seenlogin pixel <RRGGBB>" ("none" without it).
#pragma once
#include <string>

class TModuleLoaderApi;

void LoginSeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "seenlogin ..." command line; false when the line is not one.
bool LoginSeenProbeRun(const std::string& line);
