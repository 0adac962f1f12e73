// The spread options' window cases: the real pop-up on a shown main form
// of a shell double, over ClientLink's shared fake (block 4 scripted, its
// sends kept with their bytes), LangPack's real tables over the
// installation's texts (single numbers overridden where a case needs a
// wording of its own), and SettingsStore.pri in a temporary installation
// folder of the case's own.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "AutoOrder.h"
#include "CodeEditFixture.h"
#include "Palette.h"
#include "PriorityTypeCtrl.h"
#include "WindowSlots.h"
#include "korvane/SettingsStoreApi.h"
#include "platform/Profile.h"

namespace autoorder_spread_options_test {

// The real texts, with the numbers a case sets replaced.
class OverridingLangPack final : public ILangPack {
 public:
  explicit OverridingLangPack(ILangPack* base) : base_(base) {}
  std::map<int, std::wstring> texts;
  bool SetModule(const wchar_t* section) override { return base_->SetModule(section); }
  int GetLangId() override { return base_->GetLangId(); }
  int GetLangType() override { return base_->GetLangType(); }
  const wchar_t* GetLangName() override { return base_->GetLangName(); }
  const wchar_t* GetString(int id, int type) override {
    auto found = texts.find(id);
    return found != texts.end() ? found->second.c_str() : base_->GetString(id, type);
  }
  int LangIdToType(int id) override { return base_->LangIdToType(id); }
  int LangTypeToId(int type) override { return base_->LangTypeToId(type); }

 private:
  ILangPack* base_;
};

// A frame panel in the arbitrage or option slot, counting what the pop-up
// asks of it.
class CountingPanel final : public autoorder::PanelRole {
 public:
  int fills = 0, reloads = 0;
  VLCtrl* Ctrl() override { return nullptr; }
  VLCtrlZone* Zone() override { return nullptr; }
  void ApplyTheme() override {}
  void FillUserList() override { ++fills; }
  void ReloadOptions() override { ++reloads; }
};

class SpreadOptionsFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1000, 700);
    autoorder::BuildPalette();
    overriding = std::make_unique<OverridingLangPack>(lang.get());
    autoorder::SetLangPack(overriding.get());
    folder = std::filesystem::temp_directory_path() /
             ("ao-spreadopts-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    std::memset(&block, 0, sizeof block);
    block.iSpreadTrigLimitDifTick = 3;
    block.iCancelCountLimit = 20;
    block.iQuoteSpreadQtyConce = 2;
    block.uiOpenAssistSpaceSec = 0x01020304;
    block.iDrawLineOverPoint = -6;
  }
  void TearDown() override {
    if (popup != nullptr) {
      if (HasFailure()) Shot(popup, "popup");
      delete popup;
      popup = nullptr;
    }
    vorntest::RunUntilIdle();
    autoorder::ClearSlots();
    autoorder::SetLangPack(nullptr);
    CodeEditForm::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::string Settings() const { return (folder / "config" / "SettingsStore.pri").string(); }
  std::string FileText() const {
    std::ifstream in(Settings(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Another module's section, kept byte for byte by the pop-up's writes.
  void WriteOtherSection() {
    std::ofstream(Settings(), std::ios::binary) << "[TradeSet]\r\nbSaveClickTraderPos=1\r\n; a note\r\n"
                                                   "uiSwapPriceType = 3\r\n\r\n";
  }
  std::string Key(const char* key) const { return platform::ProfileGetString(Settings(), "Spread", key, "<none>"); }
  void GiveBlock() { link.SetConfigBlock(4, &block, sizeof block); }

  // The pop-up as the plug-in makes it, in its slot; loaded as block 4's
  // message does unless told otherwise.
  autoorder::PriorityTypeCtrl* Make(bool load = true) {
    popup = new autoorder::PriorityTypeCtrl(form, folder.string());
    popup->SetSize(autoorder::kSpreadOptionsWidth, autoorder::kSpreadOptionsHeight);
    autoorder::SetSlot(autoorder::Window::kPriorityType, popup);
    if (load) {
      popup->Post(autoorder::kMsgAdvancedConfig);
      vorntest::RunUntilIdle();
    }
    return popup;
  }
  const autoorder::PriorityTypeCtrl::Controls& Ui() const { return popup->Ui(); }
  autoorder::CFEditCtrl* Edit(autoorder::PriorityTypeCtrl::Edit e) const { return Ui().edits[e]; }
  static std::wstring Text(const VCEdit* e) { return autoorder::PriorityTypeCtrl::TextOf(e); }
  int BlockSends() const {
    int n = 0;
    for (const auto& call : link.ConfigCalls()) n += call.op == "block" ? 1 : 0;
    return n;
  }

  std::unique_ptr<OverridingLangPack> overriding;
  std::filesystem::path folder;
  korvane::TAdvancedCfg block;
  autoorder::PriorityTypeCtrl* popup = nullptr;
};

}  // namespace autoorder_spread_options_test
