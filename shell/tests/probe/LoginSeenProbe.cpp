/*
 * Takes one command line, looks up the main form afresh, then either matches the text runs of a
 * forced repaint or reads one presented pixel. Attach has to come first: without the loader no
 * form is found, and without the callback answers are dropped. A line with the prefix counts as
 * handled even when it fails, so a caller trying several probes in turn stops here.
 */
#include "LoginSeenProbe.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "platform/Codepage.h"
#include "platform/gfx/TextRunWatch.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_loginSeenLoader = nullptr;
void (*g_loginSeenSay)(const std::string&) = nullptr;

void LoginSeenSay(const std::string& line) {
  if (g_loginSeenSay != nullptr) g_loginSeenSay(line);
}

VLForm* LoginSeenMainForm() {
  auto* shell = g_loginSeenLoader != nullptr ? static_cast<korvane::IMainShellApi*>(
                                                   g_loginSeenLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                                             : nullptr;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// Falls back to 1.0 for a zero or negative factor, since TopmostRun divides by it.
double LoginSeenScale() { return ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0; }

// The topmost run of exactly `text` a full paint of the form draws, in
// DIPs; false without one.
bool TopmostRun(VLForm* form, const std::wstring& text, D2D_RECT_F& box) {
  // The watch has to be running before Redraw, or the runs of that paint are missed.
  platform::gfx::StartTextRunWatch(platform::gfx::WatchedPaint::RecordOnly);
  form->Redraw();
  const std::vector<platform::gfx::CutTextRun> runs = platform::gfx::StopTextRunWatch(true);
  bool found = false;
  for (const platform::gfx::CutTextRun& run : runs) {
    // Of runs with equal tops the first drawn stays.
    if (run.text != text || (found && run.ink.top >= box.top)) continue;
    box = run.ink;
    found = true;
  }
  const double scale = LoginSeenScale();
  // At scale 1.5 an ink left of 300 becomes 200.
  box = D2D_RECT_F{float(box.left / scale), float(box.top / scale), float(box.right / scale),
                   float(box.bottom / scale)};
  return found;
}

}  // namespace

void LoginSeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_loginSeenLoader = loader;
  g_loginSeenSay = say;
}

bool LoginSeenProbeRun(const std::string& line) {
  if (line.rfind("seenlogin ", 0) != 0) return false;
  std::istringstream in(line.substr(10));
  std::string verb;
  in >> verb;
  VLForm* main = LoginSeenMainForm();
  if (main == nullptr) {
    LoginSeenSay("seenlogin " + verb + " none");
    return true;
  }
  if (verb == "header") {
    std::string text;
    // Takes the rest of the line, so the text may hold spaces.
    std::getline(in >> std::ws, text);
    D2D_RECT_F box{};
    if (!TopmostRun(main, platform::ToWide(text, platform::kCodePageUtf8), box)) {
      LoginSeenSay("seenlogin header none");
      return true;
    }
    char answer[96];
    // The corner is cut and the size rounded: left 10.6 and right 50.2 give x 10, width 40.
    std::snprintf(answer, sizeof answer, "seenlogin header %d,%d,%d,%d", int(box.left), int(box.top),
                  int(box.right - box.left + 0.5f), int(box.bottom - box.top + 0.5f));
    LoginSeenSay(answer);
  } else if (verb == "pixel") {
    // Missing numbers leave 0.
    int x = 0, y = 0;
    in >> x >> y;
    main->Redraw();
    const double scale = LoginSeenScale();
    const std::uint32_t argb = main->GetHwnd()->ReadPresentedPixel(int(x * scale), int(y * scale));
    char answer[48];
    std::snprintf(answer, sizeof answer, "seenlogin pixel %06X", unsigned(argb & 0xFFFFFF));
    LoginSeenSay(answer);
  } else {
    LoginSeenSay("seenlogin unknown " + verb);
  }
  return true;
}
