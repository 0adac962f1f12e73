// The chart facade: what a client (QuoteFrames, QuantDesk, the option
// strategy panel) holds of one chart. It owns the data holder and drives the
// chart control (which the client's window tree owns and ends), turns each
// request into steps on both, forwards the chart's own requests to the
// client's QChartSpi and sends the chart's command-bus messages. UI thread.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "KLineContract.h"
#include "korvane/QuoteBoardApi.h"

namespace korvane {
class ISelectIcon;
}

class VLCtrlZone;

// Indicators
namespace korvane {
class IIndexInfo;
class IIndexObject;
struct IndicatorParamSet;
struct DrawToolEntry;
}  // namespace korvane

namespace quoteboard {

class KLineControl;

// The sender name of every command-bus message of the charts.
inline constexpr const char* kChartSender = "QuoteFrames";

// The period an id of the period menu stands for (unknown ids: 1 minute).
struct PeriodChoice {
  char periodKind;
  int periodValue;
  bool natural;
  char chartKind;
};
PeriodChoice PeriodOfId(int id);

// The client's auxiliary object (slot 3): 0 takes a code, 1 answers.
class IChartUserData {
 public:
  virtual void OnCode(int code) = 0;
  virtual bool Answer() = 0;

 protected:
  ~IChartUserData() = default;
};

class QChartControl final : public korvane::QChartCtrlApi {
 public:
  // quant: a quant strategy's chart (kind 1 of the factory); history: the
  // history time-sharing window's chart (a HisTLineControl).
  explicit QChartControl(bool quant, bool history = false);
  ~QChartControl();
  QChartControl(const QChartControl&) = delete;
  QChartControl& operator=(const QChartControl&) = delete;

  // ---- QChartCtrlApi ----
  void SetSpi(korvane::QChartSpi* spi) override { spi_ = spi; }
  VLCtrl* GetCtrl() override;
  void SetClient(VLCtrlZone* host) override { host_ = host; }
  void SetUserData(void* data) override { userData_ = static_cast<IChartUserData*>(data); }
  void SetRect(int x, int y, int w, int h) override;
  void SetContract(const korvane::TContractEntry* contract, char periodKind, int periodValue, char chartKind,
                   bool restoreSaved, bool applyPeriod, bool announce, int natural) override;
  void SetContractId(const char* contractText, char periodKind, int periodValue, char chartKind, bool restoreSaved,
                     bool applyPeriod, bool announce, int natural) override;
  void SetPeriod(char periodKind, int periodValue, char chartKind, int natural) override;
  bool SetTradeLineMode(const char* mode, const char* params) override;
  const korvane::TContractEntry* GetContract() override;
  bool GetContractId(char* out101) override;
  char GetPeriodKind() override;
  int GetPeriodValue() override;
  char GetChartKind() override;
  void SetLayout(const void* text, unsigned length) override;
  void GetLayout(char* out, int size) override;
  void AddDefaultIndicators() override;
  bool GetLinkage() override;
  bool IsContractById() override;
  void ApplyIndicator(const wchar_t* name) override;
  void LoadDrawObjects(std::uint64_t id) override;
  void SaveDrawObjects(const void* frame) override;
  int SelectDrawTool(bool openSettings, int toolType) override;
  void ClearDrawings() override;
  void ToggleMaximize(int code) override;
  bool IsMaximized() override;
  void SetStrategy(int strategyId) override;
  int GetStrategyId() override;
  void ScrollOlder() override;
  void ScrollNewer() override;
  void ResetChart() override;
  void SyncCursor(std::uint64_t time, int date, double price, int flag) override;
  void SetCursorSync(int on) override;
  void Zoom(bool zoomIn) override;
  void RemoveSelectedIndicators() override;
  bool GetCursorSync() override;
  void ZoomIn() override;
  void ZoomOut() override;
  void Refresh(bool recalc) override;
  bool GetNatural() override;
  void SetZoomLevel(int level) override;
  int GetZoomLevel() override;
  char GetSavedPeriodKind() override;
  int GetSavedPeriodValue() override;
  int GetChartCount() override;
  int SetChartCount(int count) override;
  void StopReview() override;
  void RecalcIndicators(bool full) override;

  // ---- The facade's own operations ----
  KLineContract* holder() const { return holder_.get(); }
  // The history window's chart is given its window (nothing on other charts).
  void SetHisTLineFrm(class HisTLineFrm* window);
  KLineControl* chart() const { return chart_; }
  // The chart control is being destroyed by its window tree.
  void OnChartGone();
  void FeedChart();
  void ClearSignals();
  void ShowSignals();
  void RemoveOverlays();
  void SetOverlayContract(const korvane::TContractEntry* contract, int pane);
  // Each contract in turn: the last one stays.
  void SetOverlayContracts(const std::vector<const korvane::TContractEntry*>& contracts, int pane);
  int GetScrollOffset();
  void SetScrollOffset(int offset);
  bool ReloadData();
  void LoadHistoryFrom(std::uint32_t time);
  int GetPeriodId();
  bool ApplyPeriodId(int id, bool viaFrame);
  void SetPeriodById(int id);
  bool SwitchToTimeSharing();
  bool BackToKLine();
  void ShowHistoryDay(const korvane::TContractEntry* contract, std::int32_t date);
  void ShowHistoryDayById(const char* text, std::int32_t date);
  void StepHistoryDay(bool back);
  void PickHistoryDate();
  // The contract picker over the chart's window; a picked contract is shown
  // with the chart's current kind (time-sharing for a 'T' 0 period) and
  // announced. A cancelled choice changes nothing; false then.
  bool PickContract();
  void UnsubscribeTicks();
  bool SendCommand(const char* command, const char* text, bool toLinkGroup);
  bool RememberContract(const char* text);
  void ForgetAnnouncedContract() { lastAnnounced_.clear(); }
  bool IsSameContract(const char* text, bool resolveVirtual);
  bool GetLastVisibleBar(void* out96);
  std::uint32_t GetThemeColour();
  void GetPageKey(char* out21);
  std::uint64_t GetStartTime();
  bool IsQuoteFramesHost();
  bool IsQuotePlateHost();
  void SetFocus();
  const std::string& lastAnnounced() const { return lastAnnounced_; }

  // ---- Callback forwarders (the default when no callback is set) ----
  korvane::QChartSpi* spi() const { return spi_; }
  // Enter on a K-line chart: a maximised chart goes back to its place, the
  // countdown stops, the owner and the bus hear of it.
  void RefreshStrategyGraph();
  bool IsActiveChart() { return spi_ && spi_->IsActiveChart(); }
  bool IsMultiChart() { return spi_ && spi_->IsMultiChart(); }
  // Without a host the side panel counts as shown (depth 1).
  int SidePanelDepth() { return spi_ ? spi_->GetSidePanelDepth() : 1; }
  bool SidePanelAlt() { return spi_ && spi_->IsSidePanelAlt(); }
  // Menus, events and draw tools
  int PlateOption() { return spi_ ? spi_->GetPlateOption() : 0; }
  int IconChoice() { return spi_ ? spi_->GetIconChoice() : 0; }
  int RefreshKline() { return spi_ ? spi_->RefreshKline() : 0; }
  int ChartChanged(bool flag) { return spi_ ? spi_->ChartChanged(flag) : 0; }
  void OnContractChanged(const char* text) {
    if (spi_) spi_->OnContractChanged(text);
  }
  void GetReviewContract(char* out21) {
    if (spi_) spi_->GetReviewContract(out21);
  }

  // Layouts, trade points and quant: a quant chart's reloads (UI thread).
  // The strategy's bars again when the holder shows that contract and
  // period kind; its newest bar when it shows that contract.
  bool ReloadQuantBarsIfSame(const char* contract, char periodKind);
  bool ReloadQuantLastBar(const char* contract);

 private:
  void Announce(const std::string& text);
  // "SetContract" on the bus unless the text was the last one announced.
  void SendSetContract(const std::string& text);
  void SwitchChart(char chartKind);  // by text or record, as the holder was set
  char CurrentChartKind() const;

  // Indicators (FacadeIndicators.cpp): one IndicatorHub object per
  // indicator group of the chart, by the group's key.
 public:
  // The new group's key, or -1 when nothing was added (no chart, info or
  // IndicatorHub).
  int AddIndicator(int pane, korvane::IIndexInfo* info, bool recalc);
  int AddIndicatorWithParams(int pane, const wchar_t* name, int count, const float* values, bool recalc);
  void RemoveIndicator(int seriesId);
  int ResolveIndicatorPane(int requested, bool mainPane);
  korvane::IIndexInfo* NextDefaultIndicator();
  void RefreshIndicatorContracts();
  void SetIndicatorParams(int seriesId, const korvane::IndicatorParamSet& list);
  const std::map<int, korvane::IIndexObject*>& indicators() const { return indicators_; }
  // A kind-7 indicator on an option contract: fed the option's minute
  // values instead of being computed.
  bool IsOptionIndicator(int seriesId) const { return optionIndicators_.count(seriesId) != 0; }
  void OpenOptionChain(bool inLinkGroup);
  // The tool-bar records of the draw-tools setting dialog: each shown tool
  // gets its button on bar 0, the others lose theirs.
  void ApplyToolbarTools(const std::vector<korvane::DrawToolEntry>& tools);

 private:
  void ReleaseIndicators();
  void ShowHisTLineIndexIfBare();
  // Marks or unmarks an indicator as the option indicator of the contract
  // shown; an unmarked one loses the option values it was given.
  void MarkOptionIndicator(int seriesId, korvane::IIndexObject* object);
  std::map<int, korvane::IIndexObject*> indicators_;
  std::set<int> optionIndicators_;  // series ids of the marked ones

  korvane::QChartSpi* spi_ = nullptr;
  KLineControl* chart_ = nullptr;  // the window tree's; null once it ended
  std::unique_ptr<KLineContract> holder_;
  VLCtrlZone* host_ = nullptr;
  IChartUserData* userData_ = nullptr;
  std::string lastAnnounced_;
  bool quant_;
};

}  // namespace quoteboard
