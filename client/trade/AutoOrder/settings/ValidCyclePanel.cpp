// The valid-cycle switch panel: eighteen switches at bytes 82 to 153 of
// configuration block 5, drawn and hit-tested by the panel itself. Saving
// re-reads the block, so the general settings in its first 82 bytes go back
// as ClientLink holds them at that moment.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "SettingsPanels.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace autoorder {

namespace {

// 82 server bytes plus eighteen 4-byte switches make 154. A change to the switch count or to
// either offset has to keep that sum, as every copy below relies on it.
constexpr std::size_t kCycleBlockSize = 154;
constexpr std::size_t kCycleServerBytes = 82;
constexpr int kCycleLabelFormat = 1;   // SimSun 11
constexpr int kCycleButtonFormat = 4;  // SimSun 13

// Strict on all four sides, so a point on a border hits nothing: at x = 100, the edge shared by
// the first two columns, neither switch answers.
bool Inside(const D2D_RECT_F& r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }

}  // namespace

TF8Ctrl::TF8Ctrl(korvane::IBaseFrm* host) : SettingsPanel(host) {
  std::uint8_t block[kCycleBlockSize] = {};
  korvane::IClientLink* link = GetServices().clientLink;
  if (link != nullptr) link->GetConfigBlock(5, block);
  for (int i = 0; i < kSwitches; ++i) {
    SwitchItem& item = items_[std::size_t(i)];
    // Four columns 80 apart and rows 25 apart: switch 6 is in column 2 of row 1, at left 180 and
    // top 45.
    const float left = float(20 + (i % 4) * 80), top = float(20 + (i / 4) * 25);
    item.rect = {left, top, left + 80, top + 20};
    // The first label has an id of its own, the others run from 651 on. wcsncpy writes no
    // terminator when the text fills all 20 places, hence the next line.
    std::wcsncpy(item.label, GetLangText(i == 0 ? 1091u : unsigned(650 + i)), 20);
    item.label[20] = 0;
    std::int32_t on = 0;
    // Copied rather than read through a pointer, because 82 + 4 * i is not a multiple of four.
    std::memcpy(&on, block + kCycleServerBytes + 4 * std::size_t(i), sizeof on);
    item.ticked = on != 0;
  }
  if (link != nullptr)
    registered_ = link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this)) != 0;
}

// Unregisters with the same cast as the registration, so that ClientLink gets the same interface
// address and keeps no pointer to a destroyed panel.
TF8Ctrl::~TF8Ctrl() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link != nullptr) link->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(this));
}

void TF8Ctrl::MsgMouseMove(unsigned short, int x, int y) {
  int hover = -1;
  for (int i = 0; i < kSwitches; ++i)
    if (Inside(items_[std::size_t(i)].rect, x, y)) hover = i;
  // Tested after the switches, so the button wins where both would match; -1 stands for nothing
  // under the pointer.
  if (Inside(button_, x, y)) hover = kButtonHover;
  if (hover == hover_) return;
  hover_ = hover;
  Redraw();
}

void TF8Ctrl::MsgMouseDown(unsigned short, int x, int y) {
  for (SwitchItem& item : items_) {
    if (Inside(item.rect, x, y)) {
      item.ticked = !item.ticked;
      break;
    }
  }
  if (Inside(button_, x, y)) Save();
  Redraw();
}

// Puts the ticks into a freshly read block and sends it whole. The host is hidden whether or not
// the block went out.
void TF8Ctrl::Save() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link != nullptr) {
    std::uint8_t block[kCycleBlockSize] = {};
    // A block ClientLink does not hold, or whose server part never arrived,
    // would send zeros over the server's general settings.
    const bool read = link->GetConfigBlock(5, block) == 1 &&
                      std::any_of(block, block + kCycleServerBytes, [](std::uint8_t b) { return b != 0; });
    // Ticks go back as exactly 1 or 0, so a switch stored as 5 loads as ticked and is saved as 1.
    for (int i = 0; i < kSwitches; ++i) {
      const std::int32_t on = items_[std::size_t(i)].ticked ? 1 : 0;
      std::memcpy(block + kCycleServerBytes + 4 * std::size_t(i), &on, sizeof on);
    }
    if (read) link->SetConfigBlock(5, block);
    else AutoOrderLog().Line("the quote settings block was never received: the valid cycles were not sent");
  }
  if (host_ != nullptr) host_->Hide();
}

void TF8Ctrl::MsgDraw(void* renderTarget) {
  SettingsPanel::MsgDraw(renderTarget);
  D2dPainter painter(renderTarget);
  D3DCOLORVALUE text{};
  GetTextColor(text);
  for (const SwitchItem& item : items_) {
    // A 12 by 12 box: for the first switch, whose rectangle is 20, 20, 100, 40, it spans 24 to 36
    // across and 25 to 37 down.
    const D2D_RECT_F box{item.rect.left + 4, item.rect.top + 5, item.rect.left + 16, item.rect.bottom - 3};
    if (item.ticked) {
      painter.DrawCheckBox(box, ThemeColors::Color(20), ThemeColors::Color(19));
    } else {
      painter.FillRect(box, ThemeColors::Color(21));
      painter.DrawRect(box, ThemeColors::Color(10), 1);
    }
    const D2D_RECT_F label{box.right + 1, item.rect.top, item.rect.right, item.rect.bottom};
    painter.DrawText(item.label, std::wcslen(item.label), ThemeTextFormats::Get(kCycleLabelFormat), label, 0x00, text,
                     false);
  }
  painter.FillRect(button_, ThemeColors::Color(hover_ == kButtonHover ? 31 : 30));
  const wchar_t* save = GetLangText(1095);
  painter.DrawText(save, std::wcslen(save), ThemeTextFormats::Get(kCycleButtonFormat), button_, 0x01,
                   ThemeColors::Color(32), false);
}

}  // namespace autoorder
