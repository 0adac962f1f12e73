// Input for a probe's forms as the platform layer delivers it: a click, a
// key or typed text at form coordinates (scaled to the window's pixels).
// UI thread only.
#pragma once
#include <string>

#include <korvane/VornLib.h>

#include "platform/Codepage.h"
#include "platform/window/Window.h"

// A key when `vkey` is set, else the left button; `text` for Kind::Text.
inline void InjectInput(VLForm* form, platform::window::InputEvent::Kind kind, int x, int y, unsigned vkey = 0,
                        const std::string& text = {}) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::window::InputEvent e;
  e.kind = kind;
  e.window = form->GetHwnd();
  e.x = int(x * scale);
  e.y = int(y * scale);
  e.button = vkey == 0 ? 1 : 0;
  e.vkey = vkey;
  if (!text.empty()) e.text = platform::ToWide(text, platform::kCodePageUtf8);
  platform::window::InjectEvent(e);
}

// A click (move, press, release) of that button (1 left, 2 right) at a
// point of a window (DIPs).
inline void InjectClickOn(platform::window::Window* window, int x, int y, int button) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  for (auto kind : {platform::window::InputEvent::Kind::MouseMove, platform::window::InputEvent::Kind::MouseDown,
                    platform::window::InputEvent::Kind::MouseUp}) {
    platform::window::InputEvent e;
    e.kind = kind;
    e.window = window;
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = button;
    platform::window::InjectEvent(e);
  }
}

// The same at a form point.
inline void InjectClickOf(VLForm* form, int x, int y, int button) { InjectClickOn(form->GetHwnd(), x, y, button); }

// The shown window whose top-left corner is at (left, top) on the screen,
// other than `except` (a drop-down is a window of its own, found by the
// place its list reports); null without one.
inline platform::window::Window* ShownWindowAt(int left, int top, const platform::window::Window* except) {
  for (platform::window::Window* w : platform::window::AllWindows()) {
    const POINT at = w->GetPos();
    if (w != except && w->IsVisible() && at.x == left && at.y == top) return w;
  }
  return nullptr;
}
