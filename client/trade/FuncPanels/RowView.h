// RowView: the choosers' list of text rows. Draws only the rows in view (a
// list may hold tens of thousands of contracts), keeps its own selection
// (single, or multiple with Ctrl toggles and Shift ranges), scrolls by
// wheel, keys and a draggable thumb, and reports clicks, double clicks and
// releases to its owner.
#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "korvane/VornLib.h"

namespace funcpanels {

class RowView : public VLCtrl {
 public:
  RowView();
  void SetMulti(bool multi) { multi_ = multi; }
  void Add(std::wstring text);
  void SetText(size_t i, std::wstring text);
  // Column widths: a row's text is then cells separated by tabs, each drawn
  // in its column (empty: one text across the row).
  void SetColumns(std::vector<float> widths) { columns_ = std::move(widths); }
  // A dimmed row is drawn in the muted text colour.
  void SetDim(size_t i, bool dim);
  void Clear();
  size_t Count() const { return rows_.size(); }
  const std::wstring& Row(size_t i) const { return rows_[i]; }
  // Selection: ascending rows.
  std::vector<int> Selected() const { return {selected_.begin(), selected_.end()}; }
  void Select(const std::vector<int>& rows);
  int Current() const { return current_; }
  void ScrollTo(int row);
  int TopRow() const { return top_; }
  float RowHeight() const { return kRowHeight; }
  // Paints the view into a target at its origin (benchmarks, snapshots).
  void Paint(void* target) { OnDraw(target, 1); }

  std::function<void()> onClick;          // a press selected or toggled a row
  std::function<void()> onDouble;         // a double click on a row
  std::function<void(bool onRow)> onRelease;  // a left release, not ending a thumb drag
  std::function<bool(unsigned vkey)> onKey;   // keys the view does not use; true: handled
  std::function<void()> onFocusLost;

  static constexpr float kRowHeight = 22;
  static constexpr float kBarWidth = 10;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;
  void OnMouseWheel(unsigned short keys, short delta) override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnKillFocus() override;

 private:
  int ViewRows() const;
  int MaxTop() const;
  int RowAt(int y) const;
  bool ThumbRect(D2D_RECT_F& rect) const;
  void Pick(int row, unsigned short keys);

  std::vector<std::wstring> rows_;
  std::vector<bool> dim_;
  std::vector<float> columns_;
  std::set<int> selected_;
  int current_ = -1;
  int anchor_ = -1;
  int top_ = 0;
  bool multi_ = false;
  bool thumbDrag_ = false;
  int dragStartY_ = 0, dragStartTop_ = 0;
};

}  // namespace funcpanels
