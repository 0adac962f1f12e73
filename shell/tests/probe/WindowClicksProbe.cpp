/*
 * Searches the shown windows other than the main one for one that paints a given text, then tells
 * what it draws or clicks in it. WindowClicksProbeAttach has to run first: the search needs the
 * loader to learn which form is the main one, and answers go nowhere while the callback is null.
 */
#include "WindowClicksProbe.h"

#include <sstream>

#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "ProbeInput.h"
#include "SeenProbe.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_clicksLoader = nullptr;
void (*g_clicksSay)(const std::string&) = nullptr;

void ClicksSay(const std::string& line) {
  if (g_clicksSay != nullptr) g_clicksSay(line);
}

// The first shown window besides the main one whose paint draws a run
// holding `text` (its runs in `runs`); null when none does.
VLForm* WindowDrawing(const std::string& text, std::string& runs) {
  auto* shell = g_clicksLoader != nullptr
                    ? static_cast<korvane::IMainShellApi*>(g_clicksLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                    : nullptr;
  VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
  for (platform::window::Window* w : platform::window::AllWindows()) {
    VLForm* form = VL_FormOfWindow(w);
    if (form == nullptr || form == main || !w->IsVisible()) continue;
    runs = SeenRunsOf(form);
    // An empty text would be found at position 0 of any runs and pick the first window, hence the
    // test.
    if (!text.empty() && runs.find(text) != std::string::npos) return form;
  }
  // The last painted window's runs are still in here, and the caller takes empty runs for no
  // match.
  runs.clear();
  return nullptr;
}

}  // namespace

void WindowClicksProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_clicksLoader = loader;
  g_clicksSay = say;
}

bool WindowClicksProbeRun(const std::string& line) {
  if (line.rfind("seenwith runs ", 0) == 0) {
    std::string runs;
    WindowDrawing(line.substr(14), runs);
    ClicksSay("seenwith runs " + (runs.empty() ? std::string("none") : runs));
    return true;
  }
  if (line.rfind("seenwith click ", 0) == 0) {
    std::istringstream in(line.substr(15));
    int x = 0, y = 0;
    std::string text, runs;
    in >> x >> y;
    // ws eats the blank after y and getline keeps the rest, so "40 12 Buy now" gives the text "Buy
    // now".
    std::getline(in >> std::ws, text);
    VLForm* form = WindowDrawing(text, runs);
    if (form != nullptr) InjectClickOf(form, x, y, 1);
    ClicksSay(form != nullptr ? "seenwith click sent" : "seenwith click none");
    return true;
  }
  return false;
}
