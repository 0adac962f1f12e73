// The probe's reads of a window as a person sees it, on the installation's
// own plug-ins: the window found on the desktop by its title (a LangPack
// text of the plug-in that made it), its edits read through the toolkit's
// control tree, the texts it draws read from the drawing layer's record of
// a full paint, and input injected as the platform layer gives it. Every
// answer is one line (a text of several lines gives its lines joined by
// " | "). Points and boxes are the window's DIPs.
//
// "seen text <module> <n>": LangPack's text n of that module ("seen text
//   <utf8>", "seen text -" when empty).
// "main 0" in place of <module> <n> names the main window.
// "seen window <module> <n>": the window whose title begins with that text:
//   "seen window exists <0|1> shown <0|1>".
// The commands below answer "seen <verb> none" while that window is not shown:
// "seen edits <module> <n>": its shown edits, top to bottom and left to right:
//   "seen edits <x>,<y>,<w>,<h>=<text>" each, joined by tabs ("-" when empty;
//   a masked edit's text is never read: "*").
// "seen runs <module> <n>": every text run a full paint of the window draws
//   (its ink box): "seen runs <x>,<y>,<w>,<h>=<text>" each, joined by tabs.
// "seen ctrl <module> <n> <x> <y>": the box of the deepest shown control at
//   that point: "seen ctrl <x>,<y>,<w>,<h>".
// "seen click <module> <n> <x> <y>": a left click there: "seen click sent".
// "seen drag <module> <n> <x> <y> <to x> <to y>": the left button pressed
//   at the first point, the pointer moved to the second and the button let
//   go there (a scroll bar's thumb dragged): "seen drag sent".
// "seen type <module> <n> <x> <y> <enter 0|1> <text>": a click there, End
//   and Backspace until the box is empty, the text typed (as the input
//   method commits it), then Enter when asked: "seen type sent".
// "seen png <module> <n> <path>": the window as presented ("seen png 1" or 0).
// On the main window, whose frames MainShell names by their zone:
// "seen frame <zone> [<n>]": the text runs a full paint of the main window
//   draws inside the first shown frame of that zone name (the n-th from 0,
//   in the control tree's order, when given), as "seen runs" gives them
//   ("seen frame none" without such a frame); "seen framebox <zone> [<n>]"
//   that frame's box ("seen framebox <x>,<y>,<w>,<h>", "none").
// "seen frameselected <zone> [<n>]": the contract the quote grid shown in
//   that frame has selected, through QuoteBoard's published grid interface
//   ("seen frameselected <contract>", "-" without one, "none" without a grid).
// "seen quotegrid": the same of the first quote grid the main window shows
//   (top to bottom, left to right; QuoteBoard's published grid interface
//   found in its control tree), "seen quotegrid none" without one;
//   "seen quotepanel" the same of the first quote panel.
// "seen ctrlat <x> <y>": the box of the deepest shown control of the main
//   window at that point: "seen ctrlat <x>,<y>,<w>,<h>" ("none").
// "seen wheel <x> <y> <notches>": the mouse wheel turned there (positive
//   away from the user): "seen wheel sent".
#pragma once
#include <string>

class TModuleLoaderApi;
class VLForm;

void SeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "seen ..." command line; false when the line is not one.
bool SeenProbeRun(const std::string& line);
// The shown window whose title begins with LangPack's text `number` of
// `module`, as "seen" finds it; null while none shows.
VLForm* SeenShownWindow(const std::string& module, int number);
// Every text run a full paint of the form draws, as "seen runs" gives them.
std::string SeenRunsOf(VLForm* form);
