#include "CStockLock.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "ControlThemes.h"
#include "Globals.h"
#include "OptionSendOrderCtrl.h"
#include "Palette.h"
#include "StopWindowKit.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeRequestRecords.h"

namespace autoorder {

namespace {

constexpr unsigned kStockLockTitle = 913, kStockLockQty = 1210, kStockLockButton = 914, kStockUnlockButton = 915;
constexpr int kStockLockQtyChars = 20;

CStockLock* g_runningLock = nullptr;

}  // namespace

CStockLock::CStockLock(VLForm* owner) : BaseDlg(owner, true) {
  SetTitle(GetLangText(kStockLockTitle));
  SetCaption(GetLangText(kStockLockTitle));
  VLCtrl* client = titleCtrl_;
  auto* self = static_cast<VCCallback*>(this);
  auto text = [&](float x, float y, float w) {
    auto* l = PlaceIn(client, new CFStaticCtrl(), x, y, w, 25);
    l->SetFont(ThemeTextFormats::GetBold14());
    return l;
  };
  ui_.stock = text(20, 50, 160);
  ui_.qtyLabel = text(20, 90, 60);
  ui_.qtyLabel->SetText(GetLangText(kStockLockQty));
  ui_.qty = PlaceIn(client, new VCSpinEdit(), 80, 90, 100, 25);
  ui_.qty->SetBtnFrameWeight(0);
  ui_.qty->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  ui_.qty->SetLimitValue(0, kStockLockMaxQty);
  ui_.qty->SetStep(1);
  auto button = [&](unsigned label, float x) {
    auto* b = PlaceIn(client, new VCButton(), x, 130, 60, 25);
    b->SetText(GetLangText(label));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(1);
    b->SetOnClick(self, static_cast<VCOnMouse>(&CStockLock::OnButton));
    return b;
  };
  ui_.lock = button(kStockLockButton, 30);
  ui_.unlock = button(kStockUnlockButton, 110);
  D3DCOLORVALUE back{};
  GetBkColor(back);
  titleCtrl_->SetBgColor(back);
  CFStaticCtrl* statics[] = {ui_.stock, ui_.qtyLabel};
  ApplyStaticTheme(statics, 2);
  VCPanel* buttons[] = {ui_.lock, ui_.unlock};
  ApplyButtonTheme(buttons, 2);
  VCSpinEdit* spins[] = {ui_.qty};
  ApplySpinEditTheme(spins, 1);
  SetSize(kStockLockWidth, kStockLockHeight);
}

CStockLock::~CStockLock() {
  if (g_runningLock == this) g_runningLock = nullptr;
}

CStockLock* CStockLock::Running() { return g_runningLock; }

void CStockLock::SetStockText(const std::wstring& text) { ui_.stock->SetText(text.c_str()); }

void CStockLock::OnButton(void* sender, unsigned short keys, int, int) {
  if ((keys & 1) != 0) OnButtonClick(static_cast<VCBaseCtrl*>(sender));
}

void CStockLock::OnButtonClick(VCBaseCtrl* sender) {
  const bool lock = sender == ui_.lock;
  if (!lock && sender != ui_.unlock) return;
  Hide();
  wchar_t text[kStockLockQtyChars + 1] = {};
  ui_.qty->GetText(text, kStockLockQtyChars);
  const long qty = std::wcstol(text, nullptr, 10);
  if (OptionSendOrderCtrl* panel = OptionSendOrderCtrl::Instance())
    panel->SendStockLockOrder(qty > 0x7fffffffL ? 0x7fffffff : qty < 0 ? 0 : int(qty), lock);
  if (g_runningLock == this) g_runningLock = nullptr;
  Close();
}

void OptionSendOrderCtrl::OpenStockLock() {
  Services& s = GetServices();
  VLForm* main = s.mainShell != nullptr ? s.mainShell->GetMainForm() : nullptr;
  if (ui_.account->GetCurText().empty()) return Notice(106);
  if (legs_.empty() || main == nullptr) return;
  auto* dialog = new CStockLock(main);
  dialog->SetStockText(GbkToWString(targetCode_));
  g_runningLock = dialog;
  // From here on the dialog may be gone.
  dialog->ShowDlg();
  g_runningLock = nullptr;
}

int OptionSendOrderCtrl::SendStockLockOrder(int qty, bool lock) {
  if (qty <= 0) return Notice(123), -1;
  TOrderReq record;
  record.Init();
  record.OrderWay = 'O';
  std::snprintf(record.ContractNo, sizeof record.ContractNo, "%s", targetCode_.c_str());
  record.OrderQty = qty;
  record.OrderType = lock ? 'Q' : 'R';
  korvane::TUserSign account{};
  if (!ChosenAccount(account)) return Notice(106), -1;
  std::memcpy(record.UserNo, account.User, sizeof record.UserNo);
  std::memcpy(record.Sign, account.Sign, sizeof record.Sign);
  korvane::TOrderInsertExReq request{};
  std::memcpy(&request.Insert, &record, sizeof request.Insert);
  std::uint32_t id = 0;
  const int result = link_ != nullptr ? link_->InsertOrderEx(&request, &id) : -1;
  if (result != 0) FailedSendNotice();
  return result;
}

}  // namespace autoorder
