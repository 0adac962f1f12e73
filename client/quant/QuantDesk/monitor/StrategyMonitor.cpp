/*
 * Shows the chart of the selected strategy, or one chart each for up to eleven entries of the
 * current list, above a split bar and two logs that share one area. A change of selection runs
 * from RefreshCharts through UpdateCharts to ChartSet::Rebuild, which asks the manager for the
 * strategy, deletes the old holders, adds new ones with hidden controls and lays them out;
 * ShowCharts then decides which are seen. The holder list, with its multi and enlarged flags, is
 * shared with the holders. The chart height follows a stored share of the panel height, which a
 * drag of the bar rewrites and Place applies to a new size.
 */
#include "StrategyMonitor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Globals.h"
#include "LogListCtrl.h"
#include "ParamModifyCtrl.h"
#include "Painter.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "korvane/QuoteBoardApi.h"

namespace quantdesk {

namespace {
constexpr int kMonitorBar = 3;
constexpr std::size_t kMostCharts = 11;
constexpr int kDefaultZoom = 5;
}  // namespace

// ---- ChartSet ----

ChartSet::ChartSet(VLCtrl* parent, QuantDesk* panel, ChartMonitorSpi* monitor, StrategyManager* manager,
                   korvane::IQuoteBoardFactoryApi* board)
    : parent_(parent), panel_(panel), monitor_(monitor), manager_(manager),
      board_(board ? board : Globals().quoteBoard) {}

ChartSet::~ChartSet() { Clear(); }

// The loop ends only because deleting a holder shortens the list; nothing here pops it. The
// control is taken from the parent and deleted first, while the holder can still name it.
void ChartSet::Clear() {
  while (!list_.holders.empty()) {
    QQuantChartCtrl* holder = list_.holders.back();
    if (VLCtrl* ctrl = holder->ChartCtrl()) {
      parent_->DelChild(ctrl);
      delete ctrl;
    }
    delete holder;  // leaves the list, gives its chart back
  }
  // It would otherwise point to a deleted holder, and Layout and ShowCharts would use it.
  list_.lastMaximised = nullptr;
}

QQuantChartCtrl* ChartSet::AddHolder(std::uint32_t id, int zoom, bool multi) {
  auto* holder = new QQuantChartCtrl(panel_, monitor_, &list_, board_);
  list_.holders.push_back(holder);
  holder->multiChart = multi;
  // A lone chart is active at once; with several, Rebuild marks the one whose id is the selected
  // strategy's.
  holder->active = !multi;
  if (korvane::QChartCtrlApi* chart = holder->Chart()) {
    if (VLCtrl* ctrl = chart->GetCtrl()) {
      parent_->AddChild(ctrl);
      ctrl->Hide();
    }
    chart->SetZoomLevel(zoom);
    if (panel_) chart->SetUserData(panel_->FrameHost());
    if (id != 0) chart->SetStrategy(int(id));
  }
  return holder;
}

void ChartSet::SetUserData(void* host) {
  for (QQuantChartCtrl* holder : list_.holders)
    if (holder->Chart()) holder->Chart()->SetUserData(host);
}

void ChartSet::Rebuild() {
  if (!manager_) return;
  const std::uint32_t selected = manager_->SelectedId();
  const StrategyEntry* entry = manager_->FindStrategy(manager_->CurrentPartition(), manager_->SelectedName());
  // Leaving before Clear keeps the present charts when nothing is selected.
  if (!entry) return;
  int zoom = kDefaultZoom;
  // The first chart's zoom carries over to the new ones, so it has to be read before Clear deletes
  // that chart.
  if (!list_.holders.empty() && list_.holders.front()->Chart()) zoom = list_.holders.front()->Chart()->GetZoomLevel();
  Clear();
  if (!list_.multiChart) {
    AddHolder(selected, zoom, false);
  } else {
    std::vector<StrategyEntry*> current;
    manager_->GetCurrentList(current);
    // An empty current list still gets one chart, for the selected strategy, so the area does not
    // go blank.
    if (current.empty()) AddHolder(selected, zoom, false);
    for (std::size_t i = 0; i < current.size(); ++i) {
      // With 12 entries, indexes 0 to 10 get a chart and index 11 ends the loop after one notice
      // or log line.
      if (i == kMostCharts) {
        if (notice)
          notice(307, 139);
        else
          LogLine("QuantDesk: more than %zu started strategies: charts for the first %zu only", kMostCharts, kMostCharts);
        break;
      }
      QQuantChartCtrl* holder = AddHolder(current[i]->id, zoom, true);
      holder->active = current[i]->id == selected;
      if (holder->active && list_.maximised) list_.lastMaximised = holder;
    }
  }
  // Enlarged mode needs a holder to show. When none matched the selected id, for example because
  // that strategy lies beyond the chart limit, the last one stands in.
  if (list_.maximised && !list_.lastMaximised && !list_.holders.empty()) list_.lastMaximised = list_.holders.back();
  // New charts have no place yet, so the rectangle of the last Layout is applied again.
  Layout(x_, y_, w_, h_);
}

void ChartSet::Layout(int x, int y, int w, int h) {
  x_ = x, y_ = y, w_ = w, h_ = h;
  auto place = [](QQuantChartCtrl* holder, int cx, int cy, int cw, int ch) {
    if (holder->Chart()) holder->Chart()->SetRect(cx, cy, std::max(0, cw), std::max(0, ch));
  };
  // The other charts keep their old rectangles here; ShowCharts is what hides them.
  if (list_.maximised && list_.lastMaximised) {
    place(list_.lastMaximised, x, y, w, h);
    return;
  }
  const std::size_t n = list_.holders.size();
  if (!list_.multiChart && n > 0) {
    place(list_.holders.front(), x, y, w, h);
    return;
  }
  if (n == 0) return;
  // Rows are added until a cell is at least 0.7 times as wide as it is high. Five charts in 1000 x
  // 600: one row gives 200 / 600 = 0.33, two rows give three columns and 333 / 300 = 1.11, so k is
  // 2 and m is 3. The fifth chart (i = 4) then goes to column 1, row 1, at x + 333, y + 300.
  std::size_t k = 1;
  auto columns = [&](std::size_t rows) { return (n + rows - 1) / rows; };
  while (k < n && (double(w) / double(columns(k))) / (double(h) / double(k)) < 0.7) ++k;
  const std::size_t m = columns(k);
  const double cw = double(w) / double(m), ch = double(h) / double(k);
  for (std::size_t i = 0; i < n; ++i)
    place(list_.holders[i], int(x + double(i % m) * cw), int(y + double(i / m) * ch), int(cw), int(ch));
}

// ---- StrategyMonitor ----

StrategyMonitor::StrategyMonitor(QuantDesk* owner, StrategyManager* manager, korvane::IQuoteBoardFactoryApi* board)
    : owner_(owner), manager_(manager), charts_(this, owner, this, manager, board) {
  log0_ = new LogListCtrl(0, manager);
  AddChild(log0_);
  log1_ = new LogListCtrl(1, manager);
  AddChild(log1_);
  // Unbound until a strategy is selected: id 0 skips SetStrategy. This adds a child to the
  // monitor, so it waits for the constructor's body, while charts_ itself merely stores the
  // pointers it is given.
  charts_.AddHolder(0, kDefaultZoom, false);
  tabs_ = new QTabCtrl(float(kTabWidth), 30, 1, true, true);
  tabs_->spi = this;
  tabs_->AddTab(0, L"\xE612");
  tabs_->AddTab(1, L"\xE881");
  AddChild(tabs_);
  log1_->Hide();
  pane_ = new ParamModifyCtrl(manager_);
  AddChild(pane_);
  pane_->Hide();
  bar_ = new SplitBar(kMonitorBar, true, 0);
  bar_->SetListener(this);
  AddChild(bar_);
  ShowCharts(true);
}

StrategyMonitor::~StrategyMonitor() {
  // The chart controls are children of this monitor and go while it can still detach them; the
  // ChartSet destructor later finds an empty list.
  charts_.Clear();
  for (VLCtrl* child : {static_cast<VLCtrl*>(bar_), static_cast<VLCtrl*>(pane_), static_cast<VLCtrl*>(tabs_),
                        static_cast<VLCtrl*>(log1_), static_cast<VLCtrl*>(log0_)}) {
    DelChild(child);
    delete child;
  }
}

void StrategyMonitor::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect(D2D_RECT_F{0, 0, w, h}, QuantColour(kSlotPanelBack));
}

// With one-chart mode on, index 0 alone can be shown; in enlarged mode just the enlarged holder,
// or the usual charts while none is set. Passing false hides them all.
void StrategyMonitor::ShowCharts(bool show) {
  const auto& holders = charts_.Holders();
  for (std::size_t i = 0; i < holders.size(); ++i) {
    VLCtrl* ctrl = holders[i]->ChartCtrl();
    if (!ctrl) continue;
    const bool on = show && (charts_.Multi() || i == 0) &&
                    (!charts_.Enlarged() || !charts_.EnlargedHolder() || charts_.EnlargedHolder() == holders[i]);
    if (on)
      ctrl->Show();
    else
      ctrl->Hide();
  }
}

void StrategyMonitor::Place(int x, int y, int w, int h) {
  SetPos(float(x), float(y));
  SetSize(float(std::max(0, w)), float(std::max(0, h)));
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  if (charts_.Enlarged()) {
    for (VLCtrl* c : {static_cast<VLCtrl*>(bar_), static_cast<VLCtrl*>(log0_), static_cast<VLCtrl*>(log1_),
                      static_cast<VLCtrl*>(tabs_), static_cast<VLCtrl*>(pane_)})
      c->Hide();
    charts_.Layout(0, 0, w_, h_);
    ShowCharts(true);
    return;
  }
  bar_->Show();
  tabs_->Show();
  // Enlarged mode hid both logs, so the current tab is applied again to bring back the right one.
  OnTabChange(1, tabs_->CurrentTab());
  ShowCharts(true);
  // The cap of four fifths is applied last and beats the minimum. At height 600 and share 0.5 the
  // charts get 300; at height 160 the minimum asks for 150 but the cap gives 128. share_ is left
  // alone, so a panel that grows again returns to the user's proportion.
  const int C = std::min(int(std::trunc(4.0 * h_ / 5.0)), std::max(kMinChartHeight, int(std::trunc(h_ * share_))));
  PlaceParts(w_, h_, C, false);
}

void StrategyMonitor::PlaceParts(int w, int h, int C, bool clampLogWidth) {
  // Kept because the next drag of the bar is measured from this height.
  chartHeight_ = C;
  charts_.Layout(0, 0, w, C);
  pane_->SetPos(0, 0);
  pane_->SetSize(float(w), float(C));
  pane_->PlaceParts(float(w));
  bar_->SetPos(0, float(C));
  bar_->SetSize(float(w), float(kMonitorBar));
  // For h = 600 and C = 300 the bar takes 3 pixels, the logs start at 303 and 297 remain. Both
  // logs get the same rectangle, as one at a time is visible.
  const int below = std::max(0, h - C - kMonitorBar);
  tabs_->SetPos(0, float(C + kMonitorBar));
  tabs_->SetSize(float(kTabWidth), float(below));
  const int logWidth = clampLogWidth ? std::max(0, w - kTabWidth) : w - kTabWidth;
  for (LogListCtrl* log : {log0_, log1_}) {
    log->SetPos(float(kTabWidth), float(C + kMonitorBar));
    log->SetSize(float(std::max(0, logWidth)), float(below));
  }
}

void StrategyMonitor::OnSplitMove(int barIndex, int distance) {
  int C = chartHeight_;
  if (barIndex == 0) {
    // A positive distance makes the charts lower: 300 with a distance of 50 gives 250, and with
    // 200 gives 100, which is raised to 150. The subtraction is done in 64 bits so that an extreme
    // distance cannot overflow.
    const std::int64_t moved = std::int64_t(chartHeight_) - distance;
    C = int(std::clamp<std::int64_t>(moved, kMinChartHeight, INT32_MAX));
    C = std::min(C, int(std::trunc(4.0 * h_ / 5.0)));
  }
  // The drag is remembered as a proportion; a panel with no height yet would divide by zero.
  if (h_ > 0) share_ = double(C) / double(h_);
  PlaceParts(w_, h_, C, true);
  Redraw();
}

void StrategyMonitor::OnTabChange(int stripId, int tabId) {
  if (stripId == 1) {
    if (tabId == 0) {
      log0_->Show();
      log1_->Hide();
    } else if (tabId == 1) {
      log1_->Show();
      log0_->Hide();
    }
  } else if (stripId == 0) {
    // The chart/parameter switch.
    ShowCharts(tabId != 0 && tabId != 1);
    if (tabId == 1)
      pane_->Show();
    else
      pane_->Hide();
  }
  Redraw();
}

// Records the mode in the list and in the present holders and saves it. The number of charts
// changes at the next Rebuild, not here.
void StrategyMonitor::SetMultiCharts(bool multi) {
  charts_.SetMulti(multi);
  for (QQuantChartCtrl* holder : charts_.Holders()) holder->multiChart = multi;
  if (owner_) owner_->SaveConfig();
}

void StrategyMonitor::UpdateCharts() {
  charts_.Rebuild();
  // AddHolder leaves its controls hidden, so the charts would stay invisible without this. The
  // pane covers the same area and has to go.
  ShowCharts(true);
  pane_->Hide();
  Redraw();
}

void StrategyMonitor::RefreshCharts() {
  if (!manager_) return;
  // Checked before UpdateCharts, which would hide the parameter pane even with no strategy to
  // show.
  if (!manager_->FindStrategy(manager_->CurrentPartition(), manager_->SelectedName())) return;
  const std::uint32_t selected = manager_->SelectedId();
  UpdateCharts();
  const auto& holders = charts_.Holders();
  if (!charts_.Multi()) {
    if (!holders.empty() && holders.front()->Chart()) holders.front()->Chart()->SetStrategy(int(selected));
    return;
  }
  for (QQuantChartCtrl* holder : holders) {
    // Holders are matched by the id their chart is bound to; one without a chart counts as 0.
    const std::uint32_t bound = holder->Chart() ? std::uint32_t(holder->Chart()->GetStrategyId()) : 0;
    if (bound != selected) {
      holder->active = false;
    } else if (charts_.Enlarged()) {
      charts_.SetEnlargedHolder(holder);
    } else {
      holder->active = true;
    }
  }
}

// The hidden log is refreshed too, so a switch of tabs shows current lines.
void StrategyMonitor::RefreshLogs(bool follow) {
  log0_->Refresh(follow);
  log1_->Refresh(follow);
}

void StrategyMonitor::RebuildParamPane() {
  // Place, size and visibility are read before the old pane is deleted, so that the new one takes
  // over unnoticed. PlaceParts is called because the new pane's inner controls have not been
  // arranged for this width.
  float x = 0, y = 0, w = 0, h = 0;
  pane_->GetPos(x, y);
  pane_->GetSize(w, h);
  const bool shown = pane_->IsShow() != 0;
  DelChild(pane_);
  delete pane_;
  pane_ = new ParamModifyCtrl(manager_);
  AddChild(pane_);
  if (!shown) pane_->Hide();
  pane_->SetPos(x, y);
  pane_->SetSize(w, h);
  pane_->PlaceParts(w);
  Redraw();
}

}  // namespace quantdesk
