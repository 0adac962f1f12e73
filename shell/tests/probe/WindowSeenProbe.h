// The probe's reads of a plug-in's window as a trader sees its colours, on
// the installation's own plug-ins: the window found on the desktop by its
// title (a LangPack text of the plug-in that made it, as "seen" finds it),
// its pixels read off the presented window after a full paint. Points and
// boxes are the window's DIPs; every answer is one line.
//
// "seenwin pixel <module> <n> <x> <y>": the colour there: "seenwin pixel
//   <RRGGBB>".
// "seenwin ink <module> <n> <x> <y> <w> <h>": the pixels of the box whose
//   colour is not the box's commonest (a mark drawn on a plain ground):
//   "seenwin ink <count> of <pixels>".
// Both answer "seenwin <verb> none" while that window is not shown.
// "seenwin titles": the titles of the shown windows, joined by tabs:
//   "seenwin titles <utf8>...".
// "seenwin keys <module> <n>": whether that window has the keyboard (keys
//   typed now reach it): "seenwin keys 1", "seenwin keys 0" ("seenwin keys
//   none" while it is not shown).
// "seenwin newest runs": what the newest shown window (a drop-down's list
//   over its window) draws, as "seen runs" gives it: "seenwin newest ...";
// "seenwin newest click <x> <y>": a left click there: "seenwin newest
//   clicked" (both "seenwin newest none" without such a window).
#pragma once
#include <string>

void WindowSeenProbeAttach(void (*say)(const std::string&));
// Runs one "seenwin ..." command line; false when the line is not one.
bool WindowSeenProbeRun(const std::string& line);
