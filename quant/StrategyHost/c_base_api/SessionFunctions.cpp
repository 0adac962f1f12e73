// The session and clock queries: the time points of a contract's time
// template, whether the local clock lies in a session, the date-time a
// session opens or closes for a trading date, the strategy's present (the
// current bar while the history runs, the local clock otherwise) and the
// difference of two times of day.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Args.h"
#include "BarSeriesStore.h"
#include "Messages.h"
#include "Module.h"
#include "Results.h"
#include "Strategy.h"

namespace korvane::strategyhost {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::uint32_t kMidnight = 240000000;
constexpr std::uint64_t kPresentDivisor = 1000000000ULL;

// The time points of a contract's template: time of day and trade state.
// A count above the sixteen a record holds reads as sixteen.
struct Point {
  std::uint32_t Time;
  char State;
};
bool PointsOf(const std::string& text, std::vector<Point>* out) {
  CStrategy& engine = ApiEngine();
  const std::string key = text.empty() ? engine.DefaultContract() : text;
  ContractRecord c;
  {
    Lock lock(engine.DataLock());
    const ContractRecord* found = engine.FindContract(key);
    if (!found) return false;
    c = *found;
  }
  const std::uint32_t stored = c.SessionCount;
  const std::uint32_t count = stored < 16 ? stored : 16;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&c.Sessions[0]);
  out->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes + 14 * i;
    Point point;
    std::memcpy(&point.Time, p + 2, sizeof point.Time);
    point.State = static_cast<char>(p[10]);
    out->push_back(point);
  }
  return true;
}

double TimeValue(std::uint32_t hhmmssmmm) { return static_cast<double>(hhmmssmmm) / 1e9; }

// a to b, both ends inclusive; a span whose start is not below its end runs
// over midnight (its end then exclusive).
bool InSpan(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
  if (a < b) return a <= t && t <= b;
  return (a <= t && t < kMidnight) || t < b;
}

PyObject* SessionCount(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    if (!ParseArgs(args, L"GetSessionCount", "s", &contract)) return nullptr;
    std::vector<Point> points;
    if (!PointsOf(TextArg(contract), &points)) return PyLong_FromLong(0);
    return PyLong_FromSize_t(points.size() / 2);
  });
}

// Point 2 × index (+1 for the end); an index outside 0 … session count − 1
// gives 0.0, never a point past the template.
template <int End>
PyObject* SessionTime(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    int index = 0;
    if (!ParseArgs(args, End ? L"GetSessionEndTime" : L"GetSessionStartTime", "s|i", &contract, &index))
      return nullptr;
    std::vector<Point> points;
    if (index < 0 || !PointsOf(TextArg(contract), &points)) return PyFloat_FromDouble(0.0);
    // Sessions are whole pairs: the opening point of an odd last one has no
    // session either.
    if (static_cast<std::size_t>(index) >= points.size() / 2) return PyFloat_FromDouble(0.0);
    return PyFloat_FromDouble(TimeValue(points[2 * static_cast<std::size_t>(index) + End].Time));
  });
}

PyObject* NextTimeInfo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    double time = 0.0;
    if (!ParseArgs(args, L"GetNextTimeInfo", "s|d", &contract, &time)) return nullptr;
    const double scaled = time * 1e9;
    const std::uint32_t t = scaled > 0 && scaled < 4294967295.0 ? static_cast<std::uint32_t>(scaled) : 0;
    std::vector<Point> points;
    PyObject* d = PyDict_New();
    // A template without points has no point 0: the empty dict, as for an
    // unknown contract.
    if (!d || !PointsOf(TextArg(contract), &points) || points.empty()) return d;
    std::size_t answer = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      if (InSpan(points[i].Time, points[i + 1].Time, t)) {
        answer = i + 1;
        break;
      }
    }
    PyObject* timeValue = PyFloat_FromDouble(TimeValue(points[answer].Time));
    PyObject* state = LetterResult(points[answer].State);
    const bool ok = timeValue && state && PyDict_SetItemString(d, "Time", timeValue) == 0 &&
                    PyDict_SetItemString(d, "TradeState", state) == 0;
    Py_XDECREF(timeValue);
    Py_XDECREF(state);
    if (!ok) {
      Py_DECREF(d);
      return nullptr;
    }
    return d;
  });
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

PyObject* IsInSession(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    if (!ParseArgs(args, L"IsInSession", "s", &contract)) return nullptr;
    const std::tm now = LocalNow();
    const std::uint32_t t = static_cast<std::uint32_t>(now.tm_hour * 10000 + now.tm_min * 100 + now.tm_sec) * 1000;
    std::vector<Point> points;
    if (!PointsOf(TextArg(contract), &points)) return PyLong_FromLong(0);
    for (std::size_t k = 0; 2 * k + 1 < points.size(); ++k) {
      if (InSpan(points[2 * k].Time, points[2 * k + 1].Time, t)) return PyLong_FromLong(1);
    }
    return PyLong_FromLong(0);
  });
}

// The engine's session time; an index outside 0 … session count − 1 has
// no session (0).
template <int End>
PyObject* TradeSessionTime(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    int date = 0, index = 0;
    if (!ParseArgs(args, End ? L"TradeSessionEndTime" : L"TradeSessionBeginTime", "s|ii", &contract, &date, &index))
      return nullptr;
    std::vector<Point> points;
    if (index < 0 || !PointsOf(TextArg(contract), &points) || static_cast<std::size_t>(index) >= points.size() / 2)
      return PyLong_FromUnsignedLongLong(0);
    return PyLong_FromUnsignedLongLong(ApiEngine().GetTradeSessionTime(
        TextArg(contract), static_cast<std::uint32_t>(date), static_cast<std::uint32_t>(index), End));
  });
}

// The strategy's present: the current bar of the main series while the
// history runs (0 without a bar), the local clock otherwise.
bool HistoryPresent(std::uint64_t* stamp) {
  CStrategy& engine = ApiEngine();
  if (engine.RunPhase() != 'H') return false;
  *stamp = 0;
  BarSeriesStore* store = Store();
  const BarSeries* s = store ? store->Find(engine.DefaultBarKey()) : nullptr;
  if (s && s->Bar.Index != 0) *stamp = s->Bar.DateTimeStamp;
  return true;
}

PyObject* CurrentDate(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::uint64_t stamp = 0;
    if (HistoryPresent(&stamp)) return PyLong_FromUnsignedLongLong(stamp / kPresentDivisor);
    const std::tm now = LocalNow();
    return PyLong_FromUnsignedLong(
        static_cast<unsigned long>((now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday));
  });
}

PyObject* CurrentTime(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::uint64_t stamp = 0;
    if (HistoryPresent(&stamp)) return PyFloat_FromDouble(static_cast<double>(stamp % kPresentDivisor) / 1e9);
    const std::tm now = LocalNow();
    const double hhmmssmmm = now.tm_hour * 10000000.0 + now.tm_min * 100000.0 + now.tm_sec * 1000.0;
    return PyFloat_FromDouble(hhmmssmmm / 1e9);
  });
}

// The clock parts of a coarse time (…HHMMSS after × 1,000,000) in seconds.
long long ClockSeconds(double value) {
  const double scaled = value * 1e6;
  const std::uint64_t x = scaled > 0 && scaled < 1.8e19 ? static_cast<std::uint64_t>(scaled) : 0;
  const auto hh = static_cast<long long>(x / 10000 % 100);
  const auto mm = static_cast<long long>(x / 100 % 100);
  const auto ss = static_cast<long long>(x % 100);
  return hh * 3600 + mm * 60 + ss;
}

PyObject* TimeDiff(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    double a = 0.0, b = 0.0;
    if (!ParseArgs(args, L"TimeDiff", "d|d", &a, &b)) return nullptr;
    return PyLong_FromLongLong(ClockSeconds(b) - ClockSeconds(a));
  });
}

std::vector<ApiMethod> BuildSessionMethods() {
  return {
      Method(86, "E_GetSessionCount", SessionCount),
      Method(87, "E_GetSessionEndTime", SessionTime<1>),
      Method(88, "E_GetSessionStartTime", SessionTime<0>),
      Method(89, "E_GetNextTimeInfo", NextTimeInfo),
      Method(90, "E_TradeSessionBeginTime", TradeSessionTime<0>),
      Method(91, "E_TradeSessionEndTime", TradeSessionTime<1>),
      Method(92, "E_CurrentDate", CurrentDate),
      Method(93, "E_CurrentTime", CurrentTime),
      Method(94, "E_TimeDiff", TimeDiff),
      Method(95, "E_IsInSession", IsInSession),
  };
}

}  // namespace

ApiMethods SessionMethods() {
  static const std::vector<ApiMethod> methods = BuildSessionMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
