// The bar and history functions: the newest values, arrays and daily values
// of the bar series store, stored history and bar records, the position of
// the current bar, and the two series set-ups of initialize.
#include <cstring>
#include <string>
#include <vector>

#include "Args.h"
#include "BarSeriesStore.h"
#include "Messages.h"
#include "Module.h"
#include "Results.h"
#include "Strategy.h"
#include "TriggerDicts.h"

namespace korvane::strategyhost {
namespace {

// Splits a seventeen-digit stamp yyyymmddHHMMSSmmm into its date and its nine time digits:
// 20240105093000000 / 10^9 is 20240105, and the remainder is 93000000.
constexpr std::uint64_t kDateDivisor = 1000000000ULL;

// Only the first letter counts, and case matters. A null or empty text is refused.
bool IsBarType(const char* type) { return type && (type[0] == 'D' || type[0] == 'M' || type[0] == 'T'); }

// The series key of contract, bar type and slice: the main series for an
// empty contract; false with a ValueError for a refused type or slice.
bool SeriesKey(const wchar_t* name, const char* contract, const char* type, int slice, std::string* key) {
  // This comes before the checks below, so with an empty contract the type and slice are neither
  // checked nor used.
  if (!contract || !*contract) {
    *key = ApiEngine().DefaultBarKey();
    return true;
  }
  // A missing or empty type is let through and leaves its part of the key empty: contract "X" with
  // slice 0 gives "X^^0", while type "M" and slice 5 give "X^M^5".
  if (type && *type && !IsBarType(type)) {
    ValueErrorOf(ApiText::KLineType);
    return false;
  }
  if (slice < 0) {
    ValueErrorOf(ApiText::NotBelowZero, name, L"KLineValue");
    return false;
  }
  *key = std::string(contract) + "^" + TextArg(type) + "^" + std::to_string(slice);
  return true;
}

// "s|s|i" and the key; false with the error set.
bool KeyArgs(PyObject* args, const wchar_t* name, std::string* key) {
  // ParseArgs leaves omitted optional arguments untouched, so these initial values are the
  // defaults SeriesKey receives.
  const char* contract = nullptr;
  const char* type = nullptr;
  int slice = 0;
  if (!ParseArgs(args, name, "s|si", &contract, &type, &slice)) return false;
  return SeriesKey(name, contract, type, slice, key);
}

// A missing store and an unknown key both come back as null, so callers need a single test.
const BarSeries* FindSeries(const std::string& key) {
  BarSeriesStore* store = Store();
  return store ? store->Find(key) : nullptr;
}

// Returns a borrowed reference, or null for a missing or empty list. A caller that hands the
// object to Python must take its own reference first.
PyObject* LastOf(const BarSeries& s, int list) {
  PyObject* l = s.Lists[list];
  const Py_ssize_t n = l ? PyList_GET_SIZE(l) : 0;
  return n > 0 ? PyList_GET_ITEM(l, n - 1) : nullptr;
}

// ---- Newest values ----

enum class Newest { Date, Time, TradeDate };

// Date and Time are both cut from the newest stamp in the time list; TradeDate has a list of its
// own. Each instantiation is a separate function, as the method table needs.
template <Newest What>
PyObject* NewestValue(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"Date", L"Time", L"TradeDate"};
  return Guarded([&]() -> PyObject* {
    std::string key;
    if (!KeyArgs(args, kNames[static_cast<int>(What)], &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    // Before the first bar the answer is the int 0, for Time as well, which otherwise returns a
    // float.
    if (!s || s->Bar.Index == 0) return PyLong_FromLong(0);
    PyObject* last = LastOf(*s, What == Newest::TradeDate ? kListTradeDate : kListTime);
    if (!last) return PyLong_FromLong(0);
    // The list keeps its own reference, so the result needs a new one.
    if (What == Newest::TradeDate) return Py_NewRef(last);
    const unsigned long long stamp = PyLong_AsUnsignedLongLong(last);
    // The conversion's error value is also a possible number, so only the pending exception tells
    // a failure apart.
    if (PyErr_Occurred()) return nullptr;
    if (What == Newest::Date) return PyLong_FromUnsignedLongLong(stamp / kDateDivisor);
    // The time becomes a fraction whose decimals are the digits HHMMSSmmm: 09:30:00.000 is
    // 93000000 / 10^9 = 0.093.
    return PyFloat_FromDouble(static_cast<double>(stamp % kDateDivisor) / 1e9);
  });
}

// ---- Arrays ----

template <int List>
PyObject* ArrayOf(PyObject*, PyObject* args, PyObject*) {
  // The name is used only in error messages. Any list not tested here is reported as OpenInt, so a
  // new instantiation needs its own branch.
  const wchar_t* name = List == kListOpen      ? L"Open"
                        : List == kListHigh    ? L"High"
                        : List == kListLow     ? L"Low"
                        : List == kListClose   ? L"Close"
                        : List == kListAverage ? L"Average"
                        : List == kListVolume  ? L"Vol"
                                               : L"OpenInt";
  return Guarded([&]() -> PyObject* {
    std::string key;
    if (!KeyArgs(args, name, &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    if (!s || s->Bar.Index == 0) return ListToNumpy(nullptr);
    // The length of the open list sets the starting point for whichever list is asked for, which
    // relies on the lists of a series running in parallel.
    const Py_ssize_t n = PyList_GET_SIZE(s->Lists[kListOpen]);
    // A negative DataMaxLen (E_SetBarInterval passes any int on) limits
    // nothing, as 0 does, rather than slicing past the end.
    const Py_ssize_t m = s->DataMaxLen;
    // With 500 stored bars and a limit of 200 the slice starts at 300 and holds the newest 200.
    // With 150 bars it starts at 0.
    const Py_ssize_t from = m > 0 && m < n ? n - m : 0;
    PyObject* slice = PyList_GetSlice(s->Lists[List], from, PyList_GET_SIZE(s->Lists[List]));
    if (!slice) return nullptr;
    // The slice is a new list whose reference is handed over here; this function does not release
    // it afterwards.
    return ListToNumpy(slice);
  });
}

// ---- Daily values ----

template <int List>
PyObject* DailyValue(PyObject*, PyObject* args, PyObject*) {
  const wchar_t* name = List == kListOpen    ? L"OpenD"
                        : List == kListHigh  ? L"HighD"
                        : List == kListLow   ? L"LowD"
                        : List == kListClose ? L"CloseD"
                                             : L"AVERAGED";
  return Guarded([&]() -> PyObject* {
    int days = 0;
    const char* contract = nullptr;
    if (!ParseArgs(args, name, "i|s", &days, &contract)) return nullptr;
    CStrategy& engine = ApiEngine();
    const std::string text = contract && *contract ? std::string(contract) : engine.DefaultContract();
    // Daily values come from the contract's own "^D^1" series, whatever bar type the script runs
    // on. The key is built directly, without SeriesKey, since type and slice are fixed.
    const BarSeries* s = FindSeries(text + "^D^1");
    // Both sides are widened to signed 64 bits so that a negative count stays negative instead of
    // turning into a huge unsigned number. Asking for as many days as the bar index or more gives
    // 0.0, not an error.
    if (!s || !(static_cast<std::int64_t>(days) < static_cast<std::int64_t>(s->Bar.Index)))
      return PyFloat_FromDouble(0.0);
    PyObject* l = s->Lists[List];
    const Py_ssize_t n = PyList_GET_SIZE(l);
    // Counts back from the newest day: with 10 values, 0 days reads element 9 and 2 days reads
    // element 7.
    const Py_ssize_t at = n - 1 - static_cast<Py_ssize_t>(days);
    // A negative count or one past the trimmed list: no element is read.
    if (at < 0 || at >= n) {
      PyErr_SetString(PyExc_IndexError, "list index out of range");
      return nullptr;
    }
    return Py_NewRef(PyList_GET_ITEM(l, at));
  });
}

// ---- History ----

int ListOfLetter(char c) {
  // Letters are case-sensitive. An empty text arrives as a NUL character and so ends in the
  // default branch, which HisData turns into a ValueError.
  switch (c) {
    case 'A': return kListAverage;
    case 'B': return kListTypical;
    case 'C': return kListClose;
    case 'H': return kListHigh;
    case 'I': return kListOpenInt;
    case 'L': return kListLow;
    case 'M': return kListMedian;
    case 'O': return kListOpen;
    case 'T': return kListTime;
    case 'V': return kListVolume;
    case 'W': return kListWeighted;
    default: return -1;
  }
}

// The contract comes after type and slice in the argument order. Without it the main series is
// read, and the type and slice have no effect.
PyObject* HisData(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* letter = nullptr;
    const char* type = nullptr;
    int slice = 0;
    const char* contract = nullptr;
    int count = 0;
    if (!ParseArgs(args, L"HisData", "s|sisi", &letter, &type, &slice, &contract, &count)) return nullptr;
    const int list = ListOfLetter(letter[0]);
    if (list < 0) return ValueErrorOf(ApiText::DataType);
    std::string key;
    if (!SeriesKey(L"HisData", contract, type, slice, &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    // An omitted count is 0 and takes the no-data path, just like an unknown series.
    if (count <= 0 || !s) return ListToNumpy(nullptr);
    const Py_ssize_t n = PyList_GET_SIZE(s->Lists[list]);
    // With 100 values and a count of 30 the part starts at 70. A count of 100 or more returns the
    // whole list.
    const Py_ssize_t from = count < n ? n - count : 0;
    PyObject* part = PyList_GetSlice(s->Lists[list], from, n);
    if (!part) return nullptr;
    return ListToNumpy(part);
  });
}

// Takes over the reference to the value. The dict holds its own after a successful insert, so this
// one is dropped whether or not the insert worked. A null value, from a failed conversion, returns
// false with that exception still pending, which lets callers chain calls with && and stop at the
// first failure.
bool SetItem(PyObject* dict, const char* name, PyObject* value) {
  if (!value) return false;
  const int rc = PyDict_SetItemString(dict, name, value);
  Py_DECREF(value);
  return rc == 0;
}

// Builds one record as a new dict, or returns null with the Python error set. The first five
// entries are common to both forms; the rest depend on whether the record is a single tick or a
// bar.
PyObject* BarInfoDict(const CltHisQuoteData& b, bool tick) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  bool ok = SetItem(d, "TradeDate", PyLong_FromUnsignedLong(b.TradeDate)) &&
            SetItem(d, "DateTimeStamp", PyLong_FromUnsignedLongLong(b.DateTimeStamp)) &&
            SetItem(d, "TotalQty", PyLong_FromUnsignedLongLong(b.TotalQty)) &&
            SetItem(d, "PositionQty", PyLong_FromUnsignedLongLong(b.PositionQty)) &&
            SetItem(d, "LastPrice", PyFloat_FromDouble(b.Close));
  if (ok && tick) {
    // A tick record uses bytes 40 to 79 for other fields than a bar does, so they are read by
    // offset rather than through the struct's members. Copying with memcpy avoids alignment and
    // aliasing problems. The offsets are tied to the layout of CltHisQuoteData: a field added or
    // moved before byte 80 would give wrong values without a compile error.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&b);
    std::int32_t lastQty, positionChg;
    double buyPrice, sellPrice;
    std::uint64_t buyQty, sellQty;
    std::memcpy(&lastQty, raw + 40, 4);
    std::memcpy(&positionChg, raw + 44, 4);
    std::memcpy(&buyPrice, raw + 48, 8);
    std::memcpy(&sellPrice, raw + 56, 8);
    std::memcpy(&buyQty, raw + 64, 8);
    std::memcpy(&sellQty, raw + 72, 8);
    ok = SetItem(d, "LastQty", PyLong_FromLong(lastQty)) && SetItem(d, "PositionChg", PyLong_FromLong(positionChg)) &&
         SetItem(d, "BuyPrice", PyFloat_FromDouble(buyPrice)) &&
         SetItem(d, "SellPrice", PyFloat_FromDouble(sellPrice)) &&
         SetItem(d, "BuyQty", PyLong_FromUnsignedLongLong(buyQty)) &&
         SetItem(d, "SellQty", PyLong_FromUnsignedLongLong(sellQty));
  } else if (ok) {
    // SettlePrice is filled from the bar's Average, just as LastPrice above comes from Close.
    ok = SetItem(d, "KLineQty", PyLong_FromUnsignedLongLong(b.Qty)) &&
         SetItem(d, "OpeningPrice", PyFloat_FromDouble(b.Open)) &&
         SetItem(d, "HighPrice", PyFloat_FromDouble(b.High)) && SetItem(d, "LowPrice", PyFloat_FromDouble(b.Low)) &&
         SetItem(d, "SettlePrice", PyFloat_FromDouble(b.Average));
  }
  // Drops a half-filled dict and sets the pointer to null, so the caller sees the failure.
  if (!ok) Py_CLEAR(d);
  return d;
}

// The bars the script has been given for the key (the core's copy, taken
// under its lock), newest `count` of them, oldest first.
PyObject* HisBarsInfo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    const char* type = nullptr;
    int slice = 0;
    int count = 0;
    if (!ParseArgs(args, L"HisBarsInfo", "s|sii", &contract, &type, &slice, &count)) return nullptr;
    CStrategy& engine = ApiEngine();
    // The form of the records: that of the series the arguments name. A
    // given bar type comes with its own slice (0 included: 'T' 0 is the
    // single ticks); without one, the default contract's type and slice.
    const bool typed = type && *type;
    const char letter = typed ? type[0] : engine.DefaultKind();
    const std::int32_t period = typed ? slice : (slice != 0 ? slice : engine.DefaultPeriod());
    // Type "T" with slice 0 selects the tick form, and "T" with slice 5 the bar form. With neither
    // given, a default of 'M' and 5 also selects the bar form.
    const bool tick = letter == 'T' && period == 0;
    std::string key;
    if (!SeriesKey(L"HisBarsInfo", contract, type, slice, &key)) return nullptr;
    std::vector<BarEntry> bars;
    if (count > 0) engine.CopyScriptBars(key, &bars);
    // The sign is tested before the cast, since a negative count would turn into a huge size and
    // select everything.
    const std::size_t take = count > 0 ? std::min<std::size_t>(bars.size(), static_cast<std::size_t>(count)) : 0;
    PyObject* list = PyList_New(0);
    if (!list) return nullptr;
    // Starts at the oldest bar wanted: with 10 bars and a count of 3 it visits 7, 8 and 9. When
    // nothing is taken, start and end are equal and the list stays empty.
    for (std::size_t i = bars.size() - take; i < bars.size(); ++i) {
      PyObject* d = BarInfoDict(bars[i].Bar, tick);
      // PyList_Append adds a reference of its own, so this function's reference to the dict is
      // released on both paths. The failing one uses the null-tolerant form because the dict may
      // never have been created.
      if (!d || PyList_Append(list, d) != 0) {
        Py_XDECREF(d);
        Py_DECREF(list);
        return nullptr;
      }
      Py_DECREF(d);
    }
    return ListToNumpy(list);
  });
}

// ---- The current bar's place ----

// Bars of the series since the first stored bar of its newest bar's trading
// day (0 on that bar); -1 without a series or a stored bar.
PyObject* BarsSinceToday(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string key;
    if (!KeyArgs(args, L"BarsSinceToday", &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    PyObject* dates = s ? s->Lists[kListTradeDate] : nullptr;
    const Py_ssize_t n = dates ? PyList_GET_SIZE(dates) : 0;
    if (n == 0) return PyLong_FromLong(-1);
    PyObject* today = PyList_GET_ITEM(dates, n - 1);
    // Searches from the oldest bar for the first with the newest trading day. Dates 1, 1, 2, 2, 2
    // match at element 2, giving 5 - 1 - 2 = 2. If the newest bar is the first of its day, it
    // matches itself and gives 0.
    for (Py_ssize_t i = 0; i < n; ++i) {
      const int same = PyObject_RichCompareBool(PyList_GET_ITEM(dates, i), today, Py_EQ);
      // A negative result means the comparison raised, so the exception is passed on.
      if (same < 0) return nullptr;
      if (same) return PyLong_FromSsize_t(n - 1 - i);
    }
    return PyLong_FromLong(-1);
  });
}

PyObject* BarCount(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string key;
    if (!KeyArgs(args, L"BarCount", &key)) return nullptr;
    // The count comes from the engine, not from the series store, so it does not depend on how
    // many bars the script has already been given.
    return PyLong_FromLong(ApiEngine().GetHisCount(key));
  });
}

PyObject* CurrentBar(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string key;
    if (!KeyArgs(args, L"CurrentBar", &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    // The index belongs to the series' current bar and is not the list length, which can be
    // smaller once old values are trimmed. An unknown series gives 0.
    return PyLong_FromUnsignedLong(s ? s->Bar.Index : 0);
  });
}

PyObject* BarStatus(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    // In phase 'C' the answer is 2 before the arguments are even parsed, so wrong arguments raise
    // nothing then.
    if (engine.RunPhase() == 'C') return PyLong_FromLong(2);
    std::string key;
    if (!KeyArgs(args, L"BarStatus", &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    if (!s) return PyLong_FromLong(0);
    const auto c = static_cast<std::uint32_t>(engine.GetHisCount(key));
    const std::uint32_t k = s->Bar.Index;
    // The test for the last bar comes before the test for the first, so a history of one bar
    // reports 2 rather than 0. With 100 bars, index 1 gives 0, index 50 gives 1 and index 100 or
    // above gives 2.
    if (c == 1 || k >= c) return PyLong_FromLong(2);
    return PyLong_FromLong(k == 1 ? 0 : 1);
  });
}

PyObject* HistoryDataExist(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string key;
    if (!KeyArgs(args, L"HistoryDataExist", &key)) return nullptr;
    const BarSeries* s = FindSeries(key);
    // A series that exists but has not reached its first bar counts as having no data.
    return PyLong_FromLong(s && s->Bar.Index > 0 ? 1 : 0);
  });
}

PyObject* MaxBarsBack(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const BarSeries* s = FindSeries(ApiEngine().DefaultBarKey());
    if (!s) return PyLong_FromLong(0);
    // The cast makes a negative limit a very large number (-1 becomes 4294967295), so the bar
    // index is then the smaller value and is returned.
    const auto m = static_cast<std::uint32_t>(s->DataMaxLen);
    return PyLong_FromUnsignedLong(m < s->Bar.Index ? m : s->Bar.Index);
  });
}

PyObject* BarType(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    // The configuration is shared, so it is read under the data lock. The lock is recursive, so a
    // thread that already holds it can enter again.
    std::lock_guard<std::recursive_mutex> lock(engine.DataLock());
    return LetterResult(engine.Config().ContValue[0].KLineType);
  });
}

PyObject* BarInterval(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    std::lock_guard<std::recursive_mutex> lock(engine.DataLock());
    return PyLong_FromLong(engine.Config().ContValue[0].KLineSlice);
  });
}

PyObject* CalcTradeDate(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    unsigned long long stamp = 0;
    if (!ParseArgs(args, L"CalcTradeDate", "s|K", &contract, &stamp)) return nullptr;
    return PyLong_FromUnsignedLong(ApiEngine().CalcTradeDate(TextArg(contract), stamp));
  });
}

// ---- Series set-up (initialize) ----

bool ValidDate(std::uint64_t d) {
  // Splits the digits of yyyymmdd: 20240229 gives 2024, 2 and 29. Both callers pass at most eight
  // digits, so the casts to int cannot overflow.
  const auto y = static_cast<int>(d / 10000), m = static_cast<int>(d / 100 % 100), day = static_cast<int>(d % 100);
  // The month has to be checked before it indexes the table of days below.
  if (y < 1 || m < 1 || m > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return day <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A fourteen-digit yyyymmddHHMMSS of a valid date and time; 0 otherwise.
std::uint64_t DateTimeOf(PyObject* o) {
  if (!PyLong_Check(o)) return 0;
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
  // The bounds admit exactly the numbers of fourteen digits. They also make 0 a clear sign of
  // refusal, since no accepted value is below 10^13.
  if (overflow || v < 10000000000000LL || v > 99999999999999LL) {
    PyErr_Clear();
    return 0;
  }
  const auto u = static_cast<std::uint64_t>(v);
  // The last six digits are the time: 20240105093015 leaves 93015, which splits into hour 9,
  // minute 30 and second 15.
  const std::uint64_t time = u % 1000000;
  if (!ValidDate(u / 1000000) || time / 10000 > 23 || time / 100 % 100 > 59 || time % 100 > 59) return 0;
  return u;
}

// The sample fields of a series from the sample configuration; false when
// it is refused.
bool SampleOf(PyObject* sample, BarSeriesSlot* slot) {
  // The format makes the sample optional, but leaving it out is refused here and ends in the
  // caller's ValueError. On every refusal a conversion error is cleared first, so that the
  // ValueError is the one the script sees.
  if (!sample) return false;
  if (PyLong_Check(sample)) {
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(sample, &overflow);
    if (overflow || PyErr_Occurred()) {
      PyErr_Clear();
      return false;
    }
    // An int selects the count form 'Q'; the date fields keep the zeros the caller put there.
    slot->KLineStartType = 'Q';
    slot->KLineCount = static_cast<std::uint32_t>(n);
    return true;
  }
  if (PyUnicode_Check(sample)) {
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(sample, &n);
    if (!s) {
      PyErr_Clear();
      return false;
    }
    // The single letters 'A' and 'N' are stored as the start type itself, with no count or date.
    if (n == 1 && (s[0] == 'A' || s[0] == 'N')) {
      slot->KLineStartType = s[0];
      return true;
    }
    // The length is in UTF-8 bytes and each byte must be an ASCII digit, so digits of other
    // scripts are refused.
    if (n != 8) return false;
    std::uint64_t date = 0;
    for (int i = 0; i < 8; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      date = date * 10 + static_cast<std::uint64_t>(s[i] - '0');
    }
    if (!ValidDate(date)) return false;
    slot->KLineStartType = 'D';
    // Gives midnight of that day as a full stamp: 20240105 becomes 20240105000000000. The text
    // names only a start, so the end is a fixed stamp in 2099.
    slot->KLineDate = date * kDateDivisor;
    slot->KLineEndDate = 20990101000000000ULL;
    return true;
  }
  // Only a real list is accepted; a tuple of two is refused.
  if (PyList_Check(sample) && PyList_GET_SIZE(sample) == 2) {
    const std::uint64_t first = DateTimeOf(PyList_GET_ITEM(sample, 0));
    const std::uint64_t second = DateTimeOf(PyList_GET_ITEM(sample, 1));
    // Equal ends are allowed, a reversed range is not.
    if (first == 0 || second == 0 || second < first) return false;
    slot->KLineStartType = 'D';
    // Appends three zero digits for the milliseconds, making seventeen-digit stamps:
    // 20240105093000 becomes 20240105093000000.
    slot->KLineDate = first * 1000;
    slot->KLineEndDate = second * 1000;
    return true;
  }
  return false;
}

PyObject* SetBarInterval(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    // With CSV history the call returns -1 without looking at its arguments. An empty contract
    // below gives the same result, also without an exception.
    if (engine.CsvHistory()) return PyLong_FromLong(-1);
    const char* contract = nullptr;
    const char* type = nullptr;
    int slice = 0;
    PyObject* sample = nullptr;
    int dataMaxLen = 0;
    int trigger = 0;
    if (!ParseArgs(args, L"SetBarInterval", "s|siOii", &contract, &type, &slice, &sample, &dataMaxLen, &trigger))
      return nullptr;
    if (!*contract) return PyLong_FromLong(-1);
    // Also refuses an omitted type, which is still null here, so type[0] can be read below.
    if (!IsBarType(type)) return ValueErrorOf(ApiText::BarType, L"SetBarInterval");
    BarSeriesSlot slot;
    // Zeroing first gives defined values to the fields SampleOf leaves alone. It also ends the
    // contract text: strncpy copies at most one byte less than the array holds and adds no
    // terminator to a longer text.
    std::memset(&slot, 0, sizeof slot);
    std::strncpy(slot.ContractNo, contract, sizeof slot.ContractNo - 1);
    slot.KLineType = type[0];
    slot.KLineSlice = slice;
    slot.DataMaxLen = static_cast<std::uint32_t>(dataMaxLen);
    slot.IsTrigger = static_cast<std::uint8_t>(trigger & 0xff);
    if (!SampleOf(sample, &slot)) return ValueErrorOf(ApiText::SampleConfig);
    if (!engine.SetBarInterval(slot)) {
      // An exception the engine has already set is kept, as it names the actual reason. Only a
      // refusal without one gets the initialize-only message.
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, ApiMessage(ApiText::InitOnly, L"SetBarInterval").c_str());
      return nullptr;
    }
    return PyLong_FromLong(0);
  });
}

PyObject* SetHisData(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    const char* type = nullptr;
    int slice = 0;
    PyObject* path = nullptr;
    int dataMaxLen = 0;
    int trigger = 0;
    if (!ParseArgs(args, L"SetHisData", "s|siOii", &contract, &type, &slice, &path, &dataMaxLen, &trigger))
      return nullptr;
    // The path is optional in the format so that its absence gives this ValueError rather than the
    // general parameter TypeError.
    if (!path || !PyUnicode_Check(path)) return ValueErrorOf(ApiText::PathEncoding, L"SetHisData");
    Py_ssize_t n = 0;
    const char* pathText = PyUnicode_AsUTF8AndSize(path, &n);
    if (!pathText) {
      PyErr_Clear();
      return ValueErrorOf(ApiText::PathEncoding, L"SetHisData");
    }
    // A bar type is required only together with a contract. With an empty contract it may be left
    // out, and the engine then gets 0 as the kind.
    if (*contract && !IsBarType(type)) return ValueErrorOf(ApiText::BarType, L"SetHisData");
    const char kind = type ? type[0] : 0;
    // Starts from a clean error state, so that an exception found after the call can only come
    // from the engine.
    PyErr_Clear();
    if (!ApiEngine().SetHisData(contract, kind, slice, std::string(pathText, static_cast<std::size_t>(n)),
                                static_cast<std::uint32_t>(dataMaxLen), trigger != 0)) {
      // A refusal the engine raised has no result; a repeated series is a
      // notice only.
      if (PyErr_Occurred()) return nullptr;
    }
    return PyLong_FromLong(0);
  });
}

// Entries sharing a template differ only in the list or value fixed at compile time, so each is a
// distinct function pointer with the same signature. A new series list needs an entry here and a
// name in its template.
const ApiMethod kBarMethods[] = {
    Method(0, "E_Date", NewestValue<Newest::Date>),
    Method(1, "E_Time", NewestValue<Newest::Time>),
    Method(2, "E_Open", ArrayOf<kListOpen>),
    Method(3, "E_High", ArrayOf<kListHigh>),
    Method(4, "E_Low", ArrayOf<kListLow>),
    Method(5, "E_Close", ArrayOf<kListClose>),
    Method(6, "E_Average", ArrayOf<kListAverage>),
    Method(7, "E_OpenD", DailyValue<kListOpen>),
    Method(8, "E_HighD", DailyValue<kListHigh>),
    Method(9, "E_LowD", DailyValue<kListLow>),
    Method(10, "E_CloseD", DailyValue<kListClose>),
    Method(11, "E_AverageD", DailyValue<kListAverage>),
    Method(12, "E_Vol", ArrayOf<kListVolume>),
    Method(13, "E_OpenInt", ArrayOf<kListOpenInt>),
    Method(14, "E_TradeDate", NewestValue<Newest::TradeDate>),
    Method(15, "E_BarCount", BarCount),
    Method(16, "E_CurrentBar", CurrentBar),
    Method(17, "E_BarStatus", BarStatus),
    Method(18, "E_HistoryDataExist", HistoryDataExist),
    Method(19, "E_HisData", HisData),
    Method(20, "E_HisBarsInfo", HisBarsInfo),
    Method(116, "E_BarsSinceToday", BarsSinceToday),
    Method(65, "E_CalcTradeDate", CalcTradeDate),
    Method(76, "E_BarInterval", BarInterval),
    Method(77, "E_BarType", BarType),
    Method(97, "E_MaxBarsBack", MaxBarsBack),
    Method(279, "E_SetBarInterval", SetBarInterval),
    Method(280, "E_SetHisData", SetHisData),
};

}  // namespace

// The result points into the static table, so it stays valid for the whole run.
ApiMethods BarMethods() { return {kBarMethods, sizeof kBarMethods / sizeof kBarMethods[0]}; }

}  // namespace korvane::strategyhost
