// The fast order settings' cases: the hot-key page, the ratio and
// chase-price dialogs over ClientLink's shared fake, FuncPanels' fake
// answering the message boxes, a MainShell double with the main form,
// LangPack's real tables over the installation's texts and the hot keys in
// the test installation's config/SettingsStore.pri. A fast order window
// that records what the page and the ratio dialog hand it stands in its
// slot.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AutoOrderTestStubs.h"
#include "ChurningHotKey.h"
#include "Commands.h"
#include "ControlsForm.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "Globals.h"
#include "HotKeyTable.h"
#include "LangTable.h"
#include "Log.h"
#include "Palette.h"
#include "TableLangPack.h"
#include "TestForms.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "WindowSlots.h"
#include "platform/Profile.h"

namespace fastorder_test {

class FastShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return 0; }
  int GetOption(int) override { return 0; }
  VLForm* mainForm = nullptr;
};

struct HotKeyChange {
  int action, oldCode, newCode;
  bool flag;
  bool operator==(const HotKeyChange& o) const {
    return action == o.action && oldCode == o.oldCode && newCode == o.newCode && flag == o.flag;
  }
};

// The fast order window as the page and the ratio dialog see it.
class RecordingFastOrder final : public autoorder::FastOrderRole, public autoorder::IGridDataUpdate {
 public:
  VLForm* Form() override { return nullptr; }
  void ApplyTheme() override {}
  void SetUser(const korvane::TAutoOrderUser&) override {}
  void ShowWin() override {}
  void StorePosition() override {}
  IGridDataUpdate* HotKeyListener() override { return this; }
  bool IsRatioKey(int code) override { return ratioKeys.count(code) != 0; }
  void ReplaceRatioKeys(const std::map<int, double>& ratios, double step) override {
    replaced.push_back(ratios);
    steps.push_back(step);
  }
  void OnHotKeyChanged(int action, int oldCode, int newCode, bool flag) override {
    changes.push_back({action, oldCode, newCode, flag});
  }
  std::set<int> ratioKeys;
  std::vector<std::map<int, double>> replaced;
  std::vector<double> steps;
  std::vector<HotKeyChange> changes;
};

inline std::string FastSettings() { return autoorder::SettingsFile(); }

inline std::string FastReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes the file refuse writes (read-only, and immutable where even that
// would not stop us); false when neither is possible here.
inline bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}
inline bool MakeUnwritable(const std::string& path, bool on) {
  namespace fs = std::filesystem;
  if (!on) {
    SetImmutable(path, false);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    return true;
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (access(path.c_str(), W_OK) != 0) return true;
  return SetImmutable(path, true) && access(path.c_str(), W_OK) != 0;
}

class FastOrderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    autoorder::AutoOrderLog().SetFolder(vorntest::InstallDir());
    std::filesystem::create_directories(vorntest::InstallDir() + "/config");
    std::filesystem::create_directories(vorntest::InstallDir() + "/log");
    std::filesystem::remove(FastSettings());
    if (autoorder::ThemeTextFormats::Get(12) == nullptr)
      autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    UseLanguage(2052);
    autoorder_controls_test::UseSkin(0);
    autoorder::BuildPalette();
    autoorder::ResetGlobals();
    autoorder::Services& s = autoorder::GetServices();
    s.mainShell = &shell;
    s.clientLink = link.Api();
    s.funcPanels = funcs.Api();
    s.messageBox = funcs.Api()->GetMessageBox();
    main = new VLForm(nullptr);
    main->SetPos(0, 0);
    main->SetSize(1000, 600);
    main->Show();
    shell.mainForm = main;
    autoorder::SetSlot(autoorder::Window::kFastOrder, &fast);
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    if (HasFailure() && main != nullptr) Shot(main, "failed");
    autoorder::ClearSlots();
    if (page != nullptr) {
      delete page;
      page = nullptr;
    }
    autoorder::GetServices() = {};
    autoorder::SetLangPack(nullptr);
    delete main;
    main = nullptr;
    vorntest::RunUntilIdle();
  }

  void UseLanguage(int language) {
    table = std::make_unique<runtime::LangTable>();
    table->SetLanguage(language);
    table->Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<autoorder_test::TableLangPack>(*table);
    autoorder::SetLangPack(lang.get());
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }

  // The settings file's FastOrder lines as given.
  static void WriteSettings(const std::string& lines) {
    std::ofstream out(FastSettings(), std::ios::binary | std::ios::trunc);
    out << "[FastOrder]\r\n" << lines;
  }
  static int Stored(const std::string& key) {
    return platform::ProfileGetInt(FastSettings(), autoorder::kFastOrderSection, key, -1);
  }
  static std::string StoredText(const std::string& key) {
    return platform::ProfileGetString(FastSettings(), autoorder::kFastOrderSection, key, "<none>");
  }

  // The page as ClickTrader hosts it: a child of the shown main form at
  // (20, 40), 900 x 400.
  autoorder::ChurningHotKey* MakePage() {
    page = new autoorder::ChurningHotKey(&fast);
    page->SetPos(20, 40);
    page->SetSize(900, 400);
    main->AddInline(page);
    vorntest::RunUntilIdle();
    return page;
  }
  std::wstring Cell(int row, int column) {
    wchar_t text[102] = {};
    page->Ui().grid->GetCellText(row, column, text, 102);
    return text;
  }
  // Row's key chosen from the menu as the trader does: the cell clicked,
  // then the item of that key-list entry.
  void Choose(int row, int index) {
    page->OnGridClick(page->Ui().grid, false, row, 1, 1);
    ASSERT_NE(page->KeyMenu(), nullptr);
    autoorder::CFMenuItem item;
    item.id = index;
    const std::wstring label = autoorder::KeyLabel(index);
    std::wcsncpy(item.text, label.c_str(), autoorder::CFMenuItem::kTextUnits - 1);
    page->OnMenuSelect(&item);
    page->KeyMenu()->Close();
    page->OnMenuClose();
    vorntest::RunUntilIdle();
  }
  std::vector<std::wstring> Boxes() const { return funcs.BoxTexts(); }
  std::vector<std::string> Blocks() const {
    std::vector<std::string> out;
    for (const auto& call : link.ConfigCalls())
      if (call.op == "block" && call.type == 1) out.push_back(call.bytes);
    return out;
  }
  void GiveBlock(const std::vector<unsigned char>& block) { link.SetConfigBlock(1, block.data(), block.size()); }

  static void Shot(VLForm* form, const std::string& tag) {
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    form->Redraw();
    vorntest::BackBuffer(form)->SavePng(dir + "/autoorder-fastorder-" + name + "-" + tag + ".png");
  }

  FastShell shell;
  fakes::FakeClientLink link;
  fakes::FakeFuncPanels funcs;
  RecordingFastOrder fast;
  std::unique_ptr<runtime::LangTable> table;
  std::unique_ptr<autoorder_test::TableLangPack> lang;
  VLForm* main = nullptr;
  autoorder::ChurningHotKey* page = nullptr;
};

}  // namespace fastorder_test
