// AutoOrder's fifteen shared text formats: ten of "SimSun" (resolved by the
// installation's fonts.conf) with an ellipsis where a text is cut, and five
// of the icon font, untrimmed. Windows and controls name one by its index.
// The painter sets alignment and wrapping before every use: the formats are
// shared mutable state of the UI thread.
#pragma once
#include <string>

#include "platform/WinTypes.h"

namespace platform::gfx {
class TextFormat;
}

namespace autoorder {

class ThemeTextFormats {
 public:
  static constexpr int kCount = 15;
  static constexpr int kFirstIcon = 10;

  // Format n, null outside 0..14 or before the first Build.
  static platform::gfx::TextFormat* Get(int index);
  // Loads the icon font (once per process) and makes the fifteen formats in
  // index order. A second Build makes a new set and frees the first one.
  static void Build();
  static void Build(const std::wstring& installDir);
  // "SimSun" at the size and weight, locale "en_us", ellipsis trimming by
  // character.
  static platform::gfx::TextFormat* CreateTextFormat(float size, DWRITE_FONT_WEIGHT weight);
  // "iconfont" at the size, weight 400, locale "en-us", no trimming.
  static platform::gfx::TextFormat* CreateIconFormat(float size);

  // The names the order windows use.
  static platform::gfx::TextFormat* GetText12() { return Get(2); }
  static platform::gfx::TextFormat* GetText13() { return Get(4); }
  static platform::gfx::TextFormat* GetBold13() { return Get(5); }
  static platform::gfx::TextFormat* GetBold14() { return Get(7); }
  static platform::gfx::TextFormat* GetIcon14() { return Get(11); }
  static platform::gfx::TextFormat* GetIcon15() { return Get(12); }
};

// At plug-in load: builds the formats the first time only. The language id
// is not used.
void InitThemeFonts(int languageId);

}  // namespace autoorder
