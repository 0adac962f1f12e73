// The MainShell stand-in's main window: the types its parts share and the
// Shell object that implements IMainShellApi. The parts live in their own
// files: MainShell.cpp (the plug-in, start and close), ShellLayout.cpp (the
// layout and the tool bars), ShellFrames.cpp (pages, frames, splitters and
// the workspace), ShellMenus.cpp (menus and buttons), ShellInput.cpp (header
// and status controls, hot keys, frame events, options and skin).
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/LangPackApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornCtrl.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCButton.h>
#include <korvane/vorn/VCMenu.h>

#include "Board.h"
#include "CommandBus.h"
#include "PluginLog.h"
#include "Workspace.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace mainshell {


using korvane::FrameFactory;
using korvane::IFrameEvent;

constexpr unsigned kMsgFirstTurn = 1024 + 1;
constexpr unsigned kMsgRebuild = 1024 + 2;
constexpr unsigned kMsgStartLogin = 1024 + 3;  // the first ready step of a run reached
constexpr float kCaptionHeight = 30;
constexpr float kMenuHeight = 24;
constexpr float kToolbarHeight = 28;
constexpr float kStatusHeight = 24;
constexpr float kFrameGap = 4;  // the splitter between stacked frames

inline D3DCOLORVALUE Rgb(unsigned rgb) {
  return D3DCOLORVALUE{((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1.f};
}

inline std::string Narrow(const std::wstring& w) { return platform::FromWide(w, platform::kCodePageUtf8); }

class Shell;

// A frame: one zone returned by a class's factory, with its host object.
struct Frame : korvane::FrameHost {
  Shell* shell = nullptr;
  VLCtrlZone* zone = nullptr;
  VLCtrl* ctrl = nullptr;
  std::wstring className;
  int group = 0;
  int share = 0;
  std::string record;
  bool hasRecord = false;
  bool hidden = false;
  bool maximized = false;

  void OnAction(int code) override;
  bool IsMaximized() override { return maximized; }
  void OnCaptionButton(void*, int, int) override {}
  void OnLinkMarker(void*, VLCtrlZone*) override {}
};

struct FrameClass {
  int page;
  int classId;
  std::wstring name;
  std::wstring caption;
  FrameFactory factory;
};

struct MenuItem {
  int menu = 0;
  int id = 0;
  std::wstring caption;
  korvane::MenuCallback callback = nullptr;  // null: a built-in of the Window or View menu
  int action = 0;                  // built-ins
  int subMenu = 0;                 // commands of one sub-menu number stand together, in number order
  std::wstring name;
  bool checkable = false;          // a non-zero flag: the command carries a check mark
  bool checked = false;
};

inline MenuItem Item(int menu, int id, std::wstring caption, korvane::MenuCallback callback, int action) {
  MenuItem m;
  m.menu = menu;
  m.id = id;
  m.caption = std::move(caption);
  m.callback = callback;
  m.action = action;
  return m;
}

// The command of the drawing-tool buttons QuoteBoard puts on tool bar 0.
inline constexpr const char* kDrawToolsCommand = "DrawTools";

struct ToolButton {
  int id;
  std::wstring caption;
  wchar_t glyph;
  std::string command;
  std::string parameter;
  std::wstring label;
  // The built-in buttons: the caption is text `textId` of the section
  // "MainShell" (`caption` when the language file lacks it), after `count`
  // when that is not negative ("5分钟").
  int textId = 0;
  int count = -1;
};

struct HotKey {
  int f1, f2, f3, vkey;
  korvane::HotKeyCallback callback;
};

// A container control painted in its background colour.
class Box : public VLCtrl {
 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    D3DCOLORVALUE c;
    GetBgColor(c);
    static_cast<platform::gfx::RenderTarget*>(target)->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(c));
  }
};

// The once-a-second tick: throttled workspace writes and ClientLink's start.
class Ticker : public VLCtrl {
 public:
  explicit Ticker(Shell* shell) : shell_(shell) {}

 protected:
  void OnTimer() override;

 private:
  Shell* shell_;
};

// One page's frames, stacked; the gaps between them are splitters that the
// pointer drags.
class PageBox : public Box {
 public:
  explicit PageBox(Shell* shell) : shell_(shell) {}

 protected:
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnSetCursor(unsigned short keys, int x, int y) override;

 private:
  Shell* shell_;
};

// The start command's login: ClientLink's quote-link steps (category 0,
// its reader thread) post the first ready step of a run to the main form.
class StartLoginSink final : public korvane::IClientEventSpi {
 public:
  explicit StartLoginSink(VLForm* form) : form_(form) {}
  void OnStateChange(std::uint8_t state) override;

 private:
  VLForm* form_;
  std::atomic<bool> posted_{false};
};

class ShellForm : public VLForm {
 public:
  explicit ShellForm(Shell* shell) : VLForm(nullptr), shell_(shell) {}
  char OnCloseQuery() override;

 protected:
  void OnSize(unsigned int w, unsigned int h) override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  Shell* shell_;
};


class Shell final : public korvane::IMainShellApi, public VCCallback {
 public:
  Shell();

  void SetLoader(TModuleLoaderApi* loader) { loader_ = loader; }
  void FirstTurn();
  void Tick();
  // At the first ready step of a run, when no trade login is ready: the
  // login window, asked once of every receiver ("ShowLoginDesk").
  void StartLogin();
  // Shows the main window held back for the login window at start (once).
  void ShowMainForm();
  void Layout();
  void Rebuild();
  char CloseRequested();
  standin::PluginLog& Log() { return log_; }
  void FrameAction(Frame* f, int code);
  // Splitters: the gap under a point of the page shown (-1 none), a drag.
  int GapAt(float y) const;
  bool StartDrag(float y);
  void Drag(float y);
  void EndDrag();
  bool OnKeyHook(platform::window::Message& msg);
  void OnMouseHook(platform::window::Message& msg);

  // ---- IMainShellApi ----
  int Reserved0() override { return 0; }
  bool RegisterFrameClass(int page, int classId, const wchar_t* className, const wchar_t* caption,
                          FrameFactory factory) override;
  bool AddMenuCommand(int menu, int commandId, int subMenu, const wchar_t* name, const wchar_t* caption,
                      korvane::MenuCallback callback, int flag) override;
  bool AddHeaderCtrl(int index, void* control, int flag) override;
  bool AddStatusBarCtrl(int position, void* control, int visible) override;
  int Reserved5() override { return 0; }
  bool LoadFrameLayout(void* layout, char* buffer, int size) override;
  bool SaveFrameLayout(void* frame, const char* text) override;
  bool RegisterHotKey(int f1, int f2, int f3, int vkey, int flag, korvane::HotKeyCallback callback) override;
  bool UnregisterHotKey(int f1, int f2, int f3, int vkey, int flag, korvane::HotKeyCallback callback) override;
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback callback) override {
    return bus_.SetReceiver(window, group, callback);
  }
  void RemoveLinkReceiver(void* window) override { bus_.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus_.GroupOf(window); }
  int Reserved13() override { return 0; }
  void SendCommand(void* senderWindow, const char* sender, const char* command, const char* text) override {
    bus_.SendFrom(senderWindow, sender, command, text);
  }
  VLForm* GetMainForm() override { return form_; }
  void BroadcastCommand(void* senderWindow, const char* sender, const char* command, const char* text) override {
    bus_.Send(0, senderWindow, sender, command, text);
  }
  int GetActiveLinkGroup(int, int64_t, int64_t) override { return active_; }
  int Reserved18() override { return 0; }
  int Reserved19() override { return 0; }
  int GetSkinId() override { return skin_; }
  bool AddFrameEventSink(IFrameEvent* sink) override;
  void RemoveFrameEventSink(IFrameEvent* sink) override {
    sinks_.erase(std::remove_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.sink == sink; }),
                 sinks_.end());
  }
  void RemoveMenuCommand(int commandId) override;
  void SetHeaderCtrlWidth(int index, int width) override;
  bool AddToolbarCommand(int bar, int commandId, const wchar_t* caption, wchar_t glyph, const char* command,
                         const char* parameter, const wchar_t* label) override;
  void RemoveToolbarCommand(int bar, int commandId) override;
  int GetToolbarCommands(int bar, int* ids, int max) override;
  int Reserved28() override { return 0; }
  void SetOption(int key, int value) override;
  int GetOption(int key) override {
    auto it = options_.find(key);
    return it == options_.end() ? 0 : it->second;
  }
  bool CheckTradeLogin() override;
  void OpenLinkHelp() override { log_.Info("link help asked for"); }
  void SetQuoteViewFlags(int flags) override { quoteViewFlags_ = flags; }
  int GetQuoteViewFlags() override { return quoteViewFlags_; }
  void SendGroupCommand(int group, void* senderWindow, const char* sender, const char* command,
                        const char* text) override {
    bus_.Send(group, senderWindow, sender, command, text);
  }
  VLForm* GetPageForm(int) override { return form_; }
  int Reserved37() override { return 0; }
  void GetThemeColour(float* rgba, void* window) override;
  void ShowPage(int page) override;
  void SaveOptions(void*) override;
  int64_t PutBoardRecord(const void* bytes, int size) override {
    return OffUiThread("PutBoardRecord") ? -1 : board_.Put(bytes, size);
  }
  int GetBoardRecord(int64_t id, void* buffer, int size) override {
    return OffUiThread("GetBoardRecord") ? -1 : board_.Get(id, buffer, size);
  }
  void DropBoardRecord(int64_t id) override {
    if (!OffUiThread("DropBoardRecord")) board_.Drop(id);
  }

 private:
  // The board is not locked: a call from another thread is refused and logged.
  bool OffUiThread(const char* what) {
    if (VL_IsMainThread()) return false;
    log_.Error("%s called off the UI thread: refused", what);
    return true;
  }
  void RaiseEvent(int event, int64_t a = 0, int64_t b = 0);
  void SetSkin(int skin);
  void PlaceMainForm();
  void MakePageFrames(int page);
  Frame* MakeFrame(const FrameClass& cls, int group, const FrameEntry* entry);
  void OpenClass(const std::wstring& name);
  void CloseLastClicked();
  void MarkDirty() { dirty_ = true; }
  void SaveNow();
  Workspace CurrentWorkspace() const;
  const FrameClass* ClassNamed(const std::wstring& name) const;
  Frame* FrameOfWindow(void* window) const;
  void PostRebuild();
  void ShowMenu(int menu, VCButton* anchor);
  void ShowItems(int menu, std::vector<MenuItem> items, VCButton* anchor);
  void HideMenu();
  void OnPopupCommand(void* sender, unsigned id);
  // The text of this plug-in's language section, else the English fallback.
  std::wstring Text(int id, const wchar_t* fallback) const;
  std::vector<MenuItem> MenuItems(int menu) const;

  // Button handlers (VCOnMouse).
  void OnTabClick(void* sender, unsigned short, int, int);
  void MarkShownTab();
  void OnMenuBarClick(void* sender, unsigned short, int, int);
  void OnToolClick(void* sender, unsigned short, int, int);
  void OnOverflowClick(void* sender, unsigned short, int, int);
  void SendTool(int bar, int id);
  void LayoutToolbar(int bar, float width);
  std::wstring ToolText(const ToolButton& t) const;
  void OnCaptionClick(void* sender, unsigned short, int, int);

  VCButton* NewButton(Box* parent, const std::wstring& text, VCOnMouse handler);
  void ClearBox(Box* box);

  standin::PluginLog log_{"MainShell"};
  TModuleLoaderApi* loader_ = nullptr;
  korvane::IClientLink* link_ = nullptr;
  std::unique_ptr<StartLoginSink> startSink_;
  bool startLoginDone_ = false;
  bool startLoginWanted_ = true;  // Options.ini [MainShell] StartLogin
  bool holdMainForm_ = false;     // the main window waits for the login window
  int heldTicks_ = 0;
  int startTries_ = 0;
  bool firstTurnDone_ = false;
  bool closed_ = false;
  bool dirty_ = false;
  std::string root_;
  std::string workspacePath_;
  std::string optionsPath_;

  ShellForm* form_ = nullptr;
  // drawbar_: the drawing-tool buttons of tool bar 0 (command "DrawTools"),
  // a row of their own under it while there is one.
  Box caption_, tabs_, header_, menuBar_, toolbar0_, toolbar1_, drawbar_, pageArea_, statusBar_;
  Ticker ticker_{this};
  std::vector<std::unique_ptr<VCButton>> buttons_;   // current buttons of our bars
  std::vector<std::unique_ptr<VCButton>> retired_;   // replaced buttons, freed on the next rebuild
  std::vector<std::unique_ptr<Box>> strips_, retiredStrips_;
  std::map<VCButton*, int> buttonPage_, buttonMenu_, buttonCaption_;
  std::map<VCButton*, std::pair<int, int>> buttonTool_;  // bar, id
  // Each row's buttons in bar order: 0 and 1 the tool bars, 2 the drawing row
  // (bar 0's drawing tools).
  std::vector<VCButton*> toolOrder_[3];
  VCButton* overflow_[3] = {nullptr, nullptr, nullptr};  // opens a row's buttons that do not fit
  std::unique_ptr<VCMenu> popup_;                  // the menu open or last open
  std::vector<std::unique_ptr<VCMenu>> retiredMenus_;  // freed on the next rebuild, never inside their command
  std::vector<MenuItem> popupItems_;               // the open menu's items, by menu id - 1
  int openMenu_ = -1;
  ILangPack* lang_ = nullptr;

  CommandBus bus_;
  Board board_;
  // A sink that is also a control carries its serial: once that control is
  // gone the sink is dropped, never called.
  struct Sink {
    IFrameEvent* sink;
    const VLCtrl* ctrl;
    uint64_t serial;
  };
  std::vector<Sink> sinks_;
  // The control behind a command-bus window: a frame's control, or the
  // window itself when it is a live control.
  CommandBus::Watch WatchOf(void* window) const;
  std::vector<FrameClass> classes_;
  std::vector<std::unique_ptr<Frame>> frames_;  // never deleted: plug-ins keep theirs
  std::map<int, std::unique_ptr<PageBox>> pageBoxes_;  // one per page, each holding up to 16 frames
  PageBox* BoxOfPage(int page);
  std::vector<Frame*> stacked_;  // the frames of the page shown, top to bottom, as last laid out
  int dragGap_ = -1;             // the splitter being dragged: below stacked_[dragGap_]
  float dragFrom_ = 0, dragTop_ = 0, dragBottom_ = 0;
  std::vector<std::unique_ptr<Frame>> unusedHandles_;  // handles of factory calls that returned a placed zone
  std::vector<FrameEntry> unknownEntries_;      // workspace entries of classes not registered
  Workspace restored_;
  std::set<int> pagesMade_;
  std::vector<int> pages_;
  int active_ = 1;
  Frame* making_ = nullptr;
  Frame* lastClicked_ = nullptr;
  std::vector<MenuItem> menuItems_;
  std::vector<ToolButton> bars_[2];
  // Controls plug-ins placed; a plug-in may delete its own, which leaves the
  // bar's children: entries no longer among them are dropped before use.
  std::map<int, VLCtrl*> headerCtrls_, statusCtrls_;
  static void DropGoneChildren(const VLCtrl& bar, std::map<int, VLCtrl*>& placed);
  std::map<int, int> headerWidths_;
  std::vector<HotKey> hotKeys_;
  std::map<int, int> options_;
  int skin_ = 0;
  int quoteViewFlags_ = 0;
};

constexpr int kWindowMenu = 100;  // menu numbers of the built-in menus
constexpr int kViewMenu = 101;
constexpr int kMenuNumbers[] = {1, 3, 5, 9, kWindowMenu, kViewMenu};
constexpr int kActionClose = 1, kActionOpenClass = 2, kActionSkin = 3, kActionOption3 = 4, kActionSeparator = 5,
              kActionTool = 6;
constexpr int kOverflowMenu = 200;  // 200 + row: the buttons a row has no room for
constexpr float kOverflowWidth = 28;

// Texts of the section "MainShell" of the language files.
constexpr int kTextMenuNames = 1;  // 1..6: the menus 1, 3, 5, 9, Window, View
constexpr int kTextClose = 7;
constexpr int kTextSkin0 = 8;      // 8..10
constexpr int kTextSwapColours = 11;
constexpr int kTextPage = 12;      // "Page %d"
// 14..23: the built-in tool buttons' captions and period units.
constexpr int kTextQuotes = 14, kTextIntraday = 15, kTextTicks = 16, kTextMinutes = 17, kTextHours = 18,
              kTextDays = 19, kTextDrawTools = 20, kTextCustomPeriods = 21, kTextClickOrder = 22, kTextLineOrder = 23;

// The one Shell of the process (made on first use) and the key and mouse
// hooks that hand the loop's messages to it.
Shell* Instance();
char KeyHook(platform::window::Message& msg);
char MouseHook(platform::window::Message& msg);
std::vector<ToolButton> BuiltInTools();

}  // namespace mainshell
