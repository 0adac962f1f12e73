// The quote grid of a user's own plate ("SELF", its numbered siblings, the
// custom self plates): rows are contracts or user-defined spreads, and the
// user edits the plate from the grid (delete, drag to a new place, replace
// by the main contract, a note, copy to another self plate); every edit is
// written to the plate's row file at once. The spread grid derives from it.
// UI thread, except what the base grid does on ClientLink's reader thread.
#pragma once
#include <string>
#include <vector>

#include "GridControl.h"
#include "korvane/ClientLinkRefData.h"

namespace korvane {
class IContractNotes;
}

namespace quoteboard {

// One page row of a self grid: the base grid's entry (contract null for a
// spread) and the spread's text and definition.
struct SelfGridRow {
  GridRowEntry entry;
  std::string spreadText;
  korvane::TSpreadDefEntry spreadInfo{};
  bool isSpread = false;
  bool known = false;  // a spread ClientLink knows: on the page with its quotes
};

class SelfGridControl : public GridControl {
 public:
  explicit SelfGridControl(GridOwner* owner);
  ~SelfGridControl() override;

  // The selected plate row's spread text; false for a contract row.
  bool GetSelectedContractText(char* out101) const override;
  // A spread row by its text; one below the page lands on the page's
  // second-to-last row.
  bool SelectContractText(const char* text) override;

  // The plate edits (menu commands 29, 80, 87, 86).
  void DeleteSelectedContract() override { DeleteSelectedRow(); }
  bool DeleteSelectedRow();
  void EditSelectedContract() override;
  void ShowContractNote() override;
  void CopyToSelfPlate() override;
  // Every spread row of `text` out of the plate (saved and the page rebuilt
  // even when none was there); false without an editable plate.
  bool RemoveSpreadRows(const char* text);

  std::vector<SelfGridRow> SelfRows() const;

 protected:
  void BuildRows(int height, std::set<std::string>& added, std::set<std::string>& removed) override;
  void BuildContextMenu() override;
  void DropRow() override;
  void SendClickLinkage(const char* name, int x, int y) override;
  std::wstring CellTextIn(const PaintContext& paint, int row, int column, std::uint32_t* colour) const override;
  std::vector<std::string> SubscribedTexts() const override;
  void DrawRows(D2dPainter& painter) override;
  void DrawCell(D2dPainter& painter, const D2D_RECT_F& rect, int row, int column) override;
  void DrawOverlay(D2dPainter& painter) override;

  // The page rows from topRow on, in `usable` pixels of rowHeight each
  // (cards: plate order, only whole cards, no main-contract marks); sent to
  // the server. The number of page rows.
  std::size_t BuildSelfRows(int usable, int rowHeight, bool cards, std::set<std::string>& added,
                            std::set<std::string>& removed);
  bool IsEditablePlate() const;
  // After a plate edit: the row file, the page, the paint, the frame.
  void AfterPlateEdit();
  // The plate rows numbered 0, 1, ... in their order.
  void RenumberPlate();
  // The page row's text the server knows it by (spread text or number).
  static std::string RowTextOf(const SelfGridRow& row);

  // Guarded by lock_; page row i is selfRows_[i], mirrored in rows_.
  std::vector<SelfGridRow> selfRows_;

 private:
  static void OnNoteDone(void* generation, korvane::IContractNotes* dialog);
  // The floating image of the dragged row and the drop line.
  void DrawDragImage(D2dPainter& painter);
  bool floating_ = false;  // DrawCell paints the dragged row's image
};

}  // namespace quoteboard
