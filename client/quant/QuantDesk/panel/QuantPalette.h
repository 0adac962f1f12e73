// QuantDesk's theme palette: 81 colours (0xRRGGBB, drawn with alpha 1) that
// every QuantDesk control reads by slot. The plug-in's start and the main
// window's theme event fill it with the light or the dark column; nothing
// else writes it. UI thread only.
#pragma once
#include <cstdint>

#include "platform/WinTypes.h"

namespace quantdesk {

inline constexpr int kQuantPaletteSize = 81;

// Slots the panel and the strategy list read.
enum QuantSlot : int {
  kSlotSplitBar = 10,
  kSlotTreeFrame = 17,
  kSlotTreeThumb = 18,
  kSlotTreeText = 19,
  kSlotTreeSelDefault = 20,
  kSlotTreeBack = 21,
  kSlotTreeScrollBack = 23,
  kSlotPanelBack = 24,
  kSlotDropLine = 47,
  kSlotStopped = 55,
  kSlotRunning = 56,
  kSlotFailed = 57,
  kSlotTreeSelRow = 70,
};

extern std::uint32_t QuantPalette[kQuantPaletteSize];

void SetQuantLightColours();
void SetQuantDarkColours();

// The slot as four floats (alpha 1); black for a slot out of range.
D3DCOLORVALUE QuantColour(int slot);

}  // namespace quantdesk
