// Small helpers shared by the controls: colour equality, splitting a text
// into lines, and the label of a 16-bit hot-key value.
#pragma once
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace vorn {

// Exact equality of all four channels.
inline bool SameColor(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Splits text at CR and LF: a run of line breaks is one break, a leading
// break gives an empty first line, a trailing one adds no line; the text ends
// at its zero character. An empty text gives one empty line, a null text none.
std::vector<std::wstring> SplitLines(const wchar_t* text);

// "Shift+", "Ctrl+", "Alt+" as the value's flags say, in that order, then the
// key's name from the window layer (the cursor block Page Up .. Help and keys
// flagged extended named as the extended keys).
std::wstring HotKeyLabel(unsigned short hotKey);

}  // namespace vorn
