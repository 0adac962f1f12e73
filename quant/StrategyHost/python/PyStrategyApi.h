// The Python host of StrategyHost: the embedded interpreter (Debian's,
// started isolated with the strategy's module path), the strategy module
// and its entry points, the parameters into g_params, the report of a
// Python error, and the script support (bar series store and strategy log)
// that the engine calls beside it. One of each per process.
#pragma once
#include <Python.h>

#include <atomic>
#include <memory>
#include <string>

#include "BarSeriesStore.h"
#include "ScriptApi.h"
#include "StrategyLog.h"

namespace korvane::strategyhost {

class CStrategy;

class PyStrategyApi : public IStrategyApi {
 public:
  enum Entry { kInitialize = 0, kHandleData = 1, kHisOver = 2, kExit = 3 };

  // engine: null for the process's engine (Engine()).
  explicit PyStrategyApi(CStrategy* engine = nullptr) : engine_(engine) {}

  void Init(const std::wstring& modulePath) override;
  void Run() override;
  bool OnEvent(const TriggerRecord& trigger) override;
  void OnHisOver(const TriggerRecord& trigger) override;
  void OnExit(const TriggerRecord& trigger) override;
  int RaiseError(const std::u16string& text) override;

  // With the lock held: the entry called with the context; false when it is
  // absent or a Python error came of it (reported).
  bool CallEntry(int index, const TriggerRecord& trigger, PyObject* data);
  // With the lock held: a pending exception written to the log and the
  // strategy stopped once; true when there was one.
  bool ReportPythonError();

  // The interpreter runs and the start-up succeeded: entries may be called.
  bool Ready() const { return ready_.load(); }
  const std::wstring& Extension() const { return extension_; }
  CStrategy& Engine();

  // The folder whose Strategy/扩展函数, Dlls and Lib the module path names
  // (before Init; by default the running program's).
  void SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }
  // The start-up steps; their code (0, or -1 ... -10).
  int StartUp(const std::wstring& modulePath);

 private:
  PyObject* BuildTriggerData(const TriggerRecord& trigger);
  void CallCallback(int index, const wchar_t* name, const TriggerRecord& trigger);

  CStrategy* engine_;
  std::atomic<PyObject*> entries_[4] = {};
  PyObject* context_ = nullptr;
  PyObject* module_ = nullptr;
  std::wstring extension_;
  std::string programFolder_;
  bool interpreterStarted_ = false;
  std::atomic<bool> ready_{false};
};

// What the engine needs of the interpreter side besides the callbacks: the
// bar series store, filled under the interpreter lock, and the log file.
class PyScriptSupport : public IScriptSupport {
 public:
  explicit PyScriptSupport(PyStrategyApi& api);
  void UpdatePyBarLists(CStrategy& engine, const BarEntry& bar) override;
  void ReleasePyBarLists() override;
  void StrategyLogOpen() override;
  void StrategyLogWrite(const char* gbkLine) override;
  BarSeriesStore& Store() { return store_; }

 private:
  PyStrategyApi& api_;
  BarSeriesStore store_;
  std::unique_ptr<StrategyLog> log_;
};

// The folder of the running program.
std::string ProgramFolder();

}  // namespace korvane::strategyhost
