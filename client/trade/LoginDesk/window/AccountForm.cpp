/*
 * Builds the account entry fields and, on top of them, the panel that logs a single account in.
 * The base form keeps the chosen company and site as pointers and mirrors their names into the
 * boxes; the single panel's setters also write the choice into the record it shows, the front one
 * of the shared account list. When the user edit loses the focus, Leave matches the typed name to
 * that list. Login depends on this, because it takes the user from the record and not from the
 * edit. It queues the front record, marks it busy and tells the form by an event, after which
 * RefreshState sets the controls from the record's state.
 */
#include <algorithm>
#include <cstring>

#include "Accounts.h"
#include "Buttons.h"
#include "Catalogue.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "Panels.h"
#include "Pickers.h"
#include "PsdEdit.h"
#include "Routines.h"
#include "WindowText.h"
#include "platform/Codepage.h"

namespace logindesk {

// The event is dropped when LoginFormOf finds no form for the control; the caller is not told.
void NotifyForm(VLCtrl* ctrl, int event, void* sender, std::int64_t value) {
  if (TLoginForm* form = LoginFormOf(ctrl)) form->OnCtrlNotify(event, sender, value);
}

// Empty for a null entry and for one without its record, so the box can be filled without a check
// first. The name is GBK and becomes wide text here.
std::wstring CompanyName(const TLoginCompany* company) {
  if (company == nullptr || company->company == nullptr) return {};
  return platform::ToWide(FieldText(company->company, 11, 51), platform::kCodePageGbk);
}

// The group's short name, a space and the site name, or the site name alone when there is no group
// or its name is empty. The limit of 100 is applied before the conversion, so it counts GBK bytes:
// 50 two-byte characters fill it.
std::wstring SiteBoxText(const TLoginSite* site) {
  if (site == nullptr) return {};
  std::string shortName = site->group != nullptr ? site->group->companyName : "";
  std::string text = shortName.empty() ? std::string(site->siteName) : shortName + " " + site->siteName;
  if (text.size() > 100) text.resize(100);
  return platform::ToWide(text, platform::kCodePageGbk);
}

// Asks for one place more than maxChars, for the terminator: 20 asks for 21. The buffer caps the
// request at 64, terminator included.
std::wstring EditText(const VCEdit* edit, std::size_t maxChars) {
  wchar_t buffer[64] = {};
  edit->GetText(buffer, static_cast<unsigned>(std::min<std::size_t>(maxChars + 1, 64)));
  std::wstring text(buffer);
  // The edit may hold a password, so the stack copy is cleared. The returned string is the
  // caller's to wipe.
  Wipe(buffer, sizeof buffer);
  return text;
}

// Adds the control's place in its form to the form's own position, cutting fractions: a form at
// 200 and a control at 157.5 give 357. On false, x and y are left untouched.
bool ScreenPos(VLCtrl* ctrl, int& x, int& y) {
  float fx = 0, fy = 0;
  if (ctrl == nullptr || ctrl->GetOwnerForm() == nullptr || !ctrl->GetFormPos(fx, fy)) return false;
  int left = 0, top = 0;
  ctrl->GetOwnerForm()->GetPos(left, top);
  x = left + static_cast<int>(fx);
  y = top + static_cast<int>(fy);
  return true;
}

// ---- AccountForm -----------------------------------------------------------------

namespace {

TPsdEdit* NewPsdEdit(VLCtrl* parent, const wchar_t* tip) {
  auto* edit = new TPsdEdit();
  edit->SetMultilineMode(0);
  edit->SetFrameColor(PaletteColor(3), VC_STATUS_ALL);
  edit->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  edit->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  edit->SetTipTextColor(PaletteColor(4));
  // The same 20 that PasswordText and SecondText read, so a full edit comes back whole.
  edit->SetMaxLength(20);
  edit->SetVAlign(VC_V_ALIGN_BOTTOM);
  edit->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetTipText(tip);
  parent->AddChild(edit);
  return edit;
}

}  // namespace

AccountForm::AccountForm() {
  SetUseFocus(1);
  CompanyBox = NewDownBox(this);
  CompanyBox->SetPos(157, 27);
  CompanyBox->SetSize(338, 22);
  SiteBox = NewDownBox(this);
  SiteBox->SetPos(157, 67);
  SiteBox->SetSize(338, 22);
  UserEdit = NewEdit(this, 338, 34, VC_V_ALIGN_BOTTOM, 20, false);
  UserEdit->SetPos(157, 95);
  UserEdit->SetTipText(Text(28).c_str());
  PasswordEdit = NewPsdEdit(this, Text(154).c_str());
  PasswordEdit->SetPos(157, 136);
  PasswordEdit->SetSize(338, 34);
  SecondEdit = NewPsdEdit(this, Text(155).c_str());
  SecondEdit->SetPos(330, 136);
  SecondEdit->SetSize(165, 34);
  SameCheck = NewCheck(this, Text(153).c_str());
  SameCheck->SetPos(500, 145);
  SameCheck->SetSize(115, 34);
  SameCheck->Owner = this;
  ShowSecond(false);
  auto* self = static_cast<VCCallback*>(this);
  CompanyBox->SetOnClick(self, static_cast<VCOnMouse>(&AccountForm::OnCompanyBoxClick));
  SiteBox->SetOnClick(self, static_cast<VCOnMouse>(&AccountForm::OnSiteBoxClick));
}

// The picker pointers stay null until their box is first clicked, hence the checks.
AccountForm::~AccountForm() {
  // The pickers are forms of their own, owned by the panel.
  if (CorpPicker != nullptr) CorpPicker->Close();
  if (SitePicker != nullptr) SitePicker->Close();
}

// A new company clears the site, which was chosen under the former one. Whoever sets both must
// therefore set the company first and the site second. Null changes nothing.
void AccountForm::SetCompany(const TLoginCompany* company) {
  if (company == nullptr) return;
  company_ = company;
  CompanyBox->Text = CompanyName(company);
  CompanyBox->SetText(CompanyBox->Text.c_str());
  site_ = nullptr;
  SiteBox->Text.clear();
  SiteBox->SetText(L"");
  CompanyBox->Redraw();
  SiteBox->Redraw();
}

// The site decides the letter case of the user edit, whether a second password is asked for and
// whether the user is padded. site_ is stored first because ApplyZeroFill reads it. Null keeps the
// present site.
void AccountForm::SetSite(const TLoginSite* site) {
  if (site == nullptr) return;
  site_ = site;
  SiteBox->Text = SiteBoxText(site);
  SiteBox->SetText(SiteBox->Text.c_str());
  UserEdit->SetCharCase(site->upperCase != 0 ? VC_CHAR_CASE_UPPER : VC_CHAR_CASE_NORMAL);
  ShowSecond(IsCertificateKind(site->certKind));
  ApplyZeroFill();
  Redraw();
}

// The second edit lies over the right part of the wide password edit: 157 + 338 and 330 + 165 both
// end at 495. Shrunk to 165, the password edit ends at 322 and leaves the second one free.
void AccountForm::ShowSecond(bool show) {
  PasswordEdit->SetSize(show ? 165 : 338, 34);
  if (show) {
    SecondEdit->Show();
    SameCheck->Show();
  } else {
    SecondEdit->Hide();
    SameCheck->Hide();
  }
}

// Goes by what is visible, not by the site: RefreshState hides the check for a logged-in account,
// and the answer is then false even for a certificate site.
bool AccountForm::SecondShown() const { return SameCheck->IsShow() != 0; }

// For this one gateway and company code the user is padded on the left to 12 characters: "12345"
// becomes "000000012345". An empty user stays empty, and 12 or more characters stay as they are,
// so repeated calls add nothing. Only the edit changes; the record gets the padded name in Leave.
void AccountForm::ApplyZeroFill() {
  if (site_ == nullptr || site_->group == nullptr) return;
  if (std::strcmp(site_->gatewayName, "XOneGateway") != 0 || std::strcmp(site_->group->companyCode, "1157") != 0) return;
  std::wstring user = EditText(UserEdit, 20);
  if (user.empty() || user.size() >= 12) return;
  user.insert(0, 12 - user.size(), L'0');
  UserEdit->SetText(user.c_str());
}

std::wstring AccountForm::UserText() const { return EditText(UserEdit, 20); }
// This and SecondText return plain copies, which the caller has to wipe.
std::wstring AccountForm::PasswordText() const { return EditText(PasswordEdit, 20); }
std::wstring AccountForm::SecondText() const { return EditText(SecondEdit, 20); }

// While the check is ticked the second password is taken from the first, so its edit is disabled.
void AccountForm::OnMessage(int msg, std::int64_t, std::int64_t) {
  if (msg != 1329) return;
  SecondEdit->SetEnabled(SameCheck->GetChecked() ? 0 : 1);
  Redraw();
}

void AccountForm::OnCompanyBoxClick(void*, unsigned short, int, int) {
  // The picker is made at the first click, with the panel's form as its owner, and kept for later
  // clicks.
  if (CorpPicker == nullptr) {
    CorpPicker = new TCorpForm(GetOwnerForm());
    CorpPicker->SetSize(392, 286);
    CorpPicker->OwnerPanel = this;
  }
  int x = 0, y = 0;
  if (!ScreenPos(CompanyBox, x, y)) return;
  float w = 0, h = 0;
  CompanyBox->GetSize(w, h);
  // The current company is passed on before the picker is shown, so that it opens on the present
  // choice.
  CorpPicker->Select(company_);
  // Two pixels up from the box's lower edge: with a box 22 high, the picker starts 20 below the
  // box's top.
  CorpPicker->SetPos(x, y + static_cast<int>(h) - 2);
  CorpPicker->ShowTop(1, nullptr);
  CorpPicker->Redraw();
}

void AccountForm::OnSiteBoxClick(void*, unsigned short, int, int) {
  if (SitePicker == nullptr) {
    SitePicker = new TServerForm(GetOwnerForm());
    SitePicker->SetSize(446, 285);
    SitePicker->OwnerPanel = this;
  }
  int x = 0, y = 0;
  if (!ScreenPos(SiteBox, x, y)) return;
  float w = 0, h = 0;
  SiteBox->GetSize(w, h);
  SitePicker->SetPos(x, y + static_cast<int>(h) - 2);
  // site_ may be null here, as it is after a change of company.
  SitePicker->ShowFor(company_, site_);
  SitePicker->ShowTop(1, nullptr);
  SitePicker->Redraw();
}

void AccountForm::MsgDraw(void* renderTarget) { VCPanel::MsgDraw(renderTarget); }

void AccountForm::DrawMessage(void* renderTarget, const std::wstring& text, bool error, const D2D_RECT_F& r,
                              int vAlign) {
  if (text.empty()) return;
  TPainter painter(renderTarget);
  painter.DrawTextEx(text.c_str(), r, PaletteColor(error ? 5 : 9), GetLoginIconFont()->Text13, 2, vAlign);
}

// ---- SinglePanel -------------------------------------------------------------------

SinglePanel::SinglePanel() {
  MultiLink = NewButton(this, Text(24).c_str(), TButton::kLink);
  MultiLink->SetPos(360, 182);
  MultiLink->SetSize(135, 18);
  MultiLink->Align = 2;
  QrLink = NewButton(this, Text(111).c_str(), TButton::kLink);
  QrLink->SetPos(157, 182);
  QrLink->SetSize(67, 18);
  QrLink->Align = 0;
  // Hidden until SetSite meets a site whose gateway offers this login.
  QrLink->Hide();
  for (TButton* link : {MultiLink, QrLink}) {
    link->SetTextColor(PaletteColor(10), VC_STATUS_ALL);
    link->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  }
  LoginButton = NewButton(this, Text(22).c_str(), TButton::kPlain);
  LoginButton->SetPos(157, 234);
  LoginButton->SetSize(336, 31);
  if (!IsMultiAccountAllowed()) MultiLink->Hide();
  // The bindings and the two calls after it use the buttons made above, so they come last.
  // ShowFirstAccount goes before RefreshState, which does nothing while account_ is null.
  SinglePanel::BindEvents();
  ShowFirstAccount();
  RefreshState();
}

void SinglePanel::BindEvents() {
  auto* self = static_cast<VCCallback*>(this);
  for (TButton* b : {MultiLink, QrLink, LoginButton}) b->SetOnClick(self, static_cast<VCOnMouse>(&SinglePanel::OnClick));
  UserEdit->SetOnKillFocus(self, static_cast<VCOnNotify>(&SinglePanel::OnUserKillFocus));
  UserEdit->SetOnDrawAfter(self, static_cast<VCOnDraw>(&SinglePanel::OnUserDrawn));
}

// account_ is borrowed from the list, which owns the record through a unique_ptr; the record keeps
// its address when the list is reordered. With an empty list account_ is left as it was.
void SinglePanel::ShowFirstAccount() {
  LoginAccountList& list = GetLoginAccountList();
  if (!list.accounts.empty()) account_ = list.accounts.front().get();
  if (account_ != nullptr) {
    // Company before site, since setting the company clears the site.
    if (account_->company != nullptr) SetCompany(account_->company);
    SetSite(account_->site);
    UserEdit->SetText(account_->user.c_str());
    // SetSite has padded the text that stood in the edit before; the account's own user was put in
    // after it and needs its own pass.
    ApplyZeroFill();
  }
  MultiLink->SetCaption(Text(24).c_str());
  QrLink->SetCaption(Text(111).c_str());
}

void SinglePanel::SetCompany(const TLoginCompany* company) {
  if (company == nullptr) return;
  AccountForm::SetCompany(company);
  if (account_ != nullptr) account_->company = company;
}

void SinglePanel::SetSite(const TLoginSite* site) {
  if (site == nullptr) return;
  // The record is updated along with the form, so a later login uses the site on show.
  if (account_ != nullptr) account_->site = site;
  if (std::strcmp(site->gatewayName, "CindralGateway") == 0)
    QrLink->Show();
  else
    QrLink->Hide();
  AccountForm::SetSite(site);
}

// State 2 is logged in: the password fields go, the rest is greyed and disabled, and the button's
// caption changes because it now logs out. State 4 is a login under way: the button and the link
// to the other panel are disabled, so no second run starts from here.
void SinglePanel::RefreshState() {
  if (account_ == nullptr) return;
  const bool in = account_->state == 2;
  if (in) {
    PasswordEdit->Hide();
    SecondEdit->Hide();
    SameCheck->Hide();
  } else {
    PasswordEdit->Show();
    ShowSecond(site_ != nullptr && IsCertificateKind(site_->certKind));
  }
  const D3DCOLORVALUE& text = PaletteColor(in ? 4 : 9);
  CompanyBox->SetTextColor(text, VC_STATUS_ALL);
  SiteBox->SetTextColor(text, VC_STATUS_ALL);
  UserEdit->SetTextColor(text, VC_STATUS_ALL);
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{CompanyBox, SiteBox, UserEdit, PasswordEdit, SecondEdit})
    c->SetEnabled(in ? 0 : 1);
  const bool busy = account_->state == 4;
  LoginButton->SetEnabled(busy ? 0 : 1);
  MultiLink->SetEnabled(busy ? 0 : 1);
  LoginButton->SetCaption(Text(in ? 23 : 22).c_str());
  Redraw();
}

void SinglePanel::Login() {
  if (account_ == nullptr) return;
  std::wstring password = PasswordText(), second = SecondText();
  // Masked copies are made before the plain ones are wiped below; only masked text goes into the
  // record.
  const std::wstring maskedPassword = MaskWide(password), maskedSecond = MaskWide(second);
  // An empty edit does not overwrite a password typed earlier.
  if (!password.empty()) account_->typedPassword = maskedPassword;
  if (SecondShown()) account_->typedSecond = SameCheck->GetChecked() ? account_->typedPassword : maskedSecond;
  // Noted now, because the string is wiped before the check that needs it.
  const bool noPassword = password.empty();
  Wipe(password);
  Wipe(second);
  // The button doubles as logout, so a logged-in account leaves here without any check of the
  // password.
  if (account_->state == 2) {
    NotifyForm(this, kEvLogout, this, reinterpret_cast<std::int64_t>(account_));
    return;
  }
  if (account_->user.empty() || noPassword) {
    account_->state = 1;
    // A non-zero code makes MsgDraw use the error colour for the message.
    account_->errorCode = -1;
    account_->message = Text(104);
    Redraw();
    return;
  }
  std::vector<TLoginAccount*>& pending = GetPendingLogins();
  // The run consists of this one account; what an earlier run left in the queue is dropped.
  pending.clear();
  TLoginAccount* first = GetLoginAccountList().accounts.front().get();
  if (first->state != 2) first->fromList = 0;
  first->selected = 1;
  // The user's own run: its end is told to the window, also for an account
  // whose last login was a silent one (timed, or the reconnect's), which
  // left the window open for good after it.
  first->timedLogin = 0;
  pending.push_back(first);
  first->state = 4;
  NotifyForm(this, kEvStartRun, this, 0);
  // After the event, so that the controls show the state as the form's handler left it.
  RefreshState();
}

// Settles which record the typed user means. With A, B, C in the list, typing C moves it to the
// front: C, A, B. Typing an unknown D renames A to D and drops the secrets kept under A. Typing A
// changes nothing.
void SinglePanel::Leave() {
  ApplyZeroFill();
  if (account_ == nullptr) return;
  LoginAccountList& list = GetLoginAccountList();
  // Read after the zero fill, so the padded name is what gets compared and stored.
  const std::wstring user = UserText();
  auto found = std::find_if(list.accounts.begin(), list.accounts.end(),
                            [&](const std::unique_ptr<TLoginAccount>& a) { return a->user == user; });
  if (found != list.accounts.end() && found != list.accounts.begin()) {
    // Taken out before the erase, which would otherwise destroy the record with its slot.
    std::unique_ptr<TLoginAccount> moved = std::move(*found);
    list.accounts.erase(found);
    list.accounts.insert(list.accounts.begin(), std::move(moved));
  } else if (!list.accounts.empty() && list.accounts.front()->user != user) {
    // Copied first, because the next line overwrites the name ForgetSecrets needs.
    const std::wstring oldUser = list.accounts.front()->user;
    list.accounts.front()->user = user;
    list.ForgetSecrets(oldUser);
  }
  if (!list.accounts.empty()) account_ = list.accounts.front().get();
}

void SinglePanel::MsgKillFocus() { Leave(); }

void SinglePanel::OnUserKillFocus(void*) { Leave(); }

// Puts the focus in the first visible edit that is empty; with all of them filled it stays where
// it is. Two places, a character and the terminator, are enough to tell, so no whole password is
// copied out.
void SinglePanel::OnShown() {
  for (VCEdit* e : std::initializer_list<VCEdit*>{UserEdit, PasswordEdit, SecondEdit}) {
    if (!e->IsShow()) continue;
    wchar_t first[2] = {};
    e->GetText(first, 2);
    if (first[0] == 0) {
      e->SetFocus();
      return;
    }
  }
}

void SinglePanel::OnClick(void* sender, unsigned short, int, int) {
  if (sender == MultiLink) {
    NotifyForm(this, kEvShowPanel, this, kPanelMulti);
  } else if (sender == QrLink) {
    // No QR login for an account that is already in (2) or on its way (4).
    if (account_ == nullptr || account_->state == 2 || account_->state == 4) return;
    if (UserText().empty()) {
      ShowMessageBox(GetOwnerForm(), Text(48), Text(137), 0);
      return;
    }
    // No password: the server asks for the QR confirmation instead.
    GetLoginLogic().LoginTrade(account_, nullptr, 'R');
  } else if (sender == LoginButton) {
    Login();
  }
}

// Runs after the user edit has drawn itself and adds its text only while the password edit is
// hidden, which RefreshState does for a logged-in account.
void SinglePanel::OnUserDrawn(void*, void* renderTarget) {
  if (PasswordEdit->IsShow()) return;
  float w = 0, h = 0;
  UserEdit->GetSize(w, h);
  TPainter painter(renderTarget);
  painter.DrawText(Text(143).c_str(), {0, 0, w, h - 2}, PaletteColor(6), GetLoginIconFont()->Text15, 1, 1);
}

void SinglePanel::MsgDraw(void* renderTarget) {
  AccountForm::MsgDraw(renderTarget);
  if (account_ != nullptr)
    DrawMessage(renderTarget, account_->message, account_->errorCode != 0, {150, 197, 500, 232}, 1);
}

}  // namespace logindesk
