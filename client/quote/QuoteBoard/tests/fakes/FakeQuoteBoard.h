// A scriptable QuoteBoard for other plug-ins' tests: its factory makes
// grids, panels and charts that are real (empty, coloured) controls; every
// facade call is written to one shared call log as "<facade>.<operation>
// <arguments>", and what a frame asks is answered from fields the test sets
// (the grid's rows and current row, plate key and chart counts, the panel's
// width, levels and fold, the chart's period and contract). Tests reach each
// control's callback through its `spi` field to play the user's actions.
// UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/ClientLinkRefData.h"
#include "korvane/QuoteBoardApi.h"
#include "korvane/VornLib.h"

namespace fakes {

class FakeQuoteBoard;

// A grid row: a ClientLink record, or a key text when record is null.
struct FakeRow {
  const korvane::TContractEntry* record = nullptr;
  std::string key;
  std::string Key() const { return record ? record->ContractNo : key; }
};

class FakeGrid final : public VLCtrl, public korvane::QGridCtrlApi {
 public:
  explicit FakeGrid(FakeQuoteBoard* board) : board_(board) {}
  ~FakeGrid() override;
  korvane::QGridSpi* spi = nullptr;
  VLCtrlZone* client = nullptr;
  std::vector<FakeRow> rows;
  int current = -1;  // -1: no current row
  int plateClass = 0;
  std::string plateKey;  // GetPlateKey writes nothing while empty; PlateCommand
                         // leaves it while the board has no plate classes
  int multiContract = 6, multiPeriod = 6;
  int nameWidth = 0;  // the name column's width
  double underlying = 0;  // GetFieldQuote's value (valid when not 0)
  bool optionAsc = false;
  int filterType = 0;
  int x = 0, y = 0, width = 0, height = 0;  // the last SetRect
  // FindPlate answers: (plate name or exchange, commodity) -> class.
  std::vector<std::pair<std::string, int>> plates;
  const korvane::TSeriesEntry* series = nullptr;

  void SetSpi(korvane::QGridSpi* s) override;
  void SetClient(VLCtrlZone* frame) override;
  void SetUserData(korvane::QGridUserSink*) override;
  VLCtrl* GetCtrl() override { return this; }
  void PlateCommand(int command, const char* plateKey, const char* commodity) override;
  bool FindPlate(int* group, const char* plateKey, const char* commodity) override;
  void SetRect(int x, int y, int width, int height) override;
  const korvane::TContractEntry* GetSelectedContract() override;
  const korvane::TSeriesEntry* GetOptionSeries() override { return series; }
  bool GetSelectedContractText(char* out101) override;
  void AddSelfSpreads(const char* text) override;
  void GetPlateKey(char* out21) override;
  bool SelectPrevRow() override;
  bool SelectNextRow() override;
  bool SelectContractText(const char* text) override;
  bool SelectContract(const korvane::TContractEntry* contract, bool keepTop) override;
  void InvalidateAll() override;
  void GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) override;
  void GetStrategyLegs(korvane::StrategyRecord*, std::uint8_t) override;
  void AddToUserPlate(const korvane::TContractEntry* contract) override;
  void HandleStrategyCommand(const char* text) override;
  void SyncOptionTarget() override;
  void GetFieldQuote(std::int64_t* a, std::int64_t* b, std::uint8_t) override;
  int GetNextContracts(korvane::QGridContractEntry* out, int count) override;
  int GetPrevContracts(korvane::QGridContractEntry* out, int count) override;
  bool GetOptionLayout() override { return optionAsc; }
  void SetOptionLayout(std::uint8_t layout) override;
  int GetOptionViewMode() override { return filterType; }
  void SetOptionFilterMode(int mode) override;
  void SetNameBlockWidth(int width) override;
  void GetNameBlockWidth(int* width) override {
    if (width) *width = nameWidth;
  }
  void SortBy(int field) override;
  void RebindPlate() override;
  void GetCallStrikeQuotes(korvane::StrikeInterestRow*, int) override {}
  void GetPutStrikeQuotes(korvane::StrikeVolatilityRow*, int) override {}
  void ReloadOptionSeries() override;
  void SetOptionTarget(const void* seriesKey) override;
  int GetMultiContractCount() override { return multiContract; }
  int GetMultiPeriodCount() override { return multiPeriod; }
  int SetMultiContractCount(int count) override;
  int SetMultiPeriodCount(int count) override;

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  int Find(const std::string& key) const;
  FakeQuoteBoard* board_;
};

class FakePanel final : public VLCtrl, public korvane::QPanelCtrlApi {
 public:
  explicit FakePanel(FakeQuoteBoard* board) : board_(board) {}
  ~FakePanel() override;
  korvane::QPanelSpi* spi = nullptr;
  std::uint64_t client = 0;
  std::int32_t width = 300;  // the last SetRect's width
  bool folded = false;
  std::uint8_t levels = 5;
  bool showDetail = true;
  bool linked = false;
  std::string contract;  // the key of the last contract given
  bool acceptContracts = true;
  std::string pageKey = "P0000001";

  void SetSpi(korvane::QPanelSpi* s) override { spi = s; }
  void SetClient(std::uint64_t window) override { client = window; }
  void SetUserData(korvane::IPanelActionSink*) override {}
  VLCtrl* GetCtrl() override { return this; }
  std::int32_t GetWidth() override { return width; }
  void SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
  bool SetContract(const korvane::TContractEntry* c, bool) override;
  bool SetContractId(const char* key, bool) override;
  bool IsFolded() override { return folded; }
  void SetFolded(bool f) override;
  std::int32_t GetMinWidth() override { return 100; }
  std::int32_t GetMaxWidth() override { return 550; }
  std::int32_t GetFoldedWidth() override { return 62; }
  void SetLevels(std::uint8_t l) override;
  std::uint8_t GetLevels() override { return levels; }
  void Invalidate() override;
  void Reserved16() override {}
  void SetShowDetail(bool show) override;
  bool GetShowDetail() override { return showDetail; }
  bool PickContract(std::uint64_t, bool dialog) override;
  const korvane::TContractEntry* GetContract() override { return nullptr; }
  void GetContractId(char* out101) override;
  void SetLinkEnabled(bool enabled) override;
  bool GetLinkState() override { return linked; }
  void GetPageKey(char* out21) override;
  void SetLinkState(bool l) override { linked = l; }
  void OnMenuCommand(void*, std::uint32_t) override {}

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  FakeQuoteBoard* board_;
};

class FakeChart final : public korvane::QChartCtrlApi {
 public:
  explicit FakeChart(FakeQuoteBoard* board);
  ~FakeChart();
  korvane::QChartSpi* spi = nullptr;
  VLCtrlZone* client = nullptr;
  VLCtrl* ctrl;  // owned by the tree it is placed in; null once that tree ended it
  char periodKind = 'M', chartKind = 'K';
  int periodValue = 1;
  bool natural = false;
  const korvane::TContractEntry* contract = nullptr;
  std::string contractId;  // set when given as key text
  std::string layout;      // the main chart's configuration text
  bool linkage = false;
  bool cursorSync = false;
  char savedKind = 'M';
  int savedValue = 1;

  void SetSpi(korvane::QChartSpi* s) override { spi = s; }
  VLCtrl* GetCtrl() override { return ctrl; }
  void SetClient(VLCtrlZone* host) override { client = host; }
  void SetUserData(void*) override;
  void SetRect(int x, int y, int w, int h) override;
  void SetContract(const korvane::TContractEntry* c, char kind, int value, char chart, bool restore, bool apply,
                   bool announce, int nat) override;
  void SetContractId(const char* text, char kind, int value, char chart, bool restore, bool apply, bool announce,
                     int nat) override;
  void SetPeriod(char kind, int value, char chart, int nat) override;
  bool SetTradeLineMode(const char* mode, const char* params) override;
  const korvane::TContractEntry* GetContract() override { return contract; }
  bool GetContractId(char* out101) override;
  char GetPeriodKind() override { return periodKind; }
  int GetPeriodValue() override { return periodValue; }
  char GetChartKind() override { return chartKind; }
  void SetLayout(const void* text, unsigned length) override;
  void GetLayout(char* out, int size) override;
  void AddDefaultIndicators() override;
  bool GetLinkage() override { return linkage; }
  bool IsContractById() override { return !contractId.empty(); }
  void ApplyIndicator(const wchar_t* name) override;
  void LoadDrawObjects(std::uint64_t id) override;
  void SaveDrawObjects(const void*) override;
  int SelectDrawTool(bool openSettings, int tool) override;
  void ClearDrawings() override;
  void ToggleMaximize(int code) override;
  bool IsMaximized() override { return false; }
  void SetStrategy(int) override {}
  int GetStrategyId() override { return 0; }
  void ScrollOlder() override;
  void ScrollNewer() override;
  void ResetChart() override;
  void SyncCursor(std::uint64_t, int, double, int) override;
  void SetCursorSync(int on) override;
  void Zoom(bool zoomIn) override;
  void RemoveSelectedIndicators() override {}
  bool GetCursorSync() override { return cursorSync; }
  void ZoomIn() override;
  void ZoomOut() override;
  void Refresh(bool recalc) override;
  bool GetNatural() override { return natural; }
  void SetZoomLevel(int) override {}
  int GetZoomLevel() override { return 5; }
  char GetSavedPeriodKind() override { return savedKind; }
  int GetSavedPeriodValue() override { return savedValue; }
  int GetChartCount() override { return 6; }
  int SetChartCount(int count) override { return count; }
  void StopReview() override;
  void RecalcIndicators(bool full) override;

 private:
  FakeQuoteBoard* board_;
};

// The option-strategy panel: a plain control recording each call.
class FakeStrategy final : public VLCtrl, public korvane::QOptionStrategyApi {
 public:
  explicit FakeStrategy(FakeQuoteBoard* board) : board_(board) {}
  ~FakeStrategy() override;
  korvane::QOptionSpi* spi = nullptr;
  int page = 2;  // what GetPage answers

  void SetSpi(korvane::QOptionSpi* s) override { spi = s; }
  VLCtrl* GetCtrl() override { return this; }
  bool SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override;
  void Refresh() override;
  void SetSeries(const korvane::TSeriesEntry* series) override;
  void SetOptionContract(const korvane::TContractEntry* contract, const char* strikeText) override;
  bool IsEmpty() override;
  bool HasLeg(const char* code) override;
  void SetDistribution(double mean, double volatility) override;
  std::int32_t GetPage() override { return page; }

 private:
  FakeQuoteBoard* board_;
};

class FakeQuoteBoard final : public korvane::IQuoteBoardFactoryApi {
 public:
  FakeQuoteBoard();
  ~FakeQuoteBoard();
  // Scripted answers.
  std::vector<std::int32_t> plateIds = {1, 2, 3, 4, 5, 7, 8};
  std::vector<FakeRow> rows;  // each new grid starts with these rows, row 0 current
  bool makeGrids = true, makePanels = true, makeCharts = true, makeStrategies = true;

  // Every call, in order ("grid.PlateCommand 1 - -").
  std::vector<std::string> calls;
  void Record(const std::string& line) { calls.push_back(line); }
  // Calls whose text begins with `prefix`.
  std::vector<std::string> CallsOf(const std::string& prefix) const;
  bool Called(const std::string& prefix) const { return !CallsOf(prefix).empty(); }
  void ClearCalls() { calls.clear(); }

  // The controls made, in order; a grid or panel leaves its list when its
  // control tree ends it, a chart when FreeChartCtrl gives it back.
  std::vector<FakeGrid*> grids;
  // The plate classes are known (tabs) but no plate is loaded yet: a grid's
  // PlateCommand binds nothing.
  bool platesPending = false;
  std::vector<FakePanel*> panels;
  std::vector<FakeChart*> charts;
  std::vector<FakeStrategy*> strategies;

  void ReloadPlates() override { Record("factory.ReloadPlates"); }
  int GetPlateCount() override { return static_cast<int>(plateIds.size()); }
  void GetPlateIds(std::int32_t* ids, int capacity) override;
  std::uint32_t GetUpColour() override { return 0xFF3C3C; }
  std::uint32_t GetDownColour() override { return 0x00DC00; }
  korvane::QGridCtrlApi* CreateGridCtrl() override;
  korvane::QPanelCtrlApi* CreatePanelCtrl() override;
  korvane::QChartCtrlApi* CreateChartCtrl(std::uint8_t kind) override;
  korvane::QOptionStrategyApi* CreateOptionStrategyCtrl() override;
  void ReservedOp() override {}
  void FreeChartCtrl(korvane::QChartCtrlApi* chart) override;
  void* GetSkinColours(void* out) override { return out; }
  bool SetSkinColours(const void*) override { return false; }
};

}  // namespace fakes
