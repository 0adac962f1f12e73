// The callback interface through which the control wrappers (grid, chart,
// panel, split bar) talk to the frame that holds them. A wrapper keeps its
// frame as a VLCtrlZone and reaches this interface by a run-time cast; a
// frame kind that does not implement an operation keeps the base's answer
// (nothing done, 0 or false). UI thread only.
#pragma once
#include <cstdint>

class VLCtrl;

namespace quoteframes {

// 0 no panel, 1 one depth level, 2 five, 3 ten, 4 folded.
enum PanelMode : int { kPanelNone = 0, kPanelOne = 1, kPanelFive = 2, kPanelTen = 3, kPanelFolded = 4 };

class QuoteFrameSPI {
 public:
  virtual ~QuoteFrameSPI() = default;
  virtual void OnGridSelChanged() {}
  virtual void OnPanelLayoutChanged(bool /*folded*/, int /*levels*/) {}
  virtual void SetPanelMode(int /*mode*/) {}
  virtual int GetPanelLevels() { return 0; }
  virtual bool IsPanelShown() { return false; }
  virtual bool IsPanelFolded() { return false; }
  virtual void OnSplitMove(int /*delta*/) {}
  virtual void OpenKLine() {}
  virtual void OpenTimeLine() {}
  virtual void ShowGrid() {}
  virtual void OpenRelatedKLine() {}
  virtual void OpenRelatedTimeLine() {}
  virtual void ChartPrevContract() {}
  virtual void ChartNextContract() {}
  virtual void SaveLayout(std::uint8_t /*unused*/) {}
  virtual bool QueryFrameState(VLCtrl* /*chart*/) { return false; }
  virtual void SetFrameState(VLCtrl* /*chart*/, bool /*flag*/) {}
  virtual int GetLinkType() { return 0; }
  virtual void SetLinkType(int /*type*/) {}
  virtual void ShowSseIndex() {}
  virtual void ShowSzseIndex() {}
  virtual void ShowMainPlate() {}
  virtual void ShowMultiContractCharts(int /*count*/, bool /*timeSharing*/) {}
  virtual void ShowMultiPeriodCharts(int /*count*/, bool /*restore*/) {}
  virtual bool IsMultiChart() { return false; }
  virtual void ToggleChartMaximized(VLCtrl* /*chart*/) {}
  virtual void SetChartPeriod(char /*chartType*/, char /*kind*/, int /*count*/, bool /*natural*/) {}
  virtual void SetIndicatorAll(const wchar_t* /*name*/) {}
  virtual void SyncCrosshair(std::uint64_t /*time*/, int /*date*/, double /*price*/, int /*flag*/) {}
  virtual void SyncCrosshairMode(bool /*on*/) {}
  virtual void ZoomAll(bool /*zoomIn*/) {}
  virtual void RefreshPanel() {}
  virtual void RefreshIndicatorsAll() {}
  virtual void PageMultiCharts() {}
  virtual void CyclePeriods() {}
  virtual bool IsChartMaximized() { return false; }
  virtual void RefreshTimeLineAxis() {}
  virtual void RefreshCharts() {}
  virtual void ShowContractInPanel(const char* /*key*/) {}
  virtual void SetChartIcon(int /*icon*/) {}
  virtual int GetChartIcon() { return 0; }
  virtual void GetPanelPageKey(char* /*out21*/) {}
  virtual void OnPanelTabChanged() {}
};

}  // namespace quoteframes
