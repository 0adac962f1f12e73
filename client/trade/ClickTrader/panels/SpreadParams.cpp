// The cloud spread page's parameter tabs and its pop-up parameter page.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "DateTime.h"
#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpreadPanels.h"
#include "Theme.h"
#include "korvane/MainShellApi.h"

namespace clicktrader {

namespace {

std::wstring TabPageText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// The text with its first "%d" replaced by the number (the text comes from
// the language file and is never used as a format).
std::wstring ParamWithNumber(const std::wstring& text, int value) {
  // Only the first mark is replaced, and a text without one comes back unchanged: "in %d s" with
  // 30 gives "in 30 s".
  const std::size_t at = text.find(L"%d");
  if (at == std::wstring::npos) return text;
  return text.substr(0, at) + std::to_wstring(value) + text.substr(at + 2);
}

// Without a shell the id is 0, which MsgDraw treats like any skin other than 2.
int ParamSkinId() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr ? shell->GetSkinId() : 0;
}

// Right and bottom edges lie outside. Tabs are 24 wide and start every 26, so x 24 and 25 fall in
// the gap and hit no tab.
bool InsideTab(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

int ParamEditNumber(const korvane::kit::TNumberEdit* edit) {
  wchar_t text[32] = {};
  edit->GetText(text, 31);
  return int(std::wcstol(text, nullptr, 10));
}

}  // namespace

// ---- Tabs ----------------------------------------------------------------------

TSpdParamTab::TSpdParamTab() {
  // The index ties everything together: label, tip and the switch SwitchOf returns for tab i must
  // describe the same setting.
  static constexpr int kLabels[4] = {195, 196, 197, 198};
  static constexpr int kTips[4] = {202, 203, 204, 205};
  for (int i = 0; i < 4; ++i) {
    Tab tab;
    const std::wstring label = TabPageText(kLabels[i]);
    // Only the first character of the text is shown; a missing text gives a blank, so label[0] is
    // not read from an empty string.
    tab.label = label.empty() ? L' ' : label[0];
    // The first tip contains a number, which is 0 until BindParams supplies the record's value.
    tab.tip = i == 0 ? ParamWithNumber(TabPageText(kTips[i]), 0) : TabPageText(kTips[i]);
    if (tab.tip.size() > 100) tab.tip.resize(100);
    tabs_.push_back(tab);
  }
  Resize();
}

TSpdParamTab::~TSpdParamTab() = default;

// Points into the bound record, so a write through it changes the page's data at once. The result
// is null while nothing is bound.
bool* TSpdParamTab::SwitchOf(int tab) const {
  if (param_ == nullptr) return nullptr;
  switch (tab) {
    case 0: return &param_->bCancelOrder;
    case 1: return &param_->bSplitOrder;
    case 2: return &param_->bSpdLongValid;
    case 3: return &param_->bValidPeriod;
    default: return nullptr;
  }
}

void TSpdParamTab::BindParams(TCloudSpdParam* param) {
  param_ = param;
  // Unbinding leaves the marks and tips as they last were; later clicks then flip only the tab.
  if (param_ == nullptr) return;
  for (int i = 0; i < int(tabs_.size()); ++i) tabs_[i].on = *SwitchOf(i);
  // Built from the language text each time, since the previous tip no longer contains the "%d" to
  // replace.
  tabs_[0].tip = ParamWithNumber(TabPageText(202), param_->nCancelOrder);
  if (tabs_[0].tip.size() > 100) tabs_[0].tip.resize(100);
  Redraw();
}

int TSpdParamTab::VisibleCount() const {
  return int(std::count_if(tabs_.begin(), tabs_.end(), [](const Tab& t) { return t.visible; }));
}

void TSpdParamTab::Resize() {
  // The 2 taken off is the gap after the last tab: four tabs need 4 * 26 - 2 = 102, three need 76.
  // With none visible the result would be -2, hence the lower limit of 0.
  SetSize(std::max(0.0f, float(VisibleCount()) * kTabStep - 2), kHeight);
  LayoutTabs();
}

// Hiding the first tab moves the others left to 0, 26 and 52. Its switch in the record keeps its
// value.
void TSpdParamTab::SetOrderKind(int kind) {
  tabs_[0].visible = kind != 9;
  Resize();
  Redraw();
}

void TSpdParamTab::LayoutTabs() {
  float x = 0;
  for (Tab& tab : tabs_) {
    if (!tab.visible) {
      // An empty rectangle keeps a hidden tab from holding on to its old place.
      tab.rect = {};
      continue;
    }
    tab.rect = {x, 0, x + kTabWidth, kHeight};
    x += kTabStep;
  }
}

void TSpdParamTab::MsgSize(float, float) { LayoutTabs(); }

void TSpdParamTab::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  // Skin 2 exchanges the two background colours, so the accent colour marks a tab that is off
  // there and one that is on elsewhere.
  const bool skin2 = ParamSkinId() == 2;
  const D3DCOLORVALUE onBack = skin2 ? Theme(TabLineColor) : Theme(AccentColor);
  const D3DCOLORVALUE offBack = skin2 ? Theme(AccentColor) : Theme(TabLineColor);
  const D3DCOLORVALUE offText = skin2 ? Theme(WhiteColor) : Theme(DisabledTextColor);
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  for (const Tab& tab : tabs_) {
    if (!tab.visible) continue;
    painter.FillRect(tab.rect, tab.on ? onBack : offBack);
    const wchar_t label[2] = {tab.label, L'\0'};
    if (tab.on) painter.DrawText(label, tab.rect, Theme(WhiteColor), icons->Text13B, 2, 2);
    else painter.DrawText(label, tab.rect, offText, icons->Text13, 2, 2);
  }
}

void TSpdParamTab::MsgMouseUp(unsigned short, int x, int y) {
  for (int i = 0; i < int(tabs_.size()); ++i) {
    Tab& tab = tabs_[i];
    if (!tab.visible || !InsideTab(tab.rect, x, y)) continue;
    // The tab's own mark and the record change together. No message is sent, so whoever owns the
    // record sees the change only by reading it.
    tab.on = !tab.on;
    if (bool* on = SwitchOf(i)) *on = tab.on;
    Redraw();
    return;
  }
}

void TSpdParamTab::MsgMouseMove(unsigned short, int x, int y) {
  for (const Tab& tab : tabs_) {
    if (!tab.visible || !InsideTab(tab.rect, x, y)) continue;
    VLForm* form = GetOwnerForm();
    if (form == nullptr) return;
    // Created on the first hover, because the tip needs the owner form, and then reused.
    if (tip_ == nullptr) tip_ = new korvane::kit::TTipForm(form, false);
    int fx = 0, fy = 0;
    form->GetPos(fx, fy);
    float cx = 0, cy = 0;
    GetFormPos(cx, cy);
    // Adds the form's position, the control's place in the form and the tab's edge: a form at 100
    // and a control at 20 put the second tab's tip at 100 + 20 + 26 = 146, just under the tab.
    tip_->ShowTip(tab.tip.c_str(), fx + int(cx + tab.rect.left), fy + int(cy + tab.rect.bottom));
    return;
  }
  // Reached over a gap as well, so the tip disappears between two tabs.
  if (tip_ != nullptr) tip_->HideTip();
}

void TSpdParamTab::MsgMouseLeave() {
  if (tip_ != nullptr) tip_->HideTip();
}

// ---- Page ----------------------------------------------------------------------

TSpdParamConfig::TSpdParamConfig(VLForm* ownerForm, korvane::kit::baseproc* owner) : owner_(owner) {
  // The page creates the form that hosts it and deletes it in the destructor.
  form_ = new VLForm(ownerForm);
  form_->AddInline(this);
  cancel_ = NewCheck(this, TabPageText(209).c_str());
  seconds_ = NewNumberEdit(this);
  seconds_->MaxValue = 99999;
  secondsLabel_ = NewLabel(this, TabPageText(210).c_str(), 13, 400);
  split_ = NewCheck(this, TabPageText(211).c_str());
  longValid_ = NewCheck(this, TabPageText(212).c_str());
  period_ = NewCheck(this, TabPageText(213).c_str());
  periodBox_ = new VCBaseCtrl();
  AddChild(periodBox_);
  periodBox_->SetBackColor(Theme(WhiteColor));
  for (int i = 0; i < 4; ++i) {
    for (korvane::kit::CFTimeEditCtrl** edit : {&begins_[i], &ends_[i]}) {
      *edit = new korvane::kit::CFTimeEditCtrl();
      (*edit)->SetSecondsOn(true);
      periodBox_->AddChild(*edit);
      (*edit)->SetTimeValue(0);
      (*edit)->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
      (*edit)->SetEditBackColor(Theme(WhiteColor));
      (*edit)->SeparatorFormat = korvane::kit::GetMouseIconFont()->Text13;
      (*edit)->SeparatorColor = Theme(TextColor);
      (*edit)->SetFieldTextColor(Theme(TextColor));
      (*edit)->SetFrameColor(Theme(LineColor), VC_STATUS_ALL);
      (*edit)->SetFrameColor(Theme(AccentColor), VC_STATUS_HOVER);
    }
  }
  triggerLabel_ = NewLabel(this, TabPageText(216).c_str(), 13, 400);
  trigger_ = NewNumberEdit(this);
  trigger_->MaxValue = 99999;
  triggerUnit_ = NewLabel(this, TabPageText(217).c_str(), 13, 400);
  SetBackColor(Theme(WhiteColor));
  SetUseFocus(1);
  // Must follow the creation of all controls, because it hooks only those that exist now; one
  // added later would lose the focus without the page noticing.
  HookKillFocus(this);
  SetPos(0, 0);
  SetSize(kWidth, kHeight);
  form_->SetPos(0, 0);
  form_->SetSize(unsigned(kWidth), unsigned(kHeight));
  seconds_->SetText(L"0");
  trigger_->SetText(L"0");
}

TSpdParamConfig::~TSpdParamConfig() {
  if (form_ == nullptr) return;
  form_->Hide();
  // The page leaves its form before the form is deleted, so the form no longer holds an object
  // that is being destroyed.
  form_->DelInline(this);
  delete form_;
}

// Walks down the whole tree, so the time fields inside the period box are hooked too. Each level
// handles at most 16 children; the page has 10 and the period box 8, and more than 16 would leave
// some unhooked.
void TSpdParamConfig::HookKillFocus(VLCtrl* ctrl) {
  if (auto* base = dynamic_cast<VCBaseCtrl*>(ctrl))
    base->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TSpdParamConfig::OnParamKillFocus));
  VLCtrl* children[16] = {};
  const int n = std::min(ctrl->GetChildCtrls(children, 16), 16);
  for (int i = 0; i < n; ++i)
    if (children[i] != nullptr) HookKillFocus(children[i]);
}

void TSpdParamConfig::FillFrom(const TCloudSpdParam& param) {
  cancel_->SetChecked(param.bCancelOrder);
  seconds_->SetText(std::to_wstring(param.nCancelOrder).c_str());
  split_->SetChecked(param.bSplitOrder);
  longValid_->SetChecked(param.bSpdLongValid);
  period_->SetChecked(param.bValidPeriod);
  for (int i = 0; i < 4; ++i) {
    begins_[i]->SetTimeValue(param.PeriodBegin[i]);
    ends_[i]->SetTimeValue(param.PeriodEnd[i]);
  }
  trigger_->SetText(std::to_wstring(param.nFixTriggerLots).c_str());
}

// The reverse of FillFrom: a setting added to one has to be added to the other, or it is lost when
// the page closes. An emptied number box is stored as 0.
void TSpdParamConfig::ReadInto(TCloudSpdParam& param) const {
  param.bCancelOrder = cancel_->GetChecked() != 0;
  param.nCancelOrder = ParamEditNumber(seconds_);
  param.bSplitOrder = split_->GetChecked() != 0;
  param.bSpdLongValid = longValid_->GetChecked() != 0;
  param.bValidPeriod = period_->GetChecked() != 0;
  for (int i = 0; i < 4; ++i) {
    param.PeriodBegin[i] = begins_[i]->GetTimeValue();
    param.PeriodEnd[i] = ends_[i]->GetTimeValue();
  }
  param.nFixTriggerLots = ParamEditNumber(trigger_);
}

// The focus comes last, once form and page are visible, since its later loss is what closes the
// page.
void TSpdParamConfig::ShowAt(int x, int y) {
  form_->SetPos(x, y);
  form_->ShowTop(1, nullptr);
  Show();
  SetFocus();
}

// Both are hidden before the owner is told, so a loss of focus that follows finds the page hidden
// and does not send the message again.
void TSpdParamConfig::Close() {
  Hide();
  form_->Hide();
  if (owner_ != nullptr) owner_->OnMessage(kMsgClosed, 0, 0);
}

// Shared by the page and its hooked descendants; which one lost the focus does not matter, only
// whether the form still has it.
void TSpdParamConfig::OnParamKillFocus(void*) {
  // Hidden already: the page told its owner once for this showing.
  if (!IsShow() || !form_->IsShow()) return;
  // A pop-up shown activated counts its owner as the active window, so the
  // page also stays while its own window still holds a focused control
  // (the focus moved from one of its controls to another).
  if (form_->IsActiveWindow() || form_->GetFocusCtrl() != nullptr) return;
  Close();
}

void TSpdParamConfig::MsgSize(float, float) {
  struct Place {
    VCBaseCtrl* ctrl;
    float x, y, w, h;
  };
  const Place places[] = {
      {cancel_, 12, 15, 90, 20},      {seconds_, 107, 15, 40, 25},   {secondsLabel_, 152, 15, 110, 20},
      {split_, 12, 48, 275, 20},      {longValid_, 12, 81, 325, 20}, {period_, 12, 114, 80, 20},
      {periodBox_, 92, 114, 325, 60}, {triggerLabel_, 12, 194, 125, 20}, {trigger_, 137, 194, 40, 25},
      {triggerUnit_, 182, 194, 165, 20},
  };
  for (const Place& p : places) {
    p.ctrl->SetPos(p.x, p.y);
    p.ctrl->SetSize(p.w, p.h);
  }
  // Four periods in two columns and two rows: period 0 starts at x 0 and ends at x 76 in the top
  // row, period 3 uses 176 and 252 at y 35. The last field reaches 322 by 60, which just fits the
  // 325 by 60 box.
  for (int i = 0; i < 4; ++i) {
    const bool odd = i % 2 == 1;
    const float y = i < 2 ? 0 : 35;
    begins_[i]->SetPos(odd ? 176 : 0, y);
    begins_[i]->SetSize(70, 25);
    ends_[i]->SetPos(odd ? 252 : 76, y);
    ends_[i]->SetSize(70, 25);
  }
}

void TSpdParamConfig::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  korvane::kit::TPainter painter(renderTarget);
  // The half-pixel start puts a thin frame line on pixel centres, which keeps it sharp.
  painter.FillRect({0.5f, 0.5f, kWidth, kHeight}, Theme(WhiteColor));
  painter.DrawRect({0.5f, 0.5f, kWidth, kHeight}, Theme(AccentColor), false);
  // Separates the period box, which ends at 114 + 60 = 174, from the trigger row at 194.
  painter.DrawLine(2, 187, 418, 187, Theme(AccentColor), 1);
}

}  // namespace clicktrader
