#include "LoginDeskProbe.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <korvane/LoginDeskApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/VornLib.h>

#include "PluginEntryPoint.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"
#include "ProbeInput.h"

namespace {

void (*g_ldSay)(const std::string&) = nullptr;
TModuleLoaderApi* g_ldLoader = nullptr;

void LdSay(const std::string& line) {
  if (g_ldSay) g_ldSay(line);
}

korvane::IAuthent* Authent() {
  return g_ldLoader != nullptr ? static_cast<korvane::IAuthent*>(
                                     g_ldLoader->CreatePluginApi(korvane::kLoginDeskName, korvane::kLoginDeskVersion))
                               : nullptr;
}

VLForm* LoginForm() {
  korvane::IAuthent* authent = Authent();
  using Fn = VLForm* (*)(korvane::IAuthent*);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, "LoginDeskWindowForm"));
  return fn != nullptr ? fn(authent) : nullptr;
}

}  // namespace

void LoginDeskProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_ldLoader = loader;
  g_ldSay = say;
}

bool LoginDeskProbeRun(const std::string& line) {
  if (line.rfind("ld ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb;
  in >> verb;
  using Kind = platform::window::InputEvent::Kind;
  if (verb == "window") {
    korvane::IAuthent* authent = Authent();
    using Fn = int (*)(korvane::IAuthent*, char*, int);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, "LoginDeskWindowState"));
    std::vector<char> text(4096);
    LdSay("ld window " + std::string(fn != nullptr && fn(authent, text.data(), int(text.size())) >= 0 ? text.data()
                                                                                                  : "unknown"));
    return true;
  }
  if (verb == "tradeready") {
    auto* shell = g_ldLoader != nullptr ? static_cast<korvane::IMainShellApi*>(
                                              g_ldLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                                        : nullptr;
    LdSay(std::string("ld tradeready ") + (shell != nullptr && shell->CheckTradeLogin() ? "1" : "0"));
    return true;
  }
  if (verb == "quote" || verb == "badge") {
    // The quote header button: a click on it, or the colour of its badge.
    korvane::IAuthent* authent = Authent();
    using Fn = int (*)(korvane::IAuthent*, int*);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(authent, "LoginDeskQuoteTitlePoints"));
    auto* shell = g_ldLoader != nullptr ? static_cast<korvane::IMainShellApi*>(
                                              g_ldLoader->CreatePluginApi(L"MainShell", L"9.5.1.1"))
                                        : nullptr;
    VLForm* main = shell != nullptr ? shell->GetMainForm() : nullptr;
    int points[4] = {};
    if (fn == nullptr || main == nullptr || fn(authent, points) == 0) {
      LdSay("ld " + verb + " none");
      return true;
    }
    if (verb == "quote") {
      for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(main, kind, points[0], points[1], 0);
      LdSay("ld quote sent");
      return true;
    }
    main->Redraw();
    const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
    const std::uint32_t argb = main->GetHwnd()->ReadPresentedPixel(int(points[2] * scale), int(points[3] * scale));
    char text[32];
    std::snprintf(text, sizeof text, "ld badge %06X", unsigned(argb & 0xFFFFFF));
    LdSay(text);
    return true;
  }
  VLForm* form = LoginForm();
  if (form == nullptr) {
    LdSay("ld " + verb + " none");
    return true;
  }
  if (verb == "click") {
    int x = 0, y = 0;
    in >> x >> y;
    for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, x, y, 0);
  } else if (verb == "text") {
    std::string text;
    std::getline(in >> std::ws, text);
    InjectInput(form, Kind::Text, 0, 0, 0, text);
  } else if (verb == "key") {
    unsigned vkey = 0;
    in >> vkey;
    InjectInput(form, Kind::KeyDown, 0, 0, vkey);
    InjectInput(form, Kind::KeyUp, 0, 0, vkey);
  } else {
    LdSay("ld unknown " + verb);
    return true;
  }
  LdSay("ld " + verb + " sent");
  return true;
}
