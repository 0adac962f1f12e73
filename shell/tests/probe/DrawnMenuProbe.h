// The probe's choice of a pop-up menu's item as a person makes it: the menu
// open now (the window that took the keyboard when it showed, or the
// toolkit's menu window, else a shown pop-up that leaves the keyboard where
// it is, as a plug-in's drop-down list) painted whole, the item found among the texts it
// draws and clicked at their middle, injected as the platform layer gives
// it. The answer is one line.
//
// "drawnmenu <text>": a left click on the drawn text (UTF-8) of the open
//   menu: "drawnmenu sent"; "drawnmenu none" while no menu shows;
//   "drawnmenu missing <drawn texts joined by |>" when it draws no such text
//   (the menu then closed with Escape).
#pragma once
#include <string>

class TModuleLoaderApi;
class VLForm;

void DrawnMenuProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "drawnmenu ..." command line; false when the line is not one.
bool DrawnMenuProbeRun(const std::string& line);
// The pop-up shown now (the toolkit's menu window, else the shown window
// besides the main one that has the keyboard); null without one.
VLForm* DrawnMenuOpen();
