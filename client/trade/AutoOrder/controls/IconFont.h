// The icon font of AutoOrder's glyphs (title-bar icons, close marks, tool
// and status icons): the installation's one config/iconfont.ttf, family
// "iconfont", made available to every text object once per process. The
// file is never looked for in the working folder and there is no built-in
// copy: without it the icon formats still exist and draw a substitute.
#pragma once
#include <string>

namespace autoorder {

inline constexpr wchar_t kGlyphDialogIcon = 0xE622;
inline constexpr wchar_t kGlyphClose = 0xE64B;

// Loads <installation>/config/iconfont.ttf (the host program's folder) on
// the first call and returns whether that worked; every later call returns
// the remembered result without loading anything.
bool LoadIconFontCollection();
// The same with the installation folder given (the first call of either
// decides).
bool LoadIconFontCollection(const std::wstring& installDir);

}  // namespace autoorder
