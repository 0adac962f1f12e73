#include "MultiChartView.h"

#include <cstring>
#include <string>

#include "CustomPeriods.h"
#include "FramesContext.h"
#include "QuoteFrameSpi.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteframes {

namespace {

constexpr int kMainConfigSize = 5120;

void SetChartTo(QKLineCtrl* chart, const korvane::TContractEntry* record, const char* key, const ChartPeriod& p,
                bool natural) {
  if (record) {
    chart->SetContract(record, p.kind, p.count, p.chartType, false, true, true, natural);
  } else if (key && key[0]) {
    chart->SetContractId(key, p.kind, p.count, p.chartType, false, true, true, natural);
  }
}

}  // namespace

void MultiChartView::Bind(VLCtrl* frame, VLCtrlZone* zone, QuoteFrameSPI* spi, QGridCtrl* grid, QKLineCtrl* chart) {
  frame_ = frame;
  zone_ = zone;
  spi_ = spi;
  grid_ = grid;
  chart_ = chart;
  tree_.Init();
}

bool MultiChartView::IsViewCount(int count) {
  return count == 2 || count == 3 || count == 4 || count == 6 || count == 8 || count == 9 || count == 12;
}

std::string MultiChartView::MainConfig() const {
  std::string config(kMainConfigSize, '\0');
  if (korvane::QChartCtrlApi* own = chart_ ? chart_->chart() : nullptr) own->GetLayout(config.data(), kMainConfigSize);
  config.resize(strnlen(config.data(), kMainConfigSize - 1));
  return config;
}

int MultiChartView::Begin(int count, bool panelShown) {
  panelBefore_ = panelShown;
  QNodeChart* root = tree_.layoutRoot();
  float w = 0, h = 0;
  frame_->GetSize(w, h);
  root->SetPos(0, 0);
  frame_->AddChild(root);
  root->Resize(w, h);
  tree_.BuildLayout(count);
  return static_cast<int>(tree_.Leaves().size());
}

std::vector<QKLineCtrl*> MultiChartView::MakeCharts(int count) {
  std::vector<QKLineCtrl*> charts;
  for (int i = 0; i < count; ++i) {
    auto* chart = new QKLineCtrl(zone_, true);
    if (VLCtrl* c = chart->GetCtrl()) c->Show();
    charts.push_back(chart);
  }
  return charts;
}

void MultiChartView::Finish(std::vector<QKLineCtrl*>& charts, int panelMode) {
  std::string config = MainConfig();
  if (!config.empty()) {
    for (QKLineCtrl* c : charts) {
      if (c->chart()) c->chart()->SetLayout(config.c_str(), static_cast<unsigned>(config.size()));
    }
  }
  tree_.AttachCharts(charts.data(), static_cast<int>(charts.size()));
  if (QKLineCtrl* first = tree_.FirstChart()) {
    first->FocusChart();
    tree_.SelectChart(first->GetCtrl());
  }
  if (spi_) spi_->SetPanelMode(panelMode);
  frame_->Redraw();
}

void MultiChartView::OpenContracts(int count, bool timeSharing, bool panelShown) {
  contracts_ = true;
  contractCount_ = count;
  int places = Begin(count, panelShown);
  std::vector<korvane::QGridContractEntry> entries(static_cast<std::size_t>(count));
  korvane::QGridCtrlApi* g = grid_ ? grid_->grid() : nullptr;
  int given = g ? g->GetNextContracts(entries.data(), count) : 0;
  if (given > places) given = places;
  if (given < 0) given = 0;
  korvane::QChartCtrlApi* own = chart_ ? chart_->chart() : nullptr;
  char kind = own ? own->GetSavedPeriodKind() : 'D';
  int periodCount = own ? own->GetSavedPeriodValue() : 1;
  ChartPeriod period = timeSharing ? ChartPeriod{'M', 1, 'D'}
                                   : ChartPeriod{kind, periodCount, kind == 'T' && periodCount == 0 ? 'T' : 'K'};
  std::vector<QKLineCtrl*> charts = MakeCharts(given);
  for (int i = 0; i < given; ++i) {
    const korvane::QGridContractEntry& e = entries[static_cast<std::size_t>(i)];
    char key[101] = {};
    if (e.IsText) std::memcpy(key, e.Text, 100);
    SetChartTo(charts[static_cast<std::size_t>(i)], e.IsText ? nullptr : e.Contract, key, period, true);
  }
  Finish(charts, Periods().multChartType);
}

void MultiChartView::OpenPeriods(int count, bool restore, bool panelShown) {
  periods_ = true;
  int places = Begin(count, panelShown);
  korvane::QGridCtrlApi* g = grid_ ? grid_->grid() : nullptr;
  const korvane::TContractEntry* record = g ? g->GetSelectedContract() : nullptr;
  char key[101] = {};
  if (!record && g) g->GetSelectedContractText(key);
  key[100] = 0;
  const PeriodSettings& remembered = Periods();
  std::size_t n = static_cast<std::size_t>(count);
  bool useRemembered = restore && remembered.types.size() >= n && remembered.slices.size() >= n &&
                       remembered.charts.size() >= n;
  std::vector<QKLineCtrl*> charts = MakeCharts(count < places ? count : places);
  // One copy of the flags for every chart of the view.
  const PeriodFlags flags = EnabledPeriods();
  for (std::size_t i = 0; i < charts.size(); ++i) {
    ChartPeriod p{};
    if (useRemembered) {
      p = ChartPeriod{static_cast<char>(remembered.types[i]), static_cast<int>(remembered.slices[i]),
                      static_cast<char>(remembered.charts[i])};
    } else if (!NthEnabledPeriod(flags, static_cast<int>(i), p)) {
      continue;  // no enabled period: the chart gets no contract
    }
    SetChartTo(charts[i], record, key, p, p.kind == 'D');
  }
  Finish(charts, Periods().muPeriodType);
}

bool MultiChartView::Close() {
  if (periods_) {
    PeriodSettings& remembered = Periods();
    remembered.types.clear();
    remembered.slices.clear();
    remembered.charts.clear();
    for (QKLineCtrl* c : tree_.Charts()) {
      remembered.types.push_back(static_cast<std::uint8_t>(c->GetPeriodKind()));
      remembered.slices.push_back(static_cast<std::uint32_t>(c->GetPeriodCount()));
      remembered.charts.push_back(static_cast<std::uint8_t>(c->GetChartType()));
    }
  }
  tree_.SaveShapesAll(zone_);
  ApplyCustomPeriods(nullptr, 0);
  if (tree_.maximized()) tree_.RestoreMaximized();
  tree_.layoutRoot()->Hide();
  tree_.DestroyCharts();
  frame_->DelChild(tree_.layoutRoot());
  contracts_ = periods_ = false;
  bool before = panelBefore_;
  panelBefore_ = false;
  return before;
}

int MultiChartView::PanelModeOf(bool folded, int levels) const {
  if (folded) return kPanelFolded;
  return levels == 1 ? kPanelOne : levels == 5 ? kPanelFive : levels == 10 ? kPanelTen : kPanelNone;
}

void MultiChartView::SetPanelMode(int mode) {
  PeriodSettings& settings = Periods();
  (contracts_ ? settings.multChartType : settings.muPeriodType) = mode;
  if (spi_) spi_->SaveLayout(0);
  folded_ = mode == kPanelFolded;
  levels_ = mode == kPanelFolded || mode == kPanelOne ? 1 : mode == kPanelFive ? 5 : mode == kPanelTen ? 10 : 0;
  tree_.ShowPanels(folded_, levels_);
}

void MultiChartView::FollowRow(bool next) {
  korvane::QGridCtrlApi* g = grid_ ? grid_->grid() : nullptr;
  if (!g) return;
  if (contracts_) {
    int n = static_cast<int>(tree_.Charts().size());
    if (n <= 0) return;
    std::vector<korvane::QGridContractEntry> entries(static_cast<std::size_t>(n));
    int given = next ? g->GetNextContracts(entries.data(), n) : g->GetPrevContracts(entries.data(), n);
    if (given >= n) tree_.SetContracts(entries.data(), n);
  } else if (const korvane::TContractEntry* c = g->GetSelectedContract()) {
    tree_.SetContractSelected(c, false, true, false);
  } else {
    char key[101] = {};
    if (g->GetSelectedContractText(key) && key[0]) tree_.SetContractIdAll(key);
  }
}

void MultiChartView::ToggleMaximized(VLCtrl* ctrl) {
  if (tree_.maximized()) {
    QKLineCtrl* chart = tree_.maximizeRoot()->chart();
    tree_.RestoreMaximized();
    if (chart) chart->GetPanelState(folded_, levels_);
  } else if (QKLineCtrl* chart = tree_.ChartOf(ctrl)) {
    tree_.Maximize(chart);
    chart->ShowPanel(folded_, levels_);
  }
}

void MultiChartView::SetPeriod(char chartType, char kind, int count, bool natural, bool ownToo) {
  if (contracts_) {
    tree_.SetPeriodAll(kind, count, chartType, natural);
    if (chart_) chart_->SetPeriod(kind, count, chartType, natural);
  } else {
    tree_.SetPeriodSelected(kind, count, chartType, natural);
    if (ownToo && chart_) chart_->SetPeriod(kind, count, chartType, natural);
  }
}

void MultiChartView::Layout(float width, float height) {
  tree_.layoutRoot()->SetPos(0, 0);
  tree_.ActiveRoot()->Resize(width, height);
}

void MultiChartView::PageCharts() {
  korvane::QGridCtrlApi* g = grid_ ? grid_->grid() : nullptr;
  int n = static_cast<int>(tree_.Leaves().size());
  if (!g || n <= 0) return;
  std::vector<korvane::QGridContractEntry> entries(static_cast<std::size_t>(n));
  int given = g->GetNextContracts(entries.data(), n);
  tree_.SetContractsKeepPeriod(entries.data(), given);
}

}  // namespace quoteframes
