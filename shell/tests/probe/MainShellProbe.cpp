// A client plug-in that drives MainShell from a test: it registers frame
// classes on pages 1, 0, 2 and 3, a menu command, tool-bar buttons, a hot key
// (twice), command-bus receivers in groups 0 to 3 and a frame-event sink,
// then reads commands, one a line, from the FIFO <root>/probe.in and answers
// on the FIFO <root>/probe.out. Commands run on the UI thread. With
// ClientLink installed it also records ClientLink's callbacks and answers
// "lk ..." commands (LinkProbe.cpp).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "LinkProbe.h"
#include "platform/Process.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace {

using korvane::IMainShellApi;

IMainShellApi* g_shell = nullptr;
int g_language = 0;
int g_in = -1, g_out = -1;
std::string g_pending;

void Say(const std::string& line) {
  if (g_out < 0) return;
  const std::string l = line + "\n";
  if (::write(g_out, l.data(), l.size()) < 0) std::perror("probe write");
}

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
  void SetZoneSize(float w, float h) override { size_ = {w, h}; }
  void OnZoneEvent(void* host, int64_t, int64_t) override { host_ = static_cast<korvane::FrameHost*>(host); }
  const wchar_t* GetZoneName() override { return L"probe"; }
  VLCtrl* GetCtrl() override { return &fill_; }
  const char* name_;
  int group_;
  std::pair<float, float> size_{0, 0};
  korvane::FrameHost* host_ = nullptr;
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
  return zone;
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

bool Menu(int id, void*, int64_t, int64_t) {
  Say("menu " + std::to_string(id));
  return true;
}

struct Sink : korvane::IFrameEvent {
  int OnFrameEvent(int event, int64_t a, int64_t) override {
    Say("event " + std::to_string(event) + " " + std::to_string(a));
    return 0;
  }
} g_sink;

void Inject(platform::window::InputEvent::Kind kind, unsigned vkey) {
  platform::window::InputEvent e;
  e.kind = kind;
  e.window = g_shell->GetMainForm()->GetHwnd();
  e.vkey = vkey;
  platform::window::InjectEvent(e);
}

// A left click at a point of the main form, in DIPs.
void Click(int x, int y) {
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  for (auto kind : {platform::window::InputEvent::Kind::MouseMove, platform::window::InputEvent::Kind::MouseDown,
                    platform::window::InputEvent::Kind::MouseUp}) {
    platform::window::InputEvent e;
    e.kind = kind;
    e.window = g_shell->GetMainForm()->GetHwnd();
    e.x = int(x * scale);
    e.y = int(y * scale);
    e.button = 1;
    platform::window::InjectEvent(e);
  }
}

void Run(const std::string& line) {
  char word[32] = {};
  int n = 0;
  std::sscanf(line.c_str(), "%31s %d", word, &n);
  const std::string cmd = word;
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
  } else if (cmd == "key") {
    // F-key n with Shift held, as the keyboard would send it.
    // The key state follows the injected stream at once: the releases
    // come with the next command ("keyup").
    Inject(platform::window::InputEvent::Kind::KeyDown, VK_SHIFT);
    Inject(platform::window::InputEvent::Kind::KeyDown, unsigned(n));
  } else if (cmd == "keyup") {
    Inject(platform::window::InputEvent::Kind::KeyUp, unsigned(n));
    Inject(platform::window::InputEvent::Kind::KeyUp, VK_SHIFT);
  } else if (cmd == "click") {
    int x = 0, y = 0;
    std::sscanf(line.c_str(), "%*s %d %d", &x, &y);
    Click(x, y);
  } else if (cmd == "mark") {
    Say("mark");
  } else if (cmd == "shown") {
    Say(std::string("shown ") + (g_page1 != nullptr && g_page1->fill_.IsShow() ? "1" : "0") + " save " +
        (g_page1 != nullptr && g_shell->SaveFrameLayout(g_page1, "after close") ? "1" : "0"));
  } else if (LinkProbeRun(line)) {
  } else if (cmd == "quit") {
    Say("quitting");
    g_shell->GetMainForm()->Close();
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
      const std::string line = g_pending.substr(0, nl);
      g_pending.erase(0, nl + 1);
      Run(line);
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
  g_shell = static_cast<IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  if (g_shell == nullptr) {
    Say("no MainShell");
    return 0;
  }
  g_shell->RegisterFrameClass(1, 901, L"ProbePage1", L"Probe 1", Factory<0>);
  g_shell->RegisterFrameClass(0, 902, L"ProbePage0", L"Probe 0", Factory<1>);
  g_shell->RegisterFrameClass(2, 903, L"ProbePage2", L"Probe 2", Factory<2>);
  g_shell->RegisterFrameClass(3, 904, L"ProbePage3", L"Probe 3", Factory<3>);
  g_shell->AddMenuCommand(1, 33, 0, L"probe", L"Probe", Menu, 0);
  g_shell->AddToolbarCommand(0, 150, L"2H", 0, "KLINE", "h2", L"h2");
  g_shell->AddToolbarCommand(1, 1, L"Q", 0xE600, "QuantTool", "q", nullptr);
  g_shell->RegisterHotKey(0, 0, 1, 0x71, 1, HotKey);
  g_shell->RegisterHotKey(0, 0, 1, 0x71, 1, HotKey);
  for (int g = 0; g < 4; ++g) g_shell->SetLinkReceiver(&g_windows[g][0], g, Receiver);
  g_shell->AddFrameEventSink(&g_sink);
  LinkProbeAttach(loader, Say);
  g_poller = new Poller();
  g_shell->GetMainForm()->AddMark(g_poller);
  g_poller->SetTimer(20);
  Say("ready");
  return 0;
}

KORVANE_EXPORT int OnPluginFree() {
  LinkProbeDetach();
  return 0;
}
