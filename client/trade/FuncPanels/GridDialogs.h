// The column dialog (IColumnConfig: order, shown, alignment, "all plates")
// and the colour dialog (IChooseColor: 0x00RRGGBB). Both are modal and call
// their receiver on OK.
#pragma once
#include <vector>

#include "DialogForm.h"
#include "RowView.h"
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

class ColumnConfigDlg : public DialogForm, public korvane::IColumnConfig {
 public:
  explicit ColumnConfigDlg(VLForm* owner);

  void SetTitle(const wchar_t* title) override;
  void SetColumns(const korvane::PlateColumn* columns, int count) override;
  int GetColumnCount() override;
  void SetReceiver(void* owner, korvane::ColumnConfigCallback callback) override;
  bool GetColumn(int index, korvane::PlateColumn* out) override;
  int Reserved5() override;
  bool AppliesToAllPlates() override;
  void Show() override;

  RowView* Rows() { return view_; }
  VCCheckBox* ShownBox() { return shown_; }
  VCCheckBox* AllPlatesBox() { return allPlates_; }
  // The remainder folds flags onto the three buttons: 0, 1 and 2 map to themselves and 4 gives
  // align_[1]. A negative flag must not be passed, since -1 % 3 is -1 in C++ and would index
  // before the array.
  VCButton* AlignButton(int flag) { return align_[flag % 3]; }
  void Move(int step);  // the selected column up (-1) or down (1)
  VCButton* OkButton() { return ok_; }

 private:
  void Refresh();
  void Selected();
  void OnShown(void* sender, unsigned short keys, int x, int y);
  void OnAlign(void* sender, unsigned short keys, int x, int y);
  // The mouse arguments are unused; they are there because button handlers share this signature.
  // Both arrows go through Move, so the reordering rules live in one place.
  void OnUp(void* sender, unsigned short keys, int x, int y) { Move(-1); }
  void OnDown(void* sender, unsigned short keys, int x, int y) { Move(1); }
  void OnOk(void* sender, unsigned short keys, int x, int y);
  // Ends the modal run with 0 and leaves columns_ and callback_ alone.
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }

  // Held by value, so reordering or editing entries here changes the dialog's own list.
  std::vector<korvane::PlateColumn> columns_;
  RowView* view_ = nullptr;
  VCCheckBox* shown_ = nullptr;
  VCCheckBox* allPlates_ = nullptr;
  VCButton* align_[3] = {nullptr, nullptr, nullptr};
  VCButton* ok_ = nullptr;
  // An opaque pointer, separate from the VLForm the constructor takes as its owner.
  void* owner_ = nullptr;
  korvane::ColumnConfigCallback callback_ = nullptr;
};

// Declared but not defined here: this header uses it through pointers alone.
class SwatchGrid;

class ChooseColorDlg : public DialogForm, public korvane::IChooseColor {
 public:
  explicit ChooseColorDlg(VLForm* owner);

  void SetColour(std::uint32_t rgb) override;
  void SetReceiver(void* owner, korvane::ChooseColorCallback callback) override;
  std::uint32_t GetColour() override;
  void Show() override;

  VCEdit* HexField() { return hex_; }
  VCButton* OkButton() { return ok_; }
  SwatchGrid* Swatches() { return swatches_; }
  void Pick(std::uint32_t rgb);  // a swatch was clicked

 protected:
  bool OnKey(unsigned vkey) override;

 private:
  void OnOk(void* sender, unsigned short keys, int x, int y);
  // Ends the modal run with 0 without reading the hex field or calling callback_.
  void OnCancel(void* sender, unsigned short keys, int x, int y) { EndModal(0); }
  bool ReadHex();

  // 0x00RRGGBB, so the initial 0 is black.
  std::uint32_t colour_ = 0;
  SwatchGrid* swatches_ = nullptr;
  VCEdit* hex_ = nullptr;
  VLCtrl* preview_ = nullptr;
  VCButton* ok_ = nullptr;
  void* owner_ = nullptr;
  korvane::ChooseColorCallback callback_ = nullptr;
};

// The 0x00RRGGBB value of "#RRGGBB" or "RRGGBB"; false for anything else.
bool ParseHexColour(const std::wstring& text, std::uint32_t* rgb);

}  // namespace funcpanels
