// The option chain grid ("T" quote): one row per strike of one option
// series, the call's quote fields mirrored on the left, the strike in the
// middle, the put's on the right, under a top panel with the exchange,
// product and series lists and the underlying's quote strip; in the
// strategy variant a strategy bar and four leg check boxes per strike.
//
// It keeps a server option page (kind 'O') in step with the strikes and
// columns on screen: the server pushes the call half as grid cells, the put
// half as option cells, the underlying's summary and the rows of the whole
// series. ClientLink's reader thread only copies under the grid's lock and
// posts to the UI thread (relay ids 2030, 2036, 2042, 2044, 2045, 2048);
// everything that reaches another plug-in runs on the UI thread.
//
// Files: OptionGridPage.cpp (model, page, pushes), OptionGridPainting.cpp
// (layout, paint, hit tests), OptionGridInput.cpp (keys, mouse, lists,
// messages), OptionGridCommands.cpp (menu, view modes, OptionDesk, command
// texts, strategy legs).
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GridControl.h"
#include "OptionLegSelector.h"
#include "SmallControls.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/QuoteHubApi.h"

namespace korvane {
struct TSeriesEntry;
struct TStrikeEntry;
struct TExchangeEntry;
struct TCommodityEntry;
}  // namespace korvane

namespace platform {
class Process;
}

namespace quoteboard {

// One page row (43 bytes as the page request reads it).
struct StrikeRow {
  char strikeText[11] = {};
  double strikeValue = 0;
  const korvane::TContractEntry* call = nullptr;
  const korvane::TContractEntry* put = nullptr;
  std::int64_t rowTag = 0;
};

inline constexpr int kOptionRowsMax = 500;
inline constexpr int kStrikeListMax = 1024;

// The option layout's rectangles (control coordinates).
struct OptionLayout {
  D2D_RECT_F topPanel{}, exchangeList{}, productList{}, seriesList{}, underlyingBox{}, strategyBar{};
  D2D_RECT_F middleHeader{}, callHeader{}, putHeader{};
  D2D_RECT_F callRows{}, strikeRows{}, putRows{};
  D2D_RECT_F callLoginBox{}, putLoginBox{};
  float panelHeight = 68;
};

class OptionGridControl : public GridControl,
                                public ComboBoxSpi,
                                public IMsgCtrl,
                                public korvane::IOptionLegListener {
 public:
  OptionGridControl(bool strategyMode, GridOwner* owner);
  ~OptionGridControl() override;

  // ---- Page (UI thread) ----
  void LayoutRects() override;
  void OnResized() override;
  void RebuildPage() override;
  void RefreshRows(bool deferred) override { RefreshOptionRows(deferred, false); }
  void RefreshOptionRows(bool deferred, bool checkSeries);
  void InvalidateAll() override;
  const korvane::TContractEntry* GetSelectedContract() const override;
  bool GetSelectedContractText(char* out101) const override;
  const korvane::TSeriesEntry* series() const { return series_; }
  // The current series' underlying contract (null without one).
  const korvane::TContractEntry* GetOptionSeriesUnderlying() const;
  // The strike-quote blocks of the strategy graph; a buffer smaller than
  // the block is cleared and nothing is copied.
  void GetCallStrikeQuotes(void* out, int size) const;
  void GetPutStrikeQuotes(void* out, int size) const;
  void ReloadOptionSeries();
  void GetTargetText(char* out51) const;
  korvane::TQuoteField GetFieldQuote(std::uint8_t fieldId) const;
  bool GetOptionLayout() const { return ascending_; }
  void SetOptionLayout(bool ascending);
  int GetOptionViewMode() const { return viewMode_; }
  void SetOptionFilterMode(int mode);
  void SetOptionTarget(const char* seriesKey);
  bool SelectOptionContract(const korvane::TContractEntry* contract, bool toTop);
  void SwitchSeries(const korvane::TSeriesEntry* series);
  void HandleStrategyCommand(const char* text);
  void SyncOptionTarget();
  void GetStrategyLegs(korvane::StrategyRecord* record, bool includeUnconfirmed);
  void AutoFitColumns() override;

  // ---- Helpers used by input, drawing and the tests ----
  // The strike item of page row `row` under a filter mode; null in mode 0.
  const korvane::TStrikeEntry* GetStrikeText(int row) const;
  korvane::TOptionRow FindStrikeRow(double strikeValue) const;
  void GetSelectedStrikeText(char* out11) const;
  void UpdateAtmIndex();
  void ClearUnderlying();
  void FillCombos();
  std::vector<StrikeRow> StrikeRows() const;
  int optionRowCount() const;
  korvane::TOptionRow OptionRowAt(int i) const;
  std::set<std::string> TopStrikes() const;
  // The ranking's strike texts, largest sum first.
  std::vector<std::string> RankedStrikes() const;
  // The display halves from the incoming ones (each paint starts with it),
  // then the rows' in-the-money colours.
  void CopyOptionCells();
  void ApplyRowColours();
  std::set<std::string> ChainSubscriptions() const { return chainSubscriptions_; }
  korvane::TOptionPageInfo Underlying() const { return underlying_; }
  const OptionLayout& layout() const { return layout_; }
  int strikeColumnWidth() const { return strikeColumnWidth_; }
  bool legColumnsShown() const { return legColumnsShown_; }
  bool putSideSelected() const { return putSideSelected_; }
  int atmIndex() const { return atmIndex_; }
  int firstStrike() const { return firstStrike_; }
  int syncMode() const { return syncMode_; }
  const StrategyDef& currentStrategy() const { return currentStrategy_; }
  std::vector<StrategyDef>& strategies() { return strategies_; }
  OptionLegSelector& legSelector() { return legSelector_; }
  GridScrollBar& callBar() { return callHScroll_; }
  ComboBoxCtrl* combo(int id) const { return id == 0 ? exchangeCombo_ : id == 1 ? commodityCombo_ : seriesCombo_; }
  std::uint32_t CallRowColour(int row) const { return callRowColour_[row & 63]; }
  std::uint32_t PutRowColour(int row) const { return putRowColour_[row & 63]; }
  // The text and colour of a display cell of either side (0 call, 1 put).
  std::wstring OptionCellText(int side, int row, int column, std::uint32_t* colour = nullptr) const;
  // Where the cell of a side (0 call, 1 put) in page row `row` under
  // on-screen column `column` lies; empty outside the laid columns.
  D2D_RECT_F OptionCellRect(int side, int row, int column) const;
  // The text format and font size the cells of on-screen column `column`
  // are drawn (and measured) with.
  platform::gfx::TextFormat* CellFormat(int column, float* size) const;
  // The text of the underlying strip's value `slot` (0 last, 1 change, 2
  // change in per cent, 3-5 volumes, 6-9 prices), empty when not held.
  std::wstring UnderlyingStripText(int slot, std::uint32_t* colour = nullptr) const;
  // The row whose strike carries the at-the-money mark; -1 for none.
  int AtmMarkRow() const;
  // The colour of the leg marker drawn on each side of page row `row`
  // (0 for none), from AutoOrder's positions as the last paint read them.
  std::uint32_t LegMarkerColour(int row, int side) const;
  // OptionDesk's argument vector as the calculator command builds it.
  std::vector<std::string> OptionDeskArguments() const;
  platform::Process* optionDesk() const { return optionDesk_.get(); }
  // The strike's text shown in the strike column for page row i.
  std::wstring StrikeColumnText(int row) const;

  // ---- Strategy legs (UI thread) ----
  void SelectStrategy(const StrategyDef& def);
  void SelectStrategyById(int id);
  void ApplyStrategyDefaults();
  void EnableLegBoxes();
  void ClickLegBox(int row, int x, int y);
  void RemarkLegs(bool keepSelection);
  // Rebuilds the leg boxes for the strikes now listed and ticks again each
  // box whose strike was ticked before.
  void RebuildLegsKeepingTicks();
  void SendOptionOrder();

  // ---- Input (UI thread) ----
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  // The option page's own stepping: one strike up or down on the selected
  // side, the page following; false at the first or last strike.
  bool SelectPrevRow() override { return StepStrike(-1); }
  bool SelectNextRow() override { return StepStrike(1); }
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;
  void OnOptionRowClick(int x, int y);
  void OnUnderlyingClick(int x);
  bool OptionHitHeader(int x, int y) const;
  int OptionHitColumnEdge(int x);
  int OptionHitColumn(int x) const;
  int OptionDragDelta(int x) const;
  bool UpdateHover(int x, int y);

  // ---- Commands ----
  void BuildContextMenu() override;
  // The menu's receiver: the option link names the series, the centring
  // is asked for; everything else is the base grid's.
  void OnOptionMenuCommand(void* sender, unsigned int id);
  void OpenOptionDesk() override;
  void CenterOnUnderlying() override;
  void SendOptionEnquiry() override;
  void ToggleOptionLayout() override;
  void ShowAllStrikes() override { ShowStrikes(0, false); }
  void ShowNearStrikes5() override { ShowStrikes(1, false); }
  void ShowNearStrikes11() override { ShowStrikes(2, false); }
  void ShowTopStrikesA() override { ShowTopStrikes(3); }
  void ShowTopStrikesB() override { ShowTopStrikes(4); }
  void ApplyViewMode(bool force);

  // ---- ComboBoxSpi, IMsgCtrl, AutoOrder's listener ----
  void OnSelChange(int controlId, int index) override;
  void OnDropDown() override {}
  void OnMessage(unsigned int id, const void* block) override;
  void OnOptionLegs(const void* record) override;

  // ---- IQuoteDataCenterSpi (ClientLink's reader thread) ----
  void OnGridRows(const char* key, const void* rows, std::uint32_t n) override;
  void OnOptionCells(const char* key, const void* cells, std::uint32_t n, bool redraw) override;
  void OnOptionPageInfo(const char* key, const void* record) override;
  void OnOptionRows(const char* key, const void* rows, std::uint32_t n) override;
  void OnPageNotice(std::uint8_t code, const char* key, const char* text) override;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void DrawHeader(D2dPainter& painter) override;
  void DrawRows(D2dPainter& painter) override;
  void DrawLoginPrompt(D2dPainter& painter) override;

 private:
  platform::gfx::TextFormat* CellFormatIn(const PaintContext& paint, int column, float* size) const;
  // Page building, the lock held by the caller.
  void BuildColumns(int width) override;
  void BuildOptionRows(int height, std::set<std::string>& added, std::set<std::string>& removed,
                       std::string& oldUnderlying, bool& seriesChanged, bool checkSeries);
  void AfterBuild(const std::set<std::string>& added, const std::set<std::string>& removed,
                  const std::string& oldUnderlying, bool seriesChanged);
  void OnSeriesChanged();
  void SendSortRequest(int field);
  void ShowStrikes(int mode, bool deferred);
  void ShowTopStrikes(int mode);
  void FollowRanking();
  // topRow_ to `row`, kept within the strikes, and the vertical thumb.
  void ScrollToStrike(int row);
  int StrikesAtOrBeyondPrice() const;  // N of the view modes
  std::vector<const korvane::TStrikeEntry*> AllStrikes(bool ascending) const;
  std::vector<LegStrike> LegStrikes() const;
  double StrikeMultiplier() const;
  // The stored option row of every strike by its value (ClientLink asked
  // before the lock is taken).
  std::map<double, korvane::TOptionRow> RowLookupTable() const;
  bool LastPrice(double* price) const;
  const korvane::TContractEntry* PageOption(int pageRow, int side) const;
  void SendCommand(const char* name, const std::string& text);
  korvane::QGridSpi* FrameSpi() const { return Spi(); }

  // Painting.
  void DrawOptionCell(D2dPainter& painter, const D2D_RECT_F& rect, int side, int row, int column);
  void DrawStrikeColumn(D2dPainter& painter);
  void DrawUnderlyingBar(D2dPainter& painter);
  void DrawStrategyBar(D2dPainter& painter);
  void DrawLegMarkers(D2dPainter& painter);
  void ReadLegPositions();
  float ColumnRight(int side, int column) const;  // outer edges of the laid columns

  // Input.
  bool StepStrike(int delta);
  bool DragBars(int x, int y);
  void MirrorCallBar();
  void ColumnsMoved();
  void SendOptionLinkage(int x, int y);
  void ForgetDialogLink();  // a later answer of the strategy dialog finds no grid

  bool strategyMode_;
  bool legColumnsShown_ = false;
  int strikeColumnWidth_ = 150;
  OptionLayout layout_{};
  const korvane::TSeriesEntry* series_ = nullptr;
  std::atomic<bool> infoDirty_{false};  // also set by the reader thread
  bool putSideSelected_ = false;
  ComboBoxCtrl* exchangeCombo_ = nullptr;
  ComboBoxCtrl* commodityCombo_ = nullptr;
  ComboBoxCtrl* seriesCombo_ = nullptr;
  bool combosShown_ = false;
  OptionLegSelector legSelector_;
  StrategyDef currentStrategy_{};
  bool defaultsApplied_ = false;
  std::string legsSeriesKey_;  // the series the last series change step ran for
  int atmIndex_ = 0;
  std::vector<StrategyDef> strategies_;
  int syncMode_ = 0;
  bool ascending_ = true;
  bool edgeOnCallSide_ = true;
  std::atomic<int> viewMode_{0};  // an empty ranking answer resets it on the reader thread
  int firstStrike_ = 0;
  bool modeRefreshPending_ = true;
  bool expiryTipShown_ = false;
  bool centerAsked_ = true;
  bool switchAsked_ = false;  // SwitchSeries: the next series step adopts the plate's target
  GridScrollBar callHScroll_{false, true};
  bool callThumbDrag_ = false;
  std::array<std::uint32_t, kPageRows> callRowColour_{};
  std::array<std::uint32_t, kPageRows> putRowColour_{};
  std::set<std::string> chainSubscriptions_;
  std::unique_ptr<platform::Process> optionDesk_;
  std::vector<korvane::TOptionLegPosition> legPositions_;
  std::uint64_t generation_ = 0;  // this grid among all option grids (dialog answers)

  // Guarded by the base grid's lock_: the reader thread writes the incoming
  // halves, the summary, the option rows and the ranking.
  std::vector<StrikeRow> strikeRows_;
  std::vector<korvane::TGridCell> putCells_;
  std::vector<korvane::TGridCell> incomingPutCells_;
  korvane::TOptionPageInfo incomingUnderlying_{};
  korvane::TOptionPageInfo underlying_{};
  std::vector<korvane::TOptionRow> optionRows_;
  int optionRowCount_ = 0;
  std::set<std::string> topStrikes_;
  std::vector<korvane::StrikeInterestRow> callStrikeQuotes_;
  std::vector<korvane::StrikeVolatilityRow> putStrikeQuotes_;
  std::vector<SyncedLeg> syncedLegs_;
  std::set<std::string> pendingNotices_;  // contracts of notices posted and not yet handled
  bool rankingPending_ = false;
  bool rowsPending_ = false;
  bool live_ = false;  // the pushes may be taken (set at the end of construction)
};

}  // namespace quoteboard
