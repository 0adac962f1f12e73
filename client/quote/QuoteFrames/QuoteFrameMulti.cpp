// The quote frame around its multi-chart views, and the chart operations
// that reach every chart of a view.
#include "FramesContext.h"
#include "QuoteFrame.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

// Works with CloseMultiView, which can bring back the bar and panel; the grid, news, chart and
// tabs hidden here are not shown again there.
bool QuoteFrame::HideForMultiView() {
  ShowCtrl(grid_.Ctrl(), false);
  HideNews();
  ShowCtrl(chart_->GetCtrl(), false);
  // Read before the panel is hidden, or the answer would be lost; CurrentRecord later relies on
  // view_.panelBefore() to keep the panel's value in the record.
  bool panelShown = IsPanelShown();
  ShowCtrl(panel_.Ctrl(), false);
  tabs_->Hide();
  bar_->Hide();
  return panelShown;
}

void QuoteFrame::ShowMultiContractCharts(int count, bool timeSharing) {
  // A refused count, such as 5, returns before anything is closed, so an open view stays as it is.
  if (!MultiChartView::IsViewCount(count)) {
    Log("quote frame: no multi-chart view of %d charts (2, 3, 4, 6, 8, 9 or 12)", count);
    return;
  }
  // Must precede HideForMultiView: closing may show the bar and panel again, and the hide has to
  // see and undo that.
  if (IsMultiChart()) CloseMultiView();
  multiContractCount_ = count;
  view_.OpenContracts(count, timeSharing, HideForMultiView());
}

void QuoteFrame::ShowMultiPeriodCharts(int count, bool restore) {
  if (!MultiChartView::IsViewCount(count)) {
    Log("quote frame: no multi-chart view of %d charts (2, 3, 4, 6, 8, 9 or 12)", count);
    return;
  }
  if (IsMultiChart()) CloseMultiView();
  // Tested while the grid's own state still stands; after HideForMultiView the flag would be
  // cleared on every call.
  if (!grid_.IsGridShown()) returnToGrid_ = false;
  view_.OpenPeriods(count, restore, HideForMultiView());
}

void QuoteFrame::CloseMultiView() {
  if (!view_.Close()) return;
  bar_->Show();
  ShowCtrl(panel_.Ctrl(), true);
  OnSplitMove(0);
}

void QuoteFrame::FollowRowInView(bool next) {
  view_.FollowRow(next);
  SaveLayout(0);
  chart_->RedrawChart();
}

void QuoteFrame::ToggleChartMaximized(VLCtrl* chart) {
  if (!IsMultiChart()) return;
  view_.ToggleMaximized(chart);
  LayOut();
}

// The argument order differs from the chart's: "TLINE" comes in as 'D', 'M', 1 and reaches
// SetContract as 'M', 1, 'D'.
void QuoteFrame::SetChartPeriod(char chartType, char kind, int count, bool natural) {
  if (IsMultiChart()) {
    view_.SetPeriod(chartType, kind, count, natural, false);
    SaveLayout(0);
    return;
  }
  if (grid_.IsGridShown()) {
    korvane::QGridCtrlApi* g = grid_.grid();
    char key[101] = {};
    if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
      chart_->SetContract(c, kind, count, chartType, false, true, true, natural);
    } else if (g->GetSelectedContractText(key) && key[0]) {
      chart_->SetContractId(key, kind, count, chartType, false, true, true, natural);
    } else {
      // A row with neither a contract entry nor a key text leaves the grid up and saves nothing.
      return;
    }
    ShowChartView();
    LayOut();
    Redraw();
  } else {
    chart_->FocusChart();
    chart_->SetPeriod(kind, count, chartType, natural);
  }
  SaveLayout(0);
}

void QuoteFrame::SetIndicatorAll(const wchar_t* name) {
  if (IsMultiChart()) {
    view_.tree().ApplyIndicatorAll(name);
    // The hidden main chart gets the indicator too, since CurrentRecord writes the configuration
    // from chart_, not from the view's charts.
    chart_->ApplyIndicator(name);
  } else if (ChartShown()) {
    chart_->ApplyIndicator(name);
  }
}

void QuoteFrame::ZoomAll(bool zoomIn) {
  if (IsMultiChart()) view_.tree().ZoomAll(zoomIn);
  chart_->Zoom(zoomIn);
}

void QuoteFrame::SyncCrosshair(std::uint64_t time, int date, double price, int flag) {
  if (IsMultiChart()) view_.tree().SyncCrosshairAll(time, date, price, flag);
}

void QuoteFrame::SyncCrosshairMode(bool on) {
  if (IsMultiChart()) view_.tree().SetCrosshairModeAll(on);
}

bool QuoteFrame::QueryFrameState(VLCtrl* chart) { return IsMultiChart() && chart && view_.tree().IsLeafSelected(chart); }

// A false flag is ignored: selection moves by selecting another chart and is never cleared here.
void QuoteFrame::SetFrameState(VLCtrl* chart, bool flag) {
  if (IsMultiChart() && chart && flag) view_.tree().SelectChart(chart);
}

void QuoteFrame::RefreshIndicatorsAll() {
  if (!IsMultiChart()) return;
  view_.tree().ReapplyIndicatorsAll();
  chart_->ReapplyIndicators();
}

void QuoteFrame::RefreshCharts() {
  if (IsMultiChart()) view_.tree().RefreshAll();
}

bool QuoteFrame::IsChartMaximized() { return IsMultiChart() && view_.tree().maximized(); }

void QuoteFrame::PageMultiCharts() {
  if (!IsMultiChart()) return;
  view_.PageCharts();
  SaveLayout(0);
  chart_->RedrawChart();
}

void QuoteFrame::CyclePeriods() {
  if (!IsMultiChart()) return;
  view_.tree().AssignPeriods();
  // Saved after the periods are assigned, so that the stored view holds the new ones.
  SaveLayout(0);
  Redraw();
}

}  // namespace quoteframes
