#include "WindowClicksProbe.h"

#include <sstream>

#include <korvane/VornLib.h>

#include "ProbeInput.h"
#include "SeenProbe.h"

namespace {

void (*g_clicksSay)(const std::string&) = nullptr;

void ClicksSay(const std::string& line) {
  if (g_clicksSay != nullptr) g_clicksSay(line);
}

}  // namespace

void WindowClicksProbeAttach(TModuleLoaderApi*, void (*say)(const std::string&)) { g_clicksSay = say; }

bool WindowClicksProbeRun(const std::string& line) {
  if (line.rfind("seenrclick ", 0) != 0) return false;
  std::istringstream in(line.substr(11));
  std::string module;
  int number = 0, x = 0, y = 0;
  in >> module >> number >> x >> y;
  VLForm* form = SeenShownWindow(module, number);
  if (form == nullptr) {
    ClicksSay("seenrclick none");
    return true;
  }
  InjectClickOf(form, x, y, 2);
  ClicksSay("seenrclick sent");
  return true;
}
