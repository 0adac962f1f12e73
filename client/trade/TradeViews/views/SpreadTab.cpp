/*
 * Builds the spread window as two nested sets of tabs, one inside the other's second page. Both
 * classes keep their pages in a vector whose index is the tab position, so a tab change hides one
 * page and shows another without rebuilding either. Pages that take data are registered with the
 * shared data view and must leave it before they are deleted. The outer view owns one detail panel
 * and lends it to three order views, one of them inside the fills tab, so the panel is destroyed
 * last.
 */
#include "SpreadTab.h"

#include <algorithm>

#include "DataView.h"
#include "DisplayLang.h"
#include "FilterList.h"
#include "Format.h"
#include "Globals.h"
#include "IconFont.h"
#include "Lists.h"
#include "LogView.h"
#include "MatchInfo.h"
#include "Painter.h"
#include "SpdFundInfo.h"
#include "SpdHoldInfo.h"
#include "Startup.h"
#include "TabButton.h"
#include "ThemeControls.h"

namespace tradeviews {

namespace {

constexpr int kSkinListeners = 38;

// Layout subtracts fixed margins, so a small window can give a negative size; it becomes 0 here.
// With w = 20, a page asking for w - 30 gets width 0, not -10. The position is not clamped.
void Place(VCBaseCtrl* control, float x, float y, float w, float h) {
  control->SetPos(x, y);
  control->SetSize(std::max(w, 0.0f), std::max(h, 0.0f));
}

}  // namespace

// ---- The fills tab ----------------------------------------------------------------------

class TSpdMatchTab::Sink : public VCCallback {
 public:
  explicit Sink(TSpdMatchTab* tab) : tab_(tab) {}
  // Both drop-downs share this handler, so the sender tells them apart: the first gives 0, any
  // other sender 1.
  void OnDown(void* sender, unsigned short, int, int) { tab_->OpenFilter(sender == tab_->DropDown(0) ? 0 : 1); }
  static void OnTab(void* owner, int position) { static_cast<TSpdMatchTab*>(owner)->SelectTab(position); }
  // The two fill pages share the popups, so both are filtered again, the hidden one too; switching
  // between them then needs no filter call in SelectTab.
  static void OnPopupChanged(void* owner, TFilterList*) {
    auto* tab = static_cast<TSpdMatchTab*>(owner);
    tab->Total()->ApplyFilter();
    tab->SubTotal()->ApplyFilter();
  }

 private:
  TSpdMatchTab* tab_;
};

TSpdMatchTab::TSpdMatchTab(void* spreadTab) {
  sink_ = std::make_unique<Sink>(this);
  GetDataView().AttachView(kSkinListeners, this);
  tabs_ = new TabButton(1);
  tabs_->Owner = this;
  tabs_->OnChange = &Sink::OnTab;
  AddChild(tabs_);
  orders_ = new TSpdMatchView(spreadTab);
  orders_->UpdateRows(nullptr);
  GetDataView().AddView(orders_);
  orders_->SendStateFilter();
  AddChild(orders_);
  subTotal_ = new TMatchInfo(L"SubTotalInfo", false, 0);
  total_ = new TMatchInfo(L"TotalInfo", false, 0);
  for (TMatchInfo* page : {subTotal_, total_}) {
    page->UpdateRows(nullptr);
    GetDataView().AddView(page);
    AddChild(page);
  }
  pages_ = {orders_, subTotal_, total_};
  const TDisplayLang& lang = GetDisplayLang();
  for (int i = 0; i < 2; ++i) {
    downs_[i] = CreateThemeDownBoxRO(this, lang.SelfDefineText(20 + i).c_str(), false);
    downs_[i]->SetOnClick(sink_.get(), static_cast<VCOnMouse>(&Sink::OnDown));
  }
  // Tab i must open pages_[i], because SelectTab uses the reported position as an index into
  // pages_.
  for (int i = 0; i < 3; ++i) tabs_->AddTab(i, lang.SelfDefineText(14 + i).c_str(), pages_[std::size_t(i)]);
  tabs_->Selected = 0;
  subTotal_->Hide();
  total_->Hide();
  for (auto* d : downs_) d->Hide();
  orders_->Show();
  Recolour();
}

// Popups that were never opened are still null, which delete accepts. The pages leave the data
// view and the child list before they are deleted, so neither is left holding a dead pointer.
TSpdMatchTab::~TSpdMatchTab() {
  for (TFilterList*& popup : popups_) {
    delete popup;
    popup = nullptr;
  }
  GetDataView().DetachView(kSkinListeners, this);
  GetDataView().RemoveView(orders_);
  GetDataView().RemoveView(subTotal_);
  GetDataView().RemoveView(total_);
  DelChild(orders_);
  delete orders_;
  for (TMatchInfo* page : {subTotal_, total_}) {
    DelChild(page);
    delete page;
  }
}

// Selecting the shown page again does nothing. Going 0 to 1 shows the drop-downs, 1 to 2 leaves
// them as they are, and 2 to 0 hides them.
void TSpdMatchTab::SelectTab(int position) {
  if (position < 0 || position >= int(pages_.size()) || position == shown_) return;
  // The drop-downs filter the fill pages only.
  if (position == 0) {
    for (auto* d : downs_) d->Hide();
  } else if (shown_ == 0) {
    for (auto* d : downs_) d->Show();
  }
  pages_[std::size_t(shown_)]->Hide();
  shown_ = position;
  tabs_->Selected = position;
  pages_[std::size_t(position)]->Show();
  RedrawLater();
  if (VLCtrl* parent = GetParentCtrl()) parent->RedrawLater();
}

void TSpdMatchTab::OpenFilter(int which) {
  // Page 0 is the orders view, not a TMatchInfo, so the cast below is valid only for pages 1 and
  // 2.
  if (shown_ == 0) return;
  auto* page = static_cast<TMatchInfo*>(pages_[std::size_t(shown_)]);
  OpenDropDownFilter(popups_[which], downs_[which], which == 0 ? &page->AccountRows() : &page->ValueRows(), this,
                     &Sink::OnPopupChanged);
}

void TSpdMatchTab::Recolour() {
  ColourSideTabs(tabs_, false);
  for (auto* d : downs_) ColourFilterDropDown(d, false);
  RedrawLater();
}

void TSpdMatchTab::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg == kMsgSkinChanged) Recolour();
}

void TSpdMatchTab::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0.5f, 0.5f, w - 0.5f, h - 0.5f}, ThemeColour(0, false));
  if (shown_ != 0) painter.FillRect(D2D_RECT_F{0.5f, h - 0.5f - kBarHeight, w - 0.5f, h - 0.5f}, ThemeColour(11, false));
}

void TSpdMatchTab::MsgSize(float w, float h) {
  // With h = 300 the fill pages are 274 high and the drop-downs start at 275, 24 high, inside the
  // bar that MsgDraw paints. The orders page has no bar and takes the full height.
  const float b = kBarHeight;
  Place(tabs_, 0, 0, 25, 225);
  Place(orders_, 25, 0, w - 30, h);
  Place(subTotal_, 25, 0, w - 30, h - b);
  Place(total_, 25, 0, w - 30, h - b);
  Place(downs_[0], 0, h - b + 1, 90, b - 2);
  Place(downs_[1], 95, h - b + 1, 90, b - 2);
}

void TSpdMatchTab::MsgShow(char shown) {
  // The orders with fills follow the tab only while they are its page.
  if (shown_ != 0) return;
  orders_->SetActive(this, shown != 0);
}

// ---- The spread tab ---------------------------------------------------------------------

TSpreadTabView::TSpreadTabView() {
  GetDataView().AttachView(kSkinListeners, this);
  tabs_ = new TabButton(0);
  tabs_->Owner = this;
  tabs_->OnChange = [](void* owner, int position) { static_cast<TSpreadTabView*>(owner)->SelectTab(position); };
  AddChild(tabs_);
  ColourTabs();

  working_ = new TPendView(true, 2, 5, this);
  GetDataView().AddView(working_);
  working_->SendStateFilter();
  fills_ = new TSpdMatchTab(this);
  finished_ = new TSpdScrapView(this);
  finished_->UpdateRows(nullptr);
  GetDataView().AddView(finished_);
  finished_->SendStateFilter();
  funds_ = new TSpdFundInfo(1);
  funds_->SetViewType(11);
  GetDataView().AddView(funds_);
  log_ = new TLogView();
  GetDataView().AddView(log_);
  pages_ = {working_, fills_, finished_, funds_, log_};
  for (VCBaseCtrl* page : pages_) AddChild(page);

  // The panel must exist before the SetDetail calls below. Its frame is centred on the monitor
  // under the cursor: on a 1920 by 1080 area starting at 0, 0 it lands at 580, 315.
  detail_ = std::make_unique<TSpreadOrderDetail>();
  if (korvane::IBaseFrm* frame = detail_->Frame()) {
    RECT area{};
    GetCursorMonitorRect(&area);
    frame->SetSize(760, 450);
    frame->SetPos(area.left + (area.right - area.left - 760) / 2, area.top + (area.bottom - area.top - 450) / 2);
  }
  const TDisplayLang& lang = GetDisplayLang();
  const int texts[5] = {1, 2, 228, 376, 3};
  for (int i = 0; i < 5; ++i) tabs_->AddTab(i, lang.SelfDefineText(texts[i]).c_str(), pages_[std::size_t(i)]);
  tabs_->Selected = 0;
  working_->SetDetail(detail_.get());
  finished_->SetDetail(detail_.get());
  fills_->Orders()->SetDetail(detail_.get());
  for (std::size_t i = 1; i < pages_.size(); ++i) pages_[i]->Hide();
  working_->Show();
}

// The fills tab takes its own three views out of the data view in its destructor, so only the
// pages registered directly here are removed by hand.
TSpreadTabView::~TSpreadTabView() {
  GetDataView().RemoveView(working_);
  GetDataView().RemoveView(finished_);
  GetDataView().RemoveView(log_);
  GetDataView().DetachView(kSkinListeners, this);
  for (VCBaseCtrl* page : pages_) DelChild(page);
  delete working_;
  delete fills_;
  delete finished_;
  delete funds_;  // it leaves the data view itself
  delete log_;
  // The order views are gone: nothing can open the panel any more.
  detail_.reset();
}

void TSpreadTabView::ColourTabs() { ColourSideTabs(tabs_, keepLight_ != 0); }

void TSpreadTabView::ApplySkin() {
  ColourTabs();
  fills_->Recolour();
  RedrawLater();
}

// The fills tab is not recoloured here because it is on the same listener list and gets the
// message itself. ApplySkin is a direct call, so it has to pass the change on.
void TSpreadTabView::OnMessage(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != kMsgSkinChanged) return;
  ColourTabs();
  RedrawLater();
}

void TSpreadTabView::SelectTab(int position) {
  if (position < 0 || position >= int(pages_.size()) || position == shown_) return;
  pages_[std::size_t(shown_)]->Hide();
  shown_ = position;
  tabs_->Selected = position;
  pages_[std::size_t(position)]->Show();
  RedrawLater();
}

// The edges count as inside: x from 305 to 330 and y from 0 to 20. The tab strip ends at x = 300,
// so the two don't overlap.
bool TSpreadTabView::InReportButton(int x, int y) {
  return float(x) >= kReportButton.left && float(x) <= kReportButton.right && float(y) >= kReportButton.top &&
         float(y) <= kReportButton.bottom;
}

void TSpreadTabView::MsgDraw(void* renderTarget) {
  TSpreadView::MsgDraw(renderTarget);
  if (renderTarget == nullptr) return;
  const TIconFont& icons = GetIconFont();
  korvane::kit::TPainter painter(renderTarget);
  // The glyph's box sits 3 lower than the rectangle used for hit tests.
  const D2D_RECT_F glyph{kReportButton.left, kReportButton.top + 3, kReportButton.right, kReportButton.bottom + 3};
  painter.DrawGlyph(0xE60B, glyph, ThemeColour(hover_ ? 3 : 6, keepLight_ != 0), icons.formats[3]);
}

void TSpreadTabView::MsgMouseMove(unsigned short, int x, int y) {
  const bool over = InReportButton(x, y);
  // Repaints only when the pointer crosses the button's edge, not on each move.
  if (over == hover_) return;
  hover_ = over;
  RedrawLater();
}

void TSpreadTabView::MsgMouseLeave() {
  if (!hover_) return;
  hover_ = false;
  RedrawLater();
}

void TSpreadTabView::MsgMouseUp(unsigned short, int x, int y) {
  // The request goes straight to the orders view of the fills tab, whichever page is showing.
  if (InReportButton(x, y)) fills_->Orders()->OnMessage(TPendView::kMsgOpenReport, 0, 0);
}

void TSpreadTabView::MsgSize(float w, float h) {
  const float b = float(bandHeight_);
  Place(tabs_, 0, 0, 300, b);
  // The first three pages are one unit taller than the last two: with h = 500 and a band of 30,
  // 471 against 470.
  for (int i = 0; i < 3; ++i) Place(pages_[std::size_t(i)], 0, b, w, h - b + 1);
  for (int i = 3; i < 5; ++i) Place(pages_[std::size_t(i)], 0, b, w, h - b);
}

namespace {

VLCtrlZone* MakeSpreadTabWindow(int group) {
  auto* view = new TSpreadTabView();
  view->SetZoneName(L"SpreadTab");
  view->SetLinkGroup(group, &LinkHandlerViews);
  return view;
}

}  // namespace

void RegisterSpreadTab() { SetFrameMaker(999, &MakeSpreadTabWindow); }

}  // namespace tradeviews
