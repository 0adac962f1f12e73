// The tree-and-list core the three contract choosers share: nodes added by
// level (a level-n node goes under the last node added at level n - 1),
// laid out into a VCTreeCtrl, and rows of 312-byte SelContractItem records
// shown in a VCListCtrl.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"
#include "RowView.h"
#include "korvane/VornCtrl.h"

namespace funcpanels {

korvane::SelContractItem MakeItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread);
std::wstring ItemText(const korvane::SelContractItem& item);

class NodeTree {
 public:
  struct Node {
    std::wstring text;
    std::string key;  // at most 100 bytes
    int level = 1;
    int parent = -1;  // index, -1 for a root
    bool flag = false;
  };
  // False (nothing added) for a level below 1 or without a parent level.
  bool Add(const wchar_t* text, const char* key, int level, bool flag = false);
  void Clear();
  // Rebuilds the tree control's nodes from the nodes added so far.
  void Build(VCTreeCtrl* tree) const;
  // The node of the tree's current row when it is selected and shown; -1
  // otherwise.
  int Selected(VCTreeCtrl* tree) const;
  const Node& At(int index) const { return nodes_[size_t(index)]; }
  size_t Size() const { return nodes_.size(); }
  // Copies the selected node's key (and level); false without one.
  bool SelectedKey(VCTreeCtrl* tree, char* key, int size, int* level) const;
  // Copies the selected node's parent's key; false without one.
  bool ParentKey(VCTreeCtrl* tree, char* key, int size) const;

 private:
  std::vector<Node> nodes_;
  std::vector<int> lastAtLevel_;  // index of the last node added per level
};

// The rows and the view showing them.
class RowList {
 public:
  void SetView(RowView* view) { view_ = view; }
  RowView* View() const { return view_; }
  void Add(const korvane::SelContractItem& item);
  void Clear();
  size_t Size() const { return rows_.size(); }
  const korvane::SelContractItem& At(size_t i) const { return rows_[i]; }
  // Copies up to max rows; with out null, how many there are.
  int Copy(korvane::SelContractItem* out, int max) const;
  // The selected rows, in row order.
  std::vector<int> Selected() const { return view_->Selected(); }
  int CopySelected(korvane::SelContractItem* out, int max) const;
  // Removes the given rows (the selection goes with them).
  void Remove(const std::vector<int>& rows);

 private:
  RowView* view_ = nullptr;
  std::vector<korvane::SelContractItem> rows_;
};

}  // namespace funcpanels
