/*
 * Repaints the main window, then scans the box in the presented image row by row, measuring each
 * pixel against the top left one. That corner must therefore lie clear of the glyphs.
 */
#include "InkSeenProbe.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_inkLoader = nullptr;
void (*g_inkSay)(const std::string&) = nullptr;

void InkSay(const std::string& line) {
  if (g_inkSay != nullptr) g_inkSay(line);
}

int ColourDistance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  // Adds up the differences of the three low bytes: 102030 against 112233 gives 1 + 2 + 3 = 6, and
  // 765 is the most possible.
  for (int shift = 0; shift < 24; shift += 8) sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return sum;
}

}  // namespace

void InkSeenProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_inkLoader = loader;
  g_inkSay = say;
}

bool InkSeenProbeRun(const std::string& line) {
  if (line.rfind("seenink ", 0) != 0) return false;
  std::istringstream in(line.substr(8));
  int x = 0, y = 0, w = 0, h = 0;
  in >> x >> y >> w >> h;
  auto* shell = g_inkLoader != nullptr
                    ? static_cast<korvane::IMainShellApi*>(g_inkLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                    : nullptr;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  // Sizes start at 0, so a command with missing numbers also ends here.
  if (main == nullptr || w <= 0 || h <= 0) {
    InkSay("seenink none");
    return true;
  }
  main->Redraw();
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  platform::window::Window* window = main->GetHwnd();
  // Right and bottom are exclusive and scaled from the far edge, not from the size: at 1.5, x 3
  // and w 5 give 4 to 12, where scaling the width alone would stop at 11.
  const int left = int(x * scale), top = int(y * scale), right = int((x + w) * scale), bottom = int((y + h) * scale);
  const std::uint32_t back = window->ReadPresentedPixel(left, top) & 0xFFFFFF;
  std::uint32_t ink = back;
  int farthest = 0;
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) {
      const std::uint32_t pixel = window->ReadPresentedPixel(px, py) & 0xFFFFFF;
      const int distance = ColourDistance(pixel, back);
      // On a tie the first pixel found stays; a box of one colour answers that colour twice.
      if (distance > farthest) farthest = distance, ink = pixel;
    }
  char answer[48];
  std::snprintf(answer, sizeof answer, "seenink %06X on %06X", unsigned(ink), unsigned(back));
  InkSay(answer);
  return true;
}
