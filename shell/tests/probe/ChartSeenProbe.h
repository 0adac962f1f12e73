// The probe's reads of the quote frame's chart as a trader sees it on the
// installation's own plug-ins: the chart's control found in the main
// window's control tree (the part of the frame that is neither its quote
// grid nor its quote panel), its texts read with "seen frame" and input
// given with the main window's "click" and "press". Every answer is one
// line; boxes are the main window's DIPs.
//
// "seenchart box": the box of the chart the first shown frame of zone
//   "QuoteFrames" shows in its grid's place: "seenchart box <x>,<y>,<w>,<h>";
//   "seenchart box none" without such a frame or while it shows its grid.
#pragma once
#include <string>

class TModuleLoaderApi;

void ChartSeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "seenchart ..." command line; false when the line is not one.
bool ChartSeenProbeRun(const std::string& line);
