// The contract and exchange queries: the fields of a contract record, the
// depth levels an exchange quotes, option kind and strike, the display
// name, the margin of the contract's cost record and the trading state and
// clock of an exchange or commodity. They only read.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Args.h"
#include "Messages.h"
#include "Module.h"
#include "Results.h"
#include "SimRecords.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A copy of the contract's record (empty text: the default contract); false
// when there is none.
bool ContractOf(const std::string& text, ContractRecord* out) {
  CStrategy& engine = ApiEngine();
  // The default contract is resolved before the data lock is taken. Without a default the key
  // stays empty and goes to FindContract like any other text.
  const std::string key = text.empty() ? engine.DefaultContract() : text;
  // The lock covers both the lookup and the copy, because the pointer leads into the engine's own
  // data. Callers get a copy and can use it after the lock is released.
  Lock lock(engine.DataLock());
  const ContractRecord* c = engine.FindContract(key);
  // Here *out stays as the caller left it, so callers read the record only after a true result.
  if (!c) return false;
  *out = *c;
  return true;
}

// "s": the contract text; false with the TypeError set.
bool ContractArg(PyObject* args, const wchar_t* name, std::string* out) {
  const char* contract = nullptr;
  if (!ParseArgs(args, name, "s", &contract)) return false;
  *out = TextArg(contract);
  return true;
}

// Turns a fixed-width record field into a Python str. Callers pass sizeof of the array itself as
// the width, and bytes that are not valid UTF-8 become replacement characters instead of raising.
PyObject* FieldString(const char* field, std::size_t width) {
  const std::string s = FieldText(field, width);
  return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
}

// ---- Field reads ----

enum class Field {
  TrendContract,
  RelativeSymbol,
  ExchangeName,
  SymbolType,
  PriceTick,
  PriceScale,
  ContractUnit,
  OptionStyle,
  ExpiredDate,
  CanTrade
};

// One body serves ten functions, with the field chosen at compile time. A contract without a
// record is not an error: the answer is then empty text, 0 or the letter 'N', so a script cannot
// tell a missing contract from a field that holds such a value.
template <Field What>
PyObject* FieldRead(PyObject*, PyObject* args, PyObject*) {
  // Indexed by the Field value, so the names must keep the order of the enum; otherwise an
  // argument error would name the wrong function.
  static const wchar_t* const kNames[] = {L"GetTrendContract", L"RelativeSymbol", L"ExchangeName", L"SymbolType",
                                          L"PriceTick",        L"PriceScale",     L"ContractUnit", L"OptionStyle",
                                          L"ExpiredDate",      L"CanTrade"};
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, kNames[static_cast<int>(What)], &text)) return nullptr;
    ContractRecord c;
    const bool found = ContractOf(text, &c);
    switch (What) {
      case Field::TrendContract: return found ? FieldString(c.RealContractNo, sizeof c.RealContractNo) : PyUnicode_FromString("");
      case Field::RelativeSymbol: return found ? FieldString(c.UnderlyingNo, sizeof c.UnderlyingNo) : PyUnicode_FromString("");
      case Field::ExchangeName: return found ? FieldString(c.ExchangeNo, sizeof c.ExchangeNo) : PyUnicode_FromString("");
      case Field::SymbolType: return found ? FieldString(c.CommodityNo, sizeof c.CommodityNo) : PyUnicode_FromString("");
      case Field::PriceTick: return PyFloat_FromDouble(found ? c.PriceTick : 0.0);
      case Field::PriceScale: return PyLong_FromLong(found ? c.PricePrec : 0);
      case Field::ContractUnit: return PyFloat_FromDouble(found ? c.ContractSize : 0.0);
      // A zero byte in a found record also gives 'N', the same answer as a missing record.
      case Field::OptionStyle: return LetterResult(found && c.OptionStyle ? c.OptionStyle : 'N');
      case Field::ExpiredDate: return PyLong_FromUnsignedLong(found ? c.ExpiryDate : 0);
      // This tests only that the engine has a record for the contract; the trading state of the
      // exchange plays no part.
      case Field::CanTrade: return PyLong_FromLong(found ? 1 : 0);
    }
    return nullptr;
  });
}

// ---- Exchanges ----

PyObject* BidAskSize(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, L"BidAskSize", &text)) return nullptr;
    // The default contract has to be filled in here, since this function reads the text itself and
    // does not go through ContractOf. If there is still no text, the answer is 0 levels.
    if (text.empty()) text = ApiEngine().DefaultContract();
    if (text.empty()) return PyLong_FromLong(0);
    // The prefixes include the '|', so the whole exchange code must match: "DCE|F|M|2509" gives 1,
    // "SHFE|F|CU|2509" gives 5 and an exchange not listed gives 10. The contract need not exist,
    // and a text shorter than the prefix simply does not match.
    auto starts = [&](const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; };
    if (starts("DCE|") || starts("CFFEX|") || starts("GFEX|")) return PyLong_FromLong(1);
    if (starts("ZCE|") || starts("SHFE|") || starts("INE|")) return PyLong_FromLong(5);
    return PyLong_FromLong(10);
  });
}

// The state of an exchange (byExchange) or commodity; false when none is
// kept. A found state has its local time filled in.
bool StateOf(const std::string& key, bool byExchange, ExchangeStateRecord* out) {
  ApiEngine().GetExchangeState(out, key.c_str(), byExchange);
  return out->LocalDateTime[0] != 0;
}

enum class Exchange { Status, Time };

template <Exchange What>
PyObject* ExchangeQuery(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, What == Exchange::Status ? L"ExchangeStatus" : L"ExchangeTime", &text)) return nullptr;
    if (text.empty()) text = ApiEngine().DefaultContract();
    ExchangeStateRecord s;
    const bool found = StateOf(text, true, &s);
    // Both a missing state and a state whose letter is zero answer 'N'.
    if (What == Exchange::Status) return LetterResult(found && s.TradeState ? s.TradeState : 'N');
    return found ? FieldString(s.ExchangeDateTime, sizeof s.ExchangeDateTime) : PyUnicode_FromString("");
  });
}

// Looks for a state in two steps, first under the given text as a commodity key, then under the
// exchange of the contract's record. The second step needs that record, so a text that has neither
// a commodity state nor a contract answers 'N'.
PyObject* CommodityStatus(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, L"CommodityStatus", &text)) return nullptr;
    CStrategy& engine = ApiEngine();
    const std::string lookup = text.empty() ? engine.DefaultContract() : text;
    ExchangeStateRecord s;
    // A commodity state that is found ends the search even when its letter is zero; the exchange
    // is then not asked.
    if (StateOf(lookup, false, &s)) return LetterResult(s.TradeState ? s.TradeState : 'N');
    ContractRecord c;
    // The unresolved text is enough here, because ContractOf puts in the default contract for an
    // empty one.
    if (!ContractOf(text, &c)) return LetterResult('N');
    std::string exchange = KV_FIELD(c, ExchangeNo);
    if (exchange.empty()) exchange = engine.DefaultContract();
    if (StateOf(exchange, true, &s)) return LetterResult(s.TradeState ? s.TradeState : 'N');
    return LetterResult('N');
  });
}

// ---- Options ----

// After the last '|': the positions of the last 'C' and the last 'P'
// (npos when missing); false without a '|'.
bool OptionLetters(const std::string& text, std::size_t* call, std::size_t* put) {
  const std::size_t bar = text.rfind('|');
  if (bar == std::string::npos) return false;
  *call = text.rfind('C');
  *put = text.rfind('P');
  // A letter before the last '|' belongs to the exchange or commodity code. In
  // "ZCE|O|CF|509P13000" the last 'C' is at 6 and the bar at 8, so the call position is dropped
  // and the 'P' at 12 remains.
  if (*call != std::string::npos && *call < bar) *call = std::string::npos;
  if (*put != std::string::npos && *put < bar) *put = std::string::npos;
  return true;
}

// Gives 0 for a call, 1 for a put and -1 when the text has no '|' or neither letter after it. If
// both letters occur there, the later one decides.
int OptionTypeOf(const std::string& text) {
  std::size_t c, p;
  if (!OptionLetters(text, &c, &p)) return -1;
  if (c != std::string::npos && (p == std::string::npos || c > p)) return 0;
  if (p != std::string::npos) return 1;
  return -1;
}

// The digits after the option letter, such as "13000" from "ZCE|O|CF|509P13000". The letter is
// picked by the same rule as in OptionTypeOf, and the two must stay alike or type and strike could
// come from different letters.
std::string StrikeTextOf(const std::string& text) {
  std::size_t c, p;
  if (!OptionLetters(text, &c, &p)) return {};
  std::size_t at = std::string::npos;
  if (c != std::string::npos && (p == std::string::npos || c > p)) at = c;
  else if (p != std::string::npos) at = p;
  return at == std::string::npos ? std::string() : text.substr(at + 1);
}

// The type is read from the text alone, yet the contract must have a record first. Without one the
// user gets an error line in the engine's language and the script gets -1, not an exception; -1 is
// also the answer for a contract that is no option.
PyObject* OptionType(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, L"OptionType", &text)) return nullptr;
    CStrategy& engine = ApiEngine();
    ContractRecord c;
    if (!ContractOf(text, &c)) {
      // The format takes the contract through %ls, so the UTF-8 text has to be widened first.
      const std::wstring wide = platform::ToWide(text, platform::kCodePageUtf8);
      engine.WriteLog(quant::WFormat(engine.Text(L"请先在设置界面或使用SetBarInterval方法订阅 %ls 合约！",
                                                 L"請先在設置界面或使用SetBarInterval方法訂閲 %ls 合約！",
                                                 L"Please subscribe to the %ls contract in the settings interface or "
                                                 L"use the SetBarInterval method!"),
                                     wide.c_str()),
                      'E');
      return PyLong_FromLong(-1);
    }
    return PyLong_FromLong(OptionTypeOf(text.empty() ? engine.DefaultContract() : text));
  });
}

// Works on the default contract only and does not look at its arguments.
PyObject* StrikePrice(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const std::string text = ApiEngine().DefaultContract();
    const std::string strike = StrikeTextOf(text);
    // An empty strike text parses as 0, so a contract that is no option answers 0.0.
    double value = std::strtod(strike.c_str(), nullptr);
    ContractRecord c;
    // The number in the text is scaled by the record's multiplier: "3050" with a multiplier of 0.1
    // gives 305. Without a record the number is returned unscaled.
    if (ContractOf(text, &c)) value *= c.StrikeMultiplier;
    return PyFloat_FromDouble(value);
  });
}

// ---- Names, margin and constants ----

PyObject* Symbol(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const std::string s = ApiEngine().DefaultContract();
    return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
  });
}

// An empty text is passed on as it is, unlike in MarginRatio, which puts in the default contract
// before asking the engine.
PyObject* SymbolName(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, L"SymbolName", &text)) return nullptr;
    const std::string name = ApiEngine().GetSymbolName(text);
    return PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "replace");
  });
}

PyObject* MarginRatio(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    std::string text;
    if (!ContractArg(args, L"MarginRatio", &text)) return nullptr;
    CStrategy& engine = ApiEngine();
    const ContractCost cost = engine.GetContractCost(text.empty() ? engine.DefaultContract() : text);
    return PyFloat_FromDouble(cost.MarginValue);
  });
}

// A fixed answer for every contract; the arguments are not examined.
PyObject* MaxSingleTradeSize(PyObject*, PyObject*, PyObject*) { return PyLong_FromLong(1000); }

// The numbers are places in the whole module's table, not in this list, so they have gaps (86 to
// 95, and 97). BuildTable sorts by them, which leaves the order of the lines here free.
std::vector<ApiMethod> BuildContractMethods() {
  return {
      Method(78, "E_BidAskSize", BidAskSize),
      Method(79, "E_CanTrade", FieldRead<Field::CanTrade>),
      Method(80, "E_ContractUnit", FieldRead<Field::ContractUnit>),
      Method(81, "E_ExchangeName", FieldRead<Field::ExchangeName>),
      Method(82, "E_ExchangeTime", ExchangeQuery<Exchange::Time>),
      Method(83, "E_ExchangeStatus", ExchangeQuery<Exchange::Status>),
      Method(84, "E_CommodityStatus", CommodityStatus),
      Method(85, "E_ExpiredDate", FieldRead<Field::ExpiredDate>),
      Method(96, "E_MarginRatio", MarginRatio),
      Method(98, "E_MaxSingleTradeSize", MaxSingleTradeSize),
      Method(99, "E_PriceTick", FieldRead<Field::PriceTick>),
      Method(100, "E_OptionStyle", FieldRead<Field::OptionStyle>),
      Method(101, "E_OptionType", OptionType),
      Method(102, "E_PriceScale", FieldRead<Field::PriceScale>),
      Method(103, "E_RelativeSymbol", FieldRead<Field::RelativeSymbol>),
      Method(104, "E_StrikePrice", StrikePrice),
      Method(105, "E_Symbol", Symbol),
      Method(106, "E_SymbolName", SymbolName),
      Method(107, "E_SymbolType", FieldRead<Field::SymbolType>),
      Method(108, "E_GetTrendContract", FieldRead<Field::TrendContract>),
  };
}

}  // namespace

// The result only points into the static vector, which is built on the first call and must not
// change afterwards, or the pointers would dangle.
ApiMethods ContractMethods() {
  static const std::vector<ApiMethod> methods = BuildContractMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
