#include "ResetDialog.h"

#include <algorithm>
#include <cstring>

#include "Buttons.h"
#include "CheckedFormat.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "Routines.h"
#include "WindowText.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

enum : unsigned { kMsgResetDone = 1056 };
// The password field of the change request holds 20 bytes and its zero.
constexpr std::size_t kPasswordBytes = 20;

std::string RpGbk(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }

// A wide text into a GBK field only when it fits with its zero; else the
// field stays empty.
void PutWide(std::uint8_t* record, std::size_t offset, std::size_t size, const std::wstring& text) {
  std::string gbk = RpGbk(text);
  if (gbk.size() < size) std::memcpy(record + offset, gbk.data(), gbk.size());
  Wipe(gbk);
}

const struct {
  int text;
  const wchar_t* value;
} kIdTypes[] = {{117, L"1"}, {118, L"6"}, {119, L"9"}, {120, L"R"}, {121, L"B"}},
  kAreas[] = {{122, L"86"}, {123, L"852"}, {124, L"886"}, {125, L"65"}, {126, L""}};

TFilterEdit* NewFilterEdit(VLCtrl* parent, int mode, int tip) {
  auto* edit = new TFilterEdit();
  edit->FilterMode = mode;
  edit->SetSize(215, 25);  // the alignment is laid out for the size
  edit->SetMultilineMode(0);
  edit->SetVAlign(VC_V_ALIGN_CENTER);
  edit->SetMaxLength(50);
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  edit->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  edit->SetTextColor(PaletteColor(9), VC_STATUS_ALL);
  edit->SetTipTextColor(PaletteColor(4));
  if (tip > 0) edit->SetTipText(Text(tip).c_str());
  parent->AddChild(edit);
  return edit;
}

TEdit* NewResetEdit(VLCtrl* parent, int tip, bool password) {
  TEdit* edit = NewEdit(parent, 317, 25, VC_V_ALIGN_CENTER, 50, password);
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  if (tip > 0) edit->SetTipText(Text(tip).c_str());
  return edit;
}

}  // namespace

TRestPsd::TRestPsd(const TLoginAccount& account) : copy_(account) {}

TRestPsd::~TRestPsd() {
  LoginLogic& logic = GetLoginLogic();
  std::lock_guard<std::recursive_mutex> guard(logic.lock);
  if (logic.resetDialog == this) logic.resetDialog = nullptr;
}

bool TRestPsd::Build(VLForm* owner) {
  {
    LoginLogic& logic = GetLoginLogic();
    std::lock_guard<std::recursive_mutex> guard(logic.lock);
    logic.resetDialog = this;
  }
  const std::wstring title = Text(132);
  Create(owner, title.c_str(), 360, 247);
  Layout();
  return Popup() != nullptr;
}

void TRestPsd::OnCreate(VCBaseCtrl* content) {
  auto* self = static_cast<VCCallback*>(this);
  for (VCPanel*& page : pages_) {
    page = new VCPanel();
    page->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
    page->SetFrameWeight(0);
    content->AddChild(page);
    page->SetOnDrawAfter(self, static_cast<VCOnDraw>(&TRestPsd::OnPageDrawn));
  }
  const std::wstring caption = korvane::common::FormatChecked(L"%s : %s", {Text(65).c_str(), copy_.user.c_str()});
  caption_ = NewLabel(pages_[0], caption.c_str());
  caption_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_BOLD);
  IdTypeBox = NewComBox(pages_[0], 13);
  for (const auto& t : kIdTypes) IdTypeBox->AddItem(Text(t.text).c_str(), 0, t.value);
  IdTypeBox->SetCurSel(0);
  IdEdit = NewFilterEdit(pages_[0], 0, 113);
  MailEdit = NewResetEdit(pages_[0], 0, false);
  MailEdit->SetTipText(L"name@example.com");
  AreaBox = NewComBox(pages_[0], 13);
  for (const auto& a : kAreas) AreaBox->AddItem(Text(a.text).c_str(), 0, a.value);
  AreaBox->SetCurSel(0);
  PhoneEdit = NewFilterEdit(pages_[0], 1, 114);

  ContactEdit = NewResetEdit(pages_[1], 0, false);
  ContactEdit->SetEnabled(0);
  CodeEdit = NewResetEdit(pages_[1], 115, false);
  CodeButton = NewButton(pages_[1], Text(116).c_str(), TButton::kPlain);

  FreshEdit = NewResetEdit(pages_[2], 38, true);
  RepeatEdit = NewResetEdit(pages_[2], 39, true);

  MainButton = NewButton(content, Text(112).c_str(), TButton::kPlain);
  for (TButton* b : {CodeButton, MainButton}) {
    b->SetTextColor(PaletteColor(19), VC_STATUS_DISABLE);
    b->SetOnClick(self, static_cast<VCOnMouse>(&TRestPsd::OnButton));
  }
  pages_[1]->Hide();
  pages_[2]->Hide();
}

void TRestPsd::Layout() {
  if (Content() == nullptr) return;
  float w = 0, h = 0;
  Content()->GetSize(w, h);
  for (VCPanel* page : pages_) {
    page->SetPos(1, 30);
    page->SetSize(w - 2, 160);
  }
  caption_->SetPos(22, 17);
  caption_->SetSize(317, 25);
  IdTypeBox->SetPos(22, 52);
  IdTypeBox->SetSize(94, 25);
  IdEdit->SetPos(124, 52);
  IdEdit->SetSize(215, 25);
  MailEdit->SetPos(22, 87);
  MailEdit->SetSize(317, 25);
  AreaBox->SetPos(22, 122);
  AreaBox->SetSize(94, 25);
  PhoneEdit->SetPos(124, 122);
  PhoneEdit->SetSize(215, 25);
  ContactEdit->SetPos(22, 17);
  CodeEdit->SetPos(22, 52);
  CodeEdit->SetSize(228, 25);
  CodeButton->SetPos(259, 52);
  CodeButton->SetSize(80, 25);
  FreshEdit->SetPos(22, 17);
  RepeatEdit->SetPos(22, 52);
  MainButton->SetPos(22, h - 51);
  MainButton->SetSize(317, 30);
}

std::wstring TRestPsd::PhoneText() const {
  const std::wstring phone = EditText(PhoneEdit, 50);
  wchar_t area[101] = {};
  AreaBox->GetSelExtra(area, 101);
  return area[0] != 0 ? L"(" + std::wstring(area) + L") " + phone : phone;
}

void TRestPsd::OnButton(void* sender, unsigned short, int, int) {
  if (sender == MainButton) OnMain();
  if (sender == CodeButton) AskCode();
}

void TRestPsd::OnMain() {
  switch (page_) {
    case 1:
      SendIdentity();
      return;
    case 2: {
      std::string code = RpGbk(EditText(CodeEdit, 50));
      if (code.size() > 10) code.resize(10);
      std::uint8_t request[55] = {};
      CopyField(reinterpret_cast<char*>(request), 21, RpGbk(copy_.user));
      CopyField(reinterpret_cast<char*>(request) + 21, 21, copy_.sign);
      CopyField(reinterpret_cast<char*>(request) + 42, 11, code);
      request[53] = 'R';
      if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->CheckVerificationCode(request);
      Wipe(request, sizeof request);
      Wipe(code);
      RefreshCodeText();
      waiting_ = true;
      return;
    }
    default:
      SendNewPassword();
      return;
  }
}

void TRestPsd::SendIdentity() {
  const std::wstring id = EditText(IdEdit, 50), mail = EditText(MailEdit, 50), phone = EditText(PhoneEdit, 50);
  int failed = 0;  // the last failing check names the message
  if (id.empty()) failed = 127;
  if (mail.empty())
    failed = 128;
  else if (mail.find(L'@') == std::wstring::npos || mail.front() == L'@')
    failed = 136;
  if (phone.empty()) failed = 129;
  if (failed != 0) {
    message_ = Text(failed);
    RedrawDialog();
    return;
  }
  std::uint8_t request[496] = {};
  PutWide(request, 0, 21, copy_.user);
  CopyField(reinterpret_cast<char*>(request) + 21, 21, copy_.sign);
  wchar_t type[101] = {};
  IdTypeBox->GetSelExtra(type, 101);
  request[42] = static_cast<std::uint8_t>(type[0]);
  PutWide(request, 43, 51, id);
  PutWide(request, 94, 201, mail);
  PutWide(request, 295, 201, PhoneText());
  if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->SendTrade3180(request);
  message_.clear();
  RedrawDialog();
}

void TRestPsd::SendNewPassword() {
  std::wstring fresh = EditText(FreshEdit, 50), repeat = EditText(RepeatEdit, 50);
  std::string gbk = RpGbk(fresh);
  int failed = 0, focus = 1;
  if (fresh.empty()) {
    failed = 44;
  } else if (fresh != repeat) {
    failed = 46;
    focus = 2;
  } else if (gbk.size() > kPasswordBytes ||
             std::any_of(fresh.begin(), fresh.end(), [](wchar_t c) { return c > 0x80; })) {
    // Too long for its field it would go out empty; refused as the change
    // dialog refuses a character outside ASCII.
    failed = 108;
    focus = 2;
  }
  Wipe(fresh);
  Wipe(repeat);
  if (failed != 0) {
    Wipe(gbk);
    message_ = Text(failed);
    (focus == 1 ? FreshEdit : RepeatEdit)->SetFocus();
    RedrawDialog();
    return;
  }
  std::uint8_t request[85] = {};
  CopyField(reinterpret_cast<char*>(request), 21, RpGbk(copy_.user));
  CopyField(reinterpret_cast<char*>(request) + 21, 21, copy_.sign);
  // As every password the client sends, each GBK byte raised by 128: the
  // trade hub subtracts 128 before it passes the password on (the checks
  // above keep every byte below 0x80, so none becomes 0).
  std::string sent = MaskNarrow(gbk);
  std::memcpy(request + 63, sent.data(), sent.size());
  request[84] = 'R';
  Wipe(sent);
  Wipe(gbk);
  korvane::IClientLink* link = GetLoginGlobals().clientLink;
  const int result = link != nullptr ? link->ChangePassword(request) : -1;
  Wipe(request, sizeof request);
  if (result == -1) {
    message_ = Text(47);
    FreshEdit->SetFocus();
  }
  RedrawDialog();
}

void TRestPsd::NextPage() {
  pages_[page_ - 1]->Hide();
  if (page_ == 1) {
    ContactEdit->SetText(MaskUserId(PhoneText()).c_str());
    Title = Text(133);
    countdown_.Reset();
    waiting_ = false;
    MainButton->SetEnabled(0);
    CodeButton->SetEnabled(1);
    RefreshCodeText();
    page_ = 2;
  } else if (page_ == 2) {
    MainButton->SetCaption(Text(26).c_str());
    Title = Text(134);
    waiting_ = false;
    page_ = 3;
  }
  pages_[page_ - 1]->Show();
  message_.clear();
  RedrawDialog();
}

void TRestPsd::AskCode() {
  const std::wstring phone = PhoneText();
  if (phone.empty()) return;
  std::uint8_t request[244] = {};
  CopyField(reinterpret_cast<char*>(request), 21, RpGbk(copy_.user));
  CopyField(reinterpret_cast<char*>(request) + 21, 21, copy_.sign);
  request[42] = 'S';
  CopyField(reinterpret_cast<char*>(request) + 43, 52, RpGbk(phone));
  if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->QryVerificationCode(request);
}

void TRestPsd::RefreshCodeText() { countdown_.ShowCaption(CodeButton); }

void TRestPsd::OnCodeSent(const std::uint8_t* record, std::size_t size) {
  countdown_.Start(Content(), CodeButton, MainButton, CodeEdit, record, size);
  RedrawDialog();
}

void TRestPsd::OnTimer() { countdown_.Tick(Content(), CodeButton); }

void TRestPsd::OnResetAnswer(const std::uint8_t* record, std::size_t size) {
  if (record == nullptr || size < 46) return;
  std::int32_t error = 0;
  std::memcpy(&error, record + 42, sizeof error);
  if (error == 0) {
    NextPage();
    return;
  }
  std::wstring text = platform::ToWide(FieldText(record, 46, size - 46), platform::kCodePageGbk);
  if (text.size() > 1024) text.resize(1024);
  message_ = text;
  if (error == 10028) {
    const std::string user = RpGbk(copy_.user);
    if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->TradeLogout(user.c_str(), copy_.sign);
  }
  RedrawDialog();
}

void TRestPsd::OnLoginAnswer(int code) {
  if (!waiting_) return;
  if (code == 0) {
    NextPage();
    return;
  }
  message_ = Text(code == 14002 ? 9 : 8);
  RedrawDialog();
}

void TRestPsd::OnPasswordNotice(const std::uint8_t* errorRecord, const korvane::TLoginInfo& login) {
  if (errorRecord != nullptr) {
    const std::wstring user = platform::ToWide(FieldText(login.UserNo, 0, sizeof login.UserNo), platform::kCodePageGbk);
    message_ = user + platform::ToWide(FieldText(errorRecord, 68, 201), platform::kCodePageUtf8);
    RedrawDialog();
    return;
  }
  if (Popup() != nullptr) Popup()->PostUserMsg(kMsgResetDone, 0, 0);
}

void TRestPsd::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id != kMsgResetDone) return;
  ShowMessageBox(Popup(), Text(48), Text(130), 0);
  Close();
}

void TRestPsd::Close() {
  if (!loggedOut_) {
    loggedOut_ = true;
    std::string user = RpGbk(copy_.user);
    if (user.size() > 100) user.resize(100);
    if (korvane::IClientLink* link = GetLoginGlobals().clientLink) link->TradeLogout(user.c_str(), copy_.sign);
  }
  {
    LoginLogic& logic = GetLoginLogic();
    std::lock_guard<std::recursive_mutex> guard(logic.lock);
    if (logic.resetDialog == this) logic.resetDialog = nullptr;
  }
  korvane::kit::TModal::Close();
}

void TRestPsd::OnPaintContent(TPainter& painter, float w, float h) {
  painter.FillRect({1, 30, w - 2, h - 30}, PaletteColor(3));
  painter.DrawText(message_.c_str(), {21, h - 27, w, h}, PaletteColor(5), GetLoginIconFont()->Text13, 0, 2);
}

void TRestPsd::OnPageDrawn(void* sender, void* renderTarget) {
  if (sender != pages_[2]) return;
  const std::wstring text = Text(135);
  TPainter painter(renderTarget);
  painter.DrawTextEx(text.c_str(), {22, 82, 340, 130}, PaletteColor(4), GetLoginIconFont()->Text13, 0, 0);
}

}  // namespace logindesk
