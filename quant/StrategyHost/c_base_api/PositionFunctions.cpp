// The strategy's own simulated positions, one contract at a time: copies of
// the engine's position records (one account, or all accounts summed) taken
// under its trade lock, read field by field.
#include <Python.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "Args.h"
#include "Messages.h"
#include "Module.h"
#include "Results.h"
#include "SimRecords.h"
#include "Strategy.h"

namespace korvane::strategyhost {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The record of the arguments ("s|s|s": contract, account, hedge); false
// with the parameter-type error set.
bool PositionOf(PyObject* args, const wchar_t* name, StrategyPosition* out) {
  const char* contract = nullptr;
  const char* account = nullptr;
  const char* hedge = nullptr;
  if (!ParseArgs(args, name, "s|ss", &contract, &account, &hedge)) return false;
  CStrategy& engine = ApiEngine();
  const std::string text = TextArg(contract);
  // Works on the contract text as the script gave it, before GetUnderlyingContract replaces it
  // with the real contract.
  const char h = HedgeLetterOf(TextArg(hedge), text);
  const std::string real = engine.GetUnderlyingContract(text);
  // Zeroed before the engine fills it, so what the engine leaves alone reads as 0, which the
  // helpers below take as "no bar" or "no date".
  std::memset(out, 0, sizeof *out);
  const std::string a = TextArg(account);
  // An empty account means the sum over all accounts; otherwise the record of that one account is
  // copied.
  if (a.empty()) {
    engine.SumStrategyPositions(real, h, out);
  } else {
    engine.GetStrategyPosition(a, real, h, out);
  }
  return true;
}

// The newest bar number of the main series; 1 without a bar.
std::int64_t CurrentBarNumber() {
  CStrategy& engine = ApiEngine();
  BarEntry bar;
  // The bar is copied into a local, so the number is read from a private copy.
  if (engine.GetLastBar(engine.DefaultBarKey(), &bar)) return bar.Bar.Index;
  return 1;
}

// Bars between bar b and the current one, or -1 when b is not positive or lies ahead of the
// current bar. At current bar 100, b = 95 gives 5, b = 100 gives 0, and both b = 0 and b = 101
// give -1.
PyObject* BarsSince(std::int32_t b) {
  const std::int64_t current = CurrentBarNumber();
  return PyLong_FromLongLong(b > 0 && current >= b ? current - b : -1);
}

// A record without a date answers 19700101, so scripts always get a number that reads as yyyymmdd.
PyObject* DateOf(std::uint32_t date) { return PyLong_FromUnsignedLong(date == 0 ? 19700101u : date); }

// yyyymmddHHMMSSmmm as 0.HHMMSSmmm; 0.0 below nine digits.
PyObject* TimeOfDay(std::uint64_t stamp) {
  // Room enough: a 64-bit number has at most 20 digits, plus the terminator.
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(stamp));
  // Eight digits would be a date alone. The test also guarantees that digits + 8 points at one
  // digit or more.
  if (n < 9) return PyFloat_FromDouble(0.0);
  // Going through text keeps the leading zeros of the hour. The stamp 20240105093015250 leaves
  // "093015250" after its eight date digits, which becomes 0.093015250.
  const std::string text = std::string("0.") + (digits + 8);
  return PyFloat_FromDouble(std::strtod(text.c_str(), nullptr));
}

// Each value has a case in Answer and a row in kFields. A new one needs both: without the case
// Answer gives None, without the row no function is published.
enum class PositionField {
  AvgEntryPrice, BarsSinceEntry, BarsSinceExit, BarsSinceLastEntry, BarsSinceLastBuyEntry, BarsSinceLastSellEntry,
  ContractProfit, CurrentContracts, BuyPosition, SellPosition, EntryDate, EntryPrice, EntryTime, ExitDate, ExitPrice,
  ExitTime, LastEntryDate, LastEntryPrice, LastBuyEntryPrice, LastSellEntryPrice, HighestSinceLastBuyEntry,
  LowestSinceLastBuyEntry, HighestSinceLastSellEntry, LowestSinceLastSellEntry, LastEntryTime, MarketPosition,
  PositionProfit,
};

// Works on the caller's copy of the record, so it needs no lock. Only the BarsSince fields ask the
// engine for something more, the current bar.
PyObject* Answer(PositionField f, const StrategyPosition& p) {
  // Long and short lots added together, not netted. It is the divisor of the two averages below,
  // and both test it for 0 first.
  const std::int32_t lots = static_cast<std::int32_t>(p.LongQty + p.ShortQty);
  switch (f) {
    case PositionField::AvgEntryPrice:
      // Average entry price over both sides, weighted by lots. With 2 long at 100 and 1 short at
      // 130 it is (130 + 200) / 3 = 110. The products are formed in double, so they cannot
      // overflow as integers.
      return PyFloat_FromDouble(lots == 0 ? 0.0
                                          : (static_cast<double>(p.ShortQty) * p.ShortPrice +
                                             static_cast<double>(p.LongQty) * p.LongPrice) /
                                                lots);
    case PositionField::BarsSinceEntry: return BarsSince(p.FirstEntry.BarIndex);
    case PositionField::BarsSinceExit: return BarsSince(p.LastExit.BarIndex);
    case PositionField::BarsSinceLastEntry: return BarsSince(p.LastEntry.BarIndex);
    case PositionField::BarsSinceLastBuyEntry: return BarsSince(p.LastLongEntryBar);
    case PositionField::BarsSinceLastSellEntry: return BarsSince(p.LastShortEntryBar);
    // Floating profit per lot, over both sides together: 300 on 2 long and 1 short gives 100.
    case PositionField::ContractProfit: return PyFloat_FromDouble(lots == 0 ? 0.0 : p.FloatProfit / lots);
    case PositionField::CurrentContracts:
      // Net position. Each side is made signed before the subtraction, so 1 long and 3 short give
      // -2.
      return PyLong_FromLong(static_cast<std::int32_t>(p.LongQty) - static_cast<std::int32_t>(p.ShortQty));
    case PositionField::BuyPosition: return PyLong_FromLong(static_cast<std::int32_t>(p.LongQty));
    case PositionField::SellPosition: return PyLong_FromLong(static_cast<std::int32_t>(p.ShortQty));
    case PositionField::EntryDate: return DateOf(p.FirstEntry.TradeDate);
    case PositionField::EntryPrice: return PyFloat_FromDouble(p.FirstEntry.Price);
    case PositionField::EntryTime: return TimeOfDay(p.FirstEntry.BarTime);
    case PositionField::ExitDate: return DateOf(p.LastExit.TradeDate);
    case PositionField::ExitPrice: return PyFloat_FromDouble(p.LastExit.Price);
    // Gives the whole stamp as an integer, whereas EntryTime and LastEntryTime return the fraction
    // made by TimeOfDay. Scripts see a different type here.
    case PositionField::ExitTime: return PyLong_FromUnsignedLongLong(p.LastExit.BarTime);
    case PositionField::LastEntryDate: return DateOf(p.LastEntry.TradeDate);
    case PositionField::LastEntryPrice: return PyFloat_FromDouble(p.LastEntry.Price);
    case PositionField::LastBuyEntryPrice: return PyFloat_FromDouble(p.LongEntryPrice);
    case PositionField::LastSellEntryPrice: return PyFloat_FromDouble(p.ShortEntryPrice);
    case PositionField::HighestSinceLastBuyEntry: return PyFloat_FromDouble(p.LongHighest);
    case PositionField::LowestSinceLastBuyEntry: return PyFloat_FromDouble(p.LongLowest);
    case PositionField::HighestSinceLastSellEntry: return PyFloat_FromDouble(p.ShortHighest);
    case PositionField::LowestSinceLastSellEntry: return PyFloat_FromDouble(p.ShortLowest);
    case PositionField::LastEntryTime: return TimeOfDay(p.LastEntry.BarTime);
    // The sign of the net position: 1 when more is long, -1 when more is short, and 0 when both
    // sides are equal, which includes no position at all.
    case PositionField::MarketPosition: return PyLong_FromLong(p.LongQty > p.ShortQty ? 1 : p.LongQty < p.ShortQty ? -1 : 0);
    case PositionField::PositionProfit: return PyFloat_FromDouble(p.FloatProfit);
  }
  // Reached only by a value that has no case above.
  Py_RETURN_NONE;
}

using FieldName = NamedField<PositionField>;

// One row per field function: field, table index, Python name, and the name used in argument
// errors. A row's place in this array is the template argument of PositionFunction, while the
// published number is the one written in the row, so moving a row does not renumber it.
constexpr FieldName kFields[] = {
    {PositionField::AvgEntryPrice, 110, "E_AvgEntryPrice", L"AvgEntryPrice"},
    {PositionField::BarsSinceEntry, 111, "E_BarsSinceEntry", L"BarsSinceEntry"},
    {PositionField::BarsSinceExit, 112, "E_BarsSinceExit", L"BarsSinceExit"},
    {PositionField::BarsSinceLastEntry, 113, "E_BarsSinceLastEntry", L"BarsSinceLastEntry"},
    {PositionField::BarsSinceLastBuyEntry, 114, "E_BarsSinceLastBuyEntry", L"BarsSinceLastBuyEntry"},
    {PositionField::BarsSinceLastSellEntry, 115, "E_BarsSinceLastSellEntry", L"BarsSinceLastSellEntry"},
    {PositionField::ContractProfit, 117, "E_ContractProfit", L"ContractProfit"},
    {PositionField::CurrentContracts, 118, "E_CurrentContracts", L"CurrentContracts"},
    {PositionField::BuyPosition, 119, "E_BuyPosition", L"BuyPosition"},
    {PositionField::SellPosition, 120, "E_SellPosition", L"SellPosition"},
    {PositionField::EntryDate, 121, "E_EntryDate", L"EntryDate"},
    {PositionField::EntryPrice, 122, "E_EntryPrice", L"EntryPrice"},
    {PositionField::EntryTime, 123, "E_EntryTime", L"EntryTime"},
    {PositionField::ExitDate, 124, "E_ExitDate", L"ExitDate"},
    {PositionField::ExitPrice, 125, "E_ExitPrice", L"ExitPrice"},
    {PositionField::ExitTime, 126, "E_ExitTime", L"ExitTime"},
    {PositionField::LastEntryDate, 127, "E_LastEntryDate", L"LastEntryDate"},
    {PositionField::LastEntryPrice, 128, "E_LastEntryPrice", L"LastEntryPrice"},
    {PositionField::LastBuyEntryPrice, 129, "E_LastBuyEntryPrice", L"LastBuyEntryPrice"},
    {PositionField::LastSellEntryPrice, 130, "E_LastSellEntryPrice", L"LastSellEntryPrice"},
    {PositionField::HighestSinceLastBuyEntry, 131, "E_HighestSinceLastBuyEntry", L"HighestSinceLastBuyEntry"},
    {PositionField::LowestSinceLastBuyEntry, 132, "E_LowestSinceLastBuyEntry", L"LowestSinceLastBuyEntry"},
    {PositionField::HighestSinceLastSellEntry, 133, "E_HighestSinceLastSellEntry", L"HighestSinceLastSellEntry"},
    {PositionField::LowestSinceLastSellEntry, 134, "E_LowestSinceLastSellEntry", L"LowestSinceLastSellEntry"},
    {PositionField::LastEntryTime, 135, "E_LastEntryTime", L"LastEntryTime"},
    {PositionField::MarketPosition, 136, "E_MarketPosition", L"MarketPosition"},
    {PositionField::PositionProfit, 137, "E_PositionProfit", L"PositionProfit"},
};

// A Python callback cannot be told which field it stands for, so every row gets an instantiation
// of its own with the row number built in.
template <std::size_t I>
PyObject* PositionFunction(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    StrategyPosition p;
    // On failure the Python error is already set, and returning null passes it on to the script.
    if (!PositionOf(args, kFields[I].Message, &p)) return nullptr;
    return Answer(kFields[I].F, p);
  });
}

// Expands to one Method per row, in the order of kFields.
template <std::size_t... I>
std::vector<ApiMethod> PositionTable(std::index_sequence<I...>) {
  return {Method(kFields[I].Index, kFields[I].Python, PositionFunction<I>)...};
}

// ---- Money of one contract or of the whole run ----

enum class Money { Float, Margin, Net, Cost };

// Copies the whole statistics block while holding the trade lock. The return value is made before
// the lock is released, so callers get figures of one moment and read them without locking. As the
// mutex is recursive, a thread that already holds it can call this as well.
TradeStatistics RunStatistics() {
  SimAccount& sim = ApiEngine().Sim();
  Lock lock(sim.TradeLock);
  return sim.Stats;
}

template <Money What>
PyObject* MoneyFunction(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"FloatProfit", L"Margin", L"NetProfit", L"TradeCost"};
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    if (!ParseArgs(args, kNames[static_cast<int>(What)], "s", &contract)) return nullptr;
    const std::string text = TextArg(contract);
    // An empty contract text asks for the whole run. The switch returns for each of the four
    // kinds, so the part below serves named contracts only.
    if (text.empty()) {
      const TradeStatistics s = RunStatistics();
      switch (What) {
        case Money::Float: return PyFloat_FromDouble(s.FloatProfit);
        case Money::Margin: return PyFloat_FromDouble(s.Margin);
        case Money::Net: return PyFloat_FromDouble(s.CoverProfitSum);
        case Money::Cost: return PyFloat_FromDouble(s.FeeSum);
      }
    }
    CStrategy& engine = ApiEngine();
    StrategyPosition p;
    // Zeroed first, so amounts that the engine does not add to answer 0.
    std::memset(&p, 0, sizeof p);
    // The sum is asked for by real contract alone; unlike PositionOf, neither an account nor a
    // hedge letter narrows it.
    engine.SumStrategyMoney(engine.GetUnderlyingContract(text), &p);
    switch (What) {
      case Money::Float: return PyFloat_FromDouble(p.FloatProfit);
      // Margin is held separately for each side, so the two are added, not offset against each
      // other.
      case Money::Margin: return PyFloat_FromDouble(p.LongMargin + p.ShortMargin);
      case Money::Net: return PyFloat_FromDouble(p.CoverProfit);
      case Money::Cost: return PyFloat_FromDouble(p.Fees);
    }
    Py_RETURN_NONE;
  });
}

// ---- Run totals (no arguments; any given are ignored) ----

enum class Total {
  Available, CurrentEquity, GrossLoss, GrossProfit, NumEvenTrades, NumLosTrades, NumWinTrades, NumAllTimes,
  NumWinTimes, NumLoseTimes, NumEventTimes, PercentProfit, TotalTrades,
};

// One body for the totals without arguments. Each call takes a fresh copy of the statistics, so
// two totals read one after the other may come from different moments.
template <Total What>
PyObject* TotalFunction(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const TradeStatistics s = RunStatistics();
    switch (What) {
      case Total::Available: return PyFloat_FromDouble(s.Available);
      // Equity is the free money, the money tied up as margin and the open result: 90000 + 8000 +
      // 500 gives 98500. All three come from the same copy, so a fill in between cannot skew the
      // sum.
      case Total::CurrentEquity: return PyFloat_FromDouble(s.Available + s.Margin + s.FloatProfit);
      case Total::GrossLoss: return PyFloat_FromDouble(s.GrossLoss);
      // The net result of all fills, as the figure has always been.
      case Total::GrossProfit: return PyFloat_FromDouble(s.NetProfitSum);
      // Three counters the bookkeeping never raises.
      case Total::NumEvenTrades: return PyLong_FromLong(s.Unused28);
      case Total::NumLosTrades: return PyLong_FromLong(s.Unused24);
      case Total::NumWinTrades: return PyLong_FromLong(s.Unused20);
      case Total::NumAllTimes: return PyLong_FromLong(s.OpeningFills);
      case Total::NumWinTimes: return PyLong_FromUnsignedLong(s.WinTrips);
      case Total::NumLoseTimes: return PyLong_FromUnsignedLong(s.LossTrips);
      case Total::NumEventTimes: return PyLong_FromUnsignedLong(s.EvenTrips);
      // Passed on as stored, without scaling; the cast only widens the type.
      case Total::PercentProfit: return PyFloat_FromDouble(static_cast<double>(s.WinRatio));
      case Total::TotalTrades: return PyLong_FromLong(s.OpenedQty);
    }
    Py_RETURN_NONE;
  });
}

std::vector<ApiMethod> BuildMethods() {
  // The row count is taken from the size of kFields, so a new row is published without a change
  // here.
  std::vector<ApiMethod> m = PositionTable(std::make_index_sequence<sizeof kFields / sizeof kFields[0]>());
  // The money functions and run totals differ in their template families, so they are listed by
  // hand.
  const std::vector<ApiMethod> more = {
      Method(138, "E_Available", TotalFunction<Total::Available>),
      Method(139, "E_CurrentEquity", TotalFunction<Total::CurrentEquity>),
      Method(140, "E_FloatProfit", MoneyFunction<Money::Float>),
      Method(141, "E_GrossLoss", TotalFunction<Total::GrossLoss>),
      Method(142, "E_GrossProfit", TotalFunction<Total::GrossProfit>),
      Method(143, "E_Margin", MoneyFunction<Money::Margin>),
      Method(144, "E_NetProfit", MoneyFunction<Money::Net>),
      Method(145, "E_NumEvenTrades", TotalFunction<Total::NumEvenTrades>),
      Method(146, "E_NumLosTrades", TotalFunction<Total::NumLosTrades>),
      Method(147, "E_NumWinTrades", TotalFunction<Total::NumWinTrades>),
      Method(148, "E_NumAllTimes", TotalFunction<Total::NumAllTimes>),
      Method(149, "E_NumWinTimes", TotalFunction<Total::NumWinTimes>),
      Method(150, "E_NumLoseTimes", TotalFunction<Total::NumLoseTimes>),
      Method(151, "E_NumEventTimes", TotalFunction<Total::NumEventTimes>),
      Method(152, "E_PercentProfit", TotalFunction<Total::PercentProfit>),
      Method(153, "E_TradeCost", MoneyFunction<Money::Cost>),
      Method(154, "E_TotalTrades", TotalFunction<Total::TotalTrades>),
  };
  m.insert(m.end(), more.begin(), more.end());
  return m;
}

}  // namespace

ApiMethods PositionMethods() {
  // Must be static: the result only points into this vector, and a local one would be gone on
  // return.
  static const std::vector<ApiMethod> methods = BuildMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
