/*
 * Turns seenpress commands into mouse input injected into a shown window. The target is either the
 * form SeenShownWindow finds by its title or, for a pop-up, the open drawn menu, which is
 * repainted under a text run watch to learn where the wanted text lies. PressAt and WheelAt take
 * DIPs and scale them to pixels themselves, so positions measured in pixels have to be divided by
 * the scale before they are passed in.
 */
#include "WindowPressProbe.h"

#include <sstream>
#include <vector>

#include <korvane/VornLib.h>

#include "DrawnMenuProbe.h"
#include "SeenProbe.h"
#include "platform/Codepage.h"
#include "platform/gfx/TextRunWatch.h"
#include "platform/window/Window.h"

namespace {

void (*g_pressSay)(const std::string&) = nullptr;

void PressSay(const std::string& line) {
  if (g_pressSay != nullptr) g_pressSay(line);
}

// The pointer moved to a point of the form and the presses made there:
// each press a button down and up with its click count.
void PressAt(VLForm* form, int x, int y, int button, int presses) {
  // A multiplier of 0 or less counts as 1. With 1.5, x 41 becomes 61, the fraction cut off.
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
  // The press number doubles as the click count: two presses send down 1, up 1, down 2, up 2.
  for (int press = 1; press <= presses; ++press) {
    send(Kind::MouseDown, press);
    send(Kind::MouseUp, press);
  }
}

// The pointer moved to a point of the form and the wheel turned there.
void WheelAt(VLForm* form, int x, int y, int notches) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::window::InputEvent e;
  e.kind = platform::window::InputEvent::Kind::MouseMove;
  e.window = form->GetHwnd();
  e.x = int(x * scale);
  e.y = int(y * scale);
  platform::window::InjectEvent(e);
  // The same event goes on as the wheel turn, so it keeps the window and the point of the move.
  e.kind = platform::window::InputEvent::Kind::MouseWheel;
  e.wheelY = notches;
  platform::window::InjectEvent(e);
}

}  // namespace

void WindowPressProbeAttach(TModuleLoaderApi*, void (*say)(const std::string&)) { g_pressSay = say; }

// "seenpress popup <text>": the pop-up painted whole, the text found among
// the runs it draws and double-clicked at their middle.
void DoubleClickPopupText(const std::string& text) {
  VLForm* popup = DrawnMenuOpen();
  if (popup == nullptr) return PressSay("seenpress none");
  const std::wstring wanted = platform::ToWide(text, platform::kCodePageUtf8);
  platform::gfx::StartTextRunWatch(platform::gfx::WatchedPaint::RecordOnly);
  popup->Redraw();
  const std::vector<platform::gfx::CutTextRun> runs = platform::gfx::StopTextRunWatch(true);
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  for (const platform::gfx::CutTextRun& run : runs)
    if (run.text == wanted) {
      // Ink boxes are in pixels and PressAt scales again: ink from 90 to 150 at scale 1.5 has its
      // middle at 120, passed as 80.
      PressAt(popup, int((run.ink.left + run.ink.right) / 2 / scale), int((run.ink.top + run.ink.bottom) / 2 / scale), 1,
              2);
      return PressSay("seenpress sent");
    }
  PressSay("seenpress missing");
}

bool WindowPressProbeRun(const std::string& line) {
  // Tested before the shorter prefix, which fits this line too; the rest is taken whole, so the
  // text may hold blanks.
  if (line.rfind("seenpress popup ", 0) == 0) {
    DoubleClickPopupText(line.substr(16));
    return true;
  }
  if (line.rfind("seenpress ", 0) != 0) return false;
  std::istringstream in(line.substr(10));
  std::string how, module;
  int number = 0, x = 0, y = 0, notches = 0;
  in >> how >> module >> number >> x >> y >> notches;
  VLForm* form = SeenShownWindow(module, number);
  if (form == nullptr || (how != "right" && how != "double" && how != "wheel")) {
    PressSay("seenpress none");
    return true;
  }
  if (how == "right") PressAt(form, x, y, 2, 1);
  else if (how == "wheel") WheelAt(form, x, y, notches);
  else PressAt(form, x, y, 1, 2);
  PressSay("seenpress sent");
  return true;
}
