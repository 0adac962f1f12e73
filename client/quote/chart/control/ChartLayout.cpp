// The chart's rectangles (title, axes, plot, panes) and its panes: adding,
// removing and sharing the plot height between them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "KLineControl.h"
#include "QuoteSettings.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"

namespace quoteboard {

// Divides the chart window into title, axis and plot rectangles and shares the plot height among a
// stack of panes. Each pane carries heightShare, a fraction of the plot height, and LayoutPanes
// turns these fractions into pixel rectangles at the end of Layout. Adding or removing a pane
// therefore settles the shares first, then runs Layout, then asks for a redraw. The option setters
// at the end leave the rectangles alone and only redraw.
std::vector<double> PaneShares(int panes) {
  if (panes <= 0) return {};
  if (panes == 1) return {1.0};
  std::vector<double> shares(static_cast<std::size_t>(panes));
  // With two panes the first gets 1 - 0.25 * 1.2 = 0.70, with three 1 - 0.36 = 0.64 and the others
  // 0.18 each. The formula stays positive up to eight panes.
  shares[0] = 1 - 0.25 * std::pow(1.2, panes - 1);
  for (int i = 1; i < panes; ++i) shares[static_cast<std::size_t>(i)] = (1 - shares[0]) / (panes - 1);
  return shares;
}

// Overwrites every share, so heights set by dragging a boundary are lost.
void KLineControl::ResetShares() {
  const std::vector<double> shares = PaneShares(AreaCount());
  for (std::size_t i = 0; i < shares.size(); ++i) vArea_[i]->heightShare = shares[i];
}

void KLineControl::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  layout_.rcTitle = D2D_RECT_F{0, 0, w, 19};
  if (h < 19) layout_.rcTitle.bottom = 0;
  const float titleBottom = layout_.rcTitle.bottom;
  // The time axis takes the bottom 16 only when that still leaves it below the title; otherwise y
  // equals h and its rectangle is empty.
  const float y = options_.bShowXAxis && h - 16 >= titleBottom ? h - 16 : h;
  layout_.rcXAxis = D2D_RECT_F{0, y, w, h};
  // Fractional prices need the widest labels, six decimals wider ones.
  const float A = axis_.denominator > 1 ? 100.0f : axis_.precision > 5 ? 70.0f : 60.0f;
  const bool both = axis_.kind == 'D';
  const bool right = both || QuoteSettings().Base.cKlineYAxis != 0;
  const bool left = both || !right;
  const float L = options_.bShowYAxis && left && w >= A ? A : 0;
  // The right axis is dropped when it would reach into the left one, so the plot never gets a
  // negative width. With both axes, A = 60 and w = 100, L is 60 but w - A is 40, so R stays 100.
  const float R = options_.bShowYAxis && right && w - A >= L ? w - A : w;
  layout_.rcLeftAxis = D2D_RECT_F{0, titleBottom, L, y};
  layout_.rcRightAxis = D2D_RECT_F{R, titleBottom, w, y};
  layout_.rcPlot = D2D_RECT_F{L, titleBottom, R, y};
  const float titleRow = std::max(titleBottom - 1, 0.0f);
  layout_.rcLinkButton = D2D_RECT_F{0, 0, 0, titleRow};
  if (pChart_ && pChart_->IsQuotePlateHost()) layout_.rcLinkButton.right = std::min(w, 25.0f);
  layout_.rcTitleText = D2D_RECT_F{layout_.rcLinkButton.right, 0, std::min(w, layout_.rcLinkButton.right + 450), titleRow};
  layout_.rcPeriodBox = D2D_RECT_F{layout_.rcTitleText.right, 0, layout_.rcTitleText.right + 80, titleRow};
  axis_.band[0] = layout_.rcPlot.left;
  axis_.band[1] = y;
  axis_.band[2] = layout_.rcPlot.right;
  axis_.band[3] = h;
  layout_.rcLeftAxisInner = layout_.rcLeftAxis;
  // The inner rectangle gives up one unit on the plot side, but only if the axis is wider than
  // that, so an absent axis is not turned inside out.
  if (layout_.rcLeftAxis.right - layout_.rcLeftAxis.left > 1) layout_.rcLeftAxisInner.right -= 1;
  layout_.rcRightAxisInner = layout_.rcRightAxis;
  if (layout_.rcRightAxis.right - layout_.rcRightAxis.left > 1) layout_.rcRightAxisInner.left += 1;
  layout_.rcPlotCopy = layout_.rcPlot;
  LayoutPanes();
}

void KLineControl::LayoutPanes() {
  const int H = static_cast<int>(layout_.rcPlot.bottom - layout_.rcPlot.top);
  if (vArea_.empty() || H == 0) return;
  const bool timeSharing = axis_.kind == 'D';
  float S = 0;
  for (std::size_t i = 0; i < vArea_.size(); ++i) {
    ChartArea& pane = *vArea_[i];
    // A hidden pane takes no height and keeps its former rectangles.
    if (!pane.visible) continue;
    // With H = 400 a share of 0.25 gives 100, while 0.01 gives 4 and is raised to 18, the height
    // of the strip.
    const float height = static_cast<float>(std::max(18, static_cast<int>(H * pane.heightShare)));
    const float top = layout_.rcPlot.top + S;
    pane.rcPane = D2D_RECT_F{layout_.rcPlot.left, top, layout_.rcPlot.right, top + height};
    pane.rcLeftAxis = layout_.rcLeftAxisInner;
    pane.rcRightAxis = layout_.rcRightAxisInner;
    pane.rcDraw = pane.rcPane;
    if (!(i == 0 && timeSharing) && height >= 18) pane.rcDraw.top += 18;
    pane.rcButton = D2D_RECT_F{layout_.rcPlot.left, top, layout_.rcPlot.left + 18, top + 18};
    pane.rcStrip = D2D_RECT_F{layout_.rcPlot.left + 18, top, layout_.rcPlot.right, top + 18};
    // The first pane of other kinds gives up a second row on top and one at the bottom where there
    // is room: a pane from 0 to 200 draws from 36 to 182.
    if (i == 0 && !timeSharing) {
      if (pane.rcDraw.bottom - pane.rcDraw.top >= 18) pane.rcDraw.top += 18;
      if (pane.rcDraw.bottom - 18 > pane.rcDraw.top) pane.rcDraw.bottom -= 18;
    }
    pane.rcLeftAxis.top = pane.rcRightAxis.top = pane.rcDraw.top;
    pane.rcLeftAxis.bottom = pane.rcRightAxis.bottom = pane.rcDraw.bottom;
    S += height + 1;
  }
  // A time-sharing series heads its pane in the strip.
  if (mainSeries_)
    if (auto* line = dynamic_cast<CTLineSeries*>(mainSeries_)) line->strip = vArea_[0]->rcStrip;
}

void KLineControl::AddArea(bool announce, bool resetShares) {
  if (AreaCount() >= kMaxPanes) {
    korvane::IFuncFactory* panels = Context().funcPanels;
    korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr;
    if (box) box->Show(GetOwnerForm(), Text(136), Text(137), nullptr, korvane::kBoxOk, nullptr, 0);
    return;
  }
  vArea_.push_back(std::make_unique<ChartArea>(&axis_, this));
  if (resetShares) ResetShares();
  // The pane is already in vArea_, so AreaCount() - 1 is its index.
  if (announce && pChart_)
    if (korvane::IIndexInfo* next = pChart_->NextDefaultIndicator()) pChart_->AddIndicator(AreaCount() - 1, next, true);
  Layout();
  RedrawLater();
  SetFocus();
}

void KLineControl::RemoveArea() {
  if (AreaCount() < 2) return;
  int index = AreaCount() - 1;
  // The selected pane goes, or the last one if the first is selected; the first pane is never
  // removed. The selection returns to 0 because its index would now mean another pane or none.
  if (layout_.nSelectedArea > 0 && layout_.nSelectedArea < AreaCount()) {
    index = layout_.nSelectedArea;
    layout_.nSelectedArea = 0;
  }
  std::vector<int> keys;
  // The keys are gathered while the pane still exists, and each indicator is taken out both here
  // and in the facade before the pane is erased.
  vArea_[static_cast<std::size_t>(index)]->CollectIndicatorKeys(keys);
  for (int key : keys) {
    RemoveIndicatorEverywhere(key);
    if (pChart_) pChart_->RemoveIndicator(key);
  }
  vArea_.erase(vArea_.begin() + index);
  ResetShares();
  Layout();
  RedrawLater();
  SetFocus();
}

void KLineControl::ApplyReverse() {
  for (auto& pane : vArea_)
    if (pane->mainSeries || !pane->seriesMap.empty()) pane->mainAxis.inverted = options_.bReverse && axis_.kind != 'D';
}

void KLineControl::ToggleReverse() {
  options_.bReverse = !options_.bReverse;
  ApplyReverse();
  if (ChartArea* pane = Area(0)) {
    if (options_.bReverse)
      pane->AddStatusText(353);
    else
      pane->RemoveStatusText(353);
  }
  RedrawLater();
}

void KLineControl::SetStrategyTitle(std::int32_t id, const char* utf8Name) {
  quant_.nStrategyId = id;
  std::memset(quant_.szStrategyName, 0, sizeof(quant_.szStrategyName));
  // The buffer was zeroed and its last byte is never written, so a long name is cut but still
  // terminated. A null name leaves it empty.
  if (utf8Name) std::strncpy(quant_.szStrategyName, utf8Name, sizeof(quant_.szStrategyName) - 1);
}

void KLineControl::ToggleDisplayGaps() {
  Charts().displayGaps = !Charts().displayGaps;
  RedrawLater();
}

void KLineControl::SetStyle(int style) {
  options_.KStyle = style;
  for (auto& [id, series] : mapSeries_) series->style = style;
  RedrawLater();
}

}  // namespace quoteboard
