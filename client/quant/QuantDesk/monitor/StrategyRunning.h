// StrategyRunning: the grid of the current partition's started strategies
// (every entry not stopped), one row per entry with what QuantLink knows of
// its run: id, account, contract, period, strategy name, run state and
// phase, the three pairs of counts and the four amounts. Rows are read
// afresh from the strategy manager and QuantLink on every draw; the grid
// keeps no copy. A click selects the row's strategy for the whole panel; a
// right click opens the menu of reports, optimisation and column fitting.
// UI thread only.
#pragma once
#include <functional>
#include <string>

#include "korvane/QuantLinkApi.h"
#include "korvane/VornCtrl.h"

namespace korvane {
class IClientLink;
}

namespace quantdesk {

class QuantDesk;
class StrategyManager;
struct StrategyEntry;

class StrategyRunning : public VCGridCtrl, public VCCallback {
 public:
  enum : unsigned { kCmdReport = 0, kCmdCombination = 1, kCmdOptimise = 2, kCmdFitColumns = 3 };
  static constexpr int kColumns = 14;

  // The panel and its manager must outlive the grid; the client link may be
  // null (the contract column stays empty).
  StrategyRunning(QuantDesk* panel, StrategyManager* manager, korvane::IClientLink* clientLink);
  ~StrategyRunning() override;

  // The 14 columns, the vertical scroll bar, row height 25, no rows.
  void InitRunningColumns();
  void OnRunningCellData(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void OnRunningClick(void* sender, unsigned short keys, int x, int y);
  virtual void OnMenuCommand(void* sender, unsigned id);
  void AutoFitColumns();
  // The parameter-setting dialog for the current strategy, over the form.
  void OpenParamSetting();

  // The text of a cell as the grid shows it (empty past the list).
  std::wstring CellText(unsigned row, unsigned col);
  int SelectedRow() const { return selectedRow_; }
  void SetSelectedRow(int row) { selectedRow_ = row; }
  int GridHeight() const { return gridHeight_; }
  void SetGridHeight(int h) { gridHeight_ = h; }
  int Parallel() const { return parallel_; }
  void SetParallel(int n) { parallel_ = n; }
  VCMenu& Menu() { return menu_; }
  // Whether menu command `id` was enabled when the menu was last built.
  bool MenuEnabled(unsigned id) const { return menu_.GetMenuInd(id) >= 0 && menu_.GetEnabled(menu_.GetMenuInd(id)); }
  void ApplyColours();

 protected:
  void DrawHead(void* renderTarget) override;
  void DrawGrid(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void OnSetCursor(unsigned short, int, int) override {}

 private:
  void BuildMenu();
  // The entry at a row of the current list; null past it.
  StrategyEntry* EntryAt(unsigned row) const;
  std::wstring Text(int id) const;

  QuantDesk* panel_;
  StrategyManager* manager_;
  korvane::IClientLink* clientLink_;
  VCMenu menu_;
  int gridHeight_ = 390;
  int selectedRow_ = -1;
  int parallel_ = 2;
  // The texts handed out by the cell-data callback, one per column, valid
  // until the next call for the same column.
  std::wstring cells_[kColumns];
};

}  // namespace quantdesk
