// Strategy files read in an embedded interpreter started as IndicatorHub
// starts the client's: UTF-8 mode, isolated, Debian's standard library and
// then QuantLink's module search path, c_base_api registered before start.
// The installation's folder has a Chinese name.
#include <Python.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuantLinkPythonPaths.h"
#include "engine/QuantEngine.h"
#include "platform/Codepage.h"

// The interpreter keeps what it allocated until the program ends.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its symbol name and drops the leaks whose stack has a frame
  // in the named library. Leaks with no such frame are still reported.
  return "leak:libpython3.11.so\n";
}

namespace {

// A UTF-8 text (narrow literals are GB18030 here).
inline const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using korvane::StrategyConfig;
using korvane::quantlink::CQuantEngine;
namespace fs = std::filesystem;

// An empty module is enough, since the strategies only need `import c_base_api` to succeed. The -1
// declares that it keeps no state per interpreter.
PyModuleDef g_baseApi = {PyModuleDef_HEAD_INIT, "c_base_api", "The Api module", -1, nullptr, nullptr, nullptr, nullptr,
                         nullptr};
PyObject* InitBaseApi() { return PyModule_Create(&g_baseApi); }

fs::path g_tmp, g_host;
CQuantEngine* g_engine = nullptr;
// Set on the last line of the environment's SetUp. An early return there fails nothing by itself,
// so the fixture asserts this flag before each test.
bool g_started = false;

fs::path StrategyFolder() { return g_host / "Zudev/Strategy"; }

// One interpreter and one engine serve all the tests of the program. SetUp gives up silently at
// the first failed step and leaves g_started false.
class Interpreter final : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quantlink-py-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    g_tmp = pattern;
    g_host = g_tmp / U8(u8"客户端");
    fs::create_directories(g_host / "log");
    fs::create_directories(StrategyFolder() / U8(u8"扩展函数"));
    fs::create_directories(StrategyFolder() / "lib/__pycache__");
    g_engine = new CQuantEngine();
    g_engine->SetHostFolder(g_host.string());
    // IndicatorHub asks with 5,120 characters, then with the length given.
    std::vector<wchar_t> buffer(5120);
    std::int32_t n = g_engine->GetQuantPath(buffer.data(), 5120);
    // A result of 5120 or more is taken as not fitting. With n = 6000 the buffer grows to 6001
    // characters and the second call is told so.
    if (n >= 5120) {
      buffer.resize(static_cast<std::size_t>(n) + 1);
      n = g_engine->GetQuantPath(buffer.data(), n + 1);
    }
    const std::wstring quantPath(buffer.data(), static_cast<std::size_t>(n));
    PyPreConfig pre;
    PyPreConfig_InitIsolatedConfig(&pre);
    // UTF-8 mode is fixed at pre-initialisation, so it is set here and not in PyConfig. The
    // isolated preset leaves it off.
    pre.utf8_mode = 1;
    if (PyStatus_Exception(Py_PreInitialize(&pre))) return;
    // The table of built-in modules can be extended only before the interpreter is initialised;
    // afterwards the import would not find c_base_api.
    if (PyImport_AppendInittab("c_base_api", InitBaseApi) != 0) return;
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;
    // No .pyc is written, so a rewritten strategy cannot be answered from bytecode that this
    // interpreter stored earlier.
    config.write_bytecode = 0;
    // Tells Python to take the list below as it stands instead of computing its own search path.
    config.module_search_paths_set = 1;
    bool ok = true;
    for (const wchar_t* p : kQuantLinkPythonPaths)
      ok = ok && !PyStatus_Exception(PyWideStringList_Append(&config.module_search_paths, p));
    std::size_t from = 0;
    // A piece is taken when a ';' ends it, and empty pieces are skipped: "a;;b;" gives a and b.
    // After one failed append, ok stops the others.
    for (std::size_t at; (at = quantPath.find(L';', from)) != std::wstring::npos; from = at + 1)
      if (at > from)
        ok = ok && !PyStatus_Exception(
                       PyWideStringList_Append(&config.module_search_paths, quantPath.substr(from, at - from).c_str()));
    if (!ok) {
      PyConfig_Clear(&config);
      return;
    }
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) return;
    // Initialisation leaves this thread holding the GIL. It is released here so that whichever
    // thread calls the engine can take it with PyGILState_Ensure.
    PyEval_SaveThread();
    g_started = true;
  }
  void TearDown() override {
    if (g_engine != nullptr) {
      // The engine finalises the interpreter, taking its lock first.
      g_engine->Shutdown();
      delete g_engine;
    }
    // The error_code overload keeps a failed clean-up from throwing. g_tmp is empty when no folder
    // was made, and then nothing is removed.
    std::error_code ec;
    if (!g_tmp.empty()) fs::remove_all(g_tmp, ec);
  }
};

// GoogleTest takes ownership of the environment. The variable exists so that registration runs
// during static initialisation, before the tests start.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Interpreter);

class QuantLinkStrategyFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g_started) << "the interpreter did not start"; }
  static std::string Write(const fs::path& file, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned. Binary mode keeps the bytes as given.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file.string();
  }
  static std::uint32_t Load(const std::string& path, StrategyConfig& config) {
    const std::wstring wide = platform::ToWide(path, platform::kCodePageUtf8);
    return g_engine->LoadStrategyFile(wide.c_str(), &config);
  }
  // The length is bounded by the field's size, so a field filled without a NUL is not read past
  // its end.
  static std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }
};

TEST_F(QuantLinkStrategyFiles, ParametersTheirTypesAndNotes) {
  const std::string path = Write(StrategyFolder() / "demo.py",
                                 "import c_base_api\n"
                                 "g_params['N'] = 20 # period\n"
                                 "g_params[3] = 1.5 # weight\n"
                                 + std::string(U8(u8"g_params['名'] = '铜' # 合约\n")) +
                                 "g_params['S'] = 'a b' # blank\n"
                                 "g_params['L'] = [1, 2] # list\n"
                                 "g_params[(1, 2)] = 3\n"
                                 "g_params['B'] = True # flag\n"
                                 "g_params['T'] = '" + std::string(30, 'x') + U8(u8"一二三四五六七'\n"));
  StrategyConfig c{};
  // Eight assignments give six records: the list value under 'L' and the tuple key (1, 2) are left
  // out without ending the load.
  ASSERT_EQ(Load(path, c), 6u);
  ASSERT_EQ(c.ParamCount, 6u);
  // The expectations fix the type codes: key type 2 is text and 0 an integer; value type 0 is an
  // integer, 1 a float and 3 a bool.
  EXPECT_EQ(c.Param[0].KeyType, 2);
  EXPECT_EQ(Text(c.Param[0].Key.Text, 51), "N");
  EXPECT_EQ(c.Param[0].ValueType, 0);
  EXPECT_EQ(c.Param[0].Value.Int, 20);
  EXPECT_EQ(Text(c.Param[0].KeyNote, 51), "period");
  EXPECT_EQ(c.Param[1].KeyType, 0);
  EXPECT_EQ(c.Param[1].Key.Int, 3);
  EXPECT_EQ(c.Param[1].ValueType, 1);
  // The float's eight bytes lie in the value field itself, so they are copied out as bytes rather
  // than read through a member.
  double weight;
  std::memcpy(&weight, &c.Param[1].Value, 8);
  EXPECT_EQ(weight, 1.5);
  EXPECT_EQ(Text(c.Param[1].KeyNote, 51), "weight");
  EXPECT_EQ(Text(c.Param[2].Key.Text, 51), U8(u8"名"));
  EXPECT_EQ(Text(c.Param[2].Value.Text, 51), U8(u8"铜"));
  EXPECT_EQ(Text(c.Param[2].KeyNote, 51), U8(u8"合约"));
  EXPECT_EQ(Text(c.Param[3].Value.Text, 51), "a b");
  // The source line has the note "blank", yet an empty note is expected for this value, which
  // contains a space.
  EXPECT_EQ(Text(c.Param[3].KeyNote, 51), "");
  // The list and the tuple key used no record.
  EXPECT_EQ(Text(c.Param[4].Key.Text, 51), "B");
  EXPECT_EQ(c.Param[4].ValueType, 3);
  EXPECT_EQ(c.Param[4].Value.Int, 1);
  // 30 bytes and 21 of characters: cut at the character, 48 bytes.
  EXPECT_EQ(Text(c.Param[5].Value.Text, 51), std::string(30, 'x') + U8(u8"一二三四五六"));
  // What follows the last record is zero.
  EXPECT_EQ(c.Param[6].KeyType, 0);
  EXPECT_EQ(c.Param[6].Key.Text[0], 0);
}

TEST_F(QuantLinkStrategyFiles, AtMostThirtyAndAppendedToTheCountGiven) {
  const std::string path =
      Write(StrategyFolder() / "many.py", "for i in range(35):\n    g_params['k%d' % i] = i\n");
  StrategyConfig c{};
  EXPECT_EQ(Load(path, c), 30u);
  EXPECT_EQ(Text(c.Param[29].Key.Text, 51), "k29");
  StrategyConfig two{};
  // With 28 records already counted there is room for two: k0 goes to index 28, k1 to index 29,
  // and the other 33 are dropped.
  two.ParamCount = 28;
  EXPECT_EQ(Load(path, two), 30u);
  EXPECT_EQ(Text(two.Param[28].Key.Text, 51), "k0");
}

TEST_F(QuantLinkStrategyFiles, FoldersNamesAndFailures) {
  // A strategy in a folder below Zudev/Strategy.
  const std::string ext = Write(StrategyFolder() / U8(u8"扩展函数") / "ma_ext.py", U8(u8"g_params['M'] = 5 # 均线\n"));
  StrategyConfig c{};
  EXPECT_EQ(Load(ext, c), 1u);
  EXPECT_EQ(Text(c.Param[0].KeyNote, 51), U8(u8"均线"));
  // Not a module, a missing module, a script that raises: the count given.
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {{"notes.txt", "g_params['N'] = 1\n"},
               {"beta.pyd", "not a module\n"},
               {"broken.py", "g_params['N'] = 1\nraise RuntimeError('boom')\n"},
               {"syntax.py", "g_params['N' = 1\n"}};
  for (const Case& k : cases) {
    StrategyConfig given{};
    // Starting from 2 shows that a failure neither resets nor raises the count. broken.py sets 'N'
    // before it raises, and even that parameter must not be counted.
    given.ParamCount = 2;
    const std::string path = Write(StrategyFolder() / k.file, k.text);
    EXPECT_EQ(Load(path, given), 2u) << k.file;
  }
  StrategyConfig none{};
  EXPECT_EQ(Load((StrategyFolder() / "absent.py").string(), none), 0u);
  // The interpreter is usable afterwards: no error was left pending.
  PyGILState_STATE gil = PyGILState_Ensure();
  // PyErr_Occurred reads the current thread's state, so the GIL has to be held around it.
  EXPECT_EQ(PyErr_Occurred(), nullptr);
  PyGILState_Release(gil);
}

TEST_F(QuantLinkStrategyFiles, AChangedFileIsReadAgain) {
  const fs::path file = StrategyFolder() / "changing.py";
  Write(file, "g_params['N'] = 1 # first\n");
  StrategyConfig c{};
  ASSERT_EQ(Load(file.string(), c), 1u);
  EXPECT_EQ(c.Param[0].Value.Int, 1);
  // The same path now has other values, another note and one more key. The second load must show
  // all of these, not the module kept from the first.
  Write(file, "g_params['N'] = 2 # second\ng_params['K'] = 3.0\n");
  StrategyConfig again{};
  ASSERT_EQ(Load(file.string(), again), 2u);
  EXPECT_EQ(again.Param[0].Value.Int, 2);
  EXPECT_EQ(Text(again.Param[0].KeyNote, 51), "second");
  EXPECT_EQ(Text(again.Param[1].Key.Text, 51), "K");
}

}  // namespace
