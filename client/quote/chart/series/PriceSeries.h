// The chart's price series: candles, bars, close line or line-break boxes on
// a K-line chart (CCandleSeries), the price and average lines of a
// time-sharing chart (CTLineSeries), the deal line of a tick chart
// (CTickSeries) and the bid and ask lines of a forex chart (CForexSeries).
// Each holds its bars, draws itself through its copy of the pane's value
// axis and reports the range the pane must show. UI thread.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "SeriesData.h"
#include "ValueAxis.h"
#include "korvane/QuoteHubApi.h"
#include "korvane/VornApi.h"
#include "platform/WinTypes.h"

namespace korvane {
struct TContractEntry;
}

namespace quoteboard {

// What a price series reads of its chart.
class PriceSeriesHost {
 public:
  virtual const korvane::TChartSnapshot& SeriesSnapshot() const = 0;
  // A past trading day's time-sharing chart.
  virtual bool SeriesPastDay() const = 0;
  virtual bool SeriesHasMain() const = 0;
  // The bar-colouring indicator line of the main pane: true with a colour
  // when it has a value at the bar.
  virtual bool SeriesBarColour(int index, std::uint32_t* colour) const {
    (void)index;
    (void)colour;
    return false;
  }

 protected:
  ~PriceSeriesHost() = default;
};

// A {present, value} slot of the chart snapshot at its byte offset (0 the
// last price, 9 the previous settlement, 18 the previous close, 36 and 45
// the limits, 178 the open, 187 and 196, 205 the change, 214 its rate).
struct SnapshotSlot {
  bool present;
  double value;
};
SnapshotSlot SnapshotSlotAt(const korvane::TChartSnapshot& snapshot, std::size_t offset);
// The snapshot with its reference slot (9) taken by the quote setting
// cQuoteReferType: 1 the previous close, 2 the open, else as it is.
korvane::TChartSnapshot ReferencedSnapshot(const korvane::TChartSnapshot& snapshot);

struct GapMark {
  int index;
  double from;
  double to;
};

class CCandleSeries : public SeriesObject {
 public:
  explicit CCandleSeries(char kind) : kind_(kind) {}
  // Replaces the bars (oldest first).
  void SetBars(const korvane::CltHisQuoteData* bars, int count) { bars_.SetData(bars, count, false); }
  CSeriesData<korvane::CltHisQuoteData>& bars() { return bars_; }
  const CSeriesData<korvane::CltHisQuoteData>& bars() const { return bars_; }
  // 'K' candles, 'D' time-sharing line, 'T' tick line, 'F' forex lines.
  char kind() const { return kind_; }

  void Draw(D2dPainter& painter) override;
  bool GetValueRange(double& low, double& high) override;
  // Redraws the bar under the cross-hair (and the hollow cross-hair).
  void DrawCursorBar(D2dPainter& painter, int cx, int cy, const D2D_RECT_F& rect);

  std::int32_t id = 0;
  bool isOverlay = false;
  std::string code;  // the contract (or spread) the series shows
  const korvane::TContractEntry* contract = nullptr;  // ClientLink's record, null for a spread
  PriceSeriesHost* host = nullptr;
  bool cornerFree = true;
  bool labelsLaidOut = true;
  int style = 0;  // 0 candles, 1 OHLC bars, 2 close line, 3 line-break boxes
  ValueAxis valueAxis;
  std::vector<int> highMarks, lowMarks;
  std::vector<GapMark> gaps;

  // ---- Pieces, open for the chart's tests ----
  int FindExtreme(bool high, int from, int n) const;
  void FindExtremes();
  void FindGaps();
  bool IsFlat(const korvane::CltHisQuoteData& bar, bool spreadExempt) const;

 protected:
  int X(int i) const;
  int Y(double value) const { return valueAxis.ValueToY(value, true, false); }
  int BarW() const;
  std::uint32_t CandleColour(const korvane::CltHisQuoteData& bar) const;
  void DrawGaps(D2dPainter& painter);
  void DrawOverlay(D2dPainter& painter);
  void DrawLineBreak(D2dPainter& painter);
  void DrawExtremeLabels(D2dPainter& painter);
  bool MarkDayOpen(D2dPainter& painter, const korvane::CltHisQuoteData& bar, int offset);
  bool OverlayRange(double& low, double& high);
  std::wstring PriceText(double price) const;

 private:
  char kind_;
  CSeriesData<korvane::CltHisQuoteData> bars_;
};

class CTLineSeries final : public CCandleSeries {
 public:
  CTLineSeries() : CCandleSeries('D') {}
  void Draw(D2dPainter& painter) override;
  bool GetValueRange(double& low, double& high) override;
  D2D_RECT_F strip{};  // the main pane's strip (the series' header)

 private:
  void DrawMomentumBars(D2dPainter& painter);
};

class CTickSeries final : public CCandleSeries {
 public:
  CTickSeries() : CCandleSeries('T') {}
  void Draw(D2dPainter& painter) override;
  bool GetValueRange(double& low, double& high) override;
};

class CForexSeries final : public CCandleSeries {
 public:
  CForexSeries() : CCandleSeries('F') {}
  void Draw(D2dPainter& painter) override;
  bool GetValueRange(double& low, double& high) override;
};

// The extreme-label window: (last - first) x ratio / 100 bars, at least 4.
int ExtremeWindow(int first, int last, int ratio);

// The series class of a chart kind ('K' and any other letter: candles).
std::unique_ptr<CCandleSeries> MakePriceSeries(char kind);

}  // namespace quoteboard
