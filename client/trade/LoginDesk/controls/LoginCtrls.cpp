/*
 * Adapts the kit's check box, drop boxes, edits and tool tip to the login windows by overriding
 * their drawing and event hooks, and creates them ready styled. In a combo box, a click on the
 * drop button opens the list, and a chosen row comes back through OnRowChosen, which sets the
 * selection, closes the list and then tells Target. The selection's data is later looked up by the
 * text in the box, not by a stored index. Colours come from the shared palette and the tip's text
 * format from the shared font block, which has to be installed before anything is drawn with it.
 */
#include "LoginCtrls.h"

#include <algorithm>
#include <cwchar>

#include "LoginPainter.h"
#include "Palette.h"
#include "korvane/vorn/VCButton.h"

namespace logindesk {

namespace {

// DirectWrite's paragraph alignment for the toolkit's vertical one.
int ParagraphOf(VC_V_ALIGN align) { return align == VC_V_ALIGN_TOP ? 0 : align == VC_V_ALIGN_BOTTOM ? 1 : 2; }

// Without a parent the control stays unattached, and the factory's caller has to place it.
void AddTo(VLCtrl* parent, VLCtrl* ctrl) {
  if (parent != nullptr) parent->AddChild(ctrl);
}

}  // namespace

// ---- TCheck ----------------------------------------------------------------

void TCheck::MsgClick(unsigned short keys, int x, int y) {
  VCCheckBox::MsgClick(keys, x, y);
  // The base class handles the click first, so the owner is told after that. The message carries
  // the check box's address as an integer.
  if (Owner != nullptr) Owner->OnMessage(1329, reinterpret_cast<std::int64_t>(this), 0);
}

void TCheck::DrawBox(korvane::kit::TPainter& painter, const D2D_RECT_F& box, bool checked) {
  D3DCOLORVALUE frame{};
  GetFrameColor(frame, GetStatus());
  painter.DrawRect(box, frame, checked);
}

// ---- TDownBox and TComBox --------------------------------------------------

template <class Box>
DropBoxLook<Box>::DropBoxLook() {
  DropButton = new VCButton();
  DropButton->SetFrameWeight(0);
  this->AddChild(DropButton);
  // Named with its class because a virtual call from a constructor would not reach a derived
  // override; TComBox binds its own handlers in its own constructor.
  DropBoxLook::BindEvents();
}

template <class Box>
void DropBoxLook<Box>::BindEvents() {
  // The handlers are stored as members of VCCallback, so the object has to be passed as that base
  // too. Binding again only sets the same handlers, which lets TComBox repeat it.
  auto* self = static_cast<VCCallback*>(this);
  DropButton->SetOnClick(self, static_cast<VCOnMouse>(&DropBoxLook::OnDropClick));
  DropButton->SetOnDrawAfter(self, static_cast<VCOnDraw>(&DropBoxLook::OnDropDrawn));
}

template <class Box>
void DropBoxLook<Box>::OnDropClick(void*, unsigned short, int, int) {
  this->ShowDown();
}

template <class Box>
void DropBoxLook<Box>::OnDropDrawn(void*, void* renderTarget) {
  float w = 0, h = 0;
  DropButton->GetSize(w, h);
  TPainter painter(renderTarget);
  // An 11 by 6 triangle near the button's middle: in a 20 by 20 button it spans x 5 to 16 and y 5
  // to 11.
  const float x = (w - 10) / 2, y = h - 15;
  if (painter.MakeTriangle({x, y, x + 11, y + 6}, 2)) painter.FillPath(PaletteColor(4));
}

template <class Box>
void DropBoxLook<Box>::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  this->GetSize(w, h);
  const float fw = static_cast<float>(static_cast<int>(this->GetFrameWeight()));
  TPainter painter(renderTarget);
  // The triangle is sized from the height less frame and margin. With w = 200, h = 30 and fw = 1,
  // s is 26, the triangle 13 wide and about 8.7 high, tl = 6.5 + 170 = 176.5, and the text ends at
  // 175.5.
  const float s = static_cast<float>(static_cast<int>(h - 2 - 2 * fw));
  const float tw = s * 0.5f, th = s / 3;
  const float tl = (s - tw) * 0.5f + (w - h), tt = (s - th) * 0.5f + fw + 1;
  D3DCOLORVALUE back{};
  this->GetBackColor(back, VC_STATUS_NORMAL);
  painter.FillRect({0, 0, tl, h}, back);
  if (Style == 0) {
    D3DCOLORVALUE frame{};
    this->GetFrameColor(frame, this->GetStatus());
    // The stroke is centred on its path, so the half-pixel inset keeps a one-pixel frame inside
    // the control.
    painter.StrokeRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, frame, fw);
  } else if (Style == 1) {
    // This square reaches left of and under the triangle, so it has to be filled before the
    // triangle is drawn.
    painter.FillRect({w - h, 0, w, h}, this->GetBackColor());
    painter.DrawLine(0, h - 1, w, h - 1, PaletteColor(11), 1);
  }
  if (painter.MakeTriangle({tl, tt, tl + tw, tt + th}, 2)) {
    painter.FillPath(PaletteColor(4));
    painter.StrokePath(PaletteColor(4), 1);
  }
  std::wstring shown = this->Text;
  // An empty box shows its hint in the same colour as real text. The hint buffer starts zeroed, so
  // it reads as empty if nothing is written.
  if (shown.empty()) {
    wchar_t hint[101] = {};
    this->GetTipText(hint, 101);
    shown = hint;
  }
  D3DCOLORVALUE text{};
  this->GetTextColor(text, VC_STATUS_NORMAL);
  painter.DrawText(shown.c_str(), {4, 1, tl - 1, h - 1}, text, this->GetTxtFormat(), 0, 2);
}

// The template bodies live in this source file and the header declares these instances extern, so
// a look for another kit box needs its own line here.
template class DropBoxLook<korvane::kit::TDownBox>;
template class DropBoxLook<korvane::kit::TComBox>;

TComBox::TComBox() {
  List->VisibleRows = 3;
  List->HighlightSelected = true;
  TComBox::BindEvents();
}

void TComBox::BindEvents() {
  DropBoxLook::BindEvents();
  // Owner is cleared at every binding, and MsgSize binds again, so an Owner set from outside lasts
  // only until the next resize. Set Target to hear of a chosen row.
  Owner = nullptr;
  List->OnSelect = &TComBox::OnRowChosen;
  List->SelectOwner = this;
}

// The drop-down lists a text once: its row stands for the first item of
// that text (a row number is no item number once a text came twice).
void TComBox::OnRowChosen(void* owner, korvane::kit::TListCtrl* list, int row) {
  // The cast is unchecked: SelectOwner must hold the TComBox pointer that BindEvents stores.
  auto* box = static_cast<TComBox*>(owner);
  if (row < 0 || row >= static_cast<int>(list->Strings.size())) return;
  const std::wstring& text = list->Strings[static_cast<std::size_t>(row)];
  const std::vector<Item>& items = box->Items();
  // With items A, B, A, C the list shows A, B, C. Row 2 is C, and the search finds item 3; used
  // directly as an item number, 2 would select the second A.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (text == items[i].text) {
      box->SetCurSel(static_cast<int>(i));
      break;
    }
  box->HideDown(1);
  // Sent last, so the target finds the selection made and the list closed when it reacts.
  if (box->Target != nullptr) box->Target->OnMessage(1039, reinterpret_cast<std::int64_t>(box), 0);
}

std::uint64_t TComBox::GetSelData() const {
  // A result of 0 can also be an item's own data, so it does not prove that nothing is selected.
  auto found = ItemsByText().find(Text);
  return found != ItemsByText().end() ? found->second.data : 0;
}

void TComBox::GetSelExtra(wchar_t* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return;
  // Zeroing the whole buffer gives an empty string when no item matches and the terminator when
  // one does: with size 8 at most 7 characters are copied.
  std::fill(buffer, buffer + size, L'\0');
  auto found = ItemsByText().find(Text);
  if (found == ItemsByText().end()) return;
  const std::size_t n = std::min<std::size_t>(std::wcslen(found->second.text2), static_cast<std::size_t>(size - 1));
  std::copy(found->second.text2, found->second.text2 + n, buffer);
}

void TComBox::MsgSize(float w, float h) {
  GetTextColor(ListTextColor, VC_STATUS_NORMAL);
  DropBoxLook::MsgSize(w, h);
  List->SetTextColor(PaletteColor(3), VC_STATUS_DOWN);
  // The palette is read again at each resize, so the list takes the colours valid at that moment.
  // Its height is fixed at 80 whatever the box's height.
  List->Colors.White = PaletteColor(3);
  List->Colors.Line = PaletteColor(1);
  List->Colors.ScrollBar = PaletteColor(13);
  List->Colors.Accent = PaletteColor(23);
  List->SetSize(w, 80);
  TComBox::BindEvents();
}

// ---- TEdit, TFilterEdit and TNumberEdit -------------------------------------

template <class Edit>
EditLook<Edit>::EditLook() {
  this->Decoration = 0;
}

template <class Edit>
void EditLook<Edit>::MsgDraw(void* renderTarget) {
  // Set before the kit draws and at every draw, so a later change of the field's alignment moves
  // the hint as well.
  this->PromptVAlign = ParagraphOf(this->GetVAlign());
  Edit::MsgDraw(renderTarget);
  if (Style != 1) return;
  float w = 0, h = 0;
  this->GetSize(w, h);
  TPainter(renderTarget).DrawLine(0, h, w, h, PaletteColor(11), 1);
}

template class EditLook<korvane::kit::TEdit>;
template class EditLook<korvane::kit::TNumberEdit>;

bool TFilterEdit::Accepts(int mode, wchar_t c) {
  const bool digit = c >= L'0' && c <= L'9';
  if (mode == 1) return digit;
  if (mode != 0) return false;
  // The first test also lets Backspace, Tab and Enter through as control characters. The "*" at
  // 0x2A is the first one refused; "." and "_" are refused too.
  return c <= 0x29 || c == L'-' || digit || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

void TFilterEdit::MsgKeyChar(wchar_t& ch) {
  if (!Accepts(FilterMode, ch)) {
    // The character is passed by reference, so zeroing it shows the caller that it was dropped;
    // the edit never handles it.
    ch = 0;
    return;
  }
  TEdit::MsgKeyChar(ch);
}

TNumberEdit::TNumberEdit() {
  TypedRangeCheck = false;
  KeepNonEmpty = false;
}

// ---- TTipForm --------------------------------------------------------------

TTipForm::TTipForm(VLForm* owner) : korvane::kit::TTipForm(owner, false) {}

void TTipForm::ShowTip(const wchar_t* text, int x, int y, int width, int height) {
  TipText = text != nullptr ? text : L"";
  if (TipText.size() > 127) TipText.resize(127);
  TipWidth = width;
  TipHeight = height;
  VLCtrl::SetSize(static_cast<float>(width), static_cast<float>(height));
  // The form takes unsigned sizes, where a negative number would turn into a huge one, hence the
  // floor of 0. Size and position are set before ShowTop, so the form appears in place.
  Form->SetSize(static_cast<unsigned>(std::max(width, 0)), static_cast<unsigned>(std::max(height, 0)));
  Form->SetPos(x, y);
  Form->ShowTop(0, nullptr);
  Show();
  Redraw();
}

void TTipForm::OnDraw(void* renderTarget, char) {
  // Draws from the size and text that ShowTip stored, so ShowTip has to come first. The order
  // matters: the fill would cover the border and text.
  const float w = static_cast<float>(TipWidth), h = static_cast<float>(TipHeight);
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PaletteColor(23));
  painter.DrawRect({0, 0, w, h}, PaletteColor(1), false);
  painter.DrawText(TipText.c_str(), {0, 0, w, h}, PaletteColor(1), GetLoginIconFont()->Text13, 2, 2);
}

// ---- Factories -------------------------------------------------------------

TComBox* NewComBox(VLCtrl* parent, float fontSize) {
  auto* box = new TComBox();
  // Hides the kit's button, since DropBoxLook draws its own triangle.
  box->HideButton();
  box->SetVAlign(VC_V_ALIGN_CENTER);
  box->SetReadOnly(1);
  box->SetMultilineMode(0);
  box->SetFont(L"SimSun", fontSize, DWRITE_FONT_WEIGHT_NORMAL);
  box->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  box->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  AddTo(parent, box);
  return box;
}

TDownBox* NewDownBox(VLCtrl* parent) {
  auto* box = new TDownBox();
  box->HideButton();
  box->SetVAlign(VC_V_ALIGN_CENTER);
  box->SetReadOnly(1);
  box->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  box->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  box->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  // Frame and caret share palette entry 3 with the background, so neither stands out. Under Style
  // 0 the frame stays unseen until given another colour.
  box->SetFrameColor(PaletteColor(3), VC_STATUS_ALL);
  box->SetCaretColor(PaletteColor(3));
  AddTo(parent, box);
  return box;
}

TEdit* NewEdit(VLCtrl* parent, float width, float height, VC_V_ALIGN vAlign, unsigned maxLength, bool password) {
  auto* edit = new TEdit();
  edit->SetSize(width, height);
  edit->SetMultilineMode(0);
  // The frame has the background's colour; what marks the field is the line EditLook draws in
  // Style 1, the default.
  edit->SetFrameColor(PaletteColor(3), VC_STATUS_ALL);
  edit->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  edit->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  edit->SetTipTextColor(PaletteColor(4));
  edit->SetMaxLength(maxLength);
  edit->SetVAlign(vAlign);
  if (password) edit->SetPasswordChar(L'*');
  edit->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  AddTo(parent, edit);
  return edit;
}

TCheck* NewCheck(VLCtrl* parent, const wchar_t* text) {
  auto* check = new TCheck();
  check->BoxSize = 16;
  check->BoxBack = PaletteColor(3);
  check->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  check->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  // DrawBox takes its colour from here. One colour for all states makes the box look alike in each
  // until a caller sets them apart.
  check->SetFrameColor(PaletteColor(23), VC_STATUS_ALL);
  check->SetText(text);
  AddTo(parent, check);
  return check;
}

VCLabel* NewLabel(VLCtrl* parent, const wchar_t* text) {
  auto* label = new VCLabel();
  // No font or size is set for labels, so the caller chooses them.
  label->SetFrameColor(PaletteColor(0), VC_STATUS_ALL);
  label->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  label->SetText(text);
  AddTo(parent, label);
  return label;
}

}  // namespace logindesk
