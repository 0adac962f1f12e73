// "qb plates": the plate classes QuoteBoard's factory gives ("qb plates
// <count> <id,id,...>"); "qb block5 <n>": block 5 with its Enter operation
// (byte 3) set to n, handed to ClientLink ("qb block5 <result>");
// "qb glyph": a tool-bar button with drawing tool 0's glyph, alone on bar 0
// ("qb glyph <result>"); "qb glyphink": how that glyph shows on the main
// window: the font family the desktop draws it from, the box (width, height)
// and count of its ink as presented, then the same of the glyph drawn
// alone from "iconfont" at the button's size ("qb glyphink <family> <w> <h>
// <count> ref <w> <h> <count>", "qb glyphink none" without the button).
// A quote grid from the factory on a form of its own (900 x 480): "qb grid
// <group> <plate key>" opens the plate ("qb grid <rows> <code,...>");
// "qb gridrows" lists its rows from the selected one on, wrapping ("qb
// gridrows <rows> <code,...>");
// "qb gridclick <x> <y> <button>" and "qb gridkey <vkey> <alt 0|1>" are real
// input on the form ("qb gridclick", "qb gridkey"); "qb gridselected" the
// selected contract ("qb gridselected <code>"); "qb gridplate" its plate's
// key ("qb gridplate <key>"); "qb gridwindows" the number
// of shown windows ("qb gridwindows <n>").
#include "QuoteBoardProbe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/FuncPanelsApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/ClientLinkRefData.h>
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

// The grid's form and facade, made by the first "qb grid".
VLForm* g_gridForm = nullptr;
korvane::QGridCtrlApi* g_grid = nullptr;

// The frame's callback of the probe's grid: nothing to open; always active.
class ProbeGridSpi final : public korvane::QGridSpi {
 public:
  void OnSelectionChanged() override {}
  void SelectSideView(int) override {}
  std::uint8_t GetSideViewSize() override { return 1; }
  bool IsSideViewShown() override { return false; }
  bool IsSideViewOther() override { return false; }
  void ShowDayChart() override { Say("qb spi day"); }
  void ShowMinuteChart() override { Say("qb spi minute"); }
  void ShowSeriesDayChart() override {}
  void ShowSeriesMinuteChart() override {}
  bool IsActive() override { return true; }
  void Activate(std::uint8_t) override {}
  void OnOptionSeries(const korvane::TSeriesEntry*) override {}
  void OnOptionSelected(const korvane::TContractEntry*, const char*) override {}
  bool IsStrategyEmpty() override { return true; }
  bool StrategyHasLeg(std::uint64_t) override { return false; }
  void SetStrategyDistribution(double, double) override {}
  void ShowSseIndex() override {}
  void ShowSzseIndex() override {}
  void ShowUserPlates() override {}
  int ShowMultiContractCharts(int, std::uint8_t) override { return 0; }
  int ShowMultiPeriodCharts(int, std::uint8_t) override { return 0; }
  int SaveLayout() override { return 0; }
  void OnSkinChanged() override {}
  int GetStrategyPage() override { return 1; }
  int GetContractsFromCurrent(korvane::QGridContractEntry*, int) override { return 0; }
  int GetContractsBeforeCurrent(korvane::QGridContractEntry*, int) override { return 0; }
};
ProbeGridSpi g_gridSpi;

std::string EntryCode(const korvane::QGridContractEntry& e) {
  if (e.IsText) return std::string(e.Text, strnlen(e.Text, sizeof(e.Text)));
  return e.Contract ? std::string(e.Contract->ContractNo, strnlen(e.Contract->ContractNo, 101)) : "-";
}

// The rows from the selected one on, wrapping at the end; the selection is
// put back where it was.
std::string GridRows() {
  if (!g_grid) return "0 ";
  const korvane::TContractEntry* selected = g_grid->GetSelectedContract();
  std::vector<korvane::QGridContractEntry> rows(512);
  const int n = g_grid->GetNextContracts(rows.data(), static_cast<int>(rows.size()));
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? "," : "") + EntryCode(rows[static_cast<std::size_t>(i)]);
  if (selected) g_grid->SelectContract(selected, true);
  return std::to_string(n) + " " + list;
}

void Inject(platform::window::InputEvent e, int x, int y) {
  const double scale = ComGetDPIMulti(1);
  e.window = g_gridForm->GetHwnd();
  e.x = static_cast<int>(x * scale);
  e.y = static_cast<int>(y * scale);
  platform::window::InjectEvent(e);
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
  } else if (verb == "grid") {
    int group = 0;
    std::string key;
    in >> group >> key;
    if (!g_grid) {
      auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
          g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
      g_grid = board ? board->CreateGridCtrl() : nullptr;
      if (!g_grid) {
        Say("qb grid none");
        return true;
      }
      g_gridForm = new VLForm(nullptr);
      g_gridForm->SetSize(900u, 480u);
      g_gridForm->AddInline(g_grid->GetCtrl());
      g_grid->SetSpi(&g_gridSpi);
      g_grid->SetRect(0, 0, 900, 480);
      g_gridForm->Show();
    }
    g_grid->PlateCommand(group, key.c_str(), "");
    g_grid->GetCtrl()->Redraw();
    Say("qb grid " + GridRows());
  } else if (verb == "gridrows") {
    Say("qb gridrows " + GridRows());
  } else if (verb == "gridclick" && g_gridForm) {
    int x = 0, y = 0, button = 1;
    in >> x >> y >> button;
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::MouseDown;
    e.button = button;
    e.clicks = 1;
    Inject(e, x, y);
    e.kind = platform::window::InputEvent::Kind::MouseUp;
    Inject(e, x, y);
    Say("qb gridclick");
  } else if (verb == "gridkey" && g_gridForm) {
    unsigned vkey = 0;
    int alt = 0;
    in >> vkey >> alt;
    platform::window::InputEvent e;
    if (alt) {
      e.kind = platform::window::InputEvent::Kind::KeyDown;
      e.vkey = 0x12;  // Alt
      Inject(e, 0, 0);
    }
    e.kind = platform::window::InputEvent::Kind::KeyDown;
    e.vkey = vkey;
    Inject(e, 0, 0);
    e.kind = platform::window::InputEvent::Kind::KeyUp;
    Inject(e, 0, 0);
    if (alt) {
      e.vkey = 0x12;
      Inject(e, 0, 0);
    }
    Say("qb gridkey");
  } else if (verb == "gridselected") {
    const korvane::TContractEntry* c = g_grid ? g_grid->GetSelectedContract() : nullptr;
    Say(std::string("qb gridselected ") + (c ? std::string(c->ContractNo, strnlen(c->ContractNo, 101)) : "-"));
  } else if (verb == "gridplate") {
    char key[21] = "-";
    if (g_grid) g_grid->GetPlateKey(key);
    Say(std::string("qb gridplate ") + key);
  } else if (verb == "gridwindows") {
    int shown = 0;
    for (platform::window::Window* w : platform::window::AllWindows()) shown += w->IsVisible() ? 1 : 0;
    Say("qb gridwindows " + std::to_string(shown));
  } else {
    Say("qb unknown " + verb);
  }
  return true;
}
