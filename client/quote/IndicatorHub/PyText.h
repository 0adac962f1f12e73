// Text between Python and IndicatorHub's fields (lock held).
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

namespace korvane::indicatorhub {

// A str's text; empty when it is not a str (no error left pending).
inline std::wstring WideOf(PyObject* text) {
  if (text == nullptr || !PyUnicode_Check(text)) return {};
  Py_ssize_t size = 0;
  wchar_t* wide = PyUnicode_AsWideCharString(text, &size);
  if (wide == nullptr) {
    PyErr_Clear();
    return {};
  }
  std::wstring out(wide, static_cast<std::size_t>(size));
  PyMem_Free(wide);
  return out;
}

inline std::string Utf8Of(PyObject* text) {
  if (text == nullptr || !PyUnicode_Check(text)) return {};
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text, &size);
  if (data == nullptr) {
    PyErr_Clear();
    return {};
  }
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace korvane::indicatorhub
