// The contract-choice dialog of the contract picker (IAppendKLine): tree,
// contract list, the show box and the second box (mode set) or two option
// buttons, OK and Cancel; modal.
#pragma once
#include "ContractTree.h"
#include "DialogForm.h"

namespace funcpanels {

// An object serves one run, since DoModal hands it to FreeLater at the end. Set the callback and
// fill the tree before that call, because it does not return until the dialog closes.
class AppendKLineDlg : public DialogForm, public korvane::IAppendKLine {
 public:
  AppendKLineDlg(VLForm* owner, std::uint8_t mode, bool presetContract, bool secondBoxTicked, std::uint8_t altTitle);

  void SetTitle(const wchar_t* title) override;
  void AddTreeItem(const wchar_t* label, const char* key, int level) override;
  void RebuildTree() override;
  void ClearList() override;
  bool GetTreeSelection(char* key, int size, int* level) override;
  bool GetTreeSelectionParent(char* key, int size) override;
  void AddListItem(const wchar_t* label, std::uint64_t value, const char* key) override;
  bool GetListSelection(korvane::SelContractItem* out) override;
  void SetEventCallback(void* owner, korvane::AppendKLineCallback callback) override;
  bool GetOptionFlag() override;
  bool IsShowChecked() override;
  void DoModal() override;

  VCTreeCtrl* Tree() { return tree_; }
  RowView* Rows() { return rows_.View(); }
  VCCheckBox* ShowBox() { return show_; }
  VCCheckBox* SecondBox() { return second_; }
  // The mask keeps the index at 0 or 1, so Option(2) is option 0. The result is null in the
  // layouts without options.
  VCCheckBox* Option(int i) { return options_[i & 1]; }
  VCButton* OkButton() { return ok_; }

 protected:
  bool OnKey(unsigned vkey) override;

 private:
  bool Raise(std::uint8_t event);  // allowClose after the callback
  void Confirm(std::uint8_t event);
  void OnTreeClick(void* sender, unsigned short keys, int x, int y);
  void OnOk(void* sender, unsigned short keys, int x, int y);
  void OnCancel(void* sender, unsigned short keys, int x, int y);
  void OnShowBox(void* sender, unsigned short keys, int x, int y);
  void OnOption(void* sender, unsigned short keys, int x, int y);

  // Fixed at construction; decides which boxes exist and which of them GetOptionFlag reads.
  bool mode_;
  // Holds the entries from AddTreeItem until RebuildTree puts them into tree_.
  NodeTree nodes_;
  RowList rows_;
  VCTreeCtrl* tree_ = nullptr;
  VCCheckBox* show_ = nullptr;
  VCCheckBox* second_ = nullptr;
  VCCheckBox* options_[2] = {nullptr, nullptr};
  VCButton* ok_ = nullptr;
  void* owner_ = nullptr;
  // While null, no event is reported and OK closes at once.
  korvane::AppendKLineCallback callback_ = nullptr;
  // The node last reported with event 0, or -1 if none has been since the last rebuild.
  int lastNode_ = -1;
};

}  // namespace funcpanels
