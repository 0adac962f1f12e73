// TDataInfo::FillPageCells: the list views' common refill of the grid from
// the page they were handed (the cells of each view are its own).
#pragma once
#include "GridCtrl.h"
#include "Globals.h"
#include "View.h"

namespace tradeviews {

template <class Fill>
void TDataInfo::FillPageCells(int topRow, std::size_t minSize, Fill&& fill) {
  if (grid_ == nullptr) return;
  grid_->Updating = true;
  grid_->SetRowCount(page_.total + 1);
  if (topRow >= 0) grid_->ScrollRow = topRow;
  if (page_.first == GetTopRow()) {
    for (std::uint32_t r = 0; r < page_.count && r < page_.records.size(); ++r) {
      if (page_.records[r].size() < minSize) continue;
      const std::uint8_t* record = page_.records[r].data();
      const int gridRow = page_.first + int(r) + 1;
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        TGridCellData cell;
        RowCell(cell, gridRow, int(c));
        fill(record, gridRow, columns_[c], cell);
        grid_->SetCell(cell);
      }
    }
  }
  grid_->Updating = false;
  grid_->RedrawLater();
}

}  // namespace tradeviews
