/*
 * Holds two local position lists on one page and shows one of them at a time. Both lists are
 * registered with the data view from the start, so the hidden one stays a live view; a tab click
 * goes through TabChanged to OnTabSelected, which swaps them and records the visible one in
 * shown_.
 */
#include "SpdLocalHoldTab.h"

#include "DataView.h"
#include "DisplayLang.h"
#include "KitBuild.h"
#include "LocalHoldCmb.h"
#include "Painter.h"
#include "TabButton.h"

namespace tradeviews {

namespace {

constexpr int kLocalTabRestyleKind = 38;

}  // namespace

TSpdLocalHoldTab::TSpdLocalHoldTab() {
  GetDataView().AttachView(kLocalTabRestyleKind, this);
  tabs_ = new TabButton(1);
  ColourTabs();
  AddChild(tabs_);
  first_ = new TLocalHoldCmb(22, light_);
  GetDataView().AddView(first_);
  pages_.push_back(first_);
  AddChild(first_);
  second_ = new TLocalHoldCmb(23, light_);
  GetDataView().AddView(second_);
  pages_.push_back(second_);
  AddChild(second_);
  const TDisplayLang& lang = GetDisplayLang();
  tabs_->AddTab(0, lang.SelfDefineText(52).c_str(), first_);
  tabs_->AddTab(1, lang.SelfDefineText(53).c_str(), second_);
  tabs_->Selected = 0;
  // TabChanged casts this pointer back to the page, so it must be the page itself.
  tabs_->Owner = this;
  tabs_->OnChange = &TSpdLocalHoldTab::TabChanged;
  second_->Hide();
  shown_ = first_;
}

TSpdLocalHoldTab::~TSpdLocalHoldTab() {
  for (TLocalHoldCmb* list : {first_, second_}) {
    // Each list is unregistered and detached before it is deleted, so neither the data view nor
    // the page keeps a dead pointer.
    GetDataView().RemoveView(list);
    DelChild(list);
    delete list;
  }
  pages_.clear();
  GetDataView().DetachView(kLocalTabRestyleKind, this);
  DelChild(tabs_);
  delete tabs_;
}

void TSpdLocalHoldTab::ColourTabs() { ColourSideTabs(tabs_, light_ != 0); }

void TSpdLocalHoldTab::ApplySkin() {
  ColourTabs();
  Redraw();
}

void TSpdLocalHoldTab::TabChanged(void* owner, int index) {
  if (owner != nullptr) static_cast<TSpdLocalHoldTab*>(owner)->OnTabSelected(index);
}

void TSpdLocalHoldTab::OnTabSelected(int index) {
  if (index < 0 || std::size_t(index) >= pages_.size()) return;
  VLCtrl* chosen = pages_[std::size_t(index)];
  if (chosen == shown_) return;
  // The old list is hidden before the new one appears, as both occupy the same rectangle.
  if (shown_ != nullptr) shown_->Hide();
  chosen->Show();
  shown_ = chosen;
  tabs_->Selected = index;
  RedrawLater();
}

void TSpdLocalHoldTab::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg == kMsgSkinChanged) ApplySkin();
}

void TSpdLocalHoldTab::MsgSize(float w, float h) {
  tabs_->SetPos(0, 0);
  tabs_->SetSize(25, 150);
  // The hidden list is sized as well, so it fits as soon as its tab is chosen.
  for (VLCtrl* page : pages_) {
    page->SetPos(25, 0);
    page->SetSize(std::max(w - 30, 0.0f), std::max(h, 0.0f));
  }
}

// Showing or hiding the page is passed to the current list alone; the other one stays hidden.
void TSpdLocalHoldTab::MsgShow(char shown) {
  if (shown_ == nullptr) return;
  if (shown != 0) shown_->Show();
  else shown_->Hide();
}

void TSpdLocalHoldTab::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0.5f, 0.5f, w - 0.5f, h - 0.5f}, ThemeColour(0, light_ != 0));
}

}  // namespace tradeviews
