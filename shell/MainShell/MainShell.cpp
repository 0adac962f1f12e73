// Stand-in for MainShell, the client's main window: a frameless main form
// with its pages as tabs, the frames that plug-ins register by class (made
// when their page first shows, stacked, their layout records kept in the
// saved workspace), menus, header, status bar, two tool bars, hot keys, the
// skin and display options, the command bus and the shared board.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PipeRecords.h>
#include <korvane/PluginApi.h>
#include <korvane/VornCtrl.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCButton.h>
#include <korvane/vorn/VCEdit.h>
#include <korvane/vorn/VCMenu.h>
#include <korvane/LangPackApi.h>

#include "Board.h"
#include "LiveRegistry.h"  // VornLib: the form of a window
#include "CommandBus.h"
#include "PluginLog.h"
#include "TradeLogin.h"
#include "Workspace.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace mainshell {
namespace {

using korvane::FrameFactory;
using korvane::IFrameEvent;

constexpr unsigned kMsgFirstTurn = 1024 + 1;
constexpr unsigned kMsgRebuild = 1024 + 2;
constexpr float kCaptionHeight = 30;
constexpr float kMenuHeight = 24;
constexpr float kToolbarHeight = 28;
constexpr float kStatusHeight = 24;
constexpr float kFrameGap = 4;  // the splitter between stacked frames

D3DCOLORVALUE Rgb(unsigned rgb) {
  return D3DCOLORVALUE{((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1.f};
}

std::string Narrow(const std::wstring& w) { return platform::FromWide(w, platform::kCodePageUtf8); }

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

MenuItem Item(int menu, int id, std::wstring caption, korvane::MenuCallback callback, int action) {
  MenuItem m;
  m.menu = menu;
  m.id = id;
  m.caption = std::move(caption);
  m.callback = callback;
  m.action = action;
  return m;
}

struct ToolButton {
  int id;
  std::wstring caption;
  wchar_t glyph;
  std::string command;
  std::string parameter;
  std::wstring label;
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

Shell* g_shell = nullptr;

class Shell final : public korvane::IMainShellApi, public VCCallback {
 public:
  Shell();

  void SetLoader(TModuleLoaderApi* loader) { loader_ = loader; }
  void FirstTurn();
  void Tick();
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
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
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
  int64_t PutBoardRecord(const void* bytes, int size) override { return board_.Put(bytes, size); }
  int GetBoardRecord(int64_t id, void* buffer, int size) override { return board_.Get(id, buffer, size); }
  void DropBoardRecord(int64_t id) override { board_.Drop(id); }

 private:
  void RaiseEvent(int event, int64_t a = 0, int64_t b = 0);
  void SetSkin(int skin);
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
  int startTries_ = 0;
  bool firstTurnDone_ = false;
  bool closed_ = false;
  bool dirty_ = false;
  std::string root_;
  std::string workspacePath_;
  std::string optionsPath_;

  ShellForm* form_ = nullptr;
  Box caption_, tabs_, header_, menuBar_, toolbar0_, toolbar1_, pageArea_, statusBar_;
  Ticker ticker_{this};
  std::vector<std::unique_ptr<VCButton>> buttons_;   // current buttons of our bars
  std::vector<std::unique_ptr<VCButton>> retired_;   // replaced buttons, freed on the next rebuild
  std::vector<std::unique_ptr<Box>> strips_, retiredStrips_;
  std::map<VCButton*, int> buttonPage_, buttonMenu_, buttonCaption_;
  std::map<VCButton*, std::pair<int, int>> buttonTool_;  // bar, id
  std::vector<VCButton*> toolOrder_[2];                   // each bar's buttons in bar order
  VCButton* overflow_[2] = {nullptr, nullptr};            // opens the buttons that do not fit
  std::unique_ptr<VCMenu> popup_;                  // the menu open or last open
  std::vector<std::unique_ptr<VCMenu>> retiredMenus_;  // freed on the next rebuild, never inside their command
  std::vector<MenuItem> popupItems_;               // the open menu's items, by menu id - 1
  int openMenu_ = -1;
  ILangPack* lang_ = nullptr;

  CommandBus bus_;
  Board board_;
  std::vector<IFrameEvent*> sinks_;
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
  std::map<int, VLCtrl*> headerCtrls_, statusCtrls_;
  std::map<int, int> headerWidths_;
  std::vector<HotKey> hotKeys_;
  std::map<int, int> options_;
  int skin_ = 0;
  int quoteViewFlags_ = 0;
};

// ---- Plumbing ------------------------------------------------------------------

void Frame::OnAction(int code) { shell->FrameAction(this, code); }
void PageBox::OnMouseDown(unsigned short keys, int, int y) {
  if ((keys & 1) != 0 && shell_->StartDrag(float(y))) SetCapture();
}
void PageBox::OnMouseMove(unsigned short, int, int y) { shell_->Drag(float(y)); }
void PageBox::OnMouseUp(unsigned short, int, int) {
  KillCapture();
  shell_->EndDrag();
}
void PageBox::OnSetCursor(unsigned short, int, int y) { ComSetCursor(shell_->GapAt(float(y)) >= 0 ? 2 : 0); }
void Ticker::OnTimer() { shell_->Tick(); }
char ShellForm::OnCloseQuery() { return shell_->CloseRequested(); }
void ShellForm::OnSize(unsigned int, unsigned int) { shell_->Layout(); }
void ShellForm::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kMsgFirstTurn) shell_->FirstTurn();
  if (id == kMsgRebuild) shell_->Rebuild();
}

char KeyHook(platform::window::Message& msg) {
  try {
    return g_shell != nullptr && g_shell->OnKeyHook(msg) ? 1 : 0;
  } catch (...) {
    g_shell->Log().Error("a hot-key callback threw");
    return 0;
  }
}

char MouseHook(platform::window::Message& msg) {
  if (g_shell != nullptr) g_shell->OnMouseHook(msg);
  return 0;
}

// The built-in buttons of tool bar 0.
std::vector<ToolButton> BuiltInTools() {
  std::vector<ToolButton> tools;
  int id = 1;
  auto add = [&](const char* command, const char* parameter) {
    const std::wstring caption = platform::ToWide(parameter[0] != '\0' ? parameter : command);
    tools.push_back(ToolButton{id++, caption, 0, command, parameter, L""});
  };
  add("GRID", "");
  add("TLINE", "");
  for (const char* p : {"left", "right", "up", "down", "zoomin", "zoomout", "t0", "m1", "m3", "m5", "m10", "m15",
                        "m30", "h1", "m120", "m180", "m240", "d1", "d7", "d30", "d365"}) {
    add("KLINE", p);
  }
  add("DRAWTOOLS", "");
  add("SELF", "");
  add("SwitchOrder", "");
  add("SwitchDrawOrder", "");
  return tools;
}

constexpr int kWindowMenu = 100;  // menu numbers of the built-in menus
constexpr int kViewMenu = 101;
constexpr int kMenuNumbers[] = {1, 3, 5, 9, kWindowMenu, kViewMenu};
constexpr int kActionClose = 1, kActionOpenClass = 2, kActionSkin = 3, kActionOption3 = 4, kActionSeparator = 5,
              kActionTool = 6;
constexpr int kOverflowMenu = 200;  // 200 + bar: the buttons a bar has no room for
constexpr float kOverflowWidth = 28;

// Texts of the section "MainShell" of the language files.
constexpr int kTextMenuNames = 1;  // 1..6: the menus 1, 3, 5, 9, Window, View
constexpr int kTextClose = 7;
constexpr int kTextSkin0 = 8;      // 8..10
constexpr int kTextSwapColours = 11;
constexpr int kTextPage = 12;      // "Page %d"

// ---- Shell ---------------------------------------------------------------------

Shell::Shell() {
  root_ = standin::ServerFolder();
  ::mkdir((root_ + "/config").c_str(), 0755);
  ::mkdir((root_ + "/config/MainShell").c_str(), 0755);
  workspacePath_ = root_ + "/config/MainShell/Workspace.dat";
  optionsPath_ = root_ + "/config/MainShell/Options.ini";
  bus_.log = [this](const std::string& line) { log_.Warn("%s", line.c_str()); };
  board_.log = [this](const std::string& line) { log_.Warn("%s", line.c_str()); };
  skin_ = std::clamp(platform::ProfileGetInt(optionsPath_, "MainShell", "skin", 0), 0, 2);
  for (const std::string& key : platform::ProfileKeys(optionsPath_, "Options")) {
    if (key.size() > 7 || key.find_first_not_of("0123456789") != std::string::npos) continue;
    options_[std::stoi(key)] = platform::ProfileGetInt(optionsPath_, "Options", key, 0);
  }
  bars_[0] = BuiltInTools();

  form_ = new ShellForm(this);
  form_->SetFormStyle(0);
  form_->SetCaption(L"korvane");
  form_->SetInlineBgColor(Rgb(0x20232A));
  for (Box* box : {&caption_, &menuBar_, &toolbar0_, &toolbar1_, &pageArea_, &statusBar_}) form_->AddInline(box);
  form_->AddInline(&ticker_);
  caption_.AddChild(&tabs_);
  caption_.AddChild(&header_);
  caption_.SetBgColor(Rgb(0x2B2F3A));
  menuBar_.SetBgColor(Rgb(0x30343F));
  toolbar0_.SetBgColor(Rgb(0x353A46));
  toolbar1_.SetBgColor(Rgb(0x3A3F4C));
  statusBar_.SetBgColor(Rgb(0x2B2F3A));
  pageArea_.SetBgColor(Rgb(0x181A20));
  ticker_.SetSize(1, 1);
  form_->SetPos(40, 40);
  form_->SetSize(1280, 800);
  // Pages by default; the workspace's own list replaces them at the first turn.
  pages_ = Workspace::Defaults().pages;
  Rebuild();
}

void Shell::FirstTurn() {
  if (firstTurnDone_ || closed_) return;
  firstTurnDone_ = true;
  std::string brokenAs;
  restored_ = LoadWorkspace(workspacePath_, &brokenAs);
  if (!brokenAs.empty()) log_.Error("workspace could not be read; kept as %s, defaults used", brokenAs.c_str());
  pages_ = restored_.pages;
  for (int page : Workspace::Defaults().pages) {
    if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
  }
  active_ = std::find(pages_.begin(), pages_.end(), restored_.activePage) != pages_.end() ? restored_.activePage
                                                                                           : pages_.front();
  for (const FrameEntry& e : restored_.frames) {
    if (ClassNamed(e.className) == nullptr) unknownEntries_.push_back(e);
  }
  if (loader_ != nullptr) {
    lang_ = static_cast<ILangPack*>(loader_->CreatePluginApi(kLangPackName, kLangPackVersion));
    if (lang_ != nullptr && !lang_->SetModule(L"MainShell")) log_.Warn("no texts of MainShell: English ones used");
  }
  SetKeyDownHook(KeyHook);
  SetMouseDownHook(MouseHook);
  ticker_.SetTimer(1000);
  form_->Show();
  MakePageFrames(active_);
  Rebuild();  // not inside a click: the old buttons may go now
  RaiseEvent(korvane::kFrameEventPage, active_);
  if (loader_ != nullptr) {
    link_ = static_cast<korvane::IClientLink*>(
        loader_->CreatePluginApi(korvane::kClientLinkName, korvane::kClientLinkVersion));
  }
  if (link_ == nullptr) {
    log_.Error("ClientLink is missing: no connection to the server");
    return;
  }
  const int rc = link_->Start(false);
  log_.Info("ClientLink started: %d", rc);
  startTries_ = rc == -3 ? 1 : 0;
}

void Shell::Tick() {
  if (closed_) return;
  if (dirty_) SaveNow();
  // The server may come up after the client: ask again once a second for
  // 30 seconds while the link answers that it is not there yet.
  if (startTries_ > 0 && link_ != nullptr) {
    const int rc = link_->Start(false);
    if (rc != -3) {
      log_.Info("ClientLink started: %d", rc);
      startTries_ = 0;
    } else if (++startTries_ > 30) {
      log_.Error("the server did not answer within 30 s");
      startTries_ = 0;
    } else {
      log_.Info("the server is not there yet (try %d)", startTries_);
    }
  }
}

char Shell::CloseRequested() {
  if (closed_) return 0;
  bus_.Send(0, nullptr, "MainShell", "QuitNotice", "");
  SaveNow();
  closed_ = true;
  bus_.Close();
  hotKeys_.clear();
  sinks_.clear();
  SetKeyDownHook(nullptr);
  SetMouseDownHook(nullptr);
  ticker_.SetTimer(0);
  log_.Info("main window closed");
  VL_QuitLoopEx();
  return 0;  // the form stays: plug-ins still ask for it while they are freed
}

// ---- Layout ----------------------------------------------------------------------

void Shell::Layout() {
  if (form_ == nullptr) return;
  unsigned int w = 0, h = 0;
  form_->GetSize(w, h);
  const float width = float(w), height = float(h);
  const bool bar1 = active_ == 2;
  float y = 0;
  caption_.SetPos(0, y);
  caption_.SetSize(width, kCaptionHeight);
  y += kCaptionHeight;
  menuBar_.SetPos(0, y);
  menuBar_.SetSize(width, kMenuHeight);
  y += kMenuHeight;
  toolbar0_.SetPos(0, y);
  toolbar0_.SetSize(width, kToolbarHeight);
  y += kToolbarHeight;
  if (bar1) {
    toolbar1_.Show();
    toolbar1_.SetPos(0, y);
    toolbar1_.SetSize(width, kToolbarHeight);
    y += kToolbarHeight;
  } else {
    toolbar1_.Hide();
  }
  const float pageHeight = std::max(0.f, height - y - kStatusHeight);
  pageArea_.SetPos(0, y);
  pageArea_.SetSize(width, pageHeight);
  statusBar_.SetPos(0, height - kStatusHeight);
  statusBar_.SetSize(width, kStatusHeight);
  LayoutToolbar(0, width);
  LayoutToolbar(1, width);
  // Minimise and close at the right end of the menu bar.
  for (auto& [button, code] : buttonCaption_) button->SetPos(width - float(3 - code) * 32.f, 0);

  // Tabs, then the header controls, in the caption bar.
  float x = 0;
  VLCtrl* kids[16];
  const int tabCount = tabs_.GetChildCtrls(kids, 16);
  for (int i = 0; i < tabCount; ++i) {
    float cw, ch;
    kids[i]->GetSize(cw, ch);
    kids[i]->SetPos(x, 0);
    x += cw;
  }
  tabs_.SetPos(0, 0);
  tabs_.SetSize(x, kCaptionHeight);
  float hx = 0;
  for (auto& [index, ctrl] : headerCtrls_) {
    float cw, ch;
    ctrl->GetSize(cw, ch);
    auto wi = headerWidths_.find(index);
    if (wi != headerWidths_.end()) cw = float(wi->second);
    ctrl->SetSize(cw, kCaptionHeight);
    ctrl->SetPos(hx, 0);
    hx += cw;
  }
  header_.SetPos(x + 16, 0);
  header_.SetSize(std::max(0.f, width - x - 16 - 64), kCaptionHeight);
  float sx = 0;
  for (auto& [pos, ctrl] : statusCtrls_) {
    float cw, ch;
    ctrl->GetSize(cw, ch);
    ctrl->SetPos(sx, 0);
    ctrl->SetSize(cw, kStatusHeight);
    sx += cw;
  }

  // Each page's box fills the page area; only the shown page's box shows.
  for (auto& [page, box] : pageBoxes_) {
    box->SetPos(0, 0);
    box->SetSize(width, pageHeight);
    if (page == active_) {
      box->Show();
    } else {
      box->Hide();
    }
  }
  // The frames of the page shown, stacked top to bottom in their shares of
  // the height (a frame without one takes the average); a maximised one
  // fills the page.
  std::vector<Frame*> shown;
  Frame* maxed = nullptr;
  for (auto& f : frames_) {
    const bool onPage = f->group == active_ && !f->hidden;
    if (!onPage) {
      if (f->ctrl != nullptr) f->ctrl->Hide();
      continue;
    }
    shown.push_back(f.get());
    if (f->maximized) maxed = f.get();
  }
  if (maxed != nullptr) {
    for (Frame* f : shown) {
      if (f != maxed) f->ctrl->Hide();
    }
    shown = {maxed};
  }
  double given = 0;
  int withShare = 0;
  for (Frame* f : shown) {
    if (f->share > 0) {
      given += f->share;
      ++withShare;
    }
  }
  const double fallback = withShare > 0 ? given / withShare : 1000.0;
  double total = 0;
  for (Frame* f : shown) total += f->share > 0 ? f->share : fallback;
  const float room = std::max(0.f, pageHeight - kFrameGap * float(shown.empty() ? 0 : shown.size() - 1));
  float fy = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    Frame* f = shown[i];
    const double weight = f->share > 0 ? f->share : fallback;
    // The last frame takes what is left, so rounding never leaves a strip.
    const float h = i + 1 == shown.size() ? std::max(0.f, pageHeight - fy)
                                          : std::floor(float(room * weight / total));
    f->ctrl->Show();
    f->ctrl->SetPos(0, fy);
    f->ctrl->SetSize(width, h);
    try {
      f->zone->SetZoneSize(width, h);
    } catch (...) {
      log_.Error("a frame's SetZoneSize threw");
    }
    fy += h + kFrameGap;
  }
  stacked_ = shown;
  form_->Redraw();
}

VCButton* Shell::NewButton(Box* parent, const std::wstring& text, VCOnMouse handler) {
  auto button = std::make_unique<VCButton>();
  button->SetText(text.c_str());
  button->SetSize(std::max(40.f, 9.f * float(text.size()) + 16.f), kMenuHeight);
  button->SetOnClick(static_cast<VCCallback*>(this), handler);
  VCButton* raw = button.get();
  if (!parent->AddChild(raw)) {
    log_.Warn("no room for \"%s\" in a bar", Narrow(text).c_str());
    retired_.push_back(std::move(button));
    return nullptr;
  }
  buttons_.push_back(std::move(button));
  return raw;
}

void Shell::ClearBox(Box* box) {
  VLCtrl* kids[16];
  const int n = box->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i) box->DelChild(kids[i]);
}

void Shell::PostRebuild() {
  if (form_ != nullptr) form_->PostUserMsg(kMsgRebuild, 0, 0);
}

// Builds the tabs, the menu bar and the tool bars again from their lists.
// Runs from a posted message, never inside a button's own click.
void Shell::Rebuild() {
  // An open menu stays open: it lives in its own window and holds copies of
  // its items.
  retiredMenus_.clear();
  retired_.clear();
  retiredStrips_.clear();
  for (auto& b : buttons_) retired_.push_back(std::move(b));
  buttons_.clear();
  for (auto& s : strips_) retiredStrips_.push_back(std::move(s));
  strips_.clear();
  buttonPage_.clear();
  buttonMenu_.clear();
  buttonCaption_.clear();
  buttonTool_.clear();
  for (int bar = 0; bar < 2; ++bar) {
    toolOrder_[bar].clear();
    overflow_[bar] = nullptr;
  }
  for (Box* box : {&tabs_, &menuBar_, &toolbar0_, &toolbar1_}) ClearBox(box);
  for (auto& s : retiredStrips_) ClearBox(s.get());

  const std::wstring pageText = Text(kTextPage, L"Page %d");
  for (int page : pages_) {
    std::wstring caption = pageText;
    const size_t at = caption.find(L"%d");
    if (at != std::wstring::npos) {
      caption.replace(at, 2, std::to_wstring(page));
    } else {
      caption += L" " + std::to_wstring(page);
    }
    if (VCButton* b = NewButton(&tabs_, caption, static_cast<VCOnMouse>(&Shell::OnTabClick))) {
      buttonPage_[b] = page;
      b->SetSize(80, kCaptionHeight);
      b->SetBgColor(page == active_ ? Rgb(0x4A6FA5) : Rgb(0x2B2F3A));
    }
  }
  const wchar_t* menuNames[] = {L"Functions", L"Settings", L"Help", L"System", L"Window", L"View"};
  float mx = 0;
  for (size_t i = 0; i < std::size(kMenuNumbers); ++i) {
    const std::wstring name = Text(kTextMenuNames + int(i), menuNames[i]);
    if (VCButton* b = NewButton(&menuBar_, name, static_cast<VCOnMouse>(&Shell::OnMenuBarClick))) {
      buttonMenu_[b] = kMenuNumbers[i];
      b->SetPos(mx, 0);
      float w, h;
      b->GetSize(w, h);
      mx += w;
    }
  }
  // Caption buttons at the right of the menu bar: minimise and close.
  unsigned int fw = 0, fh = 0;
  form_->GetSize(fw, fh);
  int code = 1;
  for (const wchar_t* text : {L"_", L"X"}) {
    if (VCButton* b = NewButton(&menuBar_, text, static_cast<VCOnMouse>(&Shell::OnCaptionClick))) {
      buttonCaption_[b] = code;
      b->SetSize(32, kMenuHeight);
      b->SetPos(float(fw) - float(3 - code) * 32.f, 0);
    }
    ++code;
  }
  // Tool bars in strips of at most 16 buttons.
  for (int bar = 0; bar < 2; ++bar) {
    Box* target = bar == 0 ? &toolbar0_ : &toolbar1_;
    Box* strip = nullptr;
    float x = 0, sx = 0;
    for (const ToolButton& t : bars_[bar]) {
      if (strip == nullptr || strip->GetChildCtrls(nullptr, 16) >= 16) {
        if (strip != nullptr) {
          strip->SetSize(sx, kToolbarHeight);
          x += sx;
        }
        strips_.push_back(std::make_unique<Box>());
        strip = strips_.back().get();
        if (!target->AddChild(strip)) break;
        strip->SetPos(x, 0);
        sx = 0;
      }
      if (VCButton* b = NewButton(strip, ToolText(t), static_cast<VCOnMouse>(&Shell::OnToolClick))) {
        buttonTool_[b] = {bar, t.id};
        toolOrder_[bar].push_back(b);
        b->SetPos(sx, 2);
        float w, h;
        b->GetSize(w, h);
        sx += w + 2;
      }
    }
    if (strip != nullptr) strip->SetSize(sx, kToolbarHeight);
    // The buttons that do not fit the form's width open from this one.
    if (VCButton* b = NewButton(target, L"\u00BB", static_cast<VCOnMouse>(&Shell::OnOverflowClick))) {
      buttonTool_.erase(b);
      overflow_[bar] = b;
      b->SetSize(kOverflowWidth, kToolbarHeight - 4);
      b->Hide();
    }
  }
  Layout();
}

// A tool button's text: its glyph (drawn from whichever installed font has
// it: the callers' icon font), its caption and its label.
std::wstring Shell::ToolText(const ToolButton& t) const {
  if (t.command == "SELF") return L"SELF " + std::to_wstring(active_);
  std::wstring text;
  if (t.glyph != 0) text += t.glyph;
  if (!t.caption.empty()) {
    if (!text.empty()) text += L' ';
    text += t.caption;
  }
  if (!t.label.empty()) {
    if (!text.empty()) text += L' ';
    text += t.label;
  }
  return text.empty() ? L"?" : text;
}

// Shows the buttons of a bar that fit beside the overflow button, hides the
// rest; the overflow button shows only when some are hidden.
void Shell::LayoutToolbar(int bar, float width) {
  std::vector<std::pair<VCButton*, float>> rights;  // button, its right edge in the bar
  float last = 0;
  for (VCButton* b : toolOrder_[bar]) {
    float sx = 0, sy = 0, bx = 0, by = 0, w = 0, h = 0;
    if (VLCtrl* strip = b->GetParentCtrl()) strip->GetPos(sx, sy);
    b->GetPos(bx, by);
    b->GetSize(w, h);
    rights.emplace_back(b, sx + bx + w);
    last = std::max(last, sx + bx + w);
  }
  const bool overflows = last > width;
  const float limit = overflows ? width - kOverflowWidth - 2 : width;
  for (const auto& [b, right] : rights) {
    if (right <= limit) {
      b->Show();
    } else {
      b->Hide();
    }
  }
  if (VCButton* more = overflow_[bar]) {
    if (overflows) {
      more->SetPos(std::max(0.f, width - kOverflowWidth), 2);
      more->Show();
    } else {
      more->Hide();
    }
  }
}

void Shell::OnOverflowClick(void* sender, unsigned short, int, int) {
  const int bar = sender == overflow_[1] ? 1 : 0;
  std::vector<MenuItem> items;
  for (VCButton* b : toolOrder_[bar]) {
    if (b->IsShow()) continue;
    auto it = buttonTool_.find(b);
    if (it == buttonTool_.end()) continue;
    for (const ToolButton& t : bars_[bar]) {
      if (t.id == it->second.second) items.push_back(Item(bar, t.id, ToolText(t), nullptr, kActionTool));
    }
  }
  ShowItems(kOverflowMenu + bar, std::move(items), static_cast<VCButton*>(sender));
}

// ---- Pages and frames ----------------------------------------------------------

const FrameClass* Shell::ClassNamed(const std::wstring& name) const {
  for (const FrameClass& c : classes_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

Frame* Shell::FrameOfWindow(void* window) const {
  if (window == nullptr) return nullptr;
  for (const auto& f : frames_) {
    if (static_cast<void*>(f->zone) == window || static_cast<void*>(f->ctrl) == window) return f.get();
  }
  return nullptr;
}

Frame* Shell::MakeFrame(const FrameClass& cls, int group, const FrameEntry* entry) {
  auto frame = std::make_unique<Frame>();
  frame->shell = this;
  frame->className = cls.name;
  frame->group = group;
  if (entry != nullptr) {
    frame->share = entry->share;
    frame->record = entry->record;
    frame->hasRecord = !entry->record.empty();
  }
  Frame* raw = frame.get();
  making_ = raw;
  VLCtrlZone* zone = nullptr;
  try {
    zone = cls.factory(form_, group, raw->hasRecord ? static_cast<void*>(raw) : nullptr, 0);
  } catch (...) {
    log_.Error("the factory of %s threw", Narrow(cls.name).c_str());
  }
  making_ = nullptr;
  if (zone == nullptr) {
    unusedHandles_.push_back(std::move(frame));
    return nullptr;
  }
  for (const auto& f : frames_) {
    if (f->zone == zone) {
      // Placed once: the frame it already has is shown on this page. The
      // handle made for this call stays allocated, so a handle the factory
      // kept never names another frame later.
      log_.Warn("the factory of %s returned a frame already placed", Narrow(cls.name).c_str());
      f->hidden = false;
      if (f->group != group && f->ctrl != nullptr) {
        PageBox* from = BoxOfPage(f->group);
        PageBox* to = BoxOfPage(group);
        if (from != nullptr && to != nullptr && from->DelChild(f->ctrl)) {
          if (to->AddChild(f->ctrl)) {
            f->group = group;
          } else {
            from->AddChild(f->ctrl);
            log_.Error("page %d has no room for another frame", group);
          }
        }
      }
      unusedHandles_.push_back(std::move(frame));
      MarkDirty();
      return f.get();
    }
  }
  raw->zone = zone;
  raw->ctrl = zone->GetCtrl();
  PageBox* box = BoxOfPage(group);
  if (raw->ctrl == nullptr || box == nullptr || !box->AddChild(raw->ctrl)) {
    log_.Error("frame of %s cannot be placed", Narrow(cls.name).c_str());
    frames_.push_back(std::move(frame));  // the plug-in may still address it
    raw->hidden = true;
    return raw;
  }
  frames_.push_back(std::move(frame));
  try {
    zone->OnZoneEvent(static_cast<korvane::FrameHost*>(raw), 0, 0);
  } catch (...) {
    log_.Error("OnZoneEvent of %s threw", Narrow(cls.name).c_str());
  }
  MarkDirty();
  return raw;
}

PageBox* Shell::BoxOfPage(int page) {
  auto it = pageBoxes_.find(page);
  if (it != pageBoxes_.end()) return it->second.get();
  auto box = std::make_unique<PageBox>(this);
  box->SetBgColor(Rgb(0x181A20));
  if (!pageArea_.AddChild(box.get())) {
    log_.Error("no room for the frames of page %d", page);
    return nullptr;
  }
  return pageBoxes_.emplace(page, std::move(box)).first->second.get();
}

int Shell::GapAt(float y) const {
  for (size_t i = 0; i + 1 < stacked_.size(); ++i) {
    float fx, fy, fw, fh;
    stacked_[i]->ctrl->GetPos(fx, fy);
    stacked_[i]->ctrl->GetSize(fw, fh);
    if (y >= fy + fh && y < fy + fh + kFrameGap) return int(i);
  }
  return -1;
}

bool Shell::StartDrag(float y) {
  dragGap_ = GapAt(y);
  if (dragGap_ < 0) return false;
  float x, top, w, h, bottomTop, bottomHeight;
  stacked_[size_t(dragGap_)]->ctrl->GetPos(x, top);
  stacked_[size_t(dragGap_) + 1]->ctrl->GetPos(x, bottomTop);
  stacked_[size_t(dragGap_) + 1]->ctrl->GetSize(w, bottomHeight);
  dragFrom_ = y;
  dragTop_ = top;
  dragBottom_ = bottomTop + bottomHeight;
  // Every frame of the page keeps its height as its share from now on.
  for (Frame* f : stacked_) {
    f->ctrl->GetSize(w, h);
    f->share = std::max(1, int(h));
  }
  return true;
}

void Shell::Drag(float y) {
  if (dragGap_ < 0 || size_t(dragGap_) + 1 >= stacked_.size()) return;
  constexpr float kMinFrame = 24;
  const float span = dragBottom_ - dragTop_ - kFrameGap;  // both frames' heights together
  if (span < 2 * kMinFrame) return;
  Frame* upper = stacked_[size_t(dragGap_)];
  Frame* lower = stacked_[size_t(dragGap_) + 1];
  // The boundary follows the pointer from where the drag began.
  const float start = float(upper->share);
  const float upperHeight = std::clamp(start + (y - dragFrom_), kMinFrame, span - kMinFrame);
  dragFrom_ += upperHeight - start;
  upper->share = std::max(1, int(upperHeight));
  lower->share = std::max(1, int(span - upperHeight));
  Layout();
}

void Shell::EndDrag() {
  if (dragGap_ < 0) return;
  dragGap_ = -1;
  MarkDirty();
}

void Shell::MakePageFrames(int page) {
  if (!pagesMade_.insert(page).second) return;
  bool anySaved = false;
  for (const FrameEntry& e : restored_.frames) {
    if (e.group != page) continue;
    anySaved = true;
    if (const FrameClass* cls = ClassNamed(e.className)) MakeFrame(*cls, page, &e);
  }
  if (anySaved) return;
  for (const FrameClass& c : std::vector<FrameClass>(classes_)) {
    if (c.page == page) MakeFrame(c, page, nullptr);
  }
}

void Shell::ShowPage(int page) {
  if (closed_) return;
  if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
  const bool changed = page != active_;
  active_ = page;
  if (firstTurnDone_) MakePageFrames(page);
  HideMenu();
  PostRebuild();
  Layout();
  if (!changed) return;
  MarkDirty();
  RaiseEvent(korvane::kFrameEventPage, page);
  bus_.Send(page, nullptr, "MainShell", "SwitchTab", "");
}

void Shell::FrameAction(Frame* f, int code) {
  if (code != 5) return;
  f->maximized = !f->maximized;
  if (f->maximized) {
    for (auto& other : frames_) {
      if (other.get() != f && other->group == f->group) other->maximized = false;
    }
  }
  Layout();
}

void Shell::OpenClass(const std::wstring& name) {
  const FrameClass* cls = ClassNamed(name);
  if (cls == nullptr) return;
  for (auto& f : frames_) {
    if (f->className == name && f->group == active_ && f->hidden) {
      f->hidden = false;
      MarkDirty();
      Layout();
      return;
    }
  }
  MakeFrame(FrameClass(*cls), active_, nullptr);
  Layout();
}

void Shell::CloseLastClicked() {
  if (lastClicked_ == nullptr || lastClicked_->hidden) return;
  lastClicked_->hidden = true;
  lastClicked_->maximized = false;
  MarkDirty();
  Layout();
}

void Shell::OnMouseHook(platform::window::Message& msg) {
  if (form_ == nullptr || msg.window != form_->GetHwnd()) return;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  VLCtrl* hit = form_->GetInline()->GetCtrlByFormPos(float(msg.pt.x / scale), float(msg.pt.y / scale));
  for (VLCtrl* c = hit; c != nullptr; c = c->GetParentCtrl()) {
    for (auto& f : frames_) {
      if (f->ctrl == c) {
        lastClicked_ = f.get();
        return;
      }
    }
  }
}

// ---- Workspace -------------------------------------------------------------------

Workspace Shell::CurrentWorkspace() const {
  Workspace ws;
  ws.pages = pages_;
  ws.activePage = active_;
  for (const auto& f : frames_) {
    if (f->hidden || f->zone == nullptr) continue;
    ws.frames.push_back(FrameEntry{f->className, f->group, f->share, f->record});
  }
  // Saved frames of pages not shown yet, and of classes not registered in
  // this run, are kept as they were.
  for (const FrameEntry& e : restored_.frames) {
    if (pagesMade_.count(e.group) == 0 && ClassNamed(e.className) != nullptr) ws.frames.push_back(e);
  }
  for (const FrameEntry& e : unknownEntries_) ws.frames.push_back(e);
  return ws;
}

void Shell::SaveNow() {
  if (!firstTurnDone_) return;  // nothing restored yet: keep the file as it is
  dirty_ = false;
  std::string error;
  if (!SaveWorkspace(workspacePath_, CurrentWorkspace(), &error)) log_.Error("workspace not saved: %s", error.c_str());
}

bool Shell::LoadFrameLayout(void* layout, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return false;
  std::memset(buffer, 0, size_t(size));
  Frame* f = nullptr;
  for (auto& frame : frames_) {
    if (frame.get() == layout) f = frame.get();
  }
  if (making_ != nullptr && layout == making_) f = making_;
  if (f == nullptr || !f->hasRecord) {
    log_.Warn("unknown layout handle refused");
    return false;
  }
  const size_t n = std::min(f->record.size(), size_t(size) - 1);
  std::memcpy(buffer, f->record.data(), n);
  return true;
}

bool Shell::SaveFrameLayout(void* window, const char* text) {
  if (text == nullptr) return false;
  const size_t length = strnlen(text, korvane::kFrameLayoutLimit);
  Frame* f = FrameOfWindow(window);
  if (f == nullptr) f = making_;  // the frame being made saves before it is returned
  if (f == nullptr) {
    log_.Warn("layout of a window that is not a frame refused");
    return false;
  }
  if (length >= size_t(korvane::kFrameLayoutLimit)) {
    log_.Warn("layout of %s refused: 8,000 bytes or more", Narrow(f->className).c_str());
    return false;
  }
  f->record.assign(text, length);
  f->hasRecord = true;
  MarkDirty();
  return true;
}

// ---- Registrations ---------------------------------------------------------------

bool Shell::RegisterFrameClass(int page, int classId, const wchar_t* className, const wchar_t* caption,
                               FrameFactory factory) {
  if (closed_ || className == nullptr || factory == nullptr || wcslen(className) == 0 || wcslen(className) > 63) {
    return false;
  }
  FrameClass cls{page, classId, className, caption != nullptr ? caption : L"", factory};
  for (FrameClass& c : classes_) {
    if (c.name == cls.name) {
      c = cls;
      return true;
    }
  }
  classes_.push_back(cls);
  unknownEntries_.erase(std::remove_if(unknownEntries_.begin(), unknownEntries_.end(),
                                       [&](const FrameEntry& e) { return e.className == cls.name; }),
                        unknownEntries_.end());
  // Pages already shown get the frames of a class registered late: its
  // saved ones, else one on its own page.
  if (firstTurnDone_) {
    bool anySaved = false;
    for (const FrameEntry& e : std::vector<FrameEntry>(restored_.frames)) {
      if (e.className != cls.name || pagesMade_.count(e.group) == 0) continue;
      anySaved = true;
      MakeFrame(cls, e.group, &e);
    }
    if (!anySaved && pagesMade_.count(page) != 0) MakeFrame(cls, page, nullptr);
    Layout();
  }
  return true;
}

bool Shell::AddMenuCommand(int menu, int commandId, int subMenu, const wchar_t* name, const wchar_t* caption,
                           korvane::MenuCallback callback, int flag) {
  if (closed_) return false;
  if ((name != nullptr && wcsnlen(name, 64) > 63) || (caption != nullptr && wcsnlen(caption, 1025) > 1024)) {
    log_.Warn("menu command %d refused: name or caption too long", commandId);
    return false;
  }
  MenuItem item = Item(menu, commandId, caption != nullptr ? caption : L"", callback, 0);
  item.subMenu = subMenu;
  item.name = name != nullptr ? name : L"";
  if (item.caption.empty()) item.caption = item.name;
  item.checkable = flag != 0;
  for (MenuItem& m : menuItems_) {
    if (m.id == commandId) {
      item.checked = item.checkable && m.checked;
      m = item;
      return true;
    }
  }
  menuItems_.push_back(item);
  return true;
}

void Shell::RemoveMenuCommand(int commandId) {
  menuItems_.erase(std::remove_if(menuItems_.begin(), menuItems_.end(),
                                  [&](const MenuItem& m) { return m.id == commandId; }),
                   menuItems_.end());
}

bool Shell::AddHeaderCtrl(int index, void* control, int) {
  if (closed_ || control == nullptr) return false;
  auto* ctrl = static_cast<VLCtrl*>(control);
  auto it = headerCtrls_.find(index);
  if (it != headerCtrls_.end()) header_.DelChild(it->second);
  if (!header_.AddChild(ctrl)) return false;
  headerCtrls_[index] = ctrl;
  Layout();
  return true;
}

void Shell::SetHeaderCtrlWidth(int index, int width) {
  headerWidths_[index] = std::max(0, width);
  Layout();
}

bool Shell::AddStatusBarCtrl(int position, void* control, int visible) {
  if (closed_ || control == nullptr) return false;
  auto* ctrl = static_cast<VLCtrl*>(control);
  auto it = statusCtrls_.find(position);
  if (it != statusCtrls_.end()) statusBar_.DelChild(it->second);
  if (!statusBar_.AddChild(ctrl)) return false;
  statusCtrls_[position] = ctrl;
  if (visible != 0) ctrl->Show();
  Layout();
  return true;
}

bool Shell::RegisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback callback) {
  if (closed_ || callback == nullptr) return false;
  const HotKey key{f1 != 0, f2 != 0, f3 != 0, vkey, callback};
  for (const HotKey& k : hotKeys_) {
    if (k.f1 == key.f1 && k.f2 == key.f2 && k.f3 == key.f3 && k.vkey == vkey && k.callback == callback) return true;
  }
  hotKeys_.push_back(key);
  return true;
}

bool Shell::UnregisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback callback) {
  const auto before = hotKeys_.size();
  hotKeys_.erase(std::remove_if(hotKeys_.begin(), hotKeys_.end(),
                                [&](const HotKey& k) {
                                  return k.f1 == (f1 != 0) && k.f2 == (f2 != 0) && k.f3 == (f3 != 0) &&
                                         k.vkey == vkey && k.callback == callback;
                                }),
                 hotKeys_.end());
  return hotKeys_.size() != before;
}

bool TypesText(unsigned vkey) {
  return (vkey >= 'A' && vkey <= 'Z') || (vkey >= '0' && vkey <= '9') || vkey == VK_SPACE ||
         (vkey >= VK_NUMPAD0 && vkey <= VK_DIVIDE) || (vkey >= 0xBA && vkey <= 0xC0) || (vkey >= 0xDB && vkey <= 0xDF) ||
         vkey == 0xE2;
}

bool Shell::OnKeyHook(platform::window::Message& msg) {
  if (closed_ || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
  const int vkey = int(msg.wParam & 0xFF);
  if (vkey == int(VK_SHIFT) || vkey == int(VK_CONTROL) || vkey == int(VK_MENU)) return false;
  const int alt = ComGetAsyncKeyState(VK_MENU) ? 1 : 0;
  const int ctrl = ComGetAsyncKeyState(VK_CONTROL) ? 1 : 0;
  const int shift = ComGetAsyncKeyState(VK_SHIFT) ? 1 : 0;
  if (alt == 0 && ctrl == 0 && TypesText(unsigned(vkey))) {
    // Typing into a text box, of any form, wins over a hot key of a plain key.
    VLForm* target = msg.window == nullptr               ? nullptr
                     : msg.window == form_->GetHwnd()    ? form_
                                                         : vorn::FormOfWindow(msg.window->Id());
    if (target == nullptr) return false;  // a window of no form: the key goes nowhere
    if (dynamic_cast<VCEdit*>(target->GetFocusCtrl()) != nullptr) return false;
  }
  const std::vector<HotKey> keys = hotKeys_;  // a callback may (un)register keys
  for (const HotKey& k : keys) {
    if (k.vkey != vkey || k.f1 != alt || k.f2 != ctrl || k.f3 != shift) continue;
    if (closed_) return false;
    if (k.callback(alt, ctrl, shift, vkey)) return true;
  }
  return false;
}

bool Shell::AddFrameEventSink(IFrameEvent* sink) {
  if (closed_ || sink == nullptr) return false;
  if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
  return true;
}

void Shell::RaiseEvent(int event, int64_t a, int64_t b) {
  const std::vector<IFrameEvent*> snapshot = sinks_;
  for (IFrameEvent* sink : snapshot) {
    if (closed_) return;
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) continue;
    try {
      sink->OnFrameEvent(event, a, b);
    } catch (...) {
      log_.Error("a frame-event sink threw on event %d", event);
    }
  }
}

// ---- Tool bars -------------------------------------------------------------------

bool Shell::AddToolbarCommand(int bar, int commandId, const wchar_t* caption, wchar_t glyph, const char* command,
                              const char* parameter, const wchar_t* label) {
  if (closed_ || (bar != 0 && bar != 1) || command == nullptr) return false;
  if (strnlen(command, 64) > 63 || (parameter != nullptr && strnlen(parameter, 64 * 1024 + 1) > 64 * 1024)) {
    log_.Warn("tool-bar command refused: name or parameter too long");
    return false;
  }
  ToolButton t{commandId, caption != nullptr ? caption : L"", glyph, command, parameter != nullptr ? parameter : "",
               label != nullptr ? label : L""};
  bool replaced = false;
  for (ToolButton& b : bars_[bar]) {
    if (b.id == commandId) {
      b = t;
      replaced = true;
    }
  }
  if (!replaced) bars_[bar].push_back(t);
  PostRebuild();
  return true;
}

void Shell::RemoveToolbarCommand(int bar, int commandId) {
  if (bar != 0 && bar != 1) return;
  auto& list = bars_[bar];
  const auto before = list.size();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const ToolButton& t) { return t.id == commandId; }),
             list.end());
  if (list.size() != before) PostRebuild();
}

int Shell::GetToolbarCommands(int bar, int* ids, int max) {
  if ((bar != 0 && bar != 1) || ids == nullptr || max <= 0) return 0;
  int n = 0;
  for (const ToolButton& t : bars_[bar]) {
    if (n >= max) break;
    ids[n++] = t.id;
  }
  return n;
}

// ---- Options, skin, colours ----------------------------------------------------

void Shell::SetOption(int key, int value) {
  if (key == 3) value = value != 0 ? 1 : 0;
  const int old = GetOption(key);
  options_[key] = value;
  if (key == 3 && old != value) RaiseEvent(korvane::kFrameEventOption);
}

void Shell::SaveOptions(void*) {
  for (const auto& [key, value] : options_) {
    platform::ProfileWriteString(optionsPath_, "Options", std::to_string(key), std::to_string(value).c_str());
  }
  platform::ProfileWriteString(optionsPath_, "MainShell", "skin", std::to_string(skin_).c_str());
}

void Shell::SetSkin(int skin) {
  skin_ = std::clamp(skin, 0, 2);
  SaveOptions(nullptr);
  RaiseEvent(korvane::kFrameEventSkin);
  RaiseEvent(korvane::kFrameEventSkinReload);
  if (form_ != nullptr) form_->Redraw();
}

void Shell::GetThemeColour(float* rgba, void* window) {
  if (rgba == nullptr) return;
  static const unsigned colours[] = {0x808080, 0xE0463C, 0x3C8CE0, 0x3CC878, 0xE0C83C,
                                     0xB45AE0, 0x3CD2D2, 0xE08C3C, 0xE05AA0};
  const int group = bus_.GroupOf(window);
  const D3DCOLORVALUE c = Rgb(colours[group >= 0 && group < 9 ? group : 0]);
  rgba[0] = c.r;
  rgba[1] = c.g;
  rgba[2] = c.b;
  rgba[3] = c.a;
}

bool Shell::CheckTradeLogin() { return AnyTradeLoginReady(link_); }

// ---- Menus and buttons -----------------------------------------------------------

std::wstring Shell::Text(int id, const wchar_t* fallback) const {
  const wchar_t* text = lang_ != nullptr ? lang_->GetString(id, -1) : nullptr;
  return text != nullptr && text[0] != L'\0' ? std::wstring(text) : std::wstring(fallback);
}

std::vector<MenuItem> Shell::MenuItems(int menu) const {
  std::vector<MenuItem> items;
  auto separator = [&] { items.push_back(Item(menu, 0, L"-", nullptr, kActionSeparator)); };
  if (menu == kWindowMenu) {
    for (const FrameClass& c : classes_) {
      MenuItem m = Item(menu, 0, c.caption.empty() ? c.name : c.caption, nullptr, kActionOpenClass);
      m.name = c.name;
      items.push_back(m);
    }
    if (!items.empty()) separator();
    items.push_back(Item(menu, 0, Text(kTextClose, L"Close"), nullptr, kActionClose));
    return items;
  }
  if (menu == kViewMenu) {
    const wchar_t* skins[] = {L"Light", L"Dark", L"Dark blue"};
    for (int skin = 0; skin < 3; ++skin) {
      MenuItem m = Item(menu, skin, Text(kTextSkin0 + skin, skins[skin]), nullptr, kActionSkin);
      m.checkable = true;
      m.checked = skin_ == skin;
      items.push_back(m);
    }
    separator();
    MenuItem swap = Item(menu, 0, Text(kTextSwapColours, L"Swap rise and fall colours"), nullptr, kActionOption3);
    swap.checkable = true;
    swap.checked = options_.count(3) != 0 && options_.at(3) != 0;
    items.push_back(swap);
    return items;
  }
  // A plug-in menu: its commands grouped by sub-menu number, in registration
  // order within a group, a separator between groups.
  std::vector<MenuItem> own;
  for (const MenuItem& m : menuItems_) {
    if (m.menu == menu) own.push_back(m);
  }
  std::stable_sort(own.begin(), own.end(), [](const MenuItem& x, const MenuItem& y) { return x.subMenu < y.subMenu; });
  for (size_t i = 0; i < own.size(); ++i) {
    if (i > 0 && own[i].subMenu != own[i - 1].subMenu) separator();
    items.push_back(own[i]);
  }
  return items;
}

void Shell::ShowMenu(int menu, VCButton* anchor) { ShowItems(menu, MenuItems(menu), anchor); }

void Shell::ShowItems(int menu, std::vector<MenuItem> items, VCButton* anchor) {
  HideMenu();
  if (popup_ != nullptr) retiredMenus_.push_back(std::move(popup_));
  popupItems_ = std::move(items);
  popup_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  popup_->SetOnCommand(static_cast<VCCallback*>(this), static_cast<VCOnMenuCommand>(&Shell::OnPopupCommand));
  for (size_t i = 0; i < popupItems_.size(); ++i) {
    const MenuItem& item = popupItems_[i];
    if (item.action == kActionSeparator) {
      popup_->InsertMenu(-1, L"-", 0);
      continue;
    }
    // An item's text "-" would make a separator of it.
    const std::wstring caption = item.caption == L"-" ? L"- " : item.caption;
    popup_->InsertMenu(-1, caption.c_str(), unsigned(i + 1));
    if (item.checkable) popup_->SetChecked(int(i), item.checked ? 1 : 0);
  }
  if (popupItems_.empty()) popup_->InsertMenu(-1, L" ", 0);  // an empty menu still shows where it is
  int fx = 0, fy = 0;
  form_->GetPos(fx, fy);
  float bx = 0, by = 0, bw = 0, bh = 0;
  if (anchor != nullptr) {
    anchor->GetFormPos(bx, by);
    anchor->GetSize(bw, bh);
  }
  openMenu_ = menu;
  popup_->Show(fx + int(bx), fy + int(by + bh));
}

void Shell::HideMenu() {
  openMenu_ = -1;
  if (popup_ != nullptr && popup_->GetView() != nullptr) popup_->Hide();
}

void Shell::OnTabClick(void* sender, unsigned short, int, int) {
  auto it = buttonPage_.find(static_cast<VCButton*>(sender));
  if (it != buttonPage_.end()) ShowPage(it->second);
}

void Shell::OnMenuBarClick(void* sender, unsigned short, int, int) {
  auto it = buttonMenu_.find(static_cast<VCButton*>(sender));
  if (it == buttonMenu_.end()) return;
  if (openMenu_ == it->second && popup_ != nullptr && popup_->GetView() != nullptr) {
    HideMenu();
    return;
  }
  ShowMenu(it->second, static_cast<VCButton*>(sender));
}

// Runs inside the menu's own command: the menu object stays alive.
void Shell::OnPopupCommand(void* sender, unsigned id) {
  if (closed_ || id == 0 || id > popupItems_.size()) return;
  const MenuItem item = popupItems_[id - 1];
  openMenu_ = -1;
  switch (item.action) {
    case kActionClose:
      CloseLastClicked();
      return;
    case kActionOpenClass:
      OpenClass(item.name);
      return;
    case kActionSkin:
      SetSkin(item.id);
      return;
    case kActionOption3:
      SetOption(3, GetOption(3) == 0 ? 1 : 0);
      return;
    case kActionSeparator:
      return;
    case kActionTool:
      SendTool(item.menu, item.id);
      return;
    default:
      break;
  }
  // A command with a check mark turns it over; the callback gets the new
  // state as its first value.
  int64_t checked = 0;
  for (MenuItem& m : menuItems_) {
    if (m.id == item.id && m.checkable) {
      m.checked = !m.checked;
      checked = m.checked ? 1 : 0;
    }
  }
  if (item.callback == nullptr) return;
  try {
    item.callback(item.id, sender, checked, 0);
  } catch (...) {
    log_.Error("menu command %d threw", item.id);
  }
}

void Shell::OnToolClick(void* sender, unsigned short, int, int) {
  auto it = buttonTool_.find(static_cast<VCButton*>(sender));
  if (it == buttonTool_.end()) return;
  SendTool(it->second.first, it->second.second);
}

void Shell::SendTool(int bar, int id) {
  if (bar != 0 && bar != 1) return;
  for (const ToolButton& t : bars_[bar]) {
    if (t.id != id) continue;
    const ToolButton copy = t;  // the list may change during the send
    const std::string parameter = copy.command == "SELF" ? std::to_string(active_) : copy.parameter;
    bus_.Send(bar == 1 ? 2 : active_, nullptr, "TOOLBAR_SENDER", copy.command.c_str(), parameter.c_str());
    return;
  }
}

void Shell::OnCaptionClick(void* sender, unsigned short, int, int) {
  auto it = buttonCaption_.find(static_cast<VCButton*>(sender));
  if (it == buttonCaption_.end()) return;
  if (it->second == 1) {
    form_->ShowMin();
    RaiseEvent(korvane::kFrameEventMinimised);
  } else {
    form_->Close();
  }
}

Shell* Instance() {
  if (g_shell == nullptr) g_shell = new Shell();  // lives as long as the process
  return g_shell;
}

TModuleLoaderApi* g_loader = nullptr;

}  // namespace
}  // namespace mainshell

KORVANE_EXPORT int OnPluginLoad(int) { return 0; }

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  mainshell::g_loader = loader;
  mainshell::Shell* shell = mainshell::Instance();
  shell->SetLoader(loader);
  // ClientLink and the workspace are taken up at the first turn of the loop:
  // ClientLink starts LoginDesk, which needs the main form first.
  shell->GetMainForm()->PostUserMsg(mainshell::kMsgFirstTurn, 0, 0);
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t* version) {
  if (version == nullptr || std::wcscmp(version, L"9.5.1.1") != 0) return nullptr;
  mainshell::Shell* shell = mainshell::Instance();
  if (mainshell::g_loader != nullptr) shell->SetLoader(mainshell::g_loader);
  return static_cast<korvane::IMainShellApi*>(shell);
}

KORVANE_EXPORT void FreePluginApi(void*) {}

// The object stays: plug-ins freed after this one still call it.
KORVANE_EXPORT int OnPluginFree() { return 0; }
