// The strategy list: the left column of the quant panel, a two-level tree
// (partitions, then their strategies with a state icon) over the strategy
// manager, which holds every partition and entry; a strategy node's data is
// the manager's StrategyEntry. Every action on strategies and partitions is
// reached through the context menu, a double click or drag and drop, and
// changes the manager and the tree together. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "korvane/VornLib.h"
#include "korvane/vorn/VCMenu.h"
#include "korvane/vorn/VCTreeCtrl.h"

namespace quantdesk {

class QuantDesk;
class StrategyManager;
struct StrategyEntry;

class StrategyTreeCtrl : public VCTreeCtrl {
 public:
  StrategyTreeCtrl() : VCTreeCtrl(0) {}
  ~StrategyTreeCtrl() override = default;
};

// Menu commands (the move to partition i is kMoveFirst + i for the first
// 21 partitions, kMoveLater + i from the 22nd on).
enum : unsigned {
  kCmdAddStrategy = 0,
  kCmdAddPartition = 1,
  kCmdStop = 2,
  kCmdStart = 3,
  kCmdDeletePartition = 4,
  kCmdClearPartition = 5,
  kCmdRename = 6,
  kCmdMoveMenu = 7,
  kCmdDelete = 8,
  kCmdStartPartition = 9,
  kCmdStopPartition = 10,
  kCmdMoveFirst = 11,
  kCmdMoveLast = 31,
  kCmdBindMenu = 32,
  kCmdUnbindMenu = 33,
  kCmdBindOne = 34,
  kCmdBindPartition = 35,
  kCmdBindAll = 36,
  kCmdUnbindOne = 37,
  kCmdUnbindPartition = 38,
  kCmdUnbindAll = 39,
  kCmdRunSettings = 40,
  kCmdMoveLater = 1000,
};

class StrategyListCtrl : public VLCtrl, public VCCallback {
 public:
  // A confirmation or notice: the text number and whether it has Cancel;
  // 0 for OK. The plug-in hands FuncPanels' message box.
  using AskFn = std::function<int(int textId, bool withCancel)>;
  // A dialog of the list (add strategy, add partition, rename, accounts,
  // run settings): true on OK. Null while the dialog is not built.
  using DialogFn = std::function<bool(unsigned command)>;

  explicit StrategyListCtrl(QuantDesk* panel);
  ~StrategyListCtrl() override;

  virtual void OnMenuCommand(void* sender, unsigned id);

  void Rebuild();
  void ApplyColours();
  void OpenAddStrategy();
  void LayoutTree();
  void SetAsk(AskFn ask) { ask_ = std::move(ask); }
  void SetDialog(DialogFn dialog) { dialog_ = std::move(dialog); }

  StrategyTreeCtrl* Tree() const { return tree_; }
  VCMenu& Menu() { return menu_; }
  int ContextRow() const { return contextRow_; }
  // The strategy of the context row (null on a partition or no row).
  StrategyEntry* ContextEntry() const { return EntryOf(ContextNode()); }
  int DropRow() const { return dropRow_; }
  // Builds the menu for the node on that visible row (as a right click does)
  // without showing it.
  void PrepareMenu(int row);
  // Selects exactly the strategy nodes of that id.
  void SelectById(std::uint32_t id);
  VCTreeNode* FindPartitionNode(const std::wstring& name);

  // Tree callbacks.
  void OnNodeClick(void* sender, unsigned short keys, int x, int y);
  void OnNodeDblClick(void* sender, unsigned short keys, int x, int y);
  void DrawNode(void* sender, void* renderTarget, int row, char& handled);
  void OnDragBegin(void* sender, int dx, int dy, int x, int y, char& accept);
  void OnDragOver(void* sender, int x, int y);
  void OnDragEnd(void* sender, int x, int y);

 private:
  StrategyManager* Manager() const;
  static std::wstring NodeText(VCTreeNode* node);
  static StrategyEntry* EntryOf(VCTreeNode* node);
  // The node on the context row and its partition's name.
  VCTreeNode* ContextNode() const;
  std::wstring PartitionOf(VCTreeNode* node) const;
  void AppendPartitionNode();
  void AppendEntryNode(VCTreeNode* partition, StrategyEntry* entry, bool select);
  // The monitor's charts anew for the current strategy.
  void ShowCurrentCharts();
  void RefreshAndSave();
  bool Confirm(int textId);
  void Notice(int textId);
  bool RunDialog(unsigned command, const char* name);
  void BuildMenu(VCTreeNode* node);
  void MoveTo(VCTreeNode* node, std::size_t targetIndex);
  void UnbindEntry(StrategyEntry* entry);
  int RowAt(int x, int y, VCTreeNode** node);

  QuantDesk* panel_;
  StrategyTreeCtrl* tree_;
  VCMenu menu_;
  int contextRow_ = 0;
  int dropRow_ = -1;
  AskFn ask_;
  DialogFn dialog_;
  std::set<std::string> loggedDialogs_;
};

}  // namespace quantdesk
