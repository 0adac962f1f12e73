// VCTreeNode and VCTreeCtrl: the node hierarchy, the flat list of nodes on
// view kept up to date in place, selection, scrolling, hover, keys, mouse and
// painting.
#include "korvane/vorn/VCTreeCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Buttons.h"
#include "Glyph.h"
#include "korvane/vorn/VCScrollBar.h"
#include "platform/gfx/Gfx.h"

namespace gfx = platform::gfx;

struct VCTreeNodeState {
  std::vector<VCTreeNode*> children;
  VCTreeNode* parent = nullptr;
  VCTreeCtrl* tree = nullptr;
  std::wstring name, tip;
  short level = 0;
  bool enabled = true;
  bool checked = false;
  bool selected = false;
  bool expanded = false;
  void* data = nullptr;
  bool parentFlag = false;
};

// The tree's private data is itself the root node: level -1, always
// expanded, never shown; its children are the top-level nodes.
struct TTreeCtrlData : VCTreeNode, VCCallback {
  TTreeCtrlData(VCTreeCtrl* tree, bool check) : VCTreeNode(tree, nullptr), autoCheck(check) {
    node_->level = -1;
    node_->expanded = true;
  }
  ~TTreeCtrlData() override { delete vScroll; }

  std::vector<VCTreeNode*> view;  // row r shows view[r]
  bool autoCheck;
  float rowHeight = 24;
  float indent = 16;
  float expanderWidth = 24;
  int hoverRow = -1;
  short hoverPart = -1;
  void* drawOwner = nullptr;
  VCOnDrawNode drawFn = nullptr;
  bool multiSelect = false;
  int curRow = -1;
  VCScrollBar* vScroll = nullptr;
  D3DCOLORVALUE selBack{0.15f, 0.31f, 0.47f, 1.0f};
  D3DCOLORVALUE selText{0.85f, 0.85f, 0.85f, 1.0f};
  std::unique_ptr<gfx::TextFormat> rowFormat;  // per paint: leading, centred, no wrap

  VCTreeCtrl* Tree() { return node_->tree; }
  void DoScroll(void*, char, float) { Tree()->VLCtrl::Redraw(); }
};

namespace {

unsigned CopyText(const std::wstring& text, wchar_t* buf, unsigned size) {
  if (buf) {
    buf[0] = 0;
    if (size > 1 && !text.empty()) {
      size_t n = std::min<size_t>(text.size(), size - 1);
      std::wmemcpy(buf, text.data(), n);
      buf[n] = 0;
    }
  }
  return static_cast<unsigned>(text.size());
}

}  // namespace

// ---- VCTreeNode -------------------------------------------------------------------------

VCTreeNode::VCTreeNode(VCTreeCtrl* tree, VCTreeNode* parent) : node_(new VCTreeNodeState()) {
  node_->tree = tree;
  node_->parent = parent;
  node_->level = parent ? static_cast<short>(parent->node_->level + 1) : -1;
}

VCTreeNode::~VCTreeNode() {
  auto& kids = node_->children;
  while (!kids.empty()) {
    VCTreeNode* last = kids.back();
    kids.pop_back();
    delete last;
  }
  delete node_;
  node_ = nullptr;
}

void VCTreeNode::RedrawIfShown() {
  if (node_->tree && node_->parent && IsShow()) node_->tree->VLCtrl::Redraw();
}

void VCTreeNode::SetName(const wchar_t* name) {
  std::wstring n = name ? name : L"";
  if (n == node_->name) return;
  node_->name = std::move(n);
  RedrawIfShown();
}

unsigned VCTreeNode::GetName(wchar_t* buf, unsigned size) { return CopyText(node_->name, buf, size); }
void VCTreeNode::SetTip(const wchar_t* tip) { node_->tip = tip ? tip : L""; }
unsigned VCTreeNode::GetTip(wchar_t* buf, unsigned size) { return CopyText(node_->tip, buf, size); }

void VCTreeNode::SetData(void* data) {
  if (node_->data == data) return;
  node_->data = data;
  RedrawIfShown();
}

void* VCTreeNode::GetData() { return node_->data; }

void VCTreeNode::SetChecked(char checked, char redraw) {
  if (node_->checked == (checked != 0)) return;
  node_->checked = checked != 0;
  for (auto it = node_->children.rbegin(); it != node_->children.rend(); ++it) (*it)->SetChecked(checked, 0);
  if (redraw) RedrawIfShown();
}

void VCTreeNode::SetEnabled(char enabled, char redraw) {
  if (node_->enabled == (enabled != 0)) return;
  node_->enabled = enabled != 0;
  for (auto it = node_->children.rbegin(); it != node_->children.rend(); ++it) (*it)->SetEnabled(enabled, 0);
  if (redraw) RedrawIfShown();
}

void VCTreeNode::SetSelected(char selected, char redraw) {
  if (node_->selected == (selected != 0)) return;
  node_->selected = selected != 0;
  if (redraw) RedrawIfShown();
}

char VCTreeNode::GetChecked() { return node_->checked; }
char VCTreeNode::GetEnabled() { return node_->enabled; }
char VCTreeNode::GetSelected() { return node_->selected; }
char VCTreeNode::IsExpanded() { return node_->expanded; }
char VCTreeNode::GetParentFlag() { return node_->parentFlag; }
void VCTreeNode::SetParentFlag(char flag) { node_->parentFlag = flag != 0; }
short VCTreeNode::GetLevel() { return node_->level; }

char VCTreeNode::IsShow() {
  for (VCTreeNode* p = node_->parent; p; p = p->node_->parent)
    if (!p->node_->expanded) return 0;
  return 1;
}

VCTreeNode* VCTreeNode::GetParent() { return node_->parent; }
unsigned VCTreeNode::GetChildCount() { return static_cast<unsigned>(node_->children.size()); }

VCTreeNode* VCTreeNode::GetChild(int index) {
  if (index < 0 || static_cast<size_t>(index) >= node_->children.size()) return nullptr;
  return node_->children[static_cast<size_t>(index)];
}

int VCTreeNode::InsertChildNode(int index, const wchar_t* text, void* data, char checked, const wchar_t* tip) {
  VCTreeCtrl* tree = node_->tree;
  auto* child = new VCTreeNode(tree, this);
  child->node_->name = text ? text : L"";
  child->node_->tip = tip ? tip : L"";
  child->node_->data = data;
  if (tree && tree->tree_->autoCheck) child->SetChecked(checked, 0);
  auto& kids = node_->children;
  if (index < 0) index = 0;
  if (static_cast<size_t>(index) > kids.size()) index = static_cast<int>(kids.size());
  kids.insert(kids.begin() + index, child);
  if (!tree || !node_->expanded || !IsShow()) return index;
  VCTreeNode* anchor = this;
  if (index > 0) {
    anchor = kids[static_cast<size_t>(index) - 1];
    while (anchor->node_->expanded && !anchor->node_->children.empty()) anchor = anchor->node_->children.back();
  }
  int r = tree->GetViewInd(anchor);
  tree->InsertViewNode(r + 1, child);
  tree->UpdateScroll();
  return index;
}

char VCTreeNode::DeleteChildNode(int index) {
  auto& kids = node_->children;
  if (index < 0 || static_cast<size_t>(index) >= kids.size()) return 0;
  VCTreeNode* child = kids[static_cast<size_t>(index)];
  VCTreeCtrl* tree = node_->tree;
  if (tree) {
    int r = tree->GetViewInd(child);
    if (r >= 0) tree->DeleteViewNode(r);
  }
  kids.erase(kids.begin() + index);
  delete child;
  if (tree) tree->UpdateScroll();
  return 1;
}

char VCTreeNode::DeleteChildNode(VCTreeNode* child) {
  auto& kids = node_->children;
  auto it = std::find(kids.begin(), kids.end(), child);
  if (!child || it == kids.end()) return 0;
  return DeleteChildNode(static_cast<int>(it - kids.begin()));
}

void VCTreeNode::Expand() {
  if (node_->expanded) return;
  node_->expanded = true;
  VCTreeCtrl* tree = node_->tree;
  if (!tree || !IsShow() || node_->children.empty()) return;
  int r = tree->GetViewInd(this);
  for (auto it = node_->children.rbegin(); it != node_->children.rend(); ++it) tree->InsertViewNode(r + 1, *it);
  tree->UpdateScroll();
}

void VCTreeNode::Collapse() {
  if (!node_->expanded) return;
  node_->expanded = false;
  VCTreeCtrl* tree = node_->tree;
  if (!tree || !IsShow() || node_->children.empty()) return;
  int r = tree->GetViewInd(this);
  for (size_t i = 0; i < node_->children.size(); ++i) tree->DeleteViewNode(r + 1);
  tree->UpdateScroll();
}

// ---- VCTreeCtrl: life cycle and settings ---------------------------------------------------

VCTreeCtrl::VCTreeCtrl(char autoCheck) : tree_(new TTreeCtrlData(this, autoCheck != 0)) {
  TTreeCtrlData* t = tree_;
  t->vScroll = new VCScrollBar();
  t->vScroll->VCBaseCtrl::Hide();
  AddChild(t->vScroll);
  t->vScroll->SetOnScroll(t, static_cast<VCOnScroll>(&TTreeCtrlData::DoScroll));
  SetHAlign(VC_H_ALIGN_LEFT);
  SetVAlign(VC_V_ALIGN_CENTER);
  D3DCOLORVALUE back, text;
  VCFrameCtrl::GetBackColor(back, VC_STATUS_NORMAL);
  VCFrameCtrl::SetBackColor(back, VC_STATUS_ALL);
  t->vScroll->SetBackColor(back, VC_STATUS_ALL);
  VCFrameCtrl::GetTextColor(text, VC_STATUS_NORMAL);
  SetTextColor(text, VC_STATUS_HOVER);
  SetTextColor(text, VC_STATUS_DOWN);
  SetForeColor({0.52f, 0.81f, 1.0f, 1.0f}, VC_STATUS_HOVER);
  const D3DCOLORVALUE grey{0.25f, 0.25f, 0.25f, 1}, blue{0.0f, 0.48f, 0.8f, 1};
  SetFrameColor(grey, VC_STATUS_NORMAL);
  SetFrameColor(grey, VC_STATUS_DISABLE);
  SetFrameColor(blue, VC_STATUS_HOVER);
  SetFrameColor(blue, VC_STATUS_DOWN);
  SetUseFocus(1);
}

VCTreeCtrl::~VCTreeCtrl() {
  VCBaseCtrl::ClearChilds();
  tree_->view.clear();
  delete tree_;
  tree_ = nullptr;
}

VCTreeNode* VCTreeCtrl::GetRootNode() { return tree_; }

VCTreeNode* VCTreeCtrl::GetViewNode(int row) {
  if (row < 0 || static_cast<size_t>(row) >= tree_->view.size()) return nullptr;
  return tree_->view[static_cast<size_t>(row)];
}

int VCTreeCtrl::GetViewInd(VCTreeNode* node) {
  if (!node || !node->IsShow()) return -1;
  auto& v = tree_->view;
  auto it = std::find(v.begin(), v.end(), node);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

unsigned VCTreeCtrl::GetViewCount() { return static_cast<unsigned>(tree_->view.size()); }
void VCTreeCtrl::SetMulitSel(char multi) { tree_->multiSelect = multi != 0; }
char VCTreeCtrl::GetMulitSel() { return tree_->multiSelect; }
char VCTreeCtrl::IsAutoCheck() { return tree_->autoCheck; }

void VCTreeCtrl::SetRowHeight(float height) {
  if (tree_->rowHeight == height) return;
  tree_->rowHeight = height;
  UpdateScroll();
  VLCtrl::Redraw();
}

float VCTreeCtrl::GetRowHeight() { return tree_->rowHeight; }

int VCTreeCtrl::GetTopRow() {
  if (tree_->view.empty() || tree_->rowHeight <= 0) return -1;
  return static_cast<int>(std::lround(tree_->vScroll->GetScrollPos() / tree_->rowHeight));
}

void VCTreeCtrl::SetTopRow(int row) {
  TTreeCtrlData* t = tree_;
  if (row < 0 || static_cast<size_t>(row) >= t->view.size()) return;
  DoSelect(row, 0);
  float canvas = t->vScroll->GetCanvasSize(), page = t->vScroll->GetPageSize();
  float target = std::min(static_cast<float>(row) * t->rowHeight, std::max(0.0f, canvas - page));
  if (t->vScroll->GetScrollPos() != std::trunc(target)) t->vScroll->SetScrollPos(std::trunc(target));
  VLCtrl::Redraw();
}

void VCTreeCtrl::SetSelBackColor(const D3DCOLORVALUE& c) { tree_->selBack = c; }
void VCTreeCtrl::SetSelTextColor(const D3DCOLORVALUE& c) { tree_->selText = c; }
void VCTreeCtrl::GetSelBackColor(D3DCOLORVALUE& c) { c = tree_->selBack; }
void VCTreeCtrl::GetSelTextColor(D3DCOLORVALUE& c) { c = tree_->selText; }

void VCTreeCtrl::SetScrollPos(float pos) {
  tree_->vScroll->SetScrollPos(pos);
  VLCtrl::Redraw();
}

float VCTreeCtrl::GetScrollPos() { return tree_->vScroll->GetScrollPos(); }

void VCTreeCtrl::SetScrollBarBackColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS s) {
  tree_->vScroll->SetBackColor(c, s);
  tree_->vScroll->VLCtrl::Redraw();
}

void VCTreeCtrl::SetScrollBarForeColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS s) {
  tree_->vScroll->SetForeColor(c, s);
  tree_->vScroll->VLCtrl::Redraw();
}

void VCTreeCtrl::GetScrollBarBackColor(D3DCOLORVALUE& c, VC_CTRL_STATUS s) { tree_->vScroll->GetBackColor(c, s); }
void VCTreeCtrl::GetScrollBarForeColor(D3DCOLORVALUE& c, VC_CTRL_STATUS s) { tree_->vScroll->GetForeColor(c, s); }

void VCTreeCtrl::SetOnDrawNode(void* owner, VCOnDrawNode fn) {
  tree_->drawOwner = owner;
  tree_->drawFn = fn;
}

void VCTreeCtrl::DoMsgDrawNode(void* renderTarget, int row, char& handled) {
  MsgDrawNode(renderTarget, row, handled);
  auto* owner = static_cast<VCCallback*>(tree_->drawOwner);
  const VCOnDrawNode fn = tree_->drawFn;
  if (owner && fn) (owner->*fn)(this, renderTarget, row, handled);
}

int VCTreeCtrl::GetHoverRow() { return tree_->hoverRow; }
int VCTreeCtrl::GetHoverPart() { return tree_->hoverPart; }
int VCTreeCtrl::GetCurRow() { return tree_->curRow; }

// ---- View list ----------------------------------------------------------------------------

void VCTreeCtrl::InsertViewNode(int row, VCTreeNode* node) {
  auto& v = tree_->view;
  row = std::clamp(row, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + row, node);
  if (!node->node_->expanded) return;
  auto& kids = node->node_->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) InsertViewNode(row + 1, *it);
}

void VCTreeCtrl::DeleteViewNode(int row) {
  auto& v = tree_->view;
  if (row < 0 || static_cast<size_t>(row) >= v.size()) return;
  VCTreeNode* node = v[static_cast<size_t>(row)];
  if (node->node_->expanded)
    for (size_t i = 0; i < node->node_->children.size(); ++i) DeleteViewNode(row + 1);
  v.erase(v.begin() + row);
}

// ---- Scrolling and geometry -------------------------------------------------------------

void VCTreeCtrl::GetPageSize(float& w, float& h) {
  VCPanel::GetPageSize(w, h);
  if (tree_->vScroll->IsShow()) w = std::max(0.0f, w - tree_->vScroll->GetScrollWeight());
}

void VCTreeCtrl::CalcLayoutPos(float& x, float& y) {
  x = 0;
  y = -tree_->vScroll->GetScrollPos();
}

void VCTreeCtrl::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  UpdateScroll();
}

void VCTreeCtrl::UpdateScroll() {
  TTreeCtrlData* t = tree_;
  VCScrollBar* bar = t->vScroll;
  const float canvas = static_cast<float>(t->view.size()) * t->rowHeight + 8;
  float pw, ph;
  GetPageSize(pw, ph);
  if ((canvas > ph) != (bar->IsShow() != 0)) {
    if (canvas > ph)
      bar->VCBaseCtrl::Show();
    else
      bar->VCBaseCtrl::Hide();
    UpdateTxtLayout();
  }
  float pos = 0;
  if (canvas >= ph) {
    float px, py;
    GetPagePos(px, py);
    GetPageSize(pw, ph);
    VC_MARGIN m;
    GetTextMargin(m);
    bar->SetPos(px + pw + m.right, py);
    bar->SetSize(8, ph);
    bar->SetScrollInfo(1, canvas, ph, 0);
    bar->VLCtrl::Redraw();
    pos = std::min(std::trunc(bar->GetScrollPos()), canvas - ph);
  }
  bar->SetScrollPos(pos);
}

unsigned VCTreeCtrl::GetRowOfPage() {
  float w, h;
  GetPageSize(w, h);
  if (tree_->rowHeight <= 0) return 0;
  return static_cast<unsigned>(std::ceil(h / tree_->rowHeight));
}

VCTreeNode* VCTreeCtrl::HitTest(int x, int y, int& row, int& part) {
  TTreeCtrlData* t = tree_;
  row = part = -1;
  if (t->view.empty()) return nullptr;
  float px, py;
  GetPagePos(px, py);
  const int rh = static_cast<int>(t->rowHeight);
  const float offset = t->vScroll->GetScrollPos() + static_cast<float>(y) - py;
  if (rh <= 0 || offset < 0) return nullptr;
  const int r = static_cast<int>(offset / static_cast<float>(rh));
  if (static_cast<size_t>(r) >= t->view.size()) return nullptr;
  row = r;
  VCTreeNode* node = t->view[static_cast<size_t>(r)];
  const float x0 = static_cast<float>(node->node_->level) * t->indent;
  const float fx = static_cast<float>(x);
  if (x0 <= fx && fx < x0 + t->expanderWidth)
    part = 0;
  else if (t->autoCheck && fx >= x0 + t->expanderWidth && fx < x0 + 2 * t->expanderWidth)
    part = 1;
  return node;
}

// ---- Selection ----------------------------------------------------------------------------

void VCTreeCtrl::ClearSelect(VCTreeNode* node) {
  if (!node) return;
  if (node->node_->selected) {
    node->SetSelected(0, 1);
    if (!tree_->multiSelect) return;
  }
  for (VCTreeNode* child : node->node_->children) ClearSelect(child);
}

void VCTreeCtrl::DoSelect(int row, char redraw) {
  TTreeCtrlData* t = tree_;
  if (row < 0 || static_cast<size_t>(row) >= t->view.size()) return;
  const unsigned short shift = GetShiftState();
  VCTreeNode* node = t->view[static_cast<size_t>(row)];
  if (t->multiSelect && (shift & 0x03)) {
    ClearSelect(t);
    int lo = std::max(0, std::min(row, t->curRow));
    int hi = std::min(static_cast<int>(t->view.size()) - 1, std::max(row, t->curRow));
    for (int r = lo; r <= hi; ++r) t->view[static_cast<size_t>(r)]->SetSelected(1, 0);
  } else if (t->multiSelect && (shift & 0x0C)) {
    node->SetSelected(node->node_->selected ? 0 : 1, 1);
    if (node->node_->selected) t->curRow = row;
  } else {
    ClearSelect(t);
    node->SetSelected(1, 0);
    t->curRow = row;
  }
  if (redraw) VLCtrl::Redraw();
}

void VCTreeCtrl::SelectAndShow(unsigned row) {
  TTreeCtrlData* t = tree_;
  DoSelect(static_cast<int>(row), 0);
  float w, h;
  GetPageSize(w, h);
  const float pos = t->vScroll->GetScrollPos();
  const float top = std::trunc(static_cast<float>(row) * t->rowHeight);
  const float bottom = static_cast<float>(row + 1) * t->rowHeight;
  if (top < pos)
    t->vScroll->SetScrollPos(top);
  else if (bottom > pos + h)
    t->vScroll->SetScrollPos(bottom - h);
  VLCtrl::Redraw();
}

// ---- Input --------------------------------------------------------------------------------

void VCTreeCtrl::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  TTreeCtrlData* t = tree_;
  if (vkey < 0x21 || vkey > 0x28 || t->view.size() < 2) return;
  const int last = static_cast<int>(t->view.size()) - 1;
  const int cur = t->curRow;
  const bool hasCur = cur >= 0 && cur <= last;
  switch (vkey) {
    case 0x21:
      if (hasCur && cur > 0) {
        int n = static_cast<int>(GetRowOfPage());
        SelectAndShow(static_cast<unsigned>(cur < n ? 0 : cur - n));
      }
      break;
    case 0x22:
      if (hasCur && cur < last)
        SelectAndShow(static_cast<unsigned>(std::min(cur + static_cast<int>(GetRowOfPage()), last)));
      break;
    case 0x24: SelectAndShow(0); break;
    case 0x23: SelectAndShow(static_cast<unsigned>(last)); break;
    case 0x25:
    case 0x26:
      if (hasCur && cur > 0) SelectAndShow(static_cast<unsigned>(cur - 1));
      break;
    case 0x27:
    case 0x28:
      if (hasCur && cur < last) SelectAndShow(static_cast<unsigned>(cur + 1));
      break;
    default: break;
  }
}

void VCTreeCtrl::MsgMouseWheel(unsigned short keys, short delta) {
  TTreeCtrlData* t = tree_;
  if (!t->vScroll->IsShow()) return;
  float pos = t->vScroll->GetScrollPos();
  if (delta > 0)
    t->vScroll->SetScrollPos(pos < t->rowHeight ? 0 : pos - t->rowHeight);
  else
    t->vScroll->SetScrollPos(pos + t->rowHeight);
  VLCtrl::Redraw();
}

void VCTreeCtrl::MsgMouseDown(unsigned short keys, int x, int y) {
  int row, part;
  VCTreeNode* node = HitTest(x, y, row, part);
  if (!node || !node->node_->enabled) return;
  if (part == 0) {
    if (node->node_->expanded)
      node->Collapse();
    else
      node->Expand();
    VLCtrl::Redraw();
  } else if (part == 1) {
    node->SetChecked(node->node_->checked ? 0 : 1, 1);
  } else {
    DoSelect(row, 1);
  }
}

void VCTreeCtrl::MsgDBClick(unsigned short keys, int x, int y) {
  int row, part;
  VCTreeNode* node = HitTest(x, y, row, part);
  if (!node || !node->node_->enabled) return;
  if (part == 1) {
    node->SetChecked(node->node_->checked ? 0 : 1, 1);
    return;
  }
  if (node->node_->expanded)
    node->Collapse();
  else
    node->Expand();
  VLCtrl::Redraw();
}

void VCTreeCtrl::SetHover(int row, short part) {
  TTreeCtrlData* t = tree_;
  if (row != t->hoverRow) {
    t->hoverRow = row;
  } else if (part != t->hoverPart) {
    t->hoverPart = part;
  } else {
    return;
  }
  VLCtrl::Redraw();
}

void VCTreeCtrl::MsgMouseMove(unsigned short keys, int x, int y) {
  if (tree_->view.empty()) return;
  float w, h;
  GetPageSize(w, h);
  if (static_cast<float>(x) > w) return;
  int row, part;
  HitTest(x, y, row, part);
  SetHover(row, static_cast<short>(part));
}

void VCTreeCtrl::MsgMouseLeave() {
  VCFrameCtrl::MsgMouseLeave();
  TTreeCtrlData* t = tree_;
  if (t->view.empty()) return;
  if (t->hoverRow != -1)
    t->hoverRow = -1;
  else if (t->hoverPart != -1)
    t->hoverPart = -1;
  else
    return;
  VLCtrl::Redraw();
}

// ---- Painting -----------------------------------------------------------------------------

void VCTreeCtrl::MsgDraw(void* renderTarget) {
  VCFrameCtrl::MsgDraw(renderTarget);
  TTreeCtrlData* t = tree_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  if (!target || t->view.empty() || t->rowHeight <= 0) return;
  const gfx::TextFormat* panel = GetTxtFormat();
  t->rowFormat = panel ? std::make_unique<gfx::TextFormat>(*panel)
                       : std::make_unique<gfx::TextFormat>(L"Times", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal,
                                                           gfx::FontStretch::Normal, 11.0f);
  t->rowFormat->SetTextAlignment(gfx::TextAlignment::Leading);
  t->rowFormat->SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  t->rowFormat->SetWordWrapping(gfx::WordWrapping::NoWrap);
  const VC_CTRL_STATUS before = GetStatus();
  float px, py, pw, ph;
  GetPagePos(px, py);
  GetPageSize(pw, ph);
  const float pos = t->vScroll->GetScrollPos();
  const unsigned first = static_cast<unsigned>(pos / t->rowHeight);
  float y = py + static_cast<float>(first) * t->rowHeight - pos;
  for (unsigned r = first; r < t->view.size(); ++r) {
    char handled = 0;
    if (t->drawOwner && t->drawFn) DoMsgDrawNode(renderTarget, static_cast<int>(r), handled);
    if (!handled) DrawRow(renderTarget, static_cast<int>(r), {px, y, px + pw, y + t->rowHeight});
    y += t->rowHeight;
    if (y > py + ph) break;
  }
  SetStatus(before, 0);
}

void VCTreeCtrl::DrawRow(void* renderTarget, int row, const D2D_RECT_F& rect) {
  TTreeCtrlData* t = tree_;
  auto* target = static_cast<gfx::RenderTarget*>(renderTarget);
  VCTreeNodeState* n = t->view[static_cast<size_t>(row)]->node_;
  const VC_CTRL_STATUS base = n->enabled ? VC_STATUS_NORMAL : VC_STATUS_DISABLE;
  SetStatus(base, 0);
  const bool hovered = row == t->hoverRow;
  if (n->enabled && (n->selected || hovered)) {
    gfx::SolidBrush fill(t->selBack, n->selected ? 1.0f : 0.38f);
    target->SetAntialiasMode(gfx::AntialiasMode::Aliased);
    target->FillRectangle(rect, fill);
    target->SetAntialiasMode(gfx::AntialiasMode::PerPrimitive);
  }
  float px, py;
  GetPagePos(px, py);
  const float w = t->expanderWidth;
  const float boxLeft = px + static_cast<float>(n->level) * t->indent;
  const float boxTop = rect.top + std::floor((t->rowHeight - w) / 2);
  const D2D_RECT_F box{boxLeft, boxTop, boxLeft + w, boxTop + w};
  if (!n->children.empty() || n->parentFlag) {
    if (hovered && t->hoverPart == 0 && n->enabled) SetStatus(VC_STATUS_HOVER, 0);
    gfx::SolidBrush fore(VCFrameCtrl::GetForeColor());
    vorn::DrawGlyph(n->expanded ? 1 : 3, &box, target, &fore, GetFrameWeight() + (n->expanded ? 0.38f : 0.0f));
    SetStatus(base, 0);
  }
  float textLeft = box.right;
  if (t->autoCheck) {
    if (hovered && t->hoverPart == 1 && n->enabled) SetStatus(VC_STATUS_HOVER, 0);
    const float side = w / 2, cy = (box.top + box.bottom) / 2;
    D2D_RECT_F check{box.right, cy - side / 2, box.right + side, cy + side / 2};
    D3DCOLORVALUE mark = VCFrameCtrl::GetForeColor();
    mark.a *= 0.7f;
    gfx::SolidBrush back(VCFrameCtrl::GetBackColor()), line(mark);
    vorn::PaintCheckBox(n->checked, check, target, &back, &line, GetFrameWeight());
    SetStatus(base, 0);
    textLeft = box.right + 0.75f * w;
  }
  float pw, ph;
  GetPageSize(pw, ph);
  D2D_RECT_F textRect{textLeft, rect.top, px + pw, rect.bottom};
  if (!n->name.empty() && textRect.right > textRect.left) {
    gfx::SolidBrush text(n->selected ? t->selText : VCFrameCtrl::GetTextColor());
    std::wstring_view name(n->name);
    target->DrawText(name.substr(0, 1023), *t->rowFormat, textRect, text, gfx::kDrawTextClip);
  }
}
