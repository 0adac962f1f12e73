// The parameters page of the run settings: the grid of a strategy script's
// parameters (name, value, type, description) on a copy of the record's
// parameter block, whose value cells are edited in place, and the reload
// button that reads the parameters afresh from the script through QuantLink.
// Nothing reaches the record before Save. The grid alone also serves the
// strategy monitor's parameter pane (panel colours). UI thread only.
#pragma once
#include <string>

#include "DialogCtrls.h"
#include "korvane/StrategyPipe.h"
#include "korvane/VornCtrl.h"

namespace quantdesk {

class StrategyManager;

class ParamSettingGrid : public VCGridCtrl, public VCCallback {
 public:
  static constexpr int kParams = 30;
  // The record (may be null: an empty grid that saves nothing) outlives it.
  ParamSettingGrid(korvane::StrategyConfig* record, bool dialogColours);

  void Setup();
  void ApplyColours();
  // The copy into the record.
  void Save();
  // The copy replaced by the script's parameters.
  void Reload(StrategyManager* manager, const std::wstring& strategyPath);

  std::wstring CellText(unsigned row, unsigned col) const;
  // Opens the editor over the value cell of a row below the count; false
  // for any other cell.
  bool BeginEdit(int row, int col);
  // The editor's text into the copy (the editor losing the focus).
  void EndEdit();
  int EditedRow() const { return editedRow_; }
  QEditCtrl* Editor() const { return editor_; }
  std::uint32_t Count() const { return count_; }
  const korvane::StrategyParam& Param(int i) const { return params_[i]; }

 protected:
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  void OnParamCellData(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void OnEditorKillFocus(void* sender);

  korvane::StrategyConfig* record_;
  bool dialogColours_;
  std::uint32_t count_ = 0;
  korvane::StrategyParam params_[kParams] = {};
  int editedRow_ = -1;
  QEditCtrl* editor_ = nullptr;
  std::wstring cells_[4];
};

class ParamViewCtrl : public VCBaseCtrl, public VCCallback {
 public:
  ParamViewCtrl(korvane::StrategyConfig* record, const std::wstring& strategyPath, StrategyManager* manager);
  void Layout();
  ParamSettingGrid* Grid() const { return grid_; }
  VCButton* ReloadButton() const { return reload_; }

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void OnReloadClick(void* sender, unsigned short keys, int x, int y);
  std::wstring path_;  // at most 1,024 characters
  StrategyManager* manager_;
  ParamSettingGrid* grid_;
  VCButton* reload_;
};

}  // namespace quantdesk
