/*
 * Keeps three TMatchInfo lists over the same area with one shown, so a tab change is a hide and a
 * show and no list is rebuilt. lists_ is in tab order, so a tab position is an index into it;
 * detail_, subTotal_ and total_ are the same pointers by name, and shown_ points at one of them.
 * The constructor creates the lists and registers them with the data view, and the destructor
 * undoes both. A tab change arrives through TabChanged and ends in SelectTab, while filters, link
 * group and sizes go to hidden lists too.
 */
#include "MatchTab.h"

#include <algorithm>
#include <cstring>

#include "DataView.h"
#include "DisplayLang.h"
#include "Globals.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "MatchInfo.h"
#include "Painter.h"
#include "TabButton.h"
#include "UserFilter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"

namespace tradeviews {

namespace {

constexpr int kTabRestyleListeners = 38;
constexpr float kTabStripWidth = 25;
constexpr float kTabStripMax = 208;

// A colour drawn at 0.8 of its alpha (a hovered title button).
D3DCOLORVALUE TabFaded(D3DCOLORVALUE c) {
  c.a *= 0.8f;
  return c;
}

}  // namespace

TMatchTab::TMatchTab(std::uint8_t keepLight, bool titleBar) : TDataInfo(keepLight) {
  titleBar_ = titleBar ? 1 : 0;
  title_ = GetDisplayLang().SelfDefineText(2);
  ApplyFontSize();  // the title bar's text (the tab has no grid to make it)
  GetDataView().AttachView(kTabRestyleListeners, this);
  tabs_ = new TabButton(1);
  ColourTabs();
  tabs_->Owner = this;
  tabs_->OnChange = &TMatchTab::TabChanged;
  AddChild(tabs_);
  detail_ = new TMatchInfo(L"DetailInfo", true, keepLight);
  subTotal_ = new TMatchInfo(L"SubTotalInfo", true, keepLight);
  total_ = new TMatchInfo(L"TotalInfo", true, keepLight);
  lists_ = {detail_, subTotal_, total_};
  PrepareLists(false);
  subTotal_->UpdateRows(nullptr);
  total_->UpdateRows(nullptr);
  const TDisplayLang& lang = GetDisplayLang();
  // Runs parallel to lists_: 53 labels the details, 55 the sub-totals and 52 the totals.
  // Reordering one without the other puts the wrong label on a tab.
  const int texts[] = {53, 55, 52};
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    GetDataView().AddView(lists_[i]);
    AddChild(lists_[i]);
    tabs_->AddTab(int(i), lang.SelfDefineText(texts[i]).c_str(), lists_[i]);
  }
  // The first state is set by hand because SelectTab hides only shown_, which is still null here;
  // the other two lists would stay visible.
  tabs_->Selected = 0;
  subTotal_->Hide();
  total_->Hide();
  shown_ = detail_;
}

TMatchTab::~TMatchTab() {
  for (TMatchInfo* list : lists_) {
    // Both registrations end before the delete, so neither the data view nor the parent is left
    // with a pointer to a freed list.
    GetDataView().RemoveView(list);
    DelChild(list);
    delete list;
  }
  lists_.clear();
  GetDataView().DetachView(kTabRestyleListeners, this);
  if (tabs_ != nullptr) {
    DelChild(tabs_);
    delete tabs_;
  }
}

void TMatchTab::ColourTabs() { ColourSideTabs(tabs_, keepLight_ != 0); }

void TMatchTab::PrepareLists(bool standAlone) {
  for (TMatchInfo* list : lists_) list->OnMessage(korvane::kViewMsgMultiAccount, 0, standAlone ? 1 : 0);
}

void TMatchTab::SetLinkGroup(int group, korvane::LinkCallback handler) {
  TView::SetLinkGroup(group, handler);
  // The host's handler stays with the base view; the lists join the group with a null one.
  for (TMatchInfo* list : lists_) list->SetLinkGroup(group, nullptr);
}

void TMatchTab::SetUserFilter(const char* text) {
  korvane::TAccountFilterRecord record{};
  const bool has = ReadFilterRecord(text, record);
  for (TMatchInfo* list : lists_) {
    // The copy lives for one pass of the loop, so a list must take over the contents during the
    // call and not keep the pointer. Unreadable text sends null to all three.
    const korvane::TAccountFilterRecord copy = record;
    list->ApplyUserFilter(has ? &copy : nullptr);
  }
}

void TMatchTab::SetFilter(const korvane::TAccountFilterRecord* record) {
  for (TMatchInfo* list : lists_) list->SetFilter(record);
}

void TMatchTab::TabChanged(void* owner, int position) {
  if (owner != nullptr) static_cast<TMatchTab*>(owner)->SelectTab(position);
}

void TMatchTab::SelectTab(int position) {
  if (position < 0 || std::size_t(position) >= lists_.size()) return;
  TMatchInfo* chosen = lists_[std::size_t(position)];
  if (chosen == shown_) return;
  if (shown_ != nullptr) shown_->Hide();
  shown_ = chosen;
  tabs_->Selected = position;
  shown_->Show();
  tabs_->RedrawLater();
}

void TMatchTab::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgUserText: {
      const korvane::TUserRecord* u = FindUserRecord(reinterpret_cast<const char*>(object));
      // An unknown user leaves the present filter in place.
      if (u == nullptr) return;
      korvane::TAccountFilterRecord record{};
      record.Kind = 0;
      std::memcpy(record.User, u->User, sizeof record.User);
      std::memcpy(record.Sign, u->Sign, sizeof record.Sign);
      SetFilter(&record);
      return;
    }
    case kMsgSkinChanged:
      ColourTabs();
      tabs_->RedrawLater();
      return;
    case korvane::kViewMsgAddMenuItem:
    case korvane::kViewMsgRemoveMenuItem: {
      // Only items meant for the fill details (code 3) reach a list.
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      if (item != nullptr && item->ViewKind == 3) detail_->OnMessage(msg, data, object);
      return;
    }
    case korvane::kViewMsgMultiAccount:
      for (TMatchInfo* list : {total_, detail_, subTotal_}) list->OnMessage(msg, data, object);
      return;
    case korvane::kViewMsgApplySkin:
      OnHook(0, 0, 0);
      // The nested call only recolours and redraws the strip, as that case forwards nothing; the
      // lists get the skin message from the loop below.
      OnMessage(kMsgSkinChanged, 0, 0);
      for (TMatchInfo* list : {detail_, total_, subTotal_}) list->OnMessage(msg, data, object);
      RedrawLater();
      return;
    default:
      TDataInfo::OnMessage(msg, data, object);
  }
}

void TMatchTab::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  const bool light = keepLight_ != 0;
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, ThemeColour(0, light));
  if (titleBar_ == 0) return;
  const float bar = float(titleBarHeight_);
  painter.FillRect(D2D_RECT_F{0, 0, w, bar}, ThemeColour(11, light));
  // The title ends 10 short of the buttons: at a width of 400 it stops at 330 and the left button
  // starts at 340.
  painter.DrawText(title_.c_str(), D2D_RECT_F{20, 0, w - 70, bar}, ThemeColour(6, light), TextFormat(), 0, 2);
  const TIconFont& icons = GetIconFont();
  if (!icons.fontFile || icons.formats[1] == nullptr) return;
  const D3DCOLORVALUE text = ThemeColour(6, light);
  painter.DrawGlyph(icons.glyphs[0], firstButton_, firstHover_ != 0 ? TabFaded(text) : text, icons.formats[1]);
  painter.DrawGlyph(icons.glyphs[1], secondButton_, secondHover_ != 0 ? TabFaded(text) : text, icons.formats[1]);
}

void TMatchTab::MsgSize(float w, float h) {
  const float top = titleBar_ != 0 ? float(titleBarHeight_) : 0.0f;
  if (titleBar_ != 0) {
    firstButton_ = D2D_RECT_F{w - 30, 0, w, top};
    secondButton_ = D2D_RECT_F{w - 60, 0, w - 30, top};
  }
  // Without a title bar, a height of 600 gives the full 208, 150 gives 125, and anything under 25
  // gives 0 instead of a negative size.
  const float strip = std::clamp(h - top - kTabStripWidth, 0.0f, kTabStripMax);
  tabs_->SetPos(0, top);
  tabs_->SetSize(kTabStripWidth, strip);
  // Hidden lists are sized as well, so SelectTab can show one without a new layout.
  for (TMatchInfo* list : lists_) {
    list->SetPos(kTabStripWidth, top);
    list->SetSize(std::max(0.0f, w - kTabStripWidth), std::max(0.0f, h - top));
  }
}

void TMatchTab::MsgShow(char shown) {
  if (shown_ != nullptr) shown_->SetActive(this, shown != 0);
}

}  // namespace tradeviews
