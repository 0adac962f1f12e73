// The two columns of QuantDesk's palette: the light and the dark theme.
#include "QuantPalette.h"

#include <algorithm>

namespace quantdesk {

namespace {

constexpr std::uint32_t kLight[kQuantPaletteSize] = {
    0xF4F4F4,  // 0: tab strip
    0xF4F4F4,  // 1: tab strip, report windows (background)
    0x979797,  // 2: tab strip, report windows (text)
    0xFFFFFF,  // 3: tab strip
    0xFFFFFF,  // 4: tab strip
    0x333333,  // 5: tab strip
    0x333333,  // 6: none
    0xC8C7D1,  // 7: tab strip
    0xC8C7D1,  // 8: tab strip
    0x8767A5,  // 9: none
    0xC8C7D1,  // 10: split bar fill
    0xC8C7D1,  // 11: tab strip
    0xC8C7D1,  // 12: tab strip
    0xFFFFFF,  // 13: edit, check, radio, combo and spin controls; run-settings dialog; position monitor; parameter pane; log list; running grid
    0xFFFFFF,  // 14: contract dialog, add-strategy dialog, dialog frame, edit controls, run-settings dialog, optimisation dialog, parameter-setting dialog, report windows
    0x8767A5,  // 15: contract dialog, dialog frame, edit controls, parameter-setting dialog
    0xFFFFFF,  // 16: contract dialog, small dialogs, add-strategy dialog, dialog frame, edit controls, run-settings dialog, parameter-setting dialog, position monitor
    0xE1E1E1,  // 17: strategy tree frame; edit controls, position monitor, running grid
    0xD8D8D8,  // 18: strategy tree scroll bar thumb; position monitor, running grid
    0x333333,  // 19: strategy tree text, partition icons; edit controls, run-settings dialog, position monitor, log list, running grid
    0xDEDEDE,  // 20: strategy tree selected-row background (tree default)
    0xFFFFFF,  // 21: strategy tree background and unselected rows
    0xF4F4F4,  // 22: run-settings dialog, position monitor, running grid
    0xFFFFFF,  // 23: strategy tree scroll bar background; position monitor, running grid
    0xCECECE,  // 24: position monitor, panel background
    0x999999,  // 25: position monitor
    0x787878,  // 26: edit controls, run-settings dialog, parameter-setting dialog, position monitor
    0xFFFFFF,  // 27: pop-up menu control
    0x8767A5,  // 28: pop-up menu control
    0x8767A5,  // 29: pop-up menu control
    0x333333,  // 30: pop-up menu control
    0xFFFFFF,  // 31: pop-up menu control
    0xC8C8C8,  // 32: contract dialog, edit controls, run-settings dialog, parameter-setting dialog, position monitor
    0xFDB927,  // 33: position monitor
    0xF1F1F1,  // 34: edit controls, position monitor
    0x2190E1,  // 35: none
    0x080808,  // 36: edit controls
    0x525252,  // 37: contract dialog
    0xFDB927,  // 38: contract dialog, small dialogs, add-strategy dialog, run-settings dialog, optimisation dialog, parameter-setting dialog, parameter pane (button background)
    0x333333,  // 39: the same buttons (text)
    0xE2A218,  // 40: the same buttons (hover background); position monitor, report windows
    0xA4A4A4,  // 41: add-strategy dialog, edit controls
    0x333333,  // 42: contract dialog, add-strategy dialog, edit controls, run-settings dialog, optimisation dialog, parameter-setting dialog (text)
    0xE3E6E9,  // 43: contract dialog, small dialogs, add-strategy dialog, edit controls, run-settings dialog, parameter-setting dialog
    0x8C5EB8,  // 44: contract dialog, edit controls, run-settings dialog
    0xEFEFF0,  // 45: add-strategy dialog
    0xCBC6D0,  // 46: add-strategy dialog
    0xDCDCDC,  // 47: strategy tree drop line; contract dialog
    0x406FC6,  // 48: add-strategy dialog
    0xF6F8FB,  // 49: run-settings dialog, optimisation dialog
    0x8C5EB8,  // 50: run-settings dialog
    0x8C8F9E,  // 51: run-settings dialog
    0x282828,  // 52: run-settings dialog
    0xC8C8C8,  // 53: run-settings dialog, optimisation dialog, parameter-setting dialog
    0xDBDBDB,  // 54: run-settings dialog, optimisation dialog, parameter-setting dialog, pop-up menu control
    0xE51400,  // 55: stopped-strategy icon
    0x0BA34D,  // 56: running-strategy icon
    0xF5A623,  // 57: abnormally-exited-strategy icon; log list, running grid
    0xF4F4F4,  // 58: running grid
    0xFFFFFF,  // 59: running grid
    0x525252,  // 60: log list, running grid
    0xF4F4F4,  // 61: position monitor
    0xDFE0DF,  // 62: parameter-setting dialog
    0xCE991A,  // 63: optimisation dialog, parameter-setting dialog
    0xF4F4F4,  // 64: optimisation dialog, parameter-setting dialog
    0xFFFFFF,  // 65: run-settings dialog, optimisation dialog, parameter-setting dialog
    0xCBC6D0,  // 66: parameter-setting dialog
    0xD8D8D8,  // 67: none
    0xFFF4E2,  // 68: running grid (rows of abnormally exited strategies)
    0xFFFFFF,  // 69: none
    0xE0E1E2,  // 70: strategy tree selected row (drawn by the list)
    0x8767A5,  // 71: none
    0xFFFFFF,  // 72: none
    0x333333,  // 73: none
    0x5A8809,  // 74: none
    0x008800,  // 75: none
    0xFFD6AD,  // 76: none
    0x5F22BC,  // 77: none
    0xFF0000,  // 78: none
    0x777777,  // 79: none
    0x5A8809,  // 80: none
};

constexpr std::uint32_t kDark[kQuantPaletteSize] = {
    0x1D1F28,  // 0: tab strip
    0xF4F4F4,  // 1: tab strip, report windows (background)
    0x9C9C9C,  // 2: tab strip, report windows (text)
    0x444558,  // 3: tab strip
    0xFFFFFF,  // 4: tab strip
    0xB5B5B5,  // 5: tab strip
    0x333333,  // 6: none
    0x080808,  // 7: tab strip
    0xC8C7D1,  // 8: tab strip
    0x8767A5,  // 9: none
    0x101010,  // 10: split bar fill
    0x090909,  // 11: tab strip
    0xC8C7D1,  // 12: tab strip
    0x080808,  // 13: edit, check, radio, combo and spin controls; run-settings dialog; position monitor; parameter pane; log list; running grid
    0xE6E8EC,  // 14: contract dialog, add-strategy dialog, dialog frame, edit controls, run-settings dialog, optimisation dialog, parameter-setting dialog, report windows
    0x404353,  // 15: contract dialog, dialog frame, edit controls, parameter-setting dialog
    0xFFFFFF,  // 16: contract dialog, small dialogs, add-strategy dialog, dialog frame, edit controls, run-settings dialog, parameter-setting dialog, position monitor
    0x080808,  // 17: strategy tree frame; edit controls, position monitor, running grid
    0x2A2F37,  // 18: strategy tree scroll bar thumb; position monitor, running grid
    0xB5B5B5,  // 19: strategy tree text, partition icons; edit controls, run-settings dialog, position monitor, log list, running grid
    0x646464,  // 20: strategy tree selected-row background (tree default)
    0x1D1F28,  // 21: strategy tree background and unselected rows
    0x1D1F28,  // 22: run-settings dialog, position monitor, running grid
    0x101215,  // 23: strategy tree scroll bar background; position monitor, running grid
    0x000000,  // 24: position monitor, panel background
    0x999999,  // 25: position monitor
    0x787878,  // 26: edit controls, run-settings dialog, parameter-setting dialog, position monitor
    0x2A2F37,  // 27: pop-up menu control
    0x707186,  // 28: pop-up menu control
    0x474E5B,  // 29: pop-up menu control
    0xDBDBDB,  // 30: pop-up menu control
    0xDBDBDB,  // 31: pop-up menu control
    0x404040,  // 32: contract dialog, edit controls, run-settings dialog, parameter-setting dialog, position monitor
    0x2190E1,  // 33: position monitor
    0x191919,  // 34: edit controls, position monitor
    0x2190E1,  // 35: none
    0x080808,  // 36: edit controls
    0x525252,  // 37: contract dialog
    0x67697B,  // 38: contract dialog, small dialogs, add-strategy dialog, run-settings dialog, optimisation dialog, parameter-setting dialog, parameter pane (button background)
    0xFFFFFF,  // 39: the same buttons (text)
    0x525252,  // 40: the same buttons (hover background); position monitor, report windows
    0xA4A4A4,  // 41: add-strategy dialog, edit controls
    0x282828,  // 42: contract dialog, add-strategy dialog, edit controls, run-settings dialog, optimisation dialog, parameter-setting dialog (text)
    0xBEC0CB,  // 43: contract dialog, small dialogs, add-strategy dialog, edit controls, run-settings dialog, parameter-setting dialog
    0x404353,  // 44: contract dialog, edit controls, run-settings dialog
    0xD3D5DF,  // 45: add-strategy dialog
    0x8C8F9E,  // 46: add-strategy dialog
    0xDCDCDC,  // 47: strategy tree drop line; contract dialog
    0x406FC6,  // 48: add-strategy dialog
    0xF6F8FB,  // 49: run-settings dialog, optimisation dialog
    0x11B7F5,  // 50: run-settings dialog
    0x8C8F9E,  // 51: run-settings dialog
    0x282828,  // 52: run-settings dialog
    0xC8C8C8,  // 53: run-settings dialog, optimisation dialog, parameter-setting dialog
    0xDBDBDB,  // 54: run-settings dialog, optimisation dialog, parameter-setting dialog, pop-up menu control
    0xE51400,  // 55: stopped-strategy icon
    0x0BA34D,  // 56: running-strategy icon
    0xF5A623,  // 57: abnormally-exited-strategy icon; log list, running grid
    0x090909,  // 58: running grid
    0x080808,  // 59: running grid
    0x646464,  // 60: log list, running grid
    0x1D1F28,  // 61: position monitor
    0xD6D8DC,  // 62: parameter-setting dialog
    0xCE991A,  // 63: optimisation dialog, parameter-setting dialog
    0xE6E8EC,  // 64: optimisation dialog, parameter-setting dialog
    0xFFFFFF,  // 65: run-settings dialog, optimisation dialog, parameter-setting dialog
    0xCBC6D0,  // 66: parameter-setting dialog
    0x3B3C46,  // 67: none
    0x2A2113,  // 68: running grid (rows of abnormally exited strategies)
    0x080808,  // 69: none
    0x444558,  // 70: strategy tree selected row (drawn by the list)
    0x707186,  // 71: none
    0xDBDBDB,  // 72: none
    0xB5B5B5,  // 73: none
    0x858585,  // 74: none
    0x667777,  // 75: none
    0x784F26,  // 76: none
    0x7D88B9,  // 77: none
    0xEE8B2B,  // 78: none
    0x47D1D1,  // 79: none
    0xEE7798,  // 80: none
};

}  // namespace

std::uint32_t QuantPalette[kQuantPaletteSize] = {};

void SetQuantLightColours() { std::copy(std::begin(kLight), std::end(kLight), QuantPalette); }
void SetQuantDarkColours() { std::copy(std::begin(kDark), std::end(kDark), QuantPalette); }

D3DCOLORVALUE QuantColour(int slot) {
  const std::uint32_t rgb = slot >= 0 && slot < kQuantPaletteSize ? QuantPalette[slot] : 0;
  return D3DCOLORVALUE{float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                       float(rgb & 0xFF) / 255.0f, 1.0f};
}

}  // namespace quantdesk
