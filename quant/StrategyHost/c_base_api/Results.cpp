/*
 * Turns answers into new Python references, null meaning a Python error is set; ListToNumpy
 * releases the list it is given even when its callable is missing.
 */
#include "Results.h"

#include "Module.h"

namespace korvane::strategyhost {

PyObject* LetterResult(char c) { return PyUnicode_FromOrdinal(static_cast<unsigned char>(c)); }

PyObject* ListToNumpy(PyObject* list) {
  PyObject* f = Refs().ListToNumpy;
  if (!f) {
    Py_XDECREF(list);
    PyErr_SetString(PyExc_RuntimeError, "c_base_api: zq_translate.ListToNumpy is not loaded");
    return nullptr;
  }
  PyObject* arg = list ? list : (Py_INCREF(Py_None), Py_None);
  PyObject* r = PyObject_CallOneArg(f, arg);
  Py_DECREF(arg);
  return r;
}

}  // namespace korvane::strategyhost
