// How c_base_api's functions hand their answers to Python.
#pragma once
#include <Python.h>

namespace korvane::strategyhost {

// A one-letter str.
PyObject* LetterResult(char c);
// zq_translate's ListToNumpy of the list (a new reference it takes over) or,
// with null, of None. An error inside ListToNumpy passes on unchanged.
PyObject* ListToNumpy(PyObject* list);

}  // namespace korvane::strategyhost
