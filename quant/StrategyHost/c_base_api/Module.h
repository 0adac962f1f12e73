// The built-in module c_base_api, registered before the interpreter
// starts: the module object, its method table (each function family adds
// its entries to the table in Module.cpp) and what its functions share.
#pragma once
#include <Python.h>

#include <exception>

namespace korvane::strategyhost {

class BarSeriesStore;

extern "C" PyObject* PyInit_c_base_api();

// zq_translate's functions, taken by the start-up (borrowed: the module
// stays imported for the life of the process).
struct ModuleRefs {
  PyObject* ListToNumpy = nullptr;
  PyObject* FormatArgs = nullptr;
  PyObject* QuoteArgs = nullptr;
};
ModuleRefs& Refs();

// The bar series store the bar functions read.
BarSeriesStore* Store();
void SetStore(BarSeriesStore* store);

// Runs a function's body; a C++ exception never reaches the interpreter:
// it becomes a RuntimeError and the function's result is null.
template <typename F>
PyObject* Guarded(F&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "internal error");
  }
  return nullptr;
}

}  // namespace korvane::strategyhost
