// An indicator in a chart pane: one CIndicatorGroup owning one
// CIndicatorSeries per output line. The group keeps the indicator's name and
// parameters, takes IndicatorHub's results (or option values), computes the
// range its lines need, draws them by their draw type and writes the pane's
// title with each line's value at the cursor bar. The pane owns the groups
// and calls them under its lock on the UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ChartArea.h"
#include "SeriesData.h"
#include "Utf16Field.h"
#include "ValueAxis.h"
#include "korvane/QuoteBoardApi.h"

namespace korvane {
struct IndexResults;
struct QuantPlotRecord;
class IIndexInfo;
class IndicatorHubAPI;
}  // namespace korvane

namespace quoteboard {

class ChartArea;
class D2dPainter;

// The option-value indicators a pane feeds itself (never computed by
// IndicatorHub).
bool IsGreeksName(const std::wstring& name);
// QuoteBoard's IndicatorHub, null when it was not obtained.
korvane::IndicatorHubAPI* ChartIndicatorHub();
// A catalogue entry's name (at most 20 characters; empty for null).
std::wstring IndicatorInfoName(korvane::IIndexInfo* info);

class CIndicatorSeries final : public SeriesObject, public CSeriesData<korvane::SeriesItem> {
 public:
  ~CIndicatorSeries() override;
  bool GetValueRange(double& low, double& high) override;
  // Draws by drawType; `visible` false only refreshes headerText.
  void DrawSeries(D2dPainter& painter, bool absoluteIndex, bool visible);
  // firstIndex = the number of leading items without a value.
  void UpdateFirstIndex();

  ValueAxis valueAxis;
  const ChartArea* area = nullptr;  // the pane drawn in
  int drawType = 0;
  int paletteIndex = 0;
  std::wstring name;
  int lineWidth = 1;
  int firstIndex = 0;
  int decimals = 2;
  std::wstring headerText;  // at most 127 characters
  std::uint32_t headerColour = 0;

 private:
  int X(int i, bool absoluteIndex) const;
  double Y(double value) const;
  void UpdateHeader(const korvane::SeriesItem& item);
  void DrawColumns(D2dPainter& painter, bool absoluteIndex, int first, int last);
  void DrawSticks(D2dPainter& painter, bool absoluteIndex, int first, int last);
  void DrawIcons(D2dPainter& painter, bool absoluteIndex, int first, int last);
  void DrawTexts(D2dPainter& painter, bool absoluteIndex, int first, int last);
};

class CIndicatorGroup final : public SeriesObject, public IPaneIndicator {
 public:
  explicit CIndicatorGroup(ChartArea* pane) : area(pane) {}
  ~CIndicatorGroup() override;
  CIndicatorGroup(const CIndicatorGroup&) = delete;
  CIndicatorGroup& operator=(const CIndicatorGroup&) = delete;

  // ---- IPaneIndicator ----
  int AxisKind() const override { return groupKind; }
  int Decimals() const override { return MaxDecimals(); }
  // False for a group whose lines give no range.
  bool ValueRange(std::int64_t multiplier, double& low, double& high) override;
  bool UsesSecondScale() const override { return HasSecondAxisSeries(); }
  bool SecondRange(std::int64_t multiplier, double& low, double& high) override;
  void SetAxes(const ValueAxis& main, const ValueAxis& second) override { SetValueAxes(main, second); }
  void Draw(D2dPainter& painter, bool isTimeSharing, bool shown) override { DrawSeries(painter, isTimeSharing, shown); }
  float DrawTitle(D2dPainter& painter, const D2D_RECT_F& strip, float x) override;
  CIndicatorGroup* AsGroup() override { return this; }
  // The pane record keeps the group's indicator by name with its parameters.
  bool PaneRecordEntry(std::wstring& n, int& count, float (&p)[6]) const override {
    // A strategy's plot belongs to the strategy, which places it again.
    if (name.empty() || quantGroup) return false;
    n = name;
    count = paramCount;
    for (int i = 0; i < 6; ++i) p[i] = params[i];
    return true;
  }

  void DrawSeries(D2dPainter& painter, bool absoluteIndex, bool visible);
  // The host's results: lines made to match, filled and classified (their
  // palette entries counted on from paletteCounter).
  void SetResult(const korvane::IndexResults* result, int precision, int& paletteCounter, bool shortDecimals);
  bool GetGroupRange(double& low, double& high, std::int64_t multiplier);
  // A quant strategy's plotted line, declared by its plot record.
  void AddSeries(const korvane::QuantPlotRecord& plot);
  // Every line takes the strategy's points of its name from QuantLink
  // (newest first there, leaving out the `skip` newest; at most `max`).
  void LoadQuantSeries(std::uint32_t strategyId, bool flag, int skip, int max);
  void AddGreekLine();
  void SetFirstSeriesData(const korvane::SeriesItem* points, int count);
  // Deletes every line (a bar-colouring line leaves the pane first).
  void Clear();
  void SetValueAxes(const ValueAxis& first, const ValueAxis& second);
  bool GetSecondAxisRange(double& low, double& high);
  bool HasSecondAxisSeries() const;
  int MaxDecimals() const;
  // "NAME(p1,p2,...)" at most 127 characters.
  std::wstring FormatTitle() const;

  std::vector<std::unique_ptr<CIndicatorSeries>> series;
  std::wstring name;
  int paramCount = 0;
  float params[6] = {};
  int groupKind = 1;
  ChartArea* area;
  bool isGreeksGroup = false;
  bool quantGroup = false;  // made from a strategy's plot records
  ValueAxis valueAxis;

 private:
  std::unique_ptr<CIndicatorSeries> NewLine();
  void DropLine(CIndicatorSeries* line);
};

}  // namespace quoteboard
