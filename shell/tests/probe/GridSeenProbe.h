// The probe's read of the toolkit's grids in a plug-in's window, found on
// the desktop by its title as "seen" finds it: a grid paints the rows it
// showed before from a kept image, so a repaint draws no text of theirs;
// the cells are read through the grid's own interface instead (the texts
// its owner gives it to draw), each with the box it draws in.
//
// "seengrid <module> <n>": every shown grid's cells on view that hold a
// text, in the window's DIPs, as "seen runs" gives its items: "seengrid
// x,y,w,h=<utf8>\t..." ("seengrid none" while that window is not shown).
#pragma once
#include <string>

void GridSeenProbeAttach(void (*say)(const std::string&));
// Runs one "seengrid ..." command line; false when the line is not one.
bool GridSeenProbeRun(const std::string& line);
