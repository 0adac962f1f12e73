/*
 * Gives the order panel a fixed 260-wide column and hands view 14 the rest of the page, divided
 * afresh on each MsgSize.
 */
#include "CloudStrategicView.h"

#include <algorithm>

#include "Globals.h"
#include "PageKit.h"
#include "Painter.h"
#include "StrategyPanels.h"
#include "Theme.h"

namespace clicktrader {

TCloudStrategicView::TCloudStrategicView(VLForm* owner, TStrategicOrder* order)
    : order_(order != nullptr ? order : new TStrategicOrder(owner)) {
  AddChild(order_);
  view_ = std::make_unique<TPageView>(this, 14);
  // A view that could not be made is only logged: the page still opens and View() returns null.
  if (view_->view == nullptr) LogNotBuilt("TradeViews view 14");
  SetBackColor(PageTheme(PageBack));
}

TCloudStrategicView::~TCloudStrategicView() = default;

korvane::ITradeView* TCloudStrategicView::View() const { return view_->view; }

void TCloudStrategicView::MsgSize(float w, float h) {
  order_->SetPos(0, 0);
  order_->SetSize(260, h);
  // A width of 1000 leaves the view 738; below 262 it gets 0, not a negative size.
  view_->Place(262, 0, std::max(0.0f, w - 262), std::max(0.0f, h - 2));
}

void TCloudStrategicView::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, PageTheme(PageBack));
}

}  // namespace clicktrader
