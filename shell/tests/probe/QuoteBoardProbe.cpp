// "qb plates": the plate classes QuoteBoard's factory gives ("qb plates
// <count> <id,id,...>"); "qb block5 <n>": block 5 with its Enter operation
// (byte 3) set to n, handed to ClientLink ("qb block5 <result>");
// "qb glyph": a tool-bar button with drawing tool 0's glyph, alone on bar 0
// ("qb glyph <result>"); "qb glyphink": how that glyph shows on the main
// window: the font family the desktop draws it from, the box (width, height)
// and count of its ink as presented, then the same of the glyph drawn
// alone from "iconfont" at the button's size ("qb glyphink <family> <w> <h>
// <count> ref <w> <h> <count>", "qb glyphink none" without the button).
#include "QuoteBoardProbe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <korvane/ClientLinkApi.h>
#include <korvane/FuncPanelsApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCButton.h>

#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_loader = nullptr;
void (*g_say)(const std::string&) = nullptr;

void Say(const std::string& line) {
  if (g_say) g_say(line);
}

constexpr wchar_t kToolGlyph = wchar_t(59043);

VCPanel* FindGlyphButton(VLCtrl* ctrl) {
  if (ctrl == nullptr) return nullptr;
  if (auto* panel = dynamic_cast<VCPanel*>(ctrl)) {
    wchar_t text[8] = {};
    panel->GetText(text, 8);
    if (text[0] == kToolGlyph && panel->IsVisible()) return panel;
  }
  VLCtrl* kids[16];
  const int n = ctrl->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i)
    if (VCPanel* found = FindGlyphButton(kids[i])) return found;
  return nullptr;
}

// The leftmost run of ink columns of a picture (the first character of a
// centred text): its width, height and pixel count. Ink is a pixel that
// stands off the background by more than half the picture's strongest
// contrast, so pictures of other colours compare alike.
struct Ink {
  int width = 0, height = 0, count = 0;
};
template <class PixelAt>
Ink LeftmostInk(int w, int h, std::uint32_t background, PixelAt pixel) {
  namespace gfx = platform::gfx;
  auto contrast = [&](int x, int y) {
    const std::uint32_t p = pixel(x, y);
    return std::max({std::abs(gfx::PixelR(p) - gfx::PixelR(background)),
                     std::abs(gfx::PixelG(p) - gfx::PixelG(background)),
                     std::abs(gfx::PixelB(p) - gfx::PixelB(background))});
  };
  int strongest = 0;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) strongest = std::max(strongest, contrast(x, y));
  auto inked = [&](int x, int y) { return strongest > 0 && contrast(x, y) * 2 > strongest; };
  Ink ink;
  int top = h, bottom = -1, first = -1;
  for (int x = 0; x < w; ++x) {
    int column = 0;
    for (int y = 0; y < h; ++y) {
      if (!inked(x, y)) continue;
      ++column;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    if (column == 0 && first >= 0) break;  // the run ended
    if (column > 0 && first < 0) first = x;
    if (first >= 0) {
      ink.width = x - first + 1;
      ink.count += column;
    }
  }
  ink.height = bottom >= top ? bottom - top + 1 : 0;
  return ink;
}

std::string GlyphInk() {
  namespace gfx = platform::gfx;
  auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  VCPanel* button = form ? FindGlyphButton(form->GetInline()) : nullptr;
  if (button == nullptr) return "none";
  form->GetInline()->Redraw();  // drawn and presented now
  float fx = 0, fy = 0, w = 0, h = 0;
  button->GetFormPos(fx, fy);
  button->GetSize(w, h);
  const double scale = ComGetDPIMulti(1);
  const int left = int(fx * scale) + 2, top = int(fy * scale) + 2;
  const int pw = int(w * scale) - 4, ph = int(h * scale) - 4;
  platform::window::Window* window = form->GetHwnd();
  const std::uint32_t background = window->ReadPresentedPixel(left, top);
  const Ink shown = LeftmostInk(pw, ph, background, [&](int x, int y) { return window->ReadPresentedPixel(left + x, top + y); });
  wchar_t family[64] = {};
  const float size = button->GetFont(family, 64);
  const std::wstring glyph(1, kToolGlyph);
  std::string resolved = gfx::ResolveFontFamily(family, glyph);
  std::replace(resolved.begin(), resolved.end(), ' ', '_');  // one word on the line
  // The glyph alone from the icon font, black on white.
  auto picture = gfx::RenderTarget::CreateImageTarget(pw, ph, float(96 * scale), float(96 * scale));
  picture->BeginDraw();
  picture->Clear({1, 1, 1, 1});
  gfx::TextFormat format(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                         size > 0 ? size : 12, L"en-us");
  picture->DrawText(glyph, format, {0, 0, float(pw / scale), float(ph / scale)}, gfx::SolidBrush({0, 0, 0, 1}));
  picture->EndDraw();
  const Ink reference = LeftmostInk(pw, ph, 0xFFFFFFFFu, [&](int x, int y) { return picture->ReadPixel(x, y); });
  std::ostringstream out;
  out << (resolved.empty() ? "-" : resolved) << " " << shown.width << " " << shown.height << " " << shown.count
      << " ref " << reference.width << " " << reference.height << " " << reference.count;
  return out.str();
}

}  // namespace

void QuoteBoardProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_loader = loader;
  g_say = say;
}

bool QuoteBoardProbeRun(const std::string& line) {
  if (line.rfind("qb ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb;
  in >> verb;
  if (verb == "plates") {
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader ? g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion) : nullptr);
    if (!board) {
      Say("qb plates none");
      return true;
    }
    const int count = board->GetPlateCount();
    std::int32_t ids[32] = {};
    board->GetPlateIds(ids, 32);
    std::string list;
    for (int i = 0; i < count && i < 32; ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    Say("qb plates " + std::to_string(count) + " " + list);
  } else if (verb == "block5") {
    int enter = 0;
    in >> enter;
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    unsigned char block[154] = {};
    if (link) link->GetConfigBlock(5, block);
    block[3] = static_cast<unsigned char>(enter);
    Say("qb block5 " + std::to_string(link ? link->SetConfigBlock(5, block) : -9));
  } else if (verb == "glyph") {
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    // Alone on the bar, so it shows whatever the window's width.
    int ids[256];
    const int count = shell ? shell->GetToolbarCommands(korvane::kMainToolbar, ids, 256) : 0;
    for (int i = 0; i < count && i < 256; ++i) shell->RemoveToolbarCommand(korvane::kMainToolbar, ids[i]);
    const bool added = shell && shell->AddToolbarCommand(korvane::kMainToolbar, korvane::kDrawToolFirstCommand,
                                                         L"Tool", wchar_t(59043), "DrawTools", "0", nullptr);
    Say(std::string("qb glyph ") + (added ? "1" : "0"));
  } else if (verb == "glyphink") {
    Say("qb glyphink " + GlyphInk());
  } else {
    Say("qb unknown " + verb);
  }
  return true;
}
