#include "SelfOrder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Globals.h"
#include "GridChoosers.h"
#include "HorzOrder.h"
#include "LinkText.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "Theme.h"
#include "ThreeOrderEx.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "korvane/SettingsStoreApi.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

constexpr int kGlyphLocked = 13;
constexpr int kGlyphUnlocked = 32;
constexpr int kGlyphLinkMarker = 39;
constexpr int kGlyphCaptionButton = 11;

std::wstring SelfText(int n) { return TMouseLang::GetText("SelfDefine", n); }

template <size_t N>
void SelfCopyField(char (&to)[N], const char* from, size_t size) {
  std::memset(to, 0, N);
  std::memcpy(to, from, std::min(strnlen(from, size), N - 1));
}

bool SelfInside(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int SelfSkinId() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr ? shell->GetSkinId() : 0;
}

}  // namespace

korvane::TAccountFilterRecord MakeAccountFilter(const TAccountChoice* choice) {
  korvane::TAccountFilterRecord record{};
  if (choice == nullptr) return record;
  // The views' kinds: 0 one account, 1 a group (2, listed accounts, is not made here).
  record.Kind = choice->kind == 2 ? 1 : 0;
  if (choice->user != nullptr) {
    SelfCopyField(record.User, choice->user->User, sizeof choice->user->User);
    SelfCopyField(record.Sign, choice->user->Sign, sizeof choice->user->Sign);
  }
  if (choice->kind == 2 && choice->group != nullptr)
    SelfCopyField(record.Group, choice->group->GroupNo, sizeof choice->group->GroupNo);
  return record;
}

TSelfOrder::TSelfOrder(int kind, int linkGroup) : kind_(kind), linkGroup_(static_cast<std::uint32_t>(linkGroup)) {}

TSelfOrder::~TSelfOrder() {
  if (subscribed_ != nullptr) subscribed_->UnregEvent(this);
  if (registered_) GetMouseLogic().UnregisterClient(kind_, this);
}

void TSelfOrder::OnZoneEvent(void* host, std::int64_t, std::int64_t) {
  host_ = static_cast<korvane::FrameHost*>(host);
}

// ---- Building --------------------------------------------------------------------------

void TSelfOrder::OnBindOwnerForm() {
  VCBaseCtrl::OnBindOwnerForm();
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  if (subscribed_ != form) {
    if (subscribed_ != nullptr) subscribed_->UnregEvent(this);
    form->RegEvent(this);
    subscribed_ = form;
  }
  if (panel_ != nullptr) return;
  MouseLogic& logic = GetMouseLogic();
  logic.UnregisterClient(kind_, this);
  logic.RegisterClient(kind_, this, static_cast<VLCtrlZone*>(this), static_cast<int>(linkGroup_));
  registered_ = true;
  if (kind_ == kClientSelfOrder) {
    caption_ = SelfText(0);
    auto* panel = new ThreeOrderEx(kClientSelfOrder);
    panel_ = panel;
    AddChild(panel_);
    panel->SetKind(0, L"");
    zoneName_ = L"SelfOrder";
  } else if (kind_ == kClientHorzOrder) {
    caption_ = SelfText(387);
    panel_ = new THorzOrder();
    AddChild(panel_);
    zoneName_ = L"HorzOrder";
  } else {
    return;
  }
  SetBackColor(Theme(BaseBack));
  chooser_ = new TLegelCombox();
  AddChild(chooser_);
  // Read-only: a click anywhere on the box opens its list (it has no button).
  chooser_->SetReadOnly(1);
  chooser_->HideButton();
  chooser_->DrawArrow = false;
  chooser_->SetFont(L"SimSun", 15, DWRITE_FONT_WEIGHT_NORMAL);
  chooser_->Owner = this;
  chooser_->SetFrameWeight(0);
  chooser_->SetSize(100, 25);
  MsgSize(0, 0);
  RefreshAccounts();
  ApplySkin();
}

// ---- Accounts -------------------------------------------------------------------------

void TSelfOrder::FillAccountList() {
  if (chooser_ == nullptr) return;
  const korvane::TUserRecord* remembered = account_ != nullptr && account_->kind == 1 ? account_->user : nullptr;
  std::string rememberedKey;
  if (remembered != nullptr)
    rememberedKey = std::string(remembered->User, strnlen(remembered->User, sizeof remembered->User)) + '\n' +
                    std::string(remembered->Sign, strnlen(remembered->Sign, sizeof remembered->Sign));
  chooser_->ClearAccounts();
  chooser_->CurSel = -1;
  chooser_->SetText(L"");
  chooser_->Text.clear();
  int select = 0, added = 0;
  for (TAccountChoice* entry : GetMouseContainer().Accounts()) {
    if (entry == nullptr) break;
    if (entry->kind == 2) continue;
    std::wstring text;
    if (entry->kind == 1 && entry->user != nullptr) {
      text = platform::ToWide(std::string(entry->user->User, strnlen(entry->user->User, sizeof entry->user->User)));
      if (text.size() > 260) text.clear();
      // ClientLink publishes a changed user record as a new copy: the
      // chosen account is kept by user number and sign.
      const std::string key = std::string(entry->user->User, strnlen(entry->user->User, sizeof entry->user->User)) +
                              '\n' + std::string(entry->user->Sign, strnlen(entry->user->Sign, sizeof entry->user->Sign));
      if (!rememberedKey.empty() && key == rememberedKey) select = added;
    }
    chooser_->AddAccount(text, entry);
    ++added;
  }
  if (added > 0) chooser_->SetCurSel(select);
  FitAccountBox();
  added == 0 ? chooser_->Hide() : chooser_->Show();
  account_ = chooser_->CurrentAccount();
  RedrawLater();
}

void TSelfOrder::FitAccountBox() {
  if (chooser_ == nullptr) return;
  const std::wstring text = chooser_->Text.substr(0, 101);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  const float width = korvane::kit::MeasureText(text.c_str(), font->Text15).width;
  float w = 0, h = 0;
  chooser_->GetSize(w, h);
  chooser_->SetSize(width + 23, h);
}

void TSelfOrder::RefreshAccounts() {
  FillAccountList();
  if (panel_ != nullptr) panel_->SetUser(account_);
  SendFilterUser();
}

void TSelfOrder::SetAccount(const TAccountChoice* entry) {
  account_ = entry;
  if (panel_ != nullptr) panel_->SetUser(account_);
  SendFilterUser();
}

void TSelfOrder::SendFilterUser() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  if (shell == nullptr) return;
  // The views read a copy of the account from the shell's board by its id
  // (never an address of this process's records); "0": no account.
  std::int64_t id = 0;
  if (account_ != nullptr) {
    const korvane::TAccountFilterRecord record = MakeAccountFilter(account_);
    id = shell->PutBoardRecord(&record, static_cast<int>(korvane::kAccountFilterHead));
    if (id <= 0) {
      LogLine("account filter of the self-defined order page not put on the board");
      id = 0;
    }
  }
  const std::string text = std::to_string(id);
  shell->SendCommand(static_cast<VLCtrlZone*>(this), "SelfOrder", "FilterUser", text.c_str());
  // Every receiver has taken its copy during the send.
  if (id > 0) shell->DropBoardRecord(id);
}

// ---- Messages ---------------------------------------------------------------------------

void TSelfOrder::OnMessage(int msg, std::int64_t w, std::int64_t l) {
  if (msg == 1039) {
    if (chooser_ == nullptr || reinterpret_cast<TLegelCombox*>(w) != chooser_) return;
    SetAccount(chooser_->CurrentAccount());
    FitAccountBox();
    RedrawLater();
    return;
  }
  if (msg != kMsgDepthClick && msg != kMsgContractSelected) return;
  const auto* command = reinterpret_cast<const LinkCommand*>(l);
  if (command == nullptr || panel_ == nullptr || command->window != static_cast<VLCtrlZone*>(this)) return;
  LinkCommand record = *command;
  // A locked window keeps its account whatever the command names.
  if (locked_) record.user.clear();
  // A depth click names the price and quantity to take; a contract link
  // follows the panel's own rules for them.
  if (msg == kMsgDepthClick) panel_->ApplyOrderCommand(record);
  else panel_->ApplyCommand(record);
  RedrawLater();
}

void TSelfOrder::OnUserMsg(unsigned int msg, std::uint64_t w, std::uint64_t l) {
  if (panel_ == nullptr) return;
  switch (static_cast<int>(msg)) {
    case kMsgUsersChanged: RefreshAccounts(); return;
    case kMsgThemeChanged:
      ApplySkin();
      if (VLForm* form = GetOwnerForm()) form->RedrawLater();
      return;
    case kMsgBlock0Changed:
      if (kind_ != kClientHorzOrder) return;
      panel_->OnConfigChanged();
      RedrawLater();
      return;
    default: break;
  }
  // The panel's own posts carry its serial number.
  if (w != panel_->Serial()) return;
  switch (static_cast<int>(msg)) {
    case kMsgPanelNotice:
    case kMsgPanelReply:
    case kMsgPanelPrices:
    case kMsgPanelData:
    case kMsgOrderForPlugin:
      panel_->OnHostMessage(static_cast<int>(msg), static_cast<std::int64_t>(w), static_cast<std::int64_t>(l));
      RedrawLater();
      break;
    default: break;
  }
}

// ---- Skin, drawing and mouse -------------------------------------------------------------

void TSelfOrder::ApplySkin() {
  SetBackColor(Theme(BaseBack));
  if (chooser_ != nullptr) {
    const int skin = SelfSkinId();
    const D3DCOLORVALUE& text = skin == 1 || skin == 2 ? Theme(BaseBack) : Theme(TextColor);
    chooser_->SetBackColor(Theme(EditBack), VC_STATUS_ALL);
    chooser_->SetTextColor(text, VC_STATUS_ALL);
    chooser_->SetTextColor(Theme(FrameColor), VC_STATUS_DISABLE);
    chooser_->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
    chooser_->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
    chooser_->ListTextColor = Theme(TextColor);
    chooser_->RefreshColours();
  }
  if (panel_ != nullptr) panel_->ApplyTheme();
  RedrawLater();
}

D3DCOLORVALUE TSelfOrder::CaptionColour() const {
  return SelfSkinId() == 0 ? Theme(TextColor) : Theme(BaseBack);
}

void TSelfOrder::MsgDraw(void* renderTarget) {
  info_ = panel_ != nullptr ? panel_->GetTitleText() : std::wstring();
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
  const float bar = static_cast<float>(titleHeight_);
  painter.FillRect({0, 0, w, bar}, Theme(EditBack));
  // The link marker: the colour the main window gives this zone's group.
  D3DCOLORVALUE marker = Theme(AccentColor);
  if (korvane::IMainShellApi* shell = GetMouseGlobals().mainShell) {
    float rgba[4] = {marker.r, marker.g, marker.b, marker.a};
    shell->GetThemeColour(rgba, static_cast<VLCtrlZone*>(this));
    marker = {rgba[0], rgba[1], rgba[2], rgba[3]};
  }
  if (markerHover_) marker.a = 0.8f;
  painter.DrawIcon(kGlyphLinkMarker, markerArea_, marker, font->Text13, font);
  const D3DCOLORVALUE captionColour = CaptionColour();
  painter.DrawText(caption_.c_str(), {20, 0, w, bar}, captionColour, font->Text15, 0, 2);
  buttonArea_ = {w - 30, 0, w, bar};
  const D3DCOLORVALUE grey{0.8f, 0.8f, 0.8f, 1};
  painter.DrawIcon(kGlyphCaptionButton, buttonArea_, buttonHover_ ? grey : captionColour, font->Text17, font);
  if (chooser_ != nullptr && chooser_->IsShow()) {
    float cx = 0, cy = 0, cw = 0, ch = 0;
    chooser_->GetPos(cx, cy);
    chooser_->GetSize(cw, ch);
    lockArea_ = {cx + cw, 0, cx + cw + 20, bar};
    painter.DrawIcon(locked_ ? kGlyphLocked : kGlyphUnlocked, lockArea_, captionColour, font->Text17, font);
    if (!info_.empty())
      painter.DrawText(info_.c_str(), {lockArea_.right + 10, cy, w - 20, cy + ch}, captionColour, font->Text15, 0, 2);
  } else {
    lockArea_ = {};
  }
}

void TSelfOrder::MsgMouseMove(unsigned short, int x, int y) {
  const bool button = SelfInside(buttonArea_, x, y);
  const bool marker = SelfInside(markerArea_, x, y);
  if (button == buttonHover_ && marker == markerHover_) return;
  buttonHover_ = button;
  markerHover_ = marker;
  RedrawLater();
}

void TSelfOrder::MsgMouseUp(unsigned short, int x, int y) {
  if (buttonArea_.right > buttonArea_.left && SelfInside(buttonArea_, x, y)) {
    if (host_ != nullptr) {
      POINT at;
      at.x = static_cast<std::int32_t>(buttonArea_.left - 5);
      at.y = static_cast<std::int32_t>(buttonArea_.bottom + 5);
      host_->OnCaptionButton(&at, x, y);
    }
    return;
  }
  const D2D_RECT_F widened{markerArea_.left - 3, markerArea_.top - 6, markerArea_.right + 3, markerArea_.bottom + 6};
  if (SelfInside(widened, x, y)) {
    if (host_ != nullptr) {
      POINT at;
      at.x = static_cast<std::int32_t>(markerArea_.left - 5);
      at.y = static_cast<std::int32_t>(markerArea_.bottom + 5);
      host_->OnLinkMarker(&at, static_cast<VLCtrlZone*>(this));
    }
    return;
  }
  if (lockArea_.right > lockArea_.left && SelfInside(lockArea_, x, y)) {
    locked_ = !locked_;
    if (chooser_ != nullptr) chooser_->SetEnabled(locked_ ? 0 : 1);
    RedrawLater();
  }
}

void TSelfOrder::MsgMouseLeave() {
  if (!buttonHover_ && !markerHover_) return;
  buttonHover_ = markerHover_ = false;
  RedrawLater();
}

void TSelfOrder::MsgSize(float, float) {
  if (chooser_ != nullptr) {
    korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
    // Right of the page's own caption ("Horizontal Order" is longer than
    // the self-defined page's).
    const float width = korvane::kit::MeasureText(caption_.c_str(), font->Text15).width;
    chooser_->SetPos(width + 25 + 10, 1);
  }
  if (panel_ != nullptr) {
    panel_->SetPos(0, static_cast<float>(panelTop_));
    panel_->SetSize(zoneName_ == L"HorzOrder" ? 600 : 344, 194);
  }
}

VLCtrlZone* CreateSelfOrderPanel(void*, int group, void*, int) { return new TSelfOrder(kClientSelfOrder, group); }
VLCtrlZone* CreateHorzOrderPanel(void*, int group, void*, int) { return new TSelfOrder(kClientHorzOrder, group); }

}  // namespace clicktrader
