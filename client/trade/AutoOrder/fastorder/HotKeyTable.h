// The fast order window's hot keys: the 55 actions in their fixed order
// (the row number is the action number everywhere), the 63-entry key list
// (index 0: no key) with its virtual-key codes and US-layout characters,
// the bindings stored in config/SettingsStore.pri section "FastOrder"
// (decimal codes, 0 or absent: unbound) and the names keys show by. Free
// functions: the fast order and ratio windows use them whether or not the
// settings page exists. No state; the file is read anew on every call.
#pragma once
#include <map>
#include <set>
#include <string>

namespace autoorder {

inline constexpr int kHotKeyActionCount = 55;
inline constexpr int kKeyListCount = 63;
inline constexpr const char kFastOrderSection[] = "FastOrder";
// Text 826 + index is the label of key-list entry index.
inline constexpr unsigned kKeyLabelBase = 826;
// The keypad's name in front of its keys' characters.
inline constexpr unsigned kKeypadNameText = 954;

struct HotKeyAction {
  const char* name;  // the settings key, exactly as stored
  unsigned label;    // its LangPack text
};
// Row 0..54; null name outside.
const HotKeyAction& HotKeyActionAt(int row);
// The row of a key name (exact spelling), -1 when none.
int HotKeyActionRow(const std::string& name);

// The code of entry index, 0 outside the list.
int KeyCodeOfIndex(int index);
// The entry of a code, 0 when the code is not listed.
int IndexOfKeyCode(int code);
// The character the listed key types on the US layout ('A', '7', '`', and
// for the keypad '0'-'9', '+', '-', '*', '/', '.'); 0 for an unlisted code
// and entry 0.
wchar_t KeyCharOfCode(int code);
// The key's name as the ratio window shows a captured key: the keypad's
// text 954, a blank and its character for keypad codes, the character alone
// for the others; empty for a key without a character.
std::wstring KeyCodeToName(int code);
// LangPack text 826 + index (entry 0's for an index outside the list).
std::wstring KeyLabel(int index);

// Action key name -> code.
using HotKeyMap = std::map<std::string, int>;
// The settings file of the hot keys and ratio keys: the installation's
// config/SettingsStore.pri.
std::string HotKeySettingsFile();
// Replaces out with the 55 bindings read from the file (default 0).
void LoadHotKeys(const std::string& file, HotKeyMap& out);
// ProfitN of the file, default 0.
int ReadProfitN(const std::string& file);
// Adds the label of every bound key of the file.
void CollectUsedKeyNames(const std::string& file, std::set<std::wstring>& names);

// The fast order window's listener of binding changes: the action's row,
// the code it had and the one it has now; flag always true from the page.
class IGridDataUpdate {
 public:
  virtual void OnHotKeyChanged(int action, int oldCode, int newCode, bool flag) = 0;

 protected:
  virtual ~IGridDataUpdate() = default;
};

}  // namespace autoorder
