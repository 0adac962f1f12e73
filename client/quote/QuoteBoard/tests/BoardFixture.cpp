/*
 * Gives each test its own installation folder and starts the board against doubles. SetUp makes
 * the folder and resets shared state, Start registers the chosen doubles before running the
 * start-up, and TearDown undoes both. Texts or files that the start-up should see have to be set
 * between SetUp and Start.
 */
#include "BoardFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "BoardContext.h"
#include "MsgRelay.h"
#include "PlateManager.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "TestForms.h"

namespace boardtest {

namespace fs = std::filesystem;

void Pump() { vorntest::RunUntilIdle(); }

void BoardTest::SetUp() {
  vorntest::Prepare();
  // The process id and test name keep test processes running side by side apart; a leftover folder
  // of the same name is removed first.
  folder_ = vorntest::InstallDir() + "/qb-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/config/QuoteFrames");
  fs::create_directories(folder_ + "/log");
  quoteboard::SetProgramFolder(folder_);
  quoteboard::PlateManager::ResetForTest();
  quoteboard::ResetQuoteSettingsForTest();
  lang_.texts[478] = L"Self %c";
}

void BoardTest::Start(bool withClientLink, bool withShell, bool withPanels) {
  loader_.apis[L"LangPack"] = static_cast<ILangPack*>(&lang_);
  if (withClientLink) loader_.apis[L"ClientLink"] = link_.Api();
  if (withShell) loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
  if (withPanels) loader_.apis[L"FuncPanels"] = panels_.Api();
  quoteboard::StartBoard(&loader_);
  started_ = true;
}

void BoardTest::TearDown() {
  if (started_) quoteboard::StopBoard();
  // Work still queued runs here, before the context is cleared and the folder removed.
  Pump();
  quoteboard::Context() = quoteboard::BoardContext{};
  fs::remove_all(folder_);
}

std::string BoardTest::ConfigFile(const std::string& name) const {
  return folder_ + "/config/QuoteFrames/QuoteFrames." + name;
}

void BoardTest::WriteFile(const std::string& path, const std::string& bytes) const {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string BoardTest::ReadFile(const std::string& path) const {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace boardtest
