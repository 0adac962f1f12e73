// Library-internal pieces of the buttons: VCDrawBtn, a button that paints a
// glyph over its panel (the drop-down's drop button, the spin arrows), and
// PaintCheckBox, the check box the check box control, lists, grids and trees
// draw into their cells.
#pragma once
#include "korvane/vorn/VCButton.h"

namespace platform::gfx {
class RenderTarget;
class SolidBrush;
}  // namespace platform::gfx

struct VCDrawBtnState;

class VCDrawBtn : public VCButton {
 public:
  VCDrawBtn();
  ~VCDrawBtn() override;
  // A DrawGlyph kind: 0 up, 1 down, 2 left, 3 right, 5 cross, others nothing.
  void SetGlyph(int glyph);
  int GetGlyph() const;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  VCDrawBtnState* draw_;
};

namespace vorn {

// Fills `rect` with fill's colour and outlines it with line's (width 1), then
// draws the check mark in line's colour at width trunc(lineWidth) when
// checked; no antialiasing. The brushes are only read (colour, not opacity).
// A null target or brush draws nothing.
void PaintCheckBox(char checked, const D2D_RECT_F& rect, platform::gfx::RenderTarget* target,
                   const platform::gfx::SolidBrush* fill, const platform::gfx::SolidBrush* line, float lineWidth);

}  // namespace vorn
