// An IndicatorHub for client plug-ins' tests: a catalogue from a table (the
// standard one: MA and BOLL on the price chart, VOL, MACD, KDJ, RSI, WR,
// BIAS, the user indicator ZC and the option-value indicator IV of kind 7)
// and indicator objects whose calculation is a plain formula per name: MA
// one line "MA<n>" per parameter (the mean close of n bars), VOL columns of
// each bar's volume (hollow on a rising bar) and "MAVOL<n>" lines, BOLL its
// middle, upper and lower band, ZC columns of close - open; any other name
// one line "<name><i>" per parameter holding the close. A test replaces a
// formula with SetScript. Every operation is traced ("NewIndexObject MA",
// "Calculate MA", "CalculateNew VOL", "DeleteIndexObject MA",
// "ReloadCatalog"). One thread at a time, as the interface asks.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvane/IndicatorHubApi.h"

namespace fakes {

struct FakeIndexEntry {
  std::wstring name;
  int type = 3;
  bool hot = true;
  bool main = false;
  // Parameter names with their four numbers (Values[0] the default).
  std::vector<std::pair<std::wstring, std::array<float, 4>>> params;
};

// What a formula sees of the object it computes.
struct FakeCalcInput {
  const korvane::CltHisQuoteData* bars = nullptr;
  int count = 0;
  bool tick = false;
  std::array<float, 6> params{};
  int paramCount = 0;
  std::string contract;
  char periodKind = 0;
  int interval = 0;
};

// One plot record a formula makes: its points one per bar.
struct FakePlot {
  std::wstring name;
  int kind = 1;
  int colour = 0;
  int width = 1;
  std::vector<korvane::PlotPoint> points;
};

// A point with a value (NaN: none) and, by kind, its second value, colour
// and other fields laid out as the plot record's kind reads them.
korvane::PlotPoint FakePoint(double value);
korvane::PlotPoint FakeColumn(double value, double value2, int colour, bool hollow);
korvane::PlotPoint FakeSegment(double value, int otherBar, double value2, int colour, int width);

using FakeFormula = std::function<std::vector<FakePlot>(const FakeCalcInput&)>;

class FakeIndicatorHub {
 public:
  FakeIndicatorHub();
  explicit FakeIndicatorHub(std::vector<FakeIndexEntry> catalogue);
  ~FakeIndicatorHub();
  FakeIndicatorHub(const FakeIndicatorHub&) = delete;
  FakeIndicatorHub& operator=(const FakeIndicatorHub&) = delete;

  static std::vector<FakeIndexEntry> StandardCatalogue();

  korvane::IndicatorHubAPI* Api();
  std::vector<std::string> Calls() const;
  void ClearCalls();
  // Objects made and not yet deleted.
  int LiveObjects() const;
  void SetFormula(const std::wstring& name, FakeFormula formula);
  // Runs inside every Calculate and CalculateNew before it computes.
  void WhileCalculating(std::function<void()> fn);
  // The parameters the last calculation of `name` saw (empty when none ran).
  std::vector<float> LastParams(const std::wstring& name) const;
  // The contract text and period the last calculation of `name` saw.
  std::string LastContract(const std::wstring& name) const;

 private:
  class Hub;
  std::unique_ptr<Hub> hub_;
};

}  // namespace fakes
