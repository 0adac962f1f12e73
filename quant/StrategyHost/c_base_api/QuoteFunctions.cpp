// The quote functions: fields, depth and time of the newest quote record of
// a contract (or of the real contract it stands for), the snapshot
// subscription of initialize, and the constant answers.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Args.h"
#include "Messages.h"
#include "Module.h"
#include "Strategy.h"
#include "TriggerDicts.h"

namespace korvane::strategyhost {
namespace {

// Splits a yyyymmddHHMMSSmmm stamp, whose last nine digits are the time of day: dividing leaves
// the date, and the remainder is the time.
constexpr std::uint64_t kQuoteDateDivisor = 1000000000ULL;

// The functions that answer one field: table index, name, slot. The kind
// (float or integer) is the quote field table's; the missing answer 0.0 or 0
// by that kind.
struct SlotFunction {
  // Place of the function in the published method table. It has no connection with Slot, which
  // numbers the quote's fields.
  int Index;
  const char* Name;
  const wchar_t* MessageName;
  // Used both to look up the field's kind through QuoteField and to index the snapshot's Fields,
  // so it must be valid for both.
  int Slot;
};
// A row's position becomes the template argument of SlotValue, so a row added here is enough to
// publish another single-field function.
constexpr SlotFunction kSlotFunctions[] = {
    {22, "E_Q_PreClose", L"Q_PreClose", 0},
    {23, "E_Q_SettlePrice", L"Q_SettlePrice", 15},
    {24, "E_Q_BuyTotalVol", L"Q_BuyTotalVol", 25},
    {25, "E_Q_SellTotalVol", L"Q_SellTotalVol", 26},
    {29, "E_Q_AvgPrice", L"Q_AvgPrice", 13},
    {34, "E_Q_High", L"Q_High", 5},
    {35, "E_Q_HisHigh", L"Q_HisHigh", 7},
    {36, "E_Q_HisLow", L"Q_HisLow", 8},
    {38, "E_Q_Last", L"Q_Last", 4},
    {41, "E_Q_LastVol", L"Q_LastVol", 16},
    {42, "E_Q_Low", L"Q_Low", 6},
    {43, "E_Q_LowLimit", L"Q_LowLimit", 10},
    {44, "E_Q_Open", L"Q_Open", 3},
    {45, "E_Q_OpenInt", L"Q_OpenInt", 12},
    {46, "E_Q_OpenIntFlag", L"Q_OpenIntFlag", 114},
    {48, "E_Q_PreOpenInt", L"Q_PreOpenInt", 2},
    {49, "E_Q_PreSettlePrice", L"Q_PreSettlePrice", 1},
    {50, "E_Q_PriceChg", L"Q_PriceChg", 112},
    {51, "E_Q_PriceChgRadio", L"Q_PriceChgRadio", 113},
    {54, "E_Q_TotalVol", L"Q_TotalVol", 11},
    {55, "E_Q_TurnOver", L"Q_TurnOver", 27},
    {56, "E_Q_UpperLimit", L"Q_UpperLimit", 9},
    {57, "E_Q_TheoryPrice", L"Q_TheoryPrice", 30},
    {58, "E_Q_Sigma", L"Q_Sigma", 31},
    {59, "E_Q_Delta", L"Q_Delta", 32},
    {60, "E_Q_Gamma", L"Q_Gamma", 33},
    {61, "E_Q_Vega", L"Q_Vega", 34},
    {62, "E_Q_Theta", L"Q_Theta", 35},
    {63, "E_Q_Rho", L"Q_Rho", 36},
};
constexpr std::size_t kSlotFunctionCount = sizeof kSlotFunctions / sizeof kSlotFunctions[0];

// Reads the field's raw bytes as a double. Nothing here checks the kind, so the caller must know
// that the slot holds a float.
double AsDouble(const TQuoteField& f) {
  double v;
  std::memcpy(&v, f.Value, sizeof v);
  return v;
}

// The same bytes read as an unsigned integer, for slots of the integer kind and for the time
// stamp.
std::uint64_t AsU64(const TQuoteField& f) {
  std::uint64_t v;
  std::memcpy(&v, f.Value, sizeof v);
  return v;
}

// "s" and the contract's quote record; false with the error set (parse) or
// with *found false (no record).
bool QuoteOf(PyObject* args, const wchar_t* name, QuoteRecord* quote, bool* found) {
  const char* contract = nullptr;
  if (!ParseArgs(args, name, "s", &contract)) return false;
  *found = ApiEngine().GetQuoteSnapshot(contract, quote);
  // True also when there is no record: only an argument error gives false. Callers must look at
  // *found before they use the record.
  return true;
}

PyObject* FieldValue(const QuoteRecord* q, int slot) {
  // The kind is settled before looking at the data, so a script gets the same Python type whether
  // the field is set or missing.
  const bool isFloat = QuoteField(slot).Kind == 'f';
  // A null record and an unset field are treated alike, and both fall through to the zero below.
  if (q && q->Head.Snapshot.Fields[slot].Set) {
    const TQuoteField& f = q->Head.Snapshot.Fields[slot];
    return isFloat ? PyFloat_FromDouble(AsDouble(f)) : PyLong_FromUnsignedLongLong(AsU64(f));
  }
  return isFloat ? PyFloat_FromDouble(0.0) : PyLong_FromLong(0);
}

template <std::size_t I>
PyObject* SlotValue(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    QuoteRecord q;
    bool found = false;
    if (!QuoteOf(args, kSlotFunctions[I].MessageName, &q, &found)) return nullptr;
    // Null stands for "no record", so the local is not read when nothing was copied into it.
    return FieldValue(found ? &q : nullptr, kSlotFunctions[I].Slot);
  });
}

PyObject* QClose(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    QuoteRecord q;
    bool found = false;
    if (!QuoteOf(args, L"Q_Close", &q, &found)) return nullptr;
    if (found) {
      // The first slot that is set wins, even if its value is 0. Slot 4 is the one behind Q_Last
      // and slot 0 the one behind Q_PreClose, so when 14 and 4 are unset the answer is the
      // previous close.
      for (int slot : {14, 4, 0}) {
        if (q.Head.Snapshot.Fields[slot].Set) return PyFloat_FromDouble(AsDouble(q.Head.Snapshot.Fields[slot]));
      }
    }
    return PyFloat_FromDouble(0.0);
  });
}

enum class Stamp { Text, Date, Time };

template <Stamp What>
PyObject* StampValue(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"Q_UpdateTime", L"Q_LastDate", L"Q_LastTime"};
  return Guarded([&]() -> PyObject* {
    QuoteRecord q;
    bool found = false;
    if (!QuoteOf(args, kNames[static_cast<int>(What)], &q, &found)) return nullptr;
    // Only binds a reference; the field is not read until found has been tested on the next line.
    const TQuoteField& f = q.Head.Snapshot.Fields[kFieldUpdateTime];
    const bool set = found && f.Set;
    const std::uint64_t stamp = set ? AsU64(f) : 0;
    // The temporary string lives until the call has returned, so its c_str() pointer holds long
    // enough for Python to copy the digits.
    if (What == Stamp::Text) return PyUnicode_FromString(set ? std::to_string(stamp).c_str() : "0");
    if (What == Stamp::Date) return PyLong_FromUnsignedLongLong(stamp / kQuoteDateDivisor);
    // Shifts the nine time digits behind the decimal point: 20240105093015250 leaves 93015250,
    // which gives 0.09301525. A missing stamp is 0 and gives 0.0, and 0 for the date above.
    return PyFloat_FromDouble(static_cast<double>(stamp % kQuoteDateDivisor) / 1e9);
  });
}

enum class Depth { BidPrice, BidVol, AskPrice, AskVol };

template <Depth What>
PyObject* DepthValue(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"Q_BidPrice", L"Q_BidVol", L"Q_AskPrice", L"Q_AskVol"};
  // Known at compile time for each instantiation. It decides what is read from the level and
  // whether the missing answer is 0.0 or 0.
  constexpr bool isPrice = What == Depth::BidPrice || What == Depth::AskPrice;
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    int level = 1;
    if (!ParseArgs(args, kNames[static_cast<int>(What)], "s|i", &contract, &level)) return nullptr;
    QuoteRecord q;
    // The range is tested first, so a level outside 1 to 10 costs no lookup and cannot index
    // outside the ten levels. Level 1 is element 0.
    if (level >= 1 && level <= 10 && ApiEngine().GetQuoteSnapshot(contract, &q)) {
      const TDepth& side = What == Depth::BidPrice || What == Depth::BidVol ? q.Head.BidDepth : q.Head.AskDepth;
      const TDepthLevel& l = side.Levels[level - 1];
      if (!isPrice) return PyLong_FromUnsignedLongLong(l.Qty);
      // A level without quantity counts as empty, so whatever price it holds is not reported and
      // the answer is 0.0.
      if (l.Qty != 0) return PyFloat_FromDouble(l.Price);
    }
    return isPrice ? PyFloat_FromDouble(0.0) : PyLong_FromLong(0);
  });
}

// Does not look at its arguments, so it raises no argument error whatever the script passes.
PyObject* AlwaysZero(PyObject*, PyObject*, PyObject*) { return PyLong_FromLong(0); }
PyObject* UnsubQuote(PyObject*, PyObject*, PyObject*) { return PyLong_FromLong(-1); }

// Lets a script tell a contract without a record from one whose field is zero, since the field
// functions answer 0 in both cases.
PyObject* QuoteDataExist(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    QuoteRecord q;
    bool found = false;
    if (!QuoteOf(args, L"QuoteDataExist", &q, &found)) return nullptr;
    return PyLong_FromLong(found ? 1 : 0);
  });
}

PyObject* SubQuote(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    CStrategy& engine = ApiEngine();
    // With history from a CSV source nothing is subscribed, and the answer is -1 before the
    // arguments are looked at.
    if (engine.CsvHistory()) return PyLong_FromLong(-1);
    PyObject* quoteArgs = Refs().QuoteArgs;
    if (!quoteArgs) {
      PyErr_SetString(PyExc_RuntimeError, "c_base_api: zq_translate.QuoteArgs is not loaded");
      return nullptr;
    }
    // The whole argument tuple is passed as one object, and the Python helper turns it into the
    // sequence of contracts. If it raises, its own exception goes on to the script.
    PyObject* list = PyObject_CallOneArg(quoteArgs, args);
    if (!list) return nullptr;
    PyObject* items = PySequence_Fast(list, "");
    // Can be released at once: items holds its own reference to the sequence, also when it is the
    // very same object.
    Py_DECREF(list);
    if (!items) return ParamTypeError(L"SubQuote");
    std::vector<std::string> kept;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(items);
    // An empty sequence is refused like a wrong type.
    bool refused = n == 0;
    for (Py_ssize_t i = 0; i < n && !refused; ++i) {
      PyObject* item = PySequence_Fast_GET_ITEM(items, i);
      Py_ssize_t size = 0;
      // Null for an item that is not a string and for one that has no UTF-8 form; either refuses
      // the whole call. The bytes belong to the item, so they are copied into kept while items is
      // still held.
      const char* text = PyUnicode_Check(item) ? PyUnicode_AsUTF8AndSize(item, &size) : nullptr;
      if (!text) {
        refused = true;
        break;
      }
      // Empty names are skipped without refusing the call.
      if (size > 0) kept.emplace_back(text, static_cast<std::size_t>(size));
    }
    // Released once, ahead of both outcomes, so the refused path does not leak it.
    Py_DECREF(items);
    if (refused) return ParamTypeError(L"SubQuote");
    if (!engine.SubQuote(kept)) {
      // An error the engine has already set is kept; otherwise the script is told that the call
      // belongs in initialize.
      if (!PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError, ApiMessage(ApiText::InitOnly, L"SubQuote").c_str());
      return nullptr;
    }
    return PyLong_FromLong(0);
  });
}

template <std::size_t... I>
std::vector<ApiMethod> SlotMethods(std::index_sequence<I...>) {
  return {Method(kSlotFunctions[I].Index, kSlotFunctions[I].Name, SlotValue<I>)...};
}

std::vector<ApiMethod> BuildQuoteMethods() {
  // The single-field functions come from their table; those with logic of their own, or a constant
  // answer, are listed below and appended.
  std::vector<ApiMethod> m = SlotMethods(std::make_index_sequence<kSlotFunctionCount>());
  const ApiMethod others[] = {
      Method(21, "E_Q_UpdateTime", StampValue<Stamp::Text>),
      Method(26, "E_Q_AskPrice", DepthValue<Depth::AskPrice>),
      Method(27, "E_Q_AskPriceFlag", AlwaysZero),
      Method(28, "E_Q_AskVol", DepthValue<Depth::AskVol>),
      Method(30, "E_Q_BidPrice", DepthValue<Depth::BidPrice>),
      Method(31, "E_Q_BidPriceFlag", AlwaysZero),
      Method(32, "E_Q_BidVol", DepthValue<Depth::BidVol>),
      Method(33, "E_Q_Close", QClose),
      Method(37, "E_Q_InsideVol", AlwaysZero),
      Method(39, "E_Q_LastDate", StampValue<Stamp::Date>),
      Method(40, "E_Q_LastTime", StampValue<Stamp::Time>),
      Method(47, "E_Q_OutsideVol", AlwaysZero),
      Method(52, "E_Q_TodayEntryVol", AlwaysZero),
      Method(53, "E_Q_TodayExitVol", AlwaysZero),
      Method(64, "E_QuoteDataExist", QuoteDataExist),
      Method(297, "E_SubQuote", SubQuote),
      Method(298, "E_UnsubQuote", UnsubQuote),
  };
  m.insert(m.end(), std::begin(others), std::end(others));
  return m;
}

}  // namespace

ApiMethods QuoteMethods() {
  // Kept for the life of the process, since the caller receives only a pointer to the entries and
  // their count.
  static const std::vector<ApiMethod> methods = BuildQuoteMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
