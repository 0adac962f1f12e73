/*
 * Maps a command of the strategy list to the dialog that carries it out and runs that dialog
 * modally over the list's form. Most commands act on the row the menu was opened on: its tree
 * level decides whether it is a partition or a strategy, and names and configuration are taken
 * from there. A command that needs a strategy returns false when that row is not one.
 */
#include "ListDialogs.h"

#include <cstring>

#include "AddStrategyDlg.h"
#include "ToolbarActions.h"
#include "SmallDlg.h"
#include "StrategyListCtrl.h"
#include "StrategyManager.h"

namespace quantdesk {

namespace {

std::wstring NameOf(VCTreeNode* node) {
  // The buffer starts zeroed, so a null node gives an empty name.
  wchar_t buffer[128] = {};
  if (node) node->GetName(buffer, 128);
  return buffer;
}

VCTreeNode* PartitionNode(VCTreeNode* node) {
  // Level 0 nodes are partitions and level 1 nodes their strategies; a deeper node gives null.
  if (node && node->GetLevel() == 1) return node->GetParent();
  return node && node->GetLevel() == 0 ? node : nullptr;
}

// The selected node of the tree, else the node the menu was opened on.
VCTreeNode* SelectedNode(StrategyListCtrl* list) {
  VCTreeCtrl* tree = list->Tree();
  // The view rows are searched from the top and the first selected one wins.
  for (int r = 0; r < int(tree->GetViewCount()); ++r)
    if (VCTreeNode* node = tree->GetViewNode(r); node && node->GetSelected()) return node;
  return nullptr;
}

VCTreeNode* ContextNode(StrategyListCtrl* list) {
  VCTreeCtrl* tree = list->Tree();
  const int row = list->ContextRow();
  // The remembered row is checked against the present count before it is used as an index.
  return row >= 0 && row < int(tree->GetViewCount()) ? tree->GetViewNode(row) : nullptr;
}

}  // namespace

bool RunListDialog(StrategyListCtrl* list, StrategyManager* m, unsigned command) {
  VLForm* owner = list ? list->GetOwnerForm() : nullptr;
  if (!m || !owner) return false;
  VCTreeNode* node = ContextNode(list);
  const std::wstring partition = NameOf(PartitionNode(node));
  // Node data is cast only at level 1, so a partition row leaves the entry null.
  StrategyEntry* entry = node && node->GetLevel() == 1 ? static_cast<StrategyEntry*>(node->GetData()) : nullptr;
  switch (command) {
    case kCmdAddStrategy: {
      // Adding goes by the selected node, not the menu row, and falls back to the manager's
      // current partition.
      std::wstring target = NameOf(PartitionNode(SelectedNode(list)));
      if (target.empty()) target = m->CurrentPartition();
      return BaseDlg::DoModal(new AddStrategyDlg(owner, m, target));
    }
    case kCmdAddPartition:
      return BaseDlg::DoModal(new AddPartitionDlg(owner, m));
    case kCmdRename:
      if (!entry) return false;
      return BaseDlg::DoModal(new ModifyNameDlg(owner, m, partition, entry->name));
    case kCmdBindOne:
    case kCmdBindPartition:
    case kCmdBindAll: {
      auto* dialog = new AssociatedAccDlg(owner, m);
      dialog->mode = command == kCmdBindOne ? 0 : command == kCmdBindPartition ? 1 : 2;
      std::wstring account;
      // The first account is widened byte by byte up to its terminator.
      if (entry) account = std::wstring(entry->config.UserNo[0], entry->config.UserNo[0] + std::strlen(entry->config.UserNo[0]));
      dialog->SetNames(partition, entry ? std::wstring(entry->name) : std::wstring(), account);
      return BaseDlg::DoModal(dialog);
    }
    case kCmdRunSettings:
      if (!entry) return false;
      return OpenRunSettingsDlg(owner, &entry->config, entry->modulePath);
    default:
      return false;
  }
}

}  // namespace quantdesk
