// The theme routines of the check boxes, drop-down lists, spin edits,
// fraction edits, labels, time edits and code edits: each gives
// every control of a list its colours from the window palette (P0 text, P1
// background, P2 frame, P4 edit background) and the theme colours, as a
// window builds or re-themes itself after the palette was rebuilt. Null
// entries are skipped. UI thread only; the owner redraws.
#pragma once

namespace autoorder {

class CFCheckBoxCtrl;
class CFComboBoxCtrl;
class CFComboPopCode;
class ConfigBaseScrollCtrl;
class CFFractEdit;
class CFSpinDouEditCtrl;
class CFStaticCtrl;
class CFTimeEditCtrl;

// Text P0, background P1, the fill of an unchecked enabled box entry 21
// (a checked box keeps entries 20 and 19).
void ApplyCheckBoxTheme(CFCheckBoxCtrl* const* list, int count);
// Background P4, frame P2, text P0, arrow background P4.
void ApplyComboBoxTheme(CFComboBoxCtrl* const* list, int count);
// As the edits' theme (frame P2, hover frame P3, background P4, text P0),
// and the spin button's background P4 and arrows P0.
void ApplySpinDouEditTheme(CFSpinDouEditCtrl* const* list, int count);
// Frame P2 (normal) and P3 (hover), background P4, text P0; then the two
// fields take the panel's colours (CFFractEdit::SyncColors).
void ApplyFractEditTheme(CFFractEdit* const* list, int count);
// Text P0, background P1.
void ApplyStaticTheme(CFStaticCtrl* const* list, int count);
// Frame P2 (normal) and P3 (hover), background P4, text P0, the fields'
// background P4 and text P0; the disabled background 0x1E1E23 in skin 2,
// 0xE6E6E6 otherwise, for the panel and its fields.
void ApplyTimeEditTheme(CFTimeEditCtrl* const* list, int count);
// Background P4, frame P2 (normal) and P3 (hover), text P0; the drop-down
// button's background P4 and arrow P0.
void ApplyCodeEditTheme(CFComboPopCode* const* list, int count);
// Bar 0x141414 and thumb 0x404353 in skin 2; bar entry 6 and thumb entry 71
// otherwise.
void ApplyScrollBarTheme(ConfigBaseScrollCtrl* const* list, int count);

}  // namespace autoorder
