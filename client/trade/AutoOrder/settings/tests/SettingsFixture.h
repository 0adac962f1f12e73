// The settings window's cases (in AutoOrder's test program): the real
// window, frame and page over ClientLink's shared fake and a recording
// MainShell stand-in, with the installation's language files, fonts and
// icon font, drawn on a shown form
// (SDL's offscreen driver, or Xvfb in CI's x11 phase). The product settings
// file lives in the test's own installation folder.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModalSteps.h"
#include "AutoOrderTestStubs.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "Commands.h"
#include "ConfigBaseCtrl.h"
#include "ConfigModalWin.h"
#include "ControlsForm.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "GeneralConfigCtrl.h"
#include "Globals.h"
#include "LangTable.h"
#include "Log.h"
#include "Palette.h"
#include "SettingsPanels.h"
#include "SettingsStore.h"
#include "TableLangPack.h"
#include "TestForms.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"

namespace settings_test {

// MainShell as the window and page use it: options, frame-event sinks, the
// main form, the options' save.
class SettingsShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return skin; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override { removed.push_back(sink); }
  int GetOption(int key) override { return options.count(key) ? options[key] : 0; }
  void SetOption(int key, int value) override {
    options[key] = value;
    setOptions.push_back({key, value});
  }
  void SaveOptions(void*) override { ++saves; }

  VLForm* mainForm = nullptr;
  int skin = 0;
  std::vector<korvane::IFrameEvent*> sinks, removed;
  std::map<int, int> options;
  std::vector<std::pair<int, int>> setOptions;
  int saves = 0;
};

using Stepper = autoorder_controls_test::ModalSteps;

inline std::string ProductFile() { return vorntest::InstallDir() + "/config/korvane.Default.pri"; }

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped ClientLink (its plug-in loaded from the installation), null
// when it cannot be loaded.
inline korvane::IClientLink* LoadShippedClientLink() {
  void* so = dlopen((std::string(KORVANE_DIST) + "/plugins/ClientLink/ClientLink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (so == nullptr) return nullptr;
  using Create = void* (*)(const wchar_t*);
  auto create = reinterpret_cast<Create>(dlsym(so, "CreatePluginApi"));
  return create != nullptr ? static_cast<korvane::IClientLink*>(create(L"9.5.0.1")) : nullptr;
}

// A ClientLink in front of another one that records every block sent on
// its way there.
class RecordingLink final : public korvane::stubs::IClientLinkStub {
 public:
  explicit RecordingLink(korvane::IClientLink* real) : real_(real) {}
  int GetConfigBlock(std::uint8_t type, void* out) override { return real_->GetConfigBlock(type, out); }
  int SetConfigBlock(std::uint8_t type, const void* block) override {
    sent.push_back(type);
    return real_->SetConfigBlock(type, block);
  }
  int IsAllExchange() override { return real_->IsAllExchange(); }
  int GetPackageInfo(void* out584) override { return real_->GetPackageInfo(out584); }
  int RegisterSpi(int category, void* spi) override { return real_->RegisterSpi(category, spi); }
  int UnregisterSpi(int category, void* spi) override { return real_->UnregisterSpi(category, spi); }
  std::vector<int> sent;

 private:
  korvane::IClientLink* real_;
};

// Files of a case's own below the test installation.
inline std::string Scratch(const std::string& name) { return vorntest::InstallDir() + "/scratch/" + name; }
inline std::wstring ScratchW(const std::wstring& name) {
  return autoorder::Utf8ToWString(Scratch("")) + name;
}

// FuncPanels' shared fake as the plug-in's frames, message box and file
// chooser; sounds recorded instead of played; no sound settings file; the
// installation's shared-sounds folder (returned) made.
inline std::string UseFuncPanels(fakes::FakeFuncPanels& funcs, std::vector<std::wstring>& played) {
  autoorder::GetServices().funcPanels = funcs.Api();
  autoorder::GetServices().messageBox = funcs.Api()->GetMessageBox();
  autoorder::GetServices().openFile = funcs.Api()->GetOpenFile();
  autoorder::SetSettingsSoundPlayer([&played](const std::wstring& path) { played.push_back(path); });
  std::filesystem::remove(autoorder::SoundSettingsFile());
  const std::string sounds = vorntest::InstallDir() + "/server/config/SharedServices";
  std::filesystem::create_directories(sounds);
  return sounds;
}

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vorntest::Prepare();
    autoorder::AutoOrderLog().SetFolder(vorntest::InstallDir());
    std::filesystem::create_directories(vorntest::InstallDir() + "/config");
    std::filesystem::create_directories(vorntest::InstallDir() + "/log");
    std::filesystem::remove(ProductFile());
    if (autoorder::ThemeTextFormats::Get(12) == nullptr)
      autoorder::ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    UseLanguage(2052);
    UseSkin(0);
    autoorder::ResetGlobals();
    autoorder::GetServices().mainShell = &shell;
    autoorder::GetServices().clientLink = link.Api();
    main = new VLForm(nullptr);
    main->SetPos(0, 0);
    main->SetSize(1000, 800);
    shell.mainForm = main;
  }
  void TearDown() override {
    if (win != nullptr && HasFailure()) Shot(win, "failed");
    CloseWindow();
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
    autoorder::TheSettingsStore().Init();
  }
  static void UseSkin(int skin) {
    autoorder_controls_test::UseSkin(skin);
    autoorder::BuildPalette();
  }

  // A shown (not modal) window on the main form, 700 x 510 at (100, 50).
  autoorder::ConfigModalWin* OpenWindow(int group = 0) {
    gone = false;
    win = new autoorder::ConfigModalWin(main, group);
    win->SetGoneFlag(&gone);
    win->SetSize(700, 510);
    win->SetPos(100, 50);
    win->Show();
    vorntest::RunUntilIdle();
    return win;
  }
  // Closes it as its close box does; the toolkit deletes it (the page saves).
  void CloseWindow() {
    if (win == nullptr) return;
    if (!gone) win->Close();
    vorntest::RunUntilIdle();
    EXPECT_TRUE(gone);
    win = nullptr;
  }
  autoorder::ConfigBaseCtrl* Frame() { return win->Frame(); }
  autoorder::GeneralConfigCtrl* Page() { return win->Frame()->Page(); }
  float PageY() {
    float x = 0, y = 0;
    Page()->GetPos(x, y);
    return y;
  }
  std::pair<int64_t, int64_t> Lit() { return {Frame()->HighlightGroup(), Frame()->HighlightIndex()}; }

  // Blocks as ClientLink keeps them; the plug-in's copy of block 3.
  void GiveQuoteBlock(const std::vector<uint8_t>& block) { link.SetConfigBlock(5, block.data(), block.size()); }
  void GiveTradeBlock(const std::vector<uint8_t>& block) { link.SetConfigBlock(0, block.data(), block.size()); }
  static void GiveTips(const std::vector<uint8_t>& tips) { autoorder::StoreConfigBlock(3, tips.data()); }
  // The blocks the page sent, by type, in order.
  std::vector<std::string> Sent(int type) {
    std::vector<std::string> out;
    for (const auto& call : link.ConfigCalls())
      if (call.op == "block" && call.type == type) out.push_back(call.bytes);
    return out;
  }

  static void Press(VLForm* f, int x, int y) {
    vorntest::MouseMove(f, x, y);
    vorntest::RunUntilIdle();
    vorntest::MouseDown(f, x, y);
    vorntest::RunUntilIdle();
  }
  static void MoveTo(VLForm* f, int x, int y) {
    vorntest::MouseMove(f, x, y);
    vorntest::RunUntilIdle();
  }
  static void Release(VLForm* f, int x, int y) {
    vorntest::MouseUp(f, x, y);
    vorntest::RunUntilIdle();
  }
  static uint32_t Px(VLForm* f, int x, int y) {
    f->Redraw();
    return vorntest::Pixel(f, x, y);
  }
  // shots/autoorder-settings-<case>-<tag>.png beside the test program.
  static void Shot(VLForm* form, const std::string& tag) {
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    form->Redraw();
    vorntest::BackBuffer(form)->SavePng(dir + "/autoorder-settings-" + name + "-" + tag + ".png");
  }

  SettingsShell shell;
  fakes::FakeClientLink link;
  std::unique_ptr<runtime::LangTable> table;
  std::unique_ptr<autoorder_test::TableLangPack> lang;
  VLForm* main = nullptr;
  autoorder::ConfigModalWin* win = nullptr;
  bool gone = false;
};

}  // namespace settings_test
