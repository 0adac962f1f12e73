// The frame of class "SpreadQuote", the one window of the user's own
// spreads: a grid on the self-selected spread plate, a chart that takes the
// grid's place for a spread's K-line or time-sharing chart, and the quote
// panel beside the chart. No multi-chart views, no link type, no active
// state. UI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "LayoutRecord.h"
#include "QuoteFrameSpi.h"
#include "SplitBar.h"
#include "Wrappers.h"
#include "korvane/VornLib.h"

namespace quoteframes {

class SpreadQuoteFrame final : public VLCtrlZone, public VLCtrl, public QuoteFrameSPI {
 public:
  SpreadQuoteFrame();
  ~SpreadQuoteFrame() override;

  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void* host, int64_t, int64_t) override;
  const wchar_t* GetZoneName() override { return L"SpreadQuote"; }
  VLCtrl* GetCtrl() override { return this; }

  bool LoadLayout(void* handle);
  void ApplyDefaults();
  bool readyToSave() const { return ready_; }

  // "KLINE" and "TLINE" of the tool bar.
  void OnChartCommand(const char* command, const char* argument);
  void OnDrawToolsCommand(bool dialog, int tool);
  void FocusFrame();

  QGridCtrl& grid() { return grid_; }
  QPanelCtrl& panel() { return panel_; }
  QKLineCtrl& chart() { return *chart_; }
  SplitBar& splitBar() { return *bar_; }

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
  void SaveLayout(std::uint8_t) override;
  void SetChartPeriod(char chartType, char kind, int count, bool natural) override;
  void SetIndicatorAll(const wchar_t* name) override;
  void RefreshPanel() override;
  void RefreshTimeLineAxis() override;
  void ShowContractInPanel(const char* key) override;

 private:
  void LayOut();
  void SetPanelWidth(int width);
  bool ChartShown() const { return chart_->IsChartShown(); }
  void ShowChartWithPanel();
  // The chart and the panel on the grid's current row; false without one.
  bool ChartOnRow(char kind, int count, char type, bool reset, bool apply, bool natural);
  void StepRow(bool next);

  QGridCtrl grid_;
  std::unique_ptr<QKLineCtrl> chart_;
  QPanelCtrl panel_;
  SplitBar* bar_ = nullptr;  // a child of this control
  bool ready_ = false;
  int panelWidth_ = 0;
};

// The factory MainShell calls for the class "SpreadQuote": the one frame,
// registered again with the group of each call.
VLCtrlZone* CreateSpreadQuoteFrame(void* owner, int group, void* layout, int flag);

}  // namespace quoteframes
