// VCTreeCtrl: the toolkit's tree view. A hierarchy of VCTreeNode objects
// (text, tip, caller's pointer; enabled, checked, selected and expanded
// states) shown one node per row, indented by depth, with expanders, optional
// check boxes, single or multiple selection, a vertical scroll bar, hover
// highlighting and an owner hook that may paint any row itself. The tree
// keeps the flat list of nodes on view in display order and updates it in
// place as nodes expand, collapse, arrive and leave. UI thread only.
#include "korvane/VornCtrl.h"

#ifndef KORVANE_VORN_VCTREECTRL_H
#define KORVANE_VORN_VCTREECTRL_H

#include <cstdint>

#include "korvane/vorn/VCTextPanel.h"

class VCTreeCtrl;
class VCScrollBar;
struct VCTreeNodeState;
struct TTreeCtrlData;

typedef void (VCCallback::*VCOnDrawNode)(void* sender, void* renderTarget, int row, char& handled);

// One node. Made only by its parent (InsertChildNode) or, for the root, by
// the tree; owns its children. "Redraw" below means the tree's, and happens
// only while the node is on view.
class VCTreeNode {
 public:
  virtual ~VCTreeNode();
  VCTreeNode(const VCTreeNode&) = delete;
  VCTreeNode& operator=(const VCTreeNode&) = delete;

  // Nothing when equal to the present name; else replaces it and redraws.
  void SetName(const wchar_t* name);
  // buf[0] = 0, then at most size - 1 characters; returns the full length.
  unsigned GetName(wchar_t* buf, unsigned size);
  void SetTip(const wchar_t* tip);
  unsigned GetTip(wchar_t* buf, unsigned size);
  void SetData(void* data);
  void* GetData();
  // A change runs down every branch until it meets a node that already has
  // the new state.
  void SetChecked(char checked, char redraw);
  void SetEnabled(char enabled, char redraw);
  // The node alone.
  void SetSelected(char selected, char redraw);
  char GetChecked();
  char GetEnabled();
  char GetSelected();
  char IsExpanded();
  char GetParentFlag();
  // Draw an expander even without children (children come on demand).
  void SetParentFlag(char flag);
  short GetLevel();
  // Every ancestor expanded.
  char IsShow();
  VCTreeNode* GetParent();
  unsigned GetChildCount();
  VCTreeNode* GetChild(int index);
  // index < 0 gives 0, past the end appends; returns where the child went.
  // The checked state is taken only by a tree with automatic check boxes.
  int InsertChildNode(int index, const wchar_t* text, void* data, char checked, const wchar_t* tip);
  char DeleteChildNode(int index);
  char DeleteChildNode(VCTreeNode* child);
  void Expand();
  void Collapse();

 protected:
  VCTreeNode(VCTreeCtrl* tree, VCTreeNode* parent);

 private:
  friend class VCTreeCtrl;
  friend struct TTreeCtrlData;
  void RedrawIfShown();
  VCTreeNodeState* node_;
};

class VCTreeCtrl : public VCPanel {
 public:
  // autoCheck: every node shows a check box that clicks toggle.
  explicit VCTreeCtrl(char autoCheck);
  ~VCTreeCtrl() override;

  // Insert top-level nodes into the root.
  VCTreeNode* GetRootNode();
  VCTreeNode* GetViewNode(int row);
  // -1 for null, for a node with a collapsed ancestor and for the root.
  int GetViewInd(VCTreeNode* node);
  unsigned GetViewCount();
  void SetMulitSel(char multi);
  char GetMulitSel();
  char IsAutoCheck();
  void SetRowHeight(float height);
  float GetRowHeight();
  // -1 without rows.
  int GetTopRow();
  // Selects the row and scrolls it to the top as far as the range allows.
  void SetTopRow(int row);
  void SetSelBackColor(const D3DCOLORVALUE& color);
  void SetSelTextColor(const D3DCOLORVALUE& color);
  void GetSelBackColor(D3DCOLORVALUE& color);
  void GetSelTextColor(D3DCOLORVALUE& color);
  void SetScrollPos(float pos);
  float GetScrollPos();
  void SetScrollBarBackColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void SetScrollBarForeColor(const D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarBackColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void GetScrollBarForeColor(D3DCOLORVALUE& color, VC_CTRL_STATUS status);
  void SetOnDrawNode(void* owner, VCOnDrawNode fn);
  void DoMsgDrawNode(void* renderTarget, int row, char& handled);
  // part: 0 expander, 1 check box, -1 elsewhere. Control coordinates.
  VCTreeNode* HitTest(int x, int y, int& row, int& part);
  void GetPageSize(float& w, float& h) override;

  // Row and part under the pointer, -1 for none.
  int GetHoverRow();
  int GetHoverPart();
  // The current row: the last row selected and the anchor of Shift ranges.
  int GetCurRow();

 protected:
  void CalcLayoutPos(float& x, float& y) override;
  void MsgDrawNode(void* renderTarget, int row, char& handled) {}

  void MsgDraw(void* renderTarget) override;
  void MsgKeyDown(unsigned char& vkey, unsigned int& flags) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgDBClick(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

  void UpdateScroll();
  unsigned GetRowOfPage();
  void SelectAndShow(unsigned row);
  void ClearSelect(VCTreeNode* node);
  void DeleteViewNode(int row);
  void InsertViewNode(int row, VCTreeNode* node);
  void DoSelect(int row, char redraw);
  void SetHover(int row, short part);

 private:
  friend class VCTreeNode;
  friend struct TTreeCtrlData;
  void DrawRow(void* renderTarget, int row, const D2D_RECT_F& rect);
  TTreeCtrlData* tree_;
};

#endif  // KORVANE_VORN_VCTREECTRL_H
