// One pane of a chart: pane 0 shows the price series and the indicators
// drawn over prices, panes 1..6 indicator sub-charts. A pane refers to the
// price series its control placed in it, keeps two value axes whose ranges
// it recomputes on every paint from what it shows, hands copies of them to
// its series, and draws its series, value labels and texts. UI thread; the
// indicator map is also filled from indicator results under `lock`.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ValueAxis.h"
#include "platform/WinTypes.h"
// Layouts, trade points and quant
#include <nlohmann/json_fwd.hpp>

#include "TradePointSeries.h"

namespace korvane {
// Indicators
struct IndexResults;
struct QuantPlotRecord;
struct SeriesItem;
class IModifyParam;
}  // namespace korvane

namespace quoteboard {

class BarAxis;
class CCandleSeries;
class D2dPainter;
class KLineControl;
// Indicators
class CIndicatorGroup;
class CIndicatorSeries;

// What a pane needs of one indicator it shows (an indicator group or a
// quant plot): its axis kind (0 volume-like, 2 centred on zero, 3 and 5
// fixed levels, 4 whole numbers), decimals, value ranges (unscaled) and
// painting.
class IPaneIndicator {
 public:
  virtual ~IPaneIndicator() = default;
  virtual int AxisKind() const = 0;
  virtual int Decimals() const = 0;
  virtual bool ValueRange(std::int64_t multiplier, double& low, double& high) = 0;
  virtual bool UsesSecondScale() const { return false; }
  virtual bool SecondRange(std::int64_t multiplier, double& low, double& high) {
    (void)multiplier;
    (void)low;
    (void)high;
    return false;
  }
  virtual void SetAxes(const ValueAxis& main, const ValueAxis& second) = 0;
  virtual void Draw(D2dPainter& painter, bool isTimeSharing, bool shown) = 0;
  // Writes the indicator's title in the strip from x; returns where it ended.
  virtual float DrawTitle(D2dPainter& painter, const D2D_RECT_F& strip, float x) = 0;
  // Indicators: the indicator group behind it, null for any other.
  virtual CIndicatorGroup* AsGroup() { return nullptr; }
  // Layouts, trade points and quant: what the pane record keeps of an
  // indicator (its name, parameter count and six parameters); false for
  // one the record leaves out.
  virtual bool PaneRecordEntry(std::wstring& name, int& paramCount, float (&params)[6]) const {
    (void)name;
    (void)paramCount;
    (void)params;
    return false;
  }
};

// Layouts, trade points and quant: one indicator of a pane record.
struct PaneIndicatorEntry {
  std::wstring name;
  int paramCount = 0;
  float params[6] = {};
};

// The countdown row's text for s seconds left in the bar.
std::wstring CountdownText(std::int64_t s);

// The width of the cursor's figures column where it lies over the pane's
// left edge (no value axis shown).
inline constexpr float kInfoPanelWidth = 60;

class ChartArea {
 public:
  ChartArea(BarAxis* axis, KLineControl* owner) : axis_(axis), owner_(owner) {}
  ~ChartArea();
  ChartArea(const ChartArea&) = delete;
  ChartArea& operator=(const ChartArea&) = delete;

  void AddStatusText(int id) { statusTexts.push_back(id); }
  void RemoveStatusText(int id);
  void AddSeries(CCandleSeries* series);
  void ReleaseSeries();
  void AddIndicator(int key, std::unique_ptr<IPaneIndicator> indicator);
  void RemoveIndicator(int key);
  bool HasIndicators();

  char ChartKind() const;
  char PeriodKind() const;
  double ValueToY(double value, bool linearOnly) const;
  double YToValue(int y, bool linearOnly) const;

  void UpdateScales(bool isMain, bool isTimeSharing, int dragShift, int overlayType);
  void DrawValueLabels(D2dPainter& painter, bool isMain);
  void DrawSeries(D2dPainter& painter, bool isMain, bool isTimeSharing, bool showMainIndicators);
  void DrawIndicatorTitles(D2dPainter& painter);
  void DrawStatusText(D2dPainter& painter, bool isMain);
  void DrawPriceMarker(D2dPainter& painter, bool isTimeSharing);
  void DrawInfoPanel(D2dPainter& painter, bool isTimeSharing);
  void DrawSpanText(D2dPainter& painter, bool isTimeSharing);
  void DrawOverlayInfo(D2dPainter& painter, bool isTimeSharing);

  // A price in the chart's decimals and denominator (spread: its decimals,
  // denominator 1).
  std::wstring FormatPrice(double price) const;
  // The time-sharing reference price r, scaled and truncated.
  std::int64_t ReferencePrice() const;
  // The range the pane's indicators report, for the labels (tests).
  BarAxis* axis() const { return axis_; }

  // ---- Indicators (PaneIndicators.cpp): the pane's indicator groups by
  // key, under the pane's lock ----
  // Creates the group of the key unless one is stored (params may be null:
  // all zero); an option-value name makes a Greeks group.
  void AddIndicatorByName(int key, const std::wstring& name, int count, const float* params);
  CIndicatorGroup* FindIndicator(int key);
  // The key of the first group named `name` (only the first group compared
  // with firstOnly); -1 when none.
  int FindIndicatorKey(const std::wstring& name, bool firstOnly);
  void CollectIndicatorKeys(std::vector<int>& keys);
  int IndicatorCount();
  // False when some group is volume-like (axis kind 0).
  bool AllIndicatorsScaled();
  // Every group but the option-value ones drops its lines.
  void ClearIndicatorLines();
  void SetIndicatorResult(int key, const korvane::IndexResults* results, bool shortDecimals);
  void SetGreeks(int key, const korvane::SeriesItem* points, int count);
  void SetColourSeries(CIndicatorSeries* line) {
    if (!colourSeries) colourSeries = line;
  }
  void ClearColourSeries(const CIndicatorSeries* line) {
    if (colourSeries == line) colourSeries = nullptr;
  }
  CIndicatorSeries* ColourSeries() const { return colourSeries; }
  // The parameter dialog of the pane's first group (modal); its apply
  // callback keeps the values in the parameter store and recomputes.
  void OpenParamDialog();
  void FillParamDialog(CIndicatorGroup* group);
  bool paramDialogOpen = false;
  korvane::IModifyParam* paramDialog = nullptr;
  int paletteCounter = 0;
  CIndicatorSeries* colourSeries = nullptr;

  double heightShare = 1.0;
  D2D_RECT_F rcLeftAxis{}, rcRightAxis{}, rcPane{}, rcStrip{}, rcButton{}, rcDraw{};
  ValueAxis mainAxis;
  ValueAxis secondAxis;
  int maxPriceLabels = 4;
  CCandleSeries* mainSeries = nullptr;
  std::map<int, CCandleSeries*> seriesMap;  // the control's series
  bool showPriceMarker = true;
  bool visible = true;
  std::vector<int> statusTexts;

 private:
  void ComputeRange(bool isMain, bool isTimeSharing, int dragShift, int overlayType);
  void PropagateAxes(bool isMain, bool isTimeSharing, int dragShift, int overlayType);
  void BuildTimeSharingLabels();
  void BuildPriceLabels();
  void BuildIndicatorLabels(int kind, int decimals, bool isTimeSharing);
  // Indicators
  int PricePrecision() const;
  static void OnParamApply(void* context, korvane::IModifyParam* dialog);
  static void OnParamEdit(void* context, int flag);
  void UpdateCrossValues(bool isMain, bool isTimeSharing);
  ValueAxis& PriceLabelAxis();
  bool IndicatorsSkipped(bool isMain, bool isTimeSharing);

  BarAxis* axis_;
  KLineControl* owner_;
  std::mutex lock_;  // guards indicators_ and tradePoints_
  std::map<int, std::unique_ptr<IPaneIndicator>> indicators_;

  // Layouts, trade points and quant
 public:
  // The pane's record in the chart layout (PaneRecord.cpp): its height
  // share and its indicators by name and parameters.
  void WritePaneRecord(nlohmann::json& out);
  // Takes the height share and returns the indicators the record names,
  // in order; an element of a wrong type is left out (one log line).
  std::vector<PaneIndicatorEntry> ReadPaneRecord(const nlohmann::json& in, int index);
  // The trade-point series of a quant strategy's signals under a plot key
  // (created when absent, named by the UTF-8 text, at most 50 characters).
  CTradePointSeries* AddTradePointSeries(int key, const char* utf8Name);
  CTradePointSeries* TradePoints(int key);
  int TradePointCount();
  // A strategy's plotted line joins the group of its pane key (made from
  // the record's group name and parameters when absent).
  void AddQuantPlot(int key, const korvane::QuantPlotRecord& plot);
  // Every quant group takes the strategy's points of the `count` bars held
  // from the scroll offset `skip`; every trade-point series its signals up
  // to fromBar.
  void FeedQuantSignals(std::uint32_t strategyId, bool flag, std::uint32_t fromBar, int skip, int count);
  void RemoveTradePoints(int key);
  void ClearTradePoints();
  // The review training's trade points (no pairing).
  void AddReviewPoints();
  void RemoveReviewPoints();
  void SetReviewTrades(const korvane::TReviewTrade* trades, int count);
  CTradePointSeries* reviewPoints() const { return reviewPoints_.get(); }
  void DrawTradePoints(D2dPainter& painter);

 private:
  struct HoverSink final : ITradePointHover {
    explicit HoverSink(ChartArea* pane) : pane(pane) {}
    void ForwardHover(const D2D_RECT_F& rect, const std::wstring& tip) override;
    ChartArea* pane;
  };
  HoverSink hoverSink_{this};
  std::map<int, std::unique_ptr<CTradePointSeries>> tradePoints_;  // guarded by lock_
  std::unique_ptr<CTradePointSeries> reviewPoints_;                 // guarded by lock_
};

}  // namespace quoteboard
