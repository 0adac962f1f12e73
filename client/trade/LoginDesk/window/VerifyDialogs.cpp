#include "VerifyDialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Buttons.h"
#include "Catalogue.h"
#include "CheckedFormat.h"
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

constexpr std::size_t kMethodRecord = 244;

std::string VdGbk(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }
std::wstring VdWide(const std::string& gbk) { return platform::ToWide(gbk, platform::kCodePageGbk); }

VLForm* VdMainForm() {
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

std::wstring MethodText(char letter) {
  switch (letter) {
    case 'M': return Text(56);
    case 'S': return Text(55);
    case 'T': return L"TOTP";
    case 'W': return Text(57);
    default: return {};
  }
}

}  // namespace

// ---- TCodeCountdown -------------------------------------------------------------

void TCodeCountdown::Start(VCBaseCtrl* content, TButton* code, TButton* go, TEdit* codeEdit,
                           const std::uint8_t* record, std::size_t size) {
  seconds_ = kCodeCountdown;
  if (content != nullptr) content->SetTimer(1000);
  go->SetEnabled(1);
  code->SetEnabled(0);
  ShowCaption(code);
  const std::string where = record != nullptr && size > 42 ? FieldText(record, 42, size - 42) : std::string();
  codeEdit->SetTipText((Text(58) + VdWide(where)).c_str());
}

void TCodeCountdown::Tick(VCBaseCtrl* content, TButton* code) {
  if (seconds_ > 0) --seconds_;
  if (seconds_ <= 0) {
    if (content != nullptr) content->SetTimer(0);
    code->SetEnabled(1);
  }
  ShowCaption(code);
  code->Redraw();
}

void TCodeCountdown::ShowCaption(TButton* code) const {
  const std::wstring ask = Text(54);
  const std::wstring text =
      seconds_ <= 0 ? ask : korvane::common::FormatChecked(L"%s(%ds)", {ask.c_str(), seconds_});
  code->SetCaption(text.c_str());
}

// ---- TSecondVertify -------------------------------------------------------------

TSecondVertify::TSecondVertify() = default;

TSecondVertify::~TSecondVertify() {
  LoginLogic& logic = GetLoginLogic();
  std::lock_guard<std::recursive_mutex> guard(logic.lock);
  if (logic.secondVerifyDialog == this) logic.secondVerifyDialog = nullptr;
}

bool TSecondVertify::Build(VLForm* owner) {
  const std::wstring title = Text(52);
  Create(owner, title.c_str(), 360, 224);
  LoginLogic& logic = GetLoginLogic();
  std::lock_guard<std::recursive_mutex> guard(logic.lock);
  logic.secondVerifyDialog = this;
  return Popup() != nullptr;
}

void TSecondVertify::OnCreate(VCBaseCtrl* content) {
  MethodBox = NewComBox(content, 13);
  MethodBox->Target = this;
  AddressBox = NewComBox(content, 13);
  AddressBox->Target = this;
  CodeEdit = NewEdit(content, 220, 25, VC_V_ALIGN_CENTER, 20, false);
  CodeEdit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  CodeEdit->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  CodeEdit->SetTipText(Text(53).c_str());
  CodeButton = NewButton(content, Text(54).c_str(), TButton::kPlain);
  ConfirmButton = NewButton(content, Text(26).c_str(), TButton::kPlain);
  for (TButton* b : {CodeButton, ConfirmButton}) {
    b->SetBackColor(PaletteColor(31), VC_STATUS_DISABLE);
    b->SetTextColor(PaletteColor(3), VC_STATUS_DISABLE);
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TSecondVertify::OnButton));
  }
  TrustCheck = NewCheck(content, Text(107).c_str());
  Layout();
}

bool TSecondVertify::Totp() const { return MethodBox->Text == L"TOTP"; }

void TSecondVertify::Setup(const std::uint8_t* records, int count) {
  methods_.clear();
  countdown_.Reset();
  waiting_ = false;
  message_.clear();
  if (records == nullptr || count <= 0) return;
  user_ = FieldText(records, 0, 21);
  sign_ = FieldText(records, 21, 21);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* r = records + static_cast<std::size_t>(i) * kMethodRecord;
    const char letter = static_cast<char>(r[42]);
    if (methods_.count(letter) != 0) continue;  // a repeated letter keeps its first list
    std::vector<std::string> addresses;
    for (const std::string& a : SplitAny(FieldText(r, 43, 201), ",;/"))
      if (!a.empty()) addresses.push_back(a);
    methods_.emplace(letter, std::move(addresses));
  }
  MethodBox->Clear();
  for (const auto& [letter, addresses] : methods_)
    MethodBox->AddItem(MethodText(letter).c_str(), static_cast<std::uint64_t>(static_cast<unsigned char>(letter)), L"");
  MethodBox->SetCurSel(0);
  FillAddresses();

  header_.clear();
  if (const TLoginAccount* account = GetLoginAccountList().FindByUser(user_))
    if (account->site != nullptr) {
      if (const TLoginCompany* company = CompanyOfSite(account->site)) {
        const std::wstring name = VdWide(FieldText(company->company, 11, 51));
        header_ = account->user + L" " + name + L" " + VdWide(account->site->siteName);
        if (header_.size() > 260) header_.resize(260);
      }
    }
  const bool totp = Totp();
  ConfirmButton->SetEnabled(totp ? 1 : 0);
  CodeButton->SetEnabled(totp ? 0 : 1);
  RefreshCodeText();
  Layout();
  if (Content() != nullptr) Content()->Redraw();
}

void TSecondVertify::FillAddresses() {
  AddressBox->Clear();
  const char letter = static_cast<char>(MethodBox->GetSelData());
  auto found = methods_.find(letter);
  if (found != methods_.end())
    for (const std::string& address : found->second) {
      const std::wstring wide = VdWide(address);
      const std::wstring shown = letter == 'S' || letter == 'M' ? MaskUserId(wide) : wide;
      AddressBox->AddItem(shown.c_str(), 0, wide.c_str());
    }
  AddressBox->SetCurSel(0);
  Layout();
}

void TSecondVertify::Layout() {
  MethodBox->SetPos(20, 82);
  MethodBox->SetSize(90, 25);
  AddressBox->SetPos(120, 82);
  AddressBox->SetSize(220, 25);
  if (!Totp()) {
    AddressBox->Show();
    CodeEdit->SetPos(20, 117);
    CodeEdit->SetSize(220, 25);
    CodeButton->SetPos(250, 117);
    CodeButton->SetSize(90, 25);
    ConfirmButton->SetEnabled(CodeButton->GetEnabled() ? 0 : 1);
  } else {
    AddressBox->Hide();
    CodeEdit->SetPos(20, 117);
    CodeEdit->SetSize(320, 25);
    CodeButton->SetPos(260, 117);
    CodeButton->SetSize(0, 25);
    ConfirmButton->SetEnabled(1);
  }
  TrustCheck->SetPos(20, 147);
  TrustCheck->SetSize(100, 25);
  ConfirmButton->SetPos(115, 182);
  ConfirmButton->SetSize(130, 25);
}

void TSecondVertify::RefreshCodeText() { countdown_.ShowCaption(CodeButton); }

void TSecondVertify::OnCtrlNotify(int event, void* sender, std::int64_t) {
  if (event != 1039) return;
  if (sender == MethodBox) {
    const bool totp = Totp();
    if (!totp) CodeButton->SetEnabled(countdown_.Seconds() <= 0 ? 1 : 0);
    FillAddresses();
  }
  if (Content() != nullptr) Content()->Redraw();
}

void TSecondVertify::OnButton(void* sender, unsigned short, int, int) {
  if (sender == CodeButton) AskCode();
  if (sender == ConfirmButton) Confirm();
}

void TSecondVertify::AskCode() {
  CodeButton->SetEnabled(0);
  const char letter = static_cast<char>(MethodBox->GetSelData());
  wchar_t address[52] = {};
  AddressBox->GetSelExtra(address, 52);
  if (letter == 0 || address[0] == 0) return;
  std::uint8_t request[244] = {};
  CopyField(reinterpret_cast<char*>(request), 21, user_);
  CopyField(reinterpret_cast<char*>(request) + 21, 21, sign_);
  request[42] = static_cast<std::uint8_t>(letter);
  CopyField(reinterpret_cast<char*>(request) + 43, 52, VdGbk(address));
  if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->QryVerificationCode(request);
}

void TSecondVertify::Confirm() {
  std::wstring code = EditText(CodeEdit, 20);
  std::string gbk = VdGbk(code);
  if (gbk.size() > 10) gbk.resize(10);
  std::uint8_t request[55] = {};
  CopyField(reinterpret_cast<char*>(request), 21, user_);
  CopyField(reinterpret_cast<char*>(request) + 21, 21, sign_);
  CopyField(reinterpret_cast<char*>(request) + 42, 11, gbk);
  request[53] = TrustCheck->GetChecked() != 0 ? 'N' : 'T';
  request[54] = Totp() ? 'O' : 'T';
  if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->CheckVerificationCode(request);
  Wipe(request, sizeof request);
  Wipe(code);
  Wipe(gbk);
  RefreshCodeText();
  waiting_ = true;
}

void TSecondVertify::OnCodeSent(const std::uint8_t* record, std::size_t size) {
  countdown_.Start(Content(), CodeButton, ConfirmButton, CodeEdit, record, size);
  if (Content() != nullptr) Content()->Redraw();
}

void TSecondVertify::OnTimer() { countdown_.Tick(Content(), CodeButton); }

void TSecondVertify::OnLoginAnswer(int code) {
  if (!waiting_) return;
  if (code == 0) {
    waiting_ = false;
    Close();
    return;
  }
  message_ = Text(code == 14002 ? 9 : 8);
  if (Content() != nullptr) Content()->Redraw();
}

void TSecondVertify::OnMouseUp(void*, unsigned short, int x, int y) {
  const D2D_RECT_F close = CloseRect();
  if (x < close.left || x > close.right || y < close.top || y > close.bottom) return;
  TLoginAccount* account = GetLoginAccountList().FindByUser(user_);
  TLoginForm* window = GetLoginLogic().LoginWindow();
  if (account != nullptr && account->timedLogin == 0 && window != nullptr)
    window->OnCtrlNotify(kMsgLoginDone, nullptr, reinterpret_cast<std::int64_t>(account));
  Show(false);
}

void TSecondVertify::OnPaintContent(TPainter& painter, float w, float h) {
  const LoginIconFont* fonts = GetLoginIconFont();
  painter.FillRect({20, 45, 320, 70}, PaletteColor(3));
  painter.bold = true;
  painter.DrawText(header_.c_str(), {20, 45, 320, 70}, PaletteColor(9), fonts->Text13, 0, 2);
  painter.bold = false;
  painter.DrawText(message_.c_str(), {21, h - 30, w, h}, PaletteColor(5), fonts->Text13, 0, 2);
}

// ---- TCertificateApply -----------------------------------------------------------

namespace {

// The open PIN dialogs; a closed one goes when the next one is made or at
// teardown.
std::vector<std::unique_ptr<TCertificateApply>>& CertificateDialogs() {
  static std::vector<std::unique_ptr<TCertificateApply>> dialogs;
  return dialogs;
}

}  // namespace

void ShowCertificateApply(TLoginAccount* account, int mode) {
  if (account == nullptr) return;
  auto& dialogs = CertificateDialogs();
  std::erase_if(dialogs, [](const std::unique_ptr<TCertificateApply>& d) { return d->Popup() == nullptr; });
  dialogs.push_back(std::make_unique<TCertificateApply>(*account, mode));
  TCertificateApply* dialog = dialogs.back().get();
  dialog->Build(VdMainForm());
  dialog->Show(true);
}

void CloseCertificateDialogs() { CertificateDialogs().clear(); }

TCertificateApply::TCertificateApply(const TLoginAccount& account, int mode) : copy_(account), mode_(mode) {}

bool TCertificateApply::Build(VLForm* owner) {
  const std::wstring title = Text(mode_ == 0 ? 157 : 158);
  Create(owner, title.c_str(), 300, 198);
  message_.clear();
  SameCheck->SetChecked(1);
  PinEdit->SetEnabled(0);
  RepeatEdit->SetEnabled(0);
  return Popup() != nullptr;
}

void TCertificateApply::OnCreate(VCBaseCtrl* content) {
  SameCheck = NewCheck(content, Text(156).c_str());
  SameCheck->SetPos(30, 40);
  SameCheck->SetSize(170, 25);
  SameCheck->SetChecked(1);
  SameCheck->Owner = this;
  PinEdit = NewEdit(content, 170, 25, VC_V_ALIGN_CENTER, 20, true);
  PinEdit->SetPos(90, 74);
  RepeatEdit = NewEdit(content, 170, 25, VC_V_ALIGN_CENTER, 20, true);
  RepeatEdit->SetPos(90, 110);
  for (TEdit* e : {PinEdit, RepeatEdit}) {
    e->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    e->SetFrameColor(PaletteColor(4), VC_STATUS_ALL);
    e->SetFrameColor(PaletteColor(23), VC_STATUS_HOVER);
    e->SetEnabled(0);
  }
  CancelButton = NewButton(content, Text(27).c_str(), TButton::kPlain);
  CancelButton->SetPos(100, 165);
  CancelButton->SetSize(80, 25);
  CancelButton->SetBackColor(PaletteColor(31), VC_STATUS_ALL);
  CancelButton->SetBackColor(PaletteColor(32), VC_STATUS_HOVER);
  CancelButton->SetTextColor(PaletteColor(3), VC_STATUS_ALL);
  ConfirmButton = NewButton(content, Text(26).c_str(), TButton::kPlain);
  ConfirmButton->SetPos(200, 165);
  ConfirmButton->SetSize(80, 25);
  for (TButton* b : {CancelButton, ConfirmButton})
    b->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TCertificateApply::OnButton));
}

void TCertificateApply::OnCtrlNotify(int event, void*, std::int64_t) {
  if (event != 1329) return;
  const char open = SameCheck->GetChecked() != 0 ? 0 : 1;
  PinEdit->SetEnabled(open);
  RepeatEdit->SetEnabled(open);
  RedrawDialog();
}

void TCertificateApply::OnButton(void* sender, unsigned short, int, int) {
  if (sender == ConfirmButton) OnConfirm();
  if (sender == CancelButton) Close();
}

void TCertificateApply::OnConfirm() {
  std::wstring pin = EditText(PinEdit, 51), repeat = EditText(RepeatEdit, 51);
  std::wstring held;  // the PIN as the account holds secrets: raised by 128
  if (SameCheck->GetChecked() != 0) {
    held = copy_.fromList != 0 ? copy_.savedPassword : copy_.typedPassword;
  } else {
    if (pin.empty()) {
      message_ = Text(162);
      PinEdit->SetFocus();
    } else if (pin != repeat) {
      message_ = Text(163);
      RepeatEdit->SetFocus();
    }
    if (!message_.empty() && (pin.empty() || pin != repeat)) {
      Wipe(pin);
      Wipe(repeat);
      if (Content() != nullptr) Content()->Redraw();
      return;
    }
    held = MaskWide(pin);
  }
  Wipe(pin);
  Wipe(repeat);
  message_.clear();
  if (held.size() < 6) {
    Wipe(held);
    ShowMessageBox(Popup(), Text(48), Text(164), 0);
    return;
  }
  if (held.size() > 21) held.resize(21);
  if (mode_ == 0) {
    (copy_.fromList != 0 ? copy_.savedSecond : copy_.typedSecond) = held;
    Wipe(held);
    GetLoginLogic().LoginTrade(&copy_, nullptr, 'A');
    Close();
    return;
  }
  SendPinRequest(held);
  Wipe(held);
}

void TCertificateApply::SendPinRequest(const std::wstring& maskedPin) {
  std::uint8_t request[64] = {};
  CopyField(reinterpret_cast<char*>(request), 21, copy_.sign);
  std::string user = VdGbk(copy_.user);
  if (user.size() < 21) std::memcpy(request + 21, user.data(), user.size());
  std::wstring plain = UnmaskWide(maskedPin);
  std::string gbk = VdGbk(plain);
  // The PIN record carries the PIN in the clear, as the broker expects.
  if (gbk.size() < 21) std::memcpy(request + 42, gbk.data(), gbk.size());
  request[63] = 'P';
  TLoginAccount* listed = copy_.fromList != 0 ? GetLoginAccountList().FindByUser(user) : nullptr;
  if (listed != nullptr) {
    listed->savedSecond = maskedPin.substr(0, 21);
    listed->samePassword = SameCheck->GetChecked() != 0 ? 1 : 0;
  }
  if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->QryTrade31A0(request);
  Wipe(plain);
  Wipe(gbk);
  Wipe(request, sizeof request);
  Close();
}

void TCertificateApply::OnPaintContent(TPainter& painter, float w, float h) {
  const LoginIconFont* fonts = GetLoginIconFont();
  painter.DrawText(message_.c_str(), {21, h - 30, w, h}, PaletteColor(5), fonts->Text13, 0, 2);
  painter.StrokeRect({20, 50, w - 20, h - 45}, PaletteColor(1), 1);
  const D3DCOLORVALUE& label = PaletteColor(SameCheck->GetChecked() != 0 ? 4 : 9);
  const std::wstring repeat = Text(159);
  painter.DrawText(L"Pin", {20, 75, 85, 100}, label, fonts->Text13, 1, 2);
  painter.DrawText(repeat.c_str(), {20, 111, 85, 136}, label, fonts->Text13, 1, 2);
}

}  // namespace logindesk
