#include "SearchCont.h"

#include <algorithm>
#include <cstring>

#include "ContractDownList.h"
#include "Factories.h"
#include "Globals.h"
#include "Helpers.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"


namespace clicktrader {

namespace {

constexpr unsigned char kSearchKeyEnter = 0x0D;
constexpr unsigned char kSearchKeyUp = 0x26;
constexpr unsigned char kSearchKeyDown = 0x28;
constexpr std::uint16_t kSearchGlyph = 0xE60B;

std::wstring EditText(const korvane::kit::TEdit* edit) {
  wchar_t buf[128] = {};
  if (edit != nullptr) edit->GetText(buf, 101);
  return buf;
}

}  // namespace

TSearchCont::TSearchCont() {
  auto* self = static_cast<VCCallback*>(this);
  edit_ = NewEdit(this);
  edit_->SetCharCase(VC_CHAR_CASE_UPPER);
  edit_->SetTextMargin({5, 0, 0, 0});
  edit_->SetFrameWeight(0);
  edit_->Decoration = 0;
  edit_->Owner = this;
  edit_->OnNotify = &TSearchCont::OnTextChange;
  edit_->SetOnSetFocus(self, static_cast<VCOnNotify>(&TSearchCont::OnRedraw));
  edit_->SetOnMouseEnter(self, static_cast<VCOnNotify>(&TSearchCont::OnHover));
  edit_->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TSearchCont::OnLeave));
  edit_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSearchCont::OnEditKillFocus));
  edit_->SetOnDBClick(self, static_cast<VCOnMouse>(&TSearchCont::OnEditDbClick));
  edit_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&TSearchCont::OnEditWheel));
  edit_->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&TSearchCont::OnEditKeyDown));
  SetOnClick(self, static_cast<VCOnMouse>(&TSearchCont::OnBoxClick));
  picker_.owner = this;
  picker_.onContract = &TSearchCont::OnPickerResult;
  ApplyTheme();
}

TSearchCont::~TSearchCont() { delete list_; }

// The list is a pop-up of the box's form: made once the box has one.
void TSearchCont::OnBindOwnerForm() {
  VCPanel::OnBindOwnerForm();
  VLForm* form = GetOwnerForm();
  if (form == nullptr || list_ != nullptr) return;
  list_ = new ContractDownList(form);
  list_->SetSize(180, 80);
  list_->Colors = SkinKitColors();
  list_->Owner = this;
  list_->OnPick = &TSearchCont::OnListPick;
  list_->Content()->SetOnKillFocus(static_cast<VCCallback*>(this),
                                   static_cast<VCOnNotify>(&TSearchCont::OnEditKillFocus));
  list_->SetFilter(Sign().c_str());
}

std::string TSearchCont::Sign() const {
  return user_ != nullptr ? std::string(user_->Sign, strnlen(user_->Sign, sizeof user_->Sign)) : std::string();
}

void TSearchCont::SetUser(const korvane::TUserRecord* user) {
  user_ = user;
  if (list_ != nullptr) list_->SetFilter(Sign().c_str());
}

void TSearchCont::SetContract(const char* code) {
  const std::string text = code != nullptr ? std::string(code, strnlen(code, 100)) : std::string();
  char name[101] = {};
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) link->GetContractDisplayName(text.c_str(), name);
  name[100] = '\0';
  contract_ = text;
  wchar_t wide[102] = {};
  if (name[0] != '\0' && !ToWideText(name, wide, 101, 936)) wide[0] = L'\0';
  edit_->SetText(wide);
  if (Owner != nullptr && OnChange != nullptr) OnChange(Owner, this);
}

void TSearchCont::SetEnabledBox(bool enabled) {
  enabled_ = enabled;
  SetEnabled(enabled ? 1 : 0);
  edit_->SetEnabled(enabled ? 1 : 0);
  RedrawLater();
}

void TSearchCont::ApplyTheme() {
  SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  edit_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  edit_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  edit_->SetTextColor(PageTheme(PageDisabledText), VC_STATUS_DISABLE);
  edit_->SetCaretColor(PageTheme(PageText));
  if (list_ != nullptr) list_->Colors = SkinKitColors();
  RedrawLater();
}

void TSearchCont::MsgSize(float w, float h) {
  glyph_ = {w - h - 2, 1, w - 1, h - 1};
  edit_->SetPos(1, 1);
  edit_->SetSize(std::max(w - h - 2, 0.0f), std::max(h - 2, 0.0f));
  if (list_ != nullptr) list_->SetSize(180, 80);
}

void TSearchCont::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  const bool active = edit_->IsFocus() != 0 || IsFocus() != 0 || hover_;
  const D3DCOLORVALUE& frame = PageTheme(active ? PageEditFrameHover : PageEditFrame);
  painter.DrawRect({1, 1, w, h}, frame, false);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  if (font->IconFile) painter.DrawGlyph(kSearchGlyph, glyph_, frame, font->Text15);
}

void TSearchCont::OnRedraw(void*) { Redraw(); }

void TSearchCont::OnHover(void*) {
  hover_ = true;
  Redraw();
}

void TSearchCont::OnLeave(void*) {
  hover_ = false;
  Redraw();
}

void TSearchCont::MsgMouseMove(unsigned short, int, int) {
  if (hover_) return;
  hover_ = true;
  Redraw();
}

void TSearchCont::MsgMouseLeave() { OnLeave(nullptr); }

void TSearchCont::OnBoxClick(void*, unsigned short, int, int) {
  if (!enabled_) return;
  edit_->SetFocus();
  OpenContractPicker();
}

void TSearchCont::OnEditDbClick(void*, unsigned short, int, int) {
  if (enabled_) OpenContractPicker();
}

// FuncPanels' selector under the edit, loaded with the user's sign (an
// empty sign without a user); nothing opens without FuncPanels.
void TSearchCont::OpenContractPicker() {
  korvane::IFuncFactory* panels = GetMouseGlobals().funcPanels;
  VLForm* form = GetOwnerForm();
  if (panels == nullptr || form == nullptr) return;
  korvane::ITradeSelContract* selector = panels->CreateTradeSelContract(form, 0);
  if (selector == nullptr) return;
  picker_ = TContractSelFill(0);
  picker_.selector = selector;
  picker_.owner = this;
  picker_.onContract = &TSearchCont::OnPickerResult;
  selector->SetCallback(&picker_, &TContractSelFill::OnSelectorEvent);
  picker_.Build(Sign().c_str());
  float x = 0, y = 0, w = 0, h = 0;
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  edit_->GetFormPos(x, y);
  edit_->GetSize(w, h);
  selector->ShowAt(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
}

void TSearchCont::OnPickerResult(void* owner, TContractSelFill*, const char* code) {
  if (code != nullptr && *code != '\0') static_cast<TSearchCont*>(owner)->SetContract(code);
}

// Typing: the list under the edit, on top, with the matching entry selected.
void TSearchCont::OnTextChange(void* owner, korvane::kit::TEdit* edit, int code) {
  auto* box = static_cast<TSearchCont*>(owner);
  if (code == 13 || box->list_ == nullptr) return;
  VLForm* form = box->GetOwnerForm();
  float x = 0, y = 0, w = 0, h = 0;
  if (form == nullptr || !edit->GetFormPos(x, y)) return;
  edit->GetSize(w, h);
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  box->list_->SetPos(fx + static_cast<int>(x), fy + static_cast<int>(y + h));
  char gbk[260] = {};
  const std::wstring text = EditText(edit);
  if (!text.empty() && !ToGbkText(text.c_str(), gbk, sizeof gbk)) gbk[0] = '\0';
  box->list_->SelectText(gbk);
}

void TSearchCont::OnEditKeyDown(void*, unsigned char& vkey, unsigned int&) {
  if (list_ == nullptr || list_->IsShow() == 0) return;
  if (vkey == kSearchKeyUp || vkey == kSearchKeyDown) {
    list_->MoveSelection(vkey);
    vkey = 0;
  } else if (vkey == kSearchKeyEnter) {
    TakeListEntry();
  }
}

// Leaving the edit takes the list's entry, unless the focus went into the list.
void TSearchCont::OnEditKillFocus(void*) {
  Redraw();
  if (list_ == nullptr || list_->IsShow() == 0 || list_->IsActiveWindow() != 0) return;
  TakeListEntry();
}

void TSearchCont::TakeListEntry() {
  char code[260] = {};
  list_->GetCurText(code);
  list_->Close();
  if (code[0] != '\0') SetContract(code);
}

void TSearchCont::OnListPick(void* owner, ContractDownList* list, const char* code) {
  const std::string picked = code != nullptr ? code : "";
  list->Close();
  if (!picked.empty()) static_cast<TSearchCont*>(owner)->SetContract(picked.c_str());
}

void TSearchCont::OnEditWheel(void*, unsigned short, short delta) {
  if (list_ != nullptr && list_->IsShow() != 0) list_->Wheel(delta);
}

}  // namespace clicktrader
