// The frame of class "QuotePlate": a quote board the user opens as often as
// he likes, each showing a plate of its own in a grid, a chart that can take
// the grid's place, the quote panel at the right and the two multi-chart
// views. It belongs to a link group of MainShell: within the group one
// frame is the active one, and the group's link type decides whether the
// frames follow each other's contract or chart period. UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "LayoutRecord.h"
#include "MultiChartView.h"
#include "QuoteFrameSpi.h"
#include "SplitBar.h"
#include "Wrappers.h"
#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"

namespace quoteframes {

class SelfQuoteFrame final : public VLCtrlZone, public VLCtrl, public QuoteFrameSPI {
 public:
  SelfQuoteFrame();
  ~SelfQuoteFrame() override;

  // ---- zone ----
  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void* host, int64_t, int64_t) override;
  const wchar_t* GetZoneName() override { return L"QuotePlate"; }
  VLCtrl* GetCtrl() override { return this; }

  // ---- layout record ----
  bool LoadLayout(void* handle);
  void ApplyDefaults();
  bool readyToSave() const { return ready_; }
  LayoutRecord CurrentRecord();
  int group() const { return group_; }
  void SetGroup(int group) { group_ = group; }
  bool active() const { return active_; }

  // ---- commands ----
  void OnChartCommand(const char* command, const char* argument);
  void OnDrawToolsCommand(bool toggle, int tool);
  void ShowContract(const korvane::TContractEntry* contract, bool onlyLinked, bool announce, bool selectInGrid);
  void FocusFrame();
  void OnLinkedContract(const korvane::TContractEntry* contract, bool selectInGrid);
  void OnLinkedKeyText(const char* key, bool selectInGrid);
  void OnLinkedChartText(const char* text);
  void OnSwitchPlate();
  void OnFastSwitch(bool up);
  void ChartCommandAll(const char* command, const char* text);
  void DeleteAllDrawings();
  // "SwitchTab" of MainShell.
  void OnSwitchTab();
  // "RefreshKline" of the global receiver.
  void OnRefreshKline(bool reload);

  // ---- parts (read by commands and tests) ----
  QGridCtrl& grid() { return grid_; }
  QPanelCtrl& panel() { return panel_; }
  QKLineCtrl& chart() { return *chart_; }
  SplitBar& splitBar() { return *bar_; }
  ChartTree& tree() { return view_.tree(); }
  int panelWidth() const { return panelWidth_; }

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
  void ChartPrevContract() override;
  void ChartNextContract() override;
  void SaveLayout(std::uint8_t propagate) override;
  bool QueryFrameState(VLCtrl* chart) override;
  void SetFrameState(VLCtrl* chart, bool flag) override;
  int GetLinkType() override;
  void SetLinkType(int type) override;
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
  void RefreshTimeLineAxis() override;
  void RefreshCharts() override;
  void ShowContractInPanel(const char* key) override;
  void SetChartIcon(int icon) override;
  int GetChartIcon() override { return chartIcon_; }

 private:
  void LayOut();
  void SetPanelWidth(int width);
  bool ChartShown() const { return chart_->IsChartShown(); }
  void ShowChartInPlaceOfGrid();
  bool SetChartToRow(char kind, int count, char type, bool reset, bool announceRecord, bool natural);
  void PanelTakes(const korvane::TContractEntry* contract, const char* key);
  void StepRow(bool next);
  bool HideForMultiView();
  void CloseMultiView();
  void AskHostToMaximize(bool always);
  void AnnounceRow(bool up);
  void AnnouncePeriod();
  void RedrawPanelIfShown();

  QGridCtrl grid_;
  QPanelCtrl panel_;
  std::unique_ptr<QKLineCtrl> chart_;
  SplitBar* bar_ = nullptr;  // a child of this control
  MultiChartView view_;
  int panelWidth_ = 0;
  bool active_ = true;
  bool ready_ = false;
  int group_ = 0;
  int chartIcon_ = 0;
  korvane::FrameHost* host_ = nullptr;
  bool gridOnReturn_ = true;
  // The record's plate while the grid could not open it yet (the record
  // came before QuoteBoard had its plates): saved as the frame's plate and
  // opened at the next "Switch_Plate". Empty: none waiting.
  std::string recordPlate_;
};

// A key of a group's message: a spread definition goes to the frame by key
// text, a known contract by record; false when ClientLink knows neither.
bool FollowKey(SelfQuoteFrame& frame, const std::string& key, bool selectInGrid);

// The factory MainShell calls for the class "QuotePlate": a new frame per
// call, announced to its link group as the active one.
VLCtrlZone* CreateSelfQuoteFrame(void* owner, int group, void* layout, int flag);

}  // namespace quoteframes
