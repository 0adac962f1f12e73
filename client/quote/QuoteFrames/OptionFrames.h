// The two option frames. "OptionQuote" shows the option chain in a grid on
// the option plates, a chart that can take the grid's place and the quote
// panel at the right; it answers the strategy panel's five requests from
// its chain. "OptionStrategy" shows QuoteBoard's option-strategy panel
// alone. Each is one frame for the program; the pair reach each other
// through PluginContext. UI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "FramesContext.h"
#include "QuoteFrameSpi.h"
#include "SplitBar.h"
#include "Wrappers.h"
#include "korvane/VornLib.h"

namespace quoteframes {

class OptionFrame final : public VLCtrlZone, public VLCtrl, public QuoteFrameSPI, public OptionChainService {
 public:
  OptionFrame();
  ~OptionFrame() override;

  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void* host, int64_t, int64_t) override;
  const wchar_t* GetZoneName() override { return L"OptionQuote"; }
  VLCtrl* GetCtrl() override { return this; }

  bool LoadLayout(void* handle);
  // Without a stored record the frame keeps what it was built with.
  void MarkReady() { ready_ = true; }

  void OnChartCommand(const char* command, const char* argument);
  void OnDrawToolsCommand(bool dialog, int tool);
  void FocusFrame();
  // "PosContract": an option shows in the chain on page 7.
  void ShowPosition(const korvane::TContractEntry* contract);
  // "OptionLink": the chain shows the series (50 characters at most).
  void ShowSeries(const char* series);

  QGridCtrl& grid() { return grid_; }
  QPanelCtrl& panel() { return panel_; }
  QKLineCtrl& chart() { return *chart_; }
  SplitBar& splitBar() { return *bar_; }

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
  void SaveLayout(std::uint8_t) override;
  void SetChartPeriod(char chartType, char kind, int count, bool natural) override;
  void SetIndicatorAll(const wchar_t* name) override;
  void RefreshPanel() override;
  void RefreshTimeLineAxis() override;
  void ShowContractInPanel(const char* key) override;

  // ---- The strategy panel's requests ----
  void GetStrategy(korvane::StrategyRecord* out, int flag) override;
  korvane::UnderlyingField GetUnderlyingField(std::uint8_t fieldId) override;
  void GetStrikeInterest(void* out, int size) override;
  void GetStrikeVolatility(void* out, int size) override;
  void PrepareStrikeTables() override;

 private:
  void LayOut();
  void SetPanelWidth(int width);
  bool ChartShown() const { return chart_->IsChartShown(); }
  void ShowChartInPlaceOfGrid();
  void OpenChart(char kind, int count, char type, bool reset, bool related, bool keyTextToPanel);
  void StepRow(bool next);
  void RedrawPanel();

  QGridCtrl grid_;
  QPanelCtrl panel_;
  std::unique_ptr<QKLineCtrl> chart_;
  SplitBar* bar_ = nullptr;  // a child of this control
  int panelWidth_ = 0;
  // Set after the stored record was applied, or at once without one: the
  // construction's own layout and the controls' first callbacks must not
  // replace the stored record before it was read.
  bool ready_ = false;
};

class OptionStrategyFrame final : public VLCtrlZone, public VLCtrl, public QuoteFrameSPI {
 public:
  OptionStrategyFrame();
  ~OptionStrategyFrame() override;

  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"OptionStrategy"; }
  VLCtrl* GetCtrl() override { return this; }

  // "FreshStrategyGraph": the panel reloads and recomputes its strategy.
  void RefreshStrategy();
  korvane::QOptionStrategyApi* strategy() const { return strategy_; }

 private:
  QOptionStrategyCtrl wrapper_;
  korvane::QOptionStrategyApi* strategy_ = nullptr;
};

// The option series of an option contract's text: up to the last 'C' (or,
// without one, the last 'P') after its last '|'; false for anything else.
bool OptionSeriesText(const korvane::TContractEntry* contract, char* out51);

VLCtrlZone* CreateOptionFrame(void* owner, int group, void* layout, int flag);
VLCtrlZone* CreateOptionStrategyFrame(void* owner, int group, void* layout, int flag);

}  // namespace quoteframes
