// The fixture of ClickTrader's tests: a private installation folder, the
// shared fakes of ClientLink, FuncPanels, TradeViews and AutoOrder, a small
// LangPack that records the numbers asked, and a shell whose command bus is
// MainShell's own, all handed to the plug-in's real start-up through a
// loader double. Sinks record what the dispatcher delivers to them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BaseProc.h"
#include "Board.h"
#include "CommandBus.h"
#include "FakeAutoOrder.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "FakeTradeViews.h"
#include "LinkText.h"
#include "MainShellStubs.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
#include "korvane/TradeRequestRecords.h"
#include <korvane_test/FakeModuleLoader.h>

namespace clicktest {

class TestShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct Menu {
    int menu, id;
    std::wstring name;
    korvane::MenuCallback callback;
  };
  struct FrameClass {
    int page, id;
    std::wstring name, caption;
    korvane::FrameFactory factory;
  };
  struct HotKey {
    int f1, f2, f3, vkey, flag;
    korvane::HotKeyCallback callback;
  };
  mainshell::CommandBus bus;
  std::vector<Menu> menus;
  std::vector<FrameClass> classes;
  std::vector<HotKey> hotKeys;
  std::vector<korvane::IFrameEvent*> sinks;
  VLForm* mainForm = nullptr;

  bool RegisterFrameClass(int page, int id, const wchar_t* name, const wchar_t* caption,
                          korvane::FrameFactory factory) override {
    return classes.push_back({page, id, name, caption, factory}), true;
  }
  bool AddMenuCommand(int menu, int id, int, const wchar_t* name, const wchar_t*, korvane::MenuCallback cb,
                      int) override {
    return menus.push_back({menu, id, name, cb}), true;
  }
  bool RegisterHotKey(int f1, int f2, int f3, int vkey, int flag, korvane::HotKeyCallback cb) override {
    return hotKeys.push_back({f1, f2, f3, vkey, flag, cb}), true;
  }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus.GroupOf(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.SendFrom(window, sender, command, text);
  }
  void BroadcastCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.Send(0, window, sender, command, text);
  }
  VLForm* GetMainForm() override { return mainForm; }
  int skinId = 0;
  int GetSkinId() override { return skinId; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  bool tradeLogin = true;
  bool CheckTradeLogin() override { return tradeLogin; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override { std::erase(sinks, sink); }
  // MainShell's own board of records handed by id.
  mainshell::Board board;
  int64_t PutBoardRecord(const void* bytes, int size) override { return board.Put(bytes, size); }
  int GetBoardRecord(int64_t id, void* buffer, int size) override { return board.Get(id, buffer, size); }
  void DropBoardRecord(int64_t id) override { board.Drop(id); }
};

// Texts by number ("#<n>" unless set); every number asked is recorded.
class TestLangPack final : public ILangPack {
 public:
  std::map<int, std::wstring> texts;
  std::vector<int> asked;
  std::wstring module;
  bool SetModule(const wchar_t* s) override { return module = s ? s : L"", true; }
  int GetLangId() override { return 2052; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L"CHS"; }
  const wchar_t* GetString(int id, int) override {
    asked.push_back(id);
    auto found = texts.find(id);
    if (found == texts.end()) found = texts.emplace(id, L"#" + std::to_wstring(id)).first;
    return found->second.c_str();
  }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }
};

using FakeLoader = korvane_test::FakeModuleLoader;

// A message sink that records what reaches it; a contract-selection record
// is copied at the call (the record lives only during it).
class RecordingSink : public korvane::kit::baseproc {
 public:
  struct Got {
    int msg;
    std::int64_t w, l;
    clicktrader::LinkCommand command;
    std::string commodity;
    std::int32_t values[5];
  };
  ~RecordingSink();  // leaves every id it is still registered under
  std::vector<Got> got;
  std::function<void(int)> onMessage;
  bool readsCommands = true;  // false for the title (1327 carries a wide user text there)

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  std::vector<Got> Of(int msg) const;
};

class ClickTraderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the plug-in's start-up with the doubles (the shell can be left out).
  void Start(bool withShell = true);
  std::string ConfigFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  // Configuration block 0 of ClientLink with one u8 or u16 field set, pushed
  // as ClientLink pushes it, and kept for GetConfigBlock.
  void SetBlock0(int offset, std::uint16_t value, int width);
  // The shipped language file's texts of one language (0 Simplified
  // Chinese, 1 Traditional, 2 English) as LangPack's answers, the plug-in's
  // language id set to match, and the skin applied as MainShell reports it.
  void UseShippedTexts(int type);
  void UseSkin(int skin);

  std::string folder_;
  fakes::FakeClientLink link_;
  fakes::FakeFuncPanels panels_;
  fakes::FakeTradeViews views_;
  fakes::FakeAutoOrder autoOrder_;
  TestShell shell_;
  TestLangPack lang_;
  FakeLoader loader_;
  VLForm* mainForm_ = nullptr;
  std::uint8_t block0_[92] = {};
  bool started_ = false;
};

void Pump();

// What is drawn of an icon glyph in a rectangle of a form (form pixels):
// the pixels that differ from the back colour, and whether they make the
// box a text engine draws for a code point no font holds (an outline whose
// left and right columns are inked most of the way down). Empty when the
// glyph was not drawn at all (no icon font).
struct GlyphInk {
  int pixels = 0;
  bool boxed = false;
  bool Real() const { return pixels >= 12 && !boxed; }
};
GlyphInk InkOfGlyph(VLForm* form, const D2D_RECT_F& rect, const D3DCOLORVALUE& back);
// The rectangle of a control or panel area in form pixels.
D2D_RECT_F OnForm(VLCtrl* owner, const D2D_RECT_F& local);

// The insert request an order the fake ClientLink recorded carries.
inline korvane::TOrderInsertExReq SentInsertEx(const fakes::FakeClientLink::SentOrder& order) {
  korvane::TOrderInsertExReq r;
  std::memcpy(&r, order.bytes.data(), sizeof r);
  return r;
}

}  // namespace clicktest
