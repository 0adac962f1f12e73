// The module's user-visible texts in the engine's three languages: chosen by
// the language index, formatted as wide text and handed to Python as UTF-8.
#pragma once
#include <Python.h>

#include <string>

namespace korvane::strategyhost {

class CStrategy;

enum class ApiText {
  ParamType,        // %ls: the function's name
  InitOnly,         // %ls: the operation's name
  KLineType,
  NotBelowZero,     // %ls: the function's name, %ls: the parameter's
  DataType,
  BarType,          // %ls: the function's name
  SampleConfig,
  PathEncoding,     // %ls: the function's name
  OrderQty,         // %ls: the function's name
  CoverFlag,        // %ls: the function's name
  OrderDirect,      // %ls: the function's name
  OrderOffset,      // %ls: the function's name
  ServerLetter,
  SubChartLimit,    // %ls: the function's name
  FirstName,        // %ls: the function's name
  AlertLevel,
  GreaterThanZero,  // %ls: the function's name, %ls: the parameter's
  MarginType,
  FeeType,
  FeeMode,
  OrderWay,
  Direction,
  MinQty,
  HedgeLetter,
  TriggerValue,
  LogLevel,
  PriceType,  // %ls: the function's name
  UserNoLimit,
  StopOp,
  StopKLineType,
};

// The engine the module's functions work on (the process's, unless the
// host named another).
CStrategy& ApiEngine();

// The text of the engine's language, formatted with the wide arguments.
std::string ApiMessage(ApiText text, const wchar_t* a = nullptr, const wchar_t* b = nullptr);

// The parameter-type TypeError naming the function (any pending error
// cleared first); null, the function's result.
PyObject* ParamTypeError(const wchar_t* name);
// A ValueError with one of the texts; null.
PyObject* ValueErrorOf(ApiText text, const wchar_t* a = nullptr, const wchar_t* b = nullptr);

}  // namespace korvane::strategyhost
