#include "Module.h"

namespace korvane::strategyhost {
namespace {

// The functions in table order; every entry is METH_VARARGS |
// METH_KEYWORDS and reads the positional arguments alone.
PyMethodDef kMethods[] = {
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "c_base_api",
    "The Api module",
    -1,
    kMethods,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

ModuleRefs g_refs;
BarSeriesStore* g_store = nullptr;

}  // namespace

ModuleRefs& Refs() { return g_refs; }
BarSeriesStore* Store() { return g_store; }
void SetStore(BarSeriesStore* store) { g_store = store; }

extern "C" PyObject* PyInit_c_base_api() { return PyModule_Create2(&kModule, 1013); }

}  // namespace korvane::strategyhost
