#include "WindowPressProbe.h"

#include <sstream>

#include <korvane/VornLib.h>

#include "SeenProbe.h"
#include "platform/window/Window.h"

namespace {

void (*g_pressSay)(const std::string&) = nullptr;

void PressSay(const std::string& line) {
  if (g_pressSay != nullptr) g_pressSay(line);
}

// The pointer moved to a point of the form and the presses made there:
// each press a button down and up with its click count.
void PressAt(VLForm* form, int x, int y, int button, int presses) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  using Kind = platform::window::InputEvent::Kind;
  auto send = [&](Kind kind, int clicks) {
    platform::window::InputEvent e;
    e.kind = kind;
    e.window = form->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = button;
    e.clicks = clicks;
    platform::window::InjectEvent(e);
  };
  send(Kind::MouseMove, 1);
  for (int press = 1; press <= presses; ++press) {
    send(Kind::MouseDown, press);
    send(Kind::MouseUp, press);
  }
}

}  // namespace

void WindowPressProbeAttach(TModuleLoaderApi*, void (*say)(const std::string&)) { g_pressSay = say; }

bool WindowPressProbeRun(const std::string& line) {
  if (line.rfind("seenpress ", 0) != 0) return false;
  std::istringstream in(line.substr(10));
  std::string how, module;
  int number = 0, x = 0, y = 0;
  in >> how >> module >> number >> x >> y;
  VLForm* form = SeenShownWindow(module, number);
  if (form == nullptr || (how != "right" && how != "double")) {
    PressSay("seenpress none");
    return true;
  }
  if (how == "right") PressAt(form, x, y, 2, 1);
  else PressAt(form, x, y, 1, 2);
  PressSay("seenpress sent");
  return true;
}
