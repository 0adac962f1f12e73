// The probe's reads and clicks in a window other than the main one found by
// a text it draws (a window found by its title takes "seenpress"), the
// click injected as the platform layer gives it. Points are the window's
// DIPs. The answer is one line.
//
// "seenwith runs <text>": every text run a full paint draws of the first
//   shown window besides the main one that draws a run holding the text
//   (UTF-8; a window whose title is none of a plug-in's texts: the fast
//   order bar), as "seen runs" gives them: "seenwith runs <x>,<y>,<w>,<h>=<text>"
//   each, joined by tabs; "seenwith runs none" without such a window.
// "seenwith click <x> <y> <text>": a left click at that point of the same
//   window: "seenwith click sent" ("seenwith click none").
#pragma once
#include <string>

class TModuleLoaderApi;

void WindowClicksProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "seenwith ..." command line; false when the
// line is not one.
bool WindowClicksProbeRun(const std::string& line);
