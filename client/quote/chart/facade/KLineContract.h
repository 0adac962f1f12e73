// The chart's data holder: its link to ClientLink. It owns one quote page
// ('K', a key of its own), keeps the contract and period the chart shows and
// sends the subscriptions for them; ClientLink's reader thread hands it the
// bars, the snapshot, minute points, review trades and the trade-line
// records of that page, which it keeps under its lock and announces to the
// chart (message 2033 or 2046 through the relay, or a redraw request). The
// chart pulls the data when it paints (FeedChart).
//
// The reader thread reads no chart field: what it needs of the chart (kind,
// quant, review and past-day flags, the bar count for the zoom level) is a
// copy the chart sets on the UI thread. The chart and the holder unlink under
// the holder's lock, so a callback after the chart is gone touches nothing.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "TradeLines.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/VornApi.h"

namespace korvane {
struct TContractEntry;
}

namespace quoteboard {

class KLineControl;

// What the holder keeps of its chart (set on the UI thread).
struct HolderChartState {
  char chartKind = 'K';
  bool quant = false;
  bool pastDay = false;      // the chart shows a past day's time-sharing
  bool reviewRunning = false;
  std::uint8_t reviewMode = 0;  // 1: the review's second mode (bars renumbered)
  int zoomLevel = 5;
  int fittingBars = 0;       // bars that fit the plot at the zoom level
  int days = 1;              // days of a time-sharing chart
  // Layouts, trade points and quant
  std::int32_t strategyId = 0;  // the quant chart's strategy
};

// What FeedChart hands the chart, copied under the lock.
struct HolderFeed {
  std::vector<korvane::CltHisQuoteData> bars;
  std::map<std::int32_t, std::vector<korvane::CltHisQuoteData>> overlays;
  korvane::TChartSnapshot snapshot{};
  TradeLineTables lines;
  bool linesChanged = false;
};

// The bars asked for: 7200 for several days of time-sharing, 2000 for a
// time-sharing chart, else the zoom level's count plus the extra cycles.
int WantedBarCount(const HolderChartState& chart, bool timeSharing, int extraCycles);

class KLineContract final : public korvane::IQuoteDataCenterSpi {
 public:
  explicit KLineContract(KLineControl* owner);
  ~KLineContract();
  KLineContract(const KLineContract&) = delete;
  KLineContract& operator=(const KLineContract&) = delete;

  // ---- ClientLink's reader thread ----
  void OnKLine(const char* key, std::int32_t seriesId, bool update, const void* bars, std::uint32_t n) override;
  void OnKLineSnapshot(const char* key, const void* record) override;
  void OnPageItems(const char* key, const void* items, std::uint32_t n) override;
  void OnPageData501B(const char* key, const void* records, std::uint32_t n) override;
  void OnTimeLine(const char* key, bool flag, const void* points, std::uint32_t n) override;
  void OnReviewTrades(const char* key, const void* records, std::uint32_t n) override;

  // ---- UI thread ----
  bool SetContract(const korvane::TContractEntry* record);
  bool SetContractId(const char* text);
  void SetPeriod(char kind, int value, int natural, bool save);
  void RestorePeriod();
  bool Subscribe(bool resetScroll, bool timeSharing);
  void SubscribeBars(bool timeSharing);
  void Unsubscribe();
  void UnsubscribeTicks();
  void LoadHistoryFrom(std::uint32_t time);
  // The chart's data into the chart (its painting calls it).
  void FeedChart();
  HolderFeed CopyFeed();
  void ClearSignals();
  void ShowSignals();
  bool IsSameContract(const char* text, bool resolveVirtual);
  void GetContractCode(char* out101);
  std::string ContractCode();
  void GetPageKey(char* out21) const;
  const std::string& pageKey() const { return pageKey_; }
  bool IsOption();
  void Detach();
  // The chart tells its state; Unlink when it goes (either may end first).
  void SetChartState(const HolderChartState& state);
  HolderChartState ChartState();
  void UnlinkChart();

  char periodKind();
  int periodValue();
  bool natural();
  char savedPeriodKind();
  int savedPeriodValue();
  int scrollOffset();
  void SetScrollOffset(int offset);
  const korvane::TContractEntry* contract();
  bool byId();
  std::int32_t historyDate();
  void SetHistoryDate(std::int32_t date);
  std::vector<korvane::CltHisQuoteData> Bars();
  std::vector<korvane::TTimeLinePoint> MinutePoints();
  std::vector<korvane::TReviewTrade> Signals();

  // Layouts, trade points and quant (QuantBars.cpp; UI thread). The
  // strategy's bars from QuantLink (asked with the lock released), then the
  // chart's panes fetch its signals for them.
  static constexpr std::uint32_t kQuantBarPage = 2000;
  bool LoadQuantBars();
  bool RefreshQuantLastBar();
  bool NewestBar(korvane::CltHisQuoteData& out);
  int HeldBarCount();

  // Overlays (a second contract over the main series; ChartOverlays.cpp).
  // Asks ClientLink for the contract's bars from `from` to `to` under the
  // chart's series id; they arrive through OnKLine with that id.
  void RequestOverlay(const korvane::TContractEntry* contract, std::int32_t seriesId, std::uint64_t from,
                      std::uint64_t to);
  // Unsubscribes every overlay contract requested and forgets them.
  void RemoveOverlays();

 private:
  bool ForThisPage(const char* key) const;
  void PostToChart(unsigned int id, const void* data, std::uint32_t length);  // lock held
  void RedrawChart();                                                         // lock held
  bool OptionLocked() const;
  std::string CodeLocked() const;

  const std::string pageKey_;  // "%u" of the plug-in's counter, fixed for life

  mutable std::recursive_mutex lock_;  // guards everything below
  KLineControl* owner_;
  HolderChartState chart_;
  char periodKind_ = 'D';
  std::int32_t periodValue_ = 1;
  std::int32_t scrollOffset_ = 0;
  char savedPeriodKind_ = 'D';
  std::int32_t savedPeriodValue_ = 1;
  std::int32_t savedScrollOffset_ = 0;
  std::vector<korvane::CltHisQuoteData> bars_;
  korvane::TChartSnapshot snapshot_{};
  bool detached_ = false;
  std::vector<korvane::TTimeLinePoint> minutePoints_;
  std::map<std::int32_t, std::vector<korvane::CltHisQuoteData>> overlays_;
  std::map<std::int32_t, std::string> overlayCodes_;  // the contract of each overlay requested
  bool historyFromPending_ = false;
  bool natural_ = true;
  bool savedNatural_ = true;
  std::vector<korvane::TReviewTrade> signals_;
  const korvane::TContractEntry* contract_ = nullptr;
  bool quantLoaded_ = false;
  bool byId_ = false;
  char contractId_[101] = {};
  std::int32_t historyDate_ = 0;
  TradeLineTables lines_;
  bool linesChanged_ = false;
};

}  // namespace quoteboard
