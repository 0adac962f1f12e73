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
#include <korvane/SharedServicesApi.h>
#include <korvane/VornApi.h>

#include "ChartPage.h"
#include "GridPage.h"
#include "OptionPage.h"
#include "PanelPage.h"

namespace quotehub {

class QuoteHub final : public korvane::IVQuoteDataSpi,
                       public korvane::IVHisQuoteSpi,
                       public korvane::IVQuoteFuncSpi,
                       public korvane::QuoteHubAPI,
                       public korvane::IReviewSpi,
                       public korvane::ICommonInteractStrategy {
 public:
  // refreshThread false: no 500 ms thread; the owner calls RefreshPass.
  // settings: the SettingsStore's ISettingsStore, or null (defaults).
  explicit QuoteHub(korvane::IVornApi* feed, Clock clock = SteadyMs, bool refreshThread = true,
                    void* settings = nullptr);
  ~QuoteHub();

  // MarketFeed.
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  void OnSortRsp(std::int32_t requestId) override;
  void OnHisQuote(const char* key, char kind, std::int32_t requestId) override;
  void OnHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                      std::int32_t count) override;
  void OnTimeLine(const char* key, std::int32_t all, std::int32_t requestId) override;
  void OnSpreadQuote(const void* spread, const korvane::TQuoteChange* change) override;

  // One pass of the refresh thread: every grid page with a fading cell is
  // recomputed, pushed and its highlights cleared.
  void RefreshPass();
  // The colour reference of the marks (0 previous value, 1 previous settlement).
  void SetColourReference(int reference) { colourRef_ = reference; }
  void SetThresholdRate(double rate) { thresholdRate_ = rate; }
  // ReplayFeed, when present: QuoteHub registers its IReviewSpi with it.
  void SetReviewApi(korvane::IReviewApi* review);
  void OnReviewEvent(std::int32_t type, const void* data) override;
  // SharedServices, when present: QuoteHub registers its
  // ICommonInteractStrategy with it (category 1) and reads the trade marks
  // and positions its charts show.
  void SetSharedServices(korvane::ISharedServices* services);
  // Trade data shown on charts changed (SharedServices' threads): positions
  // of a contract key at byte 21 (1 and 3), marks of a contract reference
  // (6), marks and positions of a record with its state at byte 212 (10);
  // null: every chart page.
  void OnInteract1(const void* record) override;
  void OnInteract3(const void* record) override;
  void OnInteract6(const void* reference) override;
  void OnInteract10(const void* record) override;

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
  bool SubscribeKLine(const char* contract, std::uint8_t kind, std::int32_t slice, std::int32_t count,
                      std::int32_t offset, const char* key, bool tickRange, std::int32_t value1, std::int32_t value2,
                      bool flag) override;
  bool UnsubscribeKLine(const char* contract, const char* key) override;
  void SortPage(const char* key, const char (*contracts)[101], std::int32_t count, char field) override;
  // The number of bars copied (ServiceHost sends that many).
  std::int32_t GetKLineBars(const char* key, std::int32_t, korvane::CltHisQuoteData* out, std::int32_t count) override;
  bool SubscribeTimeLine(const char* contract, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                         const char* key) override;
  bool UnsubscribeTimeLine(const char* contract, const char* key) override;
  bool SubscribeDealTicks(const char* contract, std::int32_t tradingDate, std::int32_t, std::int32_t count,
                          const char* key) override;
  bool UnsubscribeDealTicks(const char* contract, const char* key) override;
  // Adds the contract as a derived series of the page: the first value is
  // the series id, the other four the low and high halves of its first and
  // last date-times (the page's range replaces them once it holds bars).
  bool AddKLineSeries(const char* contract, std::int32_t id, std::int32_t firstLow, std::int32_t firstHigh,
                      std::int32_t lastLow, std::int32_t lastHigh, const char* key) override;
  bool RequestHisData(const char* text, std::int32_t value) override;
  bool SubscribeHisQuoteFrom(const char* key, std::int32_t startLow, std::int32_t startHigh) override;
  std::int32_t GetHisQuoteFrom(const char* key, std::int64_t start, std::int64_t bound) override;
  bool GetDealStat(const char* key, const char* contract) override;
  void StartPanelTicks(const char* key) override;
  bool GetPanelTicks(const char* key) override;
  void StopPanelTicks(const char* key) override;
  bool SetDealStatMode(const char* key) override;
  bool SetDealRowsMode(const char* key) override;
  bool SetDealSummaryMode(const char* key, bool flag) override;
  bool StartReview(const char* chartKey, const char* panelKey, bool tickReplay) override;
  bool StopReview() override;
  bool PrepareReview(std::int32_t date, std::int32_t) override;
  bool SetReviewParams(std::int32_t speed, char commissionType, double commissionRate) override;
  bool StartReplay() override;
  bool PauseReview() override;
  char ReviewOrder(double price, std::uint64_t quantity, std::int32_t bar, char orderType) override;
  std::int32_t GetReviewBarCount() override;
  std::uint64_t ReviewJumpTo(std::int32_t position, bool query) override;
  bool GetReviewStat(void* out144) override;

 private:
  GridPage* FindGrid(const std::string& key);  // under gridMutex_
  void QuotePass(const korvane::TContract* contract, const korvane::TQuoteChange* change);  // under gridMutex_
  OptionPage* FindOption(const std::string& key);  // under gridMutex_
  // Pushes the page's cells (both halves of an option page) and, for an
  // option page, its strike rows; under gridMutex_.
  void PushCells(GridPage& page, bool redraw);
  void PushOptionRows(OptionPage& page);  // under gridMutex_
  void StartRefresh();
  QuoteSettings Settings();
  // Panel pages, found by key or serial under panelMutex_. LoadPanel reads
  // the ticks with no lock of ours held, then merges them into the page
  // found again; Recompute pushes what the page's mode shows.
  PanelPage* FindPanel(const std::string& key);
  PanelPage* FindPanel(std::uint64_t serial);
  void LoadPanel(std::uint64_t serial);
  void RecomputePanel(PanelPage& page, bool newestOnly);  // under panelMutex_ and the page lock
  void PanelPass(const std::string& contract);
  bool SetPanelMode(const char* key, int mode, bool flag);
  // The first and last session times of a trading date (date-times), from
  // the commodity's time buckets or the contract's sessions; false without.
  bool SessionWindow(const std::string& contract, std::uint32_t date, std::uint64_t* start, std::uint64_t* end);
  void LoadTimeLine(std::uint64_t serial);
  // Review replay: the attached pages emptied (and MarketFeed's replay store
  // cleared) or reloaded from ReplayFeed, and the replay's trade points
  // pushed; all called with no lock of ours held.
  void ResetReplayPages();
  void ReloadReplayChart();
  void PushReviewTrades(std::int32_t from);
  std::string ReplayChartKey();
  bool ReleasePair(std::multimap<std::string, std::string>& pairs, const std::string& contract,
                   const std::string& key, bool* last);
  // Chart pages: found by key or serial under chartMutex_. LoadChart reads
  // the page's bars and snapshot with no lock of ours held, then finds the
  // page again (one freed meanwhile is skipped), replaces its bars and
  // pushes them.
  ChartPage* FindChart(const std::string& key);
  ChartPage* FindChart(std::uint64_t serial);
  // A copy of the request of the chart page with the serial or key, taken
  // under chartMutex_; false when there is no such page.
  template <class Id>
  bool CopyChartRequest(const Id& id, ChartRequest* out);
  void LoadChart(std::uint64_t serial);
  // One read and store of LoadChart: false when another store reached the
  // page after the read began (unless lastAttempt: stored all the same).
  bool LoadChartOnce(std::uint64_t serial, bool lastAttempt);
  // The page's request and its store count (ChartPage::Stores), under
  // chartMutex_ and the page lock; false without the page.
  bool CopyChartState(std::uint64_t serial, ChartRequest* request, std::uint64_t* stores);
  void NewestBar(std::uint64_t serial);
  // A quote of a chart contract: the pages of the contract that were loaded
  // before MarketFeed had a quote of it load again (their snapshot: the last
  // price, the trading day a day series ends with).
  void ChartPass(const std::string& contract);
  // The counted quote subscription each K-line pair holds for its contract.
  void FollowChartQuote(const std::string& contract, bool follow);
  // Day mode: the page's minute bars assembled over its trading days, each
  // minute of the commodity's template present (DaySeries.h). No lock of
  // ours held. As LoadChartOnce.
  bool LoadDayChart(std::uint64_t serial, const ChartRequest& request, std::uint64_t stores, bool lastAttempt);
  std::vector<korvane::TTimeSlot> DayMinutes(const std::string& contract, std::uint32_t day);
  DaySeries AssembleFor(const std::string& contract, const std::vector<std::uint32_t>& days,
                        const korvane::CltHisQuoteData* newestFirst, std::int32_t count);
  // A tick range's bars over its window (newest first); no lock of ours held.
  std::int32_t ReadRange(const ChartRequest& request, korvane::CltHisQuoteData* out, std::int32_t max);
  // Derived series: subscribed with MarketFeed over their range (held ones
  // loaded at once; false when one is refused with 3), and loaded: read,
  // aligned with the page's bars and pushed. No lock of ours held.
  bool RefreshSeries(std::uint64_t serial);
  void LoadSeries(std::uint64_t serial, std::int32_t id);
  // Adds the pair unless present; false when it was there already.
  static bool AddPair(std::multimap<std::string, std::string>& pairs, const std::string& contract,
                      const std::string& key);
  void RefreshLoop();
  // Trade marks and position lines of a chart page, read from SharedServices
  // with no lock of ours held and pushed through the page's callback.
  void PushMarks(std::uint64_t serial);
  void PushPositions(std::uint64_t serial);
  // Whether MarketFeed has a detail record of kind 'N' for the contract.
  bool HasDetail(const std::string& contract);
  // The contract's real contract text when it is a virtual one.
  std::string RealContract(const std::string& contract);
  // The chart pages (serial, contract) that show a contract; all with an empty text.
  std::vector<std::pair<std::uint64_t, std::string>> ChartContracts();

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

  // Chart pages in creation order.
  std::mutex chartMutex_;
  std::vector<std::unique_ptr<ChartPage>> charts_;
  std::atomic<std::uint64_t> nextSerial_{1};  // chart and panel pages
  // Contract -> page key pairs of the K-line, time-line and tick-range
  // subscriptions; a contract stays subscribed at MarketFeed while a pair
  // names it.
  std::mutex chartSubMutex_;
  std::multimap<std::string, std::string> klinePairs_, timePairs_, tickPairs_;

  // Panel pages in creation order.
  std::mutex panelMutex_;
  std::vector<std::unique_ptr<PanelPage>> panels_;
  void* settings_ = nullptr;
  std::atomic<double> thresholdRate_{5};

  std::atomic<korvane::ISharedServices*> shared_{nullptr};
  std::atomic<bool> showPosLine_{false};  // positions pushed after each new bar

  // Review replay state.
  std::atomic<korvane::IReviewApi*> review_{nullptr};
  std::mutex reviewMutex_;
  std::string replayChart_, replayPanel_;
  bool tickReplay_ = false;
  bool replayFinished_ = false;
  std::atomic<std::int32_t> lastReplayedBar_{0};
  std::uint8_t reviewStat_[korvane::kReviewStatSize] = {};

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
