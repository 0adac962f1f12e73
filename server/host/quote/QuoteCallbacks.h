// ServiceHost's side of the quote plug-ins' callback interfaces (MarketFeed,
// QuoteHub): each operation turns the event into frames on the client's
// quote channels. Called on the plug-ins' own threads. The object also holds
// what the quote-side request handlers share with the callbacks (the session
// and the history book); the handlers reach it through the manager.
#pragma once
#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

#include "quote/HistoryBook.h"
#include "quote/QuoteSession.h"

namespace servicehost {

class TServerManager;

class QuoteCallbacks : public korvane::IVQuoteEventSpi,
                       public korvane::IVQuoteDataSpi,
                       public korvane::IVHisQuoteSpi,
                       public korvane::QuoteHubSPI,
                       public korvane::IVQuoteFuncSpi {
 public:
  explicit QuoteCallbacks(TServerManager& manager);
  ~QuoteCallbacks();
  QuoteCallbacks(const QuoteCallbacks&) = delete;
  QuoteCallbacks& operator=(const QuoteCallbacks&) = delete;

  QuoteSession& session() { return session_; }
  HistoryBook& history() { return history_; }
  korvane::IVQuoteDataSpi* dataSpi() { return this; }
  korvane::IVHisQuoteSpi* hisSpi() { return this; }

  // MarketFeed (quote notifications).
  void OnConnect(char link) override;
  void OnDisconnect(char link) override;
  void OnLogin(const char* user, std::int32_t error, char link) override;
  void OnInitComplete() override;
  void OnInitProgress(std::int32_t stage) override;
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  void OnSpreadQuote(const void* spread, const korvane::TQuoteChange* change) override {}
  void OnHisQuote(const char* key, char kind, std::int32_t requestId) override;
  void OnTimeLine(const char* key, std::int32_t kind, std::int32_t requestId) override;
  void Reserved2(std::int32_t a, std::int32_t b, std::int32_t c) override {}
  void OnHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                      std::int32_t count) override {}
  void OnSortRsp(std::int32_t requestId) override {}
  void OnVirtualContract(const char* virtualNo, const char* realNo) override;

  // QuoteHubSPI (quote-page notifications).
  void OnGridRows(const char* key, const korvane::TSortRow* rows, std::int32_t count) override;
  void OnGridCells(const char* key, const korvane::TGridCell* cells, std::int32_t count, bool redraw) override;
  void OnOptionCells(const char* key, const korvane::TGridCell* cells, std::int32_t count, bool redraw) override;
  void OnOptionPageInfo(const char* key, korvane::TOptionPageInfo info) override;
  void OnOptionRows(const char* key, const korvane::TOptionRow* rows, std::int32_t count) override;
  void OnKLine(const char* key, std::int32_t value, bool type, const korvane::CltHisQuoteData* bars,
               std::int32_t count) override;
  void OnKLineSnapshot(const char* key, korvane::TChartSnapshot snapshot) override;
  void OnDealStat(const char* key, const korvane::TDealStat& stat) override;
  void OnDealTicks(const char* key, const void* ticks28, std::int32_t count, bool a, std::uint8_t b,
                   std::int32_t c) override;
  void OnPageNotice(std::uint8_t code, const char* key, const char* text101) override;
  void OnChartPositions(const char* key, const void* groups, std::int32_t count) override;
  void OnChartMarks(const char* key, const void* marks21, std::int32_t count) override;
  void OnTimeLine(const char* key, std::int32_t type, const korvane::TTimeLinePoint* points,
                  std::int32_t count) override;
  void OnDealRows(const char* key, const void* levels40, std::int32_t count) override;
  void OnDealSummary(const char* key, korvane::TDealSummary summary) override;
  void OnReviewTrades(const char* key, const void* points26, std::int32_t count) override;
  void OnReviewOrders(const char* key, const void* orders54, std::int32_t count) override;
  void OnReviewState(const char* key, std::int32_t state) override;
  void OnReviewProfit(const char* key, double floatingProfit) override;

 protected:
  TServerManager& manager_;

 private:
  void SendQuoteState(char kind, std::uint8_t state);
  void SendLoginAnswer(const std::string& user, std::int32_t error);

  QuoteSession session_;
  HistoryBook history_;
};

}  // namespace servicehost
