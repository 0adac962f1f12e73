// The ratio-quantity dialog: the table of ratio keys (a key of the key list
// and a positive ratio with one decimal) and the step by which the fast
// order window raises or lowers its ratio, stored in config/
// SettingsStore.pri section "FastOrder" as RatioInfo ("%d=%.1f;" per row)
// and RatioStep (as typed). Modal, opened from the hot-key page; there is
// no cancel: closing stores the grid as it shows and hands the new table to
// the fast order window. Deletes itself when closed. UI thread only.
#pragma once
#include <map>
#include <string>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFEditCtrl.h"
#include "CFGridCtrl.h"
#include "CFMenuForm.h"
#include "CFStaticCtrl.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

// RatioInfo as stored: code -> ratio; entries without exactly one "=" are
// skipped, a code given twice keeps its first ratio; at most 1023
// characters are read.
std::map<int, double> ParseRatioInfo(const std::string& text);
std::map<int, double> ReadRatioInfo(const std::string& file);

class FastRatioQtyWin : public BaseDlg, public VCCallback, public IGridCtrlSpi, public CFMenuFormSpi {
 public:
  // file: the settings file (empty: the installation's).
  explicit FastRatioQtyWin(VLForm* owner, const std::string& file = "");
  ~FastRatioQtyWin() override;

  // The add and delete buttons' work.
  void AddRow();
  void DeleteSelected();
  // A key press in the key edit, as its handler takes it.
  void CaptureKey(int code);

  struct Controls {
    CFGridCtrl* grid = nullptr;
    CFStaticCtrl* keyLabel = nullptr;
    CFEditCtrl* key = nullptr;
    CFStaticCtrl* ratioLabel = nullptr;
    CFEditCtrl* ratio = nullptr;
    VCButton* add = nullptr;
    VCButton* remove = nullptr;
    CFStaticCtrl* stepLabel = nullptr;
    CFEditCtrl* step = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  void SetGoneFlag(bool* gone) { gone_ = gone; }
  // The dialog open now (the newest alive), null when none. UI thread.
  static FastRatioQtyWin* Current();

  void OnGridClick(VLCtrl*, bool, int, int, unsigned short) override {}
  void OnGridDBClick(VLCtrl*, bool, int, int, unsigned short) override {}
  void OnMenuSelect(const CFMenuItem*) override {}
  void OnMenuClose() override {}

 private:
  void Build();
  void Load();
  void Save();
  void ApplyTheme();
  void OnKeyEditKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnKeyEditChar(void* sender, wchar_t& ch);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  std::wstring EditText(CFEditCtrl* edit) const;

  Controls ui_;
  std::string file_;
  bool* gone_ = nullptr;
};

}  // namespace autoorder
