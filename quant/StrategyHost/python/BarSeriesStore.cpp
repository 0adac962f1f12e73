/*
 * Keeps the bars of each series as parallel Python lists, one per value, where the same position
 * in each list belongs to the same bar. Apply compares bar numbers: a higher one appends, an equal
 * one overwrites the last entry, a lower one is ignored; afterwards long lists are trimmed.
 * BarValues creates the Python objects and the two list helpers take them over. Nothing here
 * acquires the interpreter lock, so callers must hold it.
 */
#include "BarSeriesStore.h"

#include <cstring>
#include <mutex>

#include "Strategy.h"

namespace korvane::strategyhost {
namespace {

// Takes over the caller's reference: PyList_Append adds its own, so this one is dropped. A null
// value means its creation failed; the error is cleared so that it does not surface in a later
// Python call.
void Append(PyObject* list, PyObject* value) {
  if (!value) {
    PyErr_Clear();
    return;
  }
  PyList_Append(list, value);
  Py_DECREF(value);
}

// Consumes the value on every path; with an empty list no one takes it over, so it is released
// here.
void ReplaceLast(PyObject* list, PyObject* value) {
  if (!value) {
    PyErr_Clear();
    return;
  }
  const Py_ssize_t n = PyList_GET_SIZE(list);
  if (n == 0) {
    Py_DECREF(value);
    return;
  }
  PyList_SetItem(list, n - 1, value);  // steals the reference
}

// The values of one bar in list order (the spare list has none).
struct BarValues {
  // These are new references and no destructor drops them: whoever builds a BarValues must hand on
  // or release each one.
  PyObject* Values[kBarListCount] = {};
  BarValues(const CltHisQuoteData& b, bool tick) {
    double open, high, low, close = b.Close;
    std::uint64_t volume;
    if (tick) {
      // With all four prices equal, the derived lists hold the last price too.
      open = high = low = b.Close;
      std::uint32_t lastQty;
      std::memcpy(&lastQty, reinterpret_cast<const std::uint8_t*>(&b) + 40, sizeof lastQty);
      volume = lastQty;
    } else {
      open = b.Open;
      high = b.High;
      low = b.Low;
      volume = b.Qty;
    }
    Values[kListTime] = PyLong_FromUnsignedLongLong(b.DateTimeStamp);
    Values[kListTradeDate] = PyLong_FromUnsignedLong(b.TradeDate);
    Values[kListTotal] = PyLong_FromUnsignedLongLong(b.TotalQty);
    Values[kListOpenInt] = PyLong_FromUnsignedLongLong(b.PositionQty);
    // A tick has no settlement price: its average list holds the last price.
    Values[kListAverage] = PyFloat_FromDouble(tick ? b.Close : b.Average);
    Values[kListVolume] = PyLong_FromUnsignedLongLong(volume);
    Values[kListOpen] = PyFloat_FromDouble(open);
    Values[kListHigh] = PyFloat_FromDouble(high);
    Values[kListLow] = PyFloat_FromDouble(low);
    Values[kListClose] = PyFloat_FromDouble(close);
    // With open 10, high 14, low 8 and close 12 the median is 11, the typical price 11.33 and the
    // weighted one 11.
    Values[kListMedian] = PyFloat_FromDouble((high + low) * 0.5);
    Values[kListTypical] = PyFloat_FromDouble((high + low + close) / 3);
    Values[kListWeighted] = PyFloat_FromDouble((high + low + close + open) * 0.25);
  }
};

}  // namespace

std::string BarSeriesStore::KeyOf(const SeriesDesc& series) { return MakeKLineKey(series); }

// Returns 0 for a series that is not configured, which Apply treats as having no length of its
// own.
std::int32_t BarSeriesStore::DataMaxLenOf(CStrategy& engine, const std::string& key) {
  std::lock_guard<std::recursive_mutex> lock(engine.DataLock());
  const StrategyConfig& config = engine.Config();
  const std::uint32_t n = config.ContCount < kMaxBarSeries ? config.ContCount : kMaxBarSeries;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (MakeKLineKey(config.ContValue[i]) == key) return static_cast<std::int32_t>(config.ContValue[i].DataMaxLen);
  }
  return 0;
}

void BarSeriesStore::Apply(const BarEntry& entry, std::int32_t dataMaxLen) {
  if (!entry.Series) return;
  const std::string key = KeyOf(*entry.Series);
  auto it = series_.find(key);
  if (it == series_.end()) {
    BarSeries s;
    s.Bar = entry.Bar;
    // Starting at 0 makes the first bar count as new, provided bar numbers begin at 1; a bar
    // numbered 0 would add nothing.
    s.Bar.Index = 0;
    // Fixed when the series is created; the dataMaxLen of later calls has no effect.
    s.DataMaxLen = dataMaxLen;
    s.Tick = entry.Series->KLineType == 'T' && entry.Series->KLineSlice == 0;
    for (PyObject*& l : s.Lists) {
      l = PyList_New(0);
      if (!l) {
        PyErr_Clear();
        // Releases the lists made so far and stores no series, so the next bar tries again.
        for (PyObject*& made : s.Lists) Py_CLEAR(made);
        return;
      }
    }
    it = series_.emplace(key, s).first;
  }
  BarSeries& s = it->second;
  const std::uint32_t current = s.Bar.Index;
  const std::uint32_t index = entry.Bar.Index;
  if (current < index) {
    s.Bar = entry.Bar;
    BarValues v(entry.Bar, s.Tick);
    for (int i = 0; i < kBarListCount; ++i) {
      if (i != kListSpare) Append(s.Lists[i], v.Values[i]);
    }
  } else if (current == index && !s.Tick) {
    // An update of the current bar: its values, its trade date kept.
    BarValues v(entry.Bar, s.Tick);
    for (int i = 0; i < kBarListCount; ++i) {
      if (i == kListSpare) continue;
      if (i == kListTradeDate) {
        Py_XDECREF(v.Values[i]);
        continue;
      }
      ReplaceLast(s.Lists[i], v.Values[i]);
    }
  } else {
    return;
  }
  // Trim in one step: at max(2000, 2m) bars the newest m stay. A series
  // without a positive DataMaxLen keeps its newest 1000 at 2000, so that no
  // list empties while the bar number goes on.
  const Py_ssize_t n = PyList_GET_SIZE(s.Lists[kListOpen]);
  const Py_ssize_t m = s.DataMaxLen > 0 ? s.DataMaxLen : 1000;
  // A DataMaxLen of 500 trims at 2000 bars down to 500, one of 3000 at 6000 down to 3000. Waiting
  // for the limit avoids shifting the lists on every bar.
  const Py_ssize_t limit = s.DataMaxLen > 0 ? (2 * m > 2000 ? 2 * m : 2000) : 2000;
  if (n >= limit && n > m) {
    for (int i = 0; i < kBarListCount; ++i) {
      const Py_ssize_t len = PyList_GET_SIZE(s.Lists[i]);
      // The spare list stays empty, so its drop is negative and it is left alone.
      const Py_ssize_t drop = len - m;
      if (drop > 0 && PyList_SetSlice(s.Lists[i], 0, drop, nullptr) != 0) PyErr_Clear();
    }
  }
}

void BarSeriesStore::Clear() {
  for (auto& [key, s] : series_) {
    // The lists must be released before the entries go, since the map holds only plain pointers to
    // them.
    for (PyObject*& l : s.Lists) Py_CLEAR(l);
  }
  series_.clear();
}

// The store keeps ownership of the entry and its lists; the pointer must not be used after Clear.
const BarSeries* BarSeriesStore::Find(const std::string& key) const {
  auto it = series_.find(key);
  return it == series_.end() ? nullptr : &it->second;
}

}  // namespace korvane::strategyhost
