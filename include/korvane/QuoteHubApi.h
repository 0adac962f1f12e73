// QuoteHub: the server's models of the client's quote pages (grid, option,
// chart and panel pages). ServiceHost fetches QuoteHubAPI as "QuoteHub"
// "9.5.1.1", calls it for every quote-page request and implements
// QuoteHubSPI, through which QuoteHub pushes whole pages. Also ReplayFeed's
// review interfaces, through which QuoteHub drives review training.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/VornApi.h"

namespace korvane {

#pragma pack(push, 1)
// One cell of a grid page; a page is 64 x 64 cells, cell (row, column) at
// row * 1024 + column * 16.
struct TGridCell {
  std::uint8_t Bytes[16];
};
static_assert(sizeof(TGridCell) == 16);
inline constexpr int kGridCells = 4096;
// The bytes of a TGridCell, as the server fills them and the grids read them.
inline constexpr int kGridCellChanged = 0;    // 1 value changed in this push, 2 only its direction, 0 none
inline constexpr int kGridCellValueKind = 1;  // 1 value, 2 value shown after "*", else no value
inline constexpr int kGridCellValue = 2;      // 8 bytes: double, i64 or time of day (HHMMSSmmm)
inline constexpr int kGridCellDirection = 10; // '0' up, '1' down, '2' flat, '3' at the upper, '4' the lower limit
inline constexpr int kGridCellRowTag = 11;    // u32: low half of the page row's tag
inline constexpr int kGridCellFieldId = 15;   // quote field id of the column

struct TPageRow {
  char ContractNo[101];
  std::int32_t RowTag;
  std::uint8_t StockFlag;
};
static_assert(sizeof(TPageRow) == 106);

struct TOptionPageInfo {
  TQuoteField Fields[13];
  double Figures[2];
};
static_assert(sizeof(TOptionPageInfo) == 133);

struct TOptionRow {
  TQuoteField Fields[12];  // six of the call, six of the put
};
static_assert(sizeof(TOptionRow) == 108);

// One row of an option page's series list, as the client sends it.
struct TOptionPageRow {
  char StrikeText[11];
  std::uint8_t ClientBytes[8];  // the client's own; the server ignores them
  char CallContract[101];
  char PutContract[101];
  std::int32_t RowTag;
};
static_assert(sizeof(TOptionPageRow) == 225);

// Snapshot fields of a chart page; every TQuoteField is copied unchanged
// from the contract's snapshot.
struct TChartSnapshot {
  TQuoteField Last;
  TQuoteField PreSettle;
  TQuoteField PreClose;
  TQuoteField UpdateTime;
  TQuoteField LimitUp;
  TQuoteField LimitDown;
  std::int32_t TradingDays[5];  // of the day series, newest first
  std::int32_t Zero;
  std::int32_t Current;  // the replay position, or the page's offset
  CltHisQuoteData NewestBar;
  TQuoteField Open;
  TQuoteField BidPrice;
  TQuoteField AskPrice;
  TQuoteField NetChange;
  TQuoteField ChangeRate;
};
static_assert(sizeof(TChartSnapshot) == 223);

// Tick classes, price marks and sides of TDealTick.
inline constexpr std::uint8_t kTickUnclassified = '0', kTickBidChange = '1', kTickAskChange = '2',
                              kTickOpen = '3', kTickBidOpen = '4', kTickAskOpen = '5', kTickOffset = '6',
                              kTickBidOffset = '7', kTickAskOffset = '8';
inline constexpr std::uint8_t kSideBid = '0', kSideAsk = '1', kSideUnknown = '2';

// One classified tick of a panel page.
struct TDealTick {
  std::uint64_t DateTimeStamp;
  double Price;
  std::int32_t Volume;
  std::int32_t InterestChange;
  std::uint8_t Class;      // kTick...
  std::uint8_t PriceMark;  // '0' above the previous settlement, '1' below, '2' equal
  std::uint8_t Side;       // kSide...
  std::uint8_t BigOrder;   // 1 when the volume reaches the big-order threshold
};
static_assert(sizeof(TDealTick) == 28);

// One rung of a panel page's volume-by-price ladder.
struct TPriceLevel {
  double Price;
  std::uint64_t Volume;
  std::uint64_t BidVolume;
  std::uint64_t BidTicks;
  std::uint64_t AskTicks;
};
static_assert(sizeof(TPriceLevel) == 40);

// Summary of a panel page's ticks; every ratio is relative to the total
// volume of the ticks summed.
struct TDealSummary {
  double BigBidRatio;
  double BigAskRatio;
  double SmallBidRatio;
  double SmallAskRatio;
  double AverageBidPrice;
  double AverageAskPrice;
  double ClassRatios[4];  // classes '1', '2', '3', '6'
  double BidOpenRatio;    // class '4'
  double AskOpenRatio;    // class '5'
  double AskOffsetRatio;  // class '8'
  double BidOffsetRatio;  // class '7'
  std::uint8_t Zero;
  double Unabsorbed[4];  // classes '4', '5', '8', '7': volume - |interest change|, as ratios
};
static_assert(sizeof(TDealSummary) == 145);

// Texts of the panel are UTF-16, 21 characters each.
using TPanelText = char16_t[21];

// One depth row of TDealStat.
struct TDealStatRow {
  TPanelText Price;
  TPanelText Quantity;
  TPanelText Cumulative;  // sum of the quantities from level 1 to this level
  float Share;            // this level's quantity / the largest of all twenty
};
static_assert(sizeof(TDealStatRow) == 130);

// Places of TDealStat::Texts.
enum TDealStatText : int {
  kStatLast, kStatNetChange, kStatPreSettle, kStatLastQty, kStatChangeRate, kStatAveragePrice, kStatTotalQty,
  kStatOpen, kStatLimitUp, kStatPositionQty, kStatHigh, kStatLimitDown, kStatPositionChange, kStatLow,
  kStatField25, kStatField26, kStatAskCounter, kStatBidCounter, kStatTextCount
};

// Deal-tick statistics of a panel page.
struct TDealStat {
  TDealStatRow Rows[20];  // 0-9 ask levels 1-10, 10-19 bid levels 1-10
  std::uint64_t BidTotal;
  std::uint64_t AskTotal;
  TPanelText Texts[kStatTextCount];
  TPanelText PreClose;
  std::uint8_t NetChangeSign;  // '0' positive, '1' negative, '2' zero or unset
  std::uint8_t AskMark;        // '0' rise, '1' fall, '2' until the first change
  std::uint8_t BidMark;
  std::int32_t TradingDay;
};
static_assert(sizeof(TDealStat) == 3421);

// A simulated trade point of the review replay.
struct TReviewTrade {
  std::int32_t Bar;
  std::int32_t Reference;
  char Direction;
  char Offset;
  double Price;
  std::uint64_t Quantity;
};
static_assert(sizeof(TReviewTrade) == 26);

// A simulated order of the review replay (the handed-out part of its slot).
struct TReviewOrder {
  std::int32_t FillId;
  char Direction;
  char Offset;
  double Price;
  std::uint64_t BarTime;
  std::int32_t BarValue;  // the bar's value at its byte 4
  std::int32_t Bar;
  double GrossProfit;
  std::uint64_t LongAfter;
  std::uint64_t ShortAfter;
};
static_assert(sizeof(TReviewOrder) == 54);

// The replay statistic of the simulated account; without a closed trade only
// Fills, NetProfit, Turnover, Commission and ClosedTrades are filled.
struct TReviewStat {
  std::int32_t Fills;
  double NetProfit;  // realised profit - commissions
  float NotLossShare;
  double Turnover;
  float WinLossRatio;  // average win / average loss, +infinity without a loss
  double Commission;   // both legs
  std::int32_t ClosedTrades;
  float WinShare;
  float LossShare;
  double MeanResult;  // (gross win - gross loss) / closed trades
  float DeviationRatio;  // deviation / mean, 0 when the mean is 0
  float Deviation;       // population standard deviation of the results
  std::int32_t ClosedBySell;
  std::int32_t ClosedByBuy;
  std::int32_t ClosedBySellUp;
  std::int32_t ClosedByBuyUp;
  std::int32_t Wins;
  std::int32_t Losses;
  double GrossWin;
  double GrossLoss;  // positive
  double AverageWin;
  double AverageLoss;
  double LargestWin;
  double LargestLoss;
  std::int32_t LongestWinRun;
  std::int32_t LongestLossRun;
};
static_assert(sizeof(TReviewStat) == 144);

// Replay parameters (IReviewApi::SetParams).
struct TReviewParams {
  std::uint8_t CommissionType;  // 1 per lot, 2 by turnover, other none
  double CommissionRate;
  double Multiplier;
  std::int32_t StepMs;
};
static_assert(sizeof(TReviewParams) == 21);

// A replay history request (IReviewApi::Prepare).
struct TReviewRequest {
  char Contract[101];
  char Kind;  // 'D', 'M' or 'T'
  std::int32_t Slice;
  std::int32_t Reserved;
  std::uint64_t Start;  // date * 10^9 + HHMMSSmmm
};
static_assert(sizeof(TReviewRequest) == 118);

// A trade mark of a chart page.
struct TChartMark {
  std::int32_t Time;
  double Price;
  std::int32_t Quantity;
  std::uint8_t Direction;
  std::uint8_t Kind;
  std::uint8_t SecondList;  // 1 for a mark of the second list
  std::uint8_t Done;        // 1 when the record's state is 'D' or '1'
  std::uint8_t KindJ;       // 1 for a second-list record of kind 'J'
};
static_assert(sizeof(TChartMark) == 21);
#pragma pack(pop)

inline constexpr int kChartMarksPerPage = 128;
inline constexpr int kHisQuoteFromBars = 7200;

inline constexpr std::size_t kOptionPageRowSize = sizeof(TOptionPageRow);
inline constexpr std::size_t kChartSnapshotSize = sizeof(TChartSnapshot);
inline constexpr std::size_t kDealStatSize = sizeof(TDealStat);
inline constexpr std::size_t kDealTickSize = sizeof(TDealTick);
inline constexpr std::size_t kPriceLevelSize = sizeof(TPriceLevel);
inline constexpr std::size_t kDealSummarySize = sizeof(TDealSummary);
inline constexpr std::size_t kReviewTradeSize = sizeof(TReviewTrade);
inline constexpr std::size_t kReviewOrderSize = sizeof(TReviewOrder);
inline constexpr std::size_t kReviewStatSize = sizeof(TReviewStat);
inline constexpr std::size_t kChartMarkSize = sizeof(TChartMark);

// A group of QuoteHubSPI::OnChartPositions (in-process, natural layout):
// its 145-byte head, three values and its 29-byte items.
struct TChartPositionGroup {
  std::uint8_t Head[145];
  double Value1;
  std::int32_t Value2;
  double Value3;
  std::int32_t ItemCount;
  const void* Items;  // ItemCount items of 29 bytes
};
inline constexpr std::size_t kChartPositionItemSize = 29;

// Pushes of QuoteHub, in slot order; they may come with QuoteHub's page
// locks held, so an implementation only copies into frames and never calls
// back into QuoteHubAPI.
class QuoteHubSPI {
 public:
  virtual void OnGridRows(const char* key, const TSortRow* rows, std::int32_t count) = 0;                 // 0
  virtual void OnGridCells(const char* key, const TGridCell* cells, std::int32_t count, bool redraw) = 0;  // 1
  virtual void OnOptionCells(const char* key, const TGridCell* cells, std::int32_t count, bool redraw) = 0;  // 2
  virtual void OnOptionPageInfo(const char* key, TOptionPageInfo info) = 0;                               // 3
  virtual void OnOptionRows(const char* key, const TOptionRow* rows, std::int32_t count) = 0;             // 4
  // series: 0 for the page's own bars, else the id of a derived series (AddKLineSeries).
  virtual void OnKLine(const char* key, std::int32_t series, bool appended, const CltHisQuoteData* bars,
                       std::int32_t count) = 0;                                                           // 5
  virtual void OnKLineSnapshot(const char* key, TChartSnapshot snapshot) = 0;                             // 6
  virtual void OnDealStat(const char* key, const TDealStat& stat) = 0;                                    // 7
  virtual void OnDealTicks(const char* key, const void* ticks28, std::int32_t count, bool fullList,
                           std::uint8_t flag, std::int32_t value) = 0;                                    // 8
  virtual void OnPageNotice(std::uint8_t code, const char* key, const char* text101) = 0;                 // 9
  virtual void OnChartPositions(const char* key, const void* positions, std::int32_t count) = 0;          // 10
  virtual void OnChartMarks(const char* key, const void* marks21, std::int32_t count) = 0;                // 11
  virtual void OnTimeLine(const char* key, std::int32_t zero, const TTimeLinePoint* points, std::int32_t count) = 0;  // 12
  virtual void OnDealRows(const char* key, const void* levels40, std::int32_t count) = 0;                 // 13
  virtual void OnDealSummary(const char* key, TDealSummary summary) = 0;                                  // 14
  virtual void OnReviewTrades(const char* key, const void* points26, std::int32_t count) = 0;             // 15
  virtual void OnReviewOrders(const char* key, const void* orders54, std::int32_t count) = 0;             // 16
  virtual void OnReviewState(const char* key, std::int32_t state) = 0;                                    // 17
  virtual void OnReviewProfit(const char* key, double floatingProfit) = 0;                                // 18

 protected:
  ~QuoteHubSPI() = default;
};

// Slot order is the plug-in interface. "key" is a page key char[21].
class QuoteHubAPI {
 public:
  virtual void SetSpi(QuoteHubSPI* spi) = 0;                                                              // 0
  virtual void CreatePage(char kind, const char* key) = 0;                                                // 1
  virtual void FreePage(char kind, const char* key) = 0;                                                  // 2
  virtual void SetPageFields(const char* key, const std::uint8_t* fields, std::int32_t count) = 0;        // 3
  virtual void SetPageContracts(const char* key, const TPageRow* rows, std::int32_t count) = 0;           // 4
  virtual void ResetPages(std::int32_t ignored) = 0;                                                      // 5
  virtual void SetOptionPage(const char* key, const void* rows225, std::int32_t count) = 0;               // 6
  virtual void SetOptionPageContracts(const char* key, const char* underlying101, const char* series51) = 0;  // 7
  virtual void SubscribeQuote(const char (*contracts)[101], std::int32_t count) = 0;                      // 8
  virtual void UnsubscribeQuote(const char (*contracts)[101], std::int32_t count) = 0;                    // 9
  // Recomputes the pages with that key and copies the top-left rows x
  // columns block of the first into out (rows x columns cells); nothing is
  // copied outside 1-64 rows and columns.
  virtual void RefreshPage(const char* key, TGridCell* out, std::int32_t rows, std::int32_t columns) = 0;  // 10
  virtual bool SubscribeKLine(const char* contract, std::uint8_t periodType, std::int32_t a, std::int32_t b,
                              std::int32_t c, const char* key, bool d, std::int32_t e, std::int32_t f,
                              bool g) = 0;                                                                // 11
  virtual bool UnsubscribeKLine(const char* contract, const char* key) = 0;                               // 12
  virtual void SortPage(const char* key, const char (*contracts)[101], std::int32_t count, char field) = 0;  // 13
  virtual std::int32_t GetKLineBars(const char* key, std::int32_t ignored, CltHisQuoteData* out,
                                    std::int32_t count) = 0;                                              // 14
  virtual bool SubscribeTimeLine(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c,
                                 std::int32_t d, const char* key) = 0;                                    // 15
  virtual bool UnsubscribeTimeLine(const char* contract, const char* key) = 0;                            // 16
  virtual bool SubscribeDealTicks(const char* contract, std::int32_t tradingDate, std::int32_t ignored,
                                  std::int32_t count, const char* key) = 0;                               // 17
  virtual bool UnsubscribeDealTicks(const char* contract, const char* key) = 0;                           // 18
  virtual bool AddKLineSeries(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                              std::int32_t e, const char* key) = 0;                                       // 19
  virtual bool RequestHisData(const char* text, std::int32_t value) = 0;                                  // 20
  virtual bool SubscribeHisQuoteFrom(const char* key, std::int32_t startLow, std::int32_t startHigh) = 0;  // 21
  // History from a start point into QuoteHub's own 7,200-bar buffer; the
  // count, -1 without page. The bars are not handed out.
  virtual std::int32_t GetHisQuoteFrom(const char* key, std::int64_t start, std::int64_t bound) = 0;     // 22
  virtual bool GetDealStat(const char* key, const char* contract) = 0;                                    // 23
  virtual void StartPanelTicks(const char* key) = 0;                                                      // 24
  virtual bool GetPanelTicks(const char* key) = 0;                                                        // 25
  virtual void StopPanelTicks(const char* key) = 0;                                                       // 26
  virtual bool SetDealStatMode(const char* key) = 0;                                                      // 27
  virtual bool SetDealRowsMode(const char* key) = 0;                                                      // 28
  virtual bool SetDealSummaryMode(const char* key, bool flag) = 0;                                        // 29
  virtual bool StartReview(const char* chartKey, const char* panelKey, bool tickReplay) = 0;              // 30
  virtual bool StopReview() = 0;                                                                          // 31
  virtual bool PrepareReview(std::int32_t date, std::int32_t ignored) = 0;                                // 32
  virtual bool SetReviewParams(std::int32_t speed, char commissionType, double commissionRate) = 0;       // 33
  virtual bool StartReplay() = 0;                                                                         // 34
  virtual bool PauseReview() = 0;                                                                         // 35
  virtual char ReviewOrder(double price, std::uint64_t quantity, std::int32_t bar, char orderType) = 0;   // 36
  virtual std::int32_t GetReviewBarCount() = 0;                                                           // 37
  virtual std::uint64_t ReviewJumpTo(std::int32_t position, bool query) = 0;                              // 38
  virtual bool GetReviewStat(void* out144) = 0;                                                           // 39

 protected:
  ~QuoteHubAPI() = default;
};

// ReplayFeed's events: 0 history loaded, 1 finished, 2 a bar (96 bytes),
// 3 a simulated order (54 bytes), 4 floating profit (f64), 5 no history.
class IReviewSpi {
 public:
  virtual void OnReviewEvent(std::int32_t type, const void* data) = 0;  // 0

 protected:
  ~IReviewSpi() = default;
};

// ReplayFeed, fetched by QuoteHub as "ReplayFeed" "9.5.0.1". Slot order is
// the plug-in interface.
class IReviewApi {
 public:
  virtual std::int32_t RegisterSpi(IReviewSpi* spi) = 0;                                  // 0
  virtual std::int32_t UnregisterSpi(IReviewSpi* spi) = 0;                                // 1
  virtual std::int32_t Start() = 0;                                                       // 2
  virtual std::int32_t Pause() = 0;                                                       // 3
  virtual std::int32_t Rewind() = 0;                                                      // 4
  virtual std::int32_t Stop() = 0;                                                        // 5
  virtual std::int32_t JumpTo(std::int32_t position) = 0;                                 // 6
  virtual std::int32_t SetSpeed(std::int32_t ms) = 0;                                     // 7
  virtual std::int32_t SetCommission(char type, double rate) = 0;                         // 8
  virtual std::int32_t SetMultiplier(double multiplier) = 0;                              // 9
  virtual std::int32_t SetParams(const char* block21) = 0;                                // 10
  // 0 placed, 1 nothing to close, 2 opposite position open, 3 bad bar or quantity.
  virtual std::int32_t SimOrder(double price, std::uint64_t quantity, std::int32_t reference, std::int32_t bar,
                                std::uint32_t orderType) = 0;                             // 11
  virtual std::int32_t Prepare(const char* request118) = 0;                               // 12
  virtual std::int32_t GetBarCount() = 0;                                                 // 13
  virtual std::int32_t GetBars(std::int32_t from, void* out, std::int32_t count) = 0;     // 14
  virtual std::int32_t GetTradeCount() = 0;                                               // 15
  virtual std::int32_t GetTrades(std::int32_t from, void* out, std::int32_t count) = 0;   // 16
  virtual std::int32_t GetOrderCount() = 0;                                               // 17
  virtual std::int32_t GetOrders(void* out, std::int32_t count) = 0;                      // 18
  virtual std::int32_t GetStat(void* out144) = 0;                                         // 19

 protected:
  ~IReviewApi() = default;
};

}  // namespace korvane
