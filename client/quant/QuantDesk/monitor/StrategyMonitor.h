// The strategy monitor below the running grid: the K-line charts of the
// selected strategy (or one per started strategy), the parameter pane, and
// the two log lists (user lines, system lines) switched by a narrow tab
// strip, with a split bar between charts and logs; the parameter pane takes
// the charts' area when the chart/parameter switch shows it. ChartSet is its list of
// chart holders with the multi-chart and one-chart-enlarged modes. UI
// thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "QQuantChartCtrl.h"
#include "QTabCtrl.h"
#include "SplitBar.h"
#include "korvane/VornLib.h"

namespace korvane {
class IQuoteBoardFactoryApi;
}

namespace quantdesk {

class LogListCtrl;
class ParamModifyCtrl;
class QuantDesk;
class StrategyManager;

class ChartSet {
 public:
  // The holders' charts become children of `parent`; the panel owns them
  // (it is their client and its frame host their user data).
  ChartSet(VLCtrl* parent, QuantDesk* panel, ChartMonitorSpi* monitor, StrategyManager* manager,
           korvane::IQuoteBoardFactoryApi* board);
  ~ChartSet();
  ChartSet(const ChartSet&) = delete;
  ChartSet& operator=(const ChartSet&) = delete;

  // The holders anew for the selected strategy (none: nothing changes).
  void Rebuild();
  // Stores the rectangle and places the charts in it.
  void Layout(int x, int y, int w, int h);
  // One holder bound to `id` (0: not bound), its control hidden.
  QQuantChartCtrl* AddHolder(std::uint32_t id, int zoom, bool multi);
  void Clear();

  ChartHolderList& List() { return list_; }
  const std::vector<QQuantChartCtrl*>& Holders() const { return list_.holders; }
  bool Multi() const { return list_.multiChart; }
  void SetMulti(bool on) { list_.multiChart = on; }
  bool Enlarged() const { return list_.maximised; }
  void SetEnlarged(bool on) { list_.maximised = on; }
  QQuantChartCtrl* EnlargedHolder() const { return list_.lastMaximised; }
  void SetEnlargedHolder(QQuantChartCtrl* h) { list_.lastMaximised = h; }
  // The panel's frame host to every chart.
  void SetUserData(void* host);
  // Shown when a twelfth strategy gets no chart (text, caption); without
  // it the refusal is logged.
  std::function<void(int text, int caption)> notice;

 private:
  VLCtrl* parent_;
  QuantDesk* panel_;
  ChartMonitorSpi* monitor_;
  StrategyManager* manager_;
  korvane::IQuoteBoardFactoryApi* board_;
  ChartHolderList list_;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

class StrategyMonitor : public VLCtrl, public ITabSpi, public SplitBarSpi, public ChartMonitorSpi {
 public:
  static constexpr int kTabWidth = 25;
  static constexpr int kMinChartHeight = 150;

  // The panel and its manager must outlive the monitor; the board is
  // QuoteBoard's factory (the plug-in's when null).
  StrategyMonitor(QuantDesk* owner, StrategyManager* manager, korvane::IQuoteBoardFactoryApi* board = nullptr);
  ~StrategyMonitor() override;

  void Place(int x, int y, int w, int h);
  void OnSplitMove(int barIndex, int distance) override;
  void OnTabSelect(int stripId, int tabId) override { OnTabChange(stripId, tabId); }
  void OnTabChange(int stripId, int tabId);
  void SetMultiCharts(bool multi) override;
  void UpdateCharts() override;
  void RefreshCharts();
  void RefreshLogs(bool follow);
  void RebuildParamPane();

  ChartSet& Charts() { return charts_; }
  double ChartShare() const { return share_; }
  void SetChartShare(double share) { share_ = share; }
  LogListCtrl* Log(int i) const { return i == 0 ? log0_ : log1_; }
  ParamModifyCtrl* ParamPane() const { return pane_; }
  QTabCtrl* Tabs() const { return tabs_; }
  SplitBar* Bar() const { return bar_; }
  // The chart area last placed (monitor coordinates).
  int ChartHeight() const { return chartHeight_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  void PlaceParts(int w, int h, int chartHeight, bool clampLogWidth);
  void ShowCharts(bool show);

  QuantDesk* owner_;
  StrategyManager* manager_;
  QTabCtrl* tabs_;
  ChartSet charts_;
  LogListCtrl* log0_;
  LogListCtrl* log1_;
  SplitBar* bar_;
  ParamModifyCtrl* pane_;
  double share_ = 0.5;
  int w_ = 0, h_ = 0, chartHeight_ = 0;
};

}  // namespace quantdesk
