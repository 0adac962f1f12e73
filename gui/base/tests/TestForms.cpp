/*
 * Drives the toolkit's message loop from a test and records what forms and controls do in it.
 * Prepare creates the sentinel form that the loop helpers use without a null check, so it has to
 * run before them. The input helpers build one platform event for a form's window and inject it; a
 * case then runs the loop and reads the counters and journal of a PaintCtrl, or pixels of the back
 * buffer. The text helpers put a watch around one whole-form draw and turn the runs it answers
 * into text for failure messages.
 */
#include "TestForms.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Internals.h"
#include "korvane_test/TempFolders.h"
#include "platform/Codepage.h"

namespace window = platform::window;

namespace vorntest {
namespace {

std::string g_install;
pid_t g_installOwner = 0;
// Also the flag that Prepare has run. It only ever points to a SentinelForm, which the cast in
// Sentinel() relies on.
VLForm* g_keepAlive = nullptr;
constexpr unsigned kIdleMsg = 0x7F00;

// Ends the loop level on its first tick (used while the ring is full).
class QuitTimer : public VLCtrl {
 protected:
  void OnTimer() override {
    // Stopped before quitting, so a later tick can't end a loop level started by some other call.
    SetTimer(0);
    VL_QuitLoop();
  }
};

// Ends the loop level when the sentinel message comes out of the ring.
class SentinelForm : public VLForm {
 public:
  SentinelForm() : VLForm(nullptr) { AddInline(&quit); }
  // quit is a member and is destroyed before the VLForm base, so it has to leave the inline layer
  // first.
  ~SentinelForm() override { DelInline(&quit); }
  QuitTimer quit;
  bool (*done)(void*) = nullptr;
  void* arg = nullptr;
  // Tells RunUntilIdle that the sentinel came out, as opposed to the loop level ending for another
  // reason.
  bool reached = false;

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id == kIdleMsg) {
      reached = true;
      VL_QuitLoop();
    }
  }
};

SentinelForm* Sentinel() { return static_cast<SentinelForm*>(g_keepAlive); }

// At exit the process's installation folder goes, also after a failed case,
// unless KORVANE_TEST_KEEP is set (to look at a failed case's pictures and
// logs); a forked child leaves its parent's folder alone.
void RemoveInstallAtExit() {
  if (g_install.empty() || getpid() != g_installOwner) return;
  if (korvane_test::KeepTestFolders()) {
    korvane_test::MarkKept(g_install);
    std::fprintf(stderr, "test installation kept: %s\n", g_install.c_str());
    return;
  }
  // The overload with an error code reports a failed removal without throwing; an exception
  // leaving an exit handler would terminate the process.
  std::error_code ec;
  std::filesystem::remove_all(g_install, ec);
}

}  // namespace

void Prepare() {
  if (g_keepAlive) return;
  // The last argument 0 keeps a value that is already set, such as x11.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  g_install = korvane_test::MakeTempFolder("vorntest");
  g_installOwner = getpid();
  std::atexit(RemoveInstallAtExit);
  // The folders come first because cp needs config to exist; error output is dropped, so a missing
  // fonts.conf stays silent.
  std::system(("mkdir -p '" + g_install + "/config' '" + g_install + "/log' && cp '" +
               std::string(KORVANE_SOURCE_DIR) + "/config/fonts.conf' '" + g_install + "/config/' 2>/dev/null").c_str());
  vorn::SetInstallFolder(g_install);
  g_keepAlive = new SentinelForm();
}

const std::string& InstallDir() { return g_install; }

// Queued redraws are drained first so that they don't add runs to the watch. Call it on the form's
// thread: from another one Redraw is only queued, and the watch would stop before anything is
// drawn.
std::vector<platform::gfx::CutTextRun> CutTextsOfFullDraw(VLForm* form) {
  RunUntilIdle();
  platform::gfx::StartTextRunWatch();
  form->Redraw();  // the whole form, now
  return platform::gfx::StopTextRunWatch();
}

std::vector<platform::gfx::CutTextRun> TextRunsOfFullDraw(VLForm* form) {
  RunUntilIdle();
  platform::gfx::StartTextRunWatch();
  form->Redraw();
  // With true the watch answers every run that showed, not just the cut ones.
  return platform::gfx::StopTextRunWatch(true);
}

std::string OverlappingTextRuns(const std::vector<platform::gfx::CutTextRun>& runs, float slack) {
  std::string out;
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      const D2D_RECT_F& a = runs[i].ink;
      const D2D_RECT_F& b = runs[j].ink;
      // Runs at x 10..50 and 48..90 give 50 - 48 = 2, over the default slack of 1; touching runs
      // give 0 and separate ones a negative value. Both directions must exceed the slack.
      const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
      const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      if (w > slack && h > slack) out += DescribeCutTexts({runs[i]}) + "  over " + DescribeCutTexts({runs[j]});
    }
  return out;
}

std::string DescribeCutTexts(const std::vector<platform::gfx::CutTextRun>& runs) {
  std::string out;
  // Holds only the numbers; the text is appended as a string, so its length isn't limited by this
  // buffer.
  char where[160];
  for (const platform::gfx::CutTextRun& r : runs) {
    std::snprintf(where, sizeof where, "  ink (%.1f, %.1f)-(%.1f, %.1f) in (%.1f, %.1f)-(%.1f, %.1f)%s\n", r.ink.left,
                  r.ink.top, r.ink.right, r.ink.bottom, r.shown.left, r.shown.top, r.shown.right, r.shown.bottom,
                  r.ellipsized ? " ellipsized" : "");
    out += "\"" + platform::FromWide(r.text, platform::kCodePageUtf8) + "\"" + where;
  }
  return out;
}
VLForm* KeepAliveForm() { return g_keepAlive; }

// The sentinel message queues behind the work already there, so its arrival means that work is
// done. The loop level is entered again when something else ended it before the sentinel came.
void RunUntilIdle() {
  // Cleared before posting: a true left from the last call would end the wait with nothing
  // handled.
  Sentinel()->reached = false;
  if (!Sentinel()->PostUserMsg(kIdleMsg, 0, 0)) {
    // The ring is full: run until the first tick instead.
    Sentinel()->quit.SetTimer(1);
    VL_MsgLoop();
    return;
  }
  while (!Sentinel()->reached) VL_MsgLoop();
}

bool RunUntil(bool (*done)(void*), void* arg, int timeoutMs) {
  // Each round drains what is queued and waits a little for timers.
  auto nowMs = [] {
    // The monotonic clock doesn't jump when the system time is set. 3 s and 250000000 ns give
    // 3250.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  };
  int64_t end = nowMs() + timeoutMs;
  while (nowMs() < end) {
    RunUntilIdle();
    if (done(arg)) return true;
    window::WaitMessage(2);
  }
  // A last check for a condition that came true during the final wait; with a timeout of 0 it is
  // the only one.
  return done(arg);
}

// The fraction is cut off, not rounded: at scale 1.5, x 11 gives 16.5 and so pixel 16.
static POINT ToPixels(int x, int y) {
  POINT p;
  p.x = int32_t(x * vorn::ScaleX());
  p.y = int32_t(y * vorn::ScaleY());
  return p;
}

static void Inject(window::InputEvent e) { window::InjectEvent(e); }

void MouseMove(VLForm* form, int x, int y) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::MouseMove;
  e.window = form->GetHwnd();
  POINT p = ToPixels(x, y);
  e.x = p.x;
  e.y = p.y;
  Inject(e);
}

void MouseDown(VLForm* form, int x, int y, int button, int clicks) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::MouseDown;
  e.window = form->GetHwnd();
  POINT p = ToPixels(x, y);
  e.x = p.x;
  e.y = p.y;
  e.button = button;
  e.clicks = clicks;
  Inject(e);
}

void MouseWheel(VLForm* form, int x, int y, int notches) {
  MouseMove(form, x, y);
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::MouseWheel;
  e.window = form->GetHwnd();
  POINT p = ToPixels(x, y);
  e.x = p.x;
  e.y = p.y;
  e.wheelY = notches;
  Inject(e);
}

void MouseUp(VLForm* form, int x, int y, int button) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::MouseUp;
  e.window = form->GetHwnd();
  POINT p = ToPixels(x, y);
  e.x = p.x;
  e.y = p.y;
  e.button = button;
  Inject(e);
}

void MouseLeaveWindow(VLForm* form) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::MouseLeave;
  e.window = form->GetHwnd();
  Inject(e);
}

// Sets just the virtual key; text travels in its own event kind, sent by TypeText.
void KeyDown(VLForm* form, unsigned vkey) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::KeyDown;
  e.window = form->GetHwnd();
  e.vkey = vkey;
  Inject(e);
}

void KeyUp(VLForm* form, unsigned vkey) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::KeyUp;
  e.window = form->GetHwnd();
  e.vkey = vkey;
  Inject(e);
}

// The whole string goes in one event, with no key events around it.
void TypeText(VLForm* form, const std::wstring& text) {
  window::InputEvent e;
  e.kind = window::InputEvent::Kind::Text;
  e.window = form->GetHwnd();
  e.text = text;
  Inject(e);
}

platform::gfx::RenderTarget* BackBuffer(VLForm* form) { return vorn::Internals::Target(form); }

// Unlike the input helpers this doesn't scale: at 1.5 the form point (20,10) is pixel (30,15).
uint32_t Pixel(VLForm* form, int x, int y) { return BackBuffer(form)->ReadPixel(x, y); }

bool ColorNear(uint32_t p, const D3DCOLORVALUE& c, int tol) {
  // A channel of 0.5 becomes 127.5, rounded to 128, so a tolerance of 2 accepts 126..130. Alpha is
  // not compared.
  auto near = [tol](int v, float f) { return std::abs(v - int(std::lround(f * 255))) <= tol; };
  return near(platform::gfx::PixelR(p), c.r) && near(platform::gfx::PixelG(p), c.g) &&
         near(platform::gfx::PixelB(p), c.b);
}

std::string Describe(uint32_t p) {
  char buf[64];
  snprintf(buf, sizeof buf, "rgb(%d,%d,%d) a=%d", platform::gfx::PixelR(p), platform::gfx::PixelG(p),
           platform::gfx::PixelB(p), platform::gfx::PixelA(p));
  return buf;
}

// ---- PaintCtrl ----------------------------------------------------------------------

void PaintCtrl::Note(const char* what) {
  // Each entry ends in a space, as in "b.down b.up ", so an expected journal ends in one too.
  // Controls that share a string show the order of events between them.
  if (journal) *journal += name + "." + what + " ";
}

void PaintCtrl::OnDraw(void* target, char) {
  ++draws;
  auto* rt = static_cast<platform::gfx::RenderTarget*>(target);
  float w, h;
  GetSize(w, h);
  D3DCOLORVALUE c;
  GetBgColor(c);
  platform::gfx::SolidBrush brush(c);
  // Starts at 0,0 because drawing is in the control's own coordinates; the position and the clip
  // to its parents are already set on the target.
  rt->FillRectangle({0, 0, w, h}, brush);
}

void PaintCtrl::OnMouseMove(unsigned short, int x, int y) {
  ++moves;
  lastX = x;
  lastY = y;
  Note("move");
}

void PaintCtrl::OnSetCursor(unsigned short keys, int x, int y) {
  Note("cursor");
  // The only handler here that goes on to VLCtrl; the others replace the base behaviour.
  VLCtrl::OnSetCursor(keys, x, y);
}

void PaintCtrl::OnMouseDown(unsigned short, int x, int y) {
  ++downs;
  lastX = x;
  lastY = y;
  Note("down");
}

void PaintCtrl::OnMouseUp(unsigned short, int x, int y) {
  ++ups;
  lastX = x;
  lastY = y;
  Note("up");
}

void PaintCtrl::OnMouseLeave() {
  ++leaves;
  Note("leave");
}

void PaintCtrl::OnTimer() {
  ++timers;
  // Called after the count went up, so the callback sees 1 on the first tick.
  if (onTimer) onTimer(this);
}

void PaintCtrl::OnKeyDown(uint64_t vkey, uint64_t, char) {
  // Keys, characters, timers, draws and user messages are counted but not written to the journal.
  ++keys;
  lastKey = vkey;
}

void PaintCtrl::OnChar(uint64_t ch, uint64_t, char) {
  ++chars;
  lastChar = ch;
}

void PaintCtrl::OnSetFocus() {
  ++setFocus;
  Note("setfocus");
}

void PaintCtrl::OnKillFocus() {
  ++killFocus;
  Note("killfocus");
}

void PaintCtrl::OnUserMsg(unsigned int, uint64_t, uint64_t) { ++userMsgs; }

}  // namespace vorntest
