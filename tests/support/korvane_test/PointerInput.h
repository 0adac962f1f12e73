// Input for the chain builds' read-out drives: a click at a point of a
// control (button 1 left, 2 right), queued as the window system delivers a
// pointer's (move, press, release), at the control's place on its form
// scaled to the window's pixels, and a double click on a form. UI thread only.
#pragma once
#include "korvane/VornLib.h"
#include "platform/window/Window.h"

namespace korvane_test {

inline bool ClickAt(VLCtrl* ctrl, float x, float y, int button = 1) {
  VLForm* form = ctrl != nullptr ? ctrl->GetOwnerForm() : nullptr;
  float fx = 0, fy = 0;
  if (form == nullptr || form->GetHwnd() == nullptr || !ctrl->GetFormPos(fx, fy)) return false;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  using Kind = platform::window::InputEvent::Kind;
  for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
    platform::window::InputEvent e;
    e.kind = kind;
    e.window = form->GetHwnd();
    e.x = int((fx + x) * scale);
    e.y = int((fy + y) * scale);
    e.button = button;
    platform::window::InjectEvent(e);
  }
  return true;
}

// A left double click at a point of a form (DIPs of the form): two
// presses, the second counted as the double one, as the desktop reports
// them, whichever window has the keyboard.
inline bool DoubleClickOnForm(VLForm* form, float x, float y) {
  if (form == nullptr || form->GetHwnd() == nullptr) return false;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  using Kind = platform::window::InputEvent::Kind;
  const struct {
    Kind kind;
    int clicks;
  } steps[] = {{Kind::MouseMove, 1}, {Kind::MouseDown, 1}, {Kind::MouseUp, 1}, {Kind::MouseDown, 2}, {Kind::MouseUp, 2}};
  for (const auto& step : steps) {
    platform::window::InputEvent e;
    e.kind = step.kind;
    e.window = form->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = 1;
    e.clicks = step.clicks;
    platform::window::InjectEvent(e);
  }
  return true;
}

}  // namespace korvane_test
