// The shared fake ReplayFeed: an in-process IReviewApi for the tests of
// modules that drive a review replay (QuoteHub). It holds scripted bars,
// trade points, orders and a statistic, answers SimOrder with a scripted
// result, records every call as a text line, and reports events to its
// subscribers either on the caller's thread (Fire) or from its own event
// thread (StartStorm: bar and profit events without pause until Stop).
// Stop joins that thread for at most StopJoinMs and records "stop timed out"
// when the thread is still inside a subscriber (a caller that holds a lock
// the subscriber takes stalls it there).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

namespace korvane::testing {

class FakeReplayFeed final : public IReviewApi {
 public:
  static constexpr int kStopJoinMs = 5000;
  ~FakeReplayFeed();

  // ---- IReviewApi ----
  std::int32_t RegisterSpi(IReviewSpi* spi) override;
  std::int32_t UnregisterSpi(IReviewSpi* spi) override;
  std::int32_t Start() override;
  std::int32_t Pause() override;
  std::int32_t Rewind() override;
  std::int32_t Stop() override;
  std::int32_t JumpTo(std::int32_t position) override;
  std::int32_t SetSpeed(std::int32_t ms) override;
  std::int32_t SetCommission(char type, double rate) override;
  std::int32_t SetMultiplier(double multiplier) override;
  std::int32_t SetParams(const char* block21) override;
  std::int32_t SimOrder(double price, std::uint64_t quantity, std::int32_t reference, std::int32_t bar,
                        std::uint32_t orderType) override;
  std::int32_t Prepare(const char* request118) override;
  std::int32_t GetBarCount() override;
  std::int32_t GetBars(std::int32_t from, void* out, std::int32_t count) override;
  std::int32_t GetTradeCount() override;
  std::int32_t GetTrades(std::int32_t from, void* out, std::int32_t count) override;
  std::int32_t GetOrderCount() override;
  std::int32_t GetOrders(void* out, std::int32_t count) override;
  std::int32_t GetStat(void* out144) override;

  // ---- script ----
  // Bars newest first, as ReplayFeed holds them (GetBars copies from an index).
  void SetBars(std::vector<CltHisQuoteData> newestFirst);
  void SetTrades(std::vector<TReviewTrade> trades);
  void SetOrders(std::vector<TReviewOrder> orders);
  void SetStat(const TReviewStat& stat);
  void SetOrderResult(std::int32_t result);  // SimOrder's answer (0 placed)
  void SetStartResult(std::int32_t result);  // Start's answer (1 at first)

  // Events on the calling thread, to every subscriber.
  void Fire(std::int32_t type, const void* data);
  // Bar (2) and profit (4) events from the fake's own thread, one after
  // another, until Stop; bars numbered 0, 1, 2, ... The count so far:
  void StartStorm();
  std::uint64_t StormEvents() const { return stormEvents_; }
  // True when a Stop found the event thread still running after its bound.
  bool StopTimedOut() const { return stopTimedOut_; }

  // ---- what was asked ----
  std::vector<std::string> Calls();                       // every call, in order
  std::vector<std::string> Calls(const std::string& name);  // those starting with name
  TReviewRequest LastRequest();
  TReviewParams LastParams();

 private:
  void Record(const std::string& line);
  void Emit(std::int32_t type, const void* data);

  std::mutex mutex_;
  std::vector<std::string> calls_;
  std::set<IReviewSpi*> spis_;
  std::vector<CltHisQuoteData> bars_;
  std::vector<TReviewTrade> trades_;
  std::vector<TReviewOrder> orders_;
  TReviewStat stat_{};
  TReviewRequest request_{};
  TReviewParams params_{};
  std::int32_t orderResult_ = 0;
  std::int32_t startResult_ = 1;

  std::mutex stormMutex_;
  std::condition_variable stormEnded_;
  bool stormRunning_ = false;
  std::atomic<bool> stormStop_{false};
  std::atomic<std::uint64_t> stormEvents_{0};
  std::atomic<bool> stopTimedOut_{false};
  std::thread storm_;
};

}  // namespace korvane::testing
