// The fixture's look into the hub's interpreter, apart from the rest of it:
// the program that loads the plug-in without linking the interpreter has
// no Python functions of its own to call.
#include <Python.h>

#include "HubFixture.h"

namespace indhubtest {

std::string IndicatorHubTest::Eval(const std::string& expression) {
  PyGILState_STATE gil = PyGILState_Ensure();
  std::string out;
  PyObject* main = PyImport_AddModule("__main__");
  PyObject* globals = PyModule_GetDict(main);
  PyObject* value = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
  if (value != nullptr) {
    PyObject* repr = PyObject_Repr(value);
    if (repr != nullptr) out = PyUnicode_AsUTF8(repr);
    Py_XDECREF(repr);
    Py_DECREF(value);
  } else {
    out = "<error>";
  }
  PyErr_Clear();
  PyGILState_Release(gil);
  return out;
}

}  // namespace indhubtest
