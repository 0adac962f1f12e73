// The colour a text is drawn in, read off the main window as presented:
// "seenink <x> <y> <w> <h>" (DIPs of the main window, a drawn text's ink
// box as "seen frame" gives it): the pixel of the box that differs most
// from the box's corner pixel (the background behind the glyphs) and that
// corner pixel, "seenink RRGGBB on RRGGBB"; "seenink none" without a main
// window.
#pragma once
#include <string>

class TModuleLoaderApi;

void InkSeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "seenink ..." command line; false when the line is not one.
bool InkSeenProbeRun(const std::string& line);
