#include "LoginWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Accounts.h"
#include "Buttons.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginLogic.h"
#include "LoginPainter.h"
#include "Palette.h"
#include "Panels.h"
#include "PasswordDialog.h"
#include "PsdEdit.h"
#include "QuotePanels.h"
#include "ResetDialog.h"
#include "Routines.h"
#include "QuoteTitle.h"
#include "UserTitle.h"
#include "VerifyDialogs.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace logindesk {

namespace {

std::function<void(TLoginDesk*)>& OpenedHook() {
  static std::function<void(TLoginDesk*)> hook;
  return hook;
}

VLForm* DeskOwnerForm() {
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

int SkinId() {
  korvane::IMainShellApi* shell = GetLoginGlobals().mainShell;
  return shell != nullptr ? shell->GetSkinId() : 0;
}

// A fresh installation's one empty account gets the shipped start user
// (its password is never shipped: the trader types it).
void FillStartUser() {
  const std::string& user = GetCredentialSettings().startUser;
  if (user.empty() || user.size() > 20) return;
  LoginAccountList& list = GetLoginAccountList();
  std::lock_guard<std::recursive_mutex> guard(list.lock);
  if (list.accounts.size() != 1 || !list.accounts.front()->user.empty()) return;
  list.accounts.front()->user = platform::ToWide(user, platform::kCodePageGbk);
}

bool IsIpv6Host(const char (&host)[51]) { return std::memchr(host, ':', strnlen(host, sizeof host)) != nullptr; }

void FocusMainForm() {
  VLForm* main = DeskOwnerForm();
  if (main == nullptr || !main->IsShow()) return;
  if (platform::window::Window* window = main->GetHwnd()) window->SetFocus();
}

}  // namespace

bool ShowLoginWindow(int kind) {
  LoginLogic& logic = GetLoginLogic();
  if (logic.LoginWindow() != nullptr) return false;
  // The ready step's catalogues and account file, when the command came
  // before LoginDesk's own sink heard the step: never an empty site box.
  logic.RunReadyLoadEarly();
  GetLoginAccountList().EnsureDefault();
  FillStartUser();
  auto* window = new TLoginDesk(kind == 1 ? 0 : 1);
  logic.SetLoginWindow(window);
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  VLForm* main = DeskOwnerForm();
  if (main != nullptr) {
    if (main->IsMin()) main->ShowRestore();
    main->GetPos(x, y);
    main->GetSize(w, h);
  }
  window->SetPos(w > 650 ? x + static_cast<int>((w - 650) * 0.5) : x, h > 400 ? y + static_cast<int>((h - 400) * 0.5) : y);
  window->SetSize(650, 400);
  // The main form holds the keyboard focus while the window runs over it,
  // so that it is the one the desktop activates again when the window goes.
  FocusMainForm();
  window->PostUserMsg(kMsgOpened, 0, 0);
  WriteLogLine(kind == 1 ? L"[ShowLoginWindow] quote login shown\r\n" : L"[ShowLoginWindow] trade login shown\r\n");
  std::int64_t result = 0;
  window->ShowModal(result);
  // A hidden window drops the focus to nobody; the main form is enabled
  // again by now and takes it back, whichever way the window closed.
  FocusMainForm();
  return true;
}

// ---- TemplatePanel --------------------------------------------------------------

TemplatePanel::TemplatePanel(TLoginDesk* owner, bool trade) : Trade(trade), owner_(owner) {
  SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  SetFrameWeight(0);
  SetPos(0, 0);
}

void TemplatePanel::MsgDraw(void* renderTarget) {
  VCPanel::MsgDraw(renderTarget);
  TPainter painter(renderTarget);
  const int skin = SkinId();
  static std::unique_ptr<platform::gfx::Bitmap> light, dark, badge;
  std::unique_ptr<platform::gfx::Bitmap>& picture = skin == 1 || skin == 2 ? dark : light;
  if (!picture) picture = TPainter::LoadPngResource(skin == 1 || skin == 2 ? 108 : 102);
  if (!badge) badge = TPainter::LoadPngResource(109);
  painter.DrawBitmap(picture.get(), 0, 0, 1, 1, 1);
  LoginIconFont* fonts = GetLoginIconFont();
  const std::wstring title = Text(Trade ? 21 : 62);
  painter.DrawText(title.c_str(), {212, 41, 400, 71}, PaletteColor(3), fonts->Text21, 0, 0);
  // The IPv6 badge only while the site shown is reached over IPv6.
  const TLoginSite* site = owner_ != nullptr ? owner_->CurrentSite() : nullptr;
  if (badge && site != nullptr && IsIpv6Host(site->address)) {
    const D2D_SIZE_F size = korvane::kit::MeasureText(title.c_str(), fonts->Text21);
    const float x = 212 + 17 + size.width, y = 41 + 2 + (30 - size.height) / 2;
    painter.DrawBitmap(badge.get(), x, y, 1, 1, 1);
  }
  if (fonts->IconFile)
    painter.DrawLoginIcon(kGlyphClose, CloseBox, PaletteColor(Hover ? 4 : 3), fonts->Text17);
}

void TemplatePanel::MsgMouseMove(unsigned short, int x, int y) {
  const bool in = x >= CloseBox.left && x < CloseBox.right && y >= CloseBox.top && y < CloseBox.bottom;
  if (in == Hover) return;
  Hover = in;
  Redraw();
}

void TemplatePanel::MsgMouseLeave() {
  if (!Hover) return;
  Hover = false;
  Redraw();
}

void TemplatePanel::MsgMouseUp(unsigned short, int x, int y) {
  if (x >= CloseBox.left && x < CloseBox.right && y >= CloseBox.top && y < CloseBox.bottom) owner_->CloseLogin();
}

// ---- TLoginDesk -------------------------------------------------------------------

void TLoginDesk::SetOpenedHookForTest(std::function<void(TLoginDesk*)> hook) { OpenedHook() = std::move(hook); }

TLoginDesk::TLoginDesk(int kind) : TLoginForm(DeskOwnerForm()) {
  template_ = new TemplatePanel(this, kind != 0);
  AddInline(template_);
  // The title the template draws also names the window on the desktop.
  SetCaption(Text(kind != 0 ? 21 : 62).c_str());
  auto place = [this](VCPanel* panel) {
    panel->Hide();
    panel->SetPos(2, 100);
    panel->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
    panel->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
    panel->SetFrameWeight(0);
    template_->AddChild(panel);
  };
  single_ = new SinglePanel();
  multi_ = new MultiplePanel();
  quote_ = new TAuthentPanel();
  editor_ = new ConfigPanel();
  qr_ = new QRCodePanel();
  place(single_);
  place(multi_);
  place(quote_);
  place(editor_);
  place(qr_);
  BindEvents();
  password_ = new TModifyPassword(1);
  const std::wstring passwordTitle = Text(51);
  password_->Build(passwordTitle.c_str(), this);
  verify_ = new TSecondVertify();
  verify_->Build(this);

  const bool multi = GetLoginAccountList().pageFlag != 0 && IsMultiAccountAllowed();
  quote_->Used = kind == 0;
  if (kind == 0)
    current_ = quote_;
  else
    current_ = multi ? static_cast<VCPanel*>(multi_) : single_;
  current_->Show();
  SetSize(650, 400);
  Redraw();
}

void TLoginDesk::BindEvents() {
  auto* self = static_cast<VCCallback*>(this);
  const auto key = static_cast<VCOnKeyDown>(&TLoginDesk::OnKey);
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{
           single_, single_->SiteBox, single_->UserEdit, single_->PasswordEdit, single_->SecondEdit,
           single_->LoginButton, multi_, multi_->LoginButton, editor_, editor_->SiteBox, editor_->UserEdit,
           editor_->PasswordEdit, editor_->SecondEdit, editor_->CancelButton, editor_->ConfirmButton, template_,
           quote_, quote_->UserEdit, quote_->PasswordEdit, quote_->LoginButton})
    c->SetOnKeyDown(self, key);
  template_->SetOnDragBegin(self, static_cast<VCOnDragBegin>(&TLoginDesk::OnDragBegin));
  template_->SetOnDragOver(self, static_cast<VCOnPoint>(&TLoginDesk::OnDragOver));
}

TLoginDesk::~TLoginDesk() {
  if (GetLoginLogic().LoginWindow() == this) GetLoginLogic().SetLoginWindow(nullptr);
  delete password_;  // each unregisters itself and takes its form
  delete verify_;
  if (!SaveAccountFile()) WriteLogLine(L"[TLoginDesk] the account file could not be saved\r\n");
  GetPendingLogins().clear();
}

void TLoginDesk::OnSize(unsigned int width, unsigned int height) {
  template_->SetSize(static_cast<float>(width), static_cast<float>(height));
  const float w = static_cast<float>(width) - 4, h = static_cast<float>(height) - 102;
  for (VCPanel* p : std::initializer_list<VCPanel*>{single_, multi_, quote_, editor_, qr_}) p->SetSize(w, h);
}

void TLoginDesk::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id != kMsgOpened) return;
  if (current_ == single_) single_->OnShown();
  if (current_ == multi_) multi_->OnShown();
  if (current_ == quote_) quote_->OnShown();
  if (OpenedHook()) {
    std::function<void(TLoginDesk*)> hook = std::move(OpenedHook());  // once
    OpenedHook() = nullptr;
    hook(this);
  }
}

const TLoginSite* TLoginDesk::CurrentSite() const {
  if (current_ != nullptr && current_ == single_) return single_->Site();
  if (current_ != nullptr && current_ == editor_) return editor_->Site();
  return nullptr;
}

void TLoginDesk::SwitchTo(VCPanel* panel) {
  if (current_ != nullptr && current_ != panel) current_->Hide();
  current_ = panel;
  current_->Show();
  Redraw();
}

void TLoginDesk::ShowPanel(int kind, void* account) {
  VCPanel* next = current_;
  switch (kind) {
    case kPanelSingle:
      single_->ShowFirstAccount();
      single_->RefreshState();
      next = single_;
      break;
    case kPanelMulti:
      next = multi_;
      break;
    case kPanelEditor:
      editor_->Edit(static_cast<TLoginAccount*>(account));
      next = editor_;
      break;
    case kPanelQrMulti:
      BindQr(static_cast<TLoginAccount*>(account), multi_);
      next = qr_;
      break;
    case kPanelQrSingle:
      BindQr(static_cast<TLoginAccount*>(account), single_);
      next = qr_;
      break;
    case kPanelGiven:
      if (account == single_ || account == multi_ || account == editor_ || account == quote_ || account == qr_)
        next = static_cast<VCPanel*>(account);
      break;
    default:
      break;
  }
  SwitchTo(next);
}

void TLoginDesk::BindQr(TLoginAccount* account, VCPanel* returnPanel) {
  if (account != nullptr) {
    // The account's QR data: the QR code and the server's second request.
    std::string user = platform::FromWide(account->user, platform::kCodePageGbk);
    if (user.size() > 20) user.clear();
    korvane::TUserSign key{};
    std::memcpy(key.User, user.data(), user.size());
    std::memcpy(key.Sign, account->sign, std::min(sizeof key.Sign, sizeof account->sign));
    if (korvane::IClientLink* link = GetLoginGlobals().clientLink) {
      link->QryQRCode(&key);
      link->SendTrade31C0(user.c_str(), account->sign);
    }
  }
  qr_->Bind(account, returnPanel);
}

void TLoginDesk::OpenReset(TLoginAccount* account) {
  TRestPsd dialog(*account);
  if (dialog.Build(this)) dialog.ShowModal();
}

void TLoginDesk::CloseLogin() {
  LoginLogic& logic = GetLoginLogic();
  if (logic.LoginWindow() == this) logic.SetLoginWindow(nullptr);
  if (current_ == multi_) GetLoginAccountList().pageFlag = 1;
  if (current_ == single_) GetLoginAccountList().pageFlag = 0;
  Close();
}

void TLoginDesk::OnCtrlNotify(int event, void* sender, std::int64_t value) {
  auto* account = reinterpret_cast<TLoginAccount*>(value);
  LoginLogic& logic = GetLoginLogic();
  switch (event) {
    case kEvSiteChosen:
      if (sender == single_ || sender == editor_)
        static_cast<AccountForm*>(sender)->SetSite(reinterpret_cast<const TLoginSite*>(value));
      template_->Redraw();  // the badge follows the site
      return;
    case kEvCompanyChosen:
      if (sender == single_ || sender == editor_)
        static_cast<AccountForm*>(sender)->SetCompany(reinterpret_cast<const TLoginCompany*>(value));
      template_->Redraw();
      return;
    case kEvStartRun: {
      if (TUserTitle* title = TradeTitle()) title->ResetLogins();
      std::vector<TLoginAccount*>& pending = GetPendingLogins();
      if (pending.empty()) return;
      if (current_ == multi_) {
        multi_->LoginButton->SetEnabled(0);
        multi_->SingleLink->SetEnabled(0);
      }
      logic.LoginTrade(pending.front(), nullptr, 'N');
      return;
    }
    case kMsgAccountChanged:
      if (current_ == single_) {
        single_->RefreshState();
        single_->Redraw();
      } else if (current_ == multi_) {
        multi_->SetMessageAccount(account);
        multi_->Redraw();
      }
      return;
    case kMsgLoginDone:
      NextLogin(account);
      return;
    case kEvLogout:
      if (account != nullptr) logic.LogoutTrade(account);
      return;
    case kEvShowPanel:
      ShowPanel(static_cast<int>(value), sender);
      return;
    case kEvAddAccount:
      AddAccount(account);
      return;
    case kMsgQrCode:
      single_->Redraw();
      multi_->Redraw();
      if (qr_->Account() != nullptr) qr_->Refresh();
      return;
    case kMsgQuoteLogin:
      quote_->OnStateNotice();
      return;
    case kMsgQuoteLoginError:
      OnQuoteResult(static_cast<int>(value));
      return;
    case kMsgQrConfirmed:
      if (sender != nullptr || account == nullptr) return;
      if (account->state == 2)
        qr_->OnMessage(kEvQrRefresh, 0, 0);
      else
        ShowPanel(kPanelGiven, qr_->ReturnPanel());
      return;
    case kMsgQrRefused:
    case kMsgQrReply:
      qr_->OnMessage(event, 0, 0);
      return;
    case kMsgResetMark: {
      if (account == nullptr) return;
      if (account->errorCode == 10025) {
        OpenReset(account);
        return;
      }
      TRestPsd* reset = nullptr;
      {
        std::lock_guard<std::recursive_mutex> guard(logic.lock);
        reset = logic.resetDialog;
      }
      if (reset == nullptr)
        OnCtrlNotify(kMsgAccountChanged, nullptr, value);
      else
        reset->OnLoginAnswer(account->errorCode);  // while it checks a code
      return;
    }
    case kMsgLoginLocked:
      if (account != nullptr) ShowPanel(current_ == single_ ? kPanelQrSingle : kPanelQrMulti, account);
      return;
    default:
      return;
  }
}

void TLoginDesk::OnQuoteResult(int code) {
  if (code == 0) {
    CloseLogin();
    return;
  }
  std::wstring message;
  switch (code) {
    case 1:
    case 2:
    case 3: message = L"error code : " + std::to_wstring(code); break;
    case 10001: message = Text(81); break;
    case 10002: message = Text(86); break;
    case 10003: message = Text(83); break;
    case 10004: message = Text(84); break;
    case 10005: message = Text(82); break;
    case 10006: message = Text(138); break;
    default: break;
  }
  GetQuoteAuthState().statusText = std::move(message);
  quote_->ShowStatus();
}

void TLoginDesk::NextLogin(TLoginAccount* finished) {
  std::vector<TLoginAccount*>& pending = GetPendingLogins();
  auto found = std::find(pending.begin(), pending.end(), finished);
  if (finished != nullptr)
    WriteLogLine(L"[TLoginDesk] login of " + finished->user + L" ended in state " + std::to_wstring(finished->state) +
                 (found != pending.end() ? L", in the run of " : L", outside the run of ") +
                 std::to_wstring(pending.size()) + L"\r\n");
  if (found != pending.end() && found + 1 != pending.end()) {
    GetLoginLogic().LoginTrade(*(found + 1), nullptr, 'N');
    return;
  }
  const bool success =
      !pending.empty() && std::all_of(pending.begin(), pending.end(), [](const TLoginAccount* a) { return a->state == 2; });
  single_->ShowFirstAccount();
  single_->RefreshState();
  if (success) {
    pending.clear();
    CloseLogin();
    return;
  }
  if (current_ == multi_) {
    multi_->LoginButton->SetEnabled(1);
    multi_->SingleLink->SetEnabled(1);
  }
  pending.clear();
  Redraw();
}

void TLoginDesk::AddAccount(const TLoginAccount* record) {
  if (record == nullptr) return;
  LoginAccountList& list = GetLoginAccountList();
  TLoginAccount* same = nullptr;
  for (auto& a : list.accounts)
    if (a->user == record->user) {
      same = a.get();
      break;
    }
  if (same != nullptr && same->state == 2) {
    ShowMessageBox(this, Text(48), Text(109), 0);
  } else {
    if (same != nullptr) {
      same->user = record->user;
      same->savedPassword = record->savedPassword;
      same->site = record->site;
      same->selected = record->selected;
    } else {
      list.AddUnique(*record);
    }
    multi_->Layout();
    multi_->Redraw();
  }
  SwitchTo(multi_);
}

void TLoginDesk::OnKey(void*, unsigned char& vkey, unsigned int&) {
  if (vkey == 27) {
    if (current_ == editor_)
      ShowPanel(kPanelMulti, nullptr);
    else
      CloseLogin();
    return;
  }
  if (vkey != 13) return;
  if (current_ == single_) {
    single_->ApplyZeroFill();
    single_->Login();
  } else if (current_ == multi_) {
    multi_->PressLogin();
  } else if (current_ == editor_) {
    editor_->ApplyZeroFill();
    editor_->Confirm();
  } else if (current_ == quote_) {
    quote_->Login();
  }
}

void TLoginDesk::OnDragBegin(void*, int dx, int dy, int x, int y, char& dragging) {
  if (std::abs(dx) <= 8 && std::abs(dy) <= 8) return;
  dragging = 1;
  dragX_ = x - dx;
  dragY_ = y - dy;
}

void TLoginDesk::OnDragOver(void*, int x, int y) {
  int left = 0, top = 0;
  GetPos(left, top);
  SetPos(left + x - dragX_, top + y - dragY_);
}

}  // namespace logindesk
