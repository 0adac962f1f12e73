// The fixture of QuoteBoard's tests: a private installation folder, the
// shared ClientLink and FuncPanels fakes, a recording MainShell, a small
// LangPack, all handed to the plug-in's real start-up through a loader
// double; the relay runs on the toolkit's UI loop of the test thread.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "MainShellStubs.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
#include <korvane_test/FakeModuleLoader.h>

namespace boardtest {

struct Sent {
  void* window;
  std::string sender, command, text;
  int group = 0;  // SendGroupCommand's link group; 0 for SendCommand
};
struct ToolButton {
  int bar, id;
  std::wstring caption;
  wchar_t glyph;
  std::string command, parameter;
};

class RecordingShell final : public korvane::stubs::IMainShellApiStub {
 public:
  int skinId = 0;
  int option3 = 0;
  std::vector<int> toolbar;  // command ids of bar 0, in order
  std::vector<ToolButton> added;
  std::vector<Sent> sent;
  std::vector<korvane::IFrameEvent*> sinks;
  std::vector<int> hotKeys;
  std::vector<korvane::HotKeyCallback> hotKeyCallbacks;  // in hotKeys' order

  int GetSkinId() override { return skinId; }
  int GetOption(int key) override { return key == 3 ? option3 : 0; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override {
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  }
  bool RegisterHotKey(int, int, int, int vkey, int, korvane::HotKeyCallback callback) override {
    hotKeyCallbacks.push_back(callback);
    return hotKeys.push_back(vkey), true;
  }
  bool AddToolbarCommand(int bar, int id, const wchar_t* caption, wchar_t glyph, const char* command,
                         const char* parameter, const wchar_t*) override {
    added.push_back({bar, id, caption ? caption : L"", glyph, command ? command : "", parameter ? parameter : ""});
    if (bar == 0) toolbar.push_back(id);
    return true;
  }
  std::vector<int> removed;  // RemoveToolbarCommand: command ids of bar 0
  void RemoveToolbarCommand(int bar, int id) override {
    if (bar == 0) removed.push_back(id);
  }
  int GetToolbarCommands(int bar, int* ids, int max) override {
    int n = 0;
    if (bar == 0)
      for (int id : toolbar)
        if (n < max) ids[n++] = id;
    return n;
  }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    sent.push_back({window, sender ? sender : "", command ? command : "", text ? text : ""});
  }
  int linkGroup = 0;
  int quoteViewFlags = 0;
  float themeColour[4] = {0, 0, 0, 1};
  VLForm* mainForm = nullptr;
  int GetLinkGroup(void*) override { return linkGroup; }
  void SendGroupCommand(int group, void* window, const char* sender, const char* command, const char* text) override {
    sent.push_back({window, sender ? sender : "", command ? command : "", text ? text : "", group});
  }
  void GetThemeColour(float* rgba, void*) override {
    for (int i = 0; i < 4; ++i) rgba[i] = themeColour[i];
  }
  int GetQuoteViewFlags() override { return quoteViewFlags; }
  void SetQuoteViewFlags(int flags) override { quoteViewFlags = flags; }
  VLForm* GetMainForm() override { return mainForm; }
};

// Texts by number; "#<id>" for any number not set.
class TestLangPack final : public ILangPack {
 public:
  std::map<int, std::wstring> texts;
  std::wstring section;
  int langId = 2052;
  std::wstring langName = L"CHS";
  bool SetModule(const wchar_t* s) override { return section = s ? s : L"", true; }
  int GetLangId() override { return langId; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return langName.c_str(); }
  const wchar_t* GetString(int id, int) override {
    auto found = texts.find(id);
    if (found != texts.end()) return found->second.c_str();
    return cache_.emplace(id, L"#" + std::to_wstring(id)).first->second.c_str();
  }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }

 private:
  std::map<int, std::wstring> cache_;
};

using FakeLoader = korvane_test::FakeModuleLoader;

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the plug-in's start-up with the doubles (any left out is missing).
  void Start(bool withClientLink = true, bool withShell = true, bool withPanels = true);
  std::string ConfigFile(const std::string& name) const;
  void WriteFile(const std::string& path, const std::string& bytes) const;
  std::string ReadFile(const std::string& path) const;

  std::string folder_;
  fakes::FakeClientLink link_;
  fakes::FakeFuncPanels panels_;
  RecordingShell shell_;
  TestLangPack lang_;
  FakeLoader loader_;
  bool started_ = false;
};

// Runs the UI loop until everything queued so far is handled.
void Pump();

}  // namespace boardtest
