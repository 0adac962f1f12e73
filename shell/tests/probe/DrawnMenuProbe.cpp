#include "DrawnMenuProbe.h"

#include <vector>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "ProbeInput.h"
#include "platform/Codepage.h"
#include "platform/gfx/TextRunWatch.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_menuLoader = nullptr;
void (*g_menuSay)(const std::string&) = nullptr;

void MenuSay(const std::string& line) {
  if (g_menuSay != nullptr) g_menuSay(line);
}

VLForm* MainForm() {
  auto* shell = g_menuLoader != nullptr
                    ? static_cast<korvane::IMainShellApi*>(g_menuLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                    : nullptr;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// The menu shown now: the toolkit's menu window, else the shown window
// besides the main one that has the keyboard (a plug-in's own pop-up menu
// takes it when it shows), else a shown pop-up that leaves the keyboard
// where it is (a drop-down list drawn by a plug-in).
VLForm* OpenMenu() {
  for (platform::window::Window* w : platform::window::AllWindows())
    if (w->GetKind() == platform::window::WindowKind::Tool && w->IsVisible()) return VL_FormOfWindow(w);
  platform::window::Window* focus = platform::window::GetFocusWindow();
  VLForm* main = MainForm();
  if (focus != nullptr && focus->IsVisible() && (main == nullptr || main->GetHwnd() != focus))
    return VL_FormOfWindow(focus);
  for (platform::window::Window* w : platform::window::AllWindows())
    if (w->GetKind() == platform::window::WindowKind::Popup && w->IsVisible()) return VL_FormOfWindow(w);
  return nullptr;
}

}  // namespace

VLForm* DrawnMenuOpen() { return OpenMenu(); }

void DrawnMenuProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_menuLoader = loader;
  g_menuSay = say;
}

bool DrawnMenuProbeRun(const std::string& line) {
  if (line.rfind("drawnmenu ", 0) != 0) return false;
  const std::wstring wanted = platform::ToWide(line.substr(10), platform::kCodePageUtf8);
  VLForm* menu = OpenMenu();
  if (menu == nullptr) {
    MenuSay("drawnmenu none");
    return true;
  }
  platform::gfx::StartTextRunWatch(platform::gfx::WatchedPaint::RecordOnly);
  menu->Redraw();
  const std::vector<platform::gfx::CutTextRun> runs = platform::gfx::StopTextRunWatch(true);
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  std::string drawn;
  for (const platform::gfx::CutTextRun& run : runs) {
    if (run.text == wanted) {
      InjectClickOf(menu, int((run.ink.left + run.ink.right) / 2 / scale), int((run.ink.top + run.ink.bottom) / 2 / scale),
                    1);
      MenuSay("drawnmenu sent");
      return true;
    }
    drawn += (drawn.empty() ? "" : "|") + platform::FromWide(run.text, platform::kCodePageUtf8);
  }
  // Closed again, as a person who does not find the item does.
  InjectInput(menu, platform::window::InputEvent::Kind::KeyDown, 0, 0, 0x1B);
  InjectInput(menu, platform::window::InputEvent::Kind::KeyUp, 0, 0, 0x1B);
  MenuSay("drawnmenu missing " + drawn);
  return true;
}
