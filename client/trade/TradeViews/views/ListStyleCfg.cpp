/*
 * Edits two list styles on private copies and shows the result in a small sample grid. The
 * constructor copies both styles from the display globals, and each accepted change to a height or
 * colour alters the copy chosen by tab_ and runs ApplyToPreview. Confirm alone writes the copies
 * back and restyles the views; cancel just hides the frame. The colour dialog answers later
 * through OnColourChosen, so the page remembers in colourForBack_ which kind of colour was asked
 * for. The page lives on the heap and deletes itself when the frame's close message arrives.
 */
#include "ListStyleCfg.h"

#include <cstdio>
#include <cwchar>

#include "DataView.h"
#include "DisplayLang.h"
#include "Edits.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "Lists.h"
#include "Painter.h"
#include "SpinEdits.h"
#include "ThemeControls.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCSimpleCtrls.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

namespace {

constexpr int kMinRowHeight = 20, kMaxRowHeight = 50;

// The page is drawn in the light colours under skin 1.
D3DCOLORVALUE StylePageColour(int id) { return ThemeColour(id, true); }

// The VC_STATUS_ALL colours go first and the VC_STATUS_NORMAL ones replace them for the resting
// state, so backAll is what remains for the other states. The frame takes the same colours as the
// back and so does not stand out.
void ColourButton(VCButton* button, int backAll, int backNormal, int text) {
  button->SetBackColor(StylePageColour(backAll), VC_STATUS_ALL);
  button->SetBackColor(StylePageColour(backNormal), VC_STATUS_NORMAL);
  button->SetFrameColor(StylePageColour(backAll), VC_STATUS_ALL);
  button->SetFrameColor(StylePageColour(backNormal), VC_STATUS_NORMAL);
  button->SetTextColor(StylePageColour(text), VC_STATUS_ALL);
}

// Packs red, green and blue into 0xRRGGBB and drops alpha. Adding 0.5 rounds to the nearest step:
// 0.5 becomes 127.5, then 128, or 0x80. Components are expected within 0 to 1, since the mask
// keeps only the low eight bits.
std::uint32_t ToRgb(const Rgba& c) {
  auto part = [](float v) { return std::uint32_t(v * 255.0f + 0.5f) & 255u; };
  return (part(c.r) << 16) | (part(c.g) << 8) | part(c.b);
}

// The reverse of ToRgb, with alpha fixed at 1, so a colour picked in the dialog is always opaque
// whatever the old one was.
Rgba FromRgb(std::uint32_t rgb) {
  return Rgba{float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, 1.0f};
}

}  // namespace

IListStylePage* MakeListStylePage() { return new TListStyleCfg(); }

TListStyleCfg::TListStyleCfg() {
  // Made while the factory's frame is the data view's open pop-up: the
  // page's buttons end that frame.
  frame_ = static_cast<korvane::IBaseFrm*>(GetDataView().popup);
  SetBackColor(StylePageColour(0));
  tabFont_ = std::make_unique<platform::gfx::TextFormat>(L"SimSun", DWRITE_FONT_WEIGHT_NORMAL,
                                                         platform::gfx::FontStyle::Normal,
                                                         platform::gfx::FontStretch::Normal, 12.0f, L"en-us");
  preview_ = new TGridCtrl(true);
  AddChild(preview_);
  CreateControls();
  preview_->RowHeight = 30;
  preview_->Style.line = StylePageColour(21);
  preview_->ColCount = 5;
  preview_->SetRowCount(12);
  preview_->FixedRows = 1;
  preview_->FixedCols = 0;
  preview_->NotifyUser = this;
  preview_->NotifyCallback = &TListStyleCfg::OnGridNotify;
  const DisplayGlobals& g = GetDisplayGlobals();
  // The copies must be filled before ResetControls and ApplyToPreview, which both read styles_.
  // They in turn need the controls and the preview grid made above.
  styles_[0] = g.listStyle[0];
  styles_[1] = g.listStyle[1];
  ResetControls();
  ApplyToPreview();
}

TListStyleCfg::~TListStyleCfg() = default;

void TListStyleCfg::CreateControls() {
  const TDisplayLang& lang = GetDisplayLang();
  defaults_ = CreateThemeButton(this, lang.SelfDefineText(373).c_str(), true);
  slotLabel_ = CreateThemeLabel(this, lang.SelfDefineText(366).c_str(), 11);
  slot_ = CreateThemeDownBox(this, 11);
  backButton_ = CreateThemeButton(this, lang.SelfDefineText(364).c_str(), true);
  textButton_ = CreateThemeButton(this, lang.SelfDefineText(365).c_str(), true);
  heightLabel_ = CreateThemeLabel(this, lang.SelfDefineText(371).c_str(), 11);
  rowHeight_ = CreateThemeSpinEdit(this);
  confirm_ = CreateThemeButton(this, lang.SelfDefineText(119).c_str(), true);
  cancel_ = CreateThemeButton(this, lang.SelfDefineText(120).c_str(), true);
  for (VCButton* button : {defaults_, backButton_, textButton_}) ColourButton(button, 16, 17, 30);
  for (VCButton* button : {confirm_, cancel_}) ColourButton(button, 24, 23, 3);
  for (VCLabel* label : {slotLabel_, heightLabel_}) {
    label->SetBackColor(StylePageColour(0), VC_STATUS_ALL);
    label->SetTextColor(StylePageColour(30), VC_STATUS_ALL);
  }
  slot_->SetTextColor(StylePageColour(30), VC_STATUS_ALL);
  rowHeight_->Edit->SetTextColor(StylePageColour(30), VC_STATUS_ALL);
  // Two digits; the page takes 20 to 50 of what is typed (a typed range
  // would refuse the first digit of every value).
  rowHeight_->Edit->SetMaxLength(2);
  rowHeight_->Owner = this;
  rowHeight_->OnStep = &TListStyleCfg::OnRowHeightStep;
  // The member function pointers are cast to the library's callback types and called on the
  // VCCallback base, so the handlers must keep exactly the signatures those types declare.
  rowHeight_->Edit->SetOnKillFocus(static_cast<VCCallback*>(this),
                                   static_cast<VCOnNotify>(&TListStyleCfg::OnRowHeightKillFocus));
  for (VCButton* button : {defaults_, backButton_, textButton_, confirm_, cancel_})
    button->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TListStyleCfg::OnButtonClick));
  for (int i = 0; i < 2; ++i) {
    tabTexts_[i] = lang.SelfDefineText(474 + i);
    if (tabTexts_[i].size() > 100) tabTexts_[i].resize(100);
  }
}

void TListStyleCfg::SetSize(float width, float height) { VCBaseCtrl::SetSize(width, height); }

void TListStyleCfg::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  // The frame lets go of the page before the page is destroyed. No member may be touched after the
  // delete, and the page must have come from new, as MakeListStylePage does.
  if (frame_ != nullptr) frame_->RemoveClient();
  delete this;
}

void TListStyleCfg::GetStyles(ListStyle out[2]) {
  out[0] = styles_[0];
  out[1] = styles_[1];
}

// ---- Controls and preview ----------------------------------------------------------------

void TListStyleCfg::ResetControls() {
  // Back to the first tab before anything is read, since the height and the colour set below come
  // from styles_[tab_].
  tab_ = 0;
  const TDisplayLang& lang = GetDisplayLang();
  // Emptied first because the defaults button runs this again, which would otherwise add the same
  // entries twice.
  slot_->Clear();
  for (int n : {367, 368, 369}) slot_->AddItem(lang.SelfDefineText(n).c_str(), 0, L"");
  const int set = styles_[tab_].colourSet;
  // A stored set outside 0 to 2 has no entry in the box and falls back to the first.
  slot_->SetCurSel(set >= 0 && set < 3 ? set : 0);
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", styles_[tab_].rowHeight);
  rowHeight_->SetText(text);
}

void TListStyleCfg::UpdateTextFormat() {
  const ListStyle& style = styles_[tab_];
  // The format is rebuilt only when the font size differs, so colour changes keep the existing one
  // and the cell fonts that point to it.
  if (format_ != nullptr && format_->GetFontSize() == style.fontSize) return;
  // The length is capped at 32 characters, so a name that fills its array without a terminator is
  // still read within bounds.
  const std::wstring family(style.familyName, wcsnlen(style.familyName, 32));
  format_ = std::make_unique<platform::gfx::TextFormat>(family, DWRITE_FONT_WEIGHT(style.fontWeight),
                                                        platform::gfx::FontStyle::Normal,
                                                        platform::gfx::FontStretch::Normal, style.fontSize, L"en-us");
  // Stored cells point at the format just replaced.
  preview_->ResetCellFonts();
}

void TListStyleCfg::ApplyToPreview() {
  const ListStyle& style = styles_[tab_];
  preview_->Style.back = RgbaColour(style.back[2]);
  preview_->Style.selection = RgbaColour(style.back[3]);
  preview_->Style.spare = RgbaColour(style.text[3]);
  preview_->RowHeight = style.rowHeight;
  // Old cells carry the previous colours and font pointer, so they go before the format is
  // renewed. The header and the visible rows are then filled again from the current style.
  preview_->Cells.clear();
  UpdateTextFormat();
  FillPreviewHeader();
  FillPreviewRows();
}

void TListStyleCfg::FillPreviewHeader() {
  const ListStyle& style = styles_[tab_];
  const std::wstring stem = GetDisplayLang().SelfDefineText(363);
  for (int c = 0; c < preview_->ColCount; ++c) {
    TGridHeaderData cell;
    cell.row = 0;
    cell.column = c;
    cell.kind = kCellHeader;
    cell.flags = 337;
    cell.alignment = 5;
    cell.font = format_.get();
    cell.textColour = RgbaColour(style.text[1]);
    cell.backColour = RgbaColour(style.back[1]);
    // Columns are numbered from 1, so the five headers read as the stem followed by 1 to 5.
    std::swprintf(cell.text, 260, L"%ls%d", stem.c_str(), c + 1);
    preview_->SetCell(cell);
  }
}

void TListStyleCfg::FillPreviewRows() {
  const ListStyle& style = styles_[tab_];
  TGridRange range;
  preview_->GetVisibleRange(range, false);
  // Row 0 is the fixed header, filled separately, so data rows start at 1 even when the visible
  // range includes 0. The last row of the range is included.
  for (int r = std::max(range.first, 1); r <= range.last; ++r) {
    for (int c = 0; c < preview_->ColCount; ++c) {
      TGridCellData cell;
      cell.row = r;
      cell.column = c;
      cell.kind = kCellText;
      cell.flags = 465;
      cell.alignment = kAlignCentre;
      cell.indent = 10;
      cell.font = format_.get();
      cell.textColour = RgbaColour(style.text[2]);
      cell.backColour = RgbaColour(style.back[2]);
      // Odd rows get a half-transparent back, which gives the sample its alternating stripes.
      if (r % 2 == 1) cell.backColour.a = 0.5f;
      // Sample text made from column and row: column index 1 in grid row 3 gives 2, 00 and 2,
      // shown as 2002.
      std::swprintf(cell.text, 260, L"%d00%d", c + 1, r - 1);
      preview_->SetCell(cell);
    }
  }
  preview_->RedrawLater();
}

void TListStyleCfg::OnGridNotify(void* user, std::int32_t code, std::int64_t, std::int32_t, std::int32_t) {
  // Only visible rows are ever filled, so scrolling has to fill the ones that come into view.
  if (user != nullptr && code == kGridScrolled) static_cast<TListStyleCfg*>(user)->FillPreviewRows();
}

// ---- Input -----------------------------------------------------------------------------

int TListStyleCfg::Slot() const { return slot_->CurSel >= 0 && slot_->CurSel < 3 ? slot_->CurSel : 0; }

// Switching tabs discards nothing, as each tab's edits stay in its own entry of styles_. The slot
// box keeps its choice, which then applies to the newly chosen style.
void TListStyleCfg::SelectTab(int tab) {
  if (tab < 0 || tab > 1 || tab == tab_) return;
  tab_ = tab;
  ApplyToPreview();
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", styles_[tab_].rowHeight);
  rowHeight_->SetText(text);
  Redraw();
}

void TListStyleCfg::OnRowHeightChanged() {
  const int value = rowHeight_->GetInt();
  // Values outside 20 to 50 are ignored rather than clamped, so a half-typed number such as 3 on
  // the way to 35 does not disturb the style.
  if (value < kMinRowHeight || value > kMaxRowHeight) return;
  ListStyle& style = styles_[tab_];
  if (style.rowHeight == value) return;
  style.rowHeight = value;
  // The font size follows the row height, leaving 12 for spacing: 20 gives 8, 30 gives 18 and 50
  // gives 38.
  style.fontSize = float(value - 12);
  ApplyToPreview();
}

void TListStyleCfg::OnRowHeightStep(void* owner, korvane::kit::TSpinEdit*, int, int) {
  if (owner != nullptr) static_cast<TListStyleCfg*>(owner)->OnRowHeightChanged();
}

void TListStyleCfg::OnRowHeightKillFocus(void*) {
  // The text is rewritten from the style, so a refused entry such as 60 does not stay in the box
  // once the focus leaves; the last accepted height returns.
  wchar_t text[16];
  std::swprintf(text, 16, L"%d", styles_[tab_].rowHeight);
  rowHeight_->SetText(text);
}

void TListStyleCfg::SetChosenColour(bool back, std::uint32_t rgb) {
  Rgba* colours = back ? styles_[tab_].back : styles_[tab_].text;
  const int slot = Slot();
  const Rgba colour = FromRgb(rgb);
  // Slot 0 sets all four colours at once. Slot 1 is the header and slot 2 the rows. Index 3, used
  // for the selection back and the grid's spare colour, has no slot of its own and changes only
  // through slot 0.
  if (slot == 0) {
    for (int k = 0; k < 4; ++k) colours[k] = colour;
  } else {
    colours[slot] = colour;
  }
  ApplyToPreview();
}

void TListStyleCfg::OnColourChosen(void* owner, korvane::IChooseColor* dialog) {
  auto* page = static_cast<TListStyleCfg*>(owner);
  // The tab and slot are read when the colour arrives; only the choice between back and text was
  // stored when the dialog was opened.
  if (page != nullptr && dialog != nullptr) page->SetChosenColour(page->colourForBack_, dialog->GetColour());
}

void TListStyleCfg::OnButtonClick(void* sender, unsigned short, int, int) {
  if (sender == defaults_) PressButton(kDefaults);
  else if (sender == backButton_) PressButton(kBackColour);
  else if (sender == textButton_) PressButton(kTextColour);
  else if (sender == confirm_) PressButton(kConfirm);
  else if (sender == cancel_) PressButton(kCancel);
}

void TListStyleCfg::PressButton(int button) {
  switch (button) {
    case kDefaults:
      // Only the page's copies are reset here. The lists in use keep their styles until confirm is
      // pressed.
      InitListStyleDefaults(&styles_[0], true);
      InitListStyleDefaults(&styles_[1], false);
      ResetControls();
      ApplyToPreview();
      Redraw();
      return;
    case kBackColour:
    case kTextColour: {
      korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
      korvane::IChooseColor* dialog = panels != nullptr ? panels->CreateChooseColor(GetOwnerForm()) : nullptr;
      if (dialog == nullptr) {
        LogLine("list styles: FuncPanels gives no colour dialog");
        return;
      }
      colourForBack_ = button == kBackColour;
      const Rgba* colours = colourForBack_ ? styles_[tab_].back : styles_[tab_].text;
      dialog->SetReceiver(this, &TListStyleCfg::OnColourChosen);
      // The dialog opens on the colour now in use. For slot 0 that is entry 0, even if the other
      // three differ from it.
      dialog->SetColour(ToRgb(colours[Slot()]));
      dialog->Show();
      return;
    }
    case kConfirm: {
      DisplayGlobals& g = GetDisplayGlobals();
      // The globals are updated before RestyleViews is called, so a view that reads them while
      // restyling finds the new styles.
      g.listStyle[0] = styles_[0];
      g.listStyle[1] = styles_[1];
      confirmed_ = true;
      GetDataView().RestyleViews();
      if (frame_ != nullptr) frame_->Hide();
      return;
    }
    case kCancel:
      // Nothing needs undoing, because the edits never left styles_.
      if (frame_ != nullptr) frame_->Hide();
      return;
    default:
      return;
  }
}

void TListStyleCfg::MsgMouseUp(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgMouseUp(keys, x, y);
  for (int i = 0; i < 2; ++i) {
    const D2D_RECT_F& r = tabs_[i];
    // A click outside both tab rectangles does nothing, and one on the current tab is dropped by
    // SelectTab.
    if (float(x) >= r.left && float(x) <= r.right && float(y) >= r.top && float(y) <= r.bottom) SelectTab(i);
  }
}

// ---- Layout and drawing ------------------------------------------------------------------

void TListStyleCfg::MsgSize(float, float) {
  // The layout is fixed and ignores the size passed in. Whole-number division gives each of the
  // five columns 67, or 335 in total, leaving 2 of the 337 uncovered.
  preview_->SetPos(4, 26);
  preview_->SetSize(337, 262);
  for (int c = 0; c < preview_->ColCount; ++c) preview_->SetColumnWidth(c, 337 / preview_->ColCount);
  struct Place {
    VCBaseCtrl* ctrl;  // sized as a control, so that it lays out its parts
    float x, y, w, h;
  };
  const Place places[] = {
      {defaults_, 349, 6, 110, 19},   {slotLabel_, 349, 35, 54, 21},   {slot_, 409, 35, 49, 21},
      {backButton_, 349, 61, 55, 21}, {textButton_, 406, 61, 53, 21},  {heightLabel_, 349, 92, 59, 21},
      {rowHeight_, 409, 92, 49, 21},  {confirm_, 367, 225, 73, 19},    {cancel_, 367, 253, 73, 19},
  };
  for (const Place& p : places) {
    p.ctrl->SetPos(p.x, p.y);
    p.ctrl->SetSize(p.w, p.h);
  }
  // The grid's size decides which rows are visible, so the rows are filled again once it is set;
  // the constructor's fill ran before this layout.
  FillPreviewRows();
}

void TListStyleCfg::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, StylePageColour(0));
  // Each separator is two touching lines in different colours. The half offsets put a line of
  // width 1 on pixel centres, so it stays sharp: y 30 is drawn at 30.5 and 31.5.
  for (float y : {30.0f, 88.0f, 119.0f}) {
    painter.DrawLine(350, y + 0.5f, 459, y + 0.5f, StylePageColour(7), 1);
    painter.DrawLine(350, y + 1.5f, 459, y + 1.5f, StylePageColour(3), 1);
  }
  for (int i = 0; i < 2; ++i) {
    if (i == tab_) painter.FillRect(tabs_[i], StylePageColour(16));
    painter.DrawText(tabTexts_[i].c_str(), tabs_[i], StylePageColour(i == tab_ ? 30 : 6), tabFont_.get(), 2, 2);
  }
}

}  // namespace tradeviews
