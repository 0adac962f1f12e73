// The strategy's bar series as Python lists, one BarSeries per series key
// ("%s^%c^%d" of its SeriesDesc), filled by the engine with every history
// and live bar before the script sees the bar, read by c_base_api's bar
// functions. Changed and read only with the interpreter lock held.
#pragma once
#include <Python.h>

#include <cstdint>
#include <map>
#include <string>

#include "ScriptApi.h"

namespace korvane::strategyhost {

class CStrategy;

enum BarList : int {
  kListTime = 0,
  kListSpare,
  kListTradeDate,
  kListTotal,
  kListOpenInt,
  kListAverage,
  kListVolume,
  kListOpen,
  kListHigh,
  kListLow,
  kListClose,
  kListMedian,
  kListTypical,
  kListWeighted,
  kBarListCount
};

struct BarSeries {
  CltHisQuoteData Bar{};  // the newest bar; its Index is the series' KLineIndex
  std::int32_t DataMaxLen = 0;
  bool Tick = false;
  PyObject* Lists[kBarListCount] = {};
};

class BarSeriesStore {
 public:
  // The lists stay with the interpreter, which is never finalised.
  BarSeriesStore() = default;
  BarSeriesStore(const BarSeriesStore&) = delete;
  BarSeriesStore& operator=(const BarSeriesStore&) = delete;

  // With the lock held: the bar into its series; dataMaxLen is the series'
  // when this bar creates it.
  void Apply(const BarEntry& bar, std::int32_t dataMaxLen);
  // With the lock held: every series dropped.
  void Clear();
  // With the lock held; null when the key has no series.
  const BarSeries* Find(const std::string& key) const;

  // "%s^%c^%d" of the series.
  static std::string KeyOf(const SeriesDesc& series);
  // The DataMaxLen of the engine's first series configuration with the key
  // (0 when none has it).
  static std::int32_t DataMaxLenOf(CStrategy& engine, const std::string& key);

 private:
  std::map<std::string, BarSeries> series_;
};

}  // namespace korvane::strategyhost
