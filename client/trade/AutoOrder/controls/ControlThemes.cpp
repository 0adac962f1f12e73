/*
 * Pushes palette and theme colours into lists of controls, one routine per control type. The
 * colours are read at the time of the call and handed to the setters, so a rebuilt palette reaches
 * a control only when its routine runs again. A null list or a count of zero does nothing. Where a
 * routine sets one colour for several states, the broad setting comes before the special one.
 */
#include "ControlThemes.h"

#include "ConfigBaseScrollCtrl.h"

#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFComboPopCode.h"
#include "CFFractEdit.h"
#include "CFSpinDouEditCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTimeEditCtrl.h"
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
    // The same colour as the box's background, so the arrow's area blends into the field.
    combo->SetArrowBkColor(PaletteColor(kPaletteEditBack));
  }
}

void ApplySpinDouEditTheme(CFSpinDouEditCtrl* const* list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    CFSpinDouEditCtrl* edit = list[i];
    if (edit == nullptr) continue;
    // ApplyEditTheme takes a list of VCEdit pointers, and a pointer to a derived pointer does not
    // convert to that. The local base pointer serves as a list of one.
    VCEdit* base = edit;
    ApplyEditTheme(&base, 1);
    edit->SetSpinBackColor(PaletteColor(kPaletteEditBack), VC_STATUS_ALL);
    edit->SetSpinForeColor(PaletteColor(kPaletteText), VC_STATUS_ALL);
  }
}

void ApplyFractEditTheme(CFFractEdit* const* list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    CFFractEdit* edit = list[i];
    if (edit == nullptr) continue;
    edit->SetFrameColor(PaletteColor(kPaletteFrame), VC_STATUS_NORMAL);
    edit->SetFrameColor(PaletteColor(kPaletteHoverFrame), VC_STATUS_HOVER);
    edit->SetBackColor(PaletteColor(kPaletteEditBack), VC_STATUS_ALL);
    edit->SetTextColor(PaletteColor(kPaletteText), VC_STATUS_ALL);
    // Must follow the setters above, because the fields take the colours the panel holds at this
    // moment.
    edit->SyncColors();
  }
}

void ApplyStaticTheme(CFStaticCtrl* const* list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    CFStaticCtrl* label = list[i];
    if (label == nullptr) continue;
    label->SetTextColor(PaletteColor(kPaletteText));
    label->SetBkColor(PaletteColor(kPaletteBack));
  }
}

void ApplyTimeEditTheme(CFTimeEditCtrl* const* list, int count) {
  if (list == nullptr) return;
  // Depends only on the skin, so it is worked out once for the whole list.
  const D3DCOLORVALUE disabled = MakeColorF(ThemeColors::CachedSkin() == 2 ? 0x1E1E23 : 0xE6E6E6);
  for (int i = 0; i < count; ++i) {
    CFTimeEditCtrl* edit = list[i];
    if (edit == nullptr) continue;
    edit->SetFrameColor(PaletteColor(kPaletteFrame), VC_STATUS_NORMAL);
    edit->SetFrameColor(PaletteColor(kPaletteHoverFrame), VC_STATUS_HOVER);
    edit->SetBackColor(PaletteColor(kPaletteEditBack), VC_STATUS_ALL);
    edit->SetTextColor(PaletteColor(kPaletteText), VC_STATUS_ALL);
    // SetBkColor reaches the six inner fields and paints their frames in the background colour
    // too. The inner frames therefore vanish and only the panel's own frame shows.
    edit->SetBkColor(PaletteColor(kPaletteEditBack), VC_STATUS_ALL);
    edit->SetTextColor(PaletteColor(kPaletteText));
    // The disabled state comes last: VC_STATUS_ALL above covers it as well and would overwrite
    // this colour if it ran later.
    edit->SetBackColor(disabled, VC_STATUS_DISABLE);
    edit->SetBkColor(disabled, VC_STATUS_DISABLE);
  }
}

void ApplyCodeEditTheme(CFComboPopCode* const* list, int count) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) {
    CFComboPopCode* edit = list[i];
    if (edit == nullptr) continue;
    edit->SetBackColor(PaletteColor(kPaletteEditBack), VC_STATUS_ALL);
    edit->SetFrameColor(PaletteColor(kPaletteFrame), VC_STATUS_NORMAL);
    // Set for the hover state alone, so the frame changes under the pointer while the background
    // and text stay the same.
    edit->SetFrameColor(PaletteColor(kPaletteHoverFrame), VC_STATUS_HOVER);
    edit->SetTextColor(PaletteColor(kPaletteText), VC_STATUS_ALL);
    edit->SetListTextColor(PaletteColor(kPaletteText));
    edit->SetListBkColor(PaletteColor(kPaletteEditBack));
  }
}

void ApplyScrollBarTheme(ConfigBaseScrollCtrl* const* list, int count) {
  const bool dark = ThemeColors::CachedSkin() == 2;
  const D3DCOLORVALUE bar = dark ? MakeColorF(0x141414) : ThemeColors::Color(6);
  const D3DCOLORVALUE thumb = dark ? MakeColorF(0x404353) : ThemeColors::Color(71);
  // The null list is tested in the loop condition here, since the colours are chosen before the
  // loop.
  for (int i = 0; list != nullptr && i < count; ++i) {
    if (list[i] == nullptr) continue;
    list[i]->SetBarColor(bar);
    list[i]->SetThumbColor(thumb);
    // This routine asks for the redraw itself, as the bar's colour setters only store the value.
    list[i]->RedrawLater();
  }
}

}  // namespace autoorder
