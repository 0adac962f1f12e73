// The contract selection dialog (ISelContract): a tree of exchanges and
// commodities, the contract list and the chosen list, modal on its owner.
#pragma once
#include "ContractTree.h"
#include "DialogForm.h"

namespace funcpanels {

// A dialog window that is also the interface its caller works through. One object serves one run:
// ShowModal blocks until the dialog closes and then schedules its release, so results are best
// read inside the callback or right after the call returns. Set the callback and fill the tree
// before ShowModal.
class SelContractDlg : public DialogForm, public korvane::ISelContract {
 public:
  explicit SelContractDlg(VLForm* owner);

  void SetTitle(const wchar_t* title) override;
  void AddTreeNode(const wchar_t* text, const char* key, int level) override;
  // Ends a series of AddTreeNode calls; until then the new nodes are not in the control.
  void EndTree() override;
  void ClearList() override;
  void ClearChosen() override;
  bool GetSelectedNode(char* key, int size, int* level) override;
  bool GetParentKey(char* key, int size) override;
  void AddListItem(const wchar_t* text, std::uint64_t value, const char* code) override;
  void AddChosenItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) override;
  int GetSelectedListItems(korvane::SelContractItem* out, int max) override;
  int GetSelectedChosenItems(korvane::SelContractItem* out, int max) override;
  void RemoveSelectedChosen() override;
  int GetListItems(korvane::SelContractItem* out, int max) override;
  int GetChosenItems(korvane::SelContractItem* out, int max) override;
  void SetStatusText(const wchar_t* text) override;
  void SelectListItem(int index) override;
  int GetCurrentListIndex() override;
  void SetEventCallback(void* data, korvane::SelContractCallback callback) override;
  void ShowModal() override;
  void SelectChosenItems(const int* indexes, int count) override;
  int Reserved20() override;
  bool GetShowCodes() override;
  void SetTab(int tab) override;
  int GetTab() override;

  // The controls, for tests.
  VCTreeCtrl* Tree() { return tree_; }
  RowView* List() { return list_.View(); }
  RowView* Chosen() { return chosen_.View(); }
  VCCheckBox* ShowCodesBox() { return showCodes_; }
  VCEdit* FindField() { return find_; }
  VCButton* Button(int event);  // the button that raises the event (1, 2, 3, 4, 5, 11)
  // Masked to the two tabs, so any number stays inside the array: 2 gives tab 0, 3 gives tab 1.
  VCButton* TabButton(int tab) { return tabs_[tab & 1]; }
  std::wstring FindText() const;

 protected:
  bool OnKey(unsigned vkey) override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  RowView* MakeList(bool chosen);
  // Events: 0 tree node or find text changed, 1 OK, 2 to 5 and 11 the list buttons, 6 and 7 double
  // clicks, 8 a list click, 12 show codes, 13 tab.
  void Raise(int event);
  void OnTreeClick(void* sender, unsigned short keys, int x, int y);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnTab(void* sender, unsigned short keys, int x, int y);
  void OnShowCodes(void* sender, unsigned short keys, int x, int y);
  void OnFindKey(void* sender, wchar_t& ch);

  // The nodes as data; tree_ displays them and is rebuilt from here.
  NodeTree nodes_;
  RowList list_;
  RowList chosen_;
  VCTreeCtrl* tree_ = nullptr;
  VCEdit* find_ = nullptr;
  VCLabel* status_ = nullptr;
  VCCheckBox* showCodes_ = nullptr;
  VCButton* tabs_[2] = {nullptr, nullptr};
  // Each button with its event, -1 for Cancel. Filled in the constructor only.
  std::vector<std::pair<VCButton*, int>> buttons_;
  // Handed back unchanged as the callback's first argument; null whenever callback_ is null.
  void* data_ = nullptr;
  korvane::SelContractCallback callback_ = nullptr;
  int tab_ = 0;
  // The node last reported by event 0, or -1 after a rebuild.
  int lastTreeNode_ = -1;
};

}  // namespace funcpanels
