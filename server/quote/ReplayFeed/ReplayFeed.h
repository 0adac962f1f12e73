// ReplayFeed: review training's replay of one contract's history bar by bar,
// with a simulated account. QuoteHub drives it through IReviewApi and hears
// every step through IReviewSpi; the history comes from MarketFeed.
//
// Locks, outermost first: the replay lock (state, parameters, position,
// bars, request, pending history requests, the thread), the trade lock
// (trade points and orders), the account's own lock. None of them is held
// while calling MarketFeed's history operations or a subscriber: what a call
// needs is copied under the lock, and its answer is installed only when no
// newer Prepare or Stop came meanwhile (the generation count).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/Thread.h>
#include <korvane/VornApi.h>

#include "SimAccount.h"

namespace replayfeed {

// The log lines ReplayFeed writes (its "ReplayFeed" language section, or
// these built-in texts).
struct ReplayTexts {
  std::u16string prepareFailed = u"数据准备失败";        // section text 1
  std::u16string threadFailed = u"复盘线程创建失败";     // 2
  std::u16string stopTimedOut = u"复盘线程未在2秒内结束";  // 3
};

// States of the replay.
inline constexpr char kReady = '0', kRunning = '1', kPaused = '2', kFinished = '3', kStopped = '4';

class ReplayFeed final : public korvane::IReviewApi, public korvane::IVHisQuoteSpi {
 public:
  using LogSink = std::function<void(const std::u16string&)>;
  static constexpr std::uint32_t kStopJoinMs = 2000;
  static constexpr std::int32_t kLoadBatch = 1000;

  ReplayFeed(korvane::IVornApi* feed, LogSink log, ReplayTexts texts = {}, std::uint32_t stopJoinMs = kStopJoinMs);
  ~ReplayFeed();  // EndThreads
  ReplayFeed(const ReplayFeed&) = delete;
  ReplayFeed& operator=(const ReplayFeed&) = delete;

  // Ends the replay threads, waiting for them without limit (the plug-in's
  // unload: no thread may run its code afterwards). MarketFeed is not called.
  void EndThreads();
  void SetFeed(korvane::IVornApi* feed);
  void SetTexts(ReplayTexts texts);
  void SetLog(LogSink log);

  // IReviewApi
  std::int32_t RegisterSpi(korvane::IReviewSpi* spi) override;
  std::int32_t UnregisterSpi(korvane::IReviewSpi* spi) override;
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

  // IVHisQuoteSpi
  void OnHisQuote(const char* key, char kind, std::int32_t requestId) override;

  // For tests and the plug-in's log lines.
  char State() const;
  std::int32_t Position() const;
  korvane::TReviewParams Params() const;
  // True while a replay thread that did not end within its stop bound is kept.
  bool HasLingeringThread() const;

 private:
  struct RunState;  // the events of one replay thread, and its body
  struct Order {
    korvane::TReviewOrder record;
    std::uint64_t quantity;
  };

  void RunReplay(RunState& run);
  // Loads the bars of the request of generation `generation` from MarketFeed
  // (no lock held) and installs them unless a newer Prepare or Stop came.
  void LoadBars(std::uint64_t generation);
  void RewindLocked();
  void ClearTradesLocked();
  void Emit(std::int32_t type, const void* data);
  void Log(const std::u16string& text);
  korvane::IVornApi* Feed() const { return feed_.load(); }

  std::atomic<korvane::IVornApi*> feed_;
  std::uint32_t stopJoinMs_;

  mutable std::mutex textMutex_;
  ReplayTexts texts_;
  LogSink log_;

  // Replay lock.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  char state_ = kReady;
  korvane::TReviewParams params_{};
  korvane::TReviewRequest request_{};
  std::string historyKey_;
  std::vector<korvane::CltHisQuoteData> bars_;  // newest first
  std::int32_t position_ = -1;
  double floating_ = 0;
  std::uint64_t generation_ = 0;
  // History requests of the current generation: recorded ids, and, while a
  // Prepare waits for MarketFeed's answer, the ids that answered before it.
  std::set<std::int32_t> pendingIds_;
  bool provisional_ = false;
  std::set<std::int32_t> earlyIds_;
  std::shared_ptr<RunState> run_;
  std::unique_ptr<TThread> thread_;
  std::shared_ptr<RunState> lingeringRun_;
  std::unique_ptr<TThread> lingering_;

  // Trade lock.
  mutable std::mutex tradeMutex_;
  std::map<std::int32_t, korvane::TReviewTrade> trades_;
  std::vector<Order> orders_;
  std::vector<Fill> orderFills_;  // the fill each order applied, to rebuild the account

  SimAccount account_;

  // Subscribers; deliveries run on a copy, outside every lock of ours, so a
  // subscriber lives as long as ReplayFeed may still deliver to it.
  mutable std::mutex spiMutex_;
  std::set<korvane::IReviewSpi*> spis_;
};

}  // namespace replayfeed
