/*
 * Runs a search field whose entry, clear button and history popup all lead to OnEditKey with code
 * 13, which records the text, calls the owner's callback and closes the popup. The entry is a
 * child of the box, while the history list sits in a separate form that the box creates, places
 * under itself on focus and deletes at the end. Owner and OnSearch are set from outside; without
 * Owner a search request just repaints.
 */
#include "SearchBox.h"

#include <algorithm>

#include "DisplayLang.h"
#include "Edits.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Lists.h"
#include "Painter.h"
#include "korvane/MainShellApi.h"

namespace tradeviews {

using korvane::kit::TEdit;
using korvane::kit::TListCtrl;

namespace {
constexpr std::uint16_t kSearchGlyph = 0xE60B;
constexpr std::uint16_t kClearGlyph = 0xE649;
}  // namespace

TSearchBox::TSearchBox() {
  frameColour_ = ThemeColour(20, false);
  backColour_ = ThemeColour(0, false);
  edit_ = NewTvEdit(false);
  edit_->Decoration = 0;
  edit_->SetVAlign(VC_V_ALIGN_CENTER);
  edit_->SetFont(L"SimSun", 11, DWRITE_FONT_WEIGHT_NORMAL);
  // The entry's own frame takes the background colour and so disappears; MsgDraw paints the
  // visible frame around the whole box.
  edit_->SetFrameColor(backColour_, VC_STATUS_ALL);
  edit_->SetBackColor(backColour_, VC_STATUS_ALL);
  edit_->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  edit_->SetCaretColor(ThemeColour(6, false));
  edit_->Prompt = GetDisplayLang().SelfDefineText(50);
  edit_->SetMaxLength(25);
  edit_->Owner = this;
  edit_->OnNotify = &TSearchBox::EditChanged;
  AddChild(edit_);

  list_ = NewTvListCtrl(keepLight_ != 0);
  list_->SetUseFocus(0);
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  popup_ = new VLForm(shell != nullptr ? shell->GetMainForm() : nullptr);
  popup_->AddInline(list_);
  popup_->Hide();

  iconFormat_ = GetIconFont().formats[4];
  // The handlers need the VCCallback part of this object, whose address can differ from the box's
  // own under multiple inheritance.
  auto* self = static_cast<VCCallback*>(this);
  edit_->SetOnSetFocus(self, static_cast<VCOnNotify>(&TSearchBox::OnEditFocus));
  edit_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSearchBox::OnEditKillFocus));
}

TSearchBox::~TSearchBox() {
  popup_->Hide();
  delete popup_;  // with the history list
}

void TSearchBox::MsgSize(float w, float h) {
  iconRect_ = {0, 1, h, h};
  // With w = 200 and h = 24 the clear area runs from x = 173 to 197, and the entry starts at 24
  // and is 152 wide.
  clearRect_ = {w - 3 - h, 1, w - 3, h};
  edit_->SetPos(h, 1);
  edit_->SetSize(w - 2 * h, h - 2);
  list_->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  list_->Colors.Accent = ThemeColour(9, false);
  list_->OnSelect = &TSearchBox::HistoryPicked;
  list_->SelectOwner = this;
  list_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  list_->SetSize(w, 80);
  // Casting a negative float to unsigned is undefined, hence the clamp first.
  popup_->SetSize(static_cast<unsigned>(std::max(w, 0.0f)), 80);
}

void TSearchBox::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({1, 1, w, h}, backColour_);
  painter.DrawRect({1, 1, w, h}, frameColour_, false);
  if (!GetIconFont().fontFile) return;
  painter.DrawGlyph(kSearchGlyph, {1, 1, h - 1, h}, frameColour_, iconFormat_);
  wchar_t text[26] = {};
  edit_->GetText(text, 26);
  if (text[0] != L'\0') painter.DrawGlyph(kClearGlyph, clearRect_, frameColour_, iconFormat_);
}

void TSearchBox::EditChanged(void* owner, TEdit*, int code) { static_cast<TSearchBox*>(owner)->OnEditKey(code); }

void TSearchBox::OnEditKey(int key) {
  if (key == 13 && Owner != nullptr) {
    wchar_t text[261] = {};
    edit_->GetText(text, 261);
    AddHistory(text);
    if (OnSearch != nullptr) OnSearch(Owner, this);
    popup_->Hide();
    edit_->KillFocus();
  }
  // Runs for other codes too, so the clear symbol comes and goes with the text.
  Redraw();
}

void TSearchBox::MsgMouseUp(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgMouseUp(keys, x, y);
  if (x < clearRect_.left || x > clearRect_.right || y < clearRect_.top || y > clearRect_.bottom) return;
  edit_->SetText(L"");
  // Clearing counts as a search for the empty text, which AddHistory does not record.
  OnEditKey(13);
}

void TSearchBox::HistoryPicked(void* owner, TListCtrl* list, int) {
  auto* box = static_cast<TSearchBox*>(owner);
  // The text is copied out before OnEditKey, because AddHistory empties the list while this
  // callback is still running.
  wchar_t text[260] = {};
  list->GetCurText(text);
  box->edit_->SetText(text);
  box->OnEditKey(13);
}

// With A, B, C, D stored, a new search for B gives A, C, D, B, and the list shows B, D, C. Older
// texts stay in history_; just the display stops at three.
void TSearchBox::AddHistory(const wchar_t* text) {
  const std::wstring entry = text != nullptr ? text : L"";
  if (!entry.empty()) {
    std::erase(history_, entry);
    history_.push_back(entry);
  }
  list_->ClearStrings();
  for (auto it = history_.rbegin(); it != history_.rend() && it - history_.rbegin() < 3; ++it) list_->AddText(*it);
  list_->RedrawLater();
}

void TSearchBox::OnEditFocus(void*) {
  VLForm* form = GetOwnerForm();
  float x = 0, y = 0, w = 0, h = 0;
  int fx = 0, fy = 0;
  if (form != nullptr) form->GetPos(fx, fy);
  GetFormPos(x, y);
  GetSize(w, h);
  popup_->SetPos(fx + static_cast<int>(x), fy + static_cast<int>(y + h) + 1);
  popup_->ShowTop(0, nullptr);
}

void TSearchBox::OnEditKillFocus(void*) {
  // A click in the popup can take the focus from the entry; hiding it then would lose the pick, so
  // an active popup stays.
  if (popup_->IsShow() && !popup_->IsActiveWindow()) popup_->Hide();
}

void TSearchBox::ApplySkin() {
  frameColour_ = ThemeColour(20, false);
  backColour_ = ThemeColour(0, false);
  edit_->SetFrameColor(backColour_, VC_STATUS_ALL);
  edit_->SetBackColor(backColour_, VC_STATUS_ALL);
  edit_->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  edit_->SetCaretColor(ThemeColour(6, false));
  list_->SetTextColor(ThemeColour(6, false), VC_STATUS_ALL);
  list_->Colors.Accent = ThemeColour(9, false);
  ApplyTvListColours(list_, keepLight_ != 0);
  RedrawLater();
}

}  // namespace tradeviews
