// The strategy settings: E_Config's dictionary of the working
// configuration, the setters initialize may call (accounts, capital,
// margin and fees of a contract, order way, direction, minimum quantity,
// hedge, slippage, triggers, user log level) and the stop settings of a
// contract, which any phase may change.
#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Outside initialize: the initialize-only RuntimeError naming the function.
bool InitializeOnly(const wchar_t* name) {
  // True means the Python error is already set, so the caller has to return nullptr at once. Phase
  // 'P' is the one phase that passes.
  if (ApiEngine().RunPhase() == 'P') return false;
  PyErr_SetString(PyExc_RuntimeError, ApiMessage(ApiText::InitOnly, name).c_str());
  return true;
}

// The setters' answer for success; a refusal is nullptr with an exception set instead.
PyObject* Zero() { return PyLong_FromLong(0); }

// ---- E_Config ----

bool PutItem(PyObject* d, const char* key, PyObject* value) {
  if (!value) return false;
  const int r = PyDict_SetItemString(d, key, value);
  Py_DECREF(value);
  return r == 0;
}

// The list counterpart of PutItem: PyList_Append adds its own reference, so the one passed in is
// released here whether or not the append worked.
bool AppendItem(PyObject* list, PyObject* item) {
  if (!item) return false;
  const int r = PyList_Append(list, item);
  Py_DECREF(item);
  return r == 0;
}

// The kind numbers of the set bits, in the order scripts have always seen.
PyObject* TriggerKinds(std::uint32_t way) {
  // The table order is the output order, not the order of the bits or of the kinds: 0x018 has bits
  // 0x008 and 0x010 and gives [4, 3], and 0x003 gives [1, 5]. Reordering the rows changes what
  // scripts read.
  static const std::pair<std::uint32_t, int> kBits[] = {{0x002, 1}, {0x004, 2}, {0x008, 4}, {0x010, 3},
                                                        {0x001, 5}, {0x100, 6}, {0x200, 7}};
  PyObject* list = PyList_New(0);
  // After a failed append Py_CLEAR makes list null, so the remaining rounds do nothing and the
  // caller's PutItem sees the null.
  for (const auto& [bit, kind] : kBits)
    if (list && (way & bit) && !AppendItem(list, PyLong_FromLong(kind))) Py_CLEAR(list);
  return list;
}

// ValueType picks which member of Value is read. Each branch gives a new reference, None included,
// so BuildConfig can release the result the same way in every case.
PyObject* ParamValue(const StrategyParam& p) {
  switch (p.ValueType) {
    case 0: return PyLong_FromLong(p.Value.Int);
    case 1: return PyFloat_FromDouble(p.Value.Double);
    case 2: return TextFieldToPy(p.Value.Text, sizeof p.Value.Text);
    case 3: return PyLong_FromLong(p.Value.Bool ? 1 : 0);
    default: Py_RETURN_NONE;  // a type QuantLink never writes
  }
}

// The record is packed: its counts are read by value, never bound to a
// reference.
std::uint32_t Limited(std::uint32_t count, std::uint32_t limit) { return count < limit ? count : limit; }

// Builds the dictionary in stages that share one flag. Once a stage fails, ok stays false, later
// lists are not created, and the half-filled dictionary is dropped at the end with the Python
// error left set. A container that fails midway is cleared to null, which the next PutItem turns
// into ok = false.
PyObject* BuildConfig(const StrategyConfig& c) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  // The && chain stops at the first failure, so the values after it are never created and nothing
  // is left to release.
  bool ok = PutItem(d, "TimeInterVal", PyLong_FromLong(c.TimeInterVal)) && PutItem(d, "OrderWay", PyLong_FromLong(c.OrderWay)) &&
            PutItem(d, "RunMode", PyLong_FromLong(static_cast<std::int8_t>(c.RunMode))) &&
            PutItem(d, "Hedge", LetterResult(c.Hedge)) && PutItem(d, "Balance", PyFloat_FromDouble(c.Balance)) &&
            PutItem(d, "Direct", PyLong_FromLong(c.Direct)) && PutItem(d, "QtyMode", LetterResult(c.QtyMode)) &&
            PutItem(d, "QtyValue", PyLong_FromLong(c.QtyValue)) && PutItem(d, "RatioValue", PyFloat_FromDouble(c.RatioValue)) &&
            PutItem(d, "MoneyValue", PyFloat_FromDouble(c.MoneyValue)) && PutItem(d, "MinQty", PyLong_FromLong(c.MinQty)) &&
            PutItem(d, "DepositRate", PyFloat_FromDouble(c.DepositRate)) &&
            PutItem(d, "OpenFeeMode", PyLong_FromLong(c.OpenFeeMode)) &&
            PutItem(d, "OpenFeeValue", PyFloat_FromDouble(c.OpenFeeValue)) &&
            PutItem(d, "CoverFeeMode", PyLong_FromLong(c.CoverFeeMode)) &&
            PutItem(d, "CoverFeeValue", PyFloat_FromDouble(c.CoverFeeValue)) && PutItem(d, "MoveTick", PyLong_FromLong(c.MoveTick)) &&
            PutItem(d, "OpenCounts", PyLong_FromLong(c.OpenCounts)) && PutItem(d, "SingleCounts", PyLong_FromLong(c.SingleCounts)) &&
            PutItem(d, "ForbidBack", PyLong_FromLong(c.ForbidBack == 'Y' ? 1 : 0)) &&
            PutItem(d, "ForbidOpen", PyLong_FromLong(c.ForbidOpen == 'Y' ? 1 : 0)) && PutItem(d, "TriggerWay", TriggerKinds(c.TriggerWay));
  // Counts as QuantLink sent them never read past their arrays.
  PyObject* times = ok ? PyList_New(0) : nullptr;
  // The count is capped at ten, the number of times read at most. %06u brings back the leading
  // zero that the stored number lacks: 93000 becomes "093000".
  for (std::uint32_t i = 0; times && i < Limited(c.TimeCount, 10); ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(c.TimeValue[i]));
    if (!AppendItem(times, PyUnicode_FromString(text))) Py_CLEAR(times);
  }
  ok = ok && PutItem(d, "TriggerTime", times);
  PyObject* users = ok ? PyList_New(0) : nullptr;
  // Accounts have no count of their own: the list ends at the first slot with an empty text or
  // after ten. SetUserNo zeroes all slots before filling them so that this stop works.
  for (std::size_t i = 0; users && i < 10 && c.UserNo[i][0]; ++i)
    if (!AppendItem(users, TextFieldToPy(c.UserNo[i], sizeof c.UserNo[i]))) Py_CLEAR(users);
  ok = ok && PutItem(d, "UserNo", users);
  PyObject* conts = ok ? PyList_New(0) : nullptr;
  for (std::uint32_t i = 0; conts && i < Limited(c.ContCount, 50); ++i) {
    const BarSeriesSlot& s = c.ContValue[i];
    PyObject* no = TextFieldToPy(s.ContractNo, sizeof s.ContractNo);
    PyObject* type = LetterResult(s.KLineType);
    // The O format takes its own references, so no and type are released below in either case. If
    // one of them is null the tuple is null too, and AppendItem reports that as a failure.
    PyObject* t = no && type ? Py_BuildValue("(OOi)", no, type, static_cast<int>(s.KLineSlice)) : nullptr;
    Py_XDECREF(no);
    Py_XDECREF(type);
    if (!AppendItem(conts, t)) Py_CLEAR(conts);
  }
  ok = ok && PutItem(d, "ContDetail", conts);
  PyObject* subs = ok ? PyList_New(0) : nullptr;
  for (std::uint32_t i = 0; subs && i < Limited(c.SubContCount, 10); ++i)
    if (!AppendItem(subs, TextFieldToPy(c.SubContNo[i], sizeof c.SubContNo[i]))) Py_CLEAR(subs);
  ok = ok && PutItem(d, "SubContNo", subs);
  PyObject* params = ok ? PyDict_New() : nullptr;
  for (std::uint32_t i = 0; params && i < Limited(c.ParamCount, 30); ++i) {
    const StrategyParam& p = c.Param[i];
    // KeyType 0 makes an int key and any other value a text key, so the parameters 1 and "1" stay
    // two separate entries.
    PyObject* key = p.KeyType == 0 ? PyLong_FromLong(p.Key.Int) : TextFieldToPy(p.Key.Text, sizeof p.Key.Text);
    PyObject* value = ParamValue(p);
    // PyDict_SetItem keeps its own references to key and value, hence the two releases after it.
    // When a key occurs twice, the later record's value wins.
    const bool set = key && value && PyDict_SetItem(params, key, value) == 0;
    Py_XDECREF(key);
    Py_XDECREF(value);
    if (!set) Py_CLEAR(params);
  }
  ok = ok && PutItem(d, "g_params", params);
  if (!ok) {
    Py_DECREF(d);
    return nullptr;
  }
  return d;
}

// Takes no arguments and has no phase check, so a script can read its settings at any time. Each
// call builds a new dictionary, and changing it does not change the configuration.
PyObject* Config(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    StrategyConfig copy;
    {
      Lock lock(engine.DataLock());
      // The whole record is copied under the lock, so counts and arrays belong to the same moment.
      // The Python objects are built from the copy after the lock is released.
      copy = engine.Config();
    }
    return BuildConfig(copy);
  });
}

// ---- Setters of initialize ----

PyObject* SetUserNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    if (InitializeOnly(L"SetUserNo")) return nullptr;
    PyObject* quoteArgs = Refs().QuoteArgs;
    if (!quoteArgs) {
      PyErr_SetString(PyExc_RuntimeError, "c_base_api: zq_translate.QuoteArgs is not loaded");
      return nullptr;
    }
    PyObject* list = PyObject_CallOneArg(quoteArgs, args);
    if (!list) return nullptr;
    // items holds its own reference to the sequence, so list can be released right away. The
    // borrowed items and their UTF-8 buffers stay valid until items is released after the copy.
    PyObject* items = PySequence_Fast(list, "");
    Py_DECREF(list);
    if (!items) return ParamTypeError(L"SetUserNo");
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(items);
    // An empty sequence is refused before the memset below, so calling with no accounts leaves the
    // present ones in place.
    if (n == 0) {
      Py_DECREF(items);
      return ParamTypeError(L"SetUserNo");
    }
    CStrategy& engine = ApiEngine();
    bool refused = false;
    {
      Lock lock(engine.DataLock());
      StrategyConfig& c = engine.Config();
      // Clearing all slots first removes accounts of an earlier call. It also supplies the zero
      // bytes after a shorter text, since the memcpy below copies no terminator.
      std::memset(c.UserNo, 0, sizeof c.UserNo);
      // Ten slots: what follows the tenth is not set (and told once below).
      for (Py_ssize_t i = 0; i < n && i < 10; ++i) {
        PyObject* item = PySequence_Fast_GET_ITEM(items, i);
        Py_ssize_t size = 0;
        const char* text = PyUnicode_Check(item) ? PyUnicode_AsUTF8AndSize(item, &size) : nullptr;
        // A flag and a break instead of a return, because items still has to be released after the
        // lock's block.
        if (!text) {
          refused = true;
          break;
        }
        // Limits the text to 20 bytes, which for non-ASCII text can be fewer than 20 characters.
        const std::string_view cut = CutUtf8(std::string_view(text, static_cast<std::size_t>(size)), 20);
        std::memcpy(c.UserNo[i], cut.data(), cut.size());
      }
    }
    Py_DECREF(items);
    if (refused) return ParamTypeError(L"SetUserNo");
    // Too many accounts is not an error for the script: with twelve given, the first ten are
    // stored, one 'E' record is sent and the call still answers 0.
    if (n > 10) engine.SendLogRecord('E', ApiMessage(ApiText::UserNoLimit));
    return Zero();
  });
}

PyObject* SetInitCapital(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    if (InitializeOnly(L"SetInitCapital")) return nullptr;
    double capital = 0;
    if (!ParseArgs(args, L"SetInitCapital", "d", &capital)) return nullptr;
    // The bound is slightly above zero, so 0, negative amounts and 1e-8 itself are refused.
    if (capital <= 1e-8) return ValueErrorOf(ApiText::GreaterThanZero, L"SetInitCapital", L"capital");
    CStrategy& engine = ApiEngine();
    Lock lock(engine.DataLock());
    engine.Config().Balance = capital;
    return Zero();
  });
}

// The contract whose cost record a setting changes: the real contract of
// the given one (empty: the default contract).
std::string CostContract(const char* contract) {
  CStrategy& engine = ApiEngine();
  const std::string c = TextArg(contract);
  return engine.GetUnderlyingContract(c.empty() ? engine.DefaultContract() : c);
}

PyObject* SetMargin(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    unsigned char type = 0;
    double value = 0;
    const char* contract = nullptr;
    if (!ParseArgs(args, L"SetMargin", "b|ds", &type, &value, &contract)) return nullptr;
    // The argument is checked before the phase here, so a wrong type outside initialize reports
    // the type and not the phase.
    if (type != 0 && type != 1) return ValueErrorOf(ApiText::MarginType);
    if (InitializeOnly(L"SetMargin")) return nullptr;
    CStrategy& engine = ApiEngine();
    const std::string real = CostContract(contract);
    // Reads the whole cost record, changes the two margin fields and writes it back, so the other
    // costs of the contract keep their values.
    ContractCost cost = engine.GetContractCost(real);
    // The script's numbers differ from the stored ones: type 0 is stored as mode 2, type 1 as mode
    // 1.
    cost.MarginMode = type == 0 ? 2 : 1;
    cost.MarginValue = value;
    engine.SetContractCost(real, &cost);
    return Zero();
  });
}

// Has no phase check of its own: the engine's SetTradeFee answers false, and that is turned into
// the initialize-only error below. Argument errors are therefore reported first.
PyObject* SetTradeFee(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* type = nullptr;
    unsigned char feeType = 0;
    double value = 0;
    const char* contract = nullptr;
    if (!ParseArgs(args, L"SetTradeFee", "s|bds", &type, &feeType, &value, &contract)) return nullptr;
    if (value < 0) return ValueErrorOf(ApiText::NotBelowZero, L"SetTradeFee", L"feeValue");
    // The length test is needed besides strchr, which also finds the terminating zero: an empty
    // text would otherwise match. It also refuses longer texts such as "AO".
    if (std::strlen(type) != 1 || !std::strchr("AOCT", type[0])) return ValueErrorOf(ApiText::FeeType);
    // feeType is optional to the parser but starts at 0, so leaving it out ends in this error.
    if (feeType != 1 && feeType != 2) return ValueErrorOf(ApiText::FeeMode);
    // The script's 1 is a ratio (stored 2), its 2 a fixed amount (stored 1).
    if (!ApiEngine().SetTradeFee(CostContract(contract), type[0], feeType == 1 ? 2 : 1, value)) {
      // An exception the engine has already set is kept; the initialize-only text is only the
      // fallback.
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, ApiMessage(ApiText::InitOnly, L"SetTradeFee").c_str());
      return nullptr;
    }
    return Zero();
  });
}

PyObject* SetActual(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    if (InitializeOnly(L"SetActual")) return nullptr;
    CStrategy& engine = ApiEngine();
    Lock lock(engine.DataLock());
    // Sets the lowest bit and keeps the others: a RunMode of 2 becomes 3, and a second call
    // changes nothing.
    engine.Config().RunMode |= 1;
    return Zero();
  });
}

PyObject* SetAFunUseForHis(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    if (InitializeOnly(L"SetAFunUseForHis")) return nullptr;
    ApiEngine().SetAccountFunctionsUseHistory();
    return Zero();
  });
}

// One int of initialize stored in the configuration once accepted.
enum class IntSetting { OrderWay, Direction, MinQty, Slippage };

// One body serves four setters; each instantiation is a plain function that fits the method table.
// The value is checked in a first switch without the lock and stored in a second one under it, so
// a refused value never touches the configuration.
template <IntSetting What>
PyObject* SetInt(PyObject*, PyObject* args, PyObject*) {
  // Indexed by the enum's value, so the names must stay in the order of IntSetting.
  static const wchar_t* const kNames[] = {L"SetOrderWay", L"SetTradeDirection", L"SetMinTradeQuantity", L"SetSlippage"};
  const wchar_t* name = kNames[static_cast<int>(What)];
  return Guarded([&]() -> PyObject* {
    if (InitializeOnly(name)) return nullptr;
    int v = 0;
    if (!ParseArgs(args, name, "i", &v)) return nullptr;
    CStrategy& engine = ApiEngine();
    switch (What) {
      case IntSetting::OrderWay:
        if (v != 1 && v != 2) return ValueErrorOf(ApiText::OrderWay);
        break;
      case IntSetting::Direction:
        if (v < 0 || v > 2) return ValueErrorOf(ApiText::Direction);
        break;
      case IntSetting::MinQty:
        if (v < 1 || v > 1000) return ValueErrorOf(ApiText::MinQty);
        break;
      case IntSetting::Slippage: break;
    }
    Lock lock(engine.DataLock());
    StrategyConfig& c = engine.Config();
    switch (What) {
      // The narrowing to int8_t loses nothing here, as the first switch let only 1 and 2 through;
      // the direction below is likewise held to 0 to 2.
      case IntSetting::OrderWay: c.OrderWay = static_cast<std::int8_t>(v); break;
      case IntSetting::Direction: c.Direct = static_cast<std::int8_t>(v); break;
      case IntSetting::MinQty: c.MinQty = v; break;
      case IntSetting::Slippage: c.MoveTick = v; break;
    }
    return Zero();
  });
}

PyObject* SetHedge(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    if (InitializeOnly(L"SetHedge")) return nullptr;
    const char* hedge = nullptr;
    if (!ParseArgs(args, L"SetHedge", "s", &hedge)) return nullptr;
    // As in SetTradeFee, the length test keeps an empty text from matching strchr's terminating
    // zero.
    if (std::strlen(hedge) != 1 || !std::strchr("TBSMN", hedge[0])) return ValueErrorOf(ApiText::HedgeLetter);
    CStrategy& engine = ApiEngine();
    Lock lock(engine.DataLock());
    engine.Config().Hedge = hedge[0];
    return Zero();
  });
}

// A kind 4 time text: six digits of an hour, a minute and a second.
bool TimeText(const char* s, std::uint32_t* out) {
  // The exact length also guards the lookups below, which read up to s[5].
  if (std::strlen(s) != 6) return false;
  auto part = [&](int at) {
    const char a = s[at], b = s[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
    return (a - '0') * 10 + (b - '0');
  };
  // "093015" gives 9, 30 and 15 and is stored as 93015; BuildConfig's six-digit format puts the
  // zero back. "240000" fails the hour test, so midnight has to be written "000000".
  const int h = part(0), m = part(2), sec = part(4);
  if (h > 23 || m > 59 || sec > 59) return false;
  *out = static_cast<std::uint32_t>(h * 10000 + m * 100 + sec);
  return true;
}

// Only kinds 3 and 4 read the second argument: kind 4 a list of times, kind 3 an interval. Any
// other kind goes to the engine with interval 0 and no times, without a check here.
PyObject* SetTriggerType(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    int kind = 0;
    PyObject* value = nullptr;
    if (!ParseArgs(args, L"SetTriggerType", "i|O", &kind, &value)) return nullptr;
    int interval = 0;
    std::vector<std::uint32_t> times;
    if (kind == 4) {
      // Compares the type's name exactly, so a tuple or a subclass with another name is refused,
      // as are a missing value and an empty list.
      if (!value || std::strcmp(Py_TYPE(value)->tp_name, "list") != 0 || PyList_GET_SIZE(value) == 0)
        return ValueErrorOf(ApiText::TriggerValue);
      for (Py_ssize_t i = 0; i < PyList_GET_SIZE(value); ++i) {
        PyObject* item = PyList_GET_ITEM(value, i);
        if (std::strcmp(Py_TYPE(item)->tp_name, "str") != 0) continue;
        const char* text = PyUnicode_AsUTF8(item);
        std::uint32_t t = 0;
        if (!text || !TimeText(text, &t)) {
          // PyUnicode_AsUTF8 may have set its own error; it is cleared so that the script sees the
          // trigger value message.
          PyErr_Clear();
          return ValueErrorOf(ApiText::TriggerValue);
        }
        times.push_back(t);
      }
      // std::unique removes only neighbouring duplicates, so the sort has to come first: 150000,
      // 93000, 93000 becomes 93000, 150000.
      std::sort(times.begin(), times.end());
      times.erase(std::unique(times.begin(), times.end()), times.end());
    } else if (kind == 3) {
      // PyNumber_Long converts as Python's int() does, so 500.9 and "500" both give 500. What it
      // cannot convert is answered with the trigger value error, as is a missing value.
      PyObject* asInt = value ? PyNumber_Long(value) : nullptr;
      if (!asInt) {
        PyErr_Clear();
        return ValueErrorOf(ApiText::TriggerValue);
      }
      interval = static_cast<int>(PyLong_AsLong(asInt));
      Py_DECREF(asInt);
      // PyLong_AsLong returns -1 both for the number -1 and for a failure, so only the error
      // indicator tells them apart.
      if (PyErr_Occurred()) {
        PyErr_Clear();
        return ValueErrorOf(ApiText::TriggerValue);
      }
    }
    if (!ApiEngine().SetTriggerType(kind, interval, std::move(times))) {
      if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, ApiMessage(ApiText::InitOnly, L"SetTriggerType").c_str());
      return nullptr;
    }
    // A true answer can still come with a Python error set. Returning a value then would make the
    // interpreter raise a SystemError, so the pending error is passed on instead.
    if (PyErr_Occurred()) return nullptr;
    return Zero();
  });
}

PyObject* SetLogLevel(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    int level = 0;
    if (!ParseArgs(args, L"SetLogLevel", "i", &level)) return nullptr;
    // The range is checked before the phase, so a level of 0 or 6 gets the level error in any
    // phase.
    if (level < 1 || level > 5) return ValueErrorOf(ApiText::LogLevel);
    if (InitializeOnly(L"SetLogLevel")) return nullptr;
    ApiEngine().SetLogLevel(level);
    return Zero();
  });
}

// ---- Stop settings (any phase) ----

std::string StopContract(const char* contract) {
  // Unlike CostContract, this does not map the name to its underlying contract: stop settings are
  // passed on under the name the script gave.
  const std::string c = TextArg(contract);
  return c.empty() ? ApiEngine().DefaultContract() : c;
}

// Win selects both the name used in messages and the kind of stop, so the two setters differ in
// nothing else. There is no InitializeOnly call, which is what leaves them open in any phase.
template <int Win>
PyObject* SetStopOrWin(PyObject*, PyObject* args, PyObject*) {
  const wchar_t* name = Win ? L"SetWinPoint" : L"SetStopPoint";
  return Guarded([&]() -> PyObject* {
    int points = 0, priceType = 0, addTick = 0;
    const char* contract = nullptr;
    if (!ParseArgs(args, name, "i|iis", &points, &priceType, &addTick, &contract)) return nullptr;
    // The take-profit's message has always named it so.
    if (static_cast<unsigned>(priceType) > 4) return ValueErrorOf(ApiText::PriceType, Win ? L"SetWinPoiint" : name);
    if (addTick < 0) return ValueErrorOf(ApiText::NotBelowZero, name, L"nAddTick");
    // The last field is the start point, which only SetFloatStopPoint fills; here it is 0.
    const StopPointEntry e{points, priceType, addTick, 0};
    ApiEngine().GetStopPointEntry(Win ? CStrategy::StopKind::Profit : CStrategy::StopKind::Loss, e, StopContract(contract));
    return Zero();
  });
}

PyObject* SetFloatStopPoint(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    int start = 0, stop = 0, priceType = 0, addTick = 0;
    const char* contract = nullptr;
    if (!ParseArgs(args, L"SetFloatStopPoint", "i|iiis", &start, &stop, &priceType, &addTick, &contract))
      return nullptr;
    // The cast turns a negative price type into a very large number, so one comparison enforces 0
    // to 4.
    if (static_cast<unsigned>(priceType) > 4) return ValueErrorOf(ApiText::PriceType, L"SetFloatStopPoint");
    if (addTick < 0) return ValueErrorOf(ApiText::NotBelowZero, L"SetFloatStopPoint", L"nAddTick");
    if (start < 0) return ValueErrorOf(ApiText::NotBelowZero, L"SetFloatStopPoint", L"nStartPoint");
    if (stop < 0) return ValueErrorOf(ApiText::NotBelowZero, L"SetFloatStopPoint", L"nStopPoint");
    // The entry's order differs from the script's: the stop distance comes first and the start
    // point last. A call with (10, 5, 1, 2) gives {5, 1, 2, 10}.
    const StopPointEntry e{stop, priceType, addTick, start};
    ApiEngine().GetStopPointEntry(CStrategy::StopKind::Floating, e, StopContract(contract));
    return Zero();
  });
}

PyObject* SetStopWinKtBlack(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    int op = 0;
    const char* kt = nullptr;
    if (!ParseArgs(args, L"SetStopWinKtBlack", "i|s", &op, &kt)) return nullptr;
    if (static_cast<unsigned>(op) > 1) return ValueErrorOf(ApiText::StopOp);
    // Without a K-line letter there is nothing to change: the call succeeds and the engine is not
    // asked.
    if (!kt) return Zero();
    // Only the first character counts, so "Day" works like "D". An empty text is refused, its
    // first character being the terminating zero.
    if (kt[0] != 'D' && kt[0] != 'M' && kt[0] != 'T') return ValueErrorOf(ApiText::StopKLineType);
    // op 1 passes true and op 0 false, for this one K-line letter.
    ApiEngine().SetStopWinKtBlack(op == 1, kt[0]);
    return Zero();
  });
}

std::vector<ApiMethod> BuildSettingsMethods() {
  return {
      Method(109, "E_Config", Config),
      Method(278, "E_SetUserNo", SetUserNo),
      Method(281, "E_SetInitCapital", SetInitCapital),
      Method(282, "E_SetMargin", SetMargin),
      Method(283, "E_SetTradeFee", SetTradeFee),
      Method(284, "E_SetActual", SetActual),
      Method(285, "E_SetOrderWay", SetInt<IntSetting::OrderWay>),
      Method(286, "E_SetTradeDirection", SetInt<IntSetting::Direction>),
      Method(287, "E_SetMinTradeQuantity", SetInt<IntSetting::MinQty>),
      Method(288, "E_SetHedge", SetHedge),
      Method(289, "E_SetSlippage", SetInt<IntSetting::Slippage>),
      Method(290, "E_SetTriggerType", SetTriggerType),
      Method(291, "E_SetLogLevel", SetLogLevel),
      Method(292, "E_SetAFunUseForHis", SetAFunUseForHis),
      Method(293, "E_SetWinPoint", SetStopOrWin<1>),
      Method(294, "E_SetStopPoint", SetStopOrWin<0>),
      Method(295, "E_SetFloatStopPoint", SetFloatStopPoint),
      Method(296, "E_SetStopWinKtBlack", SetStopWinKtBlack),
  };
}

}  // namespace

// The table is built on the first call and kept for the life of the program. The result points
// into it, so the vector must not be changed after that.
ApiMethods SettingsMethods() {
  static const std::vector<ApiMethod> methods = BuildSettingsMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
