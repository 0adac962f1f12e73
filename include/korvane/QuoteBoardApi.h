// QuoteBoard: the client's quote controls, fetched as "QuoteBoard"
// "9.5.1.0". Its factory makes the quote grid, quote panel, chart and
// option-strategy controls that other plug-ins place in their frames, and
// gives the shared skin colours. Every operation runs on the UI thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/SettingsStoreApi.h"

class VLCtrl;
class VLCtrlZone;

namespace korvane {

struct TSeriesEntry;  // ClientLinkRefData.h
struct TContractEntry;

inline constexpr const wchar_t* kQuoteBoardName = L"QuoteBoard";
inline constexpr const wchar_t* kQuoteBoardVersion = L"9.5.1.0";

// The control facades; each is declared with the controls that implement it.
class QPanelCtrlApi;
class QChartCtrlApi;
class QOptionStrategyApi;

#pragma pack(push, 1)
// The quote settings block: ClientLink's configuration block 5, the settings
// store's quote record followed by one shown-flag per period of the
// multi-period chart view.
struct QuoteSettingsBlock {
  TBaseQuoteCfg Base;
  std::int32_t PeriodShown[18];
};
static_assert(sizeof(QuoteSettingsBlock) == 154);
static_assert(offsetof(QuoteSettingsBlock, PeriodShown) == 82);

// One contract of a grid's neighbour queries (QGridCtrlApi 23 and 24): a
// ClientLink contract record's address in the first 8 bytes (IsText 0) or a
// contract or spread text (IsText 1).
struct QGridContractEntry {
  union {
    const TContractEntry* Contract;
    char Text[101];
  };
  std::uint8_t IsText;
};
static_assert(sizeof(QGridContractEntry) == 102);
#pragma pack(pop)

// ---- Option strategy: what the option chain hands the strategy panel ----
#pragma pack(push, 1)
// LegKind: 1 long underlying, 2 short underlying, 3 long call, 4 short call,
// 5 long put, 6 short put; any other value contributes nothing.
enum : std::int32_t {
  kLegLongUnderlying = 1,
  kLegShortUnderlying = 2,
  kLegLongCall = 3,
  kLegShortCall = 4,
  kLegLongPut = 5,
  kLegShortPut = 6,
};

struct StrategyLeg {
  std::int32_t Kind;
  double Strike;
  double Price;       // premium paid or received; an underlying leg's entry price
  double Volatility;  // filled by the strategy panel
  char Code[101];     // contract key text
  std::int32_t Quantity;
};
static_assert(sizeof(StrategyLeg) == 133);
static_assert(offsetof(StrategyLeg, Volatility) == 20 && offsetof(StrategyLeg, Code) == 28);
static_assert(offsetof(StrategyLeg, Quantity) == 129);

inline constexpr int kStrategyLegMax = 10;

struct StrategyRecord {
  char16_t Message[51];  // empty, or a text shown instead of the profit graph
  StrategyLeg Legs[kStrategyLegMax];
  std::int32_t Count;  // 0 to 10
};
static_assert(sizeof(StrategyRecord) == 1436);
static_assert(offsetof(StrategyRecord, Legs) == 102 && offsetof(StrategyRecord, Count) == 1432);

// One underlying field of the option chain: 4 latest price, 0 previous
// close, 112 price change.
struct UnderlyingField {
  std::uint8_t Valid;  // non-zero when Value is set
  double Value;
};
static_assert(sizeof(UnderlyingField) == 9);

inline constexpr int kStrikeTableRows = 128;

struct StrikeInterestRow {
  char Strike[11];  // the strike as the chain lists it (times the strike scale: the price)
  std::uint64_t CallInterest;
  std::uint64_t PutInterest;
  double CallPain;  // written by the strategy panel
  double PutPain;
};
static_assert(sizeof(StrikeInterestRow) == 43);
static_assert(offsetof(StrikeInterestRow, PutInterest) == 19 && offsetof(StrikeInterestRow, PutPain) == 35);
static_assert(sizeof(StrikeInterestRow) * kStrikeTableRows == 5504);

struct StrikeVolatilityRow {
  char Strike[11];
  double CallVolatility;  // implied, a fraction (0.25 is 25 %)
  double PutVolatility;
};
static_assert(sizeof(StrikeVolatilityRow) == 27);
static_assert(offsetof(StrikeVolatilityRow, PutVolatility) == 19);
static_assert(sizeof(StrikeVolatilityRow) * kStrikeTableRows == 3456);
#pragma pack(pop)

// The strategy panel's callback, implemented by QuoteFrames over the option
// chain of its option frame; called on the UI thread.
class QOptionSpi {
 public:
  virtual void GetStrategy(StrategyRecord* out, int flag) = 0;                    // 0
  virtual UnderlyingField GetUnderlyingField(std::uint8_t fieldId) = 0;           // 1
  virtual void GetStrikeInterest(void* out, int size) = 0;                        // 2
  virtual void GetStrikeVolatility(void* out, int size) = 0;                      // 3
  virtual void PrepareStrikeTables() = 0;                                         // 4

 protected:
  ~QOptionSpi() = default;
};

// The option-strategy panel (CreateOptionStrategyCtrl): profit at and
// before expiry, break-evens, Greeks and the series' maximum pain. No
// destructor slot: the panel ends with the control tree holding GetCtrl().
class QOptionStrategyApi {
 public:
  virtual void SetSpi(QOptionSpi* spi) = 0;                                            // 0
  virtual VLCtrl* GetCtrl() = 0;                                                       // 1
  virtual bool SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;  // 2
  virtual void Refresh() = 0;                                                          // 3
  virtual void SetSeries(const TSeriesEntry* series) = 0;                              // 4
  virtual void SetOptionContract(const TContractEntry* contract, const char* strikeText) = 0;  // 5
  virtual bool IsEmpty() = 0;                                                          // 6
  virtual bool HasLeg(const char* code) = 0;                                           // 7
  virtual void SetDistribution(double mean, double volatility) = 0;                    // 8
  virtual std::int32_t GetPage() = 0;                                                  // 9

 protected:
  ~QOptionStrategyApi() = default;
};

// The frame's callback of a quote grid (QuoteFrames' grid wrapper). The grid
// facade calls it on the UI thread; the names in comments are the wrapper's.
class QGridSpi {
 public:
  virtual void OnSelectionChanged() = 0;                                   // 0 OnGridSelChanged
  virtual void SelectSideView(int view) = 0;                               // 1 SetPanelMode (0 to 4)
  virtual std::uint8_t GetSideViewSize() = 0;                              // 2 GetPanelLevels: 0, 1, 5, 10
  virtual bool IsSideViewShown() = 0;                                      // 3 IsPanelShown
  virtual bool IsSideViewOther() = 0;                                      // 4 IsPanelFolded
  virtual void ShowDayChart() = 0;                                         // 5 OpenKLine
  virtual void ShowMinuteChart() = 0;                                      // 6 OpenTimeLine
  virtual void ShowSeriesDayChart() = 0;                                   // 7 OpenRelatedKLine
  virtual void ShowSeriesMinuteChart() = 0;                                // 8 OpenRelatedTimeLine
  virtual bool IsActive() = 0;                                             // 9 QueryFrameState
  virtual void Activate(std::uint8_t active) = 0;                          // 10 SetFrameState
  virtual void OnOptionSeries(const TSeriesEntry* series) = 0;             // 11 SetStrategySeries
  virtual void OnOptionSelected(const TContractEntry* option, const char* strike11) = 0;  // 12 SetStrategyOptionContract
  virtual bool IsStrategyEmpty() = 0;                                      // 13
  virtual bool StrategyHasLeg(std::uint64_t notice) = 0;                   // 14
  virtual void SetStrategyDistribution(double mean, double volatility) = 0;  // 15
  virtual void ShowSseIndex() = 0;                                         // 16
  virtual void ShowSzseIndex() = 0;                                        // 17
  virtual void ShowUserPlates() = 0;                                       // 18 ShowMainPlate
  virtual int ShowMultiContractCharts(int count, std::uint8_t flag) = 0;   // 19
  virtual int ShowMultiPeriodCharts(int count, std::uint8_t flag) = 0;     // 20
  virtual int SaveLayout() = 0;                                            // 21
  virtual void OnSkinChanged() = 0;                                        // 22 RefreshPanel
  virtual int GetStrategyPage() = 0;                                       // 23
  virtual int GetContractsFromCurrent(QGridContractEntry* out, int count) = 0;    // 24
  virtual int GetContractsBeforeCurrent(QGridContractEntry* out, int count) = 0;  // 25

 protected:
  ~QGridSpi() = default;
};

// The frame's second callback, set with QGridCtrlApi::SetUserData.
class QGridUserSink {
 public:
  // Grid menu commands 37 to 41 give 3, 2, 1, 0 and 4.
  virtual void OnMenuChoice(int choice) = 0;  // 0
  virtual void Reserved1() = 0;               // 1
  virtual void Reserved2() = 0;               // 2
  // The header's mark icon was pressed: point = y << 32 | x, grid-local.
  virtual void OnMarkIconClick(std::int64_t point, VLCtrlZone* frame) = 0;  // 3

 protected:
  ~QGridUserSink() = default;
};

// The quote grid component a frame places (QuoteBoard's CreateGridCtrl makes
// a new one per call). It holds the plate bar and one grid of the current
// plate's class; without a grid, an operation does nothing and answers
// false, null or 0. UI thread only. The frame deletes it as a control.
class QGridCtrlApi {
 public:
  virtual void SetSpi(QGridSpi* spi) = 0;                                                        // 0
  virtual void SetClient(VLCtrlZone* frame) = 0;                                                 // 1
  virtual void SetUserData(QGridUserSink* sink) = 0;                                             // 2
  virtual VLCtrl* GetCtrl() = 0;                                                                 // 3
  // Plate group (1 main, 3 option) and key; 9 shows "SELFSPREAD" alone.
  virtual void PlateCommand(int command, const char* plateKey, const char* commodity) = 0;       // 4
  virtual bool FindPlate(int* group, const char* plateKey, const char* commodity) = 0;           // 5
  virtual void SetRect(int x, int y, int width, int height) = 0;                                 // 6
  virtual const TContractEntry* GetSelectedContract() = 0;                                       // 7
  virtual const TSeriesEntry* GetOptionSeries() = 0;                                             // 8
  virtual bool GetSelectedContractText(char* out101) = 0;                                        // 9
  // "contractId=a:b:c": each spread ClientLink knows goes to "SELFSPREAD".
  virtual void AddSelfSpreads(const char* text) = 0;                                             // 10
  virtual void GetPlateKey(char* out21) = 0;                                                     // 11
  virtual bool SelectPrevRow() = 0;                                                              // 12
  virtual bool SelectNextRow() = 0;                                                              // 13
  virtual bool SelectContractText(const char* text) = 0;                                         // 14 SelectContractId
  virtual bool SelectContract(const TContractEntry* contract, bool keepTop) = 0;                 // 15
  virtual void InvalidateAll() = 0;                                                              // 16
  virtual void GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) = 0;                     // 17
  virtual void GetStrategyLegs(StrategyRecord* out, std::uint8_t which) = 0;                     // 18
  virtual void AddToUserPlate(const TContractEntry* contract) = 0;                               // 19
  virtual void HandleStrategyCommand(const char* text) = 0;                                      // 20
  virtual void SyncOptionTarget() = 0;                                                           // 21
  virtual void GetFieldQuote(std::int64_t* a, std::int64_t* b, std::uint8_t field) = 0;          // 22
  virtual int GetNextContracts(QGridContractEntry* out, int count) = 0;                          // 23 GetContractsFromCurrent
  virtual int GetPrevContracts(QGridContractEntry* out, int count) = 0;                          // 24 GetContractsBeforeCurrent
  virtual bool GetOptionLayout() = 0;                                                            // 25
  virtual void SetOptionLayout(std::uint8_t layout) = 0;                                         // 26 SetOptionAsc
  virtual int GetOptionViewMode() = 0;                                                           // 27
  virtual void SetOptionFilterMode(int mode) = 0;                                                // 28 SetFilterType
  virtual void SetNameBlockWidth(int width) = 0;                                                 // 29
  virtual void GetNameBlockWidth(int* width) = 0;                                                // 30
  virtual void SortBy(int field) = 0;                                                            // 31
  virtual void RebindPlate() = 0;                                                                // 32
  virtual void GetCallStrikeQuotes(StrikeInterestRow* out, int count) = 0;                       // 33
  virtual void GetPutStrikeQuotes(StrikeVolatilityRow* out, int count) = 0;                      // 34
  virtual void ReloadOptionSeries() = 0;                                                         // 35
  virtual void SetOptionTarget(const void* target) = 0;                                          // 36
  virtual int GetMultiContractCount() = 0;                                                       // 37
  virtual int GetMultiPeriodCount() = 0;                                                         // 38
  virtual int SetMultiContractCount(int count) = 0;                                              // 39 SetMultiChartCount
  virtual int SetMultiPeriodCount(int count) = 0;                                                // 40

 protected:
  ~QGridCtrlApi() = default;
};

// GetSkinColours/SetSkinColours: the dark colour set followed by the light
// one (two QuoteColourSet records of FuncPanelsApi.h).
inline constexpr int kSkinColoursSize = 486;

class IQuoteBoardFactoryApi {
 public:
  virtual void ReloadPlates() = 0;                                       // 0
  virtual int GetPlateCount() = 0;                                       // 1
  virtual void GetPlateIds(std::int32_t* ids, int capacity) = 0;         // 2
  virtual std::uint32_t GetUpColour() = 0;                               // 3
  virtual std::uint32_t GetDownColour() = 0;                             // 4
  virtual QGridCtrlApi* CreateGridCtrl() = 0;                            // 5
  virtual QPanelCtrlApi* CreatePanelCtrl() = 0;                          // 6
  virtual QChartCtrlApi* CreateChartCtrl(std::uint8_t quant) = 0;        // 7
  virtual QOptionStrategyApi* CreateOptionStrategyCtrl() = 0;            // 8
  virtual void ReservedOp() = 0;                                         // 9
  virtual void FreeChartCtrl(QChartCtrlApi* chart) = 0;                  // 10
  virtual void* GetSkinColours(void* out486) = 0;                        // 11
  virtual bool SetSkinColours(const void* in486) = 0;                    // 12

 protected:
  ~IQuoteBoardFactoryApi() = default;
};

struct TContractEntry;
class QPanelSpi;

// What the quote panel's action sink (QPanelCtrlApi::SetUserData) is given:
// 0 to 3 the context submenu's entries (last to first), 4 the menu's
// frame entry, 5 a double click.
class IPanelActionSink {
 public:
  virtual void OnPanelAction(std::int32_t action) = 0;  // 0

 protected:
  ~IPanelActionSink() = default;
};

// The quote panel (CreatePanelCtrl): one contract's depth, quote fields and
// trades, fed by a server panel page of its own. The caller places GetCtrl()
// in its control tree, which owns and ends it.
class QPanelCtrlApi {
 public:
  virtual void SetSpi(QPanelSpi* spi) = 0;                                     // 0
  virtual void SetClient(std::uint64_t window) = 0;                            // 1
  virtual void SetUserData(IPanelActionSink* sink) = 0;                        // 2
  virtual VLCtrl* GetCtrl() = 0;                                               // 3
  virtual std::int32_t GetWidth() = 0;                                         // 4
  virtual void SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) = 0;  // 5
  virtual bool SetContract(const TContractEntry* contract, bool unused) = 0;   // 6
  virtual bool SetContractId(const char* key, bool unused) = 0;                // 7
  virtual bool IsFolded() = 0;                                                 // 8
  virtual void SetFolded(bool folded) = 0;                                     // 9
  virtual std::int32_t GetMinWidth() = 0;                                      // 10
  virtual std::int32_t GetMaxWidth() = 0;                                      // 11
  virtual std::int32_t GetFoldedWidth() = 0;                                   // 12
  virtual void SetLevels(std::uint8_t levels) = 0;                             // 13
  virtual std::uint8_t GetLevels() = 0;                                        // 14
  virtual void Invalidate() = 0;                                               // 15
  virtual void Reserved16() = 0;                                               // 16
  virtual void SetShowDetail(bool show) = 0;                                   // 17
  virtual bool GetShowDetail() = 0;                                            // 18
  virtual bool PickContract(std::uint64_t unused, bool dialog) = 0;            // 19
  virtual const TContractEntry* GetContract() = 0;                             // 20
  virtual void GetContractId(char* out101) = 0;                                // 21
  virtual void SetLinkEnabled(bool enabled) = 0;                               // 22
  virtual bool GetLinkState() = 0;                                             // 23
  virtual void GetPageKey(char* out21) = 0;                                    // 24
  virtual void SetLinkState(bool linked) = 0;                                  // 25
  virtual void OnMenuCommand(void* unused, std::uint32_t command) = 0;         // 26

 protected:
  ~QPanelCtrlApi() = default;
};

// The quote panel's callback, implemented by the frame that holds it.
class QPanelSpi {
 public:
  virtual void OnLayoutChanged() = 0;                 // 0
  virtual bool IsFrameActive() = 0;                   // 1
  virtual void ActivateFrame(std::uint8_t flag) = 0;  // 2
  virtual void OnPanelChanged(std::uint8_t flag) = 0; // 3
  virtual void OnTabChanged() = 0;                    // 4

 protected:
  ~QPanelSpi() = default;
};

// ---- Chart series records ---------------------------------------------------

#pragma pack(push, 1)
// One point of an indicator's output line (IndicatorHub's results, a quant
// strategy's plotted series). Bytes 12-31 are read by the line's draw type;
// a NaN Value means the line has no value at that bar.
struct SeriesItem {
  std::int32_t Reserved0;  // the producer's, unread
  double Value;
  union {
    std::uint8_t Extra[20];  // by draw type: colour, bars back, text, value2 ...
    char Text[20];           // draw type 9: UTF-8, NUL-padded
  };
};
static_assert(sizeof(SeriesItem) == 32);
static_assert(offsetof(SeriesItem, Value) == 4);
static_assert(offsetof(SeriesItem, Extra) == 12);

// One order signal of a quant strategy.
struct QuaSignalItem {
  std::int32_t BarIndex;
  char ContractNo[101];  // UTF-8
  char Direction;        // 'B' buy, 'S' sell
  char Offset;           // 'O' open, 'C' close, 'T' close today, 'N' none
  double Price;
  std::uint64_t Qty;
};
static_assert(sizeof(QuaSignalItem) == 123);
static_assert(offsetof(QuaSignalItem, Direction) == 105);
static_assert(offsetof(QuaSignalItem, Price) == 107);
static_assert(offsetof(QuaSignalItem, Qty) == 115);
#pragma pack(pop)

// ---- The chart facade (CreateChartCtrl) --------------------------------------

// The chart's callback, implemented by the frame that holds the chart; the
// chart calls it on the UI thread. Slots 3 and 15 are never called.
class QChartSpi {
 public:
  virtual void OnChartEnter() = 0;                                                  // 0
  virtual void PrevContract() = 0;                                                  // 1
  virtual void NextContract() = 0;                                                  // 2
  virtual bool IsSidePanelShown() = 0;                                              // 3
  virtual int GetSidePanelDepth() = 0;                                              // 4
  virtual bool IsSidePanelAlt() = 0;                                                // 5
  virtual void SetSidePanel(int choice) = 0;                                        // 6 0..4
  virtual int ChartChanged(bool flag) = 0;                                          // 7
  virtual bool IsActiveChart() = 0;                                                 // 8
  virtual void SetActiveChart(bool active) = 0;                                     // 9
  virtual int GetPlateOption() = 0;                                                 // 10
  virtual void SetPlateOption(int option) = 0;                                      // 11
  virtual void OnKeyF3() = 0;                                                       // 12
  virtual void OnKeyF4() = 0;                                                       // 13
  virtual void OnKeyF6() = 0;                                                       // 14
  virtual void Reserved15() = 0;                                                    // 15
  virtual bool IsMultiChart() = 0;                                                  // 16
  virtual void ToggleMaximize() = 0;                                                // 17
  virtual void ApplyPeriod(char chartKind, char periodKind, int periodValue) = 0;   // 18
  virtual void ApplyIndicatorToAll(const wchar_t* name) = 0;                        // 19
  virtual void SetMultiChart(bool on) = 0;                                          // 20
  virtual void BroadcastCursor(std::uint64_t time, int date, double price, int flag) = 0;  // 21
  virtual void SetCursorSyncAll(bool on) = 0;                                       // 22
  virtual void ZoomAll(bool zoomIn) = 0;                                            // 23
  virtual void OnSkinChanged() = 0;                                                 // 24
  virtual void OnMenu211() = 0;                                                     // 25
  virtual void OnCtrlM() = 0;                                                       // 26
  virtual void OnCtrlX() = 0;                                                       // 27
  virtual bool IsMaximized() = 0;                                                   // 28
  virtual int RefreshKline() = 0;                                                   // 29
  virtual void OnContractChanged(const char* contractText) = 0;                     // 30
  virtual void SetIconChoice(int icon) = 0;                                         // 31
  virtual int GetIconChoice() = 0;                                                  // 32
  virtual void SetChartCount(int count, bool restore) = 0;                          // 33
  virtual void GetReviewContract(char* out21) = 0;                                  // 34

 protected:
  ~QChartSpi() = default;
};

// One chart with its data holder. The caller places GetCtrl() in its control
// tree, which ends the control; the facade itself goes back through
// IQuoteBoardFactoryApi::FreeChartCtrl. UI thread only.
class QChartCtrlApi {
 public:
  virtual void SetSpi(QChartSpi* spi) = 0;                                                        // 0
  virtual VLCtrl* GetCtrl() = 0;                                                                  // 1
  virtual void SetClient(VLCtrlZone* host) = 0;                                                   // 2
  virtual void SetUserData(void* host) = 0;                                                       // 3 a FrameHost
  virtual void SetRect(int x, int y, int w, int h) = 0;                                           // 4
  virtual void SetContract(const TContractEntry* contract, char periodKind, int periodValue, char chartKind,
                           bool restoreSaved, bool applyPeriod, bool announce, int natural) = 0;  // 5
  virtual void SetContractId(const char* contractText, char periodKind, int periodValue, char chartKind,
                             bool restoreSaved, bool applyPeriod, bool announce, int natural) = 0;  // 6
  virtual void SetPeriod(char periodKind, int periodValue, char chartKind, int natural) = 0;     // 7
  virtual bool SetTradeLineMode(const char* mode, const char* params) = 0;                        // 8
  virtual const TContractEntry* GetContract() = 0;                                                // 9
  virtual bool GetContractId(char* out101) = 0;                                                   // 10
  virtual char GetPeriodKind() = 0;                                                               // 11
  virtual int GetPeriodValue() = 0;                                                               // 12
  virtual char GetChartKind() = 0;                                                                // 13
  virtual void SetLayout(const void* text, unsigned length) = 0;                                  // 14
  virtual void GetLayout(char* out, int size) = 0;                                                // 15
  virtual void AddDefaultIndicators() = 0;                                                        // 16
  virtual bool GetLinkage() = 0;                                                                  // 17
  virtual bool IsContractById() = 0;                                                              // 18
  virtual void ApplyIndicator(const wchar_t* name) = 0;                                           // 19
  virtual void LoadDrawObjects(std::uint64_t id) = 0;                                             // 20
  virtual void SaveDrawObjects(const void* frame) = 0;                                            // 21
  virtual int SelectDrawTool(bool openSettings, int toolType) = 0;                                // 22
  virtual void ClearDrawings() = 0;                                                               // 23
  virtual void ToggleMaximize(int code) = 0;                                                      // 24
  virtual bool IsMaximized() = 0;                                                                 // 25
  virtual void SetStrategy(int strategyId) = 0;                                                   // 26
  virtual int GetStrategyId() = 0;                                                                // 27
  virtual void ScrollOlder() = 0;                                                                 // 28
  virtual void ScrollNewer() = 0;                                                                 // 29
  virtual void ResetChart() = 0;                                                                  // 30
  virtual void SyncCursor(std::uint64_t time, int date, double price, int flag) = 0;              // 31
  virtual void SetCursorSync(int on) = 0;                                                         // 32
  virtual void Zoom(bool zoomIn) = 0;                                                             // 33
  virtual void RemoveSelectedIndicators() = 0;                                                    // 34
  virtual bool GetCursorSync() = 0;                                                               // 35
  virtual void ZoomIn() = 0;                                                                      // 36
  virtual void ZoomOut() = 0;                                                                     // 37
  virtual void Refresh(bool recalc) = 0;                                                          // 38
  virtual bool GetNatural() = 0;                                                                  // 39
  virtual void SetZoomLevel(int level) = 0;                                                       // 40
  virtual int GetZoomLevel() = 0;                                                                 // 41
  virtual char GetSavedPeriodKind() = 0;                                                          // 42
  virtual int GetSavedPeriodValue() = 0;                                                          // 43
  virtual int GetChartCount() = 0;                                                                // 44
  virtual int SetChartCount(int count) = 0;                                                       // 45
  virtual void StopReview() = 0;                                                                  // 46
  virtual void RecalcIndicators(bool full) = 0;                                                   // 47

 protected:
  ~QChartCtrlApi() = default;
};

}  // namespace korvane
