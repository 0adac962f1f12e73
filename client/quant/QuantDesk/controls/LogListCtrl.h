// LogListCtrl: the strategy monitor's list of the current strategy's log
// lines, read from the strategy manager's user list (kind 0) or its 'S'
// list (kind 1) under the manager's lock. Each row is the time text and the
// message; error lines ('E') are drawn in the error colour. Its context menu
// clears the list (here and in QuantLink), copies the selected line and
// opens the log folder. UI thread only.
#pragma once
#include <string>

#include "korvane/VornCtrl.h"

namespace quantdesk {

class StrategyManager;

class LogListCtrl : public VCGridCtrl, public VCCallback {
 public:
  enum : unsigned { kCmdClear = 0, kCmdCopy = 1, kCmdOpenFolder = 2 };

  // The manager must outlive the list.
  LogListCtrl(int kind, StrategyManager* manager);
  ~LogListCtrl() override;

  virtual void OnMenuCommand(void* sender, unsigned id);
  // Copies the selected row's text to the clipboard; an empty clipboard
  // without a selected row.
  void CopySelection();
  // The row count from the manager's list; `follow` keeps the newest rows in
  // view.
  void Refresh(bool follow);
  // Row r's text ("time message") and whether it is an error line; false
  // beyond the list.
  bool RowText(int row, std::wstring& text, bool& error) const;
  void ApplyColours();

  int Kind() const { return kind_; }
  VCMenu& Menu() { return menu_; }

 protected:
  void DrawGrid(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  void OnCellData(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void BuildMenu();

  int kind_;
  StrategyManager* manager_;
  VCMenu menu_;
  std::wstring cellText_;
  bool rowError_ = false;
};

}  // namespace quantdesk
