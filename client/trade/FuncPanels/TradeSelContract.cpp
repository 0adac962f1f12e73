#include "TradeSelContract.h"

#include "platform/window/Window.h"

namespace funcpanels {

namespace {
constexpr unsigned kMsgCheckFocus = 0x5F30;
constexpr unsigned kTradeSelMsgFree = 0x5F31;
constexpr unsigned kMsgTreePressed = 0x5F32;
constexpr int kTreeWidth = 220, kListWidth = 134, kTradeSelHeight = 327;
}  // namespace

TradeSelContractDlg::TradeSelContractDlg(VLForm* owner, int kind)
    : VLForm(owner), kind_(kind), tree_(new VCTreeCtrl(0)) {
  const Palette& p = Colours();
  const int width = kind == 0 ? 356 : 222;
  root_.SetBgColor(p.frame);
  root_.SetPos(0, 0);
  root_.SetSize(float(width), kTradeSelHeight);
  AddInline(&root_);
  SetTabStopKey(0, 0);  // Tab on a node is the chooser's own key (event 9)
  tree_->SetPos(1, 1);
  tree_->SetSize(kTreeWidth, kTradeSelHeight - 2);
  StyleTree(tree_);
  tree_->SetRowHeight(22);
  tree_->SetOnMouseDown(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TradeSelContractDlg::OnTreeDown));
  tree_->SetOnDBClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&TradeSelContractDlg::OnTreeDouble));
  tree_->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&TradeSelContractDlg::OnTreeKey));
  tree_->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&TradeSelContractDlg::OnFocusLost));
  root_.AddChild(tree_);
  if (kind == 0) {
    view_ = new RowView();
    view_->SetPos(1 + kTreeWidth, 1);
    view_->SetSize(kListWidth, kTradeSelHeight - 2);
    view_->onRelease = [this](bool onRow) {
      // A release on a chosen row: event 8, then 10 and the close.
      if (!onRow || closing_ || rows_.Selected().empty()) return;
      Raise(8);
      CloseWith10();
    };
    view_->onFocusLost = [this] { PostUserMsg(kMsgCheckFocus, 0, 0); };
    root_.AddChild(view_);
    rows_.SetView(view_);
  }
  VLForm::SetSize(unsigned(width), kTradeSelHeight);
}

TradeSelContractDlg::~TradeSelContractDlg() {
  ClearCtrls(this);
  ClearChilds(&root_);
  delete view_;
  delete tree_;
}

bool TradeSelContractDlg::Raise(int event) {
  bool hide = false;
  if (callback_ != nullptr) callback_(owner_, this, event, &hide);
  return hide;
}

void TradeSelContractDlg::CloseWith10() {
  if (closing_) return;
  closing_ = true;
  Hide();
  Raise(10);
  PostUserMsg(kTradeSelMsgFree, 0, 0);  // freed once the loop turns
}

void TradeSelContractDlg::AddNode(const wchar_t* text, const char* data, int level, bool flag) {
  if (!nodes_.Add(text, data, level, flag)) LogError("ITradeSelContract::AddNode: level %d has no parent", level);
}

void TradeSelContractDlg::EndTree() { nodes_.Build(tree_); }

void TradeSelContractDlg::ClearList() {
  if (view_ != nullptr) rows_.Clear();
}

bool TradeSelContractDlg::GetSelectedNode(char* data, int size, int* level) {
  return nodes_.SelectedKey(tree_, data, size, level);
}

bool TradeSelContractDlg::GetSelectedParent(char* data, int size) { return nodes_.ParentKey(tree_, data, size); }

void TradeSelContractDlg::AddListRow(const wchar_t* text, std::uint64_t data, const char* flag) {
  if (view_ != nullptr) rows_.Add(MakeItem(text, data, flag, false));
}

bool TradeSelContractDlg::GetSelectedRow(korvane::SelContractItem* out) {
  if (view_ == nullptr || out == nullptr) return false;
  return rows_.CopySelected(out, 1) == 1;
}

void TradeSelContractDlg::SetCallback(void* owner, korvane::TradeSelCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

void TradeSelContractDlg::ShowAt(int x, int y) {
  if (!OnUiThread("ITradeSelContract::ShowAt") || closing_) return;
  SetPos(x, y);
  VLForm::SetSize(kind_ == 0 ? 356 : 222, kTradeSelHeight);
  Show();
  GetHwnd()->SetTopmost(true);
  shown_ = true;
  tree_->SetFocus();
}

// The tree selects the row after this handler: event 0 follows once the
// press is handled.
void TradeSelContractDlg::OnTreeDown(void*, unsigned short keys, int, int) {
  if ((keys & MK_LBUTTON) && !closing_) PostUserMsg(kMsgTreePressed, 0, 0);
}

void TradeSelContractDlg::TreePressed() {
  if (closing_ || nodes_.Selected(tree_) < 0) return;
  if (Raise(0)) Hide();
  if (view_ != nullptr) view_->Redraw();
}

void TradeSelContractDlg::OnTreeDouble(void*, unsigned short, int, int) {
  if (closing_ || nodes_.Selected(tree_) < 0) return;
  if (Raise(9)) Hide();
}

void TradeSelContractDlg::OnTreeKey(void*, unsigned char& vkey, unsigned int&) {
  if (closing_) return;
  if (vkey == VK_TAB && nodes_.Selected(tree_) >= 0) {
    vkey = 0;
    if (Raise(9)) Hide();
  } else if (vkey == VK_ESCAPE) {
    vkey = 0;
    CloseWith10();
  }
}

void TradeSelContractDlg::OnFocusLost(void*) { PostUserMsg(kMsgCheckFocus, 0, 0); }

// Focus moving between our own tree and list is no loss: checked once the
// move is over.
void TradeSelContractDlg::CheckFocus() {
  if (closing_ || !shown_) return;
  if (IsActiveWindow() && IsShow()) return;
  CloseWith10();
}

void TradeSelContractDlg::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kMsgCheckFocus) CheckFocus();
  else if (id == kMsgTreePressed) TreePressed();
  else if (id == kTradeSelMsgFree)
    delete this;
}

char TradeSelContractDlg::OnCloseQuery() {
  CloseWith10();
  return 0;
}

}  // namespace funcpanels
