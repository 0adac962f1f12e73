// The fixture of QuoteFrames' tests: a private installation folder, the
// shared fakes of QuoteBoard, ClientLink and FuncPanels, a LangPack
// answering "#<n>", and a shell whose command bus is MainShell's own and
// which keeps frame classes, tool-bar buttons, hot keys, stored layouts and
// every command sent. A recording xdg-open stands first on PATH, so no
// address ever reaches a real browser.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CommandBus.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "FakeQuoteBoard.h"
#include "MainShellStubs.h"
#include "korvane/LangPackApi.h"
#include <korvane_test/FakeModuleLoader.h>

class VLForm;

namespace quoteframes {
class QuoteFrame;
}

namespace qftest {

class TestShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct FrameClass {
    int page, id;
    std::wstring name, caption;
    korvane::FrameFactory factory;
  };
  struct Button {
    int bar, id;
    std::wstring caption;
    std::string command, parameter;
    std::wstring label;
  };
  struct HotKey {
    int f1, f2, f3, vkey;
    korvane::HotKeyCallback callback;
  };
  struct Sent {
    int group;
    void* window;
    std::string sender, command, text;
  };
  mainshell::CommandBus bus;
  std::vector<FrameClass> classes;
  std::vector<Button> buttons;  // in bar order
  std::vector<HotKey> hotKeys;
  std::vector<korvane::IFrameEvent*> sinks;
  std::map<void*, std::string> handles;  // layout handle -> stored text
  std::map<void*, std::string> saved;    // frame -> last text saved
  int saves = 0;
  std::vector<Sent> sent;
  std::vector<int> pagesShown;
  int skin = 0;
  int activeGroup = 1;
  VLForm* pageForm = nullptr;

  bool RegisterFrameClass(int page, int id, const wchar_t* name, const wchar_t* caption,
                          korvane::FrameFactory factory) override;
  bool LoadFrameLayout(void* layout, char* buffer, int size) override;
  bool SaveFrameLayout(void* frame, const char* text) override;
  bool RegisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback cb) override;
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override;
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus.GroupOf(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override;
  void SendGroupCommand(int group, void* window, const char* sender, const char* command, const char* text) override;
  int GetActiveLinkGroup(int, int64_t, int64_t) override { return activeGroup; }
  int GetSkinId() override { return skin; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  bool AddToolbarCommand(int bar, int id, const wchar_t* caption, wchar_t, const char* command, const char* parameter,
                         const wchar_t* label) override;
  void RemoveToolbarCommand(int bar, int id) override;
  VLForm* GetPageForm(int) override { return pageForm; }
  void ShowPage(int page) override { pagesShown.push_back(page); }
  // A toolbar button press, as MainShell sends it.
  void Press(int id);
  void Event(int kind);
};

class TestLangPack final : public ILangPack {
 public:
  int langId = 2052;
  bool SetModule(const wchar_t* s) override { return module = s ? s : L"", true; }
  int GetLangId() override { return langId; }
  int GetLangType() override { return langId == 1033 ? 2 : langId == 1028 ? 1 : 0; }
  const wchar_t* GetLangName() override { return langId == 1033 ? L"ENU" : L"CHS"; }
  const wchar_t* GetString(int id, int) override;
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }
  // Texts answered in place of "#<n>".
  void SetText(int id, const std::wstring& text);
  std::wstring module;

 private:
  std::mutex lock_;
  std::map<int, std::wstring> texts_;
};

// What a receiver of a link group heard.
struct Probe {
  struct Heard {
    std::string sender, command, text;
  };
  std::vector<Heard> heard;
  static void Receive(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                      const char* text);
};

class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the plug-in's start-up with the doubles.
  void Start();
  // The quote frame as MainShell opens it (layout handle or null).
  quoteframes::QuoteFrame* OpenQuoteFrame(int group = 1, const std::string* storedLayout = nullptr);
  std::string Path(const std::string& relative) const;  // under the installation
  std::string LogText() const;
  int LogLines(const std::string& part) const;
  // Contracts known to ClientLink and rows of every new grid.
  void AddRows(const std::vector<std::string>& codes);
  fakes::FakeGrid* Grid() const;
  fakes::FakePanel* Panel() const;
  fakes::FakeChart* Chart() const;
  std::vector<std::string> BrowserCalls() const;

  std::string folder_;
  std::string oldPath_;
  fakes::FakeQuoteBoard board_;
  fakes::FakeClientLink link_;
  fakes::FakeFuncPanels panels_;
  TestShell shell_;
  TestLangPack lang_;
  korvane_test::FakeModuleLoader loader_;
  quoteframes::QuoteFrame* frame_ = nullptr;
};

}  // namespace qftest
