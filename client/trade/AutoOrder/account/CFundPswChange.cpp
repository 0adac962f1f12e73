/*
 * Builds a form of three password edits and two buttons, checks what was typed and hands
 * ClientLink one change request. The answer comes back on another thread, which only stores an
 * outcome under lock_ and posts kMsgOutcome. The UI thread then takes the outcome out and shows it
 * in the status line. The user number and sign fixed at construction go into the request and later
 * pick out the matching answer.
 */
#include "CFundPswChange.h"
#include "Utilities.h"

#include <cstring>
#include <cwctype>

#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "Globals.h"
#include "Palette.h"
#include "Secrets.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "korvane/TradeRequestRecords.h"

namespace autoorder {

namespace {

constexpr wchar_t kFundTitleGlyph = 0xE604;
constexpr wchar_t kBullet = 0x2022;
constexpr int kRiseEntry = 59, kFallEntry = 60;

std::string Cut20(const char* text) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, 20));
}


}  // namespace

// The controls are built before registering, so an answer can only be posted to a finished form. A
// negative result from RegisterSpi leaves registered_ false, and the destructor then skips
// unregistering.
CFundPswChange::CFundPswChange(VLForm* owner, const char* user, const char* sign)
    : BaseDlg(owner, true), user_(Cut20(user)), sign_(Cut20(sign)) {
  Build();
  if (korvane::IClientLink* link = GetServices().clientLink)
    registered_ = link->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this)) >= 0;
}

CFundPswChange::~CFundPswChange() {
  // First: no answer may reach a dialog being taken apart.
  if (registered_)
    if (korvane::IClientLink* link = GetServices().clientLink)
      link->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
  for (CFEditCtrl* edit : edits_) EmptyEdit(edit);
}

void CFundPswChange::Build() {
  SetTitleIcon(kFundTitleGlyph);
  // The user number right after the text; after a Latin word, a space first.
  std::wstring title = GetLangText(430);
  // The 0x80 test comes first because iswalnum may also accept Chinese characters, which need no
  // space before the number.
  if (!title.empty() && title.back() < 0x80 && std::iswalnum(title.back())) title += L' ';
  SetTitle((title + Utf8ToWString(user_)).c_str());
  const D3DCOLORVALUE back = PaletteColor(kPaletteBack);
  SetInlineBgColor(back);
  if (GetTitleCtrl() != nullptr) GetTitleCtrl()->SetBgColor(back);

  const unsigned hints[3] = {431, 432, 433};
  for (int i = 0; i < 3; ++i) {
    // No listener: nothing hears the password key by key.
    auto* edit = new CFEditCtrl(nullptr);
    // Rows start at 50, 90 and 130. The last edit is 25 high and ends at 155, exactly where the
    // status line begins.
    edit->SetPos(20, float(50 + 40 * i));
    edit->SetSize(280, 25);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    edit->SetPasswordChar(kBullet);
    edit->SetTipText(GetLangText(hints[i]));
    edit->SetTipTextColor(MakeColorF(0x999999));
    AddInline(edit);
    edits_[i] = edit;
  }
  status_ = new CFStaticCtrl();
  status_->SetPos(20, 155);
  status_->SetSize(280, 20);
  status_->SetFont(ThemeTextFormats::Get(2));  // SimSun 12
  AddInline(status_);

  auto button = [&](unsigned text, float x) {
    auto* b = new CFButton(this);
    b->SetPos(x, 185);
    b->SetSize(80, 25);
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    b->SetFrameWeight(1);
    AddInline(b);
    return b;
  };
  ok_ = button(1033, 120);
  cancel_ = button(1032, 220);

  VCEdit* edits[3] = {edits_[0], edits_[1], edits_[2]};
  ApplyEditTheme(edits, 3);
  VCPanel* buttons[2] = {ok_, cancel_};
  ApplyButtonColors(buttons, 2);
  CFStaticCtrl* labels[1] = {status_};
  ApplyStaticTheme(labels, 1);
}

void CFundPswChange::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  // The button is converted to the VLCtrl base before comparing, so both pointers have the same
  // type. A click from any other sender closes the dialog.
  if (sender != static_cast<VLCtrl*>(static_cast<VCBaseCtrl*>(ok_))) {
    Close();
    return;
  }
  Send();
}

void CFundPswChange::Send() {
  const SecretText old(edits_[0], kMaxPassword), fresh(edits_[1], kMaxPassword), repeat(edits_[2], kMaxPassword);
  // Each entry: empty, then outside the password characters.
  const struct {
    // References, not copies, so the passwords exist only in the three SecretText objects above,
    // which outlive this table.
    const SecretText& text;
    unsigned emptyText;
  } checks[3] = {{old, 437}, {fresh, 438}, {repeat, 439}};
  // Fields are checked in order and the first failure ends the send: an empty old password shows
  // 437 even if the new one also has a character that is not allowed.
  for (const auto& check : checks) {
    if (check.text.Empty()) {
      ShowMsgBox(this, check.emptyText, 0);
      return;
    }
    if (!IsPasswordText(check.text.Text())) {
      ShowMsgBox(this, 1094, 0);
      return;
    }
  }
  if (fresh.Text() != repeat.Text()) {
    ShowMsgBox(this, 440, 0);
    return;
  }
  korvane::TChangePswReq request{};
  std::memcpy(request.UserNo, user_.data(), user_.size());
  std::memcpy(request.Sign, sign_.data(), sign_.size());
  // Every password the client sends travels with 128 added to each byte;
  // the trade hub takes it off.
  old.CopyTo(request.OldPassword, sizeof request.OldPassword, 128);
  fresh.CopyTo(request.NewPassword, sizeof request.NewPassword, 128);
  request.PasswordType = 'M';
  if (korvane::IClientLink* link = GetServices().clientLink) link->ChangePassword(&request);
  // Adding 128 is reversible, so this copy is as sensitive as the typed text. It can only be wiped
  // once ChangePassword has returned.
  WipeBytes(&request, sizeof request);
  ShowStatus(441, kFallEntry);
}

// Runs without lock_ up to the outcome, since user_ and sign_ do not change after construction.
void CFundPswChange::OnChangePassword(const void* body) {
  if (body == nullptr) return;
  const auto& answer = *static_cast<const korvane::TChangePswRsp*>(body);
  if (answer.PswState != 'M') return;
  // Only the answer of this dialog's account and login.
  if (FixedText(answer.UserNo, sizeof answer.UserNo) != user_ || FixedText(answer.Sign, sizeof answer.Sign) != sign_)
    return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Any non-zero error becomes 1; the error number itself is not kept.
    outcome_ = answer.Error == 0 ? 0 : 1;
  }
  PostUserMsg(kMsgOutcome, 0, 0);
}

void CFundPswChange::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (id != kMsgOutcome) return VLForm::OnUserMsg(id, p1, p2);
  int outcome = -1;
  {
    std::lock_guard<std::mutex> guard(lock_);
    outcome = outcome_;
    // Taking the outcome also clears it. If two answers arrive before the first message is
    // handled, that message shows the later one, and the second finds -1 and changes nothing.
    outcome_ = -1;
  }
  if (outcome == 0) ShowStatus(436, kFallEntry);
  else if (outcome == 1) ShowStatus(435, kRiseEntry);
}

void CFundPswChange::ShowStatus(unsigned text, int colourEntry) {
  status_->SetTextColor(ThemeColors::Color(colourEntry));
  status_->SetText(GetLangText(text));
  status_->RedrawLater();
}

}  // namespace autoorder
