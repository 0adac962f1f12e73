// The main quote window (zone "QuoteFrames", one for the program): a
// vertical strip of plate-class tabs with the quote grid beside it, or the
// news page in the grid's place, or one chart over the whole left part, or
// several charts in a multi-chart view (several contracts, or one contract
// in several periods); outside a multi-chart view the quote panel may stand
// at the right edge behind a 1-pixel split bar. It
// keeps its layout record with MainShell and serves the commands the
// command bus routes to it. UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LayoutRecord.h"
#include "MultiChartView.h"
#include "QuoteFrameSpi.h"
#include "SplitBar.h"
#include "TabStrip.h"
#include "Wrappers.h"
#include "korvane/VornLib.h"

namespace quoteframes {

class QuoteFrame final : public VLCtrlZone, public VLCtrl, public QuoteFrameSPI, public QTabCtrl::Listener {
 public:
  QuoteFrame();
  ~QuoteFrame() override;

  // ---- zone ----
  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"QuoteFrames"; }
  VLCtrl* GetCtrl() override { return this; }

  // ---- layout record ----
  bool LoadLayout(void* handle);
  void ApplyDefaults();
  bool readyToSave() const { return ready_; }
  LayoutRecord CurrentRecord();
  int group() const { return group_; }
  void SetGroup(int group) { group_ = group; }

  // ---- commands ----
  // "KLINE" or "TLINE" with a period or navigation text.
  void OnPeriodCommand(const char* command, const char* text);
  void OnDrawToolsCommand(bool dialog, int tool);
  void ShowContract(const korvane::TContractEntry* contract, bool announce);
  void OnRadarRequest(const char* command, const char* key);
  void FocusFrame();
  void RefreshNews();
  void OnPageShown(bool quotePage);
  // Fills the tab strip from QuoteBoard's plate classes, keeping the chosen
  // class when it is still there.
  void BuildTabs();
  void OnSwitchPlate();
  // "SwitchUp"/"SwitchDown" from the fast-order window.
  void OnFastSwitch(bool up);
  // The chart's "A" command (price-alert lines); every chart.
  void ChartCommandAll(const char* command, const char* text);
  // "DeleteAll" of the drawing-tools bar.
  void DeleteAllDrawings();

  // ---- parts (read by commands and tests) ----
  QGridCtrl& grid() { return grid_; }
  QPanelCtrl& panel() { return panel_; }
  QKLineCtrl& chart() { return *chart_; }
  QTabCtrl& tabs() { return *tabs_; }
  ChartTree& tree() { return view_.tree(); }
  MultiChartView& view() { return view_; }
  QNewsCtrl& news() { return *news_; }
  SplitBar& splitBar() { return *bar_; }
  int panelWidth() const { return panelWidth_; }
  bool NewsSelected() const { return tabs_->SelectedGroup() == kNewsGroup; }

  // ---- QuoteFrameSPI ----
  void OnGridSelChanged() override;
  void OnPanelLayoutChanged(bool folded, int levels) override;
  void SetPanelMode(int mode) override;
  int GetPanelLevels() override;
  bool IsPanelShown() override;
  bool IsPanelFolded() override;
  void OnSplitMove(int delta) override;
  void OpenKLine() override;
  void OpenTimeLine() override;
  void ShowGrid() override;
  void OpenRelatedKLine() override;
  void OpenRelatedTimeLine() override;
  void ChartPrevContract() override;
  void ChartNextContract() override;
  void SaveLayout(std::uint8_t unused) override;
  bool QueryFrameState(VLCtrl* chart) override;
  void SetFrameState(VLCtrl* chart, bool flag) override;
  void ShowSseIndex() override;
  void ShowSzseIndex() override;
  void ShowMainPlate() override;
  void ShowMultiContractCharts(int count, bool timeSharing) override;
  void ShowMultiPeriodCharts(int count, bool restore) override;
  bool IsMultiChart() override { return view_.open(); }
  void ToggleChartMaximized(VLCtrl* chart) override;
  void SetChartPeriod(char chartType, char kind, int count, bool natural) override;
  void SetIndicatorAll(const wchar_t* name) override;
  void SyncCrosshair(std::uint64_t time, int date, double price, int flag) override;
  void SyncCrosshairMode(bool on) override;
  void ZoomAll(bool zoomIn) override;
  void RefreshPanel() override;
  void RefreshIndicatorsAll() override;
  void PageMultiCharts() override;
  void CyclePeriods() override;
  bool IsChartMaximized() override;
  void RefreshCharts() override;
  void RefreshTimeLineAxis() override;
  void ShowContractInPanel(const char* key) override;
  void SetChartIcon(int icon) override { chartIcon_ = icon; }
  int GetChartIcon() override { return chartIcon_; }
  void GetPanelPageKey(char* out21) override;
  void OnPanelTabChanged() override;

  // ---- tab strip ----
  void OnTabPicked(int group) override;

 private:
  void LayOut();
  void LayOutWithPanel(int width);
  void ShowChartView();
  void HideNews();
  void ShowIndexChart(const char* key);
  void FollowRow(bool chartShown);
  bool ChartShown() const { return chart_->IsChartShown(); }
  void SendRowCommand(const char* command);
  void OpenChartFromGrid(char kind, int count, char type, bool reset);
  // Hides the grid, news, chart, panel, tabs and bar for a multi-chart
  // view; answers whether the panel showed.
  bool HideForMultiView();
  // Closes a multi-chart view (step 1 of ShowGrid).
  void CloseMultiView();
  // The grid moved its row: the view's charts follow (next: forward).
  void FollowRowInView(bool next);

  QGridCtrl grid_;
  QPanelCtrl panel_;
  std::unique_ptr<QKLineCtrl> chart_;
  SplitBar* bar_ = nullptr;      // children of this control
  QTabCtrl* tabs_ = nullptr;
  QNewsCtrl* news_ = nullptr;
  int panelWidth_ = 300;
  bool returnToGrid_ = true;
  int multiContractCount_ = 6;
  int chartIcon_ = 0;
  MultiChartView view_;
  bool ready_ = false;
  int group_ = 0;
  // The record's class and plate when it was loaded before QuoteBoard had
  // its plates (class 0: none waiting): chosen and opened once the plates
  // give the tabs.
  int recordTab_ = 0;
  // The record's class and plate when its tab was there but QuoteBoard had no
  // plate to open yet: opened once the plates come (0: none waits).
  int pendingGroup_ = 0;
  std::string pendingPlate_;
  std::string recordPlate_;
};

// The factory MainShell calls for the class "QuoteFrames": the one frame,
// registered again with the group of each call.
VLCtrlZone* CreateQuoteFrame(void* owner, int group, void* layout, int flag);

// Shows or hides a control that may be missing.
void ShowCtrl(VLCtrl* ctrl, bool show);

// Looks a contract key up in ClientLink; null when it is not known.
const korvane::TContractEntry* LookUpContract(const char* key);
// Whether ClientLink knows a key text as a user spread definition.
bool IsSpreadDefinition(const char* key);

}  // namespace quoteframes
