// What VornLib sets up once per process (the desktop, the DPI, the settings
// it reads) and the exported Com functions over the platform layer.
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "ErrorTrace.h"
#include "Internals.h"
#include "platform/Profile.h"

namespace window = platform::window;

namespace vorn {
namespace {

std::once_flag g_platformOnce;
std::atomic<float> g_dpiX{96.0f};
std::atomic<float> g_dpiY{96.0f};
std::atomic<bool> g_drawMark{false};
std::atomic<int> g_compat{0};
std::mutex g_folderLock;
std::string g_installFolder;  // guarded by g_folderLock; empty: where the library lies
std::atomic<std::thread::id> g_formThread{};  // default id: no form made yet

// Monitor work areas, collected on first need and never refreshed.
std::vector<RECT> g_workAreas;

std::string Folder() {
  std::lock_guard<std::mutex> guard(g_folderLock);
  return g_installFolder.empty() ? InstallFolder() : g_installFolder;
}

}  // namespace

void SetInstallFolder(const std::string& folder) {
  {
    std::lock_guard<std::mutex> guard(g_folderLock);
    g_installFolder = folder;
  }
  SetErrorTraceFolder(folder.empty() ? std::string() : folder + "/log/VornLib");
}

void EnsurePlatform() {
  std::call_once(g_platformOnce, [] {
    if (!window::Startup()) {
      ErrorTrace("CreateWindow fail: no display");
      throw 0;
    }
    std::string folder = Folder();
    platform::gfx::Startup(folder + "/config/fonts.conf");
    mkdir((folder + "/config/MainShell").c_str(), 0755);
    int aware = platform::ProfileGetInt(folder + "/config/korvane.Default.pri", "korvane", "awaredpi", 1);
    if (aware == 0) return;
    float dpi = window::GetSystemDpi();
    if (dpi <= 0) dpi = 96;
    g_dpiX = dpi;
    g_dpiY = dpi;
  });
}

float DpiX() { return g_dpiX.load(); }
float DpiY() { return g_dpiY.load(); }
// The scales are single precision, applied in double precision.
double ScaleX() { return double(float(g_dpiX.load() / 96.0f)); }
double ScaleY() { return double(float(g_dpiY.load() / 96.0f)); }

extern std::atomic<bool> g_loopRan;
extern std::atomic<std::thread::id> g_loopThread;

void NoteFormThread() {
  std::thread::id none;
  g_formThread.compare_exchange_strong(none, std::this_thread::get_id());
}

bool OnUiThread() {
  if (g_loopRan.load()) return g_loopThread.load() == std::this_thread::get_id();
  std::thread::id formThread = g_formThread.load();
  return formThread == std::thread::id() || formThread == std::this_thread::get_id();
}

bool DrawMarkFlag() { return g_drawMark.load(); }
int CompatibilityFlag() { return g_compat.load(); }
void ReadCompatibilityFlag() {
  g_compat = platform::ProfileGetInt(Folder() + "/config/korvane.System.pub", "system", "linux", 0);
}

}  // namespace vorn

using vorn::SVLForm;

void* ComGetFocus() { return window::GetFocusWindow(); }

void ComSetFocus(void* windowObject) {
  if (auto* w = static_cast<SVLForm*>(windowObject); w && w->window) w->window->SetFocus();
}

void ComSetCapture(void* windowObject) {
  if (auto* w = static_cast<SVLForm*>(windowObject); w && w->window) w->window->SetCapture();
}

void ComReleaseCapture() { window::ReleaseCapture(); }

char ComIsWindowVisible(void* windowObject) {
  auto* w = static_cast<SVLForm*>(windowObject);
  return w ? w->shown : 0;
}

void* ComGetActiviteWindow() { return window::GetActiveWindow(); }

void ComSetCursor(int id) {
  window::CursorId cursor = window::CursorId::Arrow;
  if (id >= 1 && id <= 10) cursor = static_cast<window::CursorId>(id);
  window::SetCursor(cursor);
}

int ComGetCursor() {
  int id = static_cast<int>(window::GetCursor());
  if (id >= 0 && id <= 5) return id;
  return -1;
}

bool ComGetAsyncKeyState(unsigned short vkey) { return window::IsKeyDown(vkey); }

bool ComGetCursorPos(POINT* pos) {
  POINT px;
  bool ok = window::GetCursorPos(px);
  if (pos) {
    pos->x = int32_t(px.x / vorn::ScaleX());
    pos->y = int32_t(px.y / vorn::ScaleY());
  }
  return ok;
}

bool ComSetCursorPos(int x, int y) {
  return window::SetCursorPos(int(x * vorn::ScaleX()), int(y * vorn::ScaleY()));
}

unsigned char ComGetVirtualKey(unsigned char key) { return key; }

signed char ComGetCharByVirtualKey(unsigned char ch) {
  return static_cast<signed char>(window::VkKeyScan(wchar_t(ch)) & 0xFF);
}

double ComGetDPIMulti(char horizontal) { return horizontal ? vorn::ScaleX() : vorn::ScaleY(); }

int ComGetSystemMetrics(int index) {
  double scale = index == SM_CXSCREEN ? vorn::ScaleX() : vorn::ScaleY();
  return int(window::GetSystemMetrics(index) / scale);
}

bool ComIsInFullScreen(int x, int y) {
  if (vorn::g_workAreas.empty()) {
    for (const auto& m : window::GetMonitors()) vorn::g_workAreas.push_back(m.work);
  }
  int px = int(x * vorn::ScaleX());
  int py = int(y * vorn::ScaleY());
  for (const RECT& r : vorn::g_workAreas) {
    if (r.left <= px && px < r.right && r.top <= py && py < r.bottom) return true;
  }
  return false;
}

bool ComGetDrawMark() { return vorn::g_drawMark.load(); }
void ComSetDrawMark(bool mark) { vorn::g_drawMark = mark; }
int ComIsLinuxSystem() { return vorn::g_compat.load(); }
