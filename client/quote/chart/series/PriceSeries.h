// The chart's price series: the candle series and its time-sharing, tick
// and forex variants hold their bars in one store. Their drawing is laid
// beside them by the chart's painting.
#pragma once
#include "SeriesData.h"
#include "korvane/VornApi.h"

namespace quoteboard {

class CCandleSeries : public SeriesObject {
 public:
  explicit CCandleSeries(char kind) : kind_(kind) {}
  // Replaces the bars (oldest first).
  void SetBars(const korvane::CltHisQuoteData* bars, int count) { bars_.SetData(bars, count, false); }
  CSeriesData<korvane::CltHisQuoteData>& bars() { return bars_; }
  const CSeriesData<korvane::CltHisQuoteData>& bars() const { return bars_; }
  // 'K' candles, 'D' time-sharing line, 'T' tick line, 'F' forex lines.
  char kind() const { return kind_; }
  std::int32_t id = 0;

 private:
  char kind_;
  CSeriesData<korvane::CltHisQuoteData> bars_;
};

}  // namespace quoteboard
