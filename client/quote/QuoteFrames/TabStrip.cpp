/*
 * Paints and hit-tests a vertical strip of tabs, and sends an embedded browser to a news page. A
 * tab gets its position when it is added, and painting and clicking both work from that stored
 * position. A pick by mouse is reported to the listener, while a selection made by code is not.
 * The news address is put together anew for each load from the settings, the skin and the package
 * code.
 */
#include "TabStrip.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "FramesContext.h"
#include "NameDecoder.h"
#include "TextDraw.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Profile.h"
#include "platform/gfx/Gfx.h"

namespace quoteframes {

namespace gfx = platform::gfx;

void QTabCtrl::AddTab(int group, const wchar_t* caption) {
  TabRecord tab;
  tab.caption = caption ? caption : L"";
  if (tab.caption.size() > 50) tab.caption.resize(50);
  // The position follows from the number of tabs before this one: with a height of 60 the third
  // tab starts at 2 * 60 + 15 = 135.
  tab.y = static_cast<int>(std::trunc(tabs_.size() * tabHeight_ + 15));
  // The first tab is marked without touching currentGroup_, which changes only when a tab is
  // selected or clicked.
  tab.selected = tabs_.empty();
  tab.group = group;
  tabs_.push_back(std::move(tab));
}

void QTabCtrl::ClearTabs() {
  tabs_.clear();
  currentGroup_ = 0;
}

void QTabCtrl::SelectTab(int group) {
  bool found = false;
  for (TabRecord& tab : tabs_) {
    // Marks are rewritten while searching, so an unknown group leaves no tab marked, while
    // currentGroup_ keeps its value and no redraw is asked for.
    tab.selected = tab.group == group;
    found = found || tab.selected;
  }
  if (!found) return;
  currentGroup_ = group;
  Redraw();
}

int QTabCtrl::SelectedGroup() const {
  for (const TabRecord& tab : tabs_) {
    if (tab.selected) return tab.group;
  }
  return 0;
}

void QTabCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  // The comparison is exact, so a click with any further flag set in keys is ignored.
  if (keys != 1) return;
  for (TabRecord& tab : tabs_) {
    // Right and bottom edges are outside the tab, so a point on a shared border belongs to the
    // lower tab. With x = 2 and a width of 40, the columns 2 to 39 count.
    bool inside = x >= tab.x && x < tab.x + tabWidth_ - 2 && y >= tab.y && y < tab.y + tabHeight_;
    if (!inside) continue;
    // A click on the selected tab keeps every mark as it is.
    if (tab.selected) return;
    // Copied because the listener may rebuild the tabs, after which the reference would be
    // invalid. Nothing below the callback touches tab.
    int group = tab.group;
    currentGroup_ = group;
    // Compared by address, so only the clicked tab is marked even if another has the same group.
    for (TabRecord& other : tabs_) other.selected = &other == &tab;
    if (listener_) listener_->OnTabPicked(group);
    Redraw();
    return;
  }
}

void QTabCtrl::OnDraw(void* renderTarget, char) {
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target) return;
  const FrameColours& c = Context().colours;
  float w = 0, h = 0;
  GetSize(w, h);
  gfx::SolidBrush brush(ColourValue(c.tabBack, 1.0f));
  gfx::AntialiasMode before = target->GetAntialiasMode();
  target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
  target->FillRectangle(D2D_RECT_F{0, 0, w, h}, brush);
  target->SetAntialiasMode(before);
  DrawContext dc{target, &brush};
  gfx::TextFormat* format = Context().textFormat.get();
  int lang = LangId();
  bool upright = lang == 2052 || lang == 1028;
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const TabRecord& tab = tabs_[i];
    float x = static_cast<float>(tab.x), y = static_cast<float>(tab.y);
    float r = x + tabWidth_ - 2, b = y + tabHeight_;
    if (tab.selected) {
      // The slanted lower edge reaches 10 below the tab's cell: with y = 15 and a height of 60 it
      // runs from 60 on the left to 85 on the right. The next tab is drawn later and covers the
      // overlap, except where its upper right corner is cut off.
      DrawPolygon(dc, {{r, y}, {x, y}, {x, b - 15}, {r, b + 10}}, c.selectedFill, 1.0f, true);
    } else {
      std::vector<D2D_POINT_2F> shape =
          i == 0 ? std::vector<D2D_POINT_2F>{{r, y}, {x, y}, {x, b - 15}, {r, b + 10}}
                 : std::vector<D2D_POINT_2F>{{r, y + 10}, {r - 10, y}, {x, y}, {x, b - 15}, {r, b + 10}};
      DrawPolygon(dc, shape, c.tabBack, 1.0f, true);
      DrawPolygon(dc, shape, c.tabBorder, 1.0f, false);
    }
    if (!format) continue;
    std::uint32_t colour = tab.selected ? c.selectedText : c.tabText;
    D2D_RECT_F rect{x, y, r, b};
    if (upright) {
      // One character a line, top to bottom, centred in the tab.
      std::wstring column;
      for (wchar_t ch : tab.caption) column += std::wstring(1, ch) + L"\n";
      // The last line break is dropped so that no empty line shifts the centring: AB becomes A,
      // break, B. An empty caption is skipped because pop_back needs a character.
      if (!column.empty()) column.pop_back();
      gfx::TextFormat centred(*format);
      centred.SetTextAlignment(gfx::TextAlignment::Center);
      centred.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
      brush.SetColor(ColourValue(colour, 1.0f));
      target->DrawText(column, centred, rect, brush);
    } else {
      // DrawVerticalText changes the alignment and wrapping of the format it gets, so it is handed
      // a local one.
      gfx::TextFormat turned(*format);
      DrawVerticalText(dc, tab.caption.c_str(), tab.caption.size(), turned, rect, colour);
    }
  }
}

// ---- News page ----

QNewsCtrl::QNewsCtrl() {
  korvane::IFuncFactory* panels = Context().funcPanels;
  // Without the panel factory browser_ stays null, and loading and showing then do nothing.
  browser_ = panels ? panels->CreateExplorer(this) : nullptr;
  if (browser_) browser_->Show(false);
}

namespace {

std::string PercentEncode(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned: a negative char would be invalid for isalnum and would index
  // before kHex. The byte 0xE4 gives 14 and 4, written as %E4.
  for (unsigned char ch : bytes) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

}  // namespace

namespace {

// The news server's base address from the shipped settings; empty unless it
// is an http or https address.
std::string NewsBase() {
  std::string base = platform::ProfileGetString(ProgramFolder() + "/config/QuoteFrames/QuoteFrames.pub", "News",
                                                "BaseAddress", "");
  // The test is case-sensitive and looks only at the start of the text.
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) return {};
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Trailing slashes are gone by now, because NewsAddress appends a path that begins with one.
  return base;
}

}  // namespace

bool QNewsCtrl::HasAddress() { return !NewsBase().empty(); }

std::wstring QNewsCtrl::NewsAddress() {
  std::string base = NewsBase();
  if (base.empty()) return {};
  PluginContext& ctx = Context();
  bool dark = ctx.mainShell && ctx.mainShell->GetSkinId() != 0;
  std::string address = base + (dark ? "/PC/CHS/index_black.html?language=CHS" : "/PC/CHS/index.html?language=CHS");
  address += "&packageNo=";
  // Zero-filled so that the decoding below reads defined bytes even without a client link.
  unsigned char info[584] = {};
  if (ctx.clientLink) ctx.clientLink->GetPackageInfo(info);
  std::wstring code = korvane::common::DecodeName(reinterpret_cast<const char*>(info), 11);
  if (code.size() > 100) code.resize(100);
  std::wstring wide = korvane::common::Utf8ToWideString(address);
  // Encoding comes after the cut to 100 characters, so an escape is never split. Its output is
  // plain ASCII, which can be widened one char at a time.
  std::string encoded = PercentEncode(korvane::common::WideToUtf8String(code));
  return wide + std::wstring(encoded.begin(), encoded.end());
}

void QNewsCtrl::LoadNews() {
  if (!browser_) return;
  std::wstring address = NewsAddress();
  if (address.empty()) {
    LogOnce("news-address", "news page: no http or https base address in QuoteFrames.pub [News] BaseAddress");
    return;
  }
  // Create answers null while the news control is on no form; it is asked
  // again next time.
  if (!windowMade_) windowMade_ = browser_->Create() != nullptr;
  browser_->Navigate(address.c_str());
}

void QNewsCtrl::ShowBrowser(bool show) {
  if (browser_) browser_->Show(show);
}

}  // namespace quoteframes
