// The chart control: the drawing surface of one chart (K-line, time-sharing,
// tick or forex), owned by the window tree it is placed in and driven by its
// facade (QChartControl). It holds the horizontal coordinate model, the price
// series, the trade-line tables and review training; the facade's data
// holder feeds it on the UI thread when it paints. Either of control and
// facade may end first: each unlinks the other.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "BarAxis.h"
#include "KLineContract.h"
#include "MsgRelay.h"
#include "PriceSeries.h"
#include "ReviewTraining.h"
#include "TradeLines.h"
#include "korvane/QuoteHubApi.h"

namespace quoteboard {

class QChartControl;

class KLineControl : public QBaseCtrl, public IMsgCtrl, public IReviewChart, public BarAxisOwner {
 public:
  KLineControl(QChartControl* facade, bool quant);
  ~KLineControl() override;
  KLineControl(const KLineControl&) = delete;
  KLineControl& operator=(const KLineControl&) = delete;

  // The facade is going: nothing of it is reached afterwards.
  void UnlinkFacade();
  QChartControl* facade() const { return pChart_; }

  // ---- Contract and price series ----
  void SetContractRecord(const korvane::TContractEntry* contract, char kind);
  void SetContractText(const char* id, char kind);
  // The price series for a contract: its id, or -1 for no contract or one
  // already shown. Id 0 is the main series.
  int AddPriceSeries(const korvane::TContractEntry* contract, char kind);
  void ClearPriceSeries();
  void ReleaseSeries();
  void ResetContract();
  void FeedOverlayBars(const korvane::CltHisQuoteData* bars, int count, std::int32_t id);
  // The overlay contract remembered for the shown contract (time-sharing).
  void SetOverlayContract(std::uint8_t type, const korvane::TContractEntry* contract);
  void RemoveOverlayContract();
  void RestoreOverlay();

  // ---- Time-sharing and history ----
  void SetHisTLine(bool flag);
  void SetHistoryDate(std::int32_t date);
  // The day block of the snapshot (five trading dates, newest first) into
  // the axis, with each day's trading minutes from ClientLink.
  void ApplyDayBlock(const korvane::TChartSnapshot& snapshot);
  // Today as the chart counts it: its override, else the local date.
  std::int32_t TradingDate() const;

  // ---- Cross-hair and scrolling ----
  void ShowSyncedCursor(std::uint64_t time, int date, double value, int shown);
  void SetCursorSync(bool on);
  bool cursorSync() const { return bCursorSync_; }
  void PageToNewer();
  void ScrollOlderByThird();

  // ---- Data ----
  void TakeFeed(HolderFeed&& feed);
  void SetReviewTrades(const korvane::TReviewTrade* trades, int count);
  void SetCountdownPending(bool pending);
  void RunCountdown();
  void StopCountdown();

  // ---- Drawings and overlays kept with the contract and period: the hooks
  // the drawing and input parts of the chart fill in ----
  void StoreShapes() {}
  void LoadShapes() {}
  void CollectOverlayContracts(char kind) { (void)kind; }

  // ---- Review training (IReviewChart) ----
  void GetContractId(char* out21) override;
  bool GetCursorBar(void* out96) override;
  std::uint32_t GetStartTime() override;
  void SetStartBar(int hiddenBars) override;
  void ReloadData() override;
  void AddTradePoints() override {}
  void RemoveTradePoints() override {}
  void ClearSignals() override;
  void GetPanelPageKey(char* out21) override;
  const korvane::TContractEntry* GetContract() override;
  VLForm* GetChartForm() override { return GetOwnerForm(); }
  ReviewTrainingCtrl& review() { return *review_; }
  bool ReviewRunning() const { return review_ && review_->active(); }

  // ---- BarAxisOwner ----
  char AxisPeriodKind() override;
  int AxisPeriodValue() override;
  bool AxisNatural() override;

  // ---- UI thread ----
  void OnMessage(unsigned int id, const void* block) override;
  void OnResized() override;
  // Tells the holder what its reader thread needs of this chart.
  void SyncHolderState();

  char chartKind() const { return axis_.kind; }
  bool quant() const { return bQuant_; }
  bool hisTLine() const { return bHisTLine_; }
  BarAxis& axis() { return axis_; }
  CCandleSeries* mainSeries() const { return mainSeries_; }
  const TradeLineTables& tradeLines() const { return lines_; }
  const korvane::TChartSnapshot& snapshot() const { return snapshot_; }
  int hiddenBars() const { return reviewHidden_; }
  bool painted() const { return bPainted_.load(); }
  bool countdownRunning() const { return bCountdown_.load() != 0; }
  std::int64_t countdownBase() const { return nCountdownBase_.load(); }
  bool crossShown() const { return crossShown_; }
  int crossX() const { return nCrossX_; }
  int crossY() const { return nCrossY_; }
  void SetTradingDateOverride(std::int32_t date) { tradingDateOverride_ = date; }
  std::int32_t strategyId() const { return nStrategyId_; }
  bool linkage() const { return bLinkage_; }
  // Lays the plot out for the control's size (the painting's first step).
  void Layout();

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnTimer() override;

 private:
  KLineContract* Holder() const;

  QChartControl* pChart_;
  BarAxis axis_;
  std::map<std::int32_t, std::unique_ptr<CCandleSeries>> mapSeries_;
  CCandleSeries* mainSeries_ = nullptr;
  std::int32_t nNextSeriesId_ = 0;
  bool bQuant_;
  bool bHisTLine_ = false;
  bool bCursorSync_ = false;
  bool bLinkage_ = false;
  bool bShowDrawings_ = true;
  bool bShowConditionLines_ = true;
  bool bShowMainIndicators_ = true;
  std::int32_t nStrategyId_ = 0;
  std::int32_t tradingDateOverride_ = 0;
  bool crossShown_ = false;
  int nCrossX_ = 0;
  int nCrossY_ = 0;
  struct OverlayEntry {
    std::uint8_t type;
    const korvane::TContractEntry* contract;
  };
  std::map<std::string, OverlayEntry> mapOverlay_;
  std::uint8_t nOverlayType_ = 1;
  korvane::TChartSnapshot snapshot_{};
  TradeLineTables lines_;
  std::vector<korvane::CltHisQuoteData> allBars_;  // the holder's bars, before the review's cut
  int reviewHidden_ = 0;
  std::unique_ptr<ReviewTrainingCtrl> review_;
  std::atomic<std::uint8_t> bCountdown_{0};
  std::atomic<std::int64_t> nCountdownBase_{0};
  std::atomic<std::int64_t> nCountdownTicks_{0};
  std::atomic<std::uint8_t> bCountdownPending_{0};
  std::atomic<std::uint8_t> bPainted_{0};
};

}  // namespace quoteboard
