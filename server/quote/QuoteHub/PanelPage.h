// A panel page: the ticks and deal-tick statistics of one contract for the
// client's quote panel. The hub reads MarketFeed's ticks with no lock of
// its own held and hands them to the page, which keeps them (oldest first)
// and classifies, ladders and sums them under its own lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/QuoteHubApi.h>
#include <korvane/VornApi.h>

#include "DealTicks.h"

namespace quotehub {

inline constexpr std::int32_t kPanelTicks = 200;
inline constexpr std::int32_t kPanelDayTicks = 100000;
inline constexpr std::int32_t kPanelPushTicks = 50;

// The quote settings the pages follow.
struct QuoteSettings {
  int colourRef = 0;         // 0 the previous value, 1 the previous settlement
  double thresholdRate = 5;  // big orders from this multiple of the average tick volume
};

class PanelPage {
 public:
  PanelPage(const char* key, korvane::QuoteHubSPI* spi, std::uint64_t serial);
  PanelPage(const PanelPage&) = delete;
  PanelPage& operator=(const PanelPage&) = delete;

  const char* Key() const { return key_; }
  std::uint64_t Serial() const { return serial_; }
  std::mutex& Lock() { return mutex_; }

  // Fields the hub sets and reads under its panel lock.
  std::string contract;
  bool ticksRunning = false;  // full lists pushed too
  bool ticksLoaded = false;   // a whole day of ticks is read
  int mode = 0;               // 0 deal statistics, 1 ladder, 2 summary
  bool bigOnly = false;
  bool replay = false;
  std::uint32_t tradingDay = 0;

  // Under the page lock.
  // Ticks read afresh (newest first): an empty list takes them all, else the
  // newest is dropped when older than the page's newest (stamp, then tick
  // number), replaces it when as old, and is appended when newer.
  void MergeTicks(const korvane::CltHisQuoteData* newestFirst, std::int32_t count);
  const std::vector<korvane::CltHisQuoteData>& Ticks() const { return ticks_; }
  // A new trading day (or a new contract) clears the ladder and the sums.
  void NewDay(std::uint32_t day);
  void Reset();  // the ladder
  void ResetContract();

  // The pushes of the three modes (quote reads only: under any lock).
  void Refresh(korvane::IVornApi* feed, const QuoteSettings& settings);
  void ListTicks(korvane::IVornApi* feed, const QuoteSettings& settings, bool newestOnly);
  void Summarise(korvane::IVornApi* feed, const QuoteSettings& settings, bool newestOnly);
  // The deal statistics of the contract; false when nothing changed since
  // the last one built.
  bool BuildStat(korvane::IVornApi* feed, const QuoteSettings& settings, korvane::TDealStat* out);
  void PushStat(korvane::IVornApi* feed, const QuoteSettings& settings, bool always);

 private:
  ClassifyContext Context(korvane::IVornApi* feed, const QuoteSettings& settings) const;
  double SummaryThreshold(const QuoteSettings& settings) const;
  double TickSize(korvane::IVornApi* feed) const;

  char key_[21] = {};
  korvane::QuoteHubSPI* spi_;
  std::uint64_t serial_;
  std::mutex mutex_;
  std::vector<korvane::CltHisQuoteData> ticks_;  // oldest first
  std::vector<korvane::TPriceLevel> ladder_;
  DealSums sums_;
  std::uint8_t askMark_ = '2', bidMark_ = '2';
  double lastAsk_ = 0, lastBid_ = 0;
  std::vector<std::uint8_t> lastStat_;
};

// ASCII text into a 21-character UTF-16 panel text (cut at 20); out42 may
// be unaligned (the records are packed).
void PanelText(void* out42, const char* text);

}  // namespace quotehub
