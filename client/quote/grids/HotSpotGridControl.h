// The hot-spot plate's grid: the fund-flow contracts of TVFI|F|FUNDS ranked
// by field 27. One server sort of the whole plate feeds three displays: six
// market boxes with their pair rows, a bar chart of the largest and smallest
// sector amounts, and the ranked table below them. Whenever the live amounts
// of the panels fall out of order a new ranking is asked (message 2043 to
// the facade), one at a time. OnGridRows runs on ClientLink's reader
// thread; everything else on the UI thread.
#pragma once
#include <string>
#include <vector>

#include "GridControl.h"

namespace quoteboard {

// The display group of a sort row's contract key, by its code (the text
// after the last '|'): 0 a market, 1 a market's pair (dropped), 2 a sector,
// 3 ranked.
int ClassifyHotSpotKey(const char* key);
// The pair key of a market key (the code's last character '0' -> '1') into
// out (101 bytes); other keys are copied unchanged. Always false.
bool MarkHotSpotKey(const char* key, char* out101);
// The text in a cell's 8 value bytes, up to the first NUL.
std::string CellValueText(const korvane::TGridCell& cell);

class HotSpotGridControl final : public GridControl {
 public:
  explicit HotSpotGridControl(GridOwner* owner);
  ~HotSpotGridControl() override;

  // Asks for the ranking; the page is built when the answer comes. Ignored
  // while a sort is out.
  void SetPlate(PlateInfo* plate, bool keepPosition) override;
  void LayoutRects() override;
  void OnResized() override;
  // The plate sorted by field 27 (key '1'); nothing while a sort is out.
  void RequestHotSpotSort() override;
  void BuildContextMenu() override {}
  void CopyIncomingCells() override;
  void OnGridRows(const char* key, const void* rows, std::uint32_t n) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;

  std::vector<korvane::TSortRow> marketRows() const;
  std::vector<korvane::TSortRow> sectorRows() const;
  std::vector<korvane::TSortRow> rankedRows() const;
  int valueColumn() const { return valueColumn_; }
  const D2D_RECT_F& sortIconRect() const { return sortIconRect_; }
  bool iconHover() const { return iconHover_; }
  // The commodity a page row stands for: "%s|F|%s" of its field-38 and
  // field-29 texts, else ClientLink's code information of its contract;
  // empty for neither.
  std::string RowCommodityKey(int pageRow) const;
  // A page row's field-27 amount (held: the cell has a value), the name of
  // the commodity it stands for (bars) and its code (pairs, field 124).
  double RowAmount(int pageRow, bool* held) const;
  std::wstring RowCommodityName(int pageRow) const;
  std::wstring RowCode(int pageRow) const;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnHeaderClick(int x) override;
  void BuildColumns(int width) override;
  void BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) override;
  std::wstring CellTextIn(const PaintContext& paint, int row, int column, std::uint32_t* colour) const override;
  void DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column) override;

 private:
  bool UpdateHover(int x, int y);
  void DrawPanels(D2dPainter& painter);

  // Guarded by lock_ (the reader thread rebuilds them).
  std::vector<korvane::TSortRow> marketRows_;
  std::vector<korvane::TSortRow> marketPairRows_;
  std::vector<korvane::TSortRow> sectorRows_;
  std::size_t rankedCount_ = 0;  // the plate's HotSpotRowCount, set on the UI thread
  // The page rows the panels take before the ranked rows (24 when the
  // panels are complete); the ranked rows are numbered from 1 after them.
  std::int64_t panelRowCount_ = 0;
  bool reSortPosted_ = false;    // a 2043 is on its way to the facade

  D2D_RECT_F marketPanelRect_{}, sectorPanelRect_{}, sortIconRect_{};
  int valueColumn_ = 7;
  bool iconHover_ = false;
  bool pointerInside_ = false;
  int pointerX_ = -1, pointerY_ = -1;
};

}  // namespace quoteboard
