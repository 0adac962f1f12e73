/*
 * Runs an indicator's script over an array of bars and keeps the plots and series that belong to
 * it. Run creates the Python lists, FillBar converts bars into them, and RunHandleData calls the
 * script once per bar; CurrentBar in results_ tells BarSlice and LoadSeries where the run stands.
 * The set of live objects and the current one are shared by the whole process, and pointers from
 * callers are matched against that set before use. Python references must be released or abandoned
 * before an object is deleted, which DeleteObject takes care of.
 */
#include "IndexObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "PyText.h"
#include "PythonHost.h"
#include "platform/Codepage.h"

namespace korvane::indicatorhub {
namespace {

// Never deleted, so it can still be used while static objects are destroyed at exit, for example
// by the destructor of Hub.
std::set<IndexObject*>& LiveObjects() {
  static std::set<IndexObject*>* live = new std::set<IndexObject*>();
  return *live;
}

IndexObject* g_current = nullptr;

PlotPoint EmptyPoint() {
  PlotPoint p{};
  p.Value = kNoPlotValue;
  return p;
}

std::uint64_t Word(const std::uint8_t* bytes) {
  std::uint64_t v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Takes the eight bytes as they are, without converting the number: 1.0 gives 0x3FF0000000000000,
// not 1.
std::uint64_t Bits(double value) {
  std::uint64_t v;
  std::memcpy(&v, &value, sizeof v);
  return v;
}

// 1 Monday ... 7 Sunday.
long WeekDayOf(long day, long month, long year) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the year. Day 1, month 1, year 2024 becomes month 13 of 2023; the sum is 2548, a
  // multiple of 7, so the result is 1.
  if (month == 1 || month == 2) {
    month += 12;
    year -= 1;
  }
  return (day + 2 * month + (3 * month + 3) / 5 + year + year / 4 - year / 100 + year / 400) % 7 + 1;
}

void SetItem(PyObject* list, int i, PyObject* value) {
  // A fresh list's slot is empty; a slot filled before is replaced.
  PyObject* old = PyList_GET_ITEM(list, i);
  // The macro takes over the reference to value and does not release the old item, hence the
  // separate release after the slot is rewritten.
  PyList_SET_ITEM(list, i, value);
  Py_XDECREF(old);
}

}  // namespace

IndexObject::IndexObject(IndexInfo* info) : info_(info) {}

IndexObject::~IndexObject() = default;

void IndexObject::SetBars(const CltHisQuoteData* bars, int count, bool tick) {
  // The bars are not copied: the array must stay alive for as long as this object may run on it.
  bars_ = bars;
  count_ = bars == nullptr ? 0 : std::max(count, 0);
  tick_ = tick;
}

void IndexObject::SetContractNo(const char* text) {
  std::memset(contract_, 0, sizeof contract_);
  if (text != nullptr) std::strncpy(contract_, text, sizeof contract_ - 1);
}

void IndexObject::SetPeriod(char kind, int interval) {
  periodKind_[0] = kind;
  periodKind_[1] = 0;
  interval_ = interval;
}

// The records point into points_ and results_ points into records_, so all of them are reset
// together.
void IndexObject::FreePlots() {
  records_.clear();
  names_.clear();
  points_.clear();
  results_.Records = nullptr;
  results_.Count = 0;
}

void IndexObject::MakeBarLists() {
  // The slots start out null and the previous pointers are overwritten, so the lists must have
  // been released before and FillBar must fill a slot before it is read.
  for (PyObject*& list : lists_) list = PyList_New(listLength_);
}

void IndexObject::ReleaseBarLists() {
  for (PyObject*& list : lists_) Py_CLEAR(list);
  // LoadSeries recognises the start of a full run by a zero call count at bar 0, so the count is
  // reset after each run.
  for (auto& [name, entry] : series_) entry.calls = 0;
}

void IndexObject::ClearSeries() {
  for (auto& [name, entry] : series_)
    for (auto& [ordinal, list] : entry.lists) Py_XDECREF(list);
  series_.clear();
}

void IndexObject::ReleasePython() {
  ReleaseBarLists();
  ClearSeries();
}

void IndexObject::AbandonPython() {
  // The interpreter is gone and its memory with it.
  for (PyObject*& list : lists_) list = nullptr;
  series_.clear();
}

void IndexObject::FillBar(int i) {
  results_.CurrentBar = i;
  // The list length is fixed when Run starts; a bar beyond it has no slot.
  if (i >= listLength_) return;
  const CltHisQuoteData& bar = bars_[i];
  // The stamp is a decimal number of the form YYYYMMDDhhmmssmmm. From 20240305093015250 come day
  // 5, month 3, year 2024, hour 9, minute 30, time 93015 and date 1240305.
  const std::uint64_t d = bar.DateTimeStamp;
  const long day = static_cast<long>(d / 1000000000ULL % 100);
  const long month = static_cast<long>(d / 100000000000ULL % 100);
  const long year = static_cast<long>(d / 10000000000000ULL);
  const double close = bar.Close;
  auto price = [&](BarList which, double v) { SetItem(lists_[which], i, PyFloat_FromDouble(v)); };
  auto whole = [&](BarList which, std::uint64_t v) { SetItem(lists_[which], i, PyLong_FromUnsignedLongLong(v)); };
  auto number = [&](BarList which, long v) { SetItem(lists_[which], i, PyLong_FromLong(v)); };
  price(kClose, close);
  // In tick mode Open and High carry the bid and ask prices, and Low and Average the raw bits of
  // two volumes, so these four lists all receive Close.
  price(kOpen, tick_ ? close : bar.Open);
  price(kHigh, tick_ ? close : bar.High);
  price(kLow, tick_ ? close : bar.Low);
  price(kAverage, tick_ ? close : bar.Average);
  whole(kVol, tick_ ? (bar.Qty & 0xFFFFFFFFULL) : bar.Qty);
  whole(kPosition, bar.PositionQty);
  price(kBidPrice, tick_ ? bar.Open : 0.0);
  price(kAskPrice, tick_ ? bar.High : 0.0);
  whole(kBidVol, tick_ ? Bits(bar.Low) : 0);
  whole(kAskVol, tick_ ? Bits(bar.Average) : 0);
  whole(kBuyVol, tick_ ? Word(bar.Reserved80) : 0);
  whole(kSellVol, tick_ ? Word(bar.Reserved80 + 8) : 0);
  number(kDate, static_cast<long>(d / 1000000000ULL) - 19000000L);
  number(kDay, day);
  number(kHour, static_cast<long>(d / 10000000ULL % 100));
  number(kMinute, static_cast<long>(d / 100000ULL % 100));
  number(kMonth, month);
  number(kTime, static_cast<long>(d % 1000000000ULL / 1000));
  number(kWeekDay, WeekDayOf(day, month, year));
  number(kYear, year);
  number(kTradeDate, static_cast<long>(bar.TradeDate));
}

bool IndexObject::RunHandleData() {
  // An entry without a module counts as success, so Run goes on through the bars and computes
  // nothing.
  if (info_->module == nullptr) return true;
  PyObject* function = PyObject_GetAttrString(info_->module, "handle_data");
  if (function != nullptr && !PyCallable_Check(function)) {
    Py_CLEAR(function);
    PyErr_SetString(PyExc_TypeError, "handle_data is not callable");
  }
  PyObject* args = nullptr;
  if (function != nullptr) {
    const int n = info_->GetParamCount();
    args = PyList_New(n);
    for (int k = 0; args != nullptr && k < n; ++k) PyList_SET_ITEM(args, k, PyFloat_FromDouble(Params[k]));
  }
  PyObject* result = args != nullptr ? PyObject_CallOneArg(function, args) : nullptr;
  Py_XDECREF(args);
  Py_XDECREF(function);
  // A missing function, a failed argument list and an exception in the script all end here. Run
  // tests error_ before each call, so the script is not called again while it is set.
  if (result == nullptr) {
    ReportScriptError();
    error_ = true;
    return false;
  }
  Py_DECREF(result);
  return true;
}

int IndexObject::Run(bool incremental) {
  // Saved now because FillBar overwrites CurrentBar. The last bar is computed again: after 100
  // bars CurrentBar is 99, so with 102 bars the script runs for 99, 100 and 101.
  const int start = incremental ? results_.CurrentBar : 0;
  listLength_ = count_;
  if (!incremental) {
    FreePlots();
    results_.CurrentBar = 0;
  }
  MakeBarLists();
  if (std::any_of(std::begin(lists_), std::end(lists_), [](PyObject* l) { return l == nullptr; })) {
    ReportScriptError();
    ReleaseBarLists();
    return 0;
  }
  int result = 1;
  if (incremental) {
    // The lists are new in each run, so the earlier bars must be filled in before the script
    // resumes.
    for (int i = 0; i < count_; ++i) FillBar(i);
    for (int i = start; i < count_ && result == 1; ++i) {
      results_.CurrentBar = i;
      if (error_ || !RunHandleData()) result = 0;
    }
  } else {
    for (int i = 0; i < count_ && result == 1; ++i) {
      FillBar(i);
      if (error_ || !RunHandleData()) result = 0;
    }
  }
  ReleaseBarLists();
  return result;
}

PyObject* IndexObject::BarSlice(BarList which) const {
  PyObject* list = lists_[which];
  // Ends at the current bar, which hides later bars already filled in an incremental run and slots
  // still empty in a full one.
  const int end = std::min(results_.CurrentBar + 1, listLength_);
  return PyList_GetSlice(list, 0, std::max(end, 0));
}

// A plot is identified by the first 20 characters of its name together with its kind, so one name
// can have a record for each kind.
PlotRecord& IndexObject::FindPlot(const std::wstring& name, int kind) {
  const std::wstring cut = name.substr(0, 20);
  std::size_t at = 0;
  while (at < records_.size() && (records_[at].Kind != kind || names_[at] != cut)) ++at;
  if (at == records_.size()) {
    PlotRecord record{};
    const std::u16string u16 = platform::WideToUtf16(cut);
    std::memcpy(record.Name, u16.data(), std::min<std::size_t>(u16.size(), 20) * sizeof(char16_t));
    record.Kind = kind;
    record.Special = cut == L"POS" || cut == L"ZC" ? 1 : 0;
    records_.push_back(record);
    names_.push_back(cut);
    points_.emplace_back();
    // Adding a record may move the whole array, so the published pointer is renewed; a reference
    // returned by an earlier call may no longer be valid.
    results_.Records = records_.data();
    results_.Count = static_cast<std::int32_t>(records_.size());
  }
  PlotRecord& record = records_[at];
  std::vector<PlotPoint>& points = points_[at];
  if (points.size() < static_cast<std::size_t>(listLength_) || points.empty()) {
    // Old points keep their bars; the new ones hold nothing.
    points.resize(std::max<std::size_t>(static_cast<std::size_t>(listLength_), 1), EmptyPoint());
    record.Points = points.data();
    record.PointCount = static_cast<std::int32_t>(points.size());
  }
  return record;
}

PlotPoint& IndexObject::PointAt(PlotRecord& record, int bar) {
  // FindPlot gives a record at least one point, so the clamp has a valid index: with 100 points,
  // bar -3 gives 0 and bar 500 gives 99.
  const int index = std::min(std::max(bar, 0), record.PointCount - 1);
  return record.Points[index];
}

// Calls with the same name within one bar are told apart by their order: the first gets list 0,
// the second list 1, and the next bar hands out the same lists again. A script must therefore keep
// its order of calls from bar to bar.
PyObject* IndexObject::LoadSeries(const std::wstring& name) {
  SeriesEntry& entry = series_[name.substr(0, 20)];
  const int bar = results_.CurrentBar;
  if (entry.calls == 0 && bar == 0) {
    // A new full run begins.
    for (auto& [ordinal, list] : entry.lists) Py_XDECREF(list);
    entry.lists.clear();
    entry.lastBar = -1;
  }
  if (bar != entry.lastBar) {
    entry.calls = 0;
    entry.lastBar = bar;
  }
  PyObject*& list = entry.lists[entry.calls];
  if (list == nullptr) list = PyList_New(0);
  if (list == nullptr) {
    // The lookup above has already inserted a null slot for this ordinal, which must not stay
    // behind.
    entry.lists.erase(entry.calls);
    return nullptr;
  }
  ++entry.calls;
  // The caller gets its own reference; the map keeps the other, so the list lives on to the next
  // bar.
  Py_INCREF(list);
  return list;
}

// ---- The live objects and the current one.

bool IsLiveObject(const IIndexObject* object) {
  // Compared by address alone: an object of another kind is never cast.
  const auto& live = LiveObjects();
  return object != nullptr && std::any_of(live.begin(), live.end(), [&](IndexObject* o) {
           return static_cast<const IIndexObject*>(o) == object;
         });
}

IndexObject* NewObject(IndexInfo* info) {
  auto* object = new IndexObject(info);
  LiveObjects().insert(object);
  return object;
}

// A null or unknown pointer is ignored. The Python references go first, because the destructor
// does not release them.
void DeleteObject(IIndexObject* object) {
  IndexObject* own = nullptr;
  for (IndexObject* o : LiveObjects())
    if (static_cast<IIndexObject*>(o) == object) own = o;
  if (own == nullptr) return;
  if (PythonUsable()) {
    PythonLock lock;
    own->ReleasePython();
  } else {
    own->AbandonPython();
  }
  if (g_current == own) g_current = nullptr;
  LiveObjects().erase(own);
  delete own;
}

IndexObject* CurrentObject() { return g_current; }

// A null or unknown pointer leaves no current object.
void SetCurrent(IIndexObject* object) {
  // Only an object of this hub that is still alive can become current.
  g_current = nullptr;
  for (IndexObject* o : LiveObjects())
    if (static_cast<IIndexObject*>(o) == object) g_current = o;
}

}  // namespace korvane::indicatorhub
