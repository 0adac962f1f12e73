// The trading accounts as QuantLink reports them: account numbers, funds,
// positions per contract and side, orders one by one and in lists, and the
// fills of an order. In a back-test that asked for it (E_SetAFunUseForHis,
// phase 'H') most of them answer from the strategy's simulated account
// instead. Every record is a copy the engine took under its lock.
#include <Python.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Args.h"
#include "Messages.h"
#include "Module.h"
#include "Results.h"
#include "SimRecords.h"
#include "Strategy.h"
#include "TriggerDicts.h"

namespace korvane::strategyhost {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Asked anew on each call, so the same Python function moves from simulated to live answers as
// soon as the phase is no longer 'H'.
bool UseHistory(CStrategy& engine) { return engine.RunPhase() == 'H' && engine.AccountFunctionsUseHistory(); }

// The test for 0 must stay: strchr also matches the terminator of its string, so a record without
// a state would otherwise count as final.
bool AccountOrderFinal(char state) { return state != 0 && std::strchr("69ABFI", state) != nullptr; }

// Decodes the bytes as UTF-8. Bytes that are not valid UTF-8 give null with a Python error set, so
// callers that build lists or dicts check the result.
PyObject* TextResult(const std::string& text) { return PyUnicode_FromStringAndSize(text.data(), text.size()); }

// "" reads as no character at all.
PyObject* LetterOrEmpty(char c) { return c == 0 ? PyUnicode_FromString("") : LetterResult(c); }

// yyyymmdd.HHMMSS of a "%Y-%m-%d %H:%M:%S" text; 0.0 when it does not read.
double OrderTimeOfText(const char* text, std::size_t width) {
  // The fields are read as numbers and printed again as one decimal text, so 2024-03-05 09:30:15
  // becomes 20240305.093015.
  const std::string t = FieldText(text, width);
  int y, mo, d, h, mi, s;
  char tail;
  // The extra %c catches trailing text: it would make seven conversions, and anything but exactly
  // six is refused. A date without a time stops after three and is refused as well.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return 0.0;
  // The widths in the sscanf format keep the text at 15 characters plus the terminator, well
  // within this buffer.
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d.%02d%02d%02d", y, mo, d, h, mi, s);
  return std::strtod(digits, nullptr);
}

// yyyymmddHHMMSSmmm without its milliseconds, as yyyymmdd.HHMMSS.
double OrderTimeOfStamp(std::uint64_t stamp) {
  // The integer division drops the milliseconds before anything becomes a double:
  // 20240305093015123 turns into 20240305093015 and then 20240305.093015. A stamp of 0 stands for
  // no time.
  return stamp == 0 ? 0.0 : static_cast<double>(stamp / 1000) / 1000000.0;
}

// ---- Accounts ----

PyObject* AccountId(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* { return TextResult(ApiEngine().FirstUserNo()); });
}

// The account numbers are copied to plain strings in an inner scope that holds DataLock. The
// Python objects are made after it ends, so no Python allocation runs under the engine's lock.
PyObject* AllAccountId(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::vector<std::string> accounts;
    {
      CStrategy& engine = ApiEngine();
      Lock lock(engine.DataLock());
      for (const auto& slot : engine.Config().UserNo) {
        std::string a = FieldText(slot, sizeof slot);
        // The first empty slot ends the list; an account number behind it would not be reported.
        if (a.empty()) break;
        accounts.push_back(std::move(a));
      }
    }
    PyObject* list = PyList_New(0);
    if (!list) return nullptr;
    for (const std::string& a : accounts) {
      PyObject* item = TextResult(a);
      // PyList_Append takes a reference of its own, so the item is released on both paths. XDECREF
      // is needed here because the item itself may be what failed.
      if (!item || PyList_Append(list, item) != 0) {
        Py_XDECREF(item);
        Py_DECREF(list);
        return nullptr;
      }
      Py_DECREF(item);
    }
    return ListToNumpy(list);
  });
}

// Returns a new list, or null with a Python error set. The set makes the texts unique and sorted.
// Callers test for null before ListToNumpy, because ListToNumpy(nullptr) is how this code asks for
// an empty result, and an error must not end up as one.
PyObject* TextList(const std::set<std::string>& texts) {
  PyObject* list = PyList_New(0);
  if (!list) return nullptr;
  for (const std::string& t : texts) {
    PyObject* item = TextResult(t);
    if (!item || PyList_Append(list, item) != 0) {
      Py_XDECREF(item);
      Py_DECREF(list);
      return nullptr;
    }
    Py_DECREF(item);
  }
  return list;
}

// The text argument is required by the format but does not influence the answer; a call without it
// fails. Contracts come back sorted and without duplicates.
PyObject* AllPositionSymbols(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* unused = nullptr;
    if (!ParseArgs(args, L"A_GetAllPositionSymbol", "s", &unused)) return nullptr;
    CStrategy& engine = ApiEngine();
    std::set<std::string> contracts;
    if (UseHistory(engine)) {
      engine.GetAllSimulatedPositionSymbols(&contracts);
    } else {
      engine.GetAllPositionSymbols(&contracts);
    }
    PyObject* list = TextList(contracts);
    return list ? ListToNumpy(list) : nullptr;
  });
}

// ---- Funds ----

enum class Funds { Cost, Assets, Available, Margin, ProfitLoss, PerProfitLoss, CoverProfit, PerCoverProfit, TotalFreeze };

// Maps each value to one field of the money record. TotalFreeze is the exception, being the sum of
// two frozen amounts.
double LiveFunds(Funds f, const StrategyMoneyRecord& m) {
  switch (f) {
    case Funds::Cost: return m.Value87;
    case Funds::Assets: return m.Equity;
    case Funds::Available: return m.Available;
    case Funds::Margin: return m.Deposit;
    case Funds::ProfitLoss: return m.FloatProfit;
    case Funds::PerProfitLoss: return m.FloatProfitSecond;
    case Funds::CoverProfit: return m.CoverProfit;
    case Funds::PerCoverProfit: return m.CoverProfitSecond;
    case Funds::TotalFreeze: return m.FrozenSecond + m.FrozenFirst;
  }
  return 0.0;
}

// Assets is not stored for the simulated account but added up: 1000 available, 200 margin and a
// floating loss of 50 give 1150. The three values without a simulated counterpart answer 0.0, not
// an error.
double SimulatedFunds(Funds f, const TradeStatistics& s) {
  switch (f) {
    case Funds::Cost: return s.FeeSum;
    case Funds::Assets: return s.Available + s.Margin + s.FloatProfit;
    case Funds::Available: return s.Available;
    case Funds::Margin: return s.Margin;
    case Funds::ProfitLoss: return s.FloatProfit;
    case Funds::CoverProfit: return s.CoverProfitSum;
    case Funds::PerProfitLoss:
    case Funds::PerCoverProfit:
    case Funds::TotalFreeze: return 0.0;
  }
  return 0.0;
}

// One instance is compiled for each Funds value, since the Python entry point receives nothing
// that says which figure is wanted. The name table is used in argument errors and must list the
// nine names in the order of the enum.
template <Funds What>
PyObject* FundsFunction(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"A_Cost",          L"A_Assets",      L"A_Available",
                                          L"A_Margin",        L"A_ProfitLoss",  L"A_PerProfitLoss",
                                          L"A_CoverProfit",   L"A_PerCoverProfit", L"A_TotalFreeze"};
  return Guarded([&]() -> PyObject* {
    const char* account = nullptr;
    if (!ParseArgs(args, kNames[static_cast<int>(What)], "s", &account)) return nullptr;
    CStrategy& engine = ApiEngine();
    if (UseHistory(engine)) {
      // The statistics are copied whole under TradeLock, so sums such as Assets use figures of the
      // same moment, and the Python float is made after the lock is released. The account argument
      // has been checked but does not choose anything here.
      TradeStatistics s;
      {
        Lock lock(engine.Sim().TradeLock);
        s = engine.Sim().Stats;
      }
      return PyFloat_FromDouble(SimulatedFunds(What, s));
    }
    StrategyMoneyRecord m;
    // An account that is not found gives 0.0 without an error, so a script cannot tell it from an
    // account whose figure is zero.
    if (!engine.FindAccountMoney(TextArg(account), &m)) return PyFloat_FromDouble(0.0);
    return PyFloat_FromDouble(LiveFunds(What, m));
  });
}

// Returns a dict with the account, the contract and fourteen numbers. When the engine has no
// parameters for the pair, the dict is empty and no error is raised.
PyObject* CalcParam(PyObject*, PyObject* args, PyObject*) {
  // The order of the keys is the order of the doubles inside Numbers: key i names the eight bytes
  // at offset 8 * i.
  static const char* const kKeys[] = {"OpenFeeRatio",       "CoverFeeRatio",      "CoverTodayFeeRatio",
                                      "OpenFeeAmount",      "CoverFeeAmount",     "CoverTodayFeeAmount",
                                      "SLongDepositRatio",  "SLongDepositAmount", "SShortDepositRatio",
                                      "SShortDepositAmount", "HLongDepositRatio", "HLongDepositAmount",
                                      "HShortDepositRatio", "HShortDepositAmount"};
  // Keeps the key list and the record in step: fourteen keys of 8 bytes must cover the 112 bytes
  // of Numbers exactly. It catches a missing or extra key but not two that changed places.
  static_assert(sizeof kKeys / sizeof kKeys[0] * sizeof(double) == sizeof(StrategyCalcParamRecord::Numbers));
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    const char* account = nullptr;
    if (!ParseArgs(args, L"A_CalcParam", "s|s", &contract, &account)) return nullptr;
    StrategyCalcParamRecord r;
    const bool found = ApiEngine().GetCalcParam(TextArg(contract), TextArg(account), &r);
    PyObject* d = PyDict_New();
    if (!d || !found) return d;
    // Takes over the reference to the value. The dict holds its own after PyDict_SetItemString, so
    // the value is released whether or not that worked; a null value means its creation already
    // failed.
    auto put = [&](const char* key, PyObject* value) {
      if (!value) return false;
      const int rc = PyDict_SetItemString(d, key, value);
      Py_DECREF(value);
      return rc == 0;
    };
    // The && and the ok in the loop condition stop at the first failure, so no further Python
    // objects are made while an error is pending.
    bool ok = put("UserNo", TextResult(FieldText(r.UserNo, sizeof r.UserNo))) &&
              put("Cont", TextResult(FieldText(r.ContractNo, sizeof r.ContractNo)));
    for (std::size_t i = 0; ok && i < sizeof kKeys / sizeof kKeys[0]; ++i) {
      double v;
      // Copied byte by byte, so Numbers needs no alignment for a double.
      std::memcpy(&v, r.Numbers + i * sizeof v, sizeof v);
      ok = put(kKeys[i], PyFloat_FromDouble(v));
    }
    if (!ok) {
      Py_DECREF(d);
      return nullptr;
    }
    return d;
  });
}

// ---- Positions ----

enum class Side {
  BuyAvgPrice, BuyPosition, BuyCanCover, BuyProfitLoss, SellAvgPrice, SellPosition, SellCanCover, SellProfitLoss,
  TotalAvgPrice, TotalPosition, TotalProfitLoss, TodayBuyPosition, TodaySellPosition,
};

// The parsed arguments as owned strings, so they do not depend on the Python objects they came
// from.
struct PositionArgs {
  std::string Contract;
  std::string Account;
  char Hedge = 0;
};

// Only the contract is required. A missing account or hedge text stays null and goes through
// TextArg like a given one. On false the Python error is set and the output is untouched.
bool ParsePositionArgs(PyObject* args, const wchar_t* name, PositionArgs* out) {
  const char* contract = nullptr;
  const char* account = nullptr;
  const char* hedge = nullptr;
  if (!ParseArgs(args, name, "s|ss", &contract, &account, &hedge)) return false;
  out->Contract = TextArg(contract);
  out->Account = TextArg(account);
  // The hedge letter is worked out from the text and the contract together, so the contract has to
  // be stored first.
  out->Hedge = HedgeLetterOf(TextArg(hedge), out->Contract);
  return true;
}

// Answers from two engine records: floating profit per side and today's lots come from the trade
// position, the rest from the strategy position. Account and contract are first translated by the
// engine, which the live path does not do here.
PyObject* SimulatedPosition(Side f, CStrategy& engine, const PositionArgs& a) {
  const std::string account = engine.AccountOf(a.Account);
  const std::string real = engine.GetUnderlyingContract(a.Contract);
  if (f == Side::BuyProfitLoss || f == Side::SellProfitLoss || f == Side::TodayBuyPosition ||
      f == Side::TodaySellPosition) {
    TradePosition t;
    // Zeroed because the result of the lookup is not checked: a position that is not found then
    // reads as zero lots and zero profit.
    std::memset(&t, 0, sizeof t);
    engine.FindTradePosition(account, real, a.Hedge, &t);
    switch (f) {
      case Side::BuyProfitLoss: return PyFloat_FromDouble(t.LongFloatProfit);
      case Side::SellProfitLoss: return PyFloat_FromDouble(t.ShortFloatProfit);
      case Side::TodayBuyPosition: return PyLong_FromLong(static_cast<std::int32_t>(t.LongTodayQty));
      default: return PyLong_FromLong(static_cast<std::int32_t>(t.ShortTodayQty));
    }
  }
  StrategyPosition p;
  std::memset(&p, 0, sizeof p);
  engine.GetStrategyPosition(account, real, a.Hedge, &p);
  // Made signed before any subtraction, so that 2 long and 5 short give a total position of -3 and
  // not a huge positive number.
  const auto longQty = static_cast<std::int32_t>(p.LongQty);
  const auto shortQty = static_cast<std::int32_t>(p.ShortQty);
  switch (f) {
    case Side::BuyAvgPrice: return PyFloat_FromDouble(p.LongPrice);
    // In the simulation the whole position can be covered, so both questions share one answer. The
    // live path asks the engine for a separate figure.
    case Side::BuyPosition:
    case Side::BuyCanCover: return PyLong_FromLong(longQty);
    case Side::SellAvgPrice: return PyFloat_FromDouble(p.ShortPrice);
    case Side::SellPosition:
    case Side::SellCanCover: return PyLong_FromLong(shortQty);
    // The mean price over both sides, weighted by lots: 2 long at 100 and 1 short at 103 give 303
    // / 3 = 101. Without lots the answer is 0.0, which avoids dividing by zero.
    case Side::TotalAvgPrice: {
      const std::int32_t lots = longQty + shortQty;
      return PyFloat_FromDouble(lots == 0 ? 0.0
                                          : (static_cast<double>(p.ShortQty) * p.ShortPrice +
                                             static_cast<double>(p.LongQty) * p.LongPrice) /
                                                lots);
    }
    case Side::TotalPosition: return PyLong_FromLong(longQty - shortQty);
    case Side::TotalProfitLoss: return PyFloat_FromDouble(p.FloatProfit);
    // Covers the four values that the branch above has already answered.
    default: break;
  }
  Py_RETURN_NONE;
}

// Passes account and contract to the engine as the script gave them. Each case fetches only the
// sides it needs, and a side without a position counts as zero.
PyObject* LivePosition(Side f, CStrategy& engine, const PositionArgs& a) {
  // Clears the record before the lookup, so callers may read it even when nothing was found. That
  // is why most cases below do not look at the returned flag.
  auto side = [&](char direct, StrategyPositionRecord* r) {
    std::memset(r, 0, sizeof *r);
    return engine.FindAccountPosition(a.Account, a.Contract, direct, a.Hedge, r);
  };
  StrategyPositionRecord buy, sell;
  switch (f) {
    case Side::BuyAvgPrice: side('B', &buy); return PyFloat_FromDouble(buy.PositionPrice);
    case Side::BuyPosition: side('B', &buy); return PyLong_FromLong(buy.PositionQty);
    case Side::SellAvgPrice: side('S', &sell); return PyFloat_FromDouble(sell.PositionPrice);
    case Side::SellPosition: side('S', &sell); return PyLong_FromLong(sell.PositionQty);
    case Side::BuyCanCover:
      return PyLong_FromUnsignedLong(engine.CalcCanCoverQty(a.Account, a.Contract, 'B', a.Hedge));
    case Side::SellCanCover:
      return PyLong_FromUnsignedLong(engine.CalcCanCoverQty(a.Account, a.Contract, 'S', a.Hedge));
    case Side::BuyProfitLoss:
      return PyFloat_FromDouble(engine.CalcAccountPositionProfit(a.Account, a.Contract, 'B', a.Hedge));
    case Side::SellProfitLoss:
      return PyFloat_FromDouble(engine.CalcAccountPositionProfit(a.Account, a.Contract, 'S', a.Hedge));
    // Profit is asked for per side, so the total is the sum of two engine calls.
    case Side::TotalProfitLoss:
      return PyFloat_FromDouble(engine.CalcAccountPositionProfit(a.Account, a.Contract, 'B', a.Hedge) +
                                engine.CalcAccountPositionProfit(a.Account, a.Contract, 'S', a.Hedge));
    case Side::TodayBuyPosition:
      // Lots opened today are what is held now less what was carried over: 5 held with 3 from
      // before give 2.
      return PyLong_FromLong(side('B', &buy) ? buy.PositionQty - buy.PrePositionQty : 0);
    case Side::TodaySellPosition:
      return PyLong_FromLong(side('S', &sell) ? sell.PositionQty - sell.PrePositionQty : 0);
    case Side::TotalAvgPrice: {
      side('B', &buy);
      side('S', &sell);
      const std::int32_t lots = buy.PositionQty + sell.PositionQty;
      // Checked before the division: with both sides empty there is no price to average, and 0.0
      // is returned.
      if (lots == 0) return PyFloat_FromDouble(0.0);
      return PyFloat_FromDouble((sell.PositionQty * sell.PositionPrice + buy.PositionQty * buy.PositionPrice) / lots);
    }
    // Net position, long less short, so a net short account gives a negative number.
    case Side::TotalPosition:
      side('B', &buy);
      side('S', &sell);
      return PyLong_FromLong(buy.PositionQty - sell.PositionQty);
  }
  Py_RETURN_NONE;
}

using SideName = NamedField<Side>;

// One row per Python function: the value to compute, its method index, its Python name and the
// name used in argument errors. The row number is the template argument of SideFunction. The
// switches go by the value stored in the row, so rows may be reordered without changing an answer.
constexpr SideName kSides[] = {
    {Side::BuyAvgPrice, 168, "E_A_BuyAvgPrice", L"A_BuyAvgPrice"},
    {Side::BuyPosition, 169, "E_A_BuyPosition", L"A_BuyPosition"},
    {Side::BuyCanCover, 170, "E_A_BuyPositionCanCover", L"A_BuyPositionCanCover"},
    {Side::BuyProfitLoss, 171, "E_A_BuyProfitLoss", L"A_BuyProfitLoss"},
    {Side::SellAvgPrice, 172, "E_A_SellAvgPrice", L"A_SellAvgPrice"},
    {Side::SellPosition, 173, "E_A_SellPosition", L"A_SellPosition"},
    {Side::SellCanCover, 174, "E_A_SellPositionCanCover", L"A_SellPositionCanCover"},
    {Side::SellProfitLoss, 175, "E_A_SellProfitLoss", L"A_SellProfitLoss"},
    {Side::TotalAvgPrice, 176, "E_A_TotalAvgPrice", L"A_TotalAvgPrice"},
    {Side::TotalPosition, 177, "E_A_TotalPosition", L"A_TotalPosition"},
    {Side::TotalProfitLoss, 178, "E_A_TotalProfitLoss", L"A_TotalProfitLoss"},
    {Side::TodayBuyPosition, 179, "E_A_TodayBuyPosition", L"A_TodayBuyPosition"},
    {Side::TodaySellPosition, 180, "E_A_TodaySellPosition", L"A_TodaySellPosition"},
};

// Compiled once per row of kSides, because the entry point gets no parameter that tells it which
// row it serves. Arguments are parsed before the engine is asked for its mode, so a bad call fails
// alike in both.
template <std::size_t I>
PyObject* SideFunction(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    PositionArgs a;
    if (!ParsePositionArgs(args, kSides[I].Message, &a)) return nullptr;
    CStrategy& engine = ApiEngine();
    return UseHistory(engine) ? SimulatedPosition(kSides[I].F, engine, a) : LivePosition(kSides[I].F, engine, a);
  });
}

template <std::size_t... I>
std::vector<ApiMethod> SideTable(std::index_sequence<I...>) {
  // The pack expands to one entry per row, each pointing to its own instance of SideFunction.
  return {Method(kSides[I].Index, kSides[I].Python, SideFunction<I>)...};
}

// ---- Order attributes ----

enum class OrderAttr { BuyOrSell, EntryOrExit, FilledLot, FilledPrice, FilledList, Lot, Price, Status, IsClose, Time, ContractNo };

// The live order of "s|O" (none without an order argument); false with the
// TypeError set.
bool FindOrderArgument(PyObject* args, const wchar_t* name, bool* found, LiveOrderRecord* out) {
  // There are three outcomes: false for bad arguments, true with found unset when no order was
  // given or none matches, and true with found set and the record filled. The caller may read the
  // record only in the last case.
  const char* unused = nullptr;
  PyObject* order = nullptr;
  *found = false;
  if (!ParseArgs(args, name, "s|O", &unused, &order)) return false;
  if (!order) return true;
  // An order can be named by its numeric id or by the text of its order number. IsId tells which
  // of the two was given and so which lookup applies.
  OrderRef ref;
  if (!OrderArg(order, name, &ref)) return false;
  CStrategy& engine = ApiEngine();
  *found = ref.IsId ? engine.FindOrderById(ref.Id, out) : engine.FindOrderByOrderNo(ref.Text, out);
  return true;
}

// The simulated order of "s|O": argument problems are not reported, a
// missing order is a zeroed record (empty contract).
void FindSimulatedOrderArgument(PyObject* args, const wchar_t* name, SignalFill* out) {
  // Cleared before parsing, so each early return leaves the empty contract by which SimulatedAttr
  // recognises a missing order.
  std::memset(out, 0, sizeof *out);
  const char* unused = nullptr;
  PyObject* order = nullptr;
  if (!ParseArgs(args, name, "s|O", &unused, &order) || !order) {
    // The error has to be cleared, because the caller goes on to return a value, and Python raises
    // SystemError when a function returns a value with an error still set.
    PyErr_Clear();
    return;
  }
  OrderRef ref;
  if (!OrderArg(order, name, &ref)) {
    PyErr_Clear();
    return;
  }
  CStrategy& engine = ApiEngine();
  const bool found = ref.IsId ? engine.FindJournalFill(ref.Id, out) : engine.FindBacktestOrder(ref.Text, out);
  // Cleared a second time so that nothing a failed lookup may have written can pass for an order.
  if (!found) std::memset(out, 0, sizeof *out);
}

// A missing order answers with an empty value of the attribute's own kind, so a script can go on
// calculating or comparing without a type check: empty text, 0, 0.0 or an empty list.
PyObject* NotFound(OrderAttr f) {
  switch (f) {
    case OrderAttr::BuyOrSell:
    case OrderAttr::EntryOrExit:
    case OrderAttr::Status:
    case OrderAttr::ContractNo: return PyUnicode_FromString("");
    case OrderAttr::FilledLot:
    case OrderAttr::Lot:
    case OrderAttr::IsClose: return PyLong_FromLong(0);
    case OrderAttr::FilledPrice:
    case OrderAttr::Price:
    case OrderAttr::Time: return PyFloat_FromDouble(0.0);
    case OrderAttr::FilledList: return ListToNumpy(nullptr);
  }
  Py_RETURN_NONE;
}

// A simulated order counts as filled in full. The ordered and filled lots are therefore the same
// number, the two prices are the same, and the order is closed with status '6', one of the states
// AccountOrderFinal accepts.
PyObject* SimulatedAttr(OrderAttr f, const SignalFill& fill) {
  const SignalOrder& o = fill.Order;
  // An empty contract is the mark of a record that was never filled in.
  if (o.Cont[0] == 0) return NotFound(f);
  switch (f) {
    case OrderAttr::BuyOrSell: return LetterOrEmpty(o.Direct);
    case OrderAttr::EntryOrExit: return LetterOrEmpty(o.Offset);
    case OrderAttr::FilledLot:
    case OrderAttr::Lot: return PyLong_FromLong(static_cast<std::int32_t>(o.Qty));
    case OrderAttr::FilledPrice:
    case OrderAttr::Price: return PyFloat_FromDouble(o.Price);
    case OrderAttr::Status: return LetterResult('6');
    case OrderAttr::IsClose: return PyLong_FromLong(1);
    case OrderAttr::Time: return PyFloat_FromDouble(OrderTimeOfStamp(o.BarTime));
    case OrderAttr::ContractNo: return TextResult(FieldText(o.Cont, sizeof o.Cont));
    case OrderAttr::FilledList: return ListToNumpy(nullptr);
  }
  Py_RETURN_NONE;
}

// Looks the fills up by the order number in the record, so it works the same whether the script
// named the order by id or by text. An order without fills gives an empty list; null means a
// Python error.
PyObject* FilledList(const LiveOrderRecord& order) {
  // Collected under the engine's lock, made into dicts after it.
  const std::vector<StrategyFillRecord> fills = ApiEngine().FillsOfOrder(FieldText(order.OrderNo, sizeof order.OrderNo));
  PyObject* list = PyList_New(0);
  if (!list) return nullptr;
  for (const StrategyFillRecord& f : fills) {
    PyObject* d = BuildFillDict(f, true);
    // The list keeps its own reference to each dict. On failure the dict, which may be null, and
    // the unfinished list are both released.
    if (!d || PyList_Append(list, d) != 0) {
      Py_XDECREF(d);
      Py_DECREF(list);
      return nullptr;
    }
    Py_DECREF(d);
  }
  return ListToNumpy(list);
}

// Here ordered and filled amounts are separate: an order for 10 lots with 3 matched answers 10 for
// Lot and 3 for FilledLot.
PyObject* LiveAttr(OrderAttr f, const LiveOrderRecord& o) {
  switch (f) {
    case OrderAttr::BuyOrSell: return LetterResult(o.Direct);
    case OrderAttr::EntryOrExit: return LetterResult(o.Offset);
    case OrderAttr::FilledLot: return PyLong_FromLong(static_cast<std::int32_t>(o.MatchQty));
    case OrderAttr::FilledPrice: return PyFloat_FromDouble(o.MatchPrice);
    case OrderAttr::Lot: return PyLong_FromLong(static_cast<std::int32_t>(o.OrderQty));
    case OrderAttr::Price: return PyFloat_FromDouble(o.OrderPrice);
    case OrderAttr::Status: return LetterResult(o.OrderState);
    case OrderAttr::IsClose: return PyLong_FromLong(AccountOrderFinal(o.OrderState) ? 1 : 0);
    // The time is when the order was inserted, not when it was filled. A text that does not parse
    // gives 0.0.
    case OrderAttr::Time: return PyFloat_FromDouble(OrderTimeOfText(o.InsertTime, sizeof o.InsertTime));
    case OrderAttr::ContractNo: return TextResult(FieldText(o.Cont, sizeof o.Cont));
    case OrderAttr::FilledList: return FilledList(o);
  }
  Py_RETURN_NONE;
}

using AttrName = NamedField<OrderAttr>;

// Same layout as kSides. ContractNo has index 199 and not 191, because 191 to 198 belong to the
// order number functions listed in BuildAccountMethods.
constexpr AttrName kAttrs[] = {
    {OrderAttr::BuyOrSell, 181, "E_A_OrderBuyOrSell", L"A_OrderBuyOrSell"},
    {OrderAttr::EntryOrExit, 182, "E_A_OrderEntryOrExit", L"A_OrderEntryOrExit"},
    {OrderAttr::FilledLot, 183, "E_A_OrderFilledLot", L"A_OrderFilledLot"},
    {OrderAttr::FilledPrice, 184, "E_A_OrderFilledPrice", L"A_OrderFilledPrice"},
    {OrderAttr::FilledList, 185, "E_A_OrderFilledList", L"A_OrderFilledList"},
    {OrderAttr::Lot, 186, "E_A_OrderLot", L"A_OrderLot"},
    {OrderAttr::Price, 187, "E_A_OrderPrice", L"A_OrderPrice"},
    {OrderAttr::Status, 188, "E_A_OrderStatus", L"A_OrderStatus"},
    {OrderAttr::IsClose, 189, "E_A_OrderIsClose", L"A_OrderIsClose"},
    {OrderAttr::Time, 190, "E_A_OrderTime", L"A_OrderTime"},
    {OrderAttr::ContractNo, 199, "E_A_OrderContractNo", L"A_OrderContractNo"},
};

// Compiled once per row of kAttrs. In simulated mode wrong arguments lead to the empty answer of
// NotFound, except for the fill list, which raises. In live mode they raise for every attribute.
template <std::size_t I>
PyObject* AttrFunction(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const AttrName& n = kAttrs[I];
    CStrategy& engine = ApiEngine();
    if (UseHistory(engine)) {
      if (n.F == OrderAttr::FilledList) {
        // The list checks its arguments in both modes.
        const char* unused = nullptr;
        PyObject* order = nullptr;
        if (!ParseArgs(args, n.Message, "s|O", &unused, &order)) return nullptr;
        OrderRef ref;
        // Without an order argument there is nothing to check, and the empty list below is the
        // answer. A simulated order gives no fills in any case.
        if (order && !OrderArg(order, n.Message, &ref)) return nullptr;
        return ListToNumpy(nullptr);
      }
      SignalFill fill;
      FindSimulatedOrderArgument(args, n.Message, &fill);
      return SimulatedAttr(n.F, fill);
    }
    bool found = false;
    LiveOrderRecord o;
    if (!FindOrderArgument(args, n.Message, &found, &o)) return nullptr;
    // The record is read only when an order was found; until then its contents mean nothing.
    return found ? LiveAttr(n.F, o) : NotFound(n.F);
  });
}

template <std::size_t... I>
std::vector<ApiMethod> AttrTable(std::index_sequence<I...>) {
  return {Method(kAttrs[I].Index, kAttrs[I].Python, AttrFunction<I>)...};
}

// ---- Order numbers ----

PyObject* IdList(const std::vector<std::uint32_t>& ids) {
  PyObject* list = PyList_New(0);
  if (!list) return nullptr;
  for (std::uint32_t id : ids) {
    // The ids are unsigned 32-bit numbers, and this call keeps those above 2147483647 positive.
    PyObject* item = PyLong_FromUnsignedLong(id);
    if (!item || PyList_Append(list, item) != 0) {
      Py_XDECREF(item);
      Py_DECREF(list);
      return nullptr;
    }
    Py_DECREF(item);
  }
  return ListToNumpy(list);
}

// "s|s": contract, account.
bool ContractAccount(PyObject* args, const wchar_t* name, std::string* contract, std::string* account) {
  // Both outputs are written only when parsing succeeds. On false the Python error is set and the
  // caller returns null at once.
  const char* c = nullptr;
  const char* a = nullptr;
  if (!ParseArgs(args, name, "s|s", &c, &a)) return false;
  *contract = TextArg(c);
  *account = TextArg(a);
  return true;
}

// The start of a walk through the orders: a script passes the number it gets here to NextOrderNo,
// with the same contract and account, to move on.
PyObject* FirstOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string c, a;
    if (!ContractAccount(args, L"A_FirstOrderNo", &c, &a)) return nullptr;
    CStrategy& engine = ApiEngine();
    return PyLong_FromLong(UseHistory(engine) ? engine.FirstOrderNoHis(c, a) : engine.FirstOrderNoLive(c, a));
  });
}

PyObject* NextOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    int id = 0;
    const char* c = nullptr;
    const char* a = nullptr;
    const char* unused = nullptr;
    // The id is required, the contract and account are optional filters, and a third text is
    // accepted without any effect on the result.
    if (!ParseArgs(args, L"A_NextOrderNo", "i|sss", &id, &c, &a, &unused)) return nullptr;
    CStrategy& engine = ApiEngine();
    const auto after = static_cast<std::uint32_t>(id);
    return PyLong_FromLong(UseHistory(engine) ? engine.NextOrderNoHis(after, TextArg(c), TextArg(a))
                                              : engine.NextOrderNoLive(after, TextArg(c), TextArg(a)));
  });
}

PyObject* LastOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string c, a;
    if (!ContractAccount(args, L"A_LastOrderNo", &c, &a)) return nullptr;
    CStrategy& engine = ApiEngine();
    return PyLong_FromLong(UseHistory(engine) ? engine.GetLastOrderNoHis(c, a) : engine.LastOrderNoLive(c, a));
  });
}

PyObject* FirstQueueOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    // No working orders in a back-test, whether or not it asked for its own.
    if (engine.RunPhase() == 'H') return PyLong_FromLong(-1);
    std::string c, a;
    if (!ContractAccount(args, L"A_FirstQueueOrderNo", &c, &a)) return nullptr;
    return PyLong_FromLong(engine.FirstQueueOrderNoLive(c, a));
  });
}

PyObject* NextQueueOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    // Decided before parsing, so in this mode the arguments are not looked at.
    if (UseHistory(engine)) return PyLong_FromLong(-1);
    int id = 0;
    const char* c = nullptr;
    const char* a = nullptr;
    if (!ParseArgs(args, L"A_NextQueueOrderNo", "i|ss", &id, &c, &a)) return nullptr;
    return PyLong_FromLong(engine.NextQueueOrderNoLive(static_cast<std::uint32_t>(id), TextArg(c), TextArg(a)));
  });
}

PyObject* AllQueueOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    if (UseHistory(engine)) return ListToNumpy(nullptr);
    std::string c, a;
    if (!ContractAccount(args, L"A_AllQueueOrderNo", &c, &a)) return nullptr;
    std::vector<std::uint32_t> ids;
    // This call takes the account before the contract, the reverse of the first and next lookups.
    // Both are strings, so the compiler would not notice a swap.
    engine.AllQueueOrderNoLive(a, c, &ids);
    return IdList(ids);
  });
}

// The two modes return different kinds of elements: order numbers as text from the simulation,
// numeric ids from live trading.
PyObject* AllOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string c, a;
    if (!ContractAccount(args, L"A_AllOrderNo", &c, &a)) return nullptr;
    CStrategy& engine = ApiEngine();
    if (UseHistory(engine)) {
      std::vector<std::string> texts;
      // The back-test call takes the contract first, while the live call below takes the account
      // first.
      engine.AllOrderNoHis(c, a, &texts);
      // Going through a set removes duplicates and sorts as text, so "10" comes before "9".
      PyObject* list = TextList(std::set<std::string>(texts.begin(), texts.end()));
      return list ? ListToNumpy(list) : nullptr;
    }
    std::vector<std::uint32_t> ids;
    engine.AllOrderNoLive(a, c, &ids);
    return IdList(ids);
  });
}

// Works in two steps: it finds the latest fill, then the order that fill belongs to, and returns
// the insert time of that order. If either is missing the result is 0.0.
double LatestLiveFillTime(CStrategy& engine, const std::string& contract, const std::string& account) {
  StrategyFillRecord fill;
  // Here an empty contract is the default one, not every contract.
  const std::string c = contract.empty() ? engine.DefaultContract() : contract;
  if (!engine.GetLatestFillTimeLive(c, account, &fill)) return 0.0;
  LiveOrderRecord order;
  if (!engine.FindOrderByOrderNo(FieldText(fill.OrderNo, sizeof fill.OrderNo), &order)) return 0.0;
  return OrderTimeOfText(order.InsertTime, sizeof order.InsertTime);
}

PyObject* LatestFilledTime(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string c, a;
    if (!ContractAccount(args, L"A_LatestFilledTime", &c, &a)) return nullptr;
    CStrategy& engine = ApiEngine();
    if (UseHistory(engine)) {
      SignalFill fill;
      // Only a journal fill ends the call here. When the simulation has none for this contract and
      // account, control falls through to the live lookup, even in a back-test.
      if (engine.LastJournalFill(c, a, &fill)) return PyFloat_FromDouble(OrderTimeOfStamp(fill.Order.BarTime));
    }
    return PyFloat_FromDouble(LatestLiveFillTime(engine, c, a));
  });
}

// Puts the table together from three sources: 21 entries written out here, 13 from kSides and 11
// from kAttrs, which together take the indexes 155 to 199 once each. The result is not sorted by
// index, since the entries 191 to 198 come before 168.
std::vector<ApiMethod> BuildAccountMethods() {
  std::vector<ApiMethod> m = {
      Method(155, "E_A_AccountID", AccountId),
      Method(156, "E_A_AllAccountID", AllAccountId),
      Method(157, "E_A_GetAllPositionSymbol", AllPositionSymbols),
      Method(158, "E_A_Cost", FundsFunction<Funds::Cost>),
      Method(159, "E_A_CalcParam", CalcParam),
      Method(160, "E_A_Assets", FundsFunction<Funds::Assets>),
      Method(161, "E_A_Available", FundsFunction<Funds::Available>),
      Method(162, "E_A_Margin", FundsFunction<Funds::Margin>),
      Method(163, "E_A_ProfitLoss", FundsFunction<Funds::ProfitLoss>),
      Method(164, "E_A_PerProfitLoss", FundsFunction<Funds::PerProfitLoss>),
      Method(165, "E_A_CoverProfit", FundsFunction<Funds::CoverProfit>),
      Method(166, "E_A_PerCoverProfit", FundsFunction<Funds::PerCoverProfit>),
      Method(167, "E_A_TotalFreeze", FundsFunction<Funds::TotalFreeze>),
      Method(191, "E_A_FirstOrderNo", FirstOrderNo),
      Method(192, "E_A_NextOrderNo", NextOrderNo),
      Method(193, "E_A_LastOrderNo", LastOrderNo),
      Method(194, "E_A_FirstQueueOrderNo", FirstQueueOrderNo),
      Method(195, "E_A_NextQueueOrderNo", NextQueueOrderNo),
      Method(196, "E_A_AllQueueOrderNo", AllQueueOrderNo),
      Method(197, "E_A_LatestFilledTime", LatestFilledTime),
      Method(198, "E_A_AllOrderNo", AllOrderNo),
  };
  // The sequence length is taken from the table itself, so a new row in kSides or kAttrs gets its
  // entry without a change here.
  const std::vector<ApiMethod> sides = SideTable(std::make_index_sequence<sizeof kSides / sizeof kSides[0]>());
  const std::vector<ApiMethod> attrs = AttrTable(std::make_index_sequence<sizeof kAttrs / sizeof kAttrs[0]>());
  m.insert(m.end(), sides.begin(), sides.end());
  m.insert(m.end(), attrs.begin(), attrs.end());
  return m;
}

}  // namespace

ApiMethods AccountMethods() {
  // Built on the first call and kept until the program ends, so the pointer handed out stays
  // valid. The vector is const because a change in its size could move the entries away from under
  // that pointer.
  static const std::vector<ApiMethod> methods = BuildAccountMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
