// The client process's embedded interpreter as IndicatorHub starts and uses
// it: an isolated configuration in UTF-8 mode with Debian's standard
// library and dist-packages, then the installation's indicator folders and
// QuantLink's folders; KorvaneCore (and, with QuantLink, the empty
// c_base_api) built in. After start-up the starting thread holds no lock:
// every use takes it for its whole run with PythonLock.
#pragma once
#include <string>

namespace korvane::indicatorhub {

// Runs once per process (the first CreatePluginApi): the interpreter, the
// catalogue and the scripts. False, logged once, when the interpreter did
// not start; the catalogue then stays empty.
bool StartPython();

// Whether Python may be touched: started here and not finalised since
// (QuantLink finalises it when it is unloaded).
bool PythonUsable();

// The interpreter lock for one operation. Script errors reported while it
// is held are sent to ClientLink's subscribers once it is released, so no
// subscriber runs under the interpreter lock.
class PythonLock {
 public:
  PythonLock();
  ~PythonLock();
  PythonLock(const PythonLock&) = delete;
  PythonLock& operator=(const PythonLock&) = delete;

 private:
  int state_;
};

// The pending Python error as text (type name, ": ", the value's text,
// "\r\n\n", then one 'File "...", line n, in f' line per traceback entry
// from the outermost call, and "\n"), UTF-8; the error is taken away.
std::string FormatPythonError();

// The pending error, taken away and, with ClientLink present, queued as a
// notice of kind 256 for the release of the lock.
void ReportScriptError();

}  // namespace korvane::indicatorhub
