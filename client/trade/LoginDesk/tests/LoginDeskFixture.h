// The fixture of LoginDesk's tests: a private installation folder, the
// shared fakes of ClientLink and FuncPanels, a LangPack answering "#<n>", a
// LogClient that keeps every line, and a shell whose command bus is
// MainShell's own, all handed to the plug-in's real start-up through a
// loader double. A test window records what the login flow tells it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CommandBus.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "LoginLogic.h"
#include "MainShellStubs.h"
#include "RecordingWindow.h"
#include "korvane/LangPackApi.h"
#include "korvane/LogApi.h"
#include "korvane/PluginApi.h"
#include "korvane/TradeApi.h"
#include <korvane_test/FakeModuleLoader.h>

namespace logintest {

class TestShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct Menu {
    int menu, id;
    std::wstring name;
    korvane::MenuCallback callback;
  };
  mainshell::CommandBus bus;
  std::vector<Menu> menus;
  std::vector<korvane::IFrameEvent*> sinks;
  VLForm* mainForm = nullptr;
  int skin = 0;

  bool AddMenuCommand(int menu, int id, int, const wchar_t* name, const wchar_t*, korvane::MenuCallback cb,
                      int) override {
    return menus.push_back({menu, id, name, cb}), true;
  }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus.GroupOf(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.SendFrom(window, sender, command, text);
  }
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return skin; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override { std::erase(sinks, sink); }
};

class TestLangPack final : public ILangPack {
 public:
  std::wstring module;
  bool SetModule(const wchar_t* s) override { return module = s ? s : L"", true; }
  int GetLangId() override { return 2052; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L"CHS"; }
  const wchar_t* GetString(int id, int) override {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = texts_.find(id);
    if (found == texts_.end()) found = texts_.emplace(id, L"#" + std::to_wstring(id)).first;
    return found->second.c_str();
  }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }
  // A text of the test's own in place of "#<n>".
  void Set(int id, const std::wstring& text) {
    std::lock_guard<std::mutex> guard(lock_);
    texts_[id] = text;
  }

 private:
  std::mutex lock_;
  std::map<int, std::wstring> texts_;
};

// Keeps every line written, as text (the plug-in writes UTF-16).
class TestLog final : public ILogClient {
 public:
  TLog* OpenLog(const wchar_t* name, bool, bool, bool) override {
    opened = name;
    return reinterpret_cast<TLog*>(this);
  }
  void WriteLog(TLog*, char, int, const char* data, int length) override;
  std::vector<std::wstring> Lines() const;
  bool Has(const std::wstring& part) const;
  std::wstring opened;

 private:
  mutable std::mutex lock_;
  std::vector<std::wstring> lines_;
};

using FakeLoader = korvane_test::FakeModuleLoader;

class LoginDeskTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the plug-in's start-up with the doubles (the shell can be left out).
  bool Start(bool withShell = true);
  std::string Path(const std::string& name) const;  // under config/
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  // A trade site of the catalogue: company, group and site key, gateway.
  static korvane::TSiteInfo Site(const std::string& company, const std::string& group, const std::string& key,
                                 const std::string& gateway = "CtpGateway", char userType = 'b');
  // Offers companies and sites through the fake and runs the ready step.
  void ReadyWith(const std::vector<korvane::TSiteInfo>& sites);
  // A login record as ClientLink delivers it.
  static korvane::TLoginInfo Login(const std::string& user, std::uint8_t state, std::int32_t error = 0,
                                   const std::string& sign = "S1", const std::string& text = "");
  // Pushes the notice from the fake's thread and lets the UI handle it.
  void Notice(const korvane::TLoginInfo& login);
  logindesk::TLoginAccount* AddAccount(const std::wstring& user, const std::string& siteKey);
  // The bytes of the fake's requests of one kind ("TradeLogin" ...), in order.
  std::vector<std::string> Calls(const std::string& op) const;

  std::string folder_;
  fakes::FakeClientLink link_;
  fakes::FakeFuncPanels panels_;
  TestShell shell_;
  TestLangPack lang_;
  TestLog log_;
  FakeLoader loader_;
  VLForm* mainForm_ = nullptr;
  std::vector<std::string> macs_ = {"0A1B2C3D4E5F"};
};

void Pump();

}  // namespace logintest
