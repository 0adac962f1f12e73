// The multi-chart views that the quote frame and the self-selected frames
// open in place of their grid and chart: several contracts from the grid's
// current row on, or the current contract in several periods. The view
// holds the chart tree and its charts; the frame hides and shows its own
// parts around it and keeps the layout record. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "ChartTree.h"
#include "Wrappers.h"

namespace quoteframes {

class QuoteFrameSPI;

class MultiChartView {
 public:
  // The frame's control, zone and callback, its grid and its own chart.
  void Bind(VLCtrl* frame, VLCtrlZone* zone, QuoteFrameSPI* spi, QGridCtrl* grid, QKLineCtrl* chart);
  // The counts the grid's menu offers: 2, 3, 4, 6, 8, 9 and 12.
  static bool IsViewCount(int count);

  ChartTree& tree() { return tree_; }
  bool open() const { return contracts_ || periods_; }
  bool contracts() const { return contracts_; }
  bool periods() const { return periods_; }
  bool panelBefore() const { return panelBefore_; }
  int contractCount() const { return contractCount_; }

  // The frame has hidden its single views; `panelShown` is whether its
  // panel showed until then.
  void OpenContracts(int count, bool timeSharing, bool panelShown);
  void OpenPeriods(int count, bool restore, bool panelShown);
  // Remembers a multi-period view's periods, saves the drawings and the
  // settings, and takes the tree out of the frame; answers whether the
  // frame's panel showed before the view.
  bool Close();
  // Stores the mode as the view's panel mode, saves and gives every chart
  // its panel; the frame lays out afterwards.
  void SetPanelMode(int mode);
  int PanelModeOf(bool folded, int levels) const;
  // The grid moved its row (next: forward): the charts follow.
  void FollowRow(bool next);
  void ToggleMaximized(VLCtrl* chart);
  // A multi-contract view: every chart and the frame's chart; a
  // multi-period view: the selected charts, and the frame's chart with
  // `ownToo`.
  void SetPeriod(char chartType, char kind, int count, bool natural, bool ownToo);
  void Layout(float width, float height);
  void PageCharts();

 private:
  int Begin(int count, bool panelShown);
  std::vector<QKLineCtrl*> MakeCharts(int count);
  void Finish(std::vector<QKLineCtrl*>& charts, int panelMode);
  std::string MainConfig() const;

  ChartTree tree_;
  VLCtrl* frame_ = nullptr;
  VLCtrlZone* zone_ = nullptr;
  QuoteFrameSPI* spi_ = nullptr;
  QGridCtrl* grid_ = nullptr;
  QKLineCtrl* chart_ = nullptr;
  bool contracts_ = false;
  bool periods_ = false;
  bool panelBefore_ = false;
  int contractCount_ = 6;
  // The charts' panel state (the mode's, or a restored chart's).
  bool folded_ = false;
  int levels_ = 0;
};

}  // namespace quoteframes
