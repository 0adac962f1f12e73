/*
 * Keeps the data behind a tree and a list control and turns control positions back into that data.
 * Nodes are collected with parents ahead of their children, then Build lays them out with each
 * node's index in its data pointer, which Selected reads back for the key lookups. Build has to
 * run again after nodes change, or the control shows the old set. On the list side, adding,
 * clearing and removing change the records and the view together, so a view row is also a record
 * index.
 */
#include "ContractTree.h"

#include <algorithm>
#include <cstring>

#include "Panels.h"

namespace funcpanels {

korvane::SelContractItem MakeItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) {
  // The item starts zeroed and at most 100 units are written, so Text keeps its terminator; null
  // text leaves it empty.
  korvane::SelContractItem item{};
  size_t n = 0;
  for (const wchar_t* p = text; p != nullptr && *p != L'\0'; ++p) {
    const std::uint32_t c = std::uint32_t(*p);
    // Where wchar_t has 32 bits, a character above 0xFFFF becomes two units: 0x1F600 gives 0xD83D
    // and 0xDE00. Where it has 16 bits this branch is not taken and existing pairs pass through
    // unit by unit.
    if (c >= 0x10000) {
      // A pair needs two free units, so with 99 used the text ends here instead of keeping half a
      // character.
      if (n + 2 > 100) break;
      item.Text[n++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      item.Text[n++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (n + 1 > 100) break;
      item.Text[n++] = char16_t(c);
    }
  }
  item.Value = value;
  if (code != nullptr) std::memcpy(item.Code, code, strnlen(code, 100));
  item.IsSpread = isSpread ? 1 : 0;
  return item;
}

std::wstring ItemText(const korvane::SelContractItem& item) {
  std::wstring out;
  for (size_t i = 0; i < 101 && item.Text[i] != 0; ++i) {
    const char16_t c = item.Text[i];
    // Only a high unit followed by a low one is joined; a lone one is kept as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < 101 && item.Text[i + 1] >= 0xDC00 && item.Text[i + 1] < 0xE000) {
      out.push_back(wchar_t(0x10000 + ((c - 0xD800) << 10) + (item.Text[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(wchar_t(c));
    }
  }
  return out;
}

bool NodeTree::Add(const wchar_t* text, const char* key, int level, bool flag) {
  if (level < 1 || level > 32) return false;
  int parent = -1;
  if (level > 1) {
    // Levels count from 1 and the vector from 0, so the parent level of level 3 is at index 1.
    // After levels 1, 2, 1 a level 3 is refused, because the second level 1 node cut the level 2
    // entry off.
    if (lastAtLevel_.size() < size_t(level - 1) || lastAtLevel_[size_t(level - 2)] < 0) return false;
    parent = lastAtLevel_[size_t(level - 2)];
  }
  nodes_.push_back({Cut(text, 100), Cut(key, 100), level, parent, flag});
  if (lastAtLevel_.size() < size_t(level)) lastAtLevel_.resize(size_t(level), -1);
  lastAtLevel_[size_t(level - 1)] = int(nodes_.size() - 1);
  // A new node at this level ends the deeper levels' runs.
  lastAtLevel_.resize(size_t(level));
  return true;
}

void NodeTree::Clear() {
  nodes_.clear();
  lastAtLevel_.clear();
}

void NodeTree::Build(VCTreeCtrl* tree) const {
  VCTreeNode* root = tree->GetRootNode();
  while (root->GetChildCount() > 0) root->DeleteChildNode(int(root->GetChildCount()) - 1);
  // A parent's index is lower than its children's, so its control node is already here when a
  // child looks it up. A null entry makes the child skip as well, which leaves out the whole
  // branch.
  std::vector<VCTreeNode*> made(nodes_.size(), nullptr);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    VCTreeNode* parent = n.parent < 0 ? root : made[size_t(n.parent)];
    if (parent == nullptr) continue;
    // The node's index + 1 rides in the data pointer (0 would read as none).
    const int at = parent->InsertChildNode(int(parent->GetChildCount()), n.text.c_str(),
                                           reinterpret_cast<void*>(i + 1), 0, nullptr);
    made[i] = parent->GetChild(at);
  }
  tree->Redraw();
}

int NodeTree::Selected(VCTreeCtrl* tree) const {
  const int row = tree->GetCurRow();
  if (row < 0) return -1;
  VCTreeNode* node = tree->GetViewNode(row);
  if (node == nullptr || !node->GetSelected()) return -1;
  const auto index = reinterpret_cast<std::uintptr_t>(node->GetData());
  // A data value outside 1 to the node count, as a node from an earlier and longer Build can
  // carry, gives -1 instead of an index past the end.
  return index >= 1 && index <= nodes_.size() ? int(index - 1) : -1;
}

bool NodeTree::SelectedKey(VCTreeCtrl* tree, char* key, int size, int* level) const {
  const int i = Selected(tree);
  if (i < 0) return false;
  CopyOut(nodes_[size_t(i)].key, key, size);
  if (level != nullptr) *level = nodes_[size_t(i)].level;
  return true;
}

bool NodeTree::ParentKey(VCTreeCtrl* tree, char* key, int size) const {
  const int i = Selected(tree);
  // A top-level node has no parent key, so the caller's buffer stays untouched.
  if (i < 0 || nodes_[size_t(i)].parent < 0) return false;
  CopyOut(nodes_[size_t(nodes_[size_t(i)].parent)].key, key, size);
  return true;
}

void RowList::Add(const korvane::SelContractItem& item) {
  rows_.push_back(item);
  view_->Add(ItemText(item));
}

void RowList::Clear() {
  rows_.clear();
  view_->Clear();
}

int RowList::Copy(korvane::SelContractItem* out, int max) const {
  if (out == nullptr) return int(rows_.size());
  // A negative max counts as 0, so copy_n gets a count within the rows.
  const int n = std::min(int(rows_.size()), std::max(0, max));
  std::copy_n(rows_.begin(), n, out);
  return n;
}

int RowList::CopySelected(korvane::SelContractItem* out, int max) const {
  const std::vector<int> rows = Selected();
  if (out == nullptr) return int(rows.size());
  int n = 0;
  for (int r : rows) {
    if (n >= max) break;
    out[n++] = rows_[size_t(r)];
  }
  return n;
}

// The indexes mean the rows as they were before the call, so several can go at once, in any order
// and with duplicates. The remaining records are collected first and the view is then refilled
// from them, which keeps both in the same order.
void RowList::Remove(const std::vector<int>& rows) {
  std::vector<korvane::SelContractItem> kept;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (std::find(rows.begin(), rows.end(), int(i)) == rows.end()) kept.push_back(rows_[i]);
  }
  rows_ = std::move(kept);
  view_->Clear();
  for (const auto& item : rows_) view_->Add(ItemText(item));
}

}  // namespace funcpanels
