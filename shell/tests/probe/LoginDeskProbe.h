// The probe's LoginDesk side: "ld ..." commands that read the login window
// through LoginDesk's read-out entry points and drive it with input
// injected as the platform layer gives it. Every answer is one line.
#pragma once
#include <string>

class TModuleLoaderApi;

void LoginDeskProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&));
// Runs one "ld ..." command line; false when the line is not one.
bool LoginDeskProbeRun(const std::string& line);
// "ld window": "ld window none" or "ld window open panel <n> site <text>
//   user <text> state <n> message <text>" (LoginDeskWindowState).
// "ld click <x> <y>": a left click at a point of the login window (DIPs):
//   "ld click sent" ("ld click none" without a window).
// "ld text <utf8>": the text typed into the window's focused control.
// "ld key <vkey>": a key pressed and released on the window.
// "ld tradeready": MainShell's CheckTradeLogin: "ld tradeready 1" or 0.
