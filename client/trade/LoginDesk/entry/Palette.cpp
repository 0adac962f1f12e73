/*
 * Turns a skin id into the login windows' current colours. FillLoginPalette picks one side of the
 * constant byte table and overwrites the single shared LoginPalette, which PaletteColor then reads
 * by index. Until the first fill the colours are all zero, alpha included, so StartLoginDesk fills
 * the palette before it makes the header controls, and the frame event handler refills it when the
 * skin changes.
 */
#include "Palette.h"

namespace logindesk {

namespace {

struct PaletteEntry {
  unsigned char light[3];
  unsigned char dark[3];
};

// Entries 16-26 and 28 differ between the sets; the others are alike.
const PaletteEntry kPaletteEntries[kPaletteSize] = {
    {{245, 245, 245}, {245, 245, 245}}, {{220, 220, 220}, {220, 220, 220}}, {{238, 238, 238}, {238, 238, 238}},
    {{255, 255, 255}, {255, 255, 255}}, {{150, 150, 150}, {150, 150, 150}}, {{255, 60, 56}, {255, 60, 56}},
    {{11, 163, 77}, {11, 163, 77}},     {{0, 0, 0}, {0, 0, 0}},             {{51, 153, 255}, {51, 153, 255}},
    {{51, 51, 51}, {51, 51, 51}},       {{74, 144, 226}, {74, 144, 226}},   {{227, 227, 227}, {227, 227, 227}},
    {{162, 16, 16}, {162, 16, 16}},     {{216, 216, 216}, {216, 216, 216}}, {{227, 230, 233}, {227, 230, 233}},
    {{155, 155, 155}, {155, 155, 155}}, {{253, 185, 29}, {66, 146, 197}},   {{226, 162, 24}, {51, 122, 177}},
    {{68, 68, 68}, {195, 199, 205}},    {{51, 51, 51}, {255, 255, 255}},    {{150, 117, 181}, {62, 62, 62}},
    {{230, 203, 255}, {236, 236, 236}}, {{241, 226, 255}, {216, 216, 216}}, {{135, 103, 165}, {64, 67, 83}},
    {{64, 20, 107}, {48, 52, 56}},      {{255, 255, 255}, {181, 181, 181}}, {{253, 185, 39}, {255, 255, 255}},
    {{244, 199, 46}, {244, 199, 46}},   {{101, 66, 136}, {83, 87, 94}},     {{228, 230, 233}, {228, 230, 233}},
    {{235, 235, 238}, {235, 235, 238}}, {{175, 175, 175}, {175, 175, 175}}, {{151, 151, 151}, {151, 151, 151}},
};

}  // namespace

// The palette is made on first use and then keeps its address, so a refill shows through
// references already held.
LoginPalette& GetLoginPalette() {
  static LoginPalette palette;
  return palette;
}

void FillLoginPalette(int skinId) {
  const bool dark = skinId == 1 || skinId == 2;
  LoginPalette& palette = GetLoginPalette();
  for (int i = 0; i < kPaletteSize; ++i) {
    const unsigned char* rgb = dark ? kPaletteEntries[i].dark : kPaletteEntries[i].light;
    // Dividing by 255.0f avoids integer division: byte 51 becomes 0.2 and 255 becomes 1. Alpha is
    // fixed at 1, fully opaque.
    palette.colors[i] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
  }
}

}  // namespace logindesk
