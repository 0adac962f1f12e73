// A client plug-in that drives MainShell from a test: it registers frame
// classes on pages 1, 0, 2 and 3, a menu command, tool-bar buttons, a hot key
// (twice), command-bus receivers in groups 0 to 3 and a frame-event sink,
// then reads commands, one a line, from the FIFO <root>/probe.in and answers
// on the FIFO <root>/probe.out. Commands run on the UI thread. With
// ClientLink installed it also records ClientLink's callbacks and answers
// "lk ..." commands (LinkProbe.cpp), "qb ..." commands through QuoteBoard
// (QuoteBoardProbe.cpp) and "fp ..." commands through FuncPanels
// (FuncPanelsProbe.cpp), "ct ..." commands through ClickTrader
// (ClickTraderProbe.cpp), "ld ..." commands through LoginDesk
// (LoginDeskProbe.cpp), "qf ..." commands about QuoteFrames' quote frame
// (QuoteFramesProbe.cpp), "tv ..." commands through the chain tests'
// TradeViews (TradeViewsProbe.cpp) and "ao ..." commands through the chain
// tests' AutoOrder (AutoOrderProbe.cpp).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <chrono>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCButton.h>
#include <korvane/vorn/VCEdit.h>
#include <korvane/vorn/VCGridCtrl.h>
#include <korvane/vorn/VCMenu.h>
#include <korvane/vorn/VCMenuView.h>

#include "platform/Codepage.h"
#include "ClickTraderProbe.h"
#include "FormPicture.h"
#include "FuncPanelsProbe.h"
#include "MacroKeysProbe.h"
#include "QuantLinkProbe.h"
#include "SeenProbe.h"
#include "ChartSeenProbe.h"
#include "WindowSeenProbe.h"
#include "GridSeenProbe.h"
#include "LoginSeenProbe.h"
#include "InkSeenProbe.h"
#include "LinkProbe.h"
#include "LoginDeskProbe.h"
#include "QuoteBoardProbe.h"
#include "QuoteFramesProbe.h"
#include "AutoOrderProbe.h"
#include "TradeViewsProbe.h"
#include "DrawnMenuProbe.h"
#include "WindowPressProbe.h"
#include "PopupWheelProbe.h"
#include "WindowClicksProbe.h"
#include "platform/Process.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace {

using korvane::IMainShellApi;

IMainShellApi* g_shell = nullptr;
int g_language = 0;
int g_in = -1, g_out = -1;
std::string g_pending;
// A command may come tagged, "@<n> <command>": every line said from its
// start until the next command starts (its answers, also those a callback
// of another thread says for it, and whatever a loop it runs says) carries
// the tag, so the test matches each answer to its own command and never
// takes the answer of an earlier one for it. A command run from a loop of
// another hands the tag back when it ends.
std::mutex g_tagLock;
std::string g_tag;  // under g_tagLock
int g_depth = 0;    // commands running (UI thread)

std::string CurrentTag() {
  std::lock_guard<std::mutex> lock(g_tagLock);
  return g_tag;
}

std::string SwapTag(std::string tag) {
  std::lock_guard<std::mutex> lock(g_tagLock);
  std::swap(g_tag, tag);
  return tag;
}

// The lines go out without holding up the thread that says them: a line
// the FIFO takes at once is written there, the rest waits in a queue that a
// writer thread of its own passes on as the test reads. ClientLink's, the
// quote source's and the strategies' callbacks say lines, and a test that
// watches something else for a while (a strategy's trace file) must not
// stop them while the FIFO is full. The queue holds up its sayers only past
// its bound, so that a test that never reads cannot exhaust the memory.
class LineOut {
 public:
  static constexpr std::size_t kQueueBound = std::size_t{64} << 20;
  static constexpr int kGiveUpMs = 10000;

  void Start(int fd) {
    fd_ = fd;
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    thread_ = new std::thread([this] { Run(); });
  }
  // Passes on what is queued (given up once the FIFO took nothing for
  // 10 s), then says lines directly again.
  void Stop() {
    if (thread_ == nullptr || joined_) return;
    {
      std::lock_guard<std::mutex> lock(lock_);
      stop_ = true;
    }
    stopping_ = true;
    wake_.notify_all();
    room_.notify_all();
    thread_->join();
    joined_ = true;
  }
  void Say(const std::string& line) {
    std::unique_lock<std::mutex> lock(lock_);
    std::size_t done = 0;
    if (queued_.empty() && !writing_) {
      const ssize_t n = ::write(fd_, line.data(), line.size());
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        std::perror("probe write");
        return;
      }
      done = n > 0 ? std::size_t(n) : 0;
      if (done == line.size()) return;
    }
    if (thread_ == nullptr || ended_) {
      // No writer (any more): the caller waits, as long as the test reads.
      WriteAll(line.data() + done, line.size() - done, true);
      return;
    }
    room_.wait(lock, [&] { return queued_.size() < kQueueBound || stop_; });
    queued_.append(line, done, std::string::npos);
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queued_.empty(); });
      if (queued_.empty()) break;
      std::string chunk;
      chunk.swap(queued_);
      writing_ = true;
      room_.notify_all();
      lock.unlock();
      const bool ok = WriteAll(chunk.data(), chunk.size(), false);
      lock.lock();
      writing_ = false;
      if (!ok) break;
    }
    queued_.clear();
    ended_ = true;
    room_.notify_all();
  }
  // Waits for the FIFO's room while the test reads; once the probe stops
  // (or when a sayer writes itself), gives up after 10 s in which the FIFO
  // took nothing.
  bool WriteAll(const char* data, std::size_t size, bool bounded) {
    int idleMs = 0;
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n > 0) {
        data += n;
        size -= std::size_t(n);
        idleMs = 0;
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        std::perror("probe write");
        return false;
      }
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 100) == 0 && (bounded || stopping_) && (idleMs += 100) >= kGiveUpMs)
        return false;
    }
    return true;
  }

  int fd_ = -1;
  // Never destroyed: the process may end without OnPluginFree, and a
  // joinable thread's destructor would end it abnormally.
  std::thread* thread_ = nullptr;
  bool joined_ = false;  // UI thread only
  std::mutex lock_;
  std::condition_variable wake_, room_;
  std::string queued_;       // under lock_, as the three flags
  bool writing_ = false;
  bool stop_ = false;
  bool ended_ = false;
  std::atomic<bool> stopping_{false};
};
LineOut* g_lineOut = nullptr;

void Say(const std::string& line) {
  if (g_out < 0 || g_lineOut == nullptr) return;
  g_lineOut->Say(CurrentTag() + line + "\n");
}

// The command runs again at the next tick, under its own tag.
void Requeue(const std::string& line) { g_pending.insert(0, CurrentTag() + line + "\n"); }

// The record the page-1 frame saves: "$", GBK and every printable byte.
std::string Record(size_t size) {
  std::string r = "$\xD6\xD0\xCE\xC4;";
  for (size_t i = 0; r.size() < size; ++i) r += char(0x20 + i % 0x5F);
  r.resize(size);
  return r;
}

class Fill : public VLCtrl {
 protected:
  void OnDraw(void* target, char) override {
    float w, h;
    GetSize(w, h);
    D3DCOLORVALUE c;
    GetBgColor(c);
    static_cast<platform::gfx::RenderTarget*>(target)->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(c));
  }
};

class Zone : public VLCtrlZone {
 public:
  Zone(const char* name, int group) : name_(name), group_(group) { fill_.SetBgColor({0.f, 0.8f, 0.2f, 1.f}); }
  // As the frames of the plug-ins do, the control goes to (0, 0) of its zone.
  void SetZoneSize(float w, float h) override {
    fill_.SetPos(0, 0);
    size_ = {w, h};
  }
  void OnZoneEvent(void* host, int64_t, int64_t) override {
    host_ = static_cast<korvane::FrameHost*>(host);
    ++zoneEvents_;
  }
  const wchar_t* GetZoneName() override { return L"probe"; }
  VLCtrl* GetCtrl() override { return &fill_; }
  const char* name_;
  int group_;
  std::pair<float, float> size_{0, 0};
  korvane::FrameHost* host_ = nullptr;
  int zoneEvents_ = 0;
  Fill fill_;
};

Zone* g_page1 = nullptr;
Zone* g_page3 = nullptr;

template <int N>
VLCtrlZone* Factory(void*, int group, void* layout, int) {
  static const char* names[] = {"P1", "P0", "P2", "P3"};
  auto* zone = new Zone(names[N], group);  // MainShell keeps every frame
  std::string line = std::string("factory ") + names[N] + " group " + std::to_string(group) + " handle " +
                     (layout != nullptr ? "1" : "0");
  if (layout != nullptr) {
    char buffer[8001];
    const bool ok = g_shell->LoadFrameLayout(layout, buffer, sizeof buffer);
    const std::string got(buffer);
    line += std::string(" load ") + (ok ? "1" : "0") + " size " + std::to_string(got.size()) + " match " +
            (got == Record(got.size()) ? "1" : "0");
  }
  if (N == 0) g_page1 = zone;
  if (N == 3) g_page3 = zone;
  Say(line);
  if (layout != nullptr) {
    // A buffer shorter than the record: size - 1 bytes and the terminator.
    char shortBuffer[4] = {'x', 'x', 'x', 'x'};
    const bool ok = g_shell->LoadFrameLayout(layout, shortBuffer, sizeof shortBuffer);
    Say(std::string("short ") + names[N] + " " + (ok ? "1" : "0") + " " +
        std::to_string(strnlen(shortBuffer, sizeof shortBuffer)));
  } else if (N == 3) {
    // A frame saves its layout while its factory still runs.
    const bool ok = g_shell->SaveFrameLayout(zone, "P3 in factory");
    Say(std::string("factory save ") + (ok ? "1" : "0"));
  }
  return zone;
}

// Two classes registered late whose factories return one and the same zone.
Zone* g_shared = nullptr;
int g_sharedCalls = 0;
VLCtrlZone* SharedFactory(void*, int group, void*, int) {
  if (g_shared == nullptr) g_shared = new Zone("TW", group);
  ++g_sharedCalls;
  return g_shared;
}

// A class registered late on page 1, below the page-1 frame.
Zone* g_split = nullptr;
VLCtrlZone* SplitFactory(void*, int group, void*, int) {
  g_split = new Zone("SP", group);
  return g_split;
}

// Top and height of a zone's control in the form, and the size it was given.
std::string Geometry(Zone* zone) {
  float x = 0, y = 0, w = 0, h = 0;
  if (zone == nullptr || !zone->fill_.GetFormPos(x, y)) return "none";
  zone->fill_.GetSize(w, h);
  return std::to_string(int(y)) + " " + std::to_string(int(h)) + " zone " + std::to_string(int(zone->size_.second));
}

// How often the shared zone was made and placed, whether it shows and is
// sized, and how often it was given its host.
void SayShared(const char* what) {
  int placed = 0;
  if (g_shared != nullptr && g_shared->fill_.GetParentCtrl() != nullptr) {
    VLCtrl* kids[16];
    const int n = g_shared->fill_.GetParentCtrl()->GetChildCtrls(kids, 16);
    for (int i = 0; i < n; ++i) placed += kids[i] == &g_shared->fill_ ? 1 : 0;
  }
  const bool sized = g_shared != nullptr && g_shared->size_.first > 0 && g_shared->size_.second > 0;
  Say(std::string(what) + " calls " + std::to_string(g_sharedCalls) + " placed " + std::to_string(placed) +
      " events " + std::to_string(g_shared != nullptr ? g_shared->zoneEvents_ : -1) + " shown " +
      (g_shared != nullptr && g_shared->fill_.IsShow() && sized ? "1" : "0"));
}

char g_windows[4][16];  // receiver windows of groups 0..3 (keys only)

void Receiver(void*, void* receiver, const char* sender, const char* command, const char* text) {
  const long group = (static_cast<char*>(receiver) - &g_windows[0][0]) / 16;
  Say("rx" + std::to_string(group) + " " + sender + " " + command + " [" + text + "]");
}

bool HotKey(int f1, int f2, int f3, int vkey) {
  Say("hotkey " + std::to_string(f1) + std::to_string(f2) + std::to_string(f3) + " " + std::to_string(vkey));
  return true;
}

bool Menu(int id, void*, int64_t checked, int64_t) {
  Say("menu " + std::to_string(id) + " " + std::to_string(checked));
  return true;
}

// The buttons of the main form, depth first in child order.
void CollectButtons(VLCtrl* ctrl, std::vector<VCButton*>& out) {
  if (auto* b = dynamic_cast<VCButton*>(ctrl)) out.push_back(b);
  VLCtrl* kids[16];
  const int n = ctrl->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i) CollectButtons(kids[i], out);
}
std::vector<VCButton*> Buttons() {
  std::vector<VCButton*> out;
  CollectButtons(g_shell->GetMainForm()->GetInline(), out);
  return out;
}
std::string ButtonText(VCButton* b) {
  wchar_t text[256] = {};
  b->GetText(text, 256);
  return platform::FromWide(text, platform::kCodePageUtf8);
}

// The shown grid whose first column's title is `title`.
VCGridCtrl* FindGridIn(VLCtrl* ctrl, const std::wstring& title) {
  if (ctrl == nullptr) return nullptr;
  if (auto* grid = dynamic_cast<VCGridCtrl*>(ctrl)) {
    VC_COLUMN_INFO info{};
    const wchar_t* head = grid->GetColCount() > 0 ? grid->GetColumnInfo(0, info) : nullptr;
    if (grid->IsVisible() && head != nullptr && title == head) return grid;
  }
  VLCtrl* kids[16];
  const int n = ctrl->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i)
    if (VCGridCtrl* found = FindGridIn(kids[i], title)) return found;
  return nullptr;
}
// In the main form, or (`inFocus`) in the form of the window that has the
// keyboard when that is not the main form.
VCGridCtrl* FindGrid(const std::string& title, bool inFocus) {
  const std::wstring wide = platform::ToWide(title, platform::kCodePageUtf8);
  if (!inFocus) return FindGridIn(g_shell->GetMainForm()->GetInline(), wide);
  platform::window::Window* focus = platform::window::GetFocusWindow();
  VLForm* form = focus != nullptr && focus->IsVisible() ? VL_FormOfWindow(focus) : nullptr;
  if (form == nullptr || form == g_shell->GetMainForm()) return nullptr;
  return FindGridIn(form->GetInline(), wide);
}

// The menu open now: the tool window its level shows in.
platform::window::Window* OpenMenuWindow() {
  for (platform::window::Window* w : platform::window::AllWindows()) {
    if (w->GetKind() == platform::window::WindowKind::Tool && w->IsVisible()) return w;
  }
  return nullptr;
}

// The menu view a menu's window shows, found in its control tree.
VCMenuView* FindMenuView(VLCtrl* ctrl) {
  if (ctrl == nullptr) return nullptr;
  if (auto* view = dynamic_cast<VCMenuView*>(ctrl)) return view;
  VLCtrl* kids[16];
  const int n = ctrl->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i)
    if (VCMenuView* view = FindMenuView(kids[i])) return view;
  return nullptr;
}

struct Sink : korvane::IFrameEvent {
  int OnFrameEvent(int event, int64_t a, int64_t) override {
    Say("event " + std::to_string(event) + " " + std::to_string(a));
    return 0;
  }
} g_sink;

// Controls a plug-in hands MainShell and then deletes without taking them
// back: a bus receiver and a frame-event sink that are controls.
void* g_goneReceiver = nullptr;
void GoneReceiver(void*, void* receiver, const char*, const char* command, const char*) {
  if (receiver == g_goneReceiver) Say(std::string("rx gone ") + command);
}
struct SinkCtrl : VLCtrl, korvane::IFrameEvent {
  int OnFrameEvent(int event, int64_t, int64_t) override {
    Say("sink gone " + std::to_string(event));
    return 0;
  }
};

// A second form with a text box, for keys typed outside the main form, and
// a text box of a plug-in's own kind (not a VCEdit).
VLForm* g_other = nullptr;
VCEdit* g_otherEdit = nullptr;
class TPriceEdit : public VLCtrl {};
TPriceEdit* g_priceEdit = nullptr;
bool g_shiftHeld = false;  // "plain" with Shift: let go by the next command

// Two callbacks of one key: the first unregisters the second and leaves the
// key to it (returns false).
bool SecondOfF3(int, int, int, int) {
  Say("hotkey second");
  return true;
}
bool FirstOfF3(int, int, int, int vkey) {
  Say("hotkey first");
  g_shell->UnregisterHotKey(0, 0, 0, vkey, 1, SecondOfF3);
  return false;
}

void Inject(platform::window::InputEvent::Kind kind, unsigned vkey, VLForm* form = nullptr,
            platform::window::Window* window = nullptr) {
  platform::window::InputEvent e;
  e.kind = kind;
  e.window = window != nullptr ? window : (form != nullptr ? form : g_shell->GetMainForm())->GetHwnd();
  e.vkey = vkey;
  platform::window::InjectEvent(e);
}

// A left-button drag on the main form from (x, y) down by dy, in DIPs.
void Drag(int x, int y, int dy) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  using Kind = platform::window::InputEvent::Kind;
  const struct {
    Kind kind;
    int y;
  } steps[] = {{Kind::MouseMove, y}, {Kind::MouseDown, y}, {Kind::MouseMove, y + dy / 2}, {Kind::MouseMove, y + dy},
               {Kind::MouseUp, y + dy}};
  for (const auto& step : steps) {
    platform::window::InputEvent e;
    e.kind = step.kind;
    e.window = g_shell->GetMainForm()->GetHwnd();
    e.x = int(x * scale);
    e.y = int(step.y * scale);
    e.button = 1;
    platform::window::InjectEvent(e);
  }
}

// A click at a point of the main form, in DIPs (button 1 left, 2 right).
void Click(int x, int y, int button = 1) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  for (auto kind : {platform::window::InputEvent::Kind::MouseMove, platform::window::InputEvent::Kind::MouseDown,
                    platform::window::InputEvent::Kind::MouseUp}) {
    platform::window::InputEvent e;
    e.kind = kind;
    e.window = g_shell->GetMainForm()->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = button;
    platform::window::InjectEvent(e);
  }
}

// A left double click at a point of the main form, in DIPs: two presses,
// the second counted as the double one, as the desktop reports them.
void DoubleClick(int x, int y) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  using Kind = platform::window::InputEvent::Kind;
  const struct {
    Kind kind;
    int clicks;
  } steps[] = {{Kind::MouseMove, 1}, {Kind::MouseDown, 1}, {Kind::MouseUp, 1}, {Kind::MouseDown, 2}, {Kind::MouseUp, 2}};
  for (const auto& step : steps) {
    platform::window::InputEvent e;
    e.kind = step.kind;
    e.window = g_shell->GetMainForm()->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = 1;
    e.clicks = step.clicks;
    platform::window::InjectEvent(e);
  }
}

void Run(const std::string& line) {
  char word[32] = {};
  int n = 0;
  std::sscanf(line.c_str(), "%31s %d", word, &n);
  const std::string cmd = word;
  if (g_shiftHeld && cmd != "plain") {
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_SHIFT, g_other);
    g_shiftHeld = false;
  }
  if (cmd == "lang") {
    Say("lang " + std::to_string(g_language));
  } else if (cmd == "page") {
    g_shell->ShowPage(n);
    Say("page " + std::to_string(g_shell->GetActiveLinkGroup()));
  } else if (cmd == "save") {
    const bool ok = g_page1 != nullptr && g_shell->SaveFrameLayout(g_page1, Record(size_t(n)).c_str());
    Say("save " + std::to_string(n) + " " + (ok ? "1" : "0"));
  } else if (cmd == "group") {
    g_shell->SendGroupCommand(n, nullptr, "Probe", "ping", "\xD6\xD0;");
    Say("sent");
  } else if (cmd == "option") {
    g_shell->SetOption(5, n);
    g_shell->SetOption(3, 9);
    Say("option5 " + std::to_string(g_shell->GetOption(5)) + " option3 " + std::to_string(g_shell->GetOption(3)));
  } else if (cmd == "update") {
    g_shell->SetOption(4, n);
    Say("update option " + std::to_string(g_shell->GetOption(4)));
  } else if (cmd == "saveoptions") {
    g_shell->SaveOptions(nullptr);
    Say("options saved");
  } else if (cmd == "gone") {
    auto* header = new Fill();
    header->SetSize(40, 10);
    g_shell->AddHeaderCtrl(5, header, 0);
    auto* status = new Fill();
    status->SetSize(40, 10);
    g_shell->AddStatusBarCtrl(5, status, 1);
    auto* receiver = new Fill();
    g_goneReceiver = receiver;
    g_shell->SetLinkReceiver(receiver, 0, GoneReceiver);
    auto* sink = new SinkCtrl();
    g_shell->AddFrameEventSink(sink);
    delete header;
    delete status;
    delete receiver;
    delete sink;
    // Without AddressSanitizer new controls take those addresses at once.
    std::vector<std::unique_ptr<Fill>> fresh;
    for (int i = 0; i < 4; ++i) fresh.push_back(std::make_unique<Fill>());
    g_shell->SetHeaderCtrlWidth(5, 60);
    g_shell->SendGroupCommand(0, nullptr, "Probe", "after", "");
    g_shell->SetOption(3, g_shell->GetOption(3) != 0 ? 0 : 1);
    g_shell->GetMainForm()->Redraw();
    Say("gone done");
  } else if (cmd == "options") {
    Say("options " + std::to_string(g_shell->GetOption(5)) + " " + std::to_string(g_shell->GetOption(3)));
  } else if (cmd == "unknown") {
    // A handle MainShell never gave: refused, the buffer zero-filled.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    const bool ok = g_shell->LoadFrameLayout(&g_windows[0][0], buffer, sizeof buffer);
    bool zeroed = true;
    for (char c : buffer) zeroed = zeroed && c == 0;
    Say(std::string("unknown ") + (ok ? "1" : "0") + " zeroed " + (zeroed ? "1" : "0"));
  } else if (cmd == "maximise") {
    if (g_page1 != nullptr && g_page1->host_ != nullptr) g_page1->host_->OnAction(5);
    Say(std::string("maximised ") + (g_page1 != nullptr && g_page1->host_ != nullptr && g_page1->host_->IsMaximized() ? "1" : "0"));
  } else if (cmd == "tools") {
    int ids[100];
    const int count = g_shell->GetToolbarCommands(0, ids, 100);
    Say("tools " + std::to_string(count) + " last " + std::to_string(count > 0 ? ids[count - 1] : -1));
  } else if (cmd == "pixel") {
    // The colour drawn at the middle of the page-1 frame.
    float x = 0, y = 0, w = 0, h = 0;
    if (g_page1 == nullptr || !g_page1->fill_.GetFormPos(x, y)) {
      Say("pixel none");
      return;
    }
    g_page1->fill_.GetSize(w, h);
    VLForm* form = g_shell->GetMainForm();
    form->Redraw();
    const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
    const uint32_t argb =
        form->GetHwnd()->ReadPresentedPixel(int((x + w / 2) * scale), int((y + h / 2) * scale));
    char text[64];
    std::snprintf(text, sizeof text, "pixel %06X size %d", unsigned(argb & 0xFFFFFF), int(w > 0 && h > 0));
    Say(text);
  } else if (cmd == "caption") {
    // The main form's caption: the desktop's name of the main window.
    wchar_t text[128] = {};
    g_shell->GetMainForm()->GetCaption(text, 128);
    Say("caption " + platform::FromWide(text, platform::kCodePageUtf8));
  } else if (cmd == "tabs") {
    // Each page tab of the caption bar (80 wide, at its top): its caption and
    // the colours drawn at its upper-left inside (background) and along its
    // bottom edge, after a whole redraw.
    VLForm* form = g_shell->GetMainForm();
    form->Redraw();
    const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
    std::string all = "tabs";
    for (VCButton* b : Buttons()) {
      float x = 0, y = 0, w = 0, h = 0;
      if (!b->GetFormPos(x, y) || y != 0) continue;
      b->GetSize(w, h);
      if (w != 80) continue;
      char text[96];
      std::snprintf(text, sizeof text, " %s=%06X/%06X", ButtonText(b).c_str(),
                    unsigned(form->GetHwnd()->ReadPresentedPixel(int((x + 6) * scale), int((y + 6) * scale)) & 0xFFFFFF),
                    unsigned(form->GetHwnd()->ReadPresentedPixel(int((x + w / 2) * scale), int((y + h - 2) * scale)) &
                             0xFFFFFF));
      all += text;
    }
    // With KORVANE_SCREENSHOTS set to a folder, the main form as drawn now.
    if (const char* folder = std::getenv("KORVANE_SCREENSHOTS"); folder != nullptr && *folder != '\0')
      SaveFormPng(form, std::string(folder) + "/tabs-page" + std::to_string(g_shell->GetActiveLinkGroup()) + ".png");
    Say(all);
  } else if (cmd == "key") {
    // F-key n with Shift held, as the keyboard would send it.
    // The key state follows the injected stream at once: the releases
    // come with the next command ("keyup").
    Inject(platform::window::InputEvent::Kind::KeyDown, VK_SHIFT);
    Inject(platform::window::InputEvent::Kind::KeyDown, unsigned(n));
  } else if (cmd == "press") {
    // Key n pressed and let go on the main form, as the keyboard sends it.
    Inject(platform::window::InputEvent::Kind::KeyDown, unsigned(n));
    Inject(platform::window::InputEvent::Kind::KeyUp, unsigned(n));
    Say("press sent");
  } else if (cmd == "ctrlpress" || cmd == "ctrlup") {
    // "ctrlpress n": key n pressed and let go on the main form with Ctrl
    // held; the key state follows the injected stream at once, so Ctrl is
    // let go by the next command ("ctrlup").
    if (cmd == "ctrlup") {
      Inject(platform::window::InputEvent::Kind::KeyUp, VK_CONTROL);
    } else {
      Inject(platform::window::InputEvent::Kind::KeyDown, VK_CONTROL);
      Inject(platform::window::InputEvent::Kind::KeyDown, unsigned(n));
      Inject(platform::window::InputEvent::Kind::KeyUp, unsigned(n));
    }
    Say(cmd + " sent");
  } else if (cmd == "altpress" || cmd == "altup") {
    // "altpress n": key n pressed and let go on the main form with Alt held;
    // Alt is let go by the next command ("altup"), as with Ctrl above.
    if (cmd == "altup") {
      Inject(platform::window::InputEvent::Kind::KeyUp, VK_MENU);
    } else {
      Inject(platform::window::InputEvent::Kind::KeyDown, VK_MENU);
      Inject(platform::window::InputEvent::Kind::KeyDown, unsigned(n));
      Inject(platform::window::InputEvent::Kind::KeyUp, unsigned(n));
    }
    Say(cmd + " sent");
  } else if (cmd == "keyup") {
    Inject(platform::window::InputEvent::Kind::KeyUp, unsigned(n));
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_SHIFT);
  } else if (cmd == "click") {
    int x = 0, y = 0;
    std::sscanf(line.c_str(), "%*s %d %d", &x, &y);
    Click(x, y);
  } else if (cmd == "rclick") {
    // A right click at a point of the main form, in DIPs.
    int x = 0, y = 0;
    std::sscanf(line.c_str(), "%*s %d %d", &x, &y);
    Click(x, y, 2);
    Say("rclick sent");
  } else if (cmd == "grid" || cmd == "gridrow" || cmd == "wingrid" || cmd == "wingridrow") {
    // "grid <title>": the main form's shown grid whose first column is
    // titled <title>: "grid <x> <y> <w> <h> <first row's top> <row height>
    // <rows>" in DIPs of the form, "grid none". "gridrow <row> <title>":
    // that row's cells as the grid's own cell handler gives them,
    // "gridrow|<text>|<text>...", or "gridrow none" past its rows.
    // "wingrid", "wingridrow": the same in the window that has the keyboard
    // when that is not the main form.
    const bool inFocus = cmd.rfind("win", 0) == 0;
    const bool rowAsked = cmd.size() > 4 && cmd.compare(cmd.size() - 3, 3, "row") == 0;
    std::string title = line.size() > cmd.size() + 1 ? line.substr(cmd.size() + 1) : "";
    int row = 0;
    if (rowAsked) {
      row = n;
      title = title.find(' ') == std::string::npos ? "" : title.substr(title.find(' ') + 1);
    }
    VCGridCtrl* grid = FindGrid(title, inFocus);
    float x = 0, y = 0, w = 0, h = 0;
    if (grid == nullptr || !grid->GetFormPos(x, y)) {
      Say(cmd + " none");
      return;
    }
    if (!rowAsked) {
      grid->GetSize(w, h);
      D2D_RECT_F body{};
      grid->GetGridRect(body);
      Say(cmd + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(w)) +
          " " + std::to_string(int(h)) + " " + std::to_string(int(y + body.top - grid->GetScrollPos(1))) + " " +
          std::to_string(grid->GetRowHeight()) + " " + std::to_string(grid->GetRowCount()));
      return;
    }
    if (row < 0 || unsigned(row) >= grid->GetRowCount()) {
      Say(cmd + " none");
      return;
    }
    std::string all = cmd;
    for (unsigned c = 0; c < grid->GetColCount(); ++c) {
      VC_COLUMN_INFO info{};
      grid->GetColumnInfo(c, info);
      VC_GRID_CELL_DATA data{};
      grid->DoMsgGetCellData(unsigned(row), c, info.id, data);
      all += "|" + (data.text != nullptr ? platform::FromWide(std::wstring(data.text, data.textLen),
                                                              platform::kCodePageUtf8)
                                         : std::string());
    }
    Say(all);
  } else if (cmd == "dblclick") {
    int x = 0, y = 0;
    std::sscanf(line.c_str(), "%*s %d %d", &x, &y);
    DoubleClick(x, y);
    Say("dblclick sent");
  } else if (cmd == "mainstate") {
    // Whether the main window is shown, and its active page.
    VLForm* main = g_shell->GetMainForm();
    Say(std::string("mainstate shown ") + (main != nullptr && main->IsShow() ? "1" : "0") + " page " +
        std::to_string(g_shell->GetActiveLinkGroup()));
  } else if (cmd == "twice") {
    // Two classes of page 1 and one of page 3 (not shown yet) share a zone.
    g_shell->RegisterFrameClass(1, 905, L"ProbeTwiceA", L"Twice A", SharedFactory);
    g_shell->RegisterFrameClass(1, 906, L"ProbeTwiceB", L"Twice B", SharedFactory);
    g_shell->RegisterFrameClass(3, 907, L"ProbeTwiceC", L"Twice C", SharedFactory);
    SayShared("twice");
  } else if (cmd == "shared") {
    SayShared("shared");
  } else if (cmd == "form") {
    // A plain K hot key and a Shift+K one, and a second form holding a text
    // box and a plug-in's own text box.
    g_shell->RegisterHotKey(0, 0, 0, 'K', 1, HotKey);
    g_shell->RegisterHotKey(0, 0, 1, 'K', 1, HotKey);
    g_other = new VLForm(nullptr);
    g_otherEdit = new VCEdit();
    g_other->AddInline(g_otherEdit);
    g_otherEdit->SetPos(10, 10);
    g_otherEdit->SetSize(200, 24);
    g_priceEdit = new TPriceEdit();
    g_other->AddInline(g_priceEdit);
    g_priceEdit->SetPos(10, 40);
    g_priceEdit->SetSize(100, 24);
    g_other->SetPos(100, 100);
    g_other->SetSize(300, 100);
    g_other->Show();
    Say("form shown");
  } else if (cmd == "plain") {
    // K typed into the second form: its VCEdit focused (1), the plug-in's
    // own text box (2) or nothing (0); with Shift held when a second number
    // is 1. Once the form has the keyboard (at most two seconds of ticks).
    static int waited = 0;
    if (platform::window::GetFocusWindow() != g_other->GetHwnd() && ++waited < 100) {
      Requeue(line);
      return;
    }
    waited = 0;
    int shift = 0;
    std::sscanf(line.c_str(), "%*s %*d %d", &shift);
    g_otherEdit->KillFocus();
    g_priceEdit->KillFocus();
    if (n == 1) g_otherEdit->SetFocus();
    if (n == 2) g_priceEdit->SetFocus();
    using Kind = platform::window::InputEvent::Kind;
    // The key state follows the injected stream at once: Shift is let go
    // with the next command.
    if (shift != 0) Inject(Kind::KeyDown, VK_SHIFT, g_other);
    g_shiftHeld = shift != 0;
    Inject(Kind::KeyDown, 'K', g_other);
    Inject(Kind::KeyUp, 'K', g_other);
  } else if (cmd == "f3") {
    // F3 on the main form, with two callbacks registered anew.
    g_shell->RegisterHotKey(0, 0, 0, VK_F3, 1, FirstOfF3);
    g_shell->RegisterHotKey(0, 0, 0, VK_F3, 1, SecondOfF3);
    Inject(platform::window::InputEvent::Kind::KeyDown, VK_F3);
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_F3);
  } else if (cmd == "focus") {
    // The main form active, as when the user works in it.
    g_shell->GetMainForm()->GetHwnd()->SetFocus();
    Say("focused");
  } else if (cmd == "offscreen") {
    // Buttons shown on the form that reach past its right edge.
    unsigned fw = 0, fh = 0;
    g_shell->GetMainForm()->GetSize(fw, fh);
    int past = 0, shown = 0;
    for (VCButton* b : Buttons()) {
      float x = 0, y = 0, w = 0, h = 0;
      if (!b->IsVisible() || !b->GetFormPos(x, y)) continue;
      b->GetSize(w, h);
      ++shown;
      past += x + w > float(fw) ? 1 : 0;
    }
    Say("offscreen " + std::to_string(past) + (shown > 20 ? " many shown" : " few shown"));
  } else if (cmd == "width") {
    // The main form n DIPs wide.
    unsigned fw = 0, fh = 0;
    g_shell->GetMainForm()->GetSize(fw, fh);
    g_shell->GetMainForm()->SetSize(unsigned(n), fh);
    Say("width " + std::to_string(n));
  } else if (cmd == "split") {
    g_shell->RegisterFrameClass(1, 908, L"ProbeSplit", L"Split", SplitFactory);
    Say("split");
  } else if (cmd == "geom") {
    Say("geom p1 " + Geometry(g_page1) + " split " + Geometry(g_split));
  } else if (cmd == "drag") {
    // The splitter under the page-1 frame, dragged down by n.
    float x = 0, y = 0, w = 0, h = 0;
    if (g_page1 == nullptr || !g_page1->fill_.GetFormPos(x, y)) {
      Say("drag none");
      return;
    }
    g_page1->fill_.GetSize(w, h);
    Drag(int(x + w / 2), int(y + h + 2), n);
  } else if (cmd == "names") {
    // Menu-command names of 63 and 64 characters.
    const std::wstring fits(63, L'n'), tooLong(64, L'n');
    const bool a = g_shell->AddMenuCommand(9, 500, 0, fits.c_str(), L"Fits", Menu, 0);
    const bool b = g_shell->AddMenuCommand(9, 501, 0, tooLong.c_str(), L"Too long", Menu, 0);
    Say(std::string("names ") + (a ? "1" : "0") + (b ? "1" : "0"));
  } else if (cmd == "buttons") {
    std::string all = "buttons";
    for (VCButton* b : Buttons()) all += "|" + ButtonText(b);
    Say(all);
  } else if (cmd == "open") {
    // Clicks the button of that caption (a menu of the menu bar).
    const std::string caption = line.size() > 5 ? line.substr(5) : "";
    for (VCButton* b : Buttons()) {
      float x = 0, y = 0, w = 0, h = 0;
      if (ButtonText(b) != caption || !b->GetFormPos(x, y)) continue;
      b->GetSize(w, h);
      Click(int(x + w / 2), int(y + h / 2));
      return;
    }
    Say("no button " + caption);
  } else if (cmd == "pick") {
    // The n-th command of the open menu, by the keyboard.
    // The click that opens it may still be on its way: wait for the menu's
    // window to show and take the keyboard (up to two seconds of ticks).
    static int waited = 0;
    platform::window::Window* menu = OpenMenuWindow();
    const bool ready = menu != nullptr && platform::window::GetFocusWindow() == menu;
    if (!ready && ++waited < 100) {
      Requeue(line);
      return;
    }
    waited = 0;
    if (menu == nullptr) {
      Say("no menu open");
      return;
    }
    // n -1: the last command (End).
    for (int i = 0; i < (n < 0 ? 1 : n); ++i) {
      const unsigned key = n < 0 ? VK_END : VK_DOWN;
      Inject(platform::window::InputEvent::Kind::KeyDown, key, nullptr, menu);
      Inject(platform::window::InputEvent::Kind::KeyUp, key, nullptr, menu);
    }
    Inject(platform::window::InputEvent::Kind::KeyDown, VK_RETURN, nullptr, menu);
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_RETURN, nullptr, menu);
  } else if (cmd == "pickitem") {
    // "pickitem <text>": the open menu's command of that text (UTF-8), by
    // the keyboard as "pick" does (Down steps over disabled commands):
    // "pickitem sent", "pickitem disabled", "pickitem none".
    static int waited = 0;
    platform::window::Window* window = OpenMenuWindow();
    VLForm* form = window != nullptr ? VL_FormOfWindow(window) : nullptr;
    VCMenuView* view = form != nullptr ? FindMenuView(form->GetInline()) : nullptr;
    const bool ready = view != nullptr && platform::window::GetFocusWindow() == window;
    if (!ready && ++waited < 100) {
      Requeue(line);
      return;
    }
    waited = 0;
    const VCMenu* menu = view != nullptr ? view->GetMenu() : nullptr;
    if (menu == nullptr) {
      Say("pickitem none");
      return;
    }
    const std::string wanted = line.size() > 9 ? line.substr(9) : "";
    int downs = 0;
    for (unsigned i = 0; i < menu->GetCount(); ++i) {
      const bool selectable = menu->GetVisible(int(i)) && menu->GetEnabled(int(i)) && !menu->IsSeparator(int(i));
      wchar_t text[256] = {};
      menu->GetMenuName(int(i), text, 256);
      if (menu->IsSeparator(int(i)) || platform::FromWide(text, platform::kCodePageUtf8) != wanted) {
        if (selectable) ++downs;
        continue;
      }
      if (!selectable) {
        Say("pickitem disabled");
        Inject(platform::window::InputEvent::Kind::KeyDown, VK_ESCAPE, nullptr, window);
        Inject(platform::window::InputEvent::Kind::KeyUp, VK_ESCAPE, nullptr, window);
        return;
      }
      for (int d = 0; d <= downs; ++d) {
        Inject(platform::window::InputEvent::Kind::KeyDown, VK_DOWN, nullptr, window);
        Inject(platform::window::InputEvent::Kind::KeyUp, VK_DOWN, nullptr, window);
      }
      Inject(platform::window::InputEvent::Kind::KeyDown, VK_RETURN, nullptr, window);
      Inject(platform::window::InputEvent::Kind::KeyUp, VK_RETURN, nullptr, window);
      Say("pickitem sent");
      return;
    }
    Say("pickitem none");
    Inject(platform::window::InputEvent::Kind::KeyDown, VK_ESCAPE, nullptr, window);
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_ESCAPE, nullptr, window);
  } else if (cmd == "menuitems") {
    // The commands of the menu open now, as its view lists them for the
    // trader: "menuitems|<text>|<text>..." (separators and hidden commands
    // left out), then Escape closes it; "menuitems none" when no menu
    // showed within ten seconds (a loaded machine's client can take more
    // than two to answer a right click on a list that is being refilled).
    static std::chrono::steady_clock::time_point asked{};
    static bool waiting = false;
    if (!waiting) asked = std::chrono::steady_clock::now();
    platform::window::Window* window = OpenMenuWindow();
    VLForm* form = window != nullptr ? VL_FormOfWindow(window) : nullptr;
    VCMenuView* view = form != nullptr ? FindMenuView(form->GetInline()) : nullptr;
    if (view == nullptr && std::chrono::steady_clock::now() - asked < std::chrono::seconds(10)) {
      waiting = true;
      Requeue(line);  // under its tag: the asker waits for this answer
      return;
    }
    waiting = false;
    if (view == nullptr || view->GetMenu() == nullptr) {
      Say("menuitems none");
      return;
    }
    const VCMenu* menu = view->GetMenu();
    std::string all = "menuitems";
    for (unsigned i = 0; i < menu->GetCount(); ++i) {
      if (menu->IsSeparator(int(i)) || !menu->GetVisible(int(i))) continue;
      wchar_t text[256] = {};
      menu->GetMenuName(int(i), text, 256);
      all += "|" + platform::FromWide(text, platform::kCodePageUtf8);
    }
    Say(all);
    Inject(platform::window::InputEvent::Kind::KeyDown, VK_ESCAPE, nullptr, window);
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_ESCAPE, nullptr, window);
  } else if (cmd == "button") {
    // "button <text>": the main form's first button whose text ends with
    // <text> (a tool button's glyph comes before its caption), as the
    // control tree has it: "button shown <x> <y> <w> <h>" in DIPs of the
    // form, "button hidden" when it is not shown (behind the overflow
    // button), "button none".
    const std::string text = line.size() > 7 ? line.substr(7) : "";
    for (VCButton* b : Buttons()) {
      const std::string caption = ButtonText(b);
      if (text.empty() || caption.size() < text.size() ||
          caption.compare(caption.size() - text.size(), text.size(), text) != 0)
        continue;
      float x = 0, y = 0, w = 0, h = 0;
      if (!b->IsVisible() || !b->GetFormPos(x, y)) {
        Say("button hidden");
        return;
      }
      b->GetSize(w, h);
      Say("button shown " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(w)) +
          " " + std::to_string(int(h)));
      return;
    }
    Say("button none");
  } else if (cmd == "newestpng") {
    // "newestpng <path>": the newest shown window besides the main form
    // (one that does not take the keyboard too: a tool bar of its own), as
    // presented, saved as a PNG ("newestpng 1", "newestpng 0").
    platform::window::Window* main = g_shell->GetMainForm()->GetHwnd();
    platform::window::Window* newest = nullptr;
    for (platform::window::Window* w : platform::window::AllWindows())
      if (w != main && w->IsVisible()) newest = w;
    const std::string path = line.size() > 10 ? line.substr(10) : "";
    Say(std::string("newestpng ") + (newest != nullptr && SaveWindowPng(newest, path) ? "1" : "0"));
  } else if (cmd == "winclick" || cmd == "windblclick" || cmd == "winrclick" || cmd == "winpng") {
    // "winclick <x> <y>": a left click at (x, y) in DIPs of the window that
    // has the keyboard when that is not the main form (a dialog just
    // opened: its window may still be on its way, up to two seconds of
    // ticks): "winclick sent" or "winclick none". "winpng <path>": that
    // window as presented, saved as a PNG ("winpng 1", "winpng 0").
    static int waited = 0;
    platform::window::Window* main = g_shell->GetMainForm()->GetHwnd();
    platform::window::Window* focus = platform::window::GetFocusWindow();
    const bool ready = focus != nullptr && focus != main && focus->IsVisible();
    if (!ready && ++waited < 100) {
      Requeue(line);
      return;
    }
    waited = 0;
    if (cmd == "winpng") {
      const std::string path = line.size() > 7 ? line.substr(7) : "";
      Say(std::string("winpng ") + (ready && SaveWindowPng(focus, path) ? "1" : "0"));
      return;
    }
    if (!ready) {
      Say(cmd + " none");
      return;
    }
    int x = 0, y = 0;
    std::sscanf(line.c_str(), "%*s %d %d", &x, &y);
    const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
    // "windblclick": two presses, the second counted as the double one;
    // "winrclick": a right click.
    using Kind = platform::window::InputEvent::Kind;
    const struct {
      Kind kind;
      int clicks;
    } single[] = {{Kind::MouseMove, 1}, {Kind::MouseDown, 1}, {Kind::MouseUp, 1}},
      twice[] = {{Kind::MouseMove, 1}, {Kind::MouseDown, 1}, {Kind::MouseUp, 1}, {Kind::MouseDown, 2}, {Kind::MouseUp, 2}};
    const bool dbl = cmd == "windblclick";
    for (std::size_t i = 0; i < (dbl ? 5u : 3u); ++i) {
      platform::window::InputEvent e;
      e.kind = dbl ? twice[i].kind : single[i].kind;
      e.window = focus;
      e.x = int(x * scale);
      e.y = int(y * scale);
      e.button = cmd == "winrclick" ? 2 : 1;
      e.clicks = dbl ? twice[i].clicks : single[i].clicks;
      platform::window::InjectEvent(e);
    }
    Say(cmd + " sent");
  } else if (cmd == "wintype" || cmd == "winkey") {
    // "wintype <text>": the UTF-8 text typed, "winkey <vkey>": the key
    // pressed and let go, in the window that has the keyboard when that is
    // not the main form ("wintype sent", "winkey sent", else "... none").
    platform::window::Window* main = g_shell->GetMainForm()->GetHwnd();
    platform::window::Window* focus = platform::window::GetFocusWindow();
    if (focus == nullptr || focus == main || !focus->IsVisible()) {
      Say(cmd + " none");
      return;
    }
    if (cmd == "winkey") {
      Inject(platform::window::InputEvent::Kind::KeyDown, unsigned(n), nullptr, focus);
      Inject(platform::window::InputEvent::Kind::KeyUp, unsigned(n), nullptr, focus);
    } else {
      platform::window::InputEvent e;
      e.kind = platform::window::InputEvent::Kind::Text;
      e.window = focus;
      e.text = platform::ToWide(line.size() > 8 ? line.substr(8) : "", platform::kCodePageUtf8);
      platform::window::InjectEvent(e);
    }
    Say(cmd + " sent");
  } else if (cmd == "mark") {
    Say("mark");
  } else if (cmd == "shown" || cmd == "shown3") {
    // "shown n": once the page-1 frame's shown state is n (a chosen menu
    // command runs a moment after the key), at most two seconds of ticks;
    // "shown3 n" the same for the page-3 frame.
    Zone* zone = cmd == "shown3" ? g_page3 : g_page1;
    static int waited = 0;
    const bool state = zone != nullptr && zone->fill_.IsShow();
    if (state != (n != 0) && ++waited < 100) {
      Requeue(line);
      return;
    }
    waited = 0;
    Say(std::string("shown ") + (zone != nullptr && zone->fill_.IsShow() ? "1" : "0") + " save " +
        (zone != nullptr && g_shell->SaveFrameLayout(zone, "after close") ? "1" : "0"));
  } else if (LinkProbeRun(line)) {
  } else if (QuoteBoardProbeRun(line)) {
  } else if (QuoteFramesProbeRun(line)) {
  } else if (FuncPanelsProbeRun(line)) {
  } else if (ClickTraderProbeRun(line)) {
  } else if (LoginDeskProbeRun(line)) {
  } else if (AutoOrderProbeRun(line)) {
  } else if (TradeViewsProbeRun(line)) {
  } else if (WindowClicksProbeRun(line)) {
  } else if (DrawnMenuProbeRun(line)) {
  } else if (MacroKeysProbeRun(line)) {
  } else if (QuantLinkProbeRun(line)) {
  } else if (SeenProbeRun(line)) {
  } else if (ChartSeenProbeRun(line)) {
  } else if (LoginSeenProbeRun(line)) {
  } else if (WindowPressProbeRun(line)) {
  } else if (PopupWheelProbeRun(line)) {
  } else if (InkSeenProbeRun(line)) {
  } else if (WindowSeenProbeRun(line)) {
  } else if (GridSeenProbeRun(line)) {
  } else if (cmd == "box") {
    // A plug-in's message box: "box" counts the windows shown besides the
    // main form that take the keyboard when shown ("box <n>"); "box esc" and "box enter" press the
    // key in the window that has the keyboard when that is not the main form
    // ("box sent", else "box none").
    const std::string key = line.size() > 4 ? line.substr(4) : "";
    platform::window::Window* main = g_shell->GetMainForm()->GetHwnd();
    if (key.empty()) {
      int shown = 0;
      for (platform::window::Window* w : platform::window::AllWindows())
        shown += w != main && w->IsVisible() && platform::window::ActivatesWhenShown(w->GetKind()) ? 1 : 0;
      Say("box " + std::to_string(shown));
      return;
    }
    platform::window::Window* focus = platform::window::GetFocusWindow();
    if (focus == nullptr || focus == main || !focus->IsVisible() || (key != "esc" && key != "enter")) {
      Say("box none");
      return;
    }
    const unsigned vkey = key == "esc" ? VK_ESCAPE : VK_RETURN;
    Inject(platform::window::InputEvent::Kind::KeyDown, vkey, nullptr, focus);
    Inject(platform::window::InputEvent::Kind::KeyUp, vkey, nullptr, focus);
    Say("box sent");
  } else if (cmd == "quit") {
    // The main window closed as a trader closes it: a click on the close
    // control at the right of its title row ("X"), found in the form's
    // control tree. While another window holds the input (a modal dialog, a
    // message box) or the form is hidden, no click reaches it: the form is
    // then closed directly and the answer says so.
    VLForm* main = g_shell->GetMainForm();
    platform::window::Window* focus = platform::window::GetFocusWindow();
    const bool modal = focus != nullptr && focus != main->GetHwnd() && focus->IsVisible() &&
                       platform::window::ActivatesWhenShown(focus->GetKind());
    for (VCButton* b : Buttons()) {
      float x = 0, y = 0, w = 0, h = 0;
      if (modal || !main->IsShow() || ButtonText(b) != "X" || !b->IsVisible() || !b->GetFormPos(x, y)) continue;
      b->GetSize(w, h);
      Say("quitting control");
      Click(int(x + w / 2), int(y + h / 2));
      return;
    }
    Say(std::string("quitting direct ") + (modal ? "modal" : !main->IsShow() ? "hidden" : "nocontrol"));
    main->Close();
  } else {
    Say("unknown " + line);
  }
}

// Polls the command FIFO on the UI thread.
class Poller : public VLCtrl {
 protected:
  void OnTimer() override {
    char buf[256];
    for (;;) {
      const ssize_t r = ::read(g_in, buf, sizeof buf);
      if (r <= 0) break;
      g_pending.append(buf, size_t(r));
    }
    // One command a tick: injected input is taken before the next tick.
    size_t nl;
    if ((nl = g_pending.find('\n')) != std::string::npos) {
      std::string line = g_pending.substr(0, nl);
      g_pending.erase(0, nl + 1);
      std::string tag;
      if (!line.empty() && line[0] == '@') {
        const std::size_t space = line.find(' ');
        tag = line.substr(0, space == std::string::npos ? line.size() : space + 1);
        line.erase(0, tag.size());
        if (space == std::string::npos) tag += ' ';
      }
      const std::string outer = SwapTag(tag);
      ++g_depth;
      Run(line);
      // Back in the loop of a command that still runs: its tag again.
      if (--g_depth > 0) SwapTag(outer);
    }
  }
};
Poller* g_poller = nullptr;

}  // namespace

KORVANE_EXPORT int OnPluginLoad(int language) {
  g_language = language;
  return 0;
}

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi* loader) {
  const std::string root = platform::ExecutableFolder();
  g_in = ::open((root + "/probe.in").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  g_out = ::open((root + "/probe.out").c_str(), O_RDWR | O_CLOEXEC);
  if (g_out >= 0) {
    g_lineOut = new LineOut();
    g_lineOut->Start(g_out);
  }
  g_shell = static_cast<IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  if (g_shell == nullptr) {
    Say("no MainShell");
    return 0;
  }
  // KORVANE_PROBE_PLAIN set: the probe adds nothing a user would see (no
  // frames, menu commands or tool buttons), so that pictures of the windows
  // show the program as shipped.
  const char* plain = std::getenv("KORVANE_PROBE_PLAIN");
  const bool shows = plain == nullptr || *plain == '\0';
  if (shows) {
  g_shell->RegisterFrameClass(1, 901, L"ProbePage1", L"Probe 1", Factory<0>);
  g_shell->RegisterFrameClass(0, 902, L"ProbePage0", L"Probe 0", Factory<1>);
  g_shell->RegisterFrameClass(2, 903, L"ProbePage2", L"Probe 2", Factory<2>);
  g_shell->RegisterFrameClass(3, 904, L"ProbePage3", L"Probe 3", Factory<3>);
  g_shell->AddMenuCommand(1, 33, 0, L"probe", L"Probe", Menu, 0);
  // Menu 9: twenty commands in sub-menus 2 (300-309) and 1 (310-319), and a
  // command with a check mark and no caption in sub-menu 0.
  for (int i = 0; i < 20; ++i) {
    const std::wstring caption = L"Many " + std::to_wstring(i);
    g_shell->AddMenuCommand(9, 300 + i, i < 10 ? 2 : 1, L"ProbeMany", caption.c_str(), Menu, 0);
  }
  g_shell->AddMenuCommand(9, 400, 0, L"ProbeCheck", nullptr, Menu, 1);
  g_shell->AddToolbarCommand(0, 150, L"2H", 0, "KLINE", "h2", L"h2");
  g_shell->AddToolbarCommand(1, 1, L"Q", 0xE600, "QuantTool", "q", nullptr);
  }
  g_shell->RegisterHotKey(0, 0, 1, 0x71, 1, HotKey);
  g_shell->RegisterHotKey(0, 0, 1, 0x71, 1, HotKey);
  for (int g = 0; g < 4; ++g) g_shell->SetLinkReceiver(&g_windows[g][0], g, Receiver);
  g_shell->AddFrameEventSink(&g_sink);
  LinkProbeAttach(loader, Say);
  QuoteBoardProbeAttach(loader, Say);
  QuoteFramesProbeAttach(loader, Say);
  FuncPanelsProbeAttach(loader, g_shell->GetMainForm(), Say);
  MacroKeysProbeAttach(loader, g_shell->GetMainForm(), Say);
  QuantLinkProbeAttach(loader, Say);
  SeenProbeAttach(loader, Say);
  ChartSeenProbeAttach(loader, Say);
  LoginSeenProbeAttach(loader, Say);
  InkSeenProbeAttach(loader, Say);
  WindowSeenProbeAttach(Say);
  GridSeenProbeAttach(Say);
  ClickTraderProbeAttach(loader, Say);
  LoginDeskProbeAttach(loader, Say);
  TradeViewsProbeAttach(Say);
  DrawnMenuProbeAttach(loader, Say);
  WindowPressProbeAttach(loader, Say);
  PopupWheelProbeAttach(Say);
  WindowClicksProbeAttach(loader, Say);
  AutoOrderProbeAttach(Say);
  g_poller = new Poller();
  g_shell->GetMainForm()->AddMark(g_poller);
  g_poller->SetTimer(20);
  Say("ready");
  return 0;
}

KORVANE_EXPORT int OnPluginFree() {
  ClickTraderProbeDetach();
  QuantLinkProbeDetach();
  LinkProbeDetach();
  if (g_lineOut != nullptr) g_lineOut->Stop();
  return 0;
}
