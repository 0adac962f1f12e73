// The spread definition dialog: two to four leg contracts with their
// directions, ratios, price choices, offsets, leg flags and ticks, a
// priority, a formula over the legs A to D and the spread's decimals. A new
// definition is checked in full and sent to the server's store
// (SpreadConfigAdd with the opener's tag); an edited one keeps its legs and
// name, is checked again for what can change there, and goes to the server
// (a new formula deletes the old key first) or, for an exchange-listed
// spread, only to ClientLink's local store. Modal; deletes itself when it
// closes. UI thread only.
#pragma once
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFComboPopCode.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "korvane/SettingsStoreApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCSpinEdit.h"

namespace autoorder {

inline constexpr int kSpreadConfigWidth = 847;
inline constexpr int kSpreadConfigHeight = 445;

// The record's key: empty without a formula, else the formula with each leg
// letter replaced by that leg's contract id (at most 100 characters).
std::string BuildSpreadKey(const korvane::TSpreadConfig& record);

class SpreadConfigWin : public BaseDlg,
                        public ICFButtonSpi,
                        public CFComboPopCodeSpi,
                        public ComboBoxSpi,
                        public VCCallback {
 public:
  SpreadConfigWin(VLForm* owner, int tag);
  ~SpreadConfigWin() override;

  void InitNew();
  // Loads the stored definition of the key and switches to edit mode.
  void SetSpread(const char* key);
  // Runs the dialog: false after a saved definition, true after a cancel.
  virtual bool ShowDlg();
  // The dialog whose modal run is the innermost one going on, else null.
  static SpreadConfigWin* Running();
  virtual void Layout();
  void ApplyTheme();

  // The confirm's work: true when something was sent or stored.
  bool OnConfirm();
  // The checks of a new definition (edit mode: only those whose fields can
  // change there, and the key's for a changed key); the first failure's
  // message and false. Writes the key into the record.
  bool CheckSpread(korvane::TSpreadConfig& record);
  // The record as the controls give it (key not set).
  void ReadRecord(korvane::TSpreadConfig& out) const;

  void OnButtonKeyDown(VLCtrl* sender, unsigned char& vkey, unsigned int& flags) override;
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  void OnCodeSelected(int controlId, std::wstring code) override;
  void OnSelChange(int id, int index) override;
  void OnNumberWheel(void* sender, unsigned short keys, short delta);

  struct LegRow {
    VCBaseCtrl* row = nullptr;
    CFStaticCtrl* name = nullptr;
    CFComboBoxCtrl* direction = nullptr;
    CFComboPopCode* code = nullptr;
    CFEditCtrl* ratio = nullptr;
    CFComboBoxCtrl* price = nullptr;
    VCSpinEdit* offset = nullptr;
    CFCheckBoxCtrl* flag = nullptr;
    CFEditCtrl* ticks = nullptr;
  };
  struct Controls {
    VCBaseCtrl* top = nullptr;
    VCBaseCtrl* bottom = nullptr;
    CFEditCtrl* name = nullptr;
    LegRow legs[4];
    CFComboBoxCtrl* priority = nullptr;
    CFButton* chase = nullptr;
    CFEditCtrl* formula = nullptr;
    CFComboBoxCtrl* precision = nullptr;
    CFButton* confirm = nullptr;
    CFButton* cancel = nullptr;
    std::vector<CFStaticCtrl*> labels;
  };
  const Controls& Ui() const { return ui_; }
  bool EditMode() const { return editMode_; }
  const std::string& SavedKey() const { return savedKey_; }
  int Tag() const { return tag_; }
  // The flag is set when the dialog is destroyed.
  void SetGoneFlag(bool* gone) { gone_ = gone; }
  bool Closing() const { return closing_; }

 private:
  void CreateControls();
  void Finish(int result);
  // The first failing check's text (0: none) and the leg letter it names.
  unsigned FirstFailure(korvane::TSpreadConfig& record, bool keyChanged, char& leg) const;
  int Ask(const std::wstring& text, unsigned title, int type);

  Controls ui_;
  int tag_;
  std::string savedKey_;
  std::string savedFormula_;
  bool editMode_ = false;
  bool closing_ = false;
  bool* gone_ = nullptr;
};

void RegisterSpreadConfigWindow();

}  // namespace autoorder
