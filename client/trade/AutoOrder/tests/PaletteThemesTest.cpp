// The theme routines of the toolkit's own controls over the window palette:
// option controls, buttons and grids in the dark skin 2 and in the light
// skin 0, every state each routine names, and lists holding gaps.
#include <gtest/gtest.h>

#include "ControlsForm.h"
#include "Palette.h"
#include "ThemeColors.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCGridCtrl.h"

namespace autoorder_palette_themes_test {

using autoorder::MakeColorF;
using autoorder::PaletteColor;
using autoorder::ThemeColors;

// The comparison is exact, with no tolerance, since the colours are expected to pass through the
// controls unchanged.
bool Same(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

::testing::AssertionResult Is(const D3DCOLORVALUE& got, const D3DCOLORVALUE& want) {
  // Returning an AssertionResult makes a failed check print both colours, where a plain bool would
  // only say false.
  if (Same(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                       << ") instead of (" << want.r << ", " << want.g << ", " << want.b << ", "
                                       << want.a << ")";
}

// Skin and palette outlast a single case, so the teardown goes back to skin 0 and keeps a case
// that ended in skin 2 from colouring the next one.
class AutoOrderPaletteThemes : public ::testing::Test {
 protected:
  void TearDown() override { Skin(0); }
  static void Skin(int skin) {
    // The skin is switched before the palette is built, because BuildPalette takes no argument and
    // has to work from the skin in force. Expected colours must therefore be fetched after this
    // call.
    autoorder_controls_test::UseSkin(skin);
    autoorder::BuildPalette();
  }
  static D3DCOLORVALUE P(int entry) { return PaletteColor(entry); }
};

TEST_F(AutoOrderPaletteThemes, OptionControlsTakeThePaletteBackAndForeWithTheHoverFrameUnderThePointer) {
  for (int skin : {2, 0}) {
    SCOPED_TRACE(skin);
    Skin(skin);
    VCPanel a, b;
    // The null entry sits between two real controls. Checking both shows that the routine steps
    // over a gap and does not stop at it.
    VCFrameCtrl* list[] = {&a, nullptr, &b};
    autoorder::ApplyFrameCtrlTheme(list, 3);
    for (VCPanel* c : {&a, &b}) {
      D3DCOLORVALUE got{};
      for (VC_CTRL_STATUS status : {VC_STATUS_NORMAL, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_DISABLE}) {
        c->GetBackColor(got, status);
        EXPECT_TRUE(Is(got, P(autoorder::kPaletteBack))) << status;
      }
      for (VC_CTRL_STATUS status : {VC_STATUS_NORMAL, VC_STATUS_DOWN, VC_STATUS_DISABLE}) {
        c->GetForeColor(got, status);
        EXPECT_TRUE(Is(got, P(autoorder::kPaletteText))) << status;
      }
      // Only the fore colour reacts to the pointer. The back colour was checked above to be the
      // same in all four states.
      c->GetForeColor(got, VC_STATUS_HOVER);
      EXPECT_TRUE(Is(got, P(autoorder::kPaletteHoverFrame)));
    }
  }
  // A null list with a count of 2 must return without reading an entry. There is nothing to
  // compare, so getting past the call is the check.
  autoorder::ApplyFrameCtrlTheme(nullptr, 2);
}

// Normal uses one theme entry for both frame and back, and hover and down share the next one. The
// text entry is the same in all four states, disabled included.
TEST_F(AutoOrderPaletteThemes, ButtonsTakeThemeEntries30And31ForFrameAndBackAndEntry32ForText) {
  for (int skin : {2, 0}) {
    SCOPED_TRACE(skin);
    Skin(skin);
    VCButton button;
    VCPanel* list[] = {&button};
    // A colour the routine does not name stays: the disabled state's back.
    const D3DCOLORVALUE kept = MakeColorF(0x123456);
    // The marker colour is set before the theme is applied, so finding it again at the end proves
    // that the routine left that state alone.
    button.SetBackColor(kept, VC_STATUS_DISABLE);
    autoorder::ApplyButtonTheme(list, 1);
    D3DCOLORVALUE got{};
    button.GetFrameColor(got, VC_STATUS_NORMAL);
    EXPECT_TRUE(Is(got, ThemeColors::Color(30)));
    button.GetBackColor(got, VC_STATUS_NORMAL);
    EXPECT_TRUE(Is(got, ThemeColors::Color(30)));
    for (VC_CTRL_STATUS status : {VC_STATUS_HOVER, VC_STATUS_DOWN}) {
      button.GetFrameColor(got, status);
      EXPECT_TRUE(Is(got, ThemeColors::Color(31))) << status;
      button.GetBackColor(got, status);
      EXPECT_TRUE(Is(got, ThemeColors::Color(31))) << status;
    }
    for (VC_CTRL_STATUS status : {VC_STATUS_NORMAL, VC_STATUS_HOVER, VC_STATUS_DOWN, VC_STATUS_DISABLE}) {
      button.GetTextColor(got, status);
      EXPECT_TRUE(Is(got, ThemeColors::Color(32))) << status;
    }
    button.GetBackColor(got, VC_STATUS_DISABLE);
    EXPECT_TRUE(Is(got, kept));
  }
  // The two skins differ in these entries, so the cases above tell them apart.
  Skin(2);
  // This is a copy, so it keeps the dark value when the next Skin call rebuilds the colours.
  const D3DCOLORVALUE dark = ThemeColors::Color(30);
  Skin(0);
  EXPECT_FALSE(Same(dark, ThemeColors::Color(30)));
}

TEST_F(AutoOrderPaletteThemes, GridsTakeThePaletteAndFixedGreysInSkin2AndThemeEntriesElsewhere) {
  // Both lists below fill this struct by position, so a field added or moved here has to be added
  // or moved in each of them.
  struct Want {
    D3DCOLORVALUE barBack, barFore, back, frame, fore, text, headBack, headText, selBack, selText, line;
  };
  for (int skin : {2, 0}) {
    SCOPED_TRACE(skin);
    Skin(skin);
    // The expected colours are worked out again for each skin, after the switch. Skin 2 takes them
    // from the palette plus two fixed greys, for the head and the selection; skin 0 takes theme
    // entries alone, some of them for several parts.
    const Want want =
        skin == 2 ? Want{P(autoorder::kPaletteBack),  P(autoorder::kPaletteHoverFrame), P(autoorder::kPaletteBack),
                         P(autoorder::kPaletteFrame), P(autoorder::kPaletteText),       P(autoorder::kPaletteText),
                         MakeColorF(0x1E1E23),        P(autoorder::kPaletteText),       MakeColorF(0x323232),
                         P(autoorder::kPaletteText),  P(autoorder::kPaletteFrame)}
                  : Want{ThemeColors::Color(6),  ThemeColors::Color(71), ThemeColors::Color(6),
                         ThemeColors::Color(71), ThemeColors::Color(66), ThemeColors::Color(69),
                         ThemeColors::Color(68), ThemeColors::Color(69), ThemeColors::Color(70),
                         ThemeColors::Color(69), ThemeColors::Color(71)};
    VCGridCtrl grid;
    // Here the gap comes first, so a routine that gave up at a null entry would leave the grid
    // without its theme.
    VCGridCtrl* list[] = {nullptr, &grid};
    autoorder::ApplyGridTheme(list, 2);
    D3DCOLORVALUE got{};
    // The scroll bar, back, frame, fore and text colours are kept per state, and the three states
    // checked must agree. The head, selection and line colours further down have no state, so one
    // read each is enough.
    for (VC_CTRL_STATUS status : {VC_STATUS_NORMAL, VC_STATUS_HOVER, VC_STATUS_DISABLE}) {
      grid.GetScrollBarBackColor(got, status);
      EXPECT_TRUE(Is(got, want.barBack)) << status;
      grid.GetScrollBarForeColor(got, status);
      EXPECT_TRUE(Is(got, want.barFore)) << status;
      grid.GetBackColor(got, status);
      EXPECT_TRUE(Is(got, want.back)) << status;
      grid.GetFrameColor(got, status);
      EXPECT_TRUE(Is(got, want.frame)) << status;
      grid.GetForeColor(got, status);
      EXPECT_TRUE(Is(got, want.fore)) << status;
      grid.GetTextColor(got, status);
      EXPECT_TRUE(Is(got, want.text)) << status;
    }
    grid.GetHeadBackColor(got);
    EXPECT_TRUE(Is(got, want.headBack));
    grid.GetHeadTextColor(got);
    EXPECT_TRUE(Is(got, want.headText));
    grid.GetSelBackColor(got);
    EXPECT_TRUE(Is(got, want.selBack));
    grid.GetSelTextColor(got);
    EXPECT_TRUE(Is(got, want.selText));
    grid.GetLineColor(got);
    EXPECT_TRUE(Is(got, want.line));
  }
  autoorder::ApplyGridTheme(nullptr, 1);
}

}  // namespace autoorder_palette_themes_test
