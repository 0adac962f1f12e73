// The parameter-setting dialog: the strategy's numeric parameters with the
// range each takes (ParamSettingCtrl), the relations every combination
// must satisfy (ParamRelationCtrl), the parallel count, and the number of
// combinations QuantLink counts after every change. Confirm starts the
// optimisation and closes the dialog, after which RunParamSetting runs the
// optimisation dialog; Cancel, Escape and the close box start nothing. UI
// thread only.
#pragma once
#include <optional>
#include <string>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "DlgButton.h"
#include "OptimisationHost.h"
#include "ParamSetup.h"

namespace korvane::kit {
class TPainter;
}

namespace quantdesk {

class ParamSettingDlg;
using ParamSettingButton = DlgButton;

// The vertical scroll bar of a list of 30 rows of 25 (a content height of
// 750) in a track 125 high at x 454: the thumb's place for a first row and
// the first row for a dragged thumb.
struct ListScroll {
  static constexpr float kTrackX = 454, kTrackHeight = 125;
  static float ThumbLength();
  float ThumbTop(int first) const;
  // A press on the thumb starts a drag; false elsewhere.
  bool Press(int x, int y, int first);
  // The first row for the pointer at y while dragging (rounded down, or up).
  int Drag(int y, bool roundUp) const;
  void Draw(korvane::kit::TPainter& painter, int first) const;
  float trackTop = 0;
  bool dragging = false;
  float grab = 0;  // the pointer's distance below the thumb's top
};

class ParamSettingCtrl : public VLCtrl, public VCCallback {
 public:
  static constexpr float kTitleHeight = 25, kHeadHeight = 25, kRowHeight = 25;
  static constexpr float kColumnWidths[6] = {36, 93, 83, 83, 83, 83};
  static constexpr int kVisibleRows = 5;

  explicit ParamSettingCtrl(ParamSettingDlg* dialog);
  // The parameter shown in table row `row` (counting from the first row),
  // -1 past the numeric parameters.
  int ParamAtRow(int row) const;
  // The cell rectangle of a visible table row and column, in the control.
  D2D_RECT_F CellRect(int visibleRow, int column) const;
  // Column and table row under a point (-1 when none).
  bool HitCell(int x, int y, int& row, int& column) const;
  // Opens the editor over a start, end or step cell; false elsewhere.
  bool BeginEdit(int row, int column);
  // The editor's text into the table (the editor losing the focus).
  void EndEdit();
  QEditCtrl* Editor() const { return editor_; }
  int FirstRow() const { return firstRow_; }
  // At most 25 (rows 25 to 29 shown).
  void SetFirstRow(int row);
  std::wstring TitleText() const;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseWheel(unsigned short keys, short delta) override;

 private:
  void OnEditorKillFocus(void* sender);
  ParamSettingDlg* dialog_;
  QEditCtrl* editor_;
  int editRow_ = -1, editColumn_ = -1;
  int firstRow_ = 0;
  ListScroll scroll_{kTitleHeight + kHeadHeight};
};

class ParamRelationCtrl : public VLCtrl, public ComboBoxSpi {
 public:
  static constexpr float kListTop = 100, kRowHeight = 25, kFirstColumn = 121;
  static constexpr int kVisibleRows = 6;
  static constexpr int kMaxFirstRow = 25;

  explicit ParamRelationCtrl(ParamSettingDlg* dialog);
  void OnSelect(int, int, void*) override {}
  void OnDropDown(int) override {}
  // The add button's click: the chosen relation, or the refusing message.
  void AddChosen();
  // The drop lists' choices (item indices).
  void Choose(int leftItem, int opItem, int rightItem);
  ComboBoxCtrl* LeftList() const { return left_; }
  ComboBoxCtrl* OperatorList() const { return op_; }
  ComboBoxCtrl* RightList() const { return right_; }
  QCheckBoxCtrl* UseBox() const { return use_; }
  ParamSettingButton* AddButton() const { return add_; }
  int FirstRow() const { return firstRow_; }
  // The x range of a row's delete glyph, in the control.
  float DeleteLeft() const;
  float DeleteRight() const;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseWheel(unsigned short keys, short delta) override;

 private:
  ParamSettingDlg* dialog_;
  ComboBoxCtrl* left_;
  ComboBoxCtrl* op_;
  ComboBoxCtrl* right_;
  ParamSettingButton* add_;
  QCheckBoxCtrl* use_;
  int firstRow_ = 0;
  ListScroll scroll_{kListTop + kRowHeight};
};

class ParamSettingDlg : public BaseDlg {
 public:
  ParamSettingDlg(VLForm* owner, OptimisationHost host);

  ParamSetup& Setup() { return setup_; }
  const OptimisationHost& Host() const { return host_; }
  // Collects the block and asks QuantLink for the count; redraws the table.
  void Recount();
  // Confirm: false when refused (the dialog stays open). Once confirmed the
  // count goes to the place ReportStartTo named.
  bool Confirm();
  void ReportStartTo(std::optional<std::int32_t>* out) { started_ = out; }
  void OnButton(DlgButton* button, DlgButton::Action action);

  ParamSettingCtrl* Table() const { return table_; }
  ParamRelationCtrl* RelationsCtrl() const { return relations_; }
  ParamSettingButton* OkButton() const { return ok_; }
  ParamSettingButton* CancelButton() const { return cancel_; }
  NumEdit* ParallelEdit() const { return parallelEdit_; }
  int Parallel() const { return host_.parallel; }

 protected:
  void InitCtrls() override;
  void OnClose() override {}

 private:
  OptimisationHost host_;
  ParamSetup setup_;
  ParamSettingCtrl* table_ = nullptr;
  ParamRelationCtrl* relations_ = nullptr;
  ParamSettingButton* ok_ = nullptr;
  ParamSettingButton* cancel_ = nullptr;
  StaticCtrl* parallelLabel_ = nullptr;
  NumEdit* parallelEdit_ = nullptr;
  std::optional<std::int32_t>* started_ = nullptr;
};

// The run list's command: the dialog over the owner for the store's
// current strategy, then (when confirmed) the optimisation dialog; the
// configuration is saved after both have closed.
void RunParamSetting(VLForm* owner, OptimisationHost host);

}  // namespace quantdesk
