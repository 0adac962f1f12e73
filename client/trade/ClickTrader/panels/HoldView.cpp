/*
 * Runs a page of two trade views with a row of buttons and a split bar between them. SetUserRecord
 * turns the account choice into a filter and hands it to both views; button clicks become messages
 * to the position view, which works on its own selection. The view's tab comes back through
 * OnUserMsg, which needs the page registered with its form. Layout derives all positions from the
 * page size and the wanted lower height, which the split bar changes and the configuration keeps.
 */
#include "HoldView.h"

#include <algorithm>
#include <cstring>

#include "ConstructCmb.h"
#include "Edits.h"
#include "Factories.h"
#include "Globals.h"
#include "KitText.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "PageKit.h"
#include "Painter.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/vorn/VCButton.h"

namespace clicktrader {

namespace {

constexpr unsigned kMsgTabReported = 1237;  // the position view's tab (l) and its selection query
constexpr int kAutoQryCmbPos = 50;           // u8 of block 0
constexpr int kRatioCoverPriceType = 70;     // u16 of block 0
constexpr int kButtonTexts[6] = {104, 105, 106, 107, 108, 165};
constexpr float kButtonX[6] = {25, 92, 159, 226, 293, 360};

std::wstring HoldText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// Reads the block afresh on each call, so a changed setting takes effect at once. Without a link
// the result is 0, which callers take as the setting being off. The offset must lie inside the
// block.
std::uint8_t ClientLinkBlock0Byte(int offset) {
  std::uint8_t block[kBlock0Size] = {};
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) link->GetConfigBlock(0, block);
  return block[offset];
}

// A trade view placed and shown, laid out at its new size.
void PlaceView(const TPageView& page, float x, float y, float w, float h) {
  // A page whose view could not be had is skipped, so Layout works with either view missing.
  VLCtrl* ctrl = page.view != nullptr ? page.view->GetCtrl() : nullptr;
  if (ctrl == nullptr) return;
  ctrl->SetPos(x, y);
  SizeControl(ctrl, w, h);
  ctrl->Show();
}

// The source may fill its field without a terminator, so its length is bounded by size. The target
// is always terminated and a longer text is cut: "ABCDE" into a char[4] gives "ABC".
template <std::size_t N>
void CopyField(char (&to)[N], const char* from, std::size_t size) {
  const std::size_t n = std::min(N - 1, strnlen(from, size));
  std::memcpy(to, from, n);
  to[n] = '\0';
}

}  // namespace

// ---- Helpers shared with the list area and the window ------------------------------

const korvane::TUserRecord* FreshUser(const korvane::TUserRecord* user) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (user == nullptr || link == nullptr) return nullptr;
  // The record's fields are copied into terminated buffers before they are passed on as strings.
  char number[21] = {}, sign[21] = {};
  CopyField(number, user->User, sizeof user->User);
  CopyField(sign, user->Sign, sizeof user->Sign);
  const void* found = nullptr;
  if (link->GetUsers(number, sign, &found, 1, false) <= 0 || found == nullptr) return nullptr;
  return static_cast<const korvane::TUserRecord*>(found);
}

korvane::TAccountFilterRecord AccountFilter(const TAccountChoice* choice) {
  korvane::TAccountFilterRecord filter{};
  if (choice == nullptr) return filter;
  // Kind 2 without a group falls through to the single-account form below.
  if (choice->kind == 2 && choice->group != nullptr) {
    const korvane::TBatchGroupRow& group = *choice->group;
    filter.Kind = 1;
    CopyField(filter.Group, group.GroupNo, sizeof group.GroupNo);
    if (choice->user != nullptr) {
      CopyField(filter.User, choice->user->User, sizeof choice->user->User);
      CopyField(filter.Sign, choice->user->Sign, sizeof choice->user->Sign);
    }
    const std::int32_t count = group.MemberCount;  // a copy: the row is packed
    // The count comes from the record and indexes two fixed arrays, so it is held between 0 and
    // kBatchGroupMembers; Count then matches the entries really filled.
    const std::int32_t members = std::clamp<std::int32_t>(count, 0, korvane::kBatchGroupMembers);
    for (std::int32_t i = 0; i < members; ++i) {
      CopyField(filter.Entries[i].User, group.Members[i].Text1, sizeof group.Members[i].Text1);
      CopyField(filter.Entries[i].Sign, group.Members[i].Text3, sizeof group.Members[i].Text3);
    }
    filter.Count = static_cast<std::uint32_t>(members);
    return filter;
  }
  if (choice->user == nullptr) return filter;
  filter.Kind = 0;
  CopyField(filter.User, choice->user->User, sizeof choice->user->User);
  CopyField(filter.Sign, choice->user->Sign, sizeof choice->user->Sign);
  return filter;
}

void PassFilterToView(const korvane::TAccountFilterRecord& filter, korvane::ITradeView* view, bool force) {
  if (view == nullptr) return;
  const std::uint8_t multi = ClientLinkBlock0Byte(block0::kMultiAccountList);
  view->OnMessage(korvane::kViewMsgMultiAccount, 0, multi);
  // With the multi-account flag set and no force, the view hears only the flag. The filter travels
  // as an address inside the message value, so it must stay alive at least until the call returns.
  if (force || multi == 0) view->OnMessage(korvane::kViewMsgAccount, 0, reinterpret_cast<std::int64_t>(&filter));
}

void SizeControl(VLCtrl* ctrl, float width, float height) {
  if (ctrl == nullptr) return;
  if (auto* kit = dynamic_cast<VCBaseCtrl*>(ctrl)) kit->SetSize(width, height);
  else ctrl->SetSize(width, height);
}

void ShowControl(VLCtrl* ctrl, bool shown) {
  if (ctrl == nullptr) return;
  auto* kit = dynamic_cast<VCBaseCtrl*>(ctrl);
  if (kit != nullptr && shown) kit->Show();
  else if (kit != nullptr) kit->Hide();
  else if (shown) ctrl->Show();
  else ctrl->Hide();
}

bool IsOverseasLogin(const korvane::TUserRecord* user) {
  // A missing login counts as not overseas, so a caller that needs a login must test for it
  // separately, as SetUserRecord does.
  if (user == nullptr || user->Login == nullptr) return false;
  const std::string api = Field(user->Login->TradeApi, sizeof user->Login->TradeApi);
  return api == "OverseasGateway" || api == "CindralGateway";
}

// ---- The page --------------------------------------------------------------------------

std::function<void(VLForm*, const void*)>& THoldView::ComboOpener() {
  // One function shared by all pages and returned by reference: assigning to it changes what every
  // page's sixth button opens, and an empty one makes that button do nothing.
  static std::function<void(VLForm*, const void*)> opener = [](VLForm* owner, const void* row) {
    OpenConstructCmb(owner, row);
  };
  return opener;
}

THoldView::THoldView() {
  positions_ = std::make_unique<TPageView>(this, korvane::kViewPositions);
  for (int i = 0; i < 6; ++i) {
    buttons_[i] = NewButton(this, HoldText(kButtonTexts[i]).c_str());
    buttons_[i]->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    buttons_[i]->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&THoldView::OnButton));
  }
  buttons_[5]->Hide();  // until a login that can build combinations
  queryBox_ = NewEdit(this);
  queryBox_->SetReadOnly(1);
  queryBox_->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
  queryBox_->SetHAlign(VC_H_ALIGN_RIGHT);
  queryBox_->SetText(HoldText(397).c_str());
  queryBox_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&THoldView::OnQueryClick));
  queryBox_->Hide();
  lower_ = std::make_unique<TPageView>(this, korvane::kViewWorkingOrders);
  split_ = new korvane::kit::SplitBar();
  split_->Direction = 1;
  split_->Thickness = 2;
  split_->Spi = this;
  split_->SetBgColor(Theme(WhiteColor));
  AddChild(split_);
  // Not done yet even when the automatic query is on from the start: the
  // window's client sends it on the first configuration notice after this.
  queryDone = false;
  wantedLower_ = GetMouseConfig().layout.posPendHeight;
  // A stored height from 1 to 64 is raised to 65, the smallest the split bar gives. Zero or less
  // is kept and makes Layout share the space equally.
  if (wantedLower_ > 0 && wantedLower_ <= 64) wantedLower_ = 65;
  lowerHeight_ = wantedLower_;
  SetBackColor(PageTheme(PageBack));
}

THoldView::~THoldView() {
  // Taken off the form's list before the object goes, so that the form is not left with a pointer
  // to a destroyed page.
  if (registered_)
    if (VLForm* form = GetOwnerForm()) form->UnregEvent(this);
}

korvane::ITradeView* THoldView::PositionView() const { return positions_->view; }
korvane::ITradeView* THoldView::LowerView() const { return lower_->view; }

void THoldView::SetUserRecord(const TAccountChoice* choice) {
  user = choice != nullptr ? choice->user : nullptr;
  // Both the user and the choice are kept as plain pointers, so the choice must outlive its use
  // here; only filter_ holds copies.
  account = choice;
  filter_ = AccountFilter(choice);
  PassFilterToView(filter_, positions_->view, false);
  PassFilterToView(filter_, lower_->view, false);
  const korvane::TUserRecord* fresh = FreshUser(user);
  // When the link holds no newer copy, the record from the choice decides whether the combination
  // button shows.
  if (fresh == nullptr) fresh = user;
  const bool canBuild = fresh != nullptr && fresh->Login != nullptr && !IsOverseasLogin(fresh);
  canBuild ? buttons_[5]->Show() : buttons_[5]->Hide();
  RedrawLater();
}

// Success leaves queryDone as it was and failure clears it, so a caller that marks the query as
// done must do so before this call; afterwards it would overwrite the failure.
void THoldView::QueryCombinedPositions() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) {
    queryDone = false;  // nothing went out: the automatic query is still owed
    return;
  }
  // In multi-account mode no single account is looked up, so the query goes out even when no user
  // is chosen.
  if (ClientLinkBlock0Byte(block0::kMultiAccountList) != 0) {
    link->SendTrade3066("", "");
    return;
  }
  // The login is read from the current copy, since the held record may date from before the
  // account logged in.
  const korvane::TUserRecord* fresh = FreshUser(user);
  if (fresh == nullptr || fresh->Login == nullptr) {
    queryDone = false;
    return;
  }
  char number[22] = {}, sign[22] = {};
  CopyField(number, fresh->Login->UserNo, sizeof fresh->Login->UserNo);
  CopyField(sign, fresh->Login->Sign, sizeof fresh->Login->Sign);
  link->SendTrade3066(number, sign);
}

void THoldView::OnQueryClick(void*, unsigned short, int, int) { QueryCombinedPositions(); }

void THoldView::OnButton(void* sender, unsigned short, int, int) {
  korvane::ITradeView* view = positions_->view;
  if (view == nullptr) return;
  int which = -1;
  // The sender is an untyped pointer, so each button is cast to VLCtrl* before comparing: with
  // several bases the address can depend on the type.
  for (int i = 0; i < 6; ++i)
    if (sender == static_cast<VLCtrl*>(buttons_[i])) which = i;
  const std::int64_t priceRule = U16(GetMouseConfig().GetBlock0(), kRatioCoverPriceType);
  switch (which) {
    // The first three buttons share message 1233 and count its parameter down, 3, 2, 1; reordering
    // the buttons means changing these cases too.
    case 0: view->OnMessage(1233, 3, priceRule); break;
    case 1: view->OnMessage(1233, 2, priceRule); break;
    case 2: view->OnMessage(1233, 1, priceRule); break;
    case 3: view->OnMessage(1231, 0, 0); break;
    case 4: view->OnMessage(1232, 0, 0); break;
    case 5: {
      void* row = nullptr;
      // The position view fills in its selected row; with none selected the pointer stays null and
      // the builder is not opened.
      view->GetMessageData(kMsgTabReported, &row);
      if (row != nullptr && ComboOpener()) ComboOpener()(GetOwnerForm(), row);
      break;
    }
    default: break;
  }
}

void THoldView::OnSplitMove(korvane::kit::SplitBar*, int offset) {
  float w = 0, h = 0;
  GetSize(w, h);
  // The offset is added to the height as laid out, not the wanted one, so a drag starts from where
  // the bar is seen. With h = 400, height 180 and offset 200 the result is 380, which the next
  // line cuts to 310. That second limit wins over the minimum of 65 on a short page.
  wantedLower_ = std::max(65, lowerHeight_ + offset);
  if (static_cast<int>(h) - wantedLower_ < 90) wantedLower_ = static_cast<int>(h) - 90;
  GetMouseConfig().layout.posPendHeight = wantedLower_;
  Layout();
  Redraw();
}

void THoldView::OnUserMsg(unsigned int msg, std::uint64_t, std::uint64_t l) {
  if (msg == kMsgTabReported) {
    tabIndex_ = static_cast<int>(l);
    const bool autoQuery = Byte(GetMouseConfig().GetBlock0(), kAutoQryCmbPos) != 0;
    // The box is offered only on tab 2 and only while the automatic query is off. It is decided
    // when a tab is reported, so a changed setting shows at the next report.
    tabIndex_ == 2 && !autoQuery ? queryBox_->Show() : queryBox_->Hide();
  }
  RedrawLater();
}

void THoldView::ApplyTheme() {
  SetBackColor(PageTheme(PageBack));
  split_->SetBgColor(PageTheme(PageBack));
  queryBox_->SetBackColor(PageTheme(PageBack), VC_STATUS_ALL);
  for (VCButton* button : buttons_) ApplyPlainButtonColors(button);
  RedrawLater();
}

void THoldView::Layout() {
  float fw = 0, fh = 0;
  GetSize(fw, fh);
  const int W = static_cast<int>(fw), H = static_cast<int>(fh);
  // Worked out afresh from the wanted height at every size: a pass at a
  // small size (the page is laid out before its window has its own) must
  // not leave the lower view squeezed once the page has grown.
  lowerHeight_ = wantedLower_;
  // Keeps 90 for the upper view and the 30 high strip together. H = 400 with 180 wanted gives A =
  // 370 and T = 190; the lower view starts at 220 and is 180 high. H = 200 cuts it to 110, leaving
  // T = 60.
  if (H - lowerHeight_ < 90) lowerHeight_ = H - 90;
  const int A = H - 30;
  int T = 0;
  if (lowerHeight_ > 0) {
    T = A - lowerHeight_;
  } else {
    // No usable height: the two views share what the strip leaves, so H = 400 gives each 185.
    T = A / 2;
    lowerHeight_ = T;
  }
  // Before the page has a size these values go negative: H = 0 with 180 wanted gives T = -15, and
  // the views must not be given that as a height.
  auto clamp = [](int v) { return static_cast<float>(std::max(0, v)); };
  PlaceView(*positions_, 0, 0, clamp(W), clamp(T));
  for (int i = 0; i < 6; ++i) {
    buttons_[i]->SetPos(kButtonX[i], static_cast<float>(T + 5));
    buttons_[i]->SetSize(64, 20);
  }
  // The self-defined order button is the last of the row: it grows with a
  // text longer than its cell.
  wchar_t text[64] = {};
  buttons_[5]->GetText(text, 64);
  // The 8 added is room around the text: a measured 90 makes the button 98 wide, while anything up
  // to 56 keeps the standard 64.
  const float textWidth = korvane::kit::MeasureText(text, korvane::kit::GetMouseIconFont()->Text13).width + 8;
  buttons_[5]->SetSize(std::max(64.0f, textWidth), 20);
  // The box is 64 wide, which leaves 5 free at the right edge.
  queryBox_->SetPos(static_cast<float>(W - 69), static_cast<float>(T + 5));
  queryBox_->SetSize(64, 20);
  // The bar is 2 thick and ends at T + 30, just where the lower view begins.
  split_->SetPos(0, static_cast<float>(T + 28));
  split_->SetSize(clamp(W), 2);
  PlaceView(*lower_, 0, static_cast<float>(T + 30), clamp(W), clamp(H - T - 30));
}

void THoldView::Subscribe() {
  // Called from both binding and sizing, so it must not register twice. The flag takes RegEvent's
  // own result: a failed attempt is tried again at the next size.
  if (registered_) return;
  if (VLForm* form = GetOwnerForm()) registered_ = form->RegEvent(this);
}

// The page is made before its window: it subscribes once it has a form.
void THoldView::OnBindOwnerForm() {
  VCBaseCtrl::OnBindOwnerForm();
  Subscribe();
}

void THoldView::MsgSize(float, float) {
  Subscribe();
  Layout();
}

// Carries the page's own visibility over to the controls of both views, which Layout shows without
// asking whether the page is visible.
void THoldView::MsgShow(char shown) {
  for (TPageView* page : {positions_.get(), lower_.get()}) {
    VLCtrl* ctrl = page->view != nullptr ? page->view->GetCtrl() : nullptr;
    if (ctrl == nullptr) continue;
    shown ? ctrl->Show() : ctrl->Hide();
  }
}

void THoldView::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter(renderTarget).FillRect({0, 0, w, h}, PageTheme(PageBack));
}

}  // namespace clicktrader
