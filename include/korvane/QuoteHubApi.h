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
#pragma pack(pop)

inline constexpr std::size_t kOptionPageRowSize = 225;
inline constexpr std::size_t kChartSnapshotSize = 223;
inline constexpr std::size_t kDealStatSize = 3421;
inline constexpr std::size_t kDealTickSize = 28;
inline constexpr std::size_t kPriceLevelSize = 40;
inline constexpr std::size_t kDealSummarySize = 145;
inline constexpr std::size_t kReviewTradeSize = 26;
inline constexpr std::size_t kReviewOrderSize = 54;
inline constexpr std::size_t kReviewStatSize = 144;
inline constexpr std::size_t kChartMarkSize = 21;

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

// Fixed-size records passed by value.
struct TChartSnapshot { std::uint8_t Bytes[kChartSnapshotSize]; };
struct TDealStat { std::uint8_t Bytes[kDealStatSize]; };
struct TDealSummary { std::uint8_t Bytes[kDealSummarySize]; };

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
  virtual void OnKLine(const char* key, std::int32_t zero, bool appended, const CltHisQuoteData* bars,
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
  virtual void RefreshPage(const char* key, TGridCell* out, std::int32_t rows, std::int32_t columns) = 0;  // 10
  virtual bool SubscribeKLine(const char* contract, std::uint8_t periodType, std::int32_t a, std::int32_t b,
                              std::int32_t c, const char* key, bool d, std::int32_t e, std::int32_t f,
                              bool g) = 0;                                                                // 11
  virtual bool UnsubscribeKLine(const char* contract, const char* key) = 0;                               // 12
  virtual void SortPage(const void* body, const char (*contracts)[101], std::int32_t count, char field) = 0;  // 13
  virtual std::int32_t GetKLineBars(const char* key, std::int32_t ignored, CltHisQuoteData* out,
                                    std::int32_t count) = 0;                                              // 14
  virtual bool SubscribeTimeLine(const char* contract, std::uint8_t a, std::int32_t b, std::int32_t c,
                                 std::int32_t d, const char* key) = 0;                                    // 15
  virtual bool UnsubscribeTimeLine(const char* contract, const char* key) = 0;                            // 16
  virtual bool SubscribeDealTicks(const char* contract, std::int32_t tradingDate, std::int32_t ignored,
                                  std::int32_t count, const char* key) = 0;                               // 17
  virtual bool UnsubscribeDealTicks(const char* contract, const char* key) = 0;                           // 18
  virtual bool AddKLineSeries(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                              std::int32_t e, const char* key) = 0;                                       // 19
  virtual bool RequestHisData(const char* text, std::int32_t value) = 0;                                  // 20
  virtual bool SubscribeHisQuoteFrom(const char* key, std::int32_t startLow, std::int32_t startHigh) = 0;  // 21
  virtual std::int32_t GetHisQuoteFrom(const char* key, std::int64_t a, std::int64_t b, void* out) = 0;   // 22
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
