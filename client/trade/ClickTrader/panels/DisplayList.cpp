/*
 * Shows one of several trade lists under a tab strip: the position page, built on THoldView, or a
 * TradeViews list. All pages are created in the constructor, and switching tabs only hides one and
 * shows another. The chosen account is kept here as a record and a filter, which are passed to the
 * pages on an account change or when the one-account/all-accounts mode is toggled. That mode lives
 * in config block 0, not in this class. A notice strip can cover the tabs until it is clicked.
 */
#include "DisplayList.h"

#include <algorithm>

#include "Globals.h"
#include "HoldView.h"
#include "MouseConfig.h"
#include "PageKit.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "Theme.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace clicktrader {

namespace {

// Height of the strip and also the width of the square account toggle at its right end.
constexpr float kStrip = 23;
// Indexed by tab. The position tab has no kind of its own because THoldView serves it, so loops
// over this table start at 1.
constexpr int kViewKinds[TListTabs::kCount] = {-1, korvane::kViewOrders, korvane::kViewFills,
                                               korvane::kViewConditionOrders, korvane::kViewStopOrders,
                                               korvane::kViewFunds};
constexpr std::uint16_t kCloudOn = 0xE691, kCloudOff = 0xE692, kNoticeClose = 0xE64B;
constexpr std::uint16_t kAllAccounts = 0xE65D, kOneAccount = 0xE694;
constexpr D3DCOLORVALUE kNoticeBack{1.0f, 0.957f, 0.875f, 1.0f};
constexpr D3DCOLORVALUE kNoticeInk{0.961f, 0.651f, 0.137f, 1.0f};
constexpr D3DCOLORVALUE kNoticeCloseHover{0.106f, 0.161f, 0.243f, 1.0f};
constexpr int kCancelOnTime = 179;    // u8 of block 2
constexpr int kOpenAutoStopLoss = 32;  // u8 of block 4

std::wstring ListText(int n) { return TMouseLang::GetText("SelfDefine", n); }

// Right and bottom edges are excluded, so two areas that touch never both claim a point.
bool InListArea(const D2D_RECT_F& r, int x, int y) {
  return static_cast<float>(x) >= r.left && static_cast<float>(x) < r.right && static_cast<float>(y) >= r.top &&
         static_cast<float>(y) < r.bottom;
}

std::uint8_t MultiAccount() {
  // Zeroed first, so without a client link the answer is 0, the one-account mode. The block is
  // read on each call, so the glyph, the tip and the filter logic follow the stored setting
  // without a cached copy.
  std::uint8_t block[kBlock0Size] = {};
  if (korvane::IClientLink* link = GetMouseGlobals().clientLink) link->GetConfigBlock(0, block);
  return block[block0::kMultiAccountList];
}

int ListSkinId() {
  korvane::IMainShellApi* shell = GetMouseGlobals().mainShell;
  return shell != nullptr ? shell->GetSkinId() : 0;
}

}  // namespace

// ---- Tab strip -------------------------------------------------------------------------

int TListTabs::TabAt(int x) const {
  float w = 0, h = 0;
  const_cast<TListTabs*>(this)->GetSize(w, h);
  if (w <= 0 || x < 0 || static_cast<float>(x) >= w) return -1;
  // Scales x to a cell index: with six tabs on a width of 600, x = 250 gives 2.5 and so tab 2. The
  // min keeps float rounding near the right edge from giving an index past the last tab.
  return std::min(kCount - 1, static_cast<int>(static_cast<float>(x) * kCount / w));
}

void TListTabs::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  D3DCOLORVALUE back{}, selectedBack{}, text{}, selectedText{};
  GetBackColor(back, VC_STATUS_NORMAL);
  GetBackColor(selectedBack, VC_STATUS_DOWN);
  GetTextColor(text, VC_STATUS_NORMAL);
  GetTextColor(selectedText, VC_STATUS_DOWN);
  const D3DCOLORVALUE frame = GetFrameColor();
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, back);
  const float cell = w / kCount;
  for (int i = 0; i < kCount; ++i) {
    const Tab& tab = tabs[i];
    const D2D_RECT_F r{i * cell, 0, (i + 1) * cell, h};
    if (i == selected) painter.FillRect(r, selectedBack);
    painter.DrawRect({r.left + 0.5f, 0.5f, r.right - 0.5f, h - 0.5f}, frame, false);
    D3DCOLORVALUE ink = i == selected ? selectedText : text;
    // Comes after the selected/normal choice, so a disabled tab looks disabled even while it is
    // the current one.
    if (!tab.enabled) ink = Theme(DisabledTextColor);
    D2D_RECT_F textRect = r;
    // Moves the centred text left to make room for the mark.
    if (tab.mark != 0) textRect.right -= 12;
    painter.DrawText(tab.text.c_str(), textRect, ink, icons->Text13, 2, 2);
    if (tab.mark != 0 && icons->IconFile) {
      // Drawn at 0.7 of the strip's glyph size, at the cell's right end.
      const float side = h * 0.7f;
      const D2D_RECT_F mark{r.right - side - 3, (h - side) / 2, r.right - 3, (h + side) / 2};
      painter.DrawGlyph(tab.mark, mark, tab.markColour, icons->Text11);
    }
  }
}

void TListTabs::MsgMouseUp(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseUp(keys, x, y);
  const int index = TabAt(x);
  // Clicks on the current or a disabled tab are ignored. The strip does not change `selected`
  // itself; the owner does so in SelectTab, which keeps it equal to current_.
  if (index < 0 || index == selected || !tabs[index].enabled) return;
  if (onSelect != nullptr) onSelect(owner, index);
}

// ---- The list area ---------------------------------------------------------------------

TDisplayList::TDisplayList() {
  tabs_ = new TListTabs();
  tabs_->SetUseFocus(0);
  tabs_->SetFrameColor(Theme(LineColor), VC_STATUS_ALL);
  tabs_->SetBackColor(Theme(WhiteColor), VC_STATUS_ALL);
  tabs_->SetBackColor(Theme(DisplayListBack), VC_STATUS_DOWN);
  tabs_->SetTextColor(Theme(DisabledTextColor), VC_STATUS_NORMAL);
  tabs_->SetTextColor(Theme(TextColor), VC_STATUS_DOWN);
  AddChild(tabs_);
  notice_ = new VCBaseCtrl();
  notice_->SetBackColor(kNoticeBack);
  notice_->SetOnDrawAfter(static_cast<VCCallback*>(this), static_cast<VCOnDraw>(&TDisplayList::OnNoticeDraw));
  notice_->SetOnMouseUp(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TDisplayList::OnNoticeUp));
  notice_->SetOnMouseMove(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TDisplayList::OnNoticeMove));
  notice_->SetOnMouseLeave(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TDisplayList::OnNoticeLeave));
  AddChild(notice_);
  hold_ = new THoldView();
  AddChild(hold_->GetCtrl());
  for (int tab = 1; tab < TListTabs::kCount; ++tab) {
    views_[tab] = std::make_unique<TPageView>(this, kViewKinds[tab]);
    // A missing view is logged and its tab stays. PageCtrl and View then return null for it, so
    // their callers have to check.
    if (views_[tab]->view == nullptr) LogLine("TradeViews made no view of kind %d for the list area", kViewKinds[tab]);
  }
  for (int tab = 0; tab < TListTabs::kCount; ++tab) tabs_->tabs[tab].text = ListText(109 + tab);
  tabs_->owner = this;
  tabs_->onSelect = &TDisplayList::OnTabSelected;
  // Has to follow the creation of hold_ and the views, since the items are sent straight to them.
  AddRegisteredMenuItems();
  current_ = kTabPositions;
  tabs_->selected = current_;
  hold_->Show();
  SetCloudMarks();

  const std::vector<std::uint8_t> block4 = GetMouseConfig().GetBlock(4);
  const std::vector<std::uint8_t> block2 = GetMouseConfig().GetBlock(2);
  // The size test comes first, so a block too short to hold the byte counts as the setting being
  // off.
  const bool autoStop = block4.size() > kOpenAutoStopLoss && block4[kOpenAutoStopLoss] != 0;
  const bool cancelOnTime = block2.size() > kCancelOnTime && block2[kCancelOnTime] != 0;
  if (autoStop) noticeText_ = ListText(41) + ListText(184);
  if (cancelOnTime) {
    // The separator is added only when both settings are on; one alone shows its text without it.
    if (!noticeText_.empty()) noticeText_ += L" | ";
    noticeText_ += ListText(305) + ListText(319);
  }
  ShowNotice(!noticeText_.empty());
}

TDisplayList::~TDisplayList() {
  for (auto& view : views_) view.reset();  // handed back to TradeViews; their controls go with the children
}

VLCtrl* TDisplayList::PageCtrl(int tab) const {
  if (tab == kTabPositions) return hold_;
  if (tab < 0 || tab >= TListTabs::kCount || views_[tab] == nullptr || views_[tab]->view == nullptr) return nullptr;
  return views_[tab]->view->GetCtrl();
}

// The position tab gives null here, because its page is a THoldView rather than an entry of
// views_.
korvane::ITradeView* TDisplayList::View(int tab) const {
  if (tab <= 0 || tab >= TListTabs::kCount || views_[tab] == nullptr) return nullptr;
  return views_[tab]->view;
}

void TDisplayList::AddRegisteredMenuItems() {
  for (int kind = 0; kind <= 3; ++kind) {
    // Kinds 0 and 1 both go to the position view, 2 to the orders and 3 to the fills.
    korvane::ITradeView* target = kind <= 1 ? hold_->PositionView() : kind == 2 ? View(kTabOrders) : View(kTabFills);
    if (target == nullptr) continue;
    for (const OrderParam& entry : GetMouseLogic().OrderParams(kind)) {
      korvane::TViewMenuItem item{};
      item.ViewKind = entry.key;
      item.Text = entry.text.c_str();
      // The registered value is an integer holding a function address. Nothing checks the cast, so
      // whoever registers an entry must supply a function of the ViewMenuCallback type.
      item.Callback = reinterpret_cast<korvane::ViewMenuCallback>(entry.value);
      item.RightsId = entry.flag;
      target->OnMessage(korvane::kViewMsgAddMenuItem, 0, reinterpret_cast<std::int64_t>(&item));
    }
  }
}

// The strip stores a plain function pointer, so this static function turns the owner pointer, set
// in the constructor, back into the object.
void TDisplayList::OnTabSelected(void* owner, int index) { static_cast<TDisplayList*>(owner)->SelectTab(index); }

void TDisplayList::SelectTab(int index) {
  if (index < 0 || index >= TListTabs::kCount || index == current_) return;
  // Must run before current_ changes, as current_ is what identifies the page to hide.
  if (VLCtrl* old = PageCtrl(current_)) old->Hide();
  current_ = index;
  tabs_->selected = index;
  if (VLCtrl* page = PageCtrl(index)) {
    if (index != kTabPositions) {
      float w = 0, h = 0;
      GetSize(w, h);
      // A list is placed again on selection, because MsgSize leaves the pages alone while
      // `resizing` is set and this one may still have an older size.
      page->SetPos(0, kStrip);
      SizeControl(page, w, std::max(0.0f, h - kStrip));
    }
    page->Show();
  }
  tabs_->RedrawLater();
  RedrawLater();
}

void TDisplayList::SetTabEnabled(int index, bool enabled) {
  if (index < 0 || index >= TListTabs::kCount) return;
  // Only clicks on the strip respect this flag; SelectTab called from code still opens a disabled
  // tab.
  tabs_->tabs[index].enabled = enabled;
  tabs_->RedrawLater();
}

void TDisplayList::SetCloudMarks() {
  // The user record is looked up again on each call. No account, no record or no login all count
  // as cloud off, which gives the red mark and text 153.
  const korvane::TUserRecord* fresh = hasAccount_ ? FreshUser(choice_.user) : nullptr;
  const bool on = fresh != nullptr && fresh->Login != nullptr && fresh->Login->IsCloud == 1;
  for (int tab : {kTabConditions, kTabStops}) {
    TListTabs::Tab& t = tabs_->tabs[tab];
    t.mark = on ? kCloudOn : kCloudOff;
    t.markTip = ListText(on ? 154 : 153);
    t.markColour = Theme(on ? GreenColor : RedColor);
  }
  tabs_->Redraw();
}

void TDisplayList::SendOrderCommand(int type) {
  // Indexed by the command type, and the values are not consecutive: type 1 sends 1247, type 2
  // sends 1228.
  static constexpr unsigned kMessages[5] = {1227, 1247, 1228, 1229, 1230};
  if (type < 0 || type > 4) return;
  korvane::ITradeView* target = nullptr;
  // Only the position tab, through its lower view, and the orders tab take commands. On another
  // tab the target stays null and the command is dropped.
  if (current_ == kTabPositions) target = hold_->LowerView();
  if (current_ == kTabOrders) target = View(kTabOrders);
  if (target != nullptr) target->OnMessage(kMessages[type], 0, 0);
}

void TDisplayList::ApplyTheme() {
  tabs_->SetBackColor(PageTheme(ToggleBack), VC_STATUS_NORMAL);
  tabs_->SetBackColor(PageTheme(ToggleOnBack), VC_STATUS_DOWN);
  tabs_->SetFrameColor(PageTheme(PageEditFrame), VC_STATUS_ALL);
  tabs_->SetTextColor(PageTheme(PageText), VC_STATUS_ALL);
  hold_->ApplyTheme();
  RedrawLater();
}

void TDisplayList::SetAccount(const TAccountChoice* choice) {
  // The account fields are set before SetCloudMarks, which reads them. A null choice resets the
  // record and rebuilds the filter.
  hasAccount_ = choice != nullptr;
  choice_ = choice != nullptr ? *choice : TAccountChoice{};
  filter_ = AccountFilter(choice);
  SetCloudMarks();
  // In all-accounts mode the pages are not touched, but choice_ and filter_ are already stored,
  // ready for ToggleAccounts to pass on.
  if (choice == nullptr || MultiAccount() != 0) return;
  // Passes the member copy, not the caller's pointer, so the address stays valid after this call
  // returns.
  hold_->SetUserRecord(&choice_);
  for (int tab = 1; tab < TListTabs::kCount; ++tab) PassFilterToView(filter_, View(tab), false);
}

void TDisplayList::ToggleAccounts() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (!hasAccount_ || link == nullptr) return;
  Bytes block(kBlock0Size, 0);
  // The whole block is read, one byte is flipped and the whole block is sent back, so the other
  // settings in it keep their values.
  link->GetConfigBlock(0, block.data());
  block[block0::kMultiAccountList] = block[block0::kMultiAccountList] != 0 ? 0 : 1;
  if (SendBlock(0, block, GetOwnerForm()) != 0) return;  // told; the lists keep what they show
  hold_->SetUserRecord(&choice_);
  for (int tab = 1; tab < TListTabs::kCount; ++tab) PassFilterToView(filter_, View(tab), false);
  RedrawLater();
  // The tip's text depends on the mode, so a visible tip is shown again with the new wording.
  if (tipShown_) ShowToggleTip();
}

std::uint16_t TDisplayList::ToggleGlyph() const { return MultiAccount() != 0 ? kAllAccounts : kOneAccount; }

// ---- Notice strip ----------------------------------------------------------------------

void TDisplayList::ShowNotice(bool on) {
  // Without text the notice cannot be turned on. The notice and the tabs share the same place, so
  // exactly one of them is shown.
  noticeOn_ = on && !noticeText_.empty();
  if (noticeOn_) {
    notice_->Show();
    tabs_->Hide();
  } else {
    notice_->Hide();
    tabs_->Show();
  }
  RedrawLater();
}

void TDisplayList::OnNoticeDraw(void*, void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  notice_->GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, kNoticeBack);
  // A square inset by 4 from top and bottom: a height of 23 gives x 9 to 24 and y 4 to 19.
  // OnNoticeMove repeats this formula for its hover test, so change both together.
  noticeClose_ = {9, 4, h + 1, h - 4};
  if (icons->IconFile)
    painter.DrawGlyph(kNoticeClose, noticeClose_, noticeCloseHover_ ? kNoticeCloseHover : kNoticeInk, icons->Text13);
  painter.DrawText(noticeText_.c_str(), {noticeClose_.right + 10, 0, w, h}, kNoticeInk, icons->Text13, 0, 2);
}

// A click anywhere on the strip closes it, not just one on the glyph. The text is kept, so
// ShowNotice(true) can bring it back.
void TDisplayList::OnNoticeUp(void*, unsigned short, int, int) { ShowNotice(false); }

void TDisplayList::OnNoticeMove(void*, unsigned short, int x, int y) {
  float w = 0, h = 0;
  notice_->GetSize(w, h);
  const bool hover = InListArea({9, 4, h + 1, h - 4}, x, y);
  // Mouse moves come in quick succession; a redraw is asked for only when the hover state flips.
  if (hover == noticeCloseHover_) return;
  noticeCloseHover_ = hover;
  notice_->RedrawLater();
}

void TDisplayList::OnNoticeLeave(void*) {
  if (!noticeCloseHover_) return;
  noticeCloseHover_ = false;
  notice_->RedrawLater();
}

// ---- Account toggle --------------------------------------------------------------------

void TDisplayList::ShowToggleTip() {
  VLForm* form = GetOwnerForm();
  if (form == nullptr) return;
  // Created on first use, then reused for later tips.
  if (tip_ == nullptr) tip_ = new korvane::kit::TTipForm(form, false);
  int fx = 0, fy = 0;
  float sx = 0, sy = 0;
  form->GetPos(fx, fy);
  GetFormPos(sx, sy);
  const std::wstring text = ListText(MultiAccount() != 0 ? 155 : 156);
  // Adds the form's position, this control's place in the form and the toggle's lower left corner.
  // With a form at (100, 200), the control at (10, 50) and the toggle's left at 300 and bottom at
  // 23, the tip is placed at (410, 273).
  tip_->ShowTip(text.c_str(), fx + static_cast<int>(sx + toggleArea_.left), fy + static_cast<int>(sy + toggleArea_.bottom));
  tipShown_ = true;
}

void TDisplayList::MsgMouseMove(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgMouseMove(keys, x, y);
  // The notice covers the toggle, so there is no hover while it is on; without an account there is
  // nothing to switch.
  const bool hover = hasAccount_ && !noticeOn_ && InListArea(toggleArea_, x, y);
  if (hover && !tipShown_) ShowToggleTip();
  if (!hover && tipShown_) {
    // tipShown_ becomes true only after tip_ has been created, so the pointer is valid here.
    tip_->HideTip();
    tipShown_ = false;
  }
  if (hover != toggleHover_) {
    toggleHover_ = hover;
    RedrawLater();
  }
}

void TDisplayList::MsgMouseUp(unsigned short keys, int x, int y) {
  VCBaseCtrl::MsgMouseUp(keys, x, y);
  // The account is not tested here, since ToggleAccounts returns by itself when none is set.
  if (!noticeOn_ && InListArea(toggleArea_, x, y)) ToggleAccounts();
}

void TDisplayList::MsgMouseLeave() {
  VCBaseCtrl::MsgMouseLeave();
  toggleHover_ = false;
  if (tip_ != nullptr && tipShown_) tip_->HideTip();
  tipShown_ = false;
  RedrawLater();
}

// ---- Layout and drawing ----------------------------------------------------------------

void TDisplayList::MsgSize(float w, float h) {
  tabs_->SetPos(0, 0);
  // The tabs leave the last 23 units to the toggle: a width of 400 gives tabs up to 377 and the
  // toggle from 377 to 400. The notice takes the full width.
  tabs_->SetSize(std::max(0.0f, w - kStrip), kStrip);
  notice_->SetPos(0, 0);
  notice_->SetSize(w, kStrip);
  toggleArea_ = {w - kStrip, 0, w, kStrip};
  // While the flag is set only the strip follows the size; the pages wait for a later MsgSize with
  // it cleared, or for SelectTab.
  if (resizing) return;
  for (int tab = 0; tab < TListTabs::kCount; ++tab) {
    VLCtrl* page = PageCtrl(tab);
    if (page == nullptr) continue;
    page->SetPos(0, kStrip);
    // Hidden pages are sized as well. A control lower than the strip gives them height 0, not a
    // negative one.
    SizeControl(page, w, std::max(0.0f, h - kStrip));
    tab == current_ ? page->Show() : page->Hide();
  }
}

void TDisplayList::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  painter.FillRect({0, 0, w, h}, PageTheme(ToggleBack));
  if (toggleHover_) {
    D3DCOLORVALUE wash = Theme(AccentColor);
    // Mostly transparent, so the strip's background still shows through the hover colour.
    wash.a = 0.3f;
    painter.FillRect(toggleArea_, wash);
  }
  // Both toggle glyphs come from the icon font, so without it only the background and the hover
  // colour are drawn.
  if (!icons->IconFile) return;
  const D3DCOLORVALUE ink = ListSkinId() == 2 ? Theme(ToggleMarkColor) : Theme(AccentColor);
  // Makes the same choice as ToggleGlyph, so keep the two in step; the all-accounts glyph is also
  // drawn 3 units further left.
  if (MultiAccount() != 0) {
    D2D_RECT_F r = toggleArea_;
    r.left -= 3;
    r.right -= 3;
    painter.DrawGlyph(kAllAccounts, r, ink, icons->Text15);
  } else {
    painter.DrawGlyph(kOneAccount, toggleArea_, ink, icons->Text15);
  }
}

}  // namespace clicktrader
