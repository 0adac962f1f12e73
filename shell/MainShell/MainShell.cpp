// Stand-in for MainShell, the client's main window: a frameless main form
// with its pages as tabs, the frames that plug-ins register by class (made
// when their page first shows, stacked, their layout records kept in the
// saved workspace), menus, header, status bar, two tool bars, hot keys, the
// skin and display options, the command bus and the shared board.
#include <sys/stat.h>

#include "Shell.h"
#include "TradeLogin.h"
#include "platform/Profile.h"

namespace mainshell {
namespace {
Shell* g_shell = nullptr;  // the one Shell, made on first use
}  // namespace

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
  if (id == kMsgStartLogin) shell_->StartLogin();
}

void StartLoginSink::OnStateChange(std::uint8_t state) {
  if (state != korvane::kStateReady || posted_.exchange(true)) return;
  form_->PostUserMsg(kMsgStartLogin, 0, 0);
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

// The built-in buttons of tool bar 0: the grid and the time-sharing chart,
// the chart's moves and zooms as the icon font's glyphs (pan left and right,
// previous and next contract, zoom in and out), the periods captioned as
// the custom period buttons are ("%d" and the unit), the drawing tools, the
// custom periods and the two order windows.
std::vector<ToolButton> BuiltInTools() {
  std::vector<ToolButton> tools;
  int id = 1;
  auto add = [&](const char* command, const char* parameter, int textId, const wchar_t* fallback, int count,
                 wchar_t glyph) {
    tools.push_back(ToolButton{id++, fallback, glyph, command, parameter, L"", textId, count});
  };
  add("GRID", "", kTextQuotes, L"Quotes", -1, 0);
  add("TLINE", "", kTextIntraday, L"Intraday", -1, 0);
  const struct {
    const char* parameter;
    wchar_t glyph;
  } moves[] = {{"left", 0xE662}, {"right", 0xE661}, {"up", 0xE719}, {"down", 0xE71A}, {"zoomin", 0xE660},
               {"zoomout", 0xE663}};
  for (const auto& m : moves) add("KLINE", m.parameter, 0, L"", -1, m.glyph);
  add("KLINE", "t0", kTextTicks, L"Ticks", -1, 0);
  const struct {
    const char* parameter;
    int textId;
    const wchar_t* unit;
    int count;
  } periods[] = {{"m1", kTextMinutes, L"min", 1},   {"m3", kTextMinutes, L"min", 3},   {"m5", kTextMinutes, L"min", 5},
                 {"m10", kTextMinutes, L"min", 10}, {"m15", kTextMinutes, L"min", 15}, {"m30", kTextMinutes, L"min", 30},
                 {"h1", kTextHours, L"h", 1},       {"m120", kTextHours, L"h", 2},     {"m180", kTextHours, L"h", 3},
                 {"m240", kTextHours, L"h", 4},     {"d1", kTextDays, L"d", 1},        {"d7", kTextDays, L"d", 7},
                 {"d30", kTextDays, L"d", 30},      {"d365", kTextDays, L"d", 365}};
  for (const auto& p : periods) add("KLINE", p.parameter, p.textId, p.unit, p.count, 0);
  add("DRAWTOOLS", "", kTextDrawTools, L"Drawing tools", -1, 0);
  add("SELF", "", kTextCustomPeriods, L"Custom periods", -1, 0);
  add("SwitchOrder", "", kTextClickOrder, L"Click order", -1, 0);
  add("SwitchDrawOrder", "", kTextLineOrder, L"Line order", -1, 0);
  return tools;
}

// ---- Shell ---------------------------------------------------------------------

Shell::Shell() {
  root_ = standin::ServerFolder();
  ::mkdir((root_ + "/config").c_str(), 0755);
  ::mkdir((root_ + "/config/MainShell").c_str(), 0755);
  workspacePath_ = root_ + "/config/MainShell/Workspace.dat";
  optionsPath_ = root_ + "/config/MainShell/Options.ini";
  bus_.log = [this](const std::string& line) { log_.Warn("%s", line.c_str()); };
  bus_.watch = [this](void* window) { return WatchOf(window); };
  bus_.serialOf = [](const void* object) { return VL_CtrlSerial(static_cast<const VLCtrl*>(object)); };
  board_.log = [this](const std::string& line) { log_.Warn("%s", line.c_str()); };
  skin_ = std::clamp(platform::ProfileGetInt(optionsPath_, "MainShell", "skin", 0), 0, 2);
  startLoginWanted_ = platform::ProfileGetInt(optionsPath_, "MainShell", "StartLogin", 1) != 0;
  for (const std::string& key : platform::ProfileKeys(optionsPath_, "Options")) {
    if (key.size() > 7 || key.find_first_not_of("0123456789") != std::string::npos) continue;
    options_[std::stoi(key)] = platform::ProfileGetInt(optionsPath_, "Options", key, 0);
  }
  bars_[0] = BuiltInTools();

  form_ = new ShellForm(this);
  form_->SetFormStyle(0);
  form_->SetCaption(L"korvane v9.5");
  form_->SetInlineBgColor(Rgb(0x20232A));
  for (Box* box : {&caption_, &menuBar_, &toolbar0_, &toolbar1_, &drawbar_, &pageArea_, &statusBar_})
    form_->AddInline(box);
  form_->AddInline(&ticker_);
  caption_.AddChild(&tabs_);
  caption_.AddChild(&header_);
  caption_.SetBgColor(Rgb(0x2B2F3A));
  menuBar_.SetBgColor(Rgb(0x30343F));
  toolbar0_.SetBgColor(Rgb(0x353A46));
  toolbar1_.SetBgColor(Rgb(0x3A3F4C));
  drawbar_.SetBgColor(Rgb(0x353A46));
  statusBar_.SetBgColor(Rgb(0x2B2F3A));
  pageArea_.SetBgColor(Rgb(0x181A20));
  ticker_.SetSize(1, 1);
  PlaceMainForm();
  // Pages by default; the workspace's own list replaces them at the first turn.
  pages_ = Workspace::Defaults().pages;
  Rebuild();
}

// A trading terminal fills its screen: the main window takes the primary
// monitor's work area when that has room for 1280 x 800 DIPs, else it opens
// at that size.
void Shell::PlaceMainForm() {
  constexpr unsigned kWidth = 1280, kHeight = 800;
  const std::vector<platform::window::MonitorInfo> monitors = platform::window::GetMonitors();
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  if (!monitors.empty()) {
    const RECT& work = monitors.front().work;
    const unsigned w = unsigned((work.right - work.left) / scale), h = unsigned((work.bottom - work.top) / scale);
    if (w >= kWidth && h >= kHeight) {
      form_->SetPos(int(work.left / scale), int(work.top / scale));
      form_->SetSize(w, h);
      return;
    }
  }
  form_->SetPos(40, 40);
  form_->SetSize(kWidth, kHeight);
}

void Shell::FirstTurn() {
  if (firstTurnDone_ || closed_) return;
  firstTurnDone_ = true;
  std::string brokenAs, error;
  restored_ = LoadWorkspace(workspacePath_, &brokenAs, &error);
  if (!brokenAs.empty()) log_.Error("workspace could not be read; kept as %s, defaults used", brokenAs.c_str());
  if (!error.empty()) log_.Error("workspace could not be read nor kept aside (%s); defaults used", error.c_str());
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
  // With the login window at start, the main window comes once that window
  // is done (a trade login ready, or the window closed): the trader sees
  // the login first. Without ClientLink there is nothing to wait for.
  holdMainForm_ = startLoginWanted_ && loader_ != nullptr;
  if (!holdMainForm_) form_->Show();
  MakePageFrames(active_);
  Rebuild();  // not inside a click: the old buttons may go now
  RaiseEvent(korvane::kFrameEventPage, active_);
  // The loader started every plug-in before this first turn of the loop.
  RaiseEvent(korvane::kFrameEventUpdate);
  if (loader_ != nullptr) {
    link_ = static_cast<korvane::IClientLink*>(
        loader_->CreatePluginApi(korvane::kClientLinkName, korvane::kClientLinkVersion));
  }
  if (link_ == nullptr) {
    log_.Error("ClientLink is missing: no connection to the server");
    ShowMainForm();
    return;
  }
  if (!startLoginWanted_) log_.Info("the login window at start is switched off ([MainShell] StartLogin=0)");
  if (startLoginWanted_) {
    startSink_ = std::make_unique<StartLoginSink>(form_);
    link_->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(startSink_.get()));
  }
  const int rc = link_->Start(false);
  log_.Info("ClientLink started: %d", rc);
  startTries_ = rc == -3 ? 1 : 0;
  if (rc != 0 && rc != -3) ShowMainForm();  // no ready step will come
}

void Shell::ShowMainForm() {
  if (!holdMainForm_ || closed_) return;
  holdMainForm_ = false;
  form_->Show();
  Layout();
  log_.Info("main window shown");
}

void Shell::StartLogin() {
  if (startLoginDone_ || closed_) return;
  startLoginDone_ = true;
  if (CheckTradeLogin()) {
    log_.Info("a trade login is ready: no login window at start");
    ShowMainForm();
    return;
  }
  log_.Info("first ready step without a trade login: asking for the login window");
  // The login window runs modally: the send returns once it closed.
  bus_.Send(0, nullptr, "MainShell", "ShowLoginDesk", "");
  ShowMainForm();
}

void Shell::Tick() {
  if (closed_) return;
  if (dirty_) SaveNow();
  // A server side that never reaches its ready step must not keep the main
  // window away for good.
  if (holdMainForm_ && !startLoginDone_ && ++heldTicks_ >= 60) {
    log_.Warn("no ready step within 60 s: the main window is shown without the login window");
    ShowMainForm();
  }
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
      ShowMainForm();  // its notice says the link is down
    } else {
      log_.Info("the server is not there yet (try %d)", startTries_);
    }
  }
}

char Shell::CloseRequested() {
  if (closed_) return 0;
  bus_.Send(0, nullptr, "MainShell", "QuitNotice", "");
  SaveNow();
  SaveOptions(nullptr);
  closed_ = true;
  if (link_ != nullptr && startSink_ != nullptr)
    link_->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(startSink_.get()));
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

Shell* Instance() {
  if (g_shell == nullptr) g_shell = new Shell();  // lives as long as the process
  return g_shell;
}

TModuleLoaderApi* g_loader = nullptr;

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
