// The name, partition and account dialogs of the strategy list: 210 x 145
// BaseDlgs with one field (an edit or the account list) over OK and Cancel.
// OK runs the dialog's check-and-apply step and closes with 0 when it
// succeeds; Cancel, Escape and the close box close with 1. UI thread only.
#pragma once
#include <string>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "DlgButton.h"

namespace korvane {
struct TUserRecord;
}

namespace quantdesk {

class StrategyManager;

class SmallDlg : public BaseDlg {
 public:
  SmallDlg(VLForm* owner, StrategyManager* manager, int titleText);

  DlgButton* OkButton() const { return ok_; }
  DlgButton* CancelButton() const { return cancel_; }
  // False keeps the dialog open.
  virtual bool Apply() = 0;
  // A button's click, Enter or Escape.
  void OnButton(DlgButton* button, DlgButton::Action action);

 protected:
  void InitCtrls() override;
  // The one field, made once and placed by InitCtrls.
  virtual VLCtrl* MakeField() = 0;
  virtual void AfterShow() {}
  StrategyManager* manager_;

 private:
  VLCtrl* field_ = nullptr;
  DlgButton* ok_ = nullptr;
  DlgButton* cancel_ = nullptr;
};

using AddPartitionButton = DlgButton;
using ModifyNameButton = DlgButton;
using AssociatedAccButton = DlgButton;

// Adds a partition of the typed name (at most 10 characters).
class AddPartitionDlg : public SmallDlg {
 public:
  AddPartitionDlg(VLForm* owner, StrategyManager* manager);
  bool Apply() override;
  QEditCtrl* Edit() const { return edit_; }

 protected:
  VLCtrl* MakeField() override;

 private:
  QEditCtrl* edit_ = nullptr;
};

// Renames a strategy of a partition, the new name numbered when its base is
// taken.
class ModifyNameDlg : public SmallDlg {
 public:
  ModifyNameDlg(VLForm* owner, StrategyManager* manager, std::wstring partition, std::wstring name);
  bool Apply() override;
  QEditCtrl* Edit() const { return edit_; }

 protected:
  VLCtrl* MakeField() override;

 private:
  std::wstring partition_, name_;
  QEditCtrl* edit_ = nullptr;
};

// Binds a logged-in account to one strategy (mode 0), every strategy of a
// partition (1) or every strategy (2).
class AssociatedAccDlg : public SmallDlg, public ComboBoxSpi {
 public:
  AssociatedAccDlg(VLForm* owner, StrategyManager* manager);
  void SetNames(std::wstring partition, std::wstring strategy, std::wstring account);
  int mode = 0;
  bool Apply() override;
  void OnSelect(int, int, void*) override {}
  void OnDropDown(int) override {}
  ComboBoxCtrl* List() const { return list_; }

 protected:
  VLCtrl* MakeField() override;
  void AfterShow() override;

 private:
  std::wstring partition_, strategy_, account_;
  ComboBoxCtrl* list_ = nullptr;
};

}  // namespace quantdesk
