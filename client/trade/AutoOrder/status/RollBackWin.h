// The roll-back window: the backups UpdateFetcher keeps in ZurazUruvev beside
// the installation, one row each, ordered by name; a click ticks one, the
// choose button hands its name to the roll-back launcher, and with six or
// more backups a delete button removes the ticked one. Modal, made for one
// run; the toolkit deletes it when it closes. UI thread only.
#pragma once
#include <set>
#include <string>

#include "BaseDlg.h"
#include "CFGridCtrl.h"

class VCButton;

namespace autoorder {

class CFStaticCtrl;

class RollBackWin : public BaseDlg, public IGridCtrlSpi, public VCCallback {
 public:
  // `programDir` is the installation folder; the chosen name (at most 100
  // characters) is written to *result, which the caller empties first.
  RollBackWin(VLForm* owner, const std::string& programDir, std::wstring* result);
  ~RollBackWin() override;

  // The backup folders listed again (folders only, not "lib" or "include").
  void FillList();

  // Read-outs of the window's state (tests).
  CFGridCtrl* Grid() const { return grid_; }
  CFStaticCtrl* Label() const { return label_; }
  VCButton* DeleteButton() const { return deleteButton_; }
  VCButton* ChooseButton() const { return chooseButton_; }
  VCButton* CloseButton() const { return closeButton_; }

  void OnGridClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) override;
  void OnGridDBClick(VLCtrl*, bool, int, int, unsigned short) override {}

 private:
  void Layout();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  // The name in the ticked row, empty when none is ticked.
  std::wstring TickedName();
  std::string BackupFolder() const;

  std::string programDir_;
  std::wstring* result_;
  CFStaticCtrl* label_ = nullptr;
  CFGridCtrl* grid_ = nullptr;
  VCButton* deleteButton_ = nullptr;
  VCButton* chooseButton_ = nullptr;
  VCButton* closeButton_ = nullptr;
  std::set<std::wstring> backups_;
  int clickedRow_ = -1;
};

// Removes <backupFolder>/<name> with everything in it: `name` must be one
// entry (no '/', not "." or ".."); links are removed as links, never
// followed. False when nothing was removed.
bool DeleteBackup(const std::string& backupFolder, const std::string& name);

}  // namespace autoorder
