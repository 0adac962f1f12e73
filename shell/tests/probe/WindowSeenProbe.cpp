/*
 * Reads shown windows as they look on the desktop: titles, keyboard focus, painted texts and pixel
 * colours, with one click command for the newest window. The verbs titles, newest and keys are
 * answered in branches of their own; the end of the function serves pixel and ink, which share the
 * window lookup, the repaint and the scaling from DIPs to pixels.
 */
#include "WindowSeenProbe.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>

#include <korvane/VornLib.h>

#include "ProbeInput.h"
#include "SeenProbe.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"

namespace {

void (*g_windowSeenSay)(const std::string&) = nullptr;

void WindowSeenSay(const std::string& line) {
  if (g_windowSeenSay != nullptr) g_windowSeenSay(line);
}

}  // namespace

void WindowSeenProbeAttach(void (*say)(const std::string&)) { g_windowSeenSay = say; }

bool WindowSeenProbeRun(const std::string& line) {
  if (line.rfind("seenwin ", 0) != 0) return false;
  std::istringstream in(line.substr(8));
  std::string verb, module;
  int number = 0, x = 0, y = 0;
  in >> verb;
  if (verb == "titles") {
    std::string titles;
    for (platform::window::Window* w : platform::window::AllWindows()) {
      VLForm* shown = w->IsVisible() ? VL_FormOfWindow(w) : nullptr;
      if (shown == nullptr) continue;
      wchar_t caption[256] = {};
      shown->GetCaption(caption, 256);
      titles += (titles.empty() ? "" : "\t") + platform::FromWide(caption, platform::kCodePageUtf8);
    }
    WindowSeenSay("seenwin titles " + titles);
    return true;
  }
  if (verb == "newest") {
    // The newest shown window besides the main form (a drop-down's list).
    VLForm* newest = nullptr;
    // There is no break, so the last shown form in the order of AllWindows counts as the newest.
    for (platform::window::Window* w : platform::window::AllWindows())
      if (w->IsVisible() && VL_FormOfWindow(w) != nullptr) newest = VL_FormOfWindow(w);
    std::string what;
    in >> what;
    if (newest == nullptr) {
      WindowSeenSay("seenwin newest none");
    } else if (what == "runs") {
      WindowSeenSay("seenwin newest " + SeenRunsOf(newest));
    } else if (what == "click" && (in >> x >> y)) {
      InjectClickOf(newest, x, y, 1);
      WindowSeenSay("seenwin newest clicked");
    } else {
      WindowSeenSay("seenwin newest none");
    }
    return true;
  }
  if (verb == "keys") {
    // Whether the window has the keyboard: keys typed now reach it.
    in >> module >> number;
    VLForm* shown = SeenShownWindow(module, number);
    const bool has = shown != nullptr && platform::window::GetFocusWindow() == shown->GetHwnd();
    WindowSeenSay(shown == nullptr ? "seenwin keys none" : has ? "seenwin keys 1" : "seenwin keys 0");
    return true;
  }
  in >> module >> number >> x >> y;
  VLForm* form = SeenShownWindow(module, number);
  // Unknown verbs also end here and are echoed in the answer.
  if (form == nullptr || (verb != "pixel" && verb != "ink")) {
    WindowSeenSay("seenwin " + verb + " none");
    return true;
  }
  // The pixels below come from the presented window, so it is painted afresh first.
  form->Redraw();
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::window::Window* window = form->GetHwnd();
  char answer[64];
  if (verb == "pixel") {
    // The mask below drops the top byte, so 0xFF0A80C0 is answered as 0A80C0.
    const std::uint32_t argb = window->ReadPresentedPixel(int(x * scale), int(y * scale));
    std::snprintf(answer, sizeof answer, "seenwin pixel %06X", unsigned(argb & 0xFFFFFF));
    WindowSeenSay(answer);
    return true;
  }
  int w = 0, h = 0;
  in >> w >> h;
  std::map<std::uint32_t, int> colours;
  // Both edges are scaled and cut on their own, right and bottom excluded: at 1.5, x 3 and w 3
  // cover pixels 4 to 8.
  const int left = int(x * scale), top = int(y * scale), right = int((x + w) * scale), bottom = int((y + h) * scale);
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) ++colours[window->ReadPresentedPixel(px, py) & 0xFFFFFF];
  int total = 0, commonest = 0;
  // With 90 white, 6 black and 4 red pixels the commonest count is 90 and the answer is 10 of 100;
  // an empty box gives 0 of 0.
  for (const auto& [colour, count] : colours) {
    total += count;
    if (count > commonest) commonest = count;
  }
  std::snprintf(answer, sizeof answer, "seenwin ink %d of %d", total - commonest, total);
  WindowSeenSay(answer);
  return true;
}
