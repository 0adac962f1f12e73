/*
 * Draws a row of small option squares and turns pointer events on them into tips and option
 * changes. Refresh takes a pointer to the pop-up's own option record, BuildChips turns that record
 * into six chips, and SetSpreadMode picks and places those the spread mode allows. Painting and
 * hit testing both walk the resulting shown_ list. A click writes straight into the pop-up's
 * record and calls its ApplyOptions; the chips keep their old state until Refresh runs again.
 */
#include "CSpreadSetTip.h"

#include <cwchar>

#include "D2dPainter.h"
#include "Globals.h"
#include "PriorityTypeCtrl.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/MainShellApi.h"

namespace autoorder {

namespace {

// Theme entries: the strip's background and the chips' fill and label,
// on and off.
constexpr int kSpreadTipStripBack = 47, kSpreadTipOnFill = 104, kSpreadTipOnText = 105, kSpreadTipOffFill = 106, kSpreadTipOffText = 107;
// Indexed by chip type, so 1972 stands last because its chip is type 5; sorting the numbers would
// swap labels.
constexpr unsigned kSpreadTipLabelTexts[CSpreadSetTip::kChipCount] = {1970, 1971, 1973, 1974, 1975, 1972};

template <std::size_t N>
void SpreadTipCopy(wchar_t (&out)[N], const std::wstring& text) {
  // wcsncpy writes no terminator when the text fills the space, so the last element is set by
  // hand; a 12-character label is cut to 9.
  std::wcsncpy(out, text.c_str(), N - 1);
  out[N - 1] = L'\0';
}

VLForm* SpreadTipMainForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

}  // namespace

CSpreadSetTip::CSpreadSetTip() : tip_(new CFPopTipCtrl(SpreadTipMainForm())) { Refresh(); }

CSpreadSetTip::~CSpreadSetTip() {
  if (tip_ != nullptr) {
    VLForm* form = tip_->GetOwnerForm();
    tip_->HideTip();
    // The form owns the tip control, so deleting the form is enough; deleting tip_ as well would
    // free it twice.
    delete form;
  }
}

bool CSpreadSetTip::TipShown() const {
  VLForm* form = tip_ != nullptr ? tip_->GetOwnerForm() : nullptr;
  return form != nullptr && form->IsShow() != 0;
}

void CSpreadSetTip::BuildChips(const TSpreadOptions& r) {
  for (int type = 0; type < kChipCount; ++type) {
    SpreadOptionChip& chip = chips_[type];
    chip = SpreadOptionChip{};
    chip.type = type;
    chip.rect[1] = 1;
    chip.rect[3] = 25;
    SpreadTipCopy(chip.label, GetLangText(kSpreadTipLabelTexts[type]));
  }
  wchar_t text[kTextSize] = {};
  auto format = [&](unsigned number, FormatArgs args) {
    FormatText(text, GetLangText(number), args);
    return std::wstring(text);
  };
  SpreadOptionChip* c = chips_;
  c[0].on = r.AutoCancelMode != 0;
  // Modes 2 and 3 have fixed descriptions; 0 and 1 both give the interval text, so a chip that is
  // off still tells its interval.
  SpreadTipCopy(c[0].tip, r.AutoCancelMode == 2   ? std::wstring(GetLangText(1440))
                    : r.AutoCancelMode == 3 ? std::wstring(GetLangText(1441))
                                            : format(1967, {r.CancelInterval}));
  c[1].on = r.AutoCover != 0;
  SpreadTipCopy(c[1].tip, format(1968, {r.CoverInterval}));
  c[2].on = r.SplitOrder != 0;
  SpreadTipCopy(c[2].tip, GetLangText(266));
  c[3].on = r.LongTime != 0;
  SpreadTipCopy(c[3].tip, GetLangText(1966));
  c[4].on = r.ValidTime != 0;
  SpreadTipCopy(c[4].tip, GetLangText(270));
  c[5].on = r.Fishing != 0;
  SpreadTipCopy(c[5].tip, format(1969, {(long long)r.IncTick, (long long)r.DecTick, (long long)r.ValidRange}));
}

void CSpreadSetTip::Refresh() {
  PriorityTypeCtrl* popup = SpreadOptionsPopup();
  // Points into the pop-up, so clicks change its record directly; OnMouseUp compares this pointer
  // before use in case the pop-up has gone or been replaced.
  options_ = popup != nullptr ? &popup->Options() : nullptr;
  BuildChips(options_ != nullptr ? *options_ : TSpreadOptions{});
  SetSpreadMode(mode_, formula_, legCount_);
}

void CSpreadSetTip::SetSpreadMode(std::uint16_t mode, const std::wstring& formula, int legCount) {
  mode_ = mode;
  formula_ = formula;
  legCount_ = legCount;
  if (mode < 1 || mode > 10) return;
  // Type 0 is left out in modes 1 to 4, 9 and 10. With formula A-B and two legs, mode 3 shows
  // types 1 to 5; mode 6 shows 0 to 4, mode 9 shows 1 to 4.
  auto wanted = [&](int type) {
    if (mode <= 4) return type != 0 && (type != 5 || (formula == L"A-B" && legCount == 2));
    if (mode <= 8) return type != 5;
    if (mode == 9) return type != 0 && type != 5;
    return type == 1;
  };
  shown_.clear();
  shownConst_.clear();
  for (SpreadOptionChip& chip : chips_) {
    if (!wanted(chip.type)) continue;
    // Counts the chips placed so far, leaving no holes: the third starts at 27 * 2 + 1 = 55 and
    // ends at 80, two units before the fourth at 82.
    const float left = float(kChipPitch * int(shown_.size()) + 1);
    chip.rect[0] = left;
    chip.rect[2] = left + kChipWidth;
    shown_.push_back(&chip);
    shownConst_.push_back(&chip);
  }
  // hover_ is a position in shown_, not a chip type, so a shorter list can leave it past the end.
  if (hover_ >= int(shown_.size())) hover_ = -1;
  RedrawLater();
}

void CSpreadSetTip::SetStripSize(int width, int height) {
  width_ = width;
  height_ = height;
  SetSize(float(width), float(height));
}

void CSpreadSetTip::RedrawNow() {
  ++redraws_;
  Redraw();
}

void CSpreadSetTip::HideTip() {
  if (TipShown()) tip_->HideTip();
}

void CSpreadSetTip::OnDraw(void* renderTarget, char) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  painter.FillRect(MakeRectF(0, 0, float(width_), float(height_)), ThemeColors::Color(kSpreadTipStripBack));
  for (const SpreadOptionChip* chip : shown_) {
    const D2D_RECT_F r = MakeRectF(chip->rect[0], chip->rect[1], chip->rect[2], chip->rect[3]);
    painter.FillRect(r, ThemeColors::Color(chip->on ? kSpreadTipOnFill : kSpreadTipOffFill));
    painter.DrawText(chip->label, std::wcslen(chip->label), ThemeTextFormats::GetText13(), r, 0x01,
                     ThemeColors::Color(chip->on ? kSpreadTipOnText : kSpreadTipOffText), false);
  }
}

void CSpreadSetTip::OnMouseMove(unsigned short, int x, int y) {
  int hit = -1;
  for (int i = 0; i < int(shown_.size()); ++i) {
    const SpreadOptionChip* chip = shown_[std::size_t(i)];
    if (PtInRectF(MakeRectF(chip->rect[0], chip->rect[1], chip->rect[2], chip->rect[3]), x, y)) {
      hit = i;
      break;
    }
  }
  const bool changed = hit != hover_;
  hover_ = hit;
  if (hit >= 0) {
    const SpreadOptionChip* chip = shown_[std::size_t(hit)];
    if (chip->tip[0] != L'\0' && tip_ != nullptr) {
      const D2D_SIZE_F size = MeasureText(chip->tip, ThemeTextFormats::Get(6), 1024, 25);
      int formX = 0, formY = 0;
      float stripX = 0, stripY = 0;
      if (VLForm* owner = GetOwnerForm()) owner->GetPos(formX, formY);
      GetFormPos(stripX, stripY);
      // Adds up chip, form and strip offsets, then shifts left by the text width and 10. With a
      // chip from 1 to 26, the form at 100, the strip at 200 and a text 80 wide: 13.5 + 300 - 90 =
      // 223.5, cut to 223.
      const float tipX = (chip->rect[0] + chip->rect[2]) / 2 + float(formX) + stripX - size.width - 10;
      const float tipY = chip->rect[3] + float(formY) + stripY;
      tip_->ShowTip(chip->tip, int(tipX), int(tipY));
    }
  } else {
    HideTip();
  }
  if (changed) RedrawNow();
}

void CSpreadSetTip::OnMouseUp(unsigned short, int x, int y) {
  PriorityTypeCtrl* popup = SpreadOptionsPopup();
  if (popup == nullptr || options_ != &popup->Options()) return;
  TSpreadOptions& r = *options_;
  for (const SpreadOptionChip* chip : shown_) {
    if (!PtInRectF(MakeRectF(chip->rect[0], chip->rect[1], chip->rect[2], chip->rect[3]), x, y)) continue;
    const std::uint8_t next = chip->on ? 0 : 1;
    switch (chip->type) {
      // Switching on writes 1 here, and ApplyOptions may then put back the list item chosen
      // before, such as 2.
      case 0: r.AutoCancelMode = next; break;
      case 1: r.AutoCover = next; break;
      case 2: r.SplitOrder = next; break;
      case 3: r.LongTime = next; break;
      case 4: r.ValidTime = next; break;
      case 5: r.Fishing = next; break;
      default: break;
    }
  }
  popup->ApplyOptions(options_);
}

void CSpreadSetTip::OnMouseLeave() {
  hover_ = -1;
  RedrawNow();
  HideTip();
}

}  // namespace autoorder
