/*
 * Starts the embedded Python interpreter once per process, guards its use and turns script errors
 * into notices for the client. StartPython prepares the folders, configures and initialises the
 * interpreter, gives up its lock and then loads the indicator catalogue under a PythonLock. Later
 * calls into Python take a PythonLock of their own. ReportScriptError only queues a notice while
 * that lock is held; the PythonLock's destructor sends the queue after releasing it.
 */
#include "PythonHost.h"

#include "InterpreterSymbols.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "Catalog.h"
#include "IndicatorHubPythonPaths.h"
#include "KorvaneCore.h"
#include "PyText.h"
#include "Services.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace korvane::indicatorhub {
namespace {

// Atomic because PythonUsable reads it on any thread without the interpreter lock.
std::atomic<bool> g_started{false};

// Notices made under the interpreter lock, sent after its release.
std::mutex g_noticeLock;
// Guarded by g_noticeLock, not by the interpreter lock.
std::vector<TCommonNotice> g_notices;

void FlushNotices() {
  std::vector<TCommonNotice> notices;
  {
    // The queue is swapped out under the mutex and sent after it is freed, so a receiver that
    // causes another script error can queue it without a deadlock.
    std::lock_guard<std::mutex> lock(g_noticeLock);
    notices.swap(g_notices);
  }
  IClientLink* link = GetServices().link;
  if (link == nullptr) return;
  // The notice's address travels as an integer and is valid only until this function returns. With
  // no link, the batch taken above is dropped.
  for (const TCommonNotice& notice : notices) link->BroadcastCommonUI(reinterpret_cast<std::uint64_t>(&notice));
}

// Attribute `name` of o as a new reference (null, error cleared, if none).
PyObject* Attr(PyObject* o, const char* name) {
  // A null object gives null, so lookups can be chained and checked at the end.
  PyObject* value = o != nullptr ? PyObject_GetAttrString(o, name) : nullptr;
  if (value == nullptr) PyErr_Clear();
  return value;
}

// Why the start failed: the first failing step and its reason.
std::string g_startFailure;

// Only the first failure is kept, since that is the one StartPython prints.
bool Failed(PyStatus status, const char* step) {
  if (!PyStatus_Exception(status)) return false;
  if (g_startFailure.empty())
    g_startFailure = std::string(step) + ": " + (status.err_msg != nullptr ? status.err_msg : "no reason given");
  return true;
}

// QuantLink's folder list, entries separated by ';'.
std::wstring QuantPath(IQuantApi* quant) {
  std::vector<wchar_t> buffer(5120 + 1, 0);
  std::int32_t n = quant->GetQuantPath(buffer.data(), 5120);
  // A count of 5120 or more is taken as the length needed: 6000 makes a buffer of 6001 and a
  // second call.
  if (n >= 5120) {
    buffer.assign(static_cast<std::size_t>(n) + 1, 0);
    n = quant->GetQuantPath(buffer.data(), n + 1);
  }
  // Holds the count between 0 and the buffer size less one, so a negative or larger answer cannot
  // read outside the buffer.
  n = std::max<std::int32_t>(0, std::min<std::int32_t>(n, static_cast<std::int32_t>(buffer.size()) - 1));
  return std::wstring(buffer.data(), static_cast<std::size_t>(n));
}

// Python takes the first match, so the system folders win over the indicator folders, and those
// over QuantLink's.
std::vector<std::wstring> SearchPath(const std::string& root, IQuantApi* quant) {
  std::vector<std::wstring> paths(std::begin(kSystemPythonPaths), std::end(kSystemPythonPaths));
  const std::wstring base = platform::ToWide(root, platform::kCodePageUtf8) + L"/IndicatorHub";
  for (const wchar_t* sub : {L"", L"/System", L"/User", L"/KorvanePy"}) paths.push_back(base + sub);
  if (quant != nullptr) {
    const std::wstring list = QuantPath(quant);
    std::size_t from = 0;
    while (from <= list.size()) {
      std::size_t at = list.find(L';', from);
      if (at == std::wstring::npos) at = list.size();
      // Empty entries are skipped: "a;;b;" adds a and b.
      if (at > from) paths.push_back(list.substr(from, at - from));
      from = at + 1;
    }
  }
  return paths;
}

bool StartInterpreter(const std::string& root, IQuantApi* quant) {
  // Without QuantLink (the quant edition removed) nobody else does it, and a
  // user indicator that imports numpy would fail.
  if (!korvane::python::ShareInterpreterSymbols())
    std::fprintf(stderr, "IndicatorHub: the interpreter's symbols could not be made global; compiled modules may not import\n");
  PyPreConfig pre;
  PyPreConfig_InitIsolatedConfig(&pre);
  pre.utf8_mode = 1;
  if (Failed(Py_PreInitialize(&pre), "pre-initialisation")) return false;
  // Built-in modules can only be registered before the interpreter is initialised. c_base_api is
  // added only when QuantLink is present.
  if ((quant != nullptr && PyImport_AppendInittab("c_base_api", MakeBaseApi) != 0) ||
      PyImport_AppendInittab("KorvaneCore", MakeKorvaneCore) != 0) {
    g_startFailure = "the built-in modules were refused";
    return false;
  }

  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  config.install_signal_handlers = 0;
  config.pathconfig_warnings = 0;
  // Scripts edited in place are read again on a reload, never a stale cache.
  config.write_bytecode = 0;
  // The module path is complete as set: nothing is added behind it.
  config.site_import = 0;
  bool ok = !Failed(PyConfig_SetString(&config, &config.program_name, kSystemPython), "program name") &&
            !Failed(PyConfig_SetString(&config, &config.executable, kSystemPython), "executable");
  if (ok) {
    std::vector<std::wstring> paths = SearchPath(root, quant);
    std::vector<wchar_t*> items;
    // These pointers lead into the strings of paths, which must stay alive and unchanged until the
    // configuration has copied them.
    for (std::wstring& path : paths) items.push_back(path.data());
    ok = !Failed(PyConfig_SetWideStringList(&config, &config.module_search_paths,
                                            static_cast<Py_ssize_t>(items.size()), items.data()),
                 "module path");
    // Without this flag Python would work out a module path of its own.
    config.module_search_paths_set = 1;
  }
  ok = ok && !Failed(Py_InitializeFromConfig(&config), "start");
  // Frees the configuration's copies on success and failure alike.
  PyConfig_Clear(&config);
  if (!ok || !Py_IsInitialized()) {
    if (g_startFailure.empty()) g_startFailure = "the interpreter is not running";
    return false;
  }
  std::printf("IndicatorHub: Python %s started\n", Py_GetVersion());
  std::fflush(stdout);
  return true;
}

}  // namespace

bool PythonUsable() { return g_started.load() && Py_IsInitialized() != 0; }

// The previous state is kept for the destructor, so locks may be nested on one thread.
PythonLock::PythonLock() : state_(static_cast<int>(PyGILState_Ensure())) {}

PythonLock::~PythonLock() {
  PyGILState_Release(static_cast<PyGILState_STATE>(state_));
  FlushNotices();
}

bool StartPython() {
  static bool tried = false;
  // Only the first call tries; later ones return its outcome, so a failed start is not repeated.
  if (tried) return g_started.load();
  tried = true;
  const Services& services = GetServices();
  const std::string root = InstallFolder();
  ::mkdir((root + "/IndicatorHub").c_str(), 0755);
  ::mkdir((root + "/IndicatorHub/User").c_str(), 0755);
  if (!StartInterpreter(root, services.quant)) {
    std::fprintf(stderr, "IndicatorHub: Python did not start (%s); no indicators\n", g_startFailure.c_str());
    return false;
  }
  // From here on every use takes the lock per call, on any thread.
  PyEval_SaveThread();
  // Set before the catalogue loads, so PythonUsable already answers true to code that runs during
  // Load.
  g_started = true;
  PythonLock lock;
  IndexCatalog::Instance().Load();
  return true;
}

// Takes the pending error, clears it and returns its text, or an empty string when there is none.
// The exception type and message come first, then one line per traceback entry, from the outermost
// call to the innermost. Needs the interpreter lock.
std::string FormatPythonError() {
  PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return {};
  PyErr_NormalizeException(&type, &value, &traceback);
  std::string text;
  if (PyType_Check(type)) text = std::string(reinterpret_cast<PyTypeObject*>(type)->tp_name) + ": ";
  if (value != nullptr) {
    if (PyObject* str = PyObject_Str(value)) {
      text += Utf8Of(str);
      Py_DECREF(str);
    } else {
      PyErr_Clear();
    }
  }
  text += "\r\n\n";
  PyObject* entry = traceback;
  // The extra reference lets the loop release one entry per step while traceback itself is
  // released at the end.
  Py_XINCREF(entry);
  while (entry != nullptr && entry != Py_None) {
    PyObject* frame = Attr(entry, "tb_frame");
    PyObject* code = Attr(frame, "f_code");
    PyObject* file = Attr(code, "co_filename");
    PyObject* function = Attr(code, "co_name");
    PyObject* line = Attr(entry, "tb_lineno");
    // A line number that cannot be read is shown as 0.
    const long number = line != nullptr && PyLong_Check(line) ? PyLong_AsLong(line) : 0;
    text += "File \"" + Utf8Of(file) + "\", line " + std::to_string(number) + ", in " + Utf8Of(function) + "\n";
    for (PyObject* o : {frame, code, file, function, line}) Py_XDECREF(o);
    PyObject* next = Attr(entry, "tb_next");
    Py_DECREF(entry);
    entry = next;
  }
  Py_XDECREF(entry);
  text += "\n";
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  PyErr_Clear();
  return text;
}

void ReportScriptError() {
  // Formatted before the link is checked, because this also clears the pending error.
  const std::string text = FormatPythonError();
  if (GetServices().link == nullptr) return;
  TCommonNotice notice{};
  notice.Kind = 256;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(notice.Time, sizeof notice.Time, "%Y-%m-%d %H:%M:%S", &local);
  notice.Value = 0;
  notice.TextLength = 990;
  // Narrow text between plug-ins is GBK: converted once, here.
  platform::CopyTextToField(notice.Text, 990, platform::Utf8ToGbk(text), platform::kCodePageGbk);
  // The mutex is taken while the interpreter lock is held; FlushNotices never asks for the
  // interpreter lock while holding it, so the two cannot block each other.
  std::lock_guard<std::mutex> lock(g_noticeLock);
  g_notices.push_back(notice);
}

}  // namespace korvane::indicatorhub
