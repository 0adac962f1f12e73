// One indicator on one chart: its entry, the chart's bars (not copied),
// contract, period and parameter values, and the plot records its script
// draws. A run (Calculate or CalculateNew) makes the 22 bar lists, runs the
// entry's handle_data once per bar and releases the lists; KorvaneCore's
// functions work on the current object at its current bar. Every method
// that touches Python needs the interpreter lock.
#pragma once
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Catalog.h"
#include "korvane/IndicatorHubApi.h"

namespace korvane::indicatorhub {

// A point value that draws nothing.
inline constexpr double kNoPlotValue = std::numeric_limits<double>::quiet_NaN();

enum BarList : int {
  kClose, kOpen, kHigh, kLow, kVol, kPosition, kBidPrice, kBidVol, kAskPrice, kAskVol, kBuyVol, kSellVol,
  kDate, kDay, kHour, kMinute, kMonth, kTime, kWeekDay, kYear, kAverage, kTradeDate, kBarListCount
};

class IndexObject final : public IIndexObject {
 public:
  explicit IndexObject(IndexInfo* info);
  ~IndexObject();
  IndexObject(const IndexObject&) = delete;
  IndexObject& operator=(const IndexObject&) = delete;

  IndexResults* GetResults() override { return &results_; }
  IIndexInfo* GetInfo() override { return info_; }
  void SetBars(const CltHisQuoteData* bars, int count, bool tick) override;
  void SetContractNo(const char* text) override;
  void SetPeriod(char kind, int interval) override;

  // 1 done, 0 the script failed (now or in an earlier run).
  int Run(bool incremental);
  // Drops every Python reference the object holds (lock held).
  void ReleasePython();
  // Forgets the Python references without touching Python (after the
  // interpreter was finalised).
  void AbandonPython();

  // ---- What KorvaneCore reads and writes.
  bool InRun() const { return lists_[0] != nullptr; }
  PyObject* BarSlice(BarList which) const;  // new reference
  int CurrentBar() const { return results_.CurrentBar; }
  const char* ContractNo() const { return contract_; }
  char PeriodKind() const { return periodKind_[0]; }
  int Interval() const { return interval_; }
  // The record of that name and kind, made when missing, its points grown
  // to the list length.
  PlotRecord& FindPlot(const std::wstring& name, int kind);
  // The point a plot call at bar `bar` writes.
  PlotPoint& PointAt(PlotRecord& record, int bar);
  PyObject* LoadSeries(const std::wstring& name);  // new reference

 private:
  void MakeBarLists();
  void ReleaseBarLists();
  void FillBar(int i);
  bool RunHandleData();
  void FreePlots();
  void ClearSeries();

  struct SeriesEntry {
    int calls = 0;
    int lastBar = -1;
    std::map<int, PyObject*> lists;
  };

  IndexResults results_{};
  int listLength_ = 0;
  IndexInfo* info_;
  bool error_ = false;
  PyObject* lists_[kBarListCount] = {};
  std::unordered_map<std::wstring, SeriesEntry> series_;
  const CltHisQuoteData* bars_ = nullptr;
  int count_ = 0;
  bool tick_ = false;
  char contract_[101] = {};
  char periodKind_[2] = {};
  int interval_ = 0;
  std::vector<PlotRecord> records_;
  std::vector<std::wstring> names_;
  std::vector<std::vector<PlotPoint>> points_;
};

// The indicator objects alive in the process (made by NewIndexObject, not
// yet deleted): calculations and KorvaneCore act only on these.
bool IsLiveObject(const IIndexObject* object);
IndexObject* NewObject(IndexInfo* info);
void DeleteObject(IIndexObject* object);

// The object KorvaneCore's functions work on, or null.
IndexObject* CurrentObject();
void SetCurrent(IIndexObject* object);

}  // namespace korvane::indicatorhub
