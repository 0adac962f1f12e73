// The strategy start dialog: the partition, up to ten bar series (through
// the contract picker), the strategy script chosen from a tree of the files
// under the installation's Zudev/Strategy, the trading account, the run
// settings and whether the strategy starts at once. OK hands the entry it
// built to the strategy manager. A modal BaseDlg; UI thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "DialogCtrls.h"
#include "DlgButton.h"
#include "StrategyManager.h"
#include "korvane/FuncPanelsApi.h"

namespace quantdesk {

class AddContractDlg;
class AddStrategyCtrl;
class AddStrategyDlg;
class ContSettingCtrl;

using AddStrategyButton = DlgButton;

// One node of the strategy file tree: what it shows, its data (a file's
// name, or a folder's path relative to the strategy folder; UTF-8) and its
// level (1 at the top).
struct StrategyFileNode {
  std::wstring text;
  std::string data;
  int level;
  bool folder;
};
// The script files (".py", and Python extension modules ending in ".so")
// and folders below the strategy folder in ascending byte order, without
// hidden folders, "__pycache__" and the folder named `skipFolder`. A folder
// link is entered unless the folder it reaches is already on the walk's
// chain; then it is only listed.
std::vector<StrategyFileNode> ListStrategyFiles(const std::string& strategyFolder, const std::wstring& skipFolder);
// The name a chosen script file goes by: ".py" cut at its last '.', an
// extension module at its first (the interpreter's whole suffix); empty
// for other files.
std::wstring StrategyFileName(const std::string& utf8FileName);

// A bar series' label text: the contract's name, "-" and the period.
std::wstring ContractLabelText(const korvane::BarSeriesSlot& slot);

class ContractLabel : public VCBaseCtrl {
 public:
  ContractLabel(ContSettingCtrl* area, std::string key, std::wstring text);
  const std::string& Key() const { return key_; }
  const std::wstring& Text() const { return text_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;

 private:
  ContSettingCtrl* area_;
  std::string key_;
  std::wstring text_;
};

class ContSettingCtrl : public VLCtrl {
 public:
  static constexpr int kMaxLabels = 10;
  ContSettingCtrl(AddStrategyDlg* dialog, korvane::StrategyConfig* config);

  // A label for the last series of the configuration.
  void AddLastSlot();
  // Removes the label and every series no remaining label has.
  void RemoveLabel(ContractLabel* label);
  // The labels and the add button in their cells; the area's height.
  float Layout();
  const std::vector<ContractLabel*>& Labels() const { return labels_; }
  AddStrategyButton* AddButton() const { return add_; }

 protected:
  void OnDraw(void* renderTarget, char full) override;

 private:
  AddStrategyDlg* dialog_;
  korvane::StrategyConfig* config_;
  std::vector<ContractLabel*> labels_;
  // Removed labels, freed at the next change: a label is removed from its
  // own click.
  std::vector<std::unique_ptr<ContractLabel>> removed_;
  AddStrategyButton* add_;
};

class AddStrategyCtrl : public VLCtrl, public ComboBoxSpi {
 public:
  AddStrategyCtrl(AddStrategyDlg* dialog, const std::wstring& partition);
  ~AddStrategyCtrl() override;

  void Layout(float width, float height);
  void FillAccounts();
  // The name the strategy gets (before the manager's number).
  std::wstring BaseName() const;

  void OnSelect(int, int, void*) override {}
  void OnDropDown(int controlId) override;
  static void OnFileTreeEvent(void* context, korvane::ITradeSelContract* tree, int event, bool* hide);

  StrategyEntry& Entry() { return *entry_; }
  std::unique_ptr<StrategyEntry> TakeEntry() { return std::move(entry_); }
  ComboBoxCtrl* partitionList = nullptr;
  ComboBoxCtrl* fileList = nullptr;
  ComboBoxCtrl* accountList = nullptr;
  ContSettingCtrl* contracts = nullptr;
  korvane::ITradeSelContract* fileTree = nullptr;
  D2D_RECT_F loginLink{}, settingsLink{};

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;

 private:
  AddStrategyDlg* dialog_;
  std::unique_ptr<StrategyEntry> entry_;
  std::vector<DlgLabel> labels_;
};

class AddStrategyDlg : public BaseDlg {
 public:
  AddStrategyDlg(VLForm* owner, StrategyManager* manager, const std::wstring& partition);
  ~AddStrategyDlg() override;

  // The OK procedure: true when the entry went to the manager.
  bool Accept();
  void OpenPicker();
  // The picker's callback (0: a series was appended).
  static void OnPicked(void* owner, int flag);
  // Lays the dialog out again (after every contract change).
  void Relayout() { InitCtrls(); }

  StrategyManager* Manager() const { return manager_; }
  AddStrategyCtrl* Content() const { return content_; }
  AddStrategyButton* OkButton() const { return ok_; }
  AddStrategyButton* CancelButton() const { return cancel_; }
  QCheckBoxCtrl* StartBox() const { return start_; }
  AddContractDlg* Picker() const { return picker_; }
  void OnButton(DlgButton* button, DlgButton::Action action);

 protected:
  void InitCtrls() override;

 private:
  StrategyManager* manager_;
  std::wstring partition_;
  AddStrategyCtrl* content_ = nullptr;
  AddStrategyButton* ok_ = nullptr;
  AddStrategyButton* cancel_ = nullptr;
  QCheckBoxCtrl* start_ = nullptr;
  AddContractDlg* picker_ = nullptr;
};

}  // namespace quantdesk
