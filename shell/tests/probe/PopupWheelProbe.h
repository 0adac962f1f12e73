// "popupwheel <notches>": the wheel turned over the middle of the pop-up
// shown now (a drop-down or filter list drawn in a window of its own), as
// a trader scrolls it: "popupwheel sent", "popupwheel none" without one.
#pragma once
#include <string>

void PopupWheelProbeAttach(void (*say)(const std::string&));
bool PopupWheelProbeRun(const std::string& line);
