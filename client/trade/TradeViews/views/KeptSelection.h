// TKeptSelection: a list's selection kept by the identity of its row (the
// account, contract, direction ... the list keys its rows by), never by
// the row number. A refresh that inserts, removes or re-sorts rows moves
// the selection with its row; once the row is gone nothing is selected, so
// an action on "the selected row" can never land on a neighbour. UI thread.
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GridCtrl.h"

namespace tradeviews {

class TKeptSelection {
 public:
  // The identity the user chose: when the grid's current row moved since
  // the selection was last placed (a click, a key), the identity shown on
  // that row; otherwise the kept one. Empty for none.
  std::string Chosen(int currentRow) const {
    if (currentRow == placed_) return key_;
    const long index = long(currentRow) - 1 - first_;
    if (currentRow <= 0 || index < 0 || index >= long(shown_.size())) return {};
    return shown_[std::size_t(index)];
  }

  // A page was shown: `keys` are its rows' identities (empty for a row
  // that can never be selected, such as a total row), keys[0] at table row
  // `first`; `wholeTable` when the page holds every row of the table.
  // `wanted`, when given, replaces the choice. Puts the grid's current row
  // (and its one selected row) on the chosen identity, or on none when it
  // is not in the page; a chosen identity missing from a whole table is
  // forgotten. Returns the grid row, 0 for none.
  int Place(TGridCtrl* grid, int first, std::vector<std::string> keys, bool wholeTable,
            const std::string* wanted = nullptr) {
    key_ = wanted != nullptr ? *wanted : Chosen(grid != nullptr ? grid->CurrentRow : placed_);
    first_ = first;
    shown_ = std::move(keys);
    int row = 0;
    if (!key_.empty()) {
      const auto found = std::find(shown_.begin(), shown_.end(), key_);
      if (found != shown_.end())
        row = first_ + int(found - shown_.begin()) + 1;
      else if (wholeTable)
        key_.clear();
    }
    placed_ = row;
    if (grid != nullptr) {
      grid->CurrentRow = row;
      grid->Selection.clear();
      if (row > 0) grid->Selection.push_back(row);
      grid->RedrawLater();
    }
    return row;
  }

  // The identity shown on a table row (from 0), empty when not shown.
  const std::string& ShownKey(std::size_t index) const {
    static const std::string none;
    return index < shown_.size() ? shown_[index] : none;
  }
  std::size_t ShownCount() const { return shown_.size(); }

 private:
  std::vector<std::string> shown_;  // the identity of each page row as last shown
  int first_ = 0;                   // the table row of shown_[0]
  std::string key_;                 // the kept identity, empty for none
  int placed_ = 0;                  // the grid row the selection was last put on
};

}  // namespace tradeviews
