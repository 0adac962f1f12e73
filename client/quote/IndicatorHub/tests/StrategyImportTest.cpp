// Strategy files read in the hub's interpreter, as QuantLink reads their
// parameters: the installation's Zudev folders on the module path (from the
// real QuantLink's folder list), c_base_api built in and empty, and the
// shipped sample strategy importing with its parameters.
#include <filesystem>
#include <memory>

#include "HubFixture.h"
#include "engine/QuantEngine.h"
#include "platform/Codepage.h"

namespace indhubtest {
namespace {

using StrategyImport = IndicatorHubTest;
namespace fs = std::filesystem;

TEST_F(StrategyImport, TheSampleStrategyImportsWithItsParameters) {
  for (const char* folder : {"Zudev/Dlls", "Zudev/Lib", "Zudev/Strategy"}) {
    fs::create_directories(root_ / folder);
    fs::copy(fs::path(KORVANE_DIST) / folder, root_ / folder, fs::copy_options::recursive);
  }
  // Kept to the end of the process: its teardown would end the interpreter.
  auto* engine = new korvane::quantlink::CQuantEngine();
  engine->SetHostFolder(root_.string());
  loader_.apis[L"QuantLink"] = static_cast<korvane::IQuantApi*>(engine);
  ASSERT_NE(Start(), nullptr);
  // QuantLink's folders end the path: its strategy folders, each below them.
  const std::string strategies = (root_ / "Zudev/Strategy").string();
  EXPECT_EQ(Eval("__import__('sys').path[-1].startswith(" + Eval("'" + strategies + "'") + ")"), "True");
  EXPECT_EQ(Eval("'" + strategies + "/samples' in __import__('sys').path"), "True");
  EXPECT_EQ(Eval("[n for n in dir(__import__('c_base_api')) if not n.startswith('_')]"), "[]");
  // zq_base_api looks c_base_api's names up when called, never at import.
  EXPECT_EQ(Eval("__import__('zq_base_api').__name__"), "'zq_base_api'");
  EXPECT_EQ(Eval("(setattr(__import__('builtins'), 'g_params', {}), __import__('ma_cross'),"
                 " __import__('builtins').g_params)[2]"),
            "{'fast': 5, 'slow': 20, 'qty': 1}");
  auto config = std::make_unique<korvane::StrategyConfig>();
  const std::wstring file = platform::ToWide((root_ / "Zudev/Strategy/samples/ma_cross.py").string(),
                                             platform::kCodePageUtf8);
  EXPECT_EQ(engine->LoadStrategyFile(file.c_str(), config.get()), 3u);
  EXPECT_EQ(config->ParamCount, 3u);
  // The hub's own scripts still compute beside the strategy modules.
  const auto bars = Bars(30);
  Place(L"MA", bars);
  EXPECT_EQ(hub_->Calculate(), 1);
}

}  // namespace
}  // namespace indhubtest
