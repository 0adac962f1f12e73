// QuoteHub: the server's models of the client's quote pages. ServiceHost
// calls QuoteHubAPI on its quote dispatcher thread; MarketFeed calls back on
// its own threads. MarketFeed calls back holding its own locks, so QuoteHub
// never holds a lock of its own while it calls MarketFeed's subscribe,
// unsubscribe or sort operations: it copies what the call needs under its
// lock, calls, and finds its page again afterwards.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

#include "GridPage.h"
#include "OptionPage.h"

namespace quotehub {

class QuoteHub final : public korvane::IVQuoteDataSpi,
                       public korvane::IVHisQuoteSpi,
                       public korvane::IVQuoteFuncSpi,
                       public korvane::QuoteHubAPI {
 public:
  // refreshThread false: no 500 ms thread; the owner calls RefreshPass.
  explicit QuoteHub(korvane::IVornApi* feed, Clock clock = SteadyMs, bool refreshThread = true);
  ~QuoteHub();

  // MarketFeed.
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  void OnSortRsp(std::int32_t requestId) override;

  // One pass of the refresh thread: every grid page with a fading cell is
  // recomputed, pushed and its highlights cleared.
  void RefreshPass();
  // The colour reference of the marks (0 previous value, 1 previous settlement).
  void SetColourReference(int reference) { colourRef_ = reference; }

  void SetSpi(korvane::QuoteHubSPI* spi) override;
  void CreatePage(char kind, const char* key) override;
  void FreePage(char kind, const char* key) override;
  void SetPageFields(const char* key, const std::uint8_t* fields, std::int32_t count) override;
  void SetPageContracts(const char* key, const korvane::TPageRow* rows, std::int32_t count) override;
  void ResetPages(std::int32_t) override;
  void SetOptionPage(const char* key, const void* rows225, std::int32_t count) override;
  void SetOptionPageContracts(const char* key, const char* underlying101, const char* series51) override;
  void SubscribeQuote(const char (*contracts)[101], std::int32_t count) override;
  void UnsubscribeQuote(const char (*contracts)[101], std::int32_t count) override;
  void RefreshPage(const char* key, korvane::TGridCell* out, std::int32_t rows, std::int32_t columns) override;
  bool SubscribeKLine(const char*, std::uint8_t, std::int32_t, std::int32_t, std::int32_t, const char*, bool,
                      std::int32_t, std::int32_t, bool) override {
    return false;
  }
  bool UnsubscribeKLine(const char*, const char*) override { return false; }
  void SortPage(const char* key, const char (*contracts)[101], std::int32_t count, char field) override;
  std::int32_t GetKLineBars(const char*, std::int32_t, korvane::CltHisQuoteData*, std::int32_t) override { return 0; }
  bool SubscribeTimeLine(const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*) override {
    return false;
  }
  bool UnsubscribeTimeLine(const char*, const char*) override { return false; }
  bool SubscribeDealTicks(const char*, std::int32_t, std::int32_t, std::int32_t, const char*) override { return false; }
  bool UnsubscribeDealTicks(const char*, const char*) override { return false; }
  bool AddKLineSeries(const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      const char*) override {
    return false;
  }
  bool RequestHisData(const char*, std::int32_t) override { return false; }
  bool SubscribeHisQuoteFrom(const char*, std::int32_t, std::int32_t) override { return false; }
  std::int32_t GetHisQuoteFrom(const char*, std::int64_t, std::int64_t) override { return -1; }
  bool GetDealStat(const char*, const char*) override { return false; }
  void StartPanelTicks(const char*) override {}
  bool GetPanelTicks(const char*) override { return false; }
  void StopPanelTicks(const char*) override {}
  bool SetDealStatMode(const char*) override { return false; }
  bool SetDealRowsMode(const char*) override { return false; }
  bool SetDealSummaryMode(const char*, bool) override { return false; }
  bool StartReview(const char*, const char*, bool) override { return false; }
  bool StopReview() override { return false; }
  bool PrepareReview(std::int32_t, std::int32_t) override { return false; }
  bool SetReviewParams(std::int32_t, char, double) override { return false; }
  bool StartReplay() override { return false; }
  bool PauseReview() override { return false; }
  char ReviewOrder(double, std::uint64_t, std::int32_t, char) override { return '0'; }
  std::int32_t GetReviewBarCount() override { return 0; }
  std::uint64_t ReviewJumpTo(std::int32_t, bool) override { return 0; }
  bool GetReviewStat(void* out144) override;

 private:
  GridPage* FindGrid(const std::string& key);  // under gridMutex_
  OptionPage* FindOption(const std::string& key);  // under gridMutex_
  // Pushes the page's cells (both halves of an option page) and, for an
  // option page, its strike rows; under gridMutex_.
  void PushCells(GridPage& page, bool redraw);
  void PushOptionRows(OptionPage& page);  // under gridMutex_
  void StartRefresh();
  void RefreshLoop();

  korvane::IVornApi* feed_;
  Clock clock_;
  std::atomic<korvane::QuoteHubSPI*> spi_{nullptr};
  std::atomic<int> colourRef_{0};

  // Grid pages in creation order, the sort ids by page key, the sort
  // requests under way and answers that came before their id.
  std::mutex gridMutex_;
  std::vector<std::unique_ptr<GridPage>> grids_;
  std::map<std::string, std::int32_t> sortIds_;
  int sortsUnderWay_ = 0;
  std::set<std::int32_t> earlyAnswers_;

  // Counted quote subscriptions.
  std::mutex subMutex_;
  std::map<std::string, int> quoteRefs_;

  // The refresh thread.
  std::mutex refreshMutex_;
  std::condition_variable refreshWake_;
  bool refreshStop_ = false;
  bool refreshThread_ = true;
  std::thread refresh_;
  std::vector<korvane::TGridCell> pushBuffer_;     // under gridMutex_
  std::vector<korvane::TGridCell> putBuffer_;      // under gridMutex_
  std::vector<korvane::TOptionRow> optionRows_;    // under gridMutex_
};

}  // namespace quotehub
