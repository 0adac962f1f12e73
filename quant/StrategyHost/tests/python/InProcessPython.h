// The interpreter of an in-process test program: started once, isolated,
// with the system's standard library on its path (whichever case of the
// program comes first starts it); each holder keeps the lock while a case
// runs.
#pragma once
#include <Python.h>

#include "PythonPaths.h"

namespace korvane::strategyhost {

class InProcessPython {
 public:
  InProcessPython() {
    static const bool started = [] {
      if (Py_IsInitialized()) return true;
      PyConfig c;
      PyConfig_InitIsolatedConfig(&c);
      c.module_search_paths_set = 1;
      for (const wchar_t* p : kPythonStandardPaths) PyWideStringList_Append(&c.module_search_paths, p);
      PyStatus s = Py_InitializeFromConfig(&c);
      PyConfig_Clear(&c);
      PyEval_SaveThread();
      return !PyStatus_Exception(s);
    }();
    ok_ = started;
    state_ = PyGILState_Ensure();
  }
  ~InProcessPython() { PyGILState_Release(state_); }
  InProcessPython(const InProcessPython&) = delete;
  InProcessPython& operator=(const InProcessPython&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  PyGILState_STATE state_;
};

}  // namespace korvane::strategyhost
