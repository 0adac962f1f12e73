/*
 * Converts the Python arguments of an API call into C++ values. ParseArgs reads the positional
 * tuple first; an object it took with "O" can then go through OrderArg. When either fails, it sets
 * the TypeError naming the function and returns false, so the caller only has to return null.
 * HedgeLetterOf cannot fail and works on texts already converted.
 */
#include "Args.h"

#include <cstdarg>
#include <cstring>

#include "Messages.h"
#include "Strategy.h"

namespace korvane::strategyhost {

bool ParseArgs(PyObject* args, const wchar_t* name, const char* format, ...) {
  PyErr_Clear();
  if (!args || !PyTuple_Check(args)) {
    ParamTypeError(name);
    return false;
  }
  va_list va;
  va_start(va, format);
  const int ok = PyArg_VaParse(args, format, va);
  va_end(va);
  if (!ok) {
    // Whatever the interpreter raised (a missing argument, a wrong type, an
    // int out of range, a text with a NUL) becomes the function's message.
    ParamTypeError(name);
    return false;
  }
  return true;
}

namespace {

bool IsNumpyInteger(PyObject* o) {
  const char* type = Py_TYPE(o)->tp_name;
  return std::strcmp(type, "numpy.int32") == 0 || std::strcmp(type, "numpy.int64") == 0;
}

}  // namespace

bool OrderArg(PyObject* o, const wchar_t* name, OrderRef* out, bool pythonIntOnly) {
  *out = OrderRef{};
  if (!o) {
    ParamTypeError(name);
    return false;
  }
  // Python's bool is a subclass of int, so True passes here as id 1.
  if (PyLong_Check(o) || (!pythonIntOnly && IsNumpyInteger(o))) {
    PyObject* asInt = PyNumber_Index(o);
    if (!asInt) {
      ParamTypeError(name);
      return false;
    }
    // Only the low 32 bits are kept: -1 becomes 4294967295.
    out->Id = static_cast<std::uint32_t>(PyLong_AsUnsignedLongLongMask(asInt));
    Py_DECREF(asInt);
    if (PyErr_Occurred()) {
      ParamTypeError(name);
      return false;
    }
    out->IsId = true;
    return true;
  }
  if (PyUnicode_Check(o)) {
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(o, &n);
    if (!s) {
      ParamTypeError(name);
      return false;
    }
    out->Text.assign(s, static_cast<std::size_t>(n));
    return true;
  }
  ParamTypeError(name);
  return false;
}

char HedgeLetterOf(const std::string& hedge, const std::string& contract) {
  if (!hedge.empty()) return hedge[0];
  CStrategy& engine = ApiEngine();
  // Held until the return, because the contract record and the configuration are read through the
  // engine's shared data.
  std::lock_guard<std::recursive_mutex> lock(engine.DataLock());
  const ContractRecord* c = engine.FindContract(contract.empty() ? engine.DefaultContract() : contract);
  if (c && (c->CoverMode == 'N' || c->CoverMode == 'U')) return 'N';
  return engine.Config().Hedge;
}

}  // namespace korvane::strategyhost
