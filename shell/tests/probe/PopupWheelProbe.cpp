#include "PopupWheelProbe.h"

#include <cstdlib>

#include <korvane/VornLib.h>

#include "DrawnMenuProbe.h"
#include "platform/window/Window.h"

namespace {

void (*g_wheelSay)(const std::string&) = nullptr;

void WheelSay(const std::string& line) {
  if (g_wheelSay != nullptr) g_wheelSay(line);
}

}  // namespace

void PopupWheelProbeAttach(void (*say)(const std::string&)) { g_wheelSay = say; }

bool PopupWheelProbeRun(const std::string& line) {
  if (line.rfind("popupwheel ", 0) != 0) return false;
  VLForm* popup = DrawnMenuOpen();
  if (popup == nullptr) {
    WheelSay("popupwheel none");
    return true;
  }
  unsigned w = 0, h = 0;
  popup->GetSize(w, h);
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::window::InputEvent move;
  move.kind = platform::window::InputEvent::Kind::MouseMove;
  move.window = popup->GetHwnd();
  move.x = int(w / 2 * scale);
  move.y = int(h / 2 * scale);
  platform::window::InjectEvent(move);
  platform::window::InputEvent wheel = move;
  wheel.kind = platform::window::InputEvent::Kind::MouseWheel;
  wheel.wheelY = std::atoi(line.c_str() + 11);
  platform::window::InjectEvent(wheel);
  WheelSay("popupwheel sent");
  return true;
}
