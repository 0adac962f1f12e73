// The two routines every QuantDesk grid calls: the row count that keeps the
// view on the newest rows, and the grid colours of the current theme.
#pragma once
#include <cstddef>

class VCGridCtrl;
class VCMenu;
class VLCtrl;

namespace quantdesk {

// Sets the grid's row count. When `follow` is set, or when the view showed
// the last row before, the vertical scroll position moves down by the rows
// added, so a view at the end stays at the end.
void SetRowCountScrolled(VCGridCtrl* grid, unsigned count, bool follow);

// Background, frame and lines, text, header and selection, scroll bar of the
// palette's grid slots.
void ApplyGridColours(VCGridCtrl* grid);

// Shows a context menu at a point of the control (its own coordinates), in
// screen coordinates: the owner form's position + the control's place in
// the form + the point.
void ShowMenuAt(VCMenu& menu, VLCtrl* ctrl, int x, int y);

// Columns titled by QuantDesk texts, ids from 0, with the titles and cells
// centred.
struct GridColumn {
  int text;
  unsigned width;
};
void InsertCentredColumns(VCGridCtrl* grid, const GridColumn* columns, std::size_t count);

}  // namespace quantdesk
