/*
 * Stacks three THoldInfo lists in one rectangle beside a tab strip, with current_ naming the one
 * on show. A tab click comes back through the static TabChanged into SelectTab, which swaps the
 * visible list and posts 1237 to the owner form; GetMessageData then answers that number from the
 * current list. Host messages go to current_, to one list by index, or to all three, depending on
 * what they affect. groupAuto_, read from the trade link, decides whether the groups list offers
 * an icon for requesting groups by hand. Drawing and mouse handling rely on the rectangles that
 * MsgSize works out.
 */
#include "HoldTab.h"

#include <algorithm>
#include <cstring>

#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "HoldInfo.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "TabButton.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"

namespace tradeviews {

namespace {

constexpr int kHoldTabRestyle = 38;
constexpr int kHoldTabConfigBlock = 6;
constexpr float kHoldStripWidth = 25;
constexpr unsigned kHoldTabChanged = 1237;
constexpr std::uint16_t kLinkGlyph = 0xE6D2, kGroupGlyph = 0xE60A, kRightGlyph = 0xE689;
constexpr D3DCOLORVALUE kHoverGrey{0.8f, 0.8f, 0.8f, 1.0f};

bool InBox(const D2D_RECT_F& r, int x, int y) {
  return float(x) >= r.left && float(x) <= r.right && float(y) >= r.top && float(y) <= r.bottom;
}

}  // namespace

THoldTab::THoldTab(std::uint8_t keepLight, bool titleBar) : TDataInfo(keepLight) {
  titleBar_ = titleBar ? 1 : 0;
  title_ = GetDisplayLang().SelfDefineText(0);
  ApplyFontSize();  // the title bar's text (the tab has no grid to make it)
  TDataView& dataView = GetDataView();
  dataView.AttachView(kHoldTabRestyle, this);
  dataView.AttachView(kHoldTabConfigBlock, this);
  tabs_ = new TabButton(1);
  // A click on the tab already selected has to be reported too, because SelectTab posts 1237 even
  // when the list does not change.
  tabs_->NotifySame = true;
  ColourTabs();
  AddChild(tabs_);
  const int types[3] = {THoldInfo::kPositions, THoldInfo::kDetails, THoldInfo::kGroups};
  const TDisplayLang& lang = GetDisplayLang();
  for (int i = 0; i < 3; ++i) {
    auto* view = new THoldInfo(types[i], keepLight);
    view->OnZoneEvent(this, 0, 0);
    dataView.AddView(view);
    AddChild(view);
    tabs_->AddTab(i, lang.SelfDefineText(52 + i).c_str(), view);
    views_[i] = view;
  }
  views_[1]->Hide();
  views_[2]->Hide();
  current_ = views_[0];
  tabs_->Selected = 0;
  // The strip hands Owner back to TabChanged as a void pointer, which is cast to THoldTab. The
  // callback is connected after Selected is set, so the initial choice cannot enter SelectTab
  // during construction.
  tabs_->Owner = this;
  tabs_->OnChange = &THoldTab::TabChanged;
  ReadGroupAuto();
}

// Each list leaves the data view and the child list before it is deleted, so neither is left
// holding a pointer to a destroyed view. The two DetachView ids must stay the same as those
// attached in the constructor.
THoldTab::~THoldTab() {
  TDataView& dataView = GetDataView();
  for (THoldInfo*& view : views_) {
    dataView.RemoveView(view);
    DelChild(view);
    delete view;
    view = nullptr;
  }
  current_ = nullptr;
  dataView.DetachView(kHoldTabConfigBlock, this);
  dataView.DetachView(kHoldTabRestyle, this);
  DelChild(tabs_);
  delete tabs_;
}

void THoldTab::PrepareViews() {
  for (THoldInfo* view : views_) view->SetInTab(true);
}

void THoldTab::ColourTabs() {
  const bool light = keepLight_ != 0;
  // VC_STATUS_ALL goes first, so that the VC_STATUS_DOWN colour set after it stands for the
  // pressed tab.
  tabs_->SetBackColor(ThemeColour(11, light), VC_STATUS_ALL);
  tabs_->SetBackColor(ThemeColour(18, light), VC_STATUS_DOWN);
  tabs_->SetFrameColor(ThemeColour(10, light), VC_STATUS_ALL);
  tabs_->SetTextColor(ThemeColour(7, light), VC_STATUS_ALL);
  tabs_->SetTextColor(ThemeColour(6, light), VC_STATUS_DOWN);
}

void THoldTab::ReadGroupAuto() {
  // The block starts zeroed, so without a trade link groupAuto_ becomes false and the request icon
  // can show.
  std::uint8_t block[92] = {};
  korvane::IClientLink* link = TradeLink();
  if (link != nullptr) link->GetConfigBlock(0, block);
  groupAuto_ = block[50] != 0;
}

void THoldTab::RequestGroups() {
  if (korvane::IClientLink* link = TradeLink()) link->SendTrade3066("", "");
}

bool THoldTab::GroupIconShown() const { return titleBar_ != 0 && current_ == views_[2] && !groupAuto_; }

void THoldTab::SetLinkGroup(int group, korvane::LinkCallback handler) {
  TView::SetLinkGroup(group, handler);
  // The lists join the same link group, but the handler stays with the tab: they are given a null
  // one.
  for (THoldInfo* view : views_) view->SetLinkGroup(group, nullptr);
}

void THoldTab::SetUserFilter(const char* text) {
  for (THoldInfo* view : views_) view->SetUserFilter(text);
}

void THoldTab::SetFilter(const korvane::TAccountFilterRecord* record) {
  for (THoldInfo* view : views_) view->SetFilter(record);
}

void THoldTab::GetMessageData(unsigned int msg, void** out) {
  if (out == nullptr) return;
  // Other message numbers leave *out untouched, so the caller should initialise it.
  if (msg == kHoldTabChanged) current_->GetMessageData(msg, out);
}

void THoldTab::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgUserText: {
      const korvane::TUserRecord* u = FindUserRecord(reinterpret_cast<const char*>(object));
      // The object argument carries the user text as a pointer. When no user record matches, the
      // lists keep the filter they have.
      if (u == nullptr) return;
      // One account as a one-member list: the lists key it and show it.
      korvane::TAccountFilterRecord record{};
      record.Kind = 1;
      std::memcpy(record.User, u->User, sizeof record.User);
      std::memcpy(record.Sign, u->Sign, sizeof record.Sign);
      record.Count = 1;
      std::memcpy(record.Entries[0].User, u->User, sizeof record.Entries[0].User);
      std::memcpy(record.Entries[0].Sign, u->Sign, sizeof record.Entries[0].Sign);
      SetFilter(&record);
      return;
    }
    case kMsgSkinChanged:
      CallHook(0, 0, 0);
      ColourTabs();
      tabs_->RedrawLater();
      return;
    case 1231:  // the shown list's command 9 on its selection
      current_->RunCommand(9);
      return;
    case 1232:  // command 11: AutoOrder's stop-loss window for it
      current_->RunCommand(11);
      return;
    case 1233:  // a quick close of 1/data of it at price rule `object`
      current_->ClosePosition(current_->GetSelectedPosition(), int(data), int(object));
      return;
    case korvane::kViewMsgSelectKey:  // the row to select at the shown list's next refresh
      current_->OnMessage(msg, data, object);
      return;
    case korvane::kViewMsgAddMenuItem:
    case korvane::kViewMsgRemoveMenuItem: {
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      // ViewKind doubles as the index into views_: 0 is positions and 1 is details. The groups
      // list gets no menu items this way, and other kinds are ignored.
      if (item != nullptr && (item->ViewKind == 0 || item->ViewKind == 1))
        views_[item->ViewKind]->OnMessage(msg, data, object);
      return;
    }
    case korvane::kViewMsgMultiAccount:
      for (THoldInfo* view : views_) view->OnMessage(msg, data, object);
      return;
    case korvane::kViewMsgApplySkin:
      OnHook(data, object, 0);
      ColourTabs();
      tabs_->RedrawLater();
      for (THoldInfo* view : views_) view->OnMessage(msg, data, object);
      RedrawLater();
      return;
    case kMsgConfigBlock0: {
      const bool before = groupAuto_;
      ReadGroupAuto();
      // Only a change from off to on sends a request. If the byte was already on and the block
      // arrives again, nothing is asked for; if it goes off, the icon returns and the user asks by
      // hand.
      if (!before && groupAuto_) RequestGroups();
      // The icon in the title bar depends on groupAuto_, but only while the groups list is shown,
      // so the other lists need no redraw.
      if (current_ == views_[2]) RedrawLater();
      return;
    }
    default:
      TDataInfo::OnMessage(msg, data, object);
  }
}

void THoldTab::TabChanged(void* owner, int position) {
  if (owner != nullptr) static_cast<THoldTab*>(owner)->SelectTab(position);
}

// Also callable from outside the strip, hence the range check and the update of tabs_->Selected.
// Exactly one list stays visible, and current_ follows it, because messages and commands are
// routed through current_.
void THoldTab::SelectTab(int position) {
  if (position < 0 || position >= 3) return;
  THoldInfo* chosen = views_[position];
  if (chosen != current_) {
    current_->Hide();
    chosen->Show();
    current_ = chosen;
    tabs_->Selected = position;
    RedrawLater();
  }
  if (VLForm* form = GetOwnerForm()) form->PostUserMsg(kHoldTabChanged, 0, std::uint64_t(position));
}

void THoldTab::MsgSize(float w, float h) {
  const float top = titleBar_ != 0 ? float(titleBarHeight_) : 0.0f;
  // Clamped so that a tab shorter than its title bar gives the lists no negative height. With a
  // bar of 30 in a 300 by 400 tab, the lists start at (25, 30) and measure 275 by 370.
  const float height = std::max(0.0f, h - top);
  if (titleBar_ != 0) {
    firstButton_ = D2D_RECT_F{w - 30, 0, w, top};  // the right-hand button
    secondButton_ = D2D_RECT_F{5, 5, 20, 15};     // the link mark
    // The title starts at x 20, so its measured width is added to that. A title 48 wide ends at
    // 68, and the group icon then spans 68 to 88.
    const float textEnd = 20 + korvane::kit::MeasureText(title_.c_str(), TextFormat()).width;
    groupIcon_ = D2D_RECT_F{textEnd, 0, textEnd + 20, top};
  }
  tabs_->SetPos(0, top);
  tabs_->SetSize(kHoldStripWidth, height);
  for (THoldInfo* view : views_) {
    view->SetPos(kHoldStripWidth, top);
    view->SetSize(std::max(0.0f, w - kHoldStripWidth), height);
  }
}

// Only the current list is activated or deactivated with the tab; the hidden ones are left alone.
void THoldTab::MsgShow(char shown) { current_->SetActive(this, shown != 0); }

void THoldTab::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  if (titleBar_ == 0) return;
  const float bar = float(titleBarHeight_);
  painter.FillRect(D2D_RECT_F{0.5f, 0.5f, w - 0.5f, bar}, ThemeColour(11, light));
  const D3DCOLORVALUE text = ThemeColour(EffectiveSkin() == 0 ? 6 : 3, light);
  // The title is cut off at the left edge of the group icon, so MsgSize must have run before the
  // text has any room.
  painter.DrawText(title_.c_str(), D2D_RECT_F{20, 0, groupIcon_.left, bar}, text, TextFormat(), 0, 2);
  const TIconFont& icons = GetIconFont();
  // Without the icon font the bar still shows its background and title, just no glyphs.
  if (!icons.fontFile || icons.formats[1] == nullptr) return;
  D3DCOLORVALUE link = text;
  if (korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell) {
    // The text colour goes in as the starting value and the shell may overwrite it in place, so
    // with no shell the link mark looks like the title.
    float rgba[4] = {text.r, text.g, text.b, text.a};
    shell->GetThemeColour(rgba, static_cast<TView*>(this));
    link = D3DCOLORVALUE{rgba[0], rgba[1], rgba[2], rgba[3]};
  }
  if (secondHover_ != 0) link.a *= 0.8f;
  painter.DrawGlyph(kLinkGlyph, secondButton_, link, icons.formats[1]);
  if (GroupIconShown()) painter.DrawGlyph(kGroupGlyph, groupIcon_, groupHover_ != 0 ? kHoverGrey : text, icons.formats[1]);
  painter.DrawGlyph(kRightGlyph, firstButton_, firstHover_ != 0 ? kHoverGrey : text, icons.formats[1]);
}

void THoldTab::MsgMouseMove(unsigned short, int x, int y) {
  if (titleBar_ == 0) return;
  const std::uint8_t right = InBox(firstButton_, x, y) ? 1 : 0;
  const std::uint8_t link = InBox(secondButton_, x, y) ? 1 : 0;
  const std::uint8_t group = GroupIconShown() && InBox(groupIcon_, x, y) ? 1 : 0;
  // The new hover states are compared with the stored ones before those are overwritten, so moving
  // the mouse within one icon causes no repaint.
  if (right != firstHover_ || link != secondHover_ || group != groupHover_) RedrawLater();
  firstHover_ = right;
  secondHover_ = link;
  groupHover_ = group;
}

void THoldTab::MsgMouseUp(unsigned short keys, int x, int y) {
  TDataInfo::MsgMouseUp(keys, x, y);
  // GroupIconShown is checked again because groupIcon_ keeps its rectangle while the icon is
  // hidden, and a click there must not send a request.
  if (GroupIconShown() && InBox(groupIcon_, x, y)) RequestGroups();
}

void THoldTab::MsgMouseLeave() {
  if (firstHover_ != 0 || secondHover_ != 0 || groupHover_ != 0) RedrawLater();
  firstHover_ = secondHover_ = groupHover_ = 0;
}

}  // namespace tradeviews
