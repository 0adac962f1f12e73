// The plug-in object's cases: its real start-up over a loader double with
// ClientLink's and FuncPanels' shared fakes, a shell that records what is
// registered, a LangPack that answers "#<n>" for text n (or a text a case
// sets), and recording windows behind every window factory. The windows
// write what they are asked into one journal (any thread).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AutoOrder.h"
#include "AutoOrderTestStubs.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "Globals.h"
#include "Log.h"
#include "Startup.h"
#include "TestForms.h"
#include "WindowSlots.h"
#include "korvane/LangPackApi.h"
#include "korvane/VornLib.h"
#include <korvane_test/FakeModuleLoader.h>

namespace aotest {

class Journal {
 public:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(line);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
  }
  int Count(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    return int(std::count(lines_.begin(), lines_.end(), line));
  }
  // Lines that begin with the prefix, in order.
  std::vector<std::string> Starting(const std::string& prefix) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> out;
    for (const std::string& l : lines_)
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

Journal& J();

class MapLangPack final : public ILangPack {
 public:
  std::map<int, std::wstring> texts;
  bool SetModule(const wchar_t*) override { return true; }
  int GetLangId() override { return 2052; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L"zh-cn"; }
  const wchar_t* GetString(int id, int) override {
    auto found = texts.find(id);
    if (found == texts.end()) found = texts.emplace(id, L"#" + std::to_wstring(id)).first;
    return found->second.c_str();
  }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }
};

class TestShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct Menu {
    int menu, id;
    std::wstring name, caption;
    korvane::MenuCallback callback;
  };
  struct HotKey {
    int f1, f2, f3, vkey, flag;
    korvane::HotKeyCallback callback;
  };
  std::vector<Menu> menus;
  std::vector<int> removedMenus;
  std::vector<std::pair<int, std::wstring>> classes;  // class id, name
  std::vector<korvane::FrameFactory> factories;
  std::vector<HotKey> hotKeys;
  std::vector<std::pair<int, int>> statusItems;  // position, visible
  std::vector<korvane::IFrameEvent*> sinks;
  std::map<int, int> options;
  VLForm* mainForm = nullptr;
  bool tradeLogin = true;
  int skin = 0;

  bool RegisterFrameClass(int, int id, const wchar_t* name, const wchar_t*, korvane::FrameFactory f) override {
    classes.push_back({id, name});
    factories.push_back(f);
    return true;
  }
  bool AddMenuCommand(int menu, int id, int, const wchar_t* name, const wchar_t* caption, korvane::MenuCallback cb,
                      int) override {
    menus.push_back({menu, id, name, caption, cb});
    return true;
  }
  void RemoveMenuCommand(int id) override {
    removedMenus.push_back(id);
    menus.erase(std::remove_if(menus.begin(), menus.end(), [id](const Menu& m) { return m.id == id; }), menus.end());
  }
  bool AddStatusBarCtrl(int position, void*, int visible) override {
    statusItems.push_back({position, visible});
    return true;
  }
  bool RegisterHotKey(int f1, int f2, int f3, int vkey, int flag, korvane::HotKeyCallback cb) override {
    hotKeys.push_back({f1, f2, f3, vkey, flag, cb});
    return true;
  }
  bool UnregisterHotKey(int f1, int f2, int f3, int vkey, int flag, korvane::HotKeyCallback cb) override {
    auto it = std::find_if(hotKeys.begin(), hotKeys.end(), [&](const HotKey& k) {
      return k.f1 == f1 && k.f2 == f2 && k.f3 == f3 && k.vkey == vkey && k.flag == flag && k.callback == cb;
    });
    if (it == hotKeys.end()) return false;
    hotKeys.erase(it);
    return true;
  }
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return skin; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override {
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
  }
  int GetOption(int key) override { return options.count(key) ? options[key] : 0; }
  bool CheckTradeLogin() override { return tradeLogin; }

  bool HasMenu(int id) const {
    return std::any_of(menus.begin(), menus.end(), [id](const Menu& m) { return m.id == id; });
  }
  bool HasHotKey(int f1, int f2, int f3, int vkey) const {
    return std::any_of(hotKeys.begin(), hotKeys.end(), [&](const HotKey& k) {
      return k.f1 == f1 && k.f2 == f2 && k.f3 == f3 && k.vkey == vkey && k.flag == 1;
    });
  }
};

class TestClickTrader final : public korvane::stubs::IClickTraderParamStub {
 public:
  std::vector<std::string> pages;
  bool AddSettingsPage(char* name, VLCtrl*) override { return pages.push_back(name), true; }
};

// Knobs of the recording windows.
struct WindowScript {
  bool lineFirstShowSucceeds = true;
  int dialogResult = 0;  // of the modify and timed dialogs
  int openCloseKey = 0x70;
  // Runs inside the line order window's send (a re-entrant call).
  std::function<void()> duringSend;
  // The forms the windows stand on (null: none); the fast order window's
  // and the trading settings window's when set.
  VLForm* fastForm = nullptr;
  VLForm* configForm = nullptr;
};
WindowScript& Script();

// Sets every window kind's factory to a recording window.
void SetRecordingFactories();
// The owner a window was made with: "main", "none" or "other".
std::string OwnerName(VLForm* owner);

class PluginFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The real start-up over the doubles (ClientLink's mode, package and
  // rights as set before).
  void Start();
  // The box texts shown since the start, as "#<n>".
  std::vector<std::wstring> Boxes() { return w->funcs.BoxTexts(); }

  // The doubles, new for each SetUp (a case may start afresh in a loop).
  struct World {
    TestShell shell;
    TestClickTrader clickTrader;
    MapLangPack lang;
    fakes::FakeClientLink link;
    fakes::FakeFuncPanels funcs;
    korvane_test::FakeModuleLoader loader;
  };
  std::unique_ptr<World> w;
  VLForm* main = nullptr;
  autoorder::AutoOrder& ao = autoorder::TheAutoOrder();
};

}  // namespace aotest
