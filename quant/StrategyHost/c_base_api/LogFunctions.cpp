// The log and alert functions and the strategy's own id and name: a user
// line through zq_translate's FormatArgs to QuantLink (by the user log
// level) and the strategy log file, an alert record by its level.
#include <string>
#include <vector>

#include "Args.h"
#include "Messages.h"
#include "Module.h"
#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {
namespace {

// Counting starts at 1 because the value itself is passed to SendLogRecord as the level; the name
// tables therefore use level - 1.
enum class Level { Debug = 1, Info, Warn, Error };

// Takes one argument, a tuple of the values to log, and lets the Python function FormatArgs join
// them into a single str.
template <Level What>
PyObject* LogLine(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"LogDebug", L"LogInfo", L"LogWarn", L"LogError"};
  static const char* const kHeads[] = {"DEBUG", "INFO", "WARN", "ERROR"};
  const int level = static_cast<int>(What);
  const wchar_t* name = kNames[level - 1];
  return Guarded([&]() -> PyObject* {
    PyObject* values = nullptr;
    if (!ParseArgs(args, name, "O", &values)) return nullptr;
    if (!PyTuple_Check(values)) return ParamTypeError(name);
    PyObject* format = Refs().FormatArgs;
    if (!format) {
      PyErr_SetString(PyExc_RuntimeError, "c_base_api: zq_translate.FormatArgs is not loaded");
      return nullptr;
    }
    // The tuple is passed as one object, not unpacked. An exception raised inside FormatArgs is
    // replaced by the parameter TypeError below.
    PyObject* text = PyObject_CallOneArg(format, values);
    if (!text || !PyUnicode_Check(text)) {
      Py_XDECREF(text);
      return ParamTypeError(name);
    }
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size);
    if (!utf8) {
      Py_DECREF(text);
      return ParamTypeError(name);
    }
    // This view points into the buffer owned by the str object, so the object may be released only
    // after the bytes are copied into line.
    std::string_view body(utf8, static_cast<std::size_t>(size));
    // Longer than 1000 bytes: the first 999, ending at a whole character.
    if (body.size() > 1000) body = CutUtf8(body, 999);
    CStrategy& engine = ApiEngine();
    std::string line = quant::FormatString("[%s][%d]: ", kHeads[level - 1], static_cast<int>(engine.Args().StrategyId));
    line.append(body.data(), body.size());
    Py_DECREF(text);
    engine.SendLogRecord('U', CutUtf8(line, 1023), level);
    Py_RETURN_NONE;
  });
}

PyObject* Alert(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* text = nullptr;
    const char* level = nullptr;
    int beep = 0;
    if (!ParseArgs(args, L"Alert", "s|is", &text, &beep, &level)) return nullptr;
    char kind = 'N';
    // The level matters only with a nonzero beep. Otherwise the kind stays 'N' and even an unknown
    // level name is accepted.
    if (beep != 0) {
      const std::string l = TextArg(level);
      kind = l == "Info" ? 'I' : l == "Warn" ? 'W' : l == "Error" ? 'E' : l == "Signal" ? 'S' : 0;
      if (!kind) return ValueErrorOf(ApiText::AlertLevel);
    }
    CStrategy& engine = ApiEngine();
    // In batch mode nothing is sent, but a wrong level has already raised its ValueError, so a
    // script fails alike in both modes.
    if (!engine.BatchMode()) engine.SendAlert(kind, CutUtf8(text, 500));
    Py_RETURN_NONE;
  });
}

PyObject* StrategyId(PyObject*, PyObject*, PyObject*) {
  return PyLong_FromUnsignedLong(ApiEngine().Args().StrategyId);
}

PyObject* StrategyName(PyObject*, PyObject*, PyObject*) {
  const std::string& name = ApiEngine().Args().Name;
  // Invalid UTF-8 in the name turns into replacement characters, so the call does not fail on it.
  return PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "replace");
}

std::vector<ApiMethod> BuildLogMethods() {
  return {
      Method(315, "E_LogDebug", LogLine<Level::Debug>),
      Method(316, "E_LogInfo", LogLine<Level::Info>),
      Method(317, "E_LogWarn", LogLine<Level::Warn>),
      Method(318, "E_LogError", LogLine<Level::Error>),
      Method(319, "E_Alert", Alert),
      Method(320, "E_StrategyId", StrategyId),
      Method(321, "E_StrategyName", StrategyName),
  };
}

}  // namespace

// The static vector keeps the returned entries alive for the rest of the process.
ApiMethods LogMethods() {
  static const std::vector<ApiMethod> methods = BuildLogMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
