// What MainShell calls: the menu-command and settings callbacks, the frame
// classes' factories, the window and fast-order hot keys, and the placing
// of a window on the main form. UI thread.
#pragma once
#include <cstdint>
#include <string>

class VLCtrlZone;
class VLForm;

namespace autoorder {

// 30, 31, 32, 33, 44, 47, 48, 75, 76 handled; any other id false.
bool CommandCallback(int id, void* control, int64_t v1, int64_t v2);
// The trading settings window on page id − 41, modal; true.
bool SettingsCallback(int id, void* control, int64_t v1, int64_t v2);
// Panel type 3 (the arbitrage panel) or 7 (the option panel), each made
// once; null for a second request and for any other type.
VLCtrlZone* PanelFactory(int type);
VLCtrlZone* ArbitrageFrameFactory(void* owner, int group, void* layout, int flag);
VLCtrlZone* OptionFrameFactory(void* owner, int group, void* layout, int flag);
// Shift+F3 radar results, Shift+F2 price alerts, Shift+F4 their layout:
// true for these three with Shift, false otherwise.
bool WindowHotKey(int f1, int f2, int f3, int vkey);
// The churning page's open/close key with the second flag: the fast order
// window shown or hidden (true), refused without right 0x20 (false).
bool FastOrderHotKey(int f1, int f2, int f3, int vkey);
// Horizontally centred on the main form, its centre at 0.382 of the main
// form's height; never above the screen's top.
void CentreOnMainForm(VLForm* form);

// The installation folder the settings files are under.
std::string InstallFolder();
// config/SettingsStore.pri and config/korvane.Default.pri of it.
std::string SettingsFile();
std::string ProductSettingsFile();

}  // namespace autoorder
