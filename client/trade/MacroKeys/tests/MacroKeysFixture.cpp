#include "MacroKeysFixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestForms.h"

namespace macrotest {

namespace fs = std::filesystem;

void Pump() { vorntest::RunUntilIdle(); }

korvane::TMacroRecord Macro(const std::string& key, const std::string& name, const std::string& tag, int kind) {
  korvane::TMacroRecord r{};
  std::strncpy(r.Key, key.c_str(), sizeof r.Key - 1);
  std::strncpy(r.ShownKey, key.c_str(), sizeof r.ShownKey - 1);
  std::strncpy(r.Name, name.c_str(), sizeof r.Name - 1);
  std::strncpy(r.Tag, tag.c_str(), sizeof r.Tag - 1);
  r.Kind = kind;
  return r;
}

std::string Line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? ",\"" : "\"") + fields[i] + "\"";
  return line + "\n";
}

void MacroKeysTest::SetUp() {
  vorntest::Prepare();
  folder_ = vorntest::InstallDir() + "/mk-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/config");
  fs::create_directories(folder_ + "/server/config");
  fs::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
  macrokeys::ResetForTest();
  macrokeys::SetHostFolder(folder_);
  mainForm_ = new VLForm(nullptr);
  mainForm_->SetPos(20, 20);
  mainForm_->SetSize(720, 600);
  shell_.mainForm = mainForm_;
}

void MacroKeysTest::Start(int language, bool withShell) {
  loader_.apis[L"ClientLink"] = link_.Api();
  if (withShell) loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
  macrokeys::OnPluginLoadDo(language);
  macrokeys::StartMacroKeys(&loader_);
  mainForm_->Show();
  Pump();
}

void MacroKeysTest::QuoteReady() {
  link_.PushState(korvane::kStateReady);
  macrokeys::JoinLoad();
  Pump();
}

void MacroKeysTest::TearDown() {
  Pump();
  macrokeys::StopMacroKeys();
  if (macrokeys::TSearchBox* box = Box()) {
    mainForm_->DelInline(box);
    delete box;
  }
  macrokeys::ResetForTest();
  mainForm_->Close();
  Pump();
  fs::remove_all(folder_);
}

void MacroKeysTest::Write(const std::string& relative, const std::string& bytes) const {
  std::ofstream(Path(relative), std::ios::binary) << bytes;
}

std::string MacroKeysTest::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool MacroKeysTest::Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

void MacroKeysTest::SetSearchRange(int range) {
  unsigned char block[92] = {};
  std::memcpy(block + 88, &range, sizeof range);
  link_.SetConfigBlock(0, block, sizeof block);
}

void MacroKeysTest::AddMarkets() {
  link_.AddExchange("LME", "LME");
  link_.AddExchange("SHFE", "SHFE");
  link_.AddExchange("SSE", "SSE");
  link_.AddCommodity("SHFE|F|CU", "铜");
  link_.AddContract("SHFE|F|CU|2309");
  link_.AddContract("SHFE|F|CU|2310");
  link_.SetVirtual("SHFE|Z|CU|MAIN", "SHFE|F|CU|2309");
  link_.AddCommodity("SHFE|Z|CU", "铜主连");
  link_.AddContract("SHFE|Z|CU|MAIN");
  link_.SetContractTexts("SHFE|Z|CU|MAIN", "沪铜主连", "CUMAIN");
  link_.AddCommodity("SHFE|O|CU", "铜期权");
  link_.AddContract("SHFE|O|CU|2309C70000");
  link_.AddCommodity("SSE|T|A", "A股");
  link_.AddContract("SSE|T|A|600000");
  link_.SetCodeName("SSE|T|A|600000", "浦发银行");
  link_.AddCommodity("SSE|O|510050", "50ETF期权");
  link_.AddContract("SSE|O|510050|10005678");
  link_.AddCommodity("LME|F|CA", "LME铜");
  link_.AddContract("LME|F|CA|3M");
}

const korvane::TMacroRecord* MacroKeysTest::Find(const std::string& key) {
  for (const korvane::TMacroRecord& r : Catalogue())
    if (key == r.Key) return &r;
  return nullptr;
}

}  // namespace macrotest
