// QuantLink's exports: the plug-in ABI and the (empty) c_base_api module
// that strategy files import while their parameters are read.
#include <dlfcn.h>

#include "QuantEngine.h"

// Python's headers for the module definition only: the interpreter's
// functions are looked up in the process, where IndicatorHub loaded it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

using korvane::quantlink::Engine;

namespace {

// The engine is built when the library is loaded.
const bool g_engineBuilt = (Engine(), true);

PyModuleDef g_baseApiModule = {PyModuleDef_HEAD_INIT, "c_base_api", nullptr, -1, nullptr, nullptr, nullptr, nullptr,
                               nullptr};

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) { return Engine().Init(loader); }

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<korvane::IQuantApi*>(&Engine()); }

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() {
  // What would otherwise be a static destructor's work at exit: callbacks
  // out, every unit ended and its thread joined, the log written out.
  Engine().Shutdown();
  return 0;
}

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_c_base_api() {
  using Create = PyObject* (*)(PyModuleDef*, int);
  auto create = reinterpret_cast<Create>(::dlsym(RTLD_DEFAULT, "PyModule_Create2"));
  if (create == nullptr) return nullptr;
  (void)g_engineBuilt;
  return create(&g_baseApiModule, PYTHON_API_VERSION);
}
