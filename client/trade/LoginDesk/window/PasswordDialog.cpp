#include "PasswordDialog.h"

#include <algorithm>
#include <cstring>

#include "Accounts.h"
#include "Buttons.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "Routines.h"
#include "WindowText.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

enum : unsigned { kMsgPasswordAnswer = 1040 };
constexpr int kFullWidth = 360, kFullHeight = 258, kIntroHeight = 220;

std::string PwGbk(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }

VLForm* PwMainForm() {
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// The password a login used, GBK at 181. ClientLink hands it on as the
// trade hub holds it, already decoded: only what the client sends is
// raised by 128, so nothing is subtracted here.
std::wstring StoredPassword(const korvane::TLoginInfo& login) {
  std::string gbk = FieldText(login.Password, 0, sizeof login.Password);
  std::wstring wide = platform::ToWide(gbk, platform::kCodePageGbk);
  Wipe(gbk);
  if (wide.size() > 51) wide.resize(51);
  return wide;
}

}  // namespace

TModifyPassword::TModifyPassword(int mode) : mode_(mode) {}

TModifyPassword::~TModifyPassword() {
  {
    LoginLogic& logic = GetLoginLogic();
    std::lock_guard<std::recursive_mutex> guard(logic.lock);
    if (logic.passwordDialog == this) logic.passwordDialog = nullptr;
  }
  for (korvane::TLoginInfo& login : logins_) Wipe(login.Password, sizeof login.Password);
}

bool TModifyPassword::Build(const wchar_t* title, VLForm* owner) {
  if (GetLoginGlobals().mainShell == nullptr) return false;
  Create(owner != nullptr ? owner : PwMainForm(), title, kFullWidth, kFullHeight);
  LoginLogic& logic = GetLoginLogic();
  std::lock_guard<std::recursive_mutex> guard(logic.lock);
  logic.passwordDialog = this;
  return Popup() != nullptr;
}

void TModifyPassword::OnCreate(VCBaseCtrl* content) {
  TypeBox = NewComBox(content, 13);
  AccountBox = NewComBox(content, 13);
  AccountBox->Target = this;
  const int tips[3] = {37, 38, 39};
  for (int i = 0; i < 3; ++i) {
    Edits[i] = NewEdit(content, 302, 25, VC_V_ALIGN_CENTER, 20, true);
    Edits[i]->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    Edits[i]->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
    Edits[i]->SetFrameColor(PaletteColor(23), VC_STATUS_DISABLE);
    Edits[i]->SetTipText(Text(tips[i]).c_str());
  }
  Edits[0]->SetImmEnable(0);
  ConfirmButton = NewButton(content, Text(26).c_str(), TButton::kPlain);
  SecondButton = NewButton(content, Text(mode_ == 0 ? 27 : 40).c_str(), TButton::kPlain);
  SecondButton->SetBackColor(PaletteColor(31), VC_STATUS_ALL);
  SecondButton->SetBackColor(PaletteColor(32), VC_STATUS_HOVER);
  SecondButton->SetTextColor(PaletteColor(3), VC_STATUS_ALL);

  intro_ = new VCPanel();
  intro_->SetPos(0, 0);
  intro_->SetSize(kFullWidth, kIntroHeight);
  content->AddChild(intro_);
  IntroConfirm = NewButton(intro_, Text(26).c_str(), TButton::kPlain);
  IntroConfirm->SetPos(40, 159);
  IntroConfirm->SetSize(130, 31);
  IntroSecond = NewButton(intro_, Text(40).c_str(), TButton::kPlain);
  IntroSecond->SetPos(190, 159);
  IntroSecond->SetSize(130, 31);
  intro_->Hide();

  auto* self = static_cast<VCCallback*>(this);
  intro_->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TModifyPassword::OnIntroDrawn));
  intro_->SetOnMouseUp(self, static_cast<VCOnMouse>(&TModifyPassword::OnMouseUp));  // its close glyph
  TypeBox->Target = this;
  for (TButton* b : {ConfirmButton, SecondButton, IntroConfirm, IntroSecond})
    b->SetOnClick(self, static_cast<VCOnMouse>(&TModifyPassword::OnButton));
  Layout();
}

bool TModifyPassword::IntroShown() const { return intro_ != nullptr && intro_->IsShow() != 0; }

int TModifyPassword::Open(int showKind) {
  if (Popup() == nullptr) return 0;
  for (korvane::TLoginInfo& login : logins_) Wipe(login.Password, sizeof login.Password);
  logins_.clear();
  GetLoginContainer().Reload(GetLoginGlobals().clientLink);
  const korvane::TContainer& all = GetLoginContainer().Items();
  for (int i = 0; i < all.Count(); ++i) logins_.push_back(all.Get<korvane::TLoginInfo>(i));
  if (mode_ == 1) {
    LoginAccountList& list = GetLoginAccountList();
    std::erase_if(logins_, [&](const korvane::TLoginInfo& login) {
      return login.LoginState != 11 || list.FindByUser(FieldText(login.UserNo, 0, sizeof login.UserNo)) == nullptr;
    });
    if (logins_.empty()) return 0;
    SetSize(kFullWidth, kIntroHeight);
    intro_->Show();
  }
  Fill();
  Layout();
  if (showKind == 0)
    ShowModal();
  else
    Show(true);
  return 1;
}

void TModifyPassword::Fill() {
  message_ = mode_ == 1 ? Text(140) : std::wstring();
  TypeBox->Clear();
  TypeBox->AddItem(Text(41).c_str(), 0, L"");
  TypeBox->AddItem(Text(42).c_str(), 1, L"");
  TypeBox->SetCurSel(0);
  AccountBox->Clear();
  for (std::size_t i = 0; i < logins_.size(); ++i) {
    const korvane::TLoginInfo& login = logins_[i];
    if (mode_ == 0 && login.IsReady != 1) continue;
    const std::wstring user = platform::ToWide(FieldText(login.UserNo, 0, sizeof login.UserNo), platform::kCodePageGbk);
    AccountBox->AddItem(user.c_str(), i, L"");
  }
  AccountBox->SetCurSel(0);
  if (mode_ == 1) {
    if (const korvane::TLoginInfo* login = ChosenLogin()) {
      std::wstring old = StoredPassword(*login);
      Edits[0]->SetText(old.c_str());
      Wipe(old);
    }
    Edits[0]->SetReadOnly(1);
  }
  Edits[1]->SetText(L"");
  Edits[2]->SetText(L"");
}

const korvane::TLoginInfo* TModifyPassword::ChosenLogin() const {
  // The item names the login by its user; the copy is found by that text.
  for (const korvane::TLoginInfo& login : logins_) {
    const std::wstring user = platform::ToWide(FieldText(login.UserNo, 0, sizeof login.UserNo), platform::kCodePageGbk);
    if (user == AccountBox->Text && (mode_ == 1 || login.IsReady == 1)) return &login;
  }
  return nullptr;
}

void TModifyPassword::Layout() {
  const korvane::TLoginInfo* login = ChosenLogin();
  const bool typed = mode_ == 0 && login != nullptr &&
                     FieldText(login->TradeApi, 0, sizeof login->TradeApi) == "CindralGateway";
  if (typed) {
    TypeBox->Show();
    TypeBox->SetPos(30, 48);
    TypeBox->SetSize(146, 25);
    AccountBox->SetPos(186, 48);
    AccountBox->SetSize(146, 25);
  } else {
    TypeBox->Hide();
    AccountBox->SetPos(30, 48);
    AccountBox->SetSize(302, 25);
  }
  for (int i = 0; i < 3; ++i) {
    Edits[i]->SetPos(30, 88 + 40.0f * i);
    Edits[i]->SetSize(302, 25);
  }
  ConfirmButton->SetPos(40, 210);
  ConfirmButton->SetSize(130, 31);
  SecondButton->SetPos(190, 210);
  SecondButton->SetSize(130, 31);
  if (Content() != nullptr) Content()->Redraw();
}

bool TModifyPassword::TypeIsSecond() const { return TypeBox->IsShow() != 0 && TypeBox->CurSel == 1; }

void TModifyPassword::Fail(int text, int focus) {
  message_ = Text(text);
  if (focus >= 0) Edits[focus]->SetFocus();
  if (Content() != nullptr) Content()->Redraw();
}

void TModifyPassword::OnButton(void* sender, unsigned short, int, int) {
  if (sender == ConfirmButton || sender == IntroConfirm) OnConfirm();
  if (sender == SecondButton || sender == IntroSecond) OnSecondButton();
}

void TModifyPassword::OnConfirm() {
  if (IntroShown()) {
    SetSize(kFullWidth, kFullHeight);
    intro_->Hide();
    return;
  }
  const korvane::TLoginInfo* login = ChosenLogin();
  if (login == nullptr) return Fail(86, -1);
  std::wstring old = EditText(Edits[0], 51), fresh = EditText(Edits[1], 51), repeat = EditText(Edits[2], 51);
  struct Wiper {
    std::wstring* texts[3];
    ~Wiper() {
      for (std::wstring* t : texts) Wipe(*t);
    }
  } wiper{{&old, &fresh, &repeat}};
  if (old.empty()) return Fail(140, 0);
  if (fresh.empty()) return Fail(44, 1);
  if (fresh == old) return Fail(45, 1);
  if (fresh != repeat) return Fail(46, 2);
  if (std::any_of(fresh.begin(), fresh.end(), [](wchar_t c) { return c > 0x80; })) return Fail(108, 2);

  if (mode_ == 1) {
    TLoginAccount* account = GetLoginAccountList().FindByUser(PwGbk(AccountBox->Text));
    GetLoginLogic().LoginTrade(account, fresh.c_str(), 'Y');
    Close();
    return;
  }
  const bool second = TypeIsSecond();
  std::uint8_t request[85] = {};
  CopyField(reinterpret_cast<char*>(request), 21, FieldText(login->UserNo, 0, sizeof login->UserNo));
  CopyField(reinterpret_cast<char*>(request) + 21, 21, FieldText(login->Sign, 0, sizeof login->Sign));
  // The passwords travel as every password the client sends, each GBK byte
  // raised by 128: the trade hub subtracts 128 before it passes them on.
  std::string oldGbk = PwGbk(old), freshGbk = PwGbk(fresh);
  std::string oldSent = MaskNarrow(oldGbk), freshSent = MaskNarrow(freshGbk);
  CopyField(reinterpret_cast<char*>(request) + 42, 21, oldSent);
  CopyField(reinterpret_cast<char*>(request) + 63, 21, freshSent);
  Wipe(oldSent);
  Wipe(freshSent);
  request[84] = second ? 'P' : 'T';
  std::wstring stored = StoredPassword(*login);
  const bool oldMatches = stored == old;
  Wipe(stored);
  Wipe(oldGbk);
  Wipe(freshGbk);
  if (!oldMatches && !second) {
    Wipe(request, sizeof request);
    return Fail(47, 0);
  }
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  const int result = link != nullptr ? link->ChangePassword(request) : -1;
  Wipe(request, sizeof request);
  if (result == -1) return Fail(47, 0);
  message_.clear();
  if (Content() != nullptr) Content()->Redraw();
}

void TModifyPassword::OnSecondButton() {
  if (mode_ == 1) {
    TLoginAccount* account = GetLoginAccountList().FindByUser(PwGbk(AccountBox->Text));
    std::wstring old = EditText(Edits[0], 51);
    if (account != nullptr) GetLoginLogic().LoginTrade(account, old.c_str(), 'Y');
    Wipe(old);
  }
  Close();
}

void TModifyPassword::OnAnswer(const std::uint8_t* errorRecord, const korvane::TLoginInfo& login) {
  if (mode_ != 0) return;
  if (errorRecord != nullptr) {
    const std::string text = FieldText(errorRecord, 68, 201);
    message_ = platform::ToWide(text, platform::kCodePageUtf8);
    if (Content() != nullptr) Content()->Redraw();
    return;
  }
  const bool second = TypeIsSecond();
  // The box comes while the dialog still shows: hiding a modal form ends
  // its run with a quit message, which the box's own run would take at
  // once (the box would never show, the success would go unsaid).
  ShowMessageBox(PwMainForm(), Text(48), Text(13), 0);
  Show(false);
  if (!second) {
    const std::string user = FieldText(login.UserNo, 0, sizeof login.UserNo);
    const std::string sign = FieldText(login.Sign, 0, sizeof login.Sign);
    if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->TradeLogout(user.c_str(), sign.c_str());
    WriteLogLineA("LogoutTrade:User=" + user + "\n");
  }
  Close();
}

void TModifyPassword::Close() {
  if (mode_ == 1) {
    Show(false);
    return;
  }
  {
    LoginLogic& logic = GetLoginLogic();
    std::lock_guard<std::recursive_mutex> guard(logic.lock);
    if (logic.passwordDialog == this) logic.passwordDialog = nullptr;
  }
  korvane::kit::TModal::Close();
}

void TModifyPassword::OnCtrlNotify(int event, void* sender, std::int64_t) {
  if (event == 1039 && sender == AccountBox) {
    if (mode_ == 1)
      if (const korvane::TLoginInfo* login = ChosenLogin()) {
        std::wstring old = StoredPassword(*login);
        Edits[0]->SetText(old.c_str());
        Wipe(old);
      }
    Layout();
  }
  if (event == 1039 && sender == TypeBox && Content() != nullptr) Content()->Redraw();
}

void TModifyPassword::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id != kMsgPasswordAnswer) return;
  std::uint8_t record[269] = {};
  korvane::TLoginInfo login{};
  const bool hasRecord = GetLoginLogic().TakePasswordResult(record, &login);
  OnAnswer(hasRecord ? record : nullptr, login);
}

D2D_RECT_F TModifyPassword::EyeRect(int edit) const {
  float x = 0, y = 0, w = 0, h = 0;
  Edits[edit]->GetPos(x, y);
  Edits[edit]->GetSize(w, h);
  return {x + w + 3, y, x + w + 18, y + h};
}

void TModifyPassword::OnMouseUp(void* sender, unsigned short keys, int x, int y) {
  const D2D_RECT_F close = CloseRect();
  if (x >= close.left && x <= close.right && y >= close.top && y <= close.bottom) {
    OnSecondButton();
    return;
  }
  for (int i = 0; i < 3; ++i) {
    const D2D_RECT_F eye = EyeRect(i);
    if (x < eye.left || x >= eye.right || y < eye.top || y >= eye.bottom) continue;
    shown_[i] = !shown_[i];
    Edits[i]->SetPasswordChar(shown_[i] ? 0 : L'*');
    Edits[i]->Redraw();
    if (Content() != nullptr) Content()->Redraw();
    return;
  }
  (void)sender;
  (void)keys;
}

void TModifyPassword::OnPaintContent(TPainter& painter, float w, float h) {
  const LoginIconFont* fonts = GetLoginIconFont();
  painter.FillRect({5, h - 18, w - 2, h - 1}, PaletteColor(3));
  painter.DrawText(message_.c_str(), {5, h - 18, w - 2, h - 1}, PaletteColor(5), fonts->Text11, 0, 2);
  for (int i = 0; i < 3; ++i)
    painter.DrawLoginIcon(shown_[i] ? kGlyphEyeOpen : kGlyphEyeShut, EyeRect(i), PaletteColor(23), fonts->Text15);
  if (TypeBox->IsShow() && TypeBox->CurSel == 0) {
    const std::wstring hint = Text(140);
    painter.FillRect({30, 148, w - 2, 173}, PaletteColor(3));
    painter.DrawText(hint.c_str(), {30, 148, w - 2, 173}, PaletteColor(9), fonts->Text11, 0, 2);
  }
}

void TModifyPassword::OnIntroDrawn(void*, void* renderTarget) {
  float w = 0, h = 0;
  intro_->GetSize(w, h);
  const LoginIconFont* fonts = GetLoginIconFont();
  TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PaletteColor(3));
  painter.StrokeRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, PaletteColor(23), 1);
  painter.FillRect({0, 0, w, 30}, PaletteColor(23));
  const std::wstring title = Text(48), intro = Text(49);
  painter.DrawText(title.c_str(), {37, 0, w, 30}, PaletteColor(3), fonts->Text14, 0, 2);
  painter.DrawLoginIcon(kGlyphNotice, {15, 7, 30, 22}, PaletteColor(3), fonts->Text14);
  D2D_RECT_F close = CloseRect();
  if (CloseHover()) close = {close.left - 1, close.top - 1, close.right + 1, close.bottom + 1};
  painter.DrawLoginIcon(kGlyphClose, close, PaletteColor(CloseHover() ? 4 : 3), fonts->Text14);
  painter.DrawTextEx(intro.c_str(), {50, 30, w - 50, 159}, PaletteColor(9), fonts->Text14, 2, 2);
}

bool RunChangePasswordDialog() {
  auto* dialog = new TModifyPassword(0);
  const std::wstring title = Text(50);
  if (!dialog->Build(title.c_str(), nullptr)) {
    delete dialog;
    return false;
  }
  dialog->Open(0);
  delete dialog;
  return true;
}

}  // namespace logindesk
