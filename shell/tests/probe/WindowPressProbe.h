// The probe's right clicks and double clicks inside a window as a person
// gives them, on the installation's own plug-ins: the window found on the
// desktop by its title (a LangPack text of the plug-in that made it, as
// "seen" finds it), the pointer moved there and the button pressed and let
// go, injected as the platform layer gives it. Points are the window's DIPs.
//
// "seenpress right <module> <n> <x> <y>": a right click there (a row's
//   context menu): "seenpress sent".
// "seenpress double <module> <n> <x> <y>": a left double click there (the
//   second press counted as the double one): "seenpress sent".
// "seenpress wheel <module> <n> <x> <y> <notches>": the pointer moved
//   there and the wheel turned (1 up, -1 down a notch): "seenpress sent".
// These answer "seenpress none" while that window is not shown.
// "seenpress popup <utf8 text>": a left double click on the middle of that
//   text as the pop-up shown now draws it (a drop-down's list, as
//   "drawnmenu" finds it): "seenpress sent", "seenpress none" while none
//   shows, "seenpress missing" when it draws no such text.
#pragma once
#include <string>

class TModuleLoaderApi;

void WindowPressProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "seenpress ..." command line; false when the line is not one.
bool WindowPressProbeRun(const std::string& line);
