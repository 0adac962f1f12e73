// The small drawn controls the chart dialogs share: a grid of choice cells
// (tools, pen widths, line styles, icons), a colour well that opens the
// colour dialog, and the pen line drawn in one of the five line styles.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "Panels.h"

namespace platform::gfx {
class RenderTarget;
class TextFormat;
}  // namespace platform::gfx

namespace funcpanels {

inline constexpr int kPenWidths = 5;   // widths 1..5
inline constexpr int kLineStyles = 5;  // solid, dash, dot, dash-dot, dash-dot-dot

int ClampWidth(int width);
int ClampLineStyle(int style);

// A line across the middle of rect in a pen's width, colour and style.
void DrawPenLine(platform::gfx::RenderTarget* rt, const D2D_RECT_F& rect, int width, int style, std::uint32_t rgb);
// Text formats centred both ways: the dialog font, the icon font.
const platform::gfx::TextFormat& CentredText(float size);
const platform::gfx::TextFormat& CentredIcon(float size);
// The dialog font at the leading edge, centred vertically, cut at the edge.
const platform::gfx::TextFormat& LeadingText(float size, int weight = 400);

// Cells in rows of `columns`; a press on a cell picks it (onPick), the
// picked cell is framed in the accent colour, `paint` draws each cell's face.
class CellGrid : public VLCtrl {
 public:
  CellGrid(int columns, int count, float cellWidth, float cellHeight);
  int Count() const { return count_; }
  int Picked() const { return picked_; }
  void SetPicked(int index);
  D2D_RECT_F CellRect(int index) const;
  // The middle of a cell in grid coordinates (tests click there).
  void CellCentre(int index, float& x, float& y) const;

  std::function<void(platform::gfx::RenderTarget* rt, int index, const D2D_RECT_F& rect)> paint;
  std::function<void(int index)> onPick;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;

 private:
  int CellAt(int x, int y) const;
  int columns_, count_;
  float cellWidth_, cellHeight_;
  int picked_ = -1;
  int hover_ = -1;
};

// A colour swatch with its hex text; a click runs the colour dialog on the
// well's form and, when the user confirms, takes the colour (onChange).
class ColourWell : public VLCtrl {
 public:
  std::uint32_t Colour() const { return rgb_; }
  void SetColour(std::uint32_t rgb);
  // What a click does: the colour dialog, modal, on the well's form.
  void Choose();
  std::function<void()> onChange;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  std::uint32_t rgb_ = 0;
};

}  // namespace funcpanels
