// The trade contract chooser pop-up (ITradeSelContract): a tree on the left
// and, for kind 0, the contract rows on the right. It frees itself after it
// reported closing (event 10).
#pragma once
#include "ContractTree.h"
#include "DialogForm.h"

namespace funcpanels {

class TradeSelContractDlg : public VLForm, public VCCallback, public korvane::ITradeSelContract {
 public:
  TradeSelContractDlg(VLForm* owner, int kind);
  ~TradeSelContractDlg() override;

  void AddNode(const wchar_t* text, const char* data, int level, bool flag) override;
  void EndTree() override;
  void ClearList() override;
  bool GetSelectedNode(char* data, int size, int* level) override;
  bool GetSelectedParent(char* data, int size) override;
  void AddListRow(const wchar_t* text, std::uint64_t data, const char* flag) override;
  bool GetSelectedRow(korvane::SelContractItem* out) override;
  void SetCallback(void* owner, korvane::TradeSelCallback callback) override;
  void ShowAt(int x, int y) override;

  VCTreeCtrl* Tree() { return tree_; }
  RowView* Rows() { return rows_.View(); }
  bool Closing() const { return closing_; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  char OnCloseQuery() override;

 private:
  bool Raise(int event);  // true when the callback asked to hide
  void CloseWith10();
  void OnTreeDown(void* sender, unsigned short keys, int x, int y);
  void TreePressed();
  void OnTreeDouble(void* sender, unsigned short keys, int x, int y);
  void OnTreeKey(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnFocusLost(void* sender);
  void CheckFocus();

  int kind_;
  Box root_;
  VCTreeCtrl* tree_;
  RowView* view_ = nullptr;
  NodeTree nodes_;
  RowList rows_;
  void* owner_ = nullptr;
  korvane::TradeSelCallback callback_ = nullptr;
  bool closing_ = false;
  bool shown_ = false;
};

}  // namespace funcpanels
