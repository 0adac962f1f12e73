// Review replay: the chart and panel pages ReplayFeed replays into, its
// orders, trades and statistics.
#include "QuoteHub.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "DateMath.h"
#include "QuoteHubPages.h"

namespace quotehub {

// Runs a review replay on one chart page and, when ticks are replayed, one panel page, and passes
// its state, orders, trades and profit on to spi_. StartReview names the pages, PrepareReview
// sends the request and clears them, StartReplay runs it, and OnReviewEvent merges what arrives.
// reviewMutex_ guards the page keys and flags and may be taken inside chartMutex_, never the other
// way round. lastReplayedBar_ counts the bars replayed so far and ties events, jumps, orders and
// chart reloads together.
void QuoteHub::SetReviewApi(korvane::IReviewApi* review) {
  if (korvane::IReviewApi* old = review_.exchange(review)) old->UnregisterSpi(this);
  if (review != nullptr) review->RegisterSpi(this);
}

// Returns a copy, so the caller keeps no hold on reviewMutex_. Some callers already hold
// chartMutex_, so nothing may take that one under reviewMutex_.
std::string QuoteHub::ReplayChartKey() {
  std::lock_guard<std::mutex> lock(reviewMutex_);
  return replayChart_;
}

bool QuoteHub::StartReview(const char* chartKey, const char* panelKey, bool tickReplay) {
  const std::string chart = KeyText(chartKey), panel = KeyText(panelKey);
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    replayChart_ = chart;
    replayPanel_ = panel;
    tickReplay_ = tickReplay;
  }
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) {
      page->replay = true;
      contract = page->Request().contract;
    }
  }
  // With bars replayed the panel is left on live quotes; only a tick replay has ticks to give it.
  if (tickReplay) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(panel)) page->replay = true;
  }
  // No chart page, or one without a contract, leaves nothing to unsubscribe, and the review still
  // counts as started.
  if (contract.empty()) return true;
  UnsubscribeKLine(contract.c_str(), chart.c_str());  // off live data
  std::lock_guard<std::mutex> lock(chartMutex_);
  // The page is looked up again because chartMutex_ was released for UnsubscribeKLine.
  if (ChartPage* page = FindChart(chart)) {
    std::lock_guard<std::mutex> pageLock(page->Lock());
    page->Push(false);
  }
  return true;
}

bool QuoteHub::StopReview() {
  std::string chart, panel;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    // Swapping with empty strings takes the keys and clears them in one step, so events that come
    // later find no page to write to.
    chart.swap(replayChart_);
    panel.swap(replayPanel_);
  }
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) page->replay = false;
  }
  {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(panel)) page->replay = false;
  }
  // The replay thread's events take our locks: Stop, which waits for that
  // thread, is called with none of them held.
  if (korvane::IReviewApi* review = review_) review->Stop();
  return true;
}

void QuoteHub::ResetReplayPages() {
  std::string chart, panel;
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    chart = replayChart_;
    panel = replayPanel_;
    tick = tickReplay_;
  }
  bool cleared = false;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->ClearBars();
      page->SetSnapshot(korvane::TChartSnapshot{});
      cleared = true;
    }
  }
  // feed_ is called between two locked blocks, not inside one, so the page has to be found a
  // second time for the push.
  if (cleared) feed_->ClearReplay();
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(chart)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      page->Push(false);
    }
  }
  // Zero means that nothing has been replayed; ReloadReplayChart then shows an empty chart.
  lastReplayedBar_ = 0;
  if (tick) {
    std::lock_guard<std::mutex> lock(panelMutex_);
    if (PanelPage* page = FindPanel(panel)) {
      std::lock_guard<std::mutex> pageLock(page->Lock());
      // The day is carried over ResetContract, so the panel stays on the day it was showing.
      const std::uint32_t day = page->tradingDay;
      page->ResetContract();
      page->tradingDay = day;
    }
  }
}

void QuoteHub::ReloadReplayChart() {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return;
  const std::string chart = ReplayChartKey();
  const std::int32_t count = std::clamp(review->GetBarCount(), 0, 1 << 20);
  std::vector<korvane::CltHisQuoteData> bars(static_cast<std::size_t>(count));
  // The replay's list is newest first; the page shows the bars replayed so far.
  const std::int32_t done = std::clamp<std::int32_t>(lastReplayedBar_, 0, count);
  // Index 0 is the newest bar, so the replayed ones stand at the end of the list. With 500 bars
  // and 120 replayed, the read starts at 380 and takes 120, up to index 499.
  const std::int32_t n = done == 0 ? 0 : std::clamp(review->GetBars(count - done, bars.data(), done), 0, done);
  feed_->ClearReplay();
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(chart);
  if (page == nullptr) return;
  std::lock_guard<std::mutex> pageLock(page->Lock());
  page->ClearBars();
  page->Merge(bars.data(), n);
  page->Push(false);
}

void QuoteHub::PushReviewTrades(std::int32_t from) {
  korvane::IReviewApi* review = review_;
  korvane::QuoteHubSPI* spi = spi_;
  if (review == nullptr || spi == nullptr) return;
  std::vector<korvane::TReviewTrade> trades(7200);
  // At most 7200 trades go out in one call. When there are none the client still gets a call, with
  // count 0.
  const std::int32_t n = std::clamp(review->GetTrades(from, trades.data(), 7200), 0, 7200);
  spi->OnReviewTrades(ReplayChartKey().c_str(), trades.data(), n);
}

// Needs the chart page that StartReview named, since contract, kind and slice come from its
// request; without it nothing is prepared.
bool QuoteHub::PrepareReview(std::int32_t date, std::int32_t) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  const std::string chart = ReplayChartKey();
  ChartRequest request;
  if (!CopyChartRequest(chart, &request)) return false;
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    tick = tickReplay_;
  }
  korvane::TReviewRequest out{};
  // At most 100 bytes are copied into the zeroed request, and a longer contract is cut there.
  std::memcpy(out.Contract, request.contract.data(), std::min<std::size_t>(request.contract.size(), 100));
  // A tick replay asks for ticks whatever the chart shows; OnReviewEvent turns them into the
  // chart's own kind and slice.
  out.Kind = tick ? 'T' : request.kind;
  out.Slice = tick ? 0 : request.slice;
  std::uint64_t start = 0, end = 0;
  // A negative date is treated as 0, since the day is unsigned from here on.
  const std::uint32_t day = date > 0 ? static_cast<std::uint32_t>(date) : 0;
  if (!SessionWindow(request.contract, day, &start, &end)) start = std::uint64_t{day} * kDateScale;
  out.Start = start;
  review->Prepare(reinterpret_cast<const char*>(&out));
  ResetReplayPages();
  return true;
}

bool QuoteHub::SetReviewParams(std::int32_t speed, char commissionType, double commissionRate) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  std::string contract;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    ChartPage* page = FindChart(ReplayChartKey());
    if (page == nullptr) return false;
    contract = page->Request().contract;
  }
  korvane::TReviewParams params{};
  params.CommissionType = static_cast<std::uint8_t>(commissionType);
  params.CommissionRate = commissionRate;
  // Stays at 1.0 when the contract is not found, has no commodity or has a contract size that is
  // not positive.
  params.Multiplier = 1.0;
  const korvane::TContract* found = nullptr;
  if (feed_->GetContracts("", contract.c_str(), &found, 1, false) >= 1 && found != nullptr &&
      found->Commodity != nullptr && found->Commodity->Core.ContractSize > 0)
    params.Multiplier = found->Commodity->Core.ContractSize;
  params.StepMs = speed;
  return review->SetParams(reinterpret_cast<const char*>(&params)) != 0;
}

bool QuoteHub::StartReplay() {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  bool finished = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    // The flag is read and cleared in one locked step, so one finished replay causes one reset.
    // ReviewJumpTo clears it too, so a start after a jump keeps the bars shown by the jump.
    finished = replayFinished_;
    replayFinished_ = false;
  }
  if (finished) ResetReplayPages();
  return review->Start() != 0;
}

bool QuoteHub::PauseReview() {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return false;
  review->Pause();
  return true;
}

char QuoteHub::ReviewOrder(double price, std::uint64_t quantity, std::int32_t bar, char orderType) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return '0';
  // The characters 1 to 3 become the same numbers, and anything else becomes 0.
  const std::uint32_t type = orderType == '1' ? 1 : orderType == '2' ? 2 : orderType == '3' ? 3 : 0;
  // lastReplayedBar_ is a count, so one less is the index of the bar replayed last: after bar 41
  // it stands at 42 and 41 is passed.
  const std::int32_t result = review->SimOrder(price, quantity, bar, lastReplayedBar_ - 1, type);
  // Results 1 to 3 go back as digits and change nothing else. Any other result returns 0 after
  // moving the chart and pushing the trades.
  if (result >= 1 && result <= 3) return static_cast<char>('0' + result);
  const std::int32_t count = review->GetBarCount();
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    // The offset counts back from the newest bar: with 500 bars, bar 480 gives 20. A bar beyond
    // the count would make it negative, so the offset is then left alone.
    if (ChartPage* page = FindChart(ReplayChartKey()); page != nullptr && count >= bar)
      page->MutableRequest().offset = count - bar;
  }
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    tick = tickReplay_;
  }
  PushReviewTrades(tick ? lastReplayedBar_.load() : bar);
  return '0';
}

std::int32_t QuoteHub::GetReviewBarCount() {
  korvane::IReviewApi* review = review_;
  return review == nullptr ? 0 : review->GetBarCount();
}

// With query set it only returns the time stamp of the bar at that position and moves nothing.
// Otherwise it jumps there, sends chart, orders and trades again, and returns 0.
std::uint64_t QuoteHub::ReviewJumpTo(std::int32_t position, bool query) {
  korvane::IReviewApi* review = review_;
  if (review == nullptr) return 0;
  const std::int32_t count = review->GetBarCount();
  if (query) {
    if (count <= 0) return 0;
    // Positions count from the oldest bar, the list from the newest. Of 500 bars, position 480 is
    // index 20, 0 or less is the oldest at 499, and 500 or more is the newest at 0.
    const std::int32_t index = position <= 0 ? count - 1 : position >= count ? 0 : count - position;
    korvane::CltHisQuoteData bar{};
    return review->GetBars(index, &bar, 1) == 1 ? bar.DateTimeStamp : 0;
  }
  const std::int32_t offset = count - position;
  {
    std::lock_guard<std::mutex> lock(chartMutex_);
    if (ChartPage* page = FindChart(ReplayChartKey())) page->MutableRequest().offset = offset;
  }
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    replayFinished_ = false;
  }
  review->JumpTo(offset);
  // Has to be set before ReloadReplayChart, which uses it to decide how many bars to show.
  lastReplayedBar_ = std::clamp(position, 0, std::max(count, 0));
  ReloadReplayChart();
  const std::int32_t orders = std::clamp(review->GetOrderCount(), 0, 1 << 16);
  std::vector<korvane::TReviewOrder> records(static_cast<std::size_t>(orders));
  const std::int32_t n = std::clamp(review->GetOrders(records.data(), orders), 0, orders);
  if (korvane::QuoteHubSPI* spi = spi_) {
    const std::string key = ReplayChartKey();
    // A call with count 0 goes first, then the full list, so the client can tell a complete resend
    // from the single orders of event 3.
    spi->OnReviewOrders(key.c_str(), records.data(), 0);
    spi->OnReviewOrders(key.c_str(), records.data(), n);
  }
  PushReviewTrades(position);
  return 0;
}

// Without a review the statistics are all zero and the result is still true. A buffer passed in
// must have room for kReviewStatSize bytes.
bool QuoteHub::GetReviewStat(void* out144) {
  std::uint8_t stat[korvane::kReviewStatSize] = {};
  if (korvane::IReviewApi* review = review_) review->GetStat(stat);
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    std::memcpy(reviewStat_, stat, sizeof stat);
  }
  if (out144 != nullptr) std::memcpy(out144, stat, sizeof stat);
  return true;
}

void QuoteHub::OnReviewEvent(std::int32_t type, const void* data) {
  korvane::QuoteHubSPI* spi = spi_;
  std::string chart, panel;
  bool tick = false;
  {
    std::lock_guard<std::mutex> lock(reviewMutex_);
    chart = replayChart_;
    panel = replayPanel_;
    tick = tickReplay_;
    // Event 1 only sets this flag, for StartReplay to find; the switch has no case for it.
    if (type == 1) replayFinished_ = true;
  }
  try {
    switch (type) {
      case 0:
        if (spi != nullptr) spi->OnReviewState(chart.c_str(), 0);
        break;
      case 2: {
        if (data == nullptr) break;
        korvane::CltHisQuoteData bar;
        std::memcpy(&bar, data, sizeof bar);
        ChartRequest request;  // empty when the page has gone
        CopyChartRequest(chart, &request);
        // The event's own bar is shown unless the conversion below yields exactly one bar.
        korvane::CltHisQuoteData shown = bar;
        if (tick && !request.contract.empty()) {
          // MarketFeed turns the tick into the page's bar; no lock of ours is held.
          feed_->FeedReplayData(request.contract.c_str(), &bar, request.kind, request.slice, 0, 1);
          korvane::CltHisQuoteData converted{};
          if (feed_->GetReplayData(request.contract.c_str(), request.kind, request.slice, 0, &converted, 1) == 1)
            shown = converted;
        }
        {
          std::lock_guard<std::mutex> lock(chartMutex_);
          if (ChartPage* page = FindChart(chart)) {
            std::lock_guard<std::mutex> pageLock(page->Lock());
            page->Merge(&shown, 1);
            page->Push(true);
          }
        }
        // Index counts from 0, so the bar with index 0 makes this 1. In a tick replay it counts
        // ticks, not the chart's converted bars.
        lastReplayedBar_ = static_cast<std::int32_t>(bar.Index) + 1;
        if (spi != nullptr) spi->OnReviewState(chart.c_str(), lastReplayedBar_);
        if (tick) {
          std::lock_guard<std::mutex> lock(panelMutex_);
          if (PanelPage* page = FindPanel(panel)) {
            std::lock_guard<std::mutex> pageLock(page->Lock());
            // The panel gets the tick as it came, while the chart got the bar made from it.
            page->MergeTicks(&bar, 1);
            RecomputePanel(*page, true);
          }
        }
        break;
      }
      case 3:
        if (spi != nullptr && data != nullptr) spi->OnReviewOrders(chart.c_str(), data, 1);
        break;
      case 4:
        if (spi != nullptr && data != nullptr) {
          double profit;
          // The value is copied out of untyped memory, so data need not be aligned for a double.
          std::memcpy(&profit, data, sizeof profit);
          spi->OnReviewProfit(chart.c_str(), profit);
        }
        break;
      case 5:
        if (spi != nullptr) spi->OnReviewState(chart.c_str(), -1);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    LogError("OnReviewEvent", e.what());
  }
}

}  // namespace quotehub
