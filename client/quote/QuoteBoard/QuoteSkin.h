// QuoteBoard's one skin: the active palette (135 colours 0xRRGGBB), the 30
// text formats, the opacity, size setting, switches and drawing-tool values,
// rebuilt from the dark or light colour set whenever the theme changes. The
// sets are kept in the skin file (client/common SkinFile). UI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "korvane/FuncPanelsApi.h"

namespace platform::gfx {
class TextFormat;
class RenderTarget;
class Bitmap;
}  // namespace platform::gfx

namespace quoteboard {

// Slots 0..133 are the skin's own; 134 on are constants the charts add (a
// role the skin's table lacks), never fields of the stored sets.
inline constexpr int kPaletteSlots = 135;
inline constexpr int kTextFormats = 30;

class QuoteSkinConfig {
 public:
  static QuoteSkinConfig& Instance();

  // Defaults, the file, the theme MainShell names, the text formats.
  void Init();
  // The built-in defaults of both themes, then the file.
  void SetDefaults();
  bool Load();
  bool Save();
  void ApplyDarkColours();
  void ApplyLightColours();
  // Dark when MainShell is present and its skin id is not 0, else light.
  void ApplyActive();
  bool IsDarkActive() const;
  void GetColourSet(korvane::QuoteColourSet* out) const;

  std::uint32_t Colour(int slot) const { return slot >= 0 && slot < kPaletteSlots ? palette_[slot] : 0; }
  // Null when the format could not be made (no FuncPanels for a shared one).
  platform::gfx::TextFormat* Format(int index) const;
  double opacity() const { return opacity_; }
  int sizeSetting() const { return sizeSetting_; }
  std::uint8_t Switch(int i) const { return i >= 0 && i < 4 ? switches_[i] : 0; }
  int drawToolWidth() const { return drawToolWidth_; }
  int drawToolLineType() const { return drawToolLineType_; }
  std::uint8_t drawToolSwitch() const { return drawToolSwitch_; }

  korvane::QuoteColourSet& dark() { return dark_; }
  korvane::QuoteColourSet& light() { return light_; }
  static const korvane::QuoteColourSet& DarkDefaults();
  static const korvane::QuoteColourSet& LightDefaults();

  // The skin file in the installation's config/QuoteFrames.
  static std::string FilePath();

  // Drawing-tool values from the palette dialog: into the active values and
  // both sets (the caller saves).
  void SetDrawToolValues(int width, std::uint32_t colour, int lineType);

 private:
  QuoteSkinConfig() = default;
  void Apply(const korvane::QuoteColourSet& set, bool dark);
  void MakeTextFormats();

  std::array<std::uint32_t, kPaletteSlots> palette_{};
  std::array<platform::gfx::TextFormat*, kTextFormats> formats_{};
  std::array<std::unique_ptr<platform::gfx::TextFormat>, kTextFormats> ownFormats_;
  double opacity_ = 0;
  int sizeSetting_ = 0;
  std::uint8_t switches_[4] = {};
  int drawToolWidth_ = 0;
  int drawToolLineType_ = 0;
  std::uint8_t drawToolSwitch_ = 0;
  korvane::QuoteColourSet dark_{};
  korvane::QuoteColourSet light_{};
};

// Embedded PNG resources (107: drawing tools strip, 121: option grid strip):
// a bitmap for the target, null for an unknown number.
std::unique_ptr<platform::gfx::Bitmap> LoadPngResource(platform::gfx::RenderTarget& target, int resource);

}  // namespace quoteboard
