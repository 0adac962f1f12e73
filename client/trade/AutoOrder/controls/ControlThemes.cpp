#include "ControlThemes.h"

#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "Palette.h"
#include "ThemeColors.h"

namespace autoorder {

void ApplyCheckBoxTheme(CFCheckBoxCtrl* const* list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    CFCheckBoxCtrl* box = list[i];
    if (box == nullptr) continue;
    box->SetTextColor(PaletteColor(kPaletteText));
    box->SetCheckColor(ThemeColors::Color(21));
    box->SetBkColor(PaletteColor(kPaletteBack));
  }
}

void ApplyComboBoxTheme(CFComboBoxCtrl* const* list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    CFComboBoxCtrl* combo = list[i];
    if (combo == nullptr) continue;
    combo->SetBkColor(PaletteColor(kPaletteEditBack));
    combo->SetFrameColor(PaletteColor(kPaletteFrame));
    combo->SetTextColor(PaletteColor(kPaletteText));
    combo->SetArrowBkColor(PaletteColor(kPaletteEditBack));
  }
}

}  // namespace autoorder
