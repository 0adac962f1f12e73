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
// "ld form": the login window as the desktop shows it, with the shipped
//   LoginDesk too: the shown window titled as the trade or the quote login,
//   "ld form <trade|quote> size <w>x<h> edits <text>|<text>... masked <n>"
//   (the texts of its shown edits in tree order, UTF-8 with spaces as '_',
//   "-" when empty; n edits that mask their text, never read) and "boxes
//   <text>|<text>..." (the shown drop boxes' texts, so), "ld form none". click, text, key and png go to that window when LoginDesk has
//   no read-out of it.
// "ld pwform": the password dialog so, titled as the menu's or the login
//   window's: "ld pwform open size ..." as "ld form", or "ld pwform none";
//   "ld pw click|text|key|png" go to it when LoginDesk has no read-out.
// "ld accounts": LoginDesk's trade accounts as its UI thread has applied
//   their logins, "ld accounts <user>:<state>,..." ("-" without accounts;
//   state 2: in) (LoginDeskAccountState).
// "ld click <x> <y>": a left click at a point of the login window (DIPs):
//   "ld click sent" ("ld click none" without a window).
// "ld text <utf8>": the text typed into the window's focused control.
// "ld key <vkey>": a key pressed and released on the window.
// "ld png <path>": the window as presented, as a PNG file ("ld png 1" or 0).
// "ld tradeready": MainShell's CheckTradeLogin: "ld tradeready 1" or 0.
// Measuring (steady clock ns, one clock for every process of the machine):
// "ld show": "ld show t <ns>" just before ("MainShell", "ShowLoginDesk", "")
//   goes to every receiver; the window runs modally inside that call, so
//   once it is closed, "ld closed t <ns>". Its first paint: "ld painted t
//   <ns>", said by a one-pixel control put last on the window before the
//   window's first paint, while it draws ("ld painted none" without a window).
// "ld bareform": a 650 x 400 form with one text shown (and so painted) with
//   the same marker: "ld painted t <ns>", then "ld bareform t <ns>" (the time
//   before it was made); "ld bareclose" closes it.
// "ld enter": the Enter key on the login window: "ld enter t <ns>" just
//   before it is injected.
