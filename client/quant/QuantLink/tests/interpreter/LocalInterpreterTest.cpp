// The plug-in as the client holds it: QuantLink.so opened with local
// symbols by a program that does not link the interpreter's library (the
// client's loader opens every plug-in so), the interpreter started through
// the library the plug-in brought in, as IndicatorHub starts it there.
// Extension modules built without that library (Debian's numpy, the
// installation's zq_ modules) then import only if its symbols are global.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Types and constants only: every function is looked up in the plug-in's
// libraries, never linked.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "QuantLinkPythonPaths.h"
#include "korvane/QuantLinkApi.h"

// The interpreter keeps what it allocated until the program ends.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpython3.11.so\nleak:_multiarray_umath\nleak:libcrypto.so\n";
}

namespace {

namespace fs = std::filesystem;

class LocalInterpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quantlink-local-py-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "log");
    fs::create_directories(root_ / "Zudev/Strategy/samples");
    // The installation's compiled modules, and the shipped sample that
    // imports numpy and zq_statistics.
    fs::create_directory_symlink(QUANTLINK_PYTHON_MODULES, root_ / "Zudev/Dlls");
    fs::copy_file(QUANTLINK_SAMPLE, root_ / "Zudev/Strategy/samples/ma_cross.py");
    handle_ = ::dlopen(QUANTLINK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    // Not there yet: the plug-in's libraries are the only ones that have it.
    ASSERT_EQ(::dlsym(RTLD_DEFAULT, "Py_IsInitialized"), nullptr) << "this program links the interpreter";
    auto setFolder = reinterpret_cast<void (*)(const char*)>(::dlsym(handle_, "QuantLinkTestSetHostFolder"));
    auto create = reinterpret_cast<void* (*)(const wchar_t*)>(::dlsym(handle_, "CreatePluginApi"));
    ASSERT_TRUE(setFolder && create);
    setFolder(root_.c_str());
    api_ = static_cast<korvane::IQuantApi*>(create(L"9.5.0.1"));
    ASSERT_NE(api_, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartInterpreter());
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  template <class F>
  F* Function(const char* name) {
    return reinterpret_cast<F*>(::dlsym(handle_, name));
  }

  // Isolated, UTF-8, Debian's standard library and then QuantLink's
  // folders (asked as IndicatorHub asks), the lock released at the end.
  void StartInterpreter() {
    auto preInit = Function<decltype(Py_PreInitialize)>("Py_PreInitialize");
    auto preConfig = Function<decltype(PyPreConfig_InitIsolatedConfig)>("PyPreConfig_InitIsolatedConfig");
    auto initConfig = Function<decltype(PyConfig_InitIsolatedConfig)>("PyConfig_InitIsolatedConfig");
    auto append = Function<decltype(PyWideStringList_Append)>("PyWideStringList_Append");
    auto start = Function<decltype(Py_InitializeFromConfig)>("Py_InitializeFromConfig");
    auto clear = Function<decltype(PyConfig_Clear)>("PyConfig_Clear");
    auto failed = Function<decltype(PyStatus_Exception)>("PyStatus_Exception");
    auto release = Function<decltype(PyEval_SaveThread)>("PyEval_SaveThread");
    ASSERT_TRUE(preInit && preConfig && initConfig && append && start && clear && failed && release);
    PyPreConfig pre;
    preConfig(&pre);
    pre.utf8_mode = 1;
    ASSERT_FALSE(failed(preInit(&pre)));
    std::vector<wchar_t> buffer(5120);
    const std::int32_t n = api_->GetQuantPath(buffer.data(), 5120);
    ASSERT_LT(n, 5120);
    const std::wstring quantPath(buffer.data(), static_cast<std::size_t>(n));
    PyConfig config;
    initConfig(&config);
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    config.site_import = 0;
    config.module_search_paths_set = 1;
    bool ok = true;
    for (const wchar_t* p : kQuantLinkPythonPaths) ok = ok && !failed(append(&config.module_search_paths, p));
    std::size_t from = 0;
    for (std::size_t at; (at = quantPath.find(L';', from)) != std::wstring::npos; from = at + 1)
      if (at > from) ok = ok && !failed(append(&config.module_search_paths, quantPath.substr(from, at - from).c_str()));
    ok = ok && !failed(start(&config));
    clear(&config);
    ASSERT_TRUE(ok);
    release();
  }

  fs::path root_;
  void* handle_ = nullptr;
  korvane::IQuantApi* api_ = nullptr;
};

TEST_F(LocalInterpreter, TheShippedSampleThatImportsCompiledModulesGivesItsThreeParameters) {
  const std::wstring path = (root_ / "Zudev/Strategy/samples/ma_cross.py").wstring();
  auto config = std::make_unique<korvane::StrategyConfig>();
  std::memset(config.get(), 0, sizeof *config);
  ASSERT_EQ(api_->LoadStrategyFile(path.c_str(), config.get()), 3u);
  ASSERT_EQ(config->ParamCount, 3u);
  const struct {
    const char* key;
    int value;
  } expected[] = {{"fast", 5}, {"slow", 20}, {"qty", 1}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(config->Param[i].Key.Text, expected[i].key) << i;
    EXPECT_EQ(config->Param[i].ValueType, 0) << i;
    EXPECT_EQ(config->Param[i].Value.Int, expected[i].value) << i;
  }
  EXPECT_STREQ(config->Param[0].KeyNote, reinterpret_cast<const char*>(u8"快线周期"));
}

}  // namespace
