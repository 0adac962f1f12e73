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

// The roles of the dialogs and their controls.
enum QuantRole : int {
  kRoleAltEditBack = 13,   // alternative edit background; panel background of the log lists
  kRoleDialogBack = 14,
  kRoleAccent = 15,        // title bar, dialog frame, check fill
  kRoleLightFill = 16,     // title text, edit and list background
  kRoleEditFrame = 17,
  kRoleAltText = 19,       // also the log lists' text
  kRoleText = 26,
  kRoleFrame = 32,
  kRoleDisabledFill = 34,
  kRoleArrow = 36,
  kRoleFocusFrame = 37,
  kRoleButtonBack = 38,
  kRoleButtonText = 39,
  kRoleButtonHover = 40,
  kRolePlaceholder = 41,
  kRoleLabelText = 42,
  kRoleListFrame = 43,
  kRoleHoverFrame = 44,
  kRoleContractLabelBack = 45,
  kRoleRemoveGlyph = 46,
  kRoleLinkText = 48,
};

// The pop-up menu, the tab strips and the log lists.
enum QuantControlSlot : int {
  kSlotTabBack = 0,
  kSlotTabText = 2,
  kSlotTabSelected = 3,
  kSlotTabIconText = 4,
  kSlotTabSelectedText = 5,
  kSlotTabLine = 7,
  kSlotTabIconSelectedText = 8,
  kSlotTabIconBack = 11,
  kSlotTabIconLine = 12,
  kSlotMenuBack = 27,
  kSlotMenuFrame = 28,
  kSlotMenuHighlight = 29,
  kSlotMenuText = 30,
  kSlotMenuHighlightText = 31,
  kSlotMenuThumb = 54,
  kSlotLogError = 57,
  kSlotLogCurrentRow = 60,
};

extern std::uint32_t QuantPalette[kQuantPaletteSize];

void SetQuantLightColours();
void SetQuantDarkColours();

// The slot as four floats (alpha 1); black for a slot out of range.
D3DCOLORVALUE QuantColour(int slot);

}  // namespace quantdesk
