// The embedded interpreter's library comes into the client with the plug-ins
// that link it (IndicatorHub, QuantLink), which the module loader opens with
// local symbols. Compiled extension modules (numpy's, talib, the zq_ modules,
// the standard library's own in lib-dynload) are not linked with that
// library and look its symbols up in the process's global scope: without
// this their import fails with an undefined symbol. Whichever plug-in starts
// or first uses the interpreter calls it once, before anything is imported;
// the includer has <Python.h> and links the interpreter and libdl.
#pragma once
#include <Python.h>
#include <dlfcn.h>

namespace korvane::python {

// True once the library's symbols are global (repeated calls are cheap).
inline bool ShareInterpreterSymbols() {
  static const bool shared = [] {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&Py_IsInitialized), &info) == 0 || info.dli_fname == nullptr)
      return false;
    // Already loaded: RTLD_NOLOAD only makes its symbols global.
    return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL) != nullptr;
  }();
  return shared;
}

}  // namespace korvane::python
