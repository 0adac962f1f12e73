/*
 * Hosts a strategy module in an embedded Python interpreter and carries the engine's events into
 * it. Init calls StartUp, which on success leaves ready_ set and the interpreter lock free; Run
 * then reloads the module, stores its entry functions, fills g_params and calls initialize. Later
 * events take the lock through Gil and go through CallEntry, which hands the trigger's dictionary
 * to the context object and then calls the script. A Python exception from that call ends in
 * ReportPythonError, which logs it and stops the strategy. ready_ and the entry slots are atomic
 * because they are tested before the lock is taken.
 */
#include "PyStrategyApi.h"

#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string_view>

#include "Module.h"
#include "PythonPaths.h"  // generated: Debian's standard library and dist-packages folders
#include "Strategy.h"
#include "TriggerDicts.h"
#include "platform/Codepage.h"
#include "TimeText.h"

namespace korvane::strategyhost {
namespace {

// The interpreter lock on whichever thread calls; re-entry on the same
// thread is allowed.
class Gil {
 public:
  // Needs a running interpreter, which is why the engine-facing methods test ready_ before they
  // build a Gil.
  Gil() : state_(PyGILState_Ensure()) {}
  ~Gil() { PyGILState_Release(state_); }
  // A copy would release the same state twice.
  Gil(const Gil&) = delete;
  Gil& operator=(const Gil&) = delete;

 private:
  PyGILState_STATE state_;
};

std::string Utf8(std::wstring_view w) { return platform::FromWide(w, platform::kCodePageUtf8); }

// UTF-8 cut to at most max bytes at a character boundary.
std::string CutUtf8Bytes(const std::string& s, std::size_t max) { return std::string(CutUtf8(s, max)); }

// The str() of an object as UTF-8; false (the error cleared) when str()
// raises or gives no text.
bool StrOf(PyObject* o, std::string* out) {
  // Needs the lock; *out keeps its old value when the result is false.
  PyObject* s = PyObject_Str(o);
  if (!s) {
    PyErr_Clear();
    return false;
  }
  Py_ssize_t n = 0;
  const char* p = PyUnicode_AsUTF8AndSize(s, &n);
  if (!p) {
    PyErr_Clear();
    Py_DECREF(s);
    return false;
  }
  // p points into s's own buffer, so the text is copied before s is released.
  out->assign(p, static_cast<std::size_t>(n));
  Py_DECREF(s);
  return true;
}

// Gives a new reference, or null with the error cleared, so a caller can chain lookups by testing
// for null alone.
PyObject* Attr(PyObject* o, const char* name) {
  PyObject* a = PyObject_GetAttrString(o, name);
  if (!a) PyErr_Clear();
  return a;
}

PyObject* ParamText(const char* field, std::size_t width) { return TextFieldToPy(field, width); }

}  // namespace

// readlink writes no terminating zero, so n alone sets the length. "/opt/k/host" gives "/opt/k",
// "/host" gives an empty text, and a failed read gives ".".
std::string ProgramFolder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The free function is named in full because the member of the same name hides it; unqualified,
// the call would recurse.
CStrategy& PyStrategyApi::Engine() { return engine_ ? *engine_ : korvane::strategyhost::Engine(); }

void PyStrategyApi::Init(const std::wstring& modulePath) {
  int code;
  try {
    code = StartUp(modulePath);
  } catch (...) {
    code = -2;
  }
  CStrategy& engine = Engine();
  // No setlocale: texts are converted explicitly, numbers stay "C" and the
  // engine's threads already run.
  if (code == 0) {
    engine.WriteLog(engine.Text(L"模块初始化完成！", L"模塊初始化完成！", L"InitModule Complete!"), 'Y', 1);
    return;
  }
  engine.WriteLog(quant::WFormat(engine.Text(L"模块初始化失败错误：%d", L"模塊初始化失敗錯誤：%d",
                                             L"InitModule failed error: %d"),
                                 code),
                  'Y', 1);
  // A failure after the interpreter's start leaves the lock with this thread. After an earlier
  // failure there is no thread state to save, and PyEval_SaveThread would abort the process.
  if (interpreterStarted_) {
    // The start-up thread gives the lock back: the entries and the bar
    // store then see a failed host and return at once.
    PyEval_SaveThread();
  }
  engine.StopOnce();
}

// The code tells where the start stopped: -1 the path, -2 the interpreter, -3 zq_runtime_env, -4
// and -5 zq_translate, -6 and -7 builtins and g_params, -8 the strategy module, -9 and -10
// zq_base_api. Success gives the lock back here; a failure after initialisation returns with it
// still held, for Init to release.
int PyStrategyApi::StartUp(const std::wstring& path) {
  // 1-3: the path's parts.
  if (path.empty()) return -1;
  // The extension starts after the last dot, the module name ends at the first dot behind the
  // folder: "/s/Foo.x86.so" gives the extension "so" and the module "Foo". Without a dot
  // extension_ holds the whole path, which Run treats as a plain script.
  const auto dot = path.rfind(L'.');
  extension_ = dot == std::wstring::npos ? path : path.substr(dot + 1);
  const auto slash = path.rfind(L'/');
  // A path without a folder names no strategy folder to search.
  if (slash == std::wstring::npos) return -1;
  const std::wstring strategyFolder = path.substr(0, slash);
  const auto nameEnd = path.find(L'.', slash + 1);
  const std::wstring moduleName =
      path.substr(slash + 1, nameEnd == std::wstring::npos ? std::wstring::npos : nameEnd - slash - 1);
  // 4-5: the program's folders.
  const std::string program = programFolder_.empty() ? ProgramFolder() : programFolder_;
  const std::wstring programW = platform::ToWide(program, platform::kCodePageUtf8);
  const std::wstring folders[] = {strategyFolder, programW + L"/Strategy/扩展函数", programW + L"/Dlls",
                                  programW + L"/Lib"};

  // 6-8: an isolated interpreter in UTF-8 mode with the strategy's folders
  // and then Debian's own.
  PyPreConfig pre;
  // Preinitialisation has to come before every other interpreter set-up, since it fixes the text
  // encoding that the later steps decode with.
  PyPreConfig_InitIsolatedConfig(&pre);
  pre.utf8_mode = 1;
  PyStatus status = Py_PreInitialize(&pre);
  if (PyStatus_Exception(status)) return -2;
  // A built-in module can be registered only before the interpreter is initialised; later, the
  // import of c_base_api would not find it.
  if (PyImport_AppendInittab("c_base_api", PyInit_c_base_api) != 0) return -2;
  PyConfig config;
  PyConfig_InitIsolatedConfig(&config);
  config.install_signal_handlers = 0;  // the crash handler stays
  config.user_site_directory = 0;
  config.use_environment = 0;
  config.parse_argv = 0;
  // With this flag Python takes the list below as it is and computes no search path of its own.
  // The order decides which of two modules of one name is imported, so the strategy's folder comes
  // first.
  config.module_search_paths_set = 1;
  bool ok = true;
  for (const std::wstring& f : folders) ok = ok && !PyStatus_Exception(PyWideStringList_Append(&config.module_search_paths, f.c_str()));
  for (const wchar_t* f : kPythonStandardPaths)
    ok = ok && !PyStatus_Exception(PyWideStringList_Append(&config.module_search_paths, f));
  if (!ok) {
    PyConfig_Clear(&config);
    return -2;
  }
  status = Py_InitializeFromConfig(&config);
  PyConfig_Clear(&config);
  if (PyStatus_Exception(status) || !Py_IsInitialized()) return -2;
  interpreterStarted_ = true;

  // 9: the installation's Python home.
  {
    PyObject* env = PyImport_ImportModule("zq_runtime_env");
    if (!env) {
      PyErr_Clear();
      return -3;
    }
    PyObject* dict = PyModule_GetDict(env);
    PyObject* set = dict ? PyDict_GetItemString(dict, "set_runtime_env") : nullptr;
    if (!set) {
      PyErr_Clear();
      Py_DECREF(env);
      return -3;
    }
    // The "s" format decodes its argument as UTF-8, so a cut inside a character would make the
    // call fail; CutUtf8Bytes cuts at a character boundary.
    const std::string a = CutUtf8Bytes(program, 4095);
    const std::string b = CutUtf8Bytes(Utf8(path), 4095);
    PyObject* r = PyObject_CallFunction(set, "ss", a.c_str(), b.c_str());
    Py_XDECREF(r);
    PyErr_Clear();  // its result is not examined
    Py_DECREF(env);
  }
  // 11: the context and the translators.
  PyObject* translate = PyImport_ImportModule("zq_translate");
  if (!translate) {
    ReportPythonError();
    return -4;
  }
  PyObject* translateDict = PyModule_GetDict(translate);
  if (!translateDict) {
    PyErr_Clear();
    return -5;
  }
  // PyDict_GetItemString lends its references: these stay valid through the module's dictionary,
  // which sys.modules keeps after translate is released below. A missing name leaves null.
  Refs().ListToNumpy = PyDict_GetItemString(translateDict, "ListToNumpy");
  Refs().FormatArgs = PyDict_GetItemString(translateDict, "FormatArgs");
  Refs().QuoteArgs = PyDict_GetItemString(translateDict, "QuoteArgs");
  Refs().Engine = &Engine();
  if (PyObject* cls = PyDict_GetItemString(translateDict, "StrategyContext")) {
    // Without a context object the start goes on; CallEntry then passes None to the entry.
    context_ = PyObject_CallNoArgs(cls);
    if (!context_) PyErr_Clear();
  }
  // 12: g_params as a builtin.
  PyObject* builtins = PyImport_ImportModule("builtins");
  if (!builtins) {
    PyErr_Clear();
    return -6;
  }
  PyObject* builtinsDict = PyModule_GetDict(builtins);
  if (!builtinsDict) {
    PyErr_Clear();
    return -7;
  }
  {
    PyObject* params = PyDict_New();
    // g_params must exist before the strategy module is imported, because the module's top level
    // may already use it.
    if (!params || PyDict_SetItemString(builtinsDict, "g_params", params) != 0) {
      Py_XDECREF(params);
      PyErr_Clear();
      return -7;
    }
    Py_DECREF(params);
  }
  // 13: the strategy module.
  module_ = PyImport_ImportModule(Utf8(moduleName).c_str());
  if (!module_) {
    ReportPythonError();
    return -8;
  }
  // 14-15: zq_base_api, its names and zq_translate's as builtins.
  PyObject* baseApi = PyImport_ImportModule("zq_base_api");
  if (!baseApi) {
    ReportPythonError();
    return -9;
  }
  PyObject* baseDict = PyModule_GetDict(baseApi);
  if (!baseDict) {
    PyErr_Clear();
    return -10;
  }
  // The second update wins where both modules define a name, and either one replaces a builtin of
  // the same name.
  PyDict_Update(builtinsDict, translateDict);
  PyDict_Update(builtinsDict, baseDict);
  PyErr_Clear();
  // 16-18.
  malloc_trim(0);
  Py_DECREF(baseApi);
  Py_DECREF(builtins);
  Py_DECREF(translate);
  // Set while this thread still holds the lock: a thread that sees true waits in Gil until
  // PyEval_SaveThread below lets it in.
  ready_.store(true);
  PyEval_SaveThread();
  return 0;
}

void PyStrategyApi::Run() {
  if (!ready_.load()) return;
  Gil gil;
  try {
    PyObject* builtins = PyImport_ImportModule("builtins");
    PyObject* builtinsDict = builtins ? PyModule_GetDict(builtins) : nullptr;
    // The dictionary is borrowed from the module, which sys.modules keeps alive after this
    // release.
    Py_XDECREF(builtins);
    if (!builtinsDict) {
      PyErr_Clear();
      return;
    }
    // A fresh dictionary for each run, so no key of an earlier run remains; it is set before the
    // reload so that the module's top level fills the new one.
    PyObject* params = PyDict_New();
    if (!params) {
      PyErr_Clear();
      return;
    }
    PyDict_SetItemString(builtinsDict, "g_params", params);
    Py_DECREF(params);

    // Gives a new reference, which replaces the one in module_. On failure module_ and the entries
    // stay as they were and initialize is not called.
    PyObject* reloaded = PyImport_ReloadModule(module_);
    if (!reloaded) {
      ReportPythonError();
      return;
    }
    Py_XDECREF(module_);
    module_ = reloaded;
    PyObject* dict = PyModule_GetDict(module_);
    if (!dict) {
      PyErr_Clear();
      return;
    }
    // The order must match the Entry enum, whose values index entries_.
    static const char* const kNames[] = {"initialize", "handle_data", "hisover_callback", "exit_callback"};
    for (int i = 0; i < 4; ++i) {
      PyObject* e = PyDict_GetItemString(dict, kNames[i]);
      // The lookup lends its reference, so the slot takes its own; the replaced one is released
      // after the exchange. An absent name stores null, and calls to that entry then return at
      // once.
      Py_XINCREF(e);
      PyObject* old = entries_[i].exchange(e);
      Py_XDECREF(old);
    }

    CStrategy& engine = Engine();
    StrategyConfig config;
    {
      // The engine's data lock is taken with the interpreter lock held, and just for the copy; the
      // loop below works on the copy.
      std::lock_guard<std::recursive_mutex> lock(engine.DataLock());
      config = engine.Config();
    }
    // A compiled module gets the parameters in its own g_params, a script in the builtin one. A
    // compiled module without a dictionary of that name gets none, as target stays null and the
    // loop does not run.
    const bool compiled = extension_ == L"pyd" || extension_ == L"so";
    PyObject* target = nullptr;
    if (compiled) {
      target = PyDict_GetItemString(dict, "g_params");
      if (target && !PyDict_Check(target)) target = nullptr;
    } else {
      target = PyDict_GetItemString(builtinsDict, "g_params");
    }
    // At most 30 parameters are taken: a ParamCount of 42 gives 30 rounds.
    const std::uint32_t count = config.ParamCount < 30 ? config.ParamCount : 30;
    for (std::uint32_t i = 0; target && i < count; ++i) {
      const StrategyParam& p = config.Param[i];
      PyObject* key = p.KeyType == 0 ? PyLong_FromLong(p.Key.Int) : ParamText(p.Key.Text, sizeof p.Key.Text);
      PyObject* value = nullptr;
      switch (p.ValueType) {
        case 0:
          value = PyLong_FromLong(p.Value.Int);
          break;
        case 1:
          value = PyFloat_FromDouble(p.Value.Double);
          break;
        case 2:
          value = ParamText(p.Value.Text, sizeof p.Value.Text);
          break;
        case 3:
          // A compiled module gets the integer 1 or 0, a script True or False.
          value = compiled ? PyLong_FromLong(p.Value.Bool != 0 ? 1 : 0) : PyBool_FromLong(p.Value.Bool != 0);
          break;
        default:
          break;
      }
      // The reload has already run the script's defaults, so an equal key is overwritten:
      // g_params["n"] = 5 in the script and a configured 8 leave 8. An unknown ValueType has no
      // value and is left out. The dictionary takes its own references, so both are dropped here.
      if (key && value) PyDict_SetItem(target, key, value);
      Py_XDECREF(key);
      Py_XDECREF(value);
      PyErr_Clear();
    }

    // Comes last, so that initialize finds the entries stored and the parameters set.
    if (entries_[kInitialize].load()) {
      TriggerRecord t{};
      t.RunPhase = 'P';
      t.TriggerLetter = 'I';
      const std::string contract = engine.DefaultContract();
      std::snprintf(t.ContractNo, sizeof t.ContractNo, "%s", contract.c_str());
      // The first configured series describes the trigger; without one, type and slice stay zero.
      if (config.ContCount > 0) {
        t.KLineType = config.ContValue[0].KLineType;
        t.KLineSlice = static_cast<std::uint32_t>(config.ContValue[0].KLineSlice);
      }
      CallEntry(kInitialize, t, nullptr);
    }
  } catch (...) {
    Engine().SendLogRecord('E', "RuntimeError: internal error in Run");
  }
}

// Gives a new reference or null. The letter alone decides which record Data is read as, so whoever
// fills a trigger must keep the two in step.
PyObject* PyStrategyApi::BuildTriggerData(const TriggerRecord& t) {
  if (!t.Data) return nullptr;
  switch (t.TriggerLetter) {
    case 'H':
    case 'K':
      return BuildBarDict(*static_cast<const BarEntry*>(t.Data));
    case 'S':
    case 'D':
      return BuildQuoteDict(*static_cast<const QuoteRecord*>(t.Data));
    case 'O': {
      LiveOrderRecord o;
      // Copied into a local, so Data needs no particular alignment here; the bar and quote records
      // above are read in place.
      std::memcpy(&o, t.Data, sizeof o);
      // The local number ("7-2") the engine gave this strategy's request;
      // an order it does not know is another's.
      const std::string localNo = Engine().FindOrderNoById(o.SessionId);
      const auto id = localNo.empty() ? 0 : static_cast<std::int32_t>(Engine().Args().StrategyId);
      return BuildOrderDict(o, id, localNo);
    }
    case 'M': {
      StrategyFillRecord f;
      std::memcpy(&f, t.Data, sizeof f);
      return BuildFillDict(f);
    }
    case 'P': {
      StrategyPositionRecord p;
      std::memcpy(&p, t.Data, sizeof p);
      return BuildPositionDict(p);
    }
    case 'Z': {
      ExchangeStateRecord s;
      std::memcpy(&s, t.Data, sizeof s);
      return BuildTradeStateDict(s);
    }
    case 'N': {
      ServerStateRecord s;
      std::memcpy(&s, t.Data, sizeof s);
      return BuildConnectionDict(s);
    }
    case 'U': {
      UnderlyingChangeRecord c;
      std::memcpy(&c, t.Data, sizeof c);
      return BuildContractSwitchDict(c);
    }
    default:
      return nullptr;
  }
}

bool PyStrategyApi::OnEvent(const TriggerRecord& trigger) {
  // Tested before the lock, so that a strategy without handle_data does not wait for it.
  if (!ready_.load() || !entries_[kHandleData].load()) return false;
  Gil gil;
  try {
    PyObject* data = BuildTriggerData(trigger);
    // A record without a dictionary still reaches the script: CallEntry puts the integer 0 in its
    // place.
    if (!data) PyErr_Clear();
    const bool ok = CallEntry(kHandleData, trigger, data);
    Py_XDECREF(data);
    return ok;
  } catch (...) {
    Engine().SendLogRecord('E', "RuntimeError: internal error in handle_data's call");
    return false;
  }
}

void PyStrategyApi::CallCallback(int index, const wchar_t* name, const TriggerRecord& trigger) {
  if (!ready_.load() || !entries_[index].load()) return;
  CStrategy& engine = Engine();
  // Lives to the end of the function and so spans both log lines, while the Gil below covers the
  // call alone.
  CStrategy::CallbackScope scope(engine);
  engine.WriteLog(quant::WFormat(engine.Text(L"%ls函数开始执行！", L"%ls函數開始執行！", L"The %ls function starts executing!"), name),
                  'Y', 1);
  {
    Gil gil;
    try {
      CallEntry(index, trigger, nullptr);
    } catch (...) {
      engine.SendLogRecord('E', "RuntimeError: internal error in a callback's call");
    }
  }
  engine.WriteLog(quant::WFormat(engine.Text(L"%ls函数执行结束！", L"%ls函數執行結束！", L"The %ls function is finished!"), name),
                  'Y', 1);
}

void PyStrategyApi::OnHisOver(const TriggerRecord& trigger) { CallCallback(kHisOver, L"hisover_callback", trigger); }

void PyStrategyApi::OnExit(const TriggerRecord& trigger) { CallCallback(kExit, L"exit_callback", trigger); }

// Takes no lock itself: the caller must hold it and let the exception reach Python. The result is
// always 0.
int PyStrategyApi::RaiseError(const std::u16string& text) {
  const std::string utf8 = Utf8(platform::Utf16ToWide(text));
  PyErr_Clear();
  PyErr_SetString(PyExc_RuntimeError, utf8.c_str());
  return 0;
}

bool PyStrategyApi::CallEntry(int index, const TriggerRecord& trigger, PyObject* data) {
  PyObject* entry = entries_[index].load();
  if (!entry) return false;
  Py_INCREF(entry);  // a script may drop its own name meanwhile
  PyObject* source = BuildTriggerDict(trigger);
  if (source) {
    // Both branches yield an owned reference, so the one Py_DECREF below fits either.
    PyObject* value = data ? (Py_INCREF(data), data) : PyLong_FromLong(0);
    if (value) {
      PyDict_SetItemString(source, "triggerData", value);
      Py_DECREF(value);
    }
  }
  // Errors from building the dictionary are dropped here, so the test further down sees only what
  // setCurTriggerSourceInfo raised.
  PyErr_Clear();
  if (context_ && source) {
    PyObject* r = PyObject_CallMethod(context_, "setCurTriggerSourceInfo", "O", source);
    Py_XDECREF(r);
  }
  Py_XDECREF(source);
  // A context that refused the record is reported like the entry's own
  // error; the entry is not called with an exception pending.
  if (!PyErr_Occurred()) {
    PyObject* r = PyObject_CallOneArg(entry, context_ ? context_ : Py_None);
    Py_XDECREF(r);
  }
  Py_DECREF(entry);
  return !ReportPythonError();
}

bool PyStrategyApi::ReportPythonError() {
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  // Takes the exception out of the interpreter and hands over its references, which are released
  // at the end. Without one, nothing is logged and the strategy goes on.
  PyErr_Fetch(&type, &value, &tb);
  if (!type) return false;
  // Makes value an instance of the exception class, so that its str() is the message.
  PyErr_NormalizeException(&type, &value, &tb);
  CStrategy& engine = Engine();
  std::string text;
  // Gives a line such as "ValueError: bad price". When str() fails, this line is missing, but the
  // traceback is still logged and the strategy still stopped.
  if (value && StrOf(value, &text)) {
    const char* name = PyType_Check(type) ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "Exception";
    engine.SendLogRecord('E', std::string(name) + ": " + text, 1);
  }
  // One line per level, the outermost first.
  PyObject* entry = tb;
  Py_XINCREF(entry);
  // tb_next of the innermost level is None, which ends the walk; the reference to it is released
  // after the loop.
  while (entry && entry != Py_None) {
    PyObject* frame = Attr(entry, "tb_frame");
    PyObject* lineNo = Attr(entry, "tb_lineno");
    PyObject* code = frame ? Attr(frame, "f_code") : nullptr;
    PyObject* file = code ? Attr(code, "co_filename") : nullptr;
    PyObject* fname = code ? Attr(code, "co_name") : nullptr;
    if (file && fname && lineNo && PyUnicode_Check(file) && PyUnicode_Check(fname)) {
      PyObject* line = PyUnicode_FromFormat("File \"%U\", line %d, in %U", file, static_cast<int>(PyLong_AsLong(lineNo)), fname);
      if (line) {
        const char* p = PyUnicode_AsUTF8(line);
        if (p) engine.SendLogRecord('E', p, 1);
        Py_DECREF(line);
      }
    }
    // A level that could not be read is passed over, and its error must not reach the calls for
    // the next one.
    PyErr_Clear();
    Py_XDECREF(frame);
    Py_XDECREF(lineNo);
    Py_XDECREF(code);
    Py_XDECREF(file);
    Py_XDECREF(fname);
    PyObject* next = Attr(entry, "tb_next");
    Py_DECREF(entry);
    entry = next;
  }
  Py_XDECREF(entry);
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(tb);
  PyErr_Clear();
  engine.StopOnce();
  return true;
}

// Hands out the address of a member, so this object must outlive whoever reads the store through
// it.
PyScriptSupport::PyScriptSupport(PyStrategyApi& api) : api_(api) { SetStore(&store_); }

void PyScriptSupport::UpdatePyBarLists(CStrategy& engine, const BarEntry& bar) {
  if (!api_.Ready() || !bar.Series) return;
  // The length is looked up before the interpreter lock is taken. A bar without a series has no
  // key and was dropped above.
  const std::int32_t maxLen = BarSeriesStore::DataMaxLenOf(engine, BarSeriesStore::KeyOf(*bar.Series));
  Gil gil;
  store_.Apply(bar, maxLen);
}

void PyScriptSupport::ReleasePyBarLists() {
  if (!api_.Ready()) return;
  Gil gil;
  store_.Clear();
}

void PyScriptSupport::StrategyLogOpen() {
  CStrategy& engine = api_.Engine();
  // The new log is built first; the assignment then closes a log that was open before.
  log_ = std::make_unique<StrategyLog>(ProgramFolder(), engine.Args().StrategyId, engine.Args().Name);
}

void PyScriptSupport::StrategyLogWrite(const char* gbkLine) {
  // Lines that come before StrategyLogOpen are dropped.
  if (log_) log_->Write(gbkLine);
}

}  // namespace korvane::strategyhost
