// The fast order settings' cases: the hot-key page and the ratio and
// chase-price dialogs on the settings window's fixture, with the hot keys
// in the test installation's config/SettingsStore.pri and a fast order
// window in its slot that records what the page and the ratio dialog hand
// it.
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

#include "ChurningHotKey.h"
#include "FakeFuncPanels.h"
#include "HotKeyMenuPick.h"
#include "HotKeyTable.h"
#include "SettingsFixture.h"
#include "WindowSlots.h"
#include "platform/Profile.h"

namespace fastorder_test {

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
// Makes the file refuse writes (read-only, and immutable where even that
// would not stop us); false when neither is possible here.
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

// The settings window's fixture (language tables, skin, ClientLink's fake,
// MainShell's double and its main form), the main form shown, FuncPanels'
// fake answering the boxes and the recording fast order window in its slot.
class FastOrderFixture : public settings_test::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    std::filesystem::remove(FastSettings());
    autoorder::Services& s = autoorder::GetServices();
    s.funcPanels = funcs.Api();
    s.messageBox = funcs.Api()->GetMessageBox();
    main->SetSize(1000, 600);
    main->Show();
    autoorder::SetSlot(autoorder::Window::kFastOrder, &fast);
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    if (HasFailure() && main != nullptr) Shot(main, "failed");
    autoorder::ClearSlots();
    delete page;
    page = nullptr;
    SettingsFixture::TearDown();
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
  void Choose(int row, int index) { PickHotKey(*page, row, index); }
  std::vector<std::wstring> Boxes() const { return funcs.BoxTexts(); }
  std::vector<std::string> Blocks() const {
    std::vector<std::string> out;
    for (const auto& call : link.ConfigCalls())
      if (call.op == "block" && call.type == 1) out.push_back(call.bytes);
    return out;
  }
  void GiveBlock(const std::vector<unsigned char>& block) { link.SetConfigBlock(1, block.data(), block.size()); }

  fakes::FakeFuncPanels funcs;
  RecordingFastOrder fast;
  autoorder::ChurningHotKey* page = nullptr;
};

}  // namespace fastorder_test
