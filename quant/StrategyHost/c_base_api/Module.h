// The built-in module c_base_api, registered before the interpreter
// starts: the module object, its method table (each function family hands
// its entries with their table indexes to Module.cpp) and what its
// functions share.
#pragma once
#include <Python.h>

#include <cstddef>
#include <exception>

namespace korvane::strategyhost {

class BarSeriesStore;
class CStrategy;

extern "C" PyObject* PyInit_c_base_api();

// zq_translate's functions, taken by the start-up (borrowed: the module
// stays imported for the life of the process), and the engine the
// functions work on (null: the process's engine).
struct ModuleRefs {
  PyObject* ListToNumpy = nullptr;
  PyObject* FormatArgs = nullptr;
  PyObject* QuoteArgs = nullptr;
  CStrategy* Engine = nullptr;
};
ModuleRefs& Refs();

// The bar series store the bar functions read.
BarSeriesStore* Store();
void SetStore(BarSeriesStore* store);

// One function of the table: its place among the 322 and its definition
// (METH_VARARGS | METH_KEYWORDS, no documentation text).
struct ApiMethod {
  int Index;
  PyMethodDef Def;
};
struct ApiMethods {
  const ApiMethod* Entries;
  std::size_t Count;
};
using ApiFunction = PyObject* (*)(PyObject* self, PyObject* args, PyObject* keywords);
inline ApiMethod Method(int index, const char* name, ApiFunction f) {
  return {index, {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)), METH_VARARGS | METH_KEYWORDS,
                  nullptr}};
}
// One function of a family whose functions share one body: the field it
// answers, its table index, its Python name and the name its errors give.
template <class Field>
struct NamedField {
  Field F;
  int Index;
  const char* Python;
  const wchar_t* Message;
};
// The families' entries.
ApiMethods BarMethods();
ApiMethods QuoteMethods();
ApiMethods ConstantMethods();
ApiMethods ContractMethods();
ApiMethods SessionMethods();
ApiMethods TradeMethods();
ApiMethods PlotMethods();
ApiMethods LogMethods();
ApiMethods SettingsMethods();
ApiMethods PositionMethods();
ApiMethods AccountMethods();
// The whole table in index order, ended by the empty entry.
const PyMethodDef* MethodTable();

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
