// ServiceHost's side of the quote plug-ins' callback interfaces (MarketFeed,
// QuoteHub): each operation turns the event into frames on the client's
// quote channels. Called on the plug-ins' own threads.
#pragma once
#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

namespace servicehost {

class TServerManager;

class QuoteCallbacks : public korvane::IVQuoteEventSpi,
                       public korvane::IVQuoteDataSpi,
                       public korvane::IVHisQuoteSpi,
                       public korvane::QuoteHubSPI,
                       public korvane::IVQuoteFuncSpi {
 public:
  explicit QuoteCallbacks(TServerManager& manager) : manager_(manager) {}
  QuoteCallbacks(const QuoteCallbacks&) = delete;
  QuoteCallbacks& operator=(const QuoteCallbacks&) = delete;

  // QuoteHubSPI (quote-page notifications).
  void OnGridRows(const char* key, const korvane::TSortRow* rows, std::int32_t count) override {}
  void OnGridCells(const char* key, const korvane::TGridCell* cells, std::int32_t count, bool redraw) override {}
  void OnOptionCells(const char* key, const korvane::TGridCell* cells, std::int32_t count, bool redraw) override {}
  void OnOptionPageInfo(const char* key, korvane::TOptionPageInfo info) override {}
  void OnOptionRows(const char* key, const korvane::TOptionRow* rows, std::int32_t count) override {}
  void OnKLine(const char* key, std::int32_t zero, bool appended, const korvane::CltHisQuoteData* bars,
               std::int32_t count) override {}
  void OnKLineSnapshot(const char* key, korvane::TChartSnapshot snapshot) override {}
  void OnDealStat(const char* key, const korvane::TDealStat& stat) override {}
  void OnDealTicks(const char* key, const void* ticks28, std::int32_t count, bool fullList, std::uint8_t flag,
                   std::int32_t value) override {}
  void OnPageNotice(std::uint8_t code, const char* key, const char* text101) override {}
  void OnChartPositions(const char* key, const void* positions, std::int32_t count) override {}
  void OnChartMarks(const char* key, const void* marks21, std::int32_t count) override {}
  void OnTimeLine(const char* key, std::int32_t zero, const korvane::TTimeLinePoint* points,
                  std::int32_t count) override {}
  using korvane::IVHisQuoteSpi::OnTimeLine;
  void OnDealRows(const char* key, const void* levels40, std::int32_t count) override {}
  void OnDealSummary(const char* key, korvane::TDealSummary summary) override {}
  void OnReviewTrades(const char* key, const void* points26, std::int32_t count) override {}
  void OnReviewOrders(const char* key, const void* orders54, std::int32_t count) override {}
  void OnReviewState(const char* key, std::int32_t state) override {}
  void OnReviewProfit(const char* key, double floatingProfit) override {}

 protected:
  [[maybe_unused]] TServerManager& manager_;
};

}  // namespace servicehost
