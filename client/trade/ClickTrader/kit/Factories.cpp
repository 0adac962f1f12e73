/*
 * Builds the labels, boxes, edits, buttons and grids of the panels and pages, and colours some of
 * them again later. A factory allocates its control, sets font, colours and limits, and hands it
 * to Add, which attaches it to the parent. Colours are looked up through Theme and PageTheme while
 * the call runs, so the theme has to be loaded before the first control is made. Where a control
 * has different colours by state, the VC_STATUS_ALL call comes first and the exceptions follow; in
 * the other order the general colour would overwrite them.
 */
#include "Factories.h"

#include "Globals.h"
#include "Theme.h"
#include "korvane/MainShellApi.h"

namespace clicktrader {
namespace {

using namespace korvane::kit;

// Works on its own copy of the colour, so the skin's entry keeps its alpha.
D3DCOLORVALUE WithAlpha(D3DCOLORVALUE c, float a) {
  c.a = a;
  return c;
}

// Hands back the pointer in its own type, so a factory can attach and return in one statement.
// With a null parent the control is left unattached and the caller has to keep it.
template <class T>
T* Add(VLCtrl* parent, T* ctrl) {
  if (parent != nullptr) parent->AddChild(ctrl);
  return ctrl;
}

}  // namespace

KitColors SkinKitColors() {
  KitColors c;
  c.White = Theme(WhiteColor);
  c.Accent = Theme(AccentColor);
  c.Line = Theme(LineColor);
  c.ScrollBar = Theme(ScrollBarColor);
  c.Text = Theme(TextColor);
  c.BaseBack = Theme(BaseBack);
  c.Frame = Theme(FrameColor);
  c.Grey = Theme(GreyColor);
  c.ActionButton = Theme(ActionButtonColor);
  c.ActionButtonHover = Theme(ActionButtonHoverColor);
  // Skin 2 frames its check marks in the page text colour, which LoadThemeColors must have set by
  // now. Without a main shell the skin is unknown and the accent colour is used.
  c.CheckFrame = GetMouseGlobals().mainShell != nullptr && GetMouseGlobals().mainShell->GetSkinId() == 2
                     ? PageTheme(PageText)
                     : Theme(AccentColor);
  return c;
}

// The weight is cast straight to the DirectWrite enumeration, so callers pass its numbers: 400 is
// normal, 700 is bold.
TLabel* NewLabel(VLCtrl* parent, const wchar_t* text, int size, int weight) {
  auto* label = new TLabel();
  label->SetFont(L"SimSun", static_cast<float>(size), static_cast<DWRITE_FONT_WEIGHT>(weight));
  label->SetFrameColor(Theme(EditBack), VC_STATUS_ALL);
  label->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  label->SetText(text);
  return Add(parent, label);
}

TCheck* NewCheck(VLCtrl* parent, const wchar_t* text) {
  auto* check = new TCheck();
  check->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  check->BoxSize = 16;
  check->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  check->BoxBack = Theme(WhiteColor);
  check->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  // The set is built anew for this control, so a later skin change reaches it only when Colors is
  // assigned again.
  check->Colors = SkinKitColors();
  check->SetText(text);
  check->Owner = nullptr;
  return Add(parent, check);
}

TRadio* NewRadio(VLCtrl* parent, const wchar_t* text) {
  auto* radio = new TRadio();
  radio->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  // The radio joins its parent before it has text or colours, so the parent already holds it while
  // the rest is set.
  Add(parent, radio);
  radio->SetText(text);
  radio->BoxBack = Theme(WhiteColor);
  radio->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  radio->SetFrameColor(Theme(TextColor), VC_STATUS_ALL);
  radio->BoxSize = 13;
  radio->Colors = SkinKitColors();
  return radio;
}

// Runs both when a box is made (through AddComBox) and after a skin change, so a new box and a
// re-coloured one look the same. A null box is ignored.
void ApplyComBoxColors(TComBox* box) {
  if (box == nullptr) return;
  box->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  box->SetTextColor(Theme(DisabledTextColor), VC_STATUS_DISABLE);
  box->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  box->SetCaretColor(Theme(WhiteColor));
  box->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  // Normal and disabled boxes get the quiet frame; the accent frame set just above stays for the
  // remaining states, such as hover.
  box->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  box->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  box->SetBtnForeColor(Theme(TextColor), VC_STATUS_ALL);
  box->SetBtnForeColor(Theme(FrameColor), VC_STATUS_DISABLE);
  box->ListTextColor = Theme(TextColor);
  // The drop list is reached through the box, so a derived box must have its List in place before
  // it comes here.
  box->List->Colors = SkinKitColors();
}

// The box must not be null: it is used here before ApplyComBoxColors makes its own null test.
// Font, inset and colours set by a derived box's constructor are replaced by these.
TComBox* AddComBox(VLCtrl* parent, TComBox* box) {
  box->SetReadOnly(1);
  box->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  box->SetVAlign(VC_V_ALIGN_CENTER);
  box->SetTextInset(5);
  box->ArrowInset = 5;
  box->TextAlign = 0;
  ApplyComBoxColors(box);
  return Add(parent, box);
}

TComBox* NewComBox(VLCtrl* parent) { return AddComBox(parent, new TComBox()); }

TDownBox* NewDownBox(VLCtrl* parent, const wchar_t* text, float size) {
  auto* box = new TDownBox();
  box->SetReadOnly(1);
  box->SetFont(L"SimSun", size, DWRITE_FONT_WEIGHT_NORMAL);
  box->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  box->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  box->SetFrameColor(Theme(WhiteColor), VC_STATUS_ALL);
  box->SetCaretColor(Theme(WhiteColor));
  box->SetBtnBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  box->SetBtnForeColor(Theme(TextColor), VC_STATUS_ALL);
  box->Text = text != nullptr ? text : L"";
  // Text is written as a plain field, so the repaint is asked for explicitly.
  box->RedrawLater();
  return Add(parent, box);
}

// Differs from NewButton in that the caller chooses the font size and the frame weight is left as
// the control has it.
VCButton* NewTextButton(VLCtrl* parent, const wchar_t* text, float size) {
  auto* button = new VCButton();
  button->SetFont(L"SimSun", size, DWRITE_FONT_WEIGHT_NORMAL);
  Add(parent, button);
  button->SetText(text);
  button->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  button->SetBackColor(Theme(FrameColor), VC_STATUS_ALL);
  // Grey is the resting look only; the other states keep the frame colour as their background.
  button->SetBackColor(Theme(GreyColor), VC_STATUS_NORMAL);
  button->SetFrameColor(Theme(FrameColor), VC_STATUS_ALL);
  return button;
}

VCGridCtrl* NewGrid(VLCtrl* parent) {
  auto* grid = new VCGridCtrl();
  grid->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  Add(parent, grid);
  grid->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  grid->SetHeadBackColor(Theme(WhiteColor));
  grid->SetLineColor(Theme(LineColor));
  grid->SetSelTextColor(Theme(WhiteColor));
  grid->SetFrameColor(Theme(LineColor), VC_STATUS_ALL);
  grid->SetColDragMode(VC_COLUMN_DRAG_NONE);
  grid->SetRowHeight(25);
  grid->HideLine(0);
  grid->HideLine(1);
  grid->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  grid->SetHeadTextColor(Theme(TextColor));
  grid->SetForeColor(Theme(TextColor), VC_STATUS_ALL);
  // At alpha 0.4 the accent only tints the selected row, so what is drawn beneath it still shows
  // through.
  grid->SetSelBackColor(WithAlpha(Theme(AccentColor), 0.4f));
  return grid;
}

// An edit for whole numbers from 0 to 9999 in steps of 1, empty at first. The limits are public
// fields, so a caller can change them on the returned control.
TNumberEdit* NewNumberEdit(VLCtrl* parent) {
  auto* edit = new TNumberEdit();
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->MaxValue = 9999;
  edit->MinValue = 0;
  edit->Step = 1;
  edit->RangeCheck = 1;
  edit->AllowMinus = false;
  edit->AllowDecimal = false;
  edit->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  edit->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  // Only the normal and disabled frames are set; in other states the frame stays as the control's
  // own default.
  edit->SetFrameColor(Theme(LineColor), VC_STATUS_NORMAL);
  edit->SetSelTextColor(Theme(WhiteColor));
  edit->SetCaretColor(Theme(TextColor));
  edit->SetTextColor(Theme(DisabledTextColor), VC_STATUS_DISABLE);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  // Fourteen characters is far more than 9999 needs, so the bound on the value comes from the
  // range fields and not from the length.
  edit->SetMaxLength(14);
  edit->SetText(L"");
  return Add(parent, edit);
}

TEdit* NewEdit(VLCtrl* parent) {
  auto* edit = new TEdit();
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_BOLD);
  edit->SetBackColor(Theme(EditBack), VC_STATUS_ALL);
  edit->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  edit->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  edit->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  edit->LineColor = Theme(LineColor);
  edit->MarkColor = Theme(TextColor);
  return Add(parent, edit);
}

// All three colours come from the caller and not from the skin, so after a skin change the caller
// has to supply them again.
TOrderButton* NewOrderButton(VLCtrl* parent, const D3DCOLORVALUE& back, const D3DCOLORVALUE& hoverBack,
                             const D3DCOLORVALUE& caption) {
  auto* button = new TOrderButton();
  button->SetBgColor(back);
  button->HoverBack = hoverBack;
  button->CaptionColor = caption;
  return Add(parent, button);
}

VCButton* NewButton(VLCtrl* parent, const wchar_t* text) {
  auto* button = new VCButton();
  button->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  button->SetBackColor(Theme(FrameColor), VC_STATUS_ALL);
  button->SetBackColor(Theme(GreyColor), VC_STATUS_NORMAL);
  button->SetFrameColor(Theme(FrameColor), VC_STATUS_ALL);
  button->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  // A weight of 0 leaves the button without a visible frame, although a frame colour is set.
  button->SetFrameWeight(0);
  button->SetText(text);
  return Add(parent, button);
}

// Unlike NewNumberEdit it starts at "1", accepts four characters, just enough for 9999, and leaves
// AllowMinus and AllowDecimal at the class's defaults.
TNumberEdit* NewSettingNumberEdit(VLCtrl* parent) {
  auto* edit = new TNumberEdit();
  edit->MinValue = 0;
  edit->MaxValue = 9999;
  edit->Step = 1;
  edit->RangeCheck = 1;
  edit->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetBackColor(Theme(EditBack), VC_STATUS_ALL);
  edit->SetFrameColor(Theme(LineColor), VC_STATUS_ALL);
  edit->SetFrameColor(Theme(AccentColor), VC_STATUS_HOVER);
  edit->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  edit->SetMaxLength(4);
  edit->SetText(L"1");
  return Add(parent, edit);
}

// Has the same state colours as NewEdit, but takes its font size from the caller and leaves
// LineColor and MarkColor alone.
TEdit* NewPriceEdit(VLCtrl* parent, float size) {
  auto* edit = new TEdit();
  edit->SetFont(L"SimSun", size, DWRITE_FONT_WEIGHT_BOLD);
  edit->SetBackColor(Theme(EditBack), VC_STATUS_ALL);
  edit->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  edit->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  edit->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  edit->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  return Add(parent, edit);
}

VCLabel* NewSettingLabel(VLCtrl* parent, const wchar_t* text) {
  auto* label = new VCLabel();
  label->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  label->SetFrameColor(Theme(EditBack), VC_STATUS_ALL);
  label->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  label->SetText(text);
  return Add(parent, label);
}

// Disabled text takes the shade of the normal background. It stays readable because a disabled
// button has the other background: in skin 2 that is 0x3C3C4A text on 0x6C6C6C.
void ApplyPlainButtonColors(VCButton* button) {
  if (button == nullptr) return;
  button->SetBackColor(PageTheme(PlainButtonBack), VC_STATUS_ALL);
  button->SetBackColor(PageTheme(PlainButtonNormalBack), VC_STATUS_NORMAL);
  button->SetFrameColor(PageTheme(PlainButtonBack), VC_STATUS_ALL);
  button->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  button->SetTextColor(PageTheme(PlainButtonNormalBack), VC_STATUS_DISABLE);
}

// The background goes to the spin control and to both of its inner parts, so they read as one box;
// the frame belongs to the outer control alone.
void ApplySpinColors(TSpinEdit* spin) {
  if (spin == nullptr) return;
  spin->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  spin->Edit->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  spin->Buttons->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  spin->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  spin->SetFrameColor(PageTheme(PageEditFrameHover), VC_STATUS_HOVER);
  spin->Edit->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  spin->Edit->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
}

void ApplyFractColors(TFractEdit* fract) {
  if (fract == nullptr) return;
  for (TNumberEdit* part : {fract->IntPart, fract->NumPart}) {
    part->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
    // The inner edits get frames in the background colour, which hides them, so only the outer
    // frame set below is seen around the whole fraction.
    part->SetFrameColor(PageTheme(PageBack), VC_STATUS_ALL);
    part->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
    part->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  }
  fract->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  fract->FrameColor = PageTheme(PageEditFrame);
  fract->FrameHoverColor = PageTheme(PageEditFrameHover);
  fract->LabelColor = PageTheme(PageText);
  fract->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
}

}  // namespace clicktrader
