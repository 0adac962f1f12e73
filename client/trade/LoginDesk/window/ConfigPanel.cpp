/*
 * Edits one saved account: its company, site, user and passwords, and two pairs of start and end
 * times kept in a small popup view. Edit loads a record, or the defaults for a new one, into a
 * work copy and the controls. The list's record stays untouched until Confirm has passed its
 * checks; Confirm then writes into the edited record or hands a new one to the form by an event.
 * The popup's edits are the only place the changed times live in the meantime, so the popup is
 * hidden and not closed while the panel exists.
 */
#include <algorithm>

#include "Accounts.h"
#include "Buttons.h"
#include "Catalogue.h"
#include "DateTime.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginPainter.h"
#include "LoginWindow.h"
#include "Palette.h"
#include "Panels.h"
#include "Pickers.h"
#include "PsdEdit.h"
#include "Routines.h"
#include "WindowText.h"

namespace logindesk {

// ---- Time edits and the time view --------------------------------------------------

korvane::kit::CFTimeEditCtrl* NewTimeEdit(VLCtrl* parent) {
  auto* edit = new korvane::kit::CFTimeEditCtrl();
  edit->ShowDate = false;
  edit->ShowTime = true;
  edit->SetSecondsOn(false);
  edit->SeparatorFormat = GetLoginIconFont()->Text13;
  edit->SeparatorColor = PaletteColor(9);
  edit->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  edit->SetEditBackColor(PaletteColor(3));
  edit->SetFieldTextColor(PaletteColor(9));
  edit->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  // Set after the colour for all states, which would otherwise replace it. The cancel button below
  // follows the same order.
  edit->SetFrameColor(PaletteColor(23), VC_STATUS_HOVER);
  // With a null parent the edit belongs to no control yet, and the caller has to place it.
  if (parent != nullptr) parent->AddChild(edit);
  return edit;
}

namespace {

// Five pixels of room beyond the measured text.
float LabelWidth(const std::wstring& text) {
  return korvane::kit::MeasureText(text.c_str(), GetLoginIconFont()->Text14).width + 5;
}

}  // namespace

TSetTimeView::TSetTimeView(VLForm* owner) : TLoginForm(owner) {
  panel_ = new VCPanel();
  panel_->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  panel_->SetFrameWeight(0);
  panel_->SetUseFocus(1);
  panel_->SetPos(1, 1);
  AddInline(panel_);
  auto* self = static_cast<VCCallback*>(this);
  const std::wstring start = Text(144), end = Text(145);
  const float l = LabelWidth(start), le = LabelWidth(end);
  for (int r = 0; r < 2; ++r) {
    // The two rows start at 15 and 58. Within a row places follow from the label widths: with both
    // 40 wide, the start edit spans 60 to 130, the end label starts at 135 and the end edit at
    // 180.
    const float y = 15 + 43.f * r;
    VCLabel* a = NewLabel(panel_, start.c_str());
    a->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
    a->SetFrameColor(PaletteColor(3), VC_STATUS_ALL);
    a->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
    a->SetPos(15, y);
    a->SetSize(l, 33);
    starts_[r] = NewTimeEdit(panel_);
    starts_[r]->SetPos(l + 20, y + 5);
    starts_[r]->SetSize(70, 25);
    VCLabel* b = NewLabel(panel_, end.c_str());
    b->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
    b->SetFrameColor(PaletteColor(3), VC_STATUS_ALL);
    b->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
    b->SetPos(l + 95, y);
    b->SetSize(le, 33);
    ends_[r] = NewTimeEdit(panel_);
    ends_[r]->SetPos(l + 95 + le + 5, y + 5);
    ends_[r]->SetSize(70, 25);
    // The four edits and the panel share one handler, so the view notices the focus leaving from
    // whichever of them had it.
    starts_[r]->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSetTimeView::HideWhenInactive));
    ends_[r]->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSetTimeView::HideWhenInactive));
  }
  panel_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSetTimeView::HideWhenInactive));
  panel_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TSetTimeView::OnPanelDrawn));
}

void TSetTimeView::OnSize(unsigned int width, unsigned int height) {
  panel_->SetSize(static_cast<float>(width) - 1, static_cast<float>(height) - 1);
}

// The panel's own frame has weight 0, so the border is drawn here, after the panel. The inset
// keeps the one-pixel line inside its edge.
void TSetTimeView::OnPanelDrawn(void*, void* renderTarget) {
  float w = 0, h = 0;
  panel_->GetSize(w, h);
  TPainter painter(renderTarget);
  painter.StrokeRect({0, 0, w - 1.5f, h - 1.5f}, PaletteColor(4), 1);
}

void TSetTimeView::SetTimes(const int starts[2], const int ends[2]) {
  for (int r = 0; r < 2; ++r) {
    starts_[r]->SetTimeValue(starts[r]);
    ends_[r]->SetTimeValue(ends[r]);
  }
}

// The last two digits are cleared, as the edits show no seconds: 93045 is read as 93000. Values
// that differ only there therefore count as equal in Confirm.
void TSetTimeView::GetTimes(int starts[2], int ends[2]) const {
  for (int r = 0; r < 2; ++r) {
    starts[r] = starts_[r]->GetTimeValue() / 100 * 100;
    ends[r] = ends_[r]->GetTimeValue() / 100 * 100;
  }
}

// The focus leaves as another window activates; moving between the view's
// own edits keeps it. The window manager tells the activation after the
// focus change, so the check runs once the queue has moved on.
void TSetTimeView::HideWhenInactive(void*) { PostUserMsg(kMsgCheckActive, 0, 0); }

// Hiding keeps the edits and their values, which Confirm reads later.
void TSetTimeView::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kMsgCheckActive && !IsActiveWindow()) Hide();
}

// ---- ConfigPanel ---------------------------------------------------------------------

ConfigPanel::ConfigPanel() : work_(new TLoginAccount()) {
  ConfirmButton = NewButton(this, Text(26).c_str(), TButton::kPlain);
  ConfirmButton->SetPos(157, 234);
  ConfirmButton->SetSize(166, 31);
  CancelButton = NewButton(this, Text(27).c_str(), TButton::kPlain);
  CancelButton->SetPos(329, 234);
  CancelButton->SetSize(166, 31);
  CancelButton->SetBackColor(PaletteColor(31), VC_STATUS_ALL);
  CancelButton->SetBackColor(PaletteColor(32), VC_STATUS_HOVER);
  CancelButton->SetTextColor(PaletteColor(3), VC_STATUS_ALL);
  const std::wstring timeText = Text(149);
  TimeLink = NewButton(this, timeText.c_str(), TButton::kLink);
  TimeLink->Align = 0;
  TimeLink->SetTextColor(PaletteColor(10), VC_STATUS_ALL);
  TimeLink->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  TimeLink->SetPos(157, 182);
  // The link is as wide as its text in the current language, so the clickable area fits it.
  TimeLink->SetSize(korvane::kit::MeasureText(timeText.c_str(), GetLoginIconFont()->Text15).width + 5, 18);
  ConfigPanel::BindEvents();
}

// The view is a form of its own and is closed, while the work copy belongs to the panel and is
// deleted.
ConfigPanel::~ConfigPanel() {
  if (timeView_ != nullptr) timeView_->Close();
  delete work_;
}

void ConfigPanel::BindEvents() {
  auto* self = static_cast<VCCallback*>(this);
  for (TButton* b : {ConfirmButton, CancelButton, TimeLink})
    b->SetOnClick(self, static_cast<VCOnMouse>(&ConfigPanel::OnClick));
  UserEdit->SetOnKillFocus(self, static_cast<VCOnNotify>(&ConfigPanel::OnUserKillFocus));
}

// Made at first use, with the panel's form as owner. Later calls keep the same view, so both Edit
// and the time link can call this without losing entered times.
void ConfigPanel::MakeTimeView() {
  if (timeView_ != nullptr) return;
  timeView_ = new TSetTimeView(GetOwnerForm());
  timeView_->SetSize(305, 110);
}

// A null account means a new one, which starts from the first site of the default group, or
// without a site if there is none. edited_ is borrowed and tells Confirm which of the two cases it
// has.
void ConfigPanel::Edit(TLoginAccount* account) {
  edited_ = account;
  message_.clear();
  if (account != nullptr) {
    *work_ = *account;
  } else {
    *work_ = TLoginAccount();
    const TLoginSiteGroup* group = DefaultLoginGroup();
    work_->site = group != nullptr && !group->sites.empty() ? group->sites.front() : nullptr;
    work_->company = CompanyOfSite(work_->site);
  }
  // The user goes in before SetSite, which applies the site's letter case and zero fill to the
  // text in the edit.
  UserEdit->SetText(work_->user.c_str());
  // Saved passwords are kept masked; the plain copy lives only until the edit has it.
  std::wstring plain = UnmaskWide(work_->savedPassword);
  PasswordEdit->SetText(plain.c_str());
  Wipe(plain);
  if (work_->site != nullptr) {
    // Company first, since SetCompany clears the site.
    if (work_->company != nullptr) SetCompany(work_->company);
    SetSite(work_->site);
  }
  // Can be asked only after SetSite, which shows or hides the second password.
  if (SecondShown()) {
    SameCheck->SetChecked(work_->samePassword != 0 ? 1 : 0);
    std::wstring second = UnmaskWide(work_->savedSecond);
    SecondEdit->SetText(second.c_str());
    Wipe(second);
    SecondEdit->SetEnabled(work_->samePassword != 0 ? 0 : 1);
  }
  MakeTimeView();
  // Zero stands for no time, so a new account starts with both pairs unset.
  const int none[2] = {0, 0};
  timeView_->SetTimes(account != nullptr ? account->startTimes : none, account != nullptr ? account->endTimes : none);
  Redraw();
}

void ConfigPanel::SetCompany(const TLoginCompany* company) { AccountForm::SetCompany(company); }
void ConfigPanel::SetSite(const TLoginSite* site) { AccountForm::SetSite(site); }

// Checks everything before it writes anything: a failed check leaves the record as it was and the
// panel open with its message.
void ConfigPanel::Confirm() {
  std::wstring user = UserText(), password = PasswordText(), second = SecondText();
  int starts[2] = {}, ends[2] = {};
  // Without a view the times stay zero, which means unset.
  if (timeView_ != nullptr) timeView_->GetTimes(starts, ends);
  LoginAccountList& list = GetLoginAccountList();
  // Each early return goes through here, so both plain passwords are wiped on failure too.
  auto fail = [&](int text) {
    message_ = Text(text);
    Wipe(password);
    Wipe(second);
    Redraw();
  };
  if (user.empty()) return fail(28);
  if (password.empty()) return fail(29);
  if (SecondShown() && !SameCheck->GetChecked() && second.empty()) return fail(155);
  // Changing the name to one that another record has would give two entries for one user. An
  // unchanged name skips the search.
  if (edited_ != nullptr && edited_->user != user)
    for (const auto& a : list.accounts)
      if (a.get() != edited_ && a->user == user) return fail(30);
  // A start equal to its end would never log in or out: say so and stay.
  for (int r = 0; r < 2; ++r)
    if (starts[r] != 0 && starts[r] == ends[r]) return fail(146);

  const std::wstring masked = MaskWide(password);
  // With the check ticked the second password is the first one. SecondShown is asked as well,
  // because a hidden check can still be ticked.
  const std::wstring certificate = SecondShown() && SameCheck->GetChecked() ? masked : MaskWide(second);
  Wipe(password);
  Wipe(second);
  auto write = [&](TLoginAccount& a) {
    a.user = user;
    a.savedPassword = masked;
    a.savedSecond = certificate;
    a.site = Site();
    a.company = Company();
    std::copy(starts, starts + 2, a.startTimes);
    std::copy(ends, ends + 2, a.endTimes);
    a.samePassword = SameCheck->GetChecked() ? 1 : 0;
  };
  if (edited_ != nullptr) {
    // Kept before write replaces it: after a rename, the secrets stored under the old name have to
    // go.
    const std::wstring oldUser = edited_->user;
    write(*edited_);
    if (oldUser != user) list.ForgetSecrets(oldUser);
    NotifyForm(this, kEvShowPanel, this, kPanelMulti);
    return;
  }
  TLoginAccount record;
  record.selected = 1;
  write(record);
  // The record lives on this stack frame and the event passes its address. It is valid only during
  // the handler's call, so a handler that keeps the account has to copy it.
  NotifyForm(this, kEvAddAccount, this, reinterpret_cast<std::int64_t>(&record));
}

void ConfigPanel::OnClick(void* sender, unsigned short, int, int) {
  if (sender == ConfirmButton) {
    Confirm();
  } else if (sender == CancelButton) {
    // Nothing needs undoing: the list was not touched, and the next Edit loads the controls
    // afresh.
    NotifyForm(this, kEvShowPanel, this, kPanelMulti);
  } else if (sender == TimeLink) {
    MakeTimeView();
    int x = 0, y = 0;
    if (!ScreenPos(TimeLink, x, y)) return;
    // 18 is the link's height, so the view opens right below it.
    timeView_->SetPos(x, y + 18);
    timeView_->ShowTop(1, nullptr);
    // The focus has to be inside the view, because losing it is what later makes the view hide.
    timeView_->StartEdit(0)->SetFocus();
    timeView_->Redraw();
  }
}

// Pads the user as soon as the focus leaves, so the user sees the name that Confirm will store.
void ConfigPanel::MsgKillFocus() { ApplyZeroFill(); }
void ConfigPanel::OnUserKillFocus(void*) { ApplyZeroFill(); }

void ConfigPanel::MsgDraw(void* renderTarget) {
  AccountForm::MsgDraw(renderTarget);
  // message_ is set by a failed check and cleared by Edit, hence the fixed error colour; an empty
  // one draws nothing.
  DrawMessage(renderTarget, message_, true, {157, 212, 493, 317}, 0);
}

}  // namespace logindesk
