// The wrappers through which a frame holds QuoteBoard's controls: each is
// the control's callback and passes the control's requests on to its frame
// (found by a run-time cast of the owner zone each time; without a frame
// the request does nothing and gives a fixed answer), and each offers the
// frame a few plain operations on its control. UI thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "SplitBar.h"
#include "korvane/QuoteBoardApi.h"
#include "korvane/VornLib.h"

namespace quoteframes {

// Joins a control's API pointer and its callback in one object, so calls run both ways through it:
// the plain methods lead from the frame to the control, the overrides from the control to the
// frame. The grid and panel wrappers begin empty and get their control in Create, while the chart
// wrapper is given its owner on construction. A control keeps calling the wrapper it was given, so
// a wrapper has to stay at its address for as long as the control can call it.
class QuoteFrameSPI;
// The argument is only known as a zone. In a frame such as SpreadQuoteFrame the zone and the SPI
// are separate base classes, and a static cast cannot cross from one to the other.
QuoteFrameSPI* FrameSpiOf(VLCtrlZone* owner);

// ---- Grid ----
class QGridCtrl final : public korvane::QGridSpi {
 public:
  // CreateGridCtrl of QuoteBoard's factory, this wrapper as its callback and
  // the owner as its client.
  void Create(VLCtrlZone* owner);
  // Null until Create has run, so callers test it before use.
  korvane::QGridCtrlApi* grid() const { return grid_; }
  // Can be null too; SpreadQuoteFrame checks it before adding the child or setting the focus.
  VLCtrl* Ctrl() const;

  // SpreadQuoteFrame decides by this whether the grid or the chart is in front, and so where the
  // panel's contract comes from.
  bool IsGridShown() const;
  void RedrawGrid();
  bool SelectContractId(const char* key);
  bool SelectContract(const korvane::TContractEntry* contract, bool flag);
  void SetOptionAsc(bool asc);
  void SetFilterType(int type);
  void PushMultiChartCount();
  void PushMultiPeriodCount();

  void OnSelectionChanged() override;
  void SelectSideView(int mode) override;
  std::uint8_t GetSideViewSize() override;
  bool IsSideViewShown() override;
  bool IsSideViewOther() override;
  void ShowDayChart() override;
  void ShowMinuteChart() override;
  void ShowSeriesDayChart() override;
  void ShowSeriesMinuteChart() override;
  bool IsActive() override;
  void Activate(std::uint8_t active) override;
  void OnOptionSeries(const korvane::TSeriesEntry* series) override;
  void OnOptionSelected(const korvane::TContractEntry* option, const char* strike11) override;
  bool IsStrategyEmpty() override;
  bool StrategyHasLeg(std::uint64_t code) override;
  void SetStrategyDistribution(double mean, double volatility) override;
  void ShowSseIndex() override;
  void ShowSzseIndex() override;
  void ShowUserPlates() override;
  int ShowMultiContractCharts(int count, std::uint8_t flag) override;
  int ShowMultiPeriodCharts(int count, std::uint8_t flag) override;
  int SaveLayout() override;
  void OnSkinChanged() override;
  int GetStrategyPage() override;
  int GetContractsFromCurrent(korvane::QGridContractEntry* out, int count) override;
  int GetContractsBeforeCurrent(korvane::QGridContractEntry* out, int count) override;

 private:
  // A plain pointer in a class without a destructor: the end of the wrapper does not by itself end
  // the control.
  korvane::QGridCtrlApi* grid_ = nullptr;
  // Kept as a zone and not as a certain frame class, so the same wrapper can serve different
  // frames.
  VLCtrlZone* owner_ = nullptr;
};

// ---- Quote panel ----
class QPanelCtrl final : public korvane::QPanelSpi {
 public:
  // Sets the default panel width for the language, then CreatePanelCtrl.
  void Create(VLCtrlZone* owner);
  korvane::QPanelCtrlApi* panel() const { return panel_; }
  VLCtrl* Ctrl() const;

  // SpreadQuoteFrame uses this to give a panel without width its default one, passing 0 for x and
  // height and leaving the placing to its later layout.
  void SetRect(int x, int width, int height);
  bool ShowPanel(bool show);
  // The result matters to callers: SpreadQuoteFrame redraws the panel after a true from this or
  // from SetContractId, and skips the redraw after a false.
  bool SetContract(const korvane::TContractEntry* contract);
  // For a contract known only by its text, such as a user's own spread for which the lookup finds
  // no record.
  bool SetContractId(const char* key);
  void SetFolded(bool folded);
  void SetLevels(int levels);
  void SetShowDetail(bool show);

  void OnLayoutChanged() override;
  bool IsFrameActive() override;
  void ActivateFrame(std::uint8_t flag) override;
  void OnPanelChanged(std::uint8_t flag) override;
  void OnTabChanged() override;

 private:
  korvane::QPanelCtrlApi* panel_ = nullptr;
  VLCtrlZone* owner_ = nullptr;
};

// ---- Chart, with or without its own panel ----
class QKLineCtrl final : public korvane::QChartSpi, public SplitBarSpi {
 public:
  // SpreadQuoteFrame passes false for withPanel, because it holds the panel and the split bar
  // itself.
  QKLineCtrl(VLCtrlZone* owner, bool withPanel);
  ~QKLineCtrl();
  // Not copyable, since the object serves as a callback and is known by its address; a copy would
  // also share the raw control pointer.
  QKLineCtrl(const QKLineCtrl&) = delete;
  QKLineCtrl& operator=(const QKLineCtrl&) = delete;

  korvane::QChartCtrlApi* chart() const { return chart_; }
  void SetSize(float width, float height);
  VLCtrl* GetCtrl() const;
  // The chart type comes last here but first in the frame's SetChartPeriod and in ApplyPeriod
  // below. Both are chars, so a mix-up still compiles: SetPeriod('M', 1, 'D', true) matches
  // SetChartPeriod('D', 'M', 1, true).
  void SetPeriod(char kind, int count, char chartType, bool natural);
  // Contract and period are set in one call. Four bools follow the chart type, and their order is
  // easily confused: SpreadQuoteFrame passes false for reset and apply when it steps to another
  // row, then redraws the chart itself.
  void SetContract(const korvane::TContractEntry* contract, char kind, int count, char chartType, bool reset,
                   bool apply, bool announce, bool natural);
  void SetContractId(const char* key, char kind, int count, char chartType, bool reset, bool apply, bool announce,
                     bool natural);
  void ApplyIndicator(const wchar_t* name);
  char GetPeriodKind() const;
  int GetPeriodCount() const;
  char GetChartType() const;
  bool ChartCommand(const char* command, const char* text);
  void SyncCrosshair(std::uint64_t time, int date, double price, int flag);
  void SetCrosshairMode(bool on);
  void Zoom(bool zoomIn);
  void ReapplyIndicators();
  const korvane::TContractEntry* GetContract() const;
  // The caller provides 101 bytes, room for 100 characters and the closing zero. The parameter is
  // a plain pointer, so the compiler does not check the size. The text is to be used only after a
  // true result.
  bool GetContractId(char* out101) const;
  bool IsContractById() const;
  bool GetCrosshairMode() const;
  void ChartMenuCommand(bool dialog, int command);
  void SaveShapes(VLCtrlZone* frame);
  void RefreshChart(bool reload);
  // SpreadQuoteFrame calls this once, after the chart's control has become its child.
  void SetParentCtrl(VLCtrl* parent);
  bool HasPanel() const { return withPanel_; }
  // The bar between chart and panel; null without a panel.
  SplitBar* splitBar() const { return bar_; }
  void DetachPanel();
  void RedrawChart();
  void ShowPanel(bool folded, int levels);
  void GetPanelState(bool& folded, int& levels) const;
  bool IsNatural() const;
  void MoveLeft();
  void MoveRight();
  void FocusChart();
  bool IsLinked() const;
  void ZoomIn();
  void ZoomOut();
  bool IsChartShown() const;
  void SetZone(std::uint64_t zone);
  // The key text of the chart's contract: its key text, else its record's.
  bool ContractKey(char* out101) const;

  // Comes from the wrapper's own bar between chart and panel; a frame that holds a bar of its own
  // handles that one in its own OnSplitMove.
  void OnSplitMove(int offset) override;

  void OnChartEnter() override;
  void PrevContract() override;
  void NextContract() override;
  bool IsSidePanelShown() override;
  int GetSidePanelDepth() override;
  bool IsSidePanelAlt() override;
  void SetSidePanel(int choice) override;
  int ChartChanged(bool flag) override;
  bool IsActiveChart() override;
  void SetActiveChart(bool active) override;
  int GetPlateOption() override;
  void SetPlateOption(int option) override;
  void OnKeyF3() override;
  void OnKeyF4() override;
  void OnKeyF6() override;
  void Reserved15() override {}
  bool IsMultiChart() override;
  void ToggleMaximize() override;
  // Here the chart kind comes before the period kind, the reverse of SetPeriod above.
  void ApplyPeriod(char chartKind, char periodKind, int periodValue) override;
  void ApplyIndicatorToAll(const wchar_t* name) override;
  void SetMultiChart(bool) override {}
  void BroadcastCursor(std::uint64_t time, int date, double price, int flag) override;
  void SetCursorSyncAll(bool on) override;
  void ZoomAll(bool zoomIn) override;
  void OnSkinChanged() override;
  void OnMenu211() override;
  void OnCtrlM() override;
  void OnCtrlX() override;
  bool IsMaximized() override;
  int RefreshKline() override;
  void OnContractChanged(const char* contractText) override;
  void SetIconChoice(int icon) override;
  int GetIconChoice() override;
  void SetChartCount(int count, bool restore) override;
  void GetReviewContract(char* out21) override;

 private:
  int PanelWidth() const;
  int BarWidth() const;
  void PlacePanel(float width, float height, int panelWidth);

  korvane::QChartCtrlApi* chart_ = nullptr;
  VLCtrlZone* owner_ = nullptr;
  bool withPanel_ = false;
  // Held by pointer because a chart made without a panel has none.
  std::unique_ptr<QPanelCtrl> panel_;
  SplitBar* bar_ = nullptr;  // owned by the parent control once set
  // Owns the bar only until a parent control takes it over. There must be one owner at a time, or
  // the bar would be deleted twice.
  std::unique_ptr<SplitBar> ownBar_;
  VLCtrl* parent_ = nullptr;
};

// ---- Option-strategy panel's callback, answered by the option frame ----
class QOptionStrategyCtrl final : public korvane::QOptionSpi {
 public:
  // Unlike the other wrappers this class keeps neither an owner nor a control pointer, so it has
  // no zone of its own to hand to FrameSpiOf.
  void GetStrategy(korvane::StrategyRecord* out, int flag) override;
  korvane::UnderlyingField GetUnderlyingField(std::uint8_t fieldId) override;
  // The buffer is untyped, so size is the only bound known to the code that fills it; the same
  // holds for GetStrikeVolatility.
  void GetStrikeInterest(void* out, int size) override;
  void GetStrikeVolatility(void* out, int size) override;
  void PrepareStrikeTables() override;
};

}  // namespace quoteframes
