// QOptionStrategyCtrl, QuoteBoard's option-strategy panel: the legs the
// option chain hands over (QOptionSpi) valued at expiry and before it,
// their break-evens and probability band (page 2), the strategy's Greeks
// (page 3) and the series' open interest and maximum pain (page 1). Every
// operation runs on the UI thread; no lock is taken.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SmallControls.h"
#include "korvane/QuoteBoardApi.h"

namespace korvane {
struct TCommodityEntry;
}

namespace quoteboard {

class D2dPainter;
class SpainEdit;

struct GreeksRecord {
  double delta = 0, gamma = 0, theta = 0, vega = 0;
};

// An integer rectangle of the panel (left, top, right, bottom).
struct PanelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  // Strictly inside on all four sides.
  bool Holds(int x, int y) const { return x > left && x < right && y > top && y < bottom; }
};

// Results of the open-interest page's computation.
struct MaxPainResult {
  std::uint64_t maxTotal = 0, minTotal = 0;
  int firstRow = -1, lastRow = -1, maxPainRow = -1;
  int unit = 0;
  int precision = 0;
  double strikeScale = 1;
  double volMax = 0, volMin = 0;
};

class QOptionStrategyCtrl final : public korvane::QOptionStrategyApi, public QBaseCtrl, public ComboBoxSpi {
 public:
  QOptionStrategyCtrl();
  ~QOptionStrategyCtrl() override;

  // QOptionStrategyApi.
  void SetSpi(korvane::QOptionSpi* spi) override { spi_ = spi; }
  VLCtrl* GetCtrl() override { return this; }
  bool SetRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
  void Refresh() override;
  void SetSeries(const korvane::TSeriesEntry* series) override;
  void SetOptionContract(const korvane::TContractEntry* contract, const char* strikeText) override;
  bool IsEmpty() override { return series_ == nullptr; }
  bool HasLeg(const char* code) override;
  void SetDistribution(double mean, double volatility) override;
  std::int32_t GetPage() override { return page_; }

  // ComboBoxSpi: the view of page 1.
  void OnSelChange(int controlId, int index) override;
  void OnDropDown() override {}

  // The computations, public for the tests.
  double ExpiryProfit(double x) const;
  double TheoreticalProfit(double x, bool multiply) const;
  bool UpdateLegVolatility();
  GreeksRecord ComputeGreeks(double x) const;
  void StoreGreeks(double price, const GreeksRecord& record);
  void BuildGreeksCurve();
  void FindBreakEvens();
  void BuildGraphRange();
  void ApplyRangeAdjust();
  void ComputeMaxPain();
  void Layout();
  // The days from today at which values before expiry are taken, and the
  // day offset handed to ClientLink.
  int ValuationDays() const;
  int DayOffset() const { return static_cast<std::int16_t>(-ValuationDays()); }
  // The step of the range buttons: 800 x the option commodity's tick size.
  double RangeStep() const;
  // Where the probability band is cut at each break-even (in their order)
  // and the probability below it; empty when the band is not drawn.
  struct BandCut {
    double x, y, probability;
  };
  std::vector<BandCut> ProbabilityCuts() const;
  std::wstring FormatAmount(std::uint64_t amount, int unit) const;
  std::wstring FormatStrike(int row, bool caption) const;

  // State, read by the tests.
  struct View {
    double rangeLow, rangeHigh, graphLow, graphHigh, profitTop, profitBottom;
    bool rangeSet, graphReady, greeksDirty, interestDirty;
    double mean, volatility, panShift, zoomStep, cursorPrice, cursorProfit;
    int breakEvenCount;
    const double* breakEvens;
    int firstRow, rowsShown, selectedRow;
    bool tableHit, dragging;
    int pageView;  // page 1: 0 pain, 1 volatility
  };
  View state() const;
  const korvane::StrategyRecord& strategy() const { return strategy_; }
  korvane::StrategyRecord& mutableStrategy() { return strategy_; }
  const std::map<double, GreeksRecord>& greeksCurve() const { return curve_; }
  // Greek g (0 delta, 1 gamma, 2 theta, 3 vega): its scale's maximum and minimum.
  double GreekMax(int g) const { return greekMax_[g]; }
  double GreekMin(int g) const { return greekMin_[g]; }
  const MaxPainResult& maxPain() const { return pain_; }
  const korvane::StrikeInterestRow* interestRows() const { return interest_; }
  SpainEdit* daysEdit() const { return daysEdit_; }
  ComboBoxCtrl* comboBox() const { return combo_; }
  // Layout areas.
  PanelRect profitPlot() const { return {0, c_ + 26, w_, 2 * c_ - 26}; }
  PanelRect probabilityChart() const { return {0, 51, w_, c_ - 26}; }
  PanelRect tableArea() const { return {0, 2 * c_ + 26, w_, h_}; }
  PanelRect daysRow() const { return {0, 2 * c_, w_, 2 * c_ + 26}; }
  // The Greek quadrant g (0 delta top left ... 3 vega bottom right).
  PanelRect Quadrant(int g) const;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnTimer() override;

 private:
  static void DaysChanged(void* context, SpainEdit* edit);
  korvane::UnderlyingField Field(std::uint8_t id) const;
  const korvane::TCommodityEntry* UnderlyingCommodity() const;
  const korvane::TCommodityEntry* OptionCommodity() const;
  bool HasUnderlying() const;
  int LegCount() const;
  int UnderlyingPrecision() const;
  double Multiplier() const;
  // FormatContractPrice of the commodity; empty without ClientLink.
  std::wstring PriceText(double price, const korvane::TCommodityEntry* commodity) const;
  // The price text read back as a number.
  double RoundTrip(double price, const korvane::TCommodityEntry* commodity) const;
  bool English() const;
  bool ThumbExists() const;
  bool ThumbRect(PanelRect* out) const;

  // Drawing, one file per page (ProfitPage.cpp, GreeksPage.cpp,
  // InterestPage.cpp) and the shared parts (StrategyPanel.cpp).
  void DrawTabBar(D2dPainter& p);
  void DrawDaysRow(D2dPainter& p);
  void DrawPriceAxis(D2dPainter& p, const PanelRect& band, const PanelRect& gridSpan);
  void DrawCursorPriceBox(D2dPainter& p, int bottom);
  void DrawTable(D2dPainter& p, bool greeks);
  void DrawTitleAndProbability(D2dPainter& p);
  void DrawProbabilityArea(D2dPainter& p);
  void DrawProbabilityCursor(D2dPainter& p);
  void DrawProfitBand(D2dPainter& p);
  void DrawProfitGraph(D2dPainter& p);
  void DrawGreeksPage(D2dPainter& p);
  void DrawGreekQuadrant(D2dPainter& p, int g);
  void DrawInterestPage(D2dPainter& p);
  void DrawInterestFrame(D2dPainter& p, const PanelRect& lower, bool volatility);
  void DrawPainBars(D2dPainter& p, const PanelRect& frame);
  void DrawVolatilityLines(D2dPainter& p, const PanelRect& frame);
  void DrawInterestCursor(D2dPainter& p, const PanelRect& frame, bool volatility);
  void DrawLegends(D2dPainter& p, const PanelRect& frame, const PanelRect& lower);
  // The panel's lower half on page 1, and its frame F.
  PanelRect LowerHalf() const;
  PanelRect InterestFrame() const;
  bool IsProfitArea(int x, int y) const;
  // For the pieces between the break-evens over a price range: true for a
  // profit piece.
  std::vector<bool> PieceSigns(double low, double high) const;
  // The probability band's vertical scale: false when it is not drawn.
  bool BandScale(double* scale, double* base, double* height) const;

  int page_ = 1;
  korvane::QOptionSpi* spi_ = nullptr;
  const korvane::TSeriesEntry* series_ = nullptr;
  const korvane::TContractEntry* contract_ = nullptr;
  char strikeText_[11] = {};
  double mean_ = 0, volatility_ = 0.2;
  double rangeLow_ = 0, rangeHigh_ = 0;
  bool rangeSet_ = false;
  double graphLow_ = 0, graphHigh_ = 0, profitTop_ = 0, profitBottom_ = 0;
  bool graphReady_ = false;
  korvane::StrategyRecord strategy_{};
  double breakEvens_[16] = {};
  int breakEvenX_[16] = {};
  int breakEvenCount_ = 0;
  double panShift_ = 0, zoomStep_ = 0;
  float mouseX_ = 0, mouseY_ = 0;
  double cursorPrice_ = 0, cursorProfit_ = 0;
  int firstRow_ = 0, rowsShown_ = 0;
  bool dragging_ = false;
  int dragY_ = 0;
  int selectedRow_ = -1;
  bool tableHit_ = false;
  SpainEdit* daysEdit_ = nullptr;
  ComboBoxCtrl* combo_ = nullptr;
  korvane::StrikeInterestRow interest_[korvane::kStrikeTableRows] = {};
  korvane::StrikeVolatilityRow volatilityRows_[korvane::kStrikeTableRows] = {};
  MaxPainResult pain_;
  int view_ = 0;
  std::map<double, GreeksRecord> curve_;
  double greekMax_[4] = {}, greekMin_[4] = {};
  bool greeksDirty_ = true;
  bool interestDirty_ = true;
  int w_ = 0, h_ = 0, c_ = 152;
};

// Shared arithmetic of the panel (StrategyMath.cpp).
// Half away from zero; values beyond the 64-bit range, infinities and NaN
// come back unchanged.
double RoundHalfAway(double v);
double RoundTo(double v, int n);
double NormalCdf(double x);
double NormalPdf(double x, double mean, double deviation);
// round((T - v) / (T - B) x (bottom - top) + top); false when T equals B or
// the result is not a finite position.
bool PlaceY(double v, double top, double bottom, double pixTop, double pixBottom, double* y);
// (p - L) / (H - L) x (right - left) + left, truncated unless `exact`;
// false when H equals L or the result is not a finite position.
bool PlaceX(double p, double low, double high, double left, double right, double* x, bool exact = false);

// A Greeks table cell: gamma (g = 1) with four decimals below 0.1 in size,
// everything else with two.
std::wstring GreekCellText(int g, double value);

// The panel made by QuoteBoard's factory.
korvane::QOptionStrategyApi* CreateOptionStrategyPanel();

}  // namespace quoteboard
