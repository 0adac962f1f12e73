// The fast order window's cases: the real window on a 1000 x 800 main form
// at (0, 0) of a shell double whose command bus is MainShell stand-in's own
// and which keeps the hot keys registered with it, over ClientLink's shared
// fake (accounts, contracts and their texts, the reference replies pushed
// from its own thread) and LangPack's real tables over the installation's
// texts.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "AutoOrder.h"
#include "CodeEditFixture.h"
#include "Commands.h"
#include "CommandBus.h"
#include "FakeTradeViews.h"
#include "FastOrder.h"
#include "Globals.h"
#include "HotKeyTable.h"
#include "Log.h"
#include "Palette.h"
#include "WindowSlots.h"
#include "platform/Profile.h"

namespace fastwin_test {

using HotKeyReg = std::tuple<int, int, int, int, korvane::HotKeyCallback>;

class FastShell final : public korvane::stubs::IMainShellApiStub {
 public:
  mainshell::CommandBus bus;
  VLForm* mainForm = nullptr;
  // Registrations as MainShell keeps them: one per modifiers, key and callback.
  std::set<HotKeyReg> hotKeys;
  std::vector<std::string> heard;  // by the login desk's stand-in

  FastShell() { bus.SetReceiver(&desk_, 0, &FastShell::Hear); }
  FastShell(const FastShell&) = delete;
  FastShell& operator=(const FastShell&) = delete;
  VLForm* GetMainForm() override { return mainForm; }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.SendFrom(window, sender, command, text);
  }
  bool RegisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback cb) override {
    hotKeys.insert({f1, f2, f3, vkey, cb});
    return true;
  }
  bool UnregisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback cb) override {
    return hotKeys.erase({f1, f2, f3, vkey, cb}) != 0;
  }
  // A quote-board or position message as their senders broadcast it.
  void Broadcast(const char* sender, const char* command, const std::string& text) {
    bus.Send(0, nullptr, sender, command, text.c_str());
  }
  std::set<int> Codes(korvane::HotKeyCallback cb) const {
    std::set<int> out;
    for (const auto& r : hotKeys)
      if (std::get<4>(r) == cb) out.insert(std::get<3>(r));
    return out;
  }

 private:
  static void Hear(void*, void* receiver, const char* sender, const char* command, const char* text) {
    static_cast<Desk*>(receiver)->shell->heard.push_back(std::string(sender) + "|" + command + "|" + text);
  }
  struct Desk {
    FastShell* shell;
  } desk_{this};
};

constexpr char kFastCu[] = "SHFE|F|CU|2309";
constexpr char kFastM[] = "DCE|F|M|2309";
constexpr char kFastAu[] = "SHFE|F|AU|2312";

class AutoOrderFastWindow : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    // A settings file of the test's own (the hot keys, the ratio keys and
    // the window's place): the suites of the plug-in's test program run
    // side by side, and the program folder's file is theirs too.
    savedFolder_ = autoorder::AutoOrderLog().Folder();
    folder_ = std::filesystem::path(testing::TempDir()) / ("fastwin-" + std::to_string(getpid()));
    autoorder::AutoOrderLog().SetFolder(folder_.string());
    std::filesystem::create_directories(std::filesystem::path(autoorder::HotKeySettingsFile()).parent_path());
    std::filesystem::remove(autoorder::HotKeySettingsFile());
    form->SetPos(0, 0);
    form->SetSize(1000, 800);
    fastShell.mainForm = form;
    autoorder::Services& s = autoorder::GetServices();
    s.mainShell = &fastShell;
    s.messageBox = s.funcPanels->GetMessageBox();
    autoorder::BuildPalette();
    for (const char* c : {kFastCu, kFastM, kFastAu}) link.AddContract(c);
    link.SetContractTexts(kFastCu, "cu2309 copper", "cu2309");
    link.SetContractTexts(kFastM, "m2309 meal", "m2309");
    link.SetCoverMode("SHFE|F|CU", 'T');
    link.SetCoverMode("DCE|F|M", 'C');
    link.SetCoverMode("SHFE|F|AU", 'N');
    link.SetVirtual("SHFE|Z|CU|MAIN", kFastCu);
    std::string value(113, '\0');
    const std::int32_t five = 5;
    std::memcpy(value.data() + 101, &five, sizeof five);
    for (const char* c : {kFastCu, kFastM, kFastAu}) link.SetConfigValue(1, c, value);
    autoorder::FastModeCounter() = 0;
  }
  void TearDown() override {
    if (win != nullptr) {
      if (HasFailure()) Shot(win, "fastorder");
      autoorder::ClearSlots();
      delete win;
      win = nullptr;
      vorntest::RunUntilIdle();
    }
    autoorder::ClearSlots();
    autoorder::TheAutoOrder().ResetForTest();
    autoorder::AutoOrderLog().SetFolder(savedFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    CodeEditForm::TearDown();
  }

  void Account(const std::string& user, const std::string& sign) {
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    link.SetUserLogin(user, sign, login);
  }
  autoorder::FastOrder* Make() {
    win = new autoorder::FastOrder(form);
    autoorder::SetSlot(autoorder::Window::kFastOrder, win);
    return win;
  }
  // Made, accounts loaded and shown.
  autoorder::FastOrder* Shown() {
    Account("10001", "sim");
    Make();
    win->Post(autoorder::kMsgUserInfo);
    vorntest::RunUntilIdle();
    win->ShowWin();
    vorntest::RunUntilIdle();
    return win;
  }
  void Quote(const std::string& code, const char* command = "SetContract") {
    fastShell.Broadcast("QuoteFrames", command, "contractid=" + code + ";field=126;src=grid");
    vorntest::RunUntilIdle();
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  std::pair<int, int> Pos() const {
    int x = 0, y = 0;
    win->GetPos(x, y);
    return {x, y};
  }
  std::vector<std::string> References() const {
    std::vector<std::string> out;
    for (const std::string& c : link.PanelCalls())
      if (c.rfind("Req6530", 0) == 0) out.push_back(c);
    return out;
  }

  std::string savedFolder_;
  std::filesystem::path folder_;
  FastShell fastShell;
  // Given to the window only by the cases that look at its order view.
  fakes::FakeTradeViews views;
  autoorder::FastOrder* win = nullptr;
};

}  // namespace fastwin_test
