/*
 * Builds the contract selection dialog and turns its control events into numbered events for a
 * caller-supplied callback. The caller fills the tree, the contract list and the chosen list
 * through the interface; tree nodes reach the control only when EndTree builds them. A click,
 * double click or button press goes to Raise, and the callback answers by reading the selections
 * and changing the lists. ShowModal runs the loop until EndModal, then schedules the dialog's
 * release.
 */
#include "SelContract.h"

#include <algorithm>

#include "Settings.h"

namespace funcpanels {

namespace {
constexpr int kSelWidth = 760, kSelHeight = 486;
constexpr const char* kShowCodesKey = "ShowCodes";
constexpr unsigned kMsgFindChanged = 0x5F20;
}  // namespace

SelContractDlg::SelContractDlg(VLForm* owner) : DialogForm(owner, kSelWidth, kSelHeight) {
  DialogForm::SetTitle(Text(1030, L"Select contracts"));
  Box* body = Body();
  auto* tabBox = Place<Box>(body, 12, 10, 400, 28);
  tabBox->SetBgColor(Colours().window);
  const std::wstring tabTexts[2] = {Text(1031, L"Contracts"), Text(1032, L"Spreads")};
  for (int i = 0; i < 2; ++i) {
    tabs_[i] = PlaceButton(tabBox, float(i) * 96, 0, 92, 28, tabTexts[i], false,
                           static_cast<VCOnMouse>(&SelContractDlg::OnTab));
    tabs_[i]->SetSwitchBtn(1);
  }
  // Matches the initial tab_ of 0; set directly on the button, so no event 13 is raised while the
  // dialog is being built.
  tabs_[0]->SetSwitchOn(1);

  find_ = Place<VCEdit>(body, 12, 46, 200, 26);
  StyleField(find_);
  find_->SetTipText(Text(1033, L"Find code or name").c_str());
  find_->SetMaxLength(40);
  // The handler gets the character before the edit applies it, so it only posts a message.
  find_->SetOnKeyChar(static_cast<VCCallback*>(this), static_cast<VCOnKeyChar>(&SelContractDlg::OnFindKey));
  HookKeys(find_);
  tree_ = Place<VCTreeCtrl>(body, 12, 78, 200, 318, char(0));
  StyleTree(tree_);
  tree_->SetRowHeight(22);
  tree_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&SelContractDlg::OnTreeClick));
  HookKeys(tree_);
  list_.SetView(MakeList(false));
  chosen_.SetView(MakeList(true));

  // The event is both the number given to the callback and the key by which Button() finds the
  // control.
  struct ButtonDef {
    int event;
    float x, y, w;
    int text;
    const wchar_t* fallback;
  };
  const ButtonDef defs[] = {
      {2, 462, 170, 56, 1034, L"Add"},       {3, 462, 210, 56, 1035, L"Remove"},
      {4, 528, 368, 70, 1036, L"Up"},        {5, 602, 368, 70, 1037, L"Down"},
      {11, 676, 368, 70, 1038, L"Clear"},
  };
  for (const ButtonDef& d : defs) {
    buttons_.emplace_back(PlaceButton(body, d.x, d.y, d.w, 28, Text(d.text, d.fallback), false,
                                      static_cast<VCOnMouse>(&SelContractDlg::OnButton)),
                          d.event);
  }
  showCodes_ = Place<VCCheckBox>(body, 12, 412, 140, 28);
  StyleCheck(showCodes_);
  showCodes_->SetText(Text(1039, L"Show codes only").c_str());
  showCodes_->SetChecked(ReadSetting(kShowCodesKey, 0) != 0 ? 1 : 0);
  showCodes_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&SelContractDlg::OnShowCodes));
  status_ = PlaceLabel(body, 160, 412, 380, 28, L"", true);
  // Right-aligned pair: OK starts at 760 - 2 - 12 - 168 - 10 = 568 and ends at 652; after a gap of
  // 10, Cancel starts at 662 and ends at 746.
  buttons_.emplace_back(PlaceButton(body, kSelWidth - 2 - 12 - 2 * 84 - 10, 412, 84, 28, Text(1000, L"OK"), true,
                                    static_cast<VCOnMouse>(&SelContractDlg::OnButton)),
                        1);
  // A negative event marks the button that closes without calling the callback.
  buttons_.emplace_back(PlaceButton(body, kSelWidth - 2 - 12 - 84, 412, 84, 28, Text(1001, L"Cancel"), false,
                                    static_cast<VCOnMouse>(&SelContractDlg::OnButton)),
                        -1);
}

// The chosen list ends at 46 + 314 = 360 to leave room for the button row at 368; the contract
// list runs down to 396, level with the tree's bottom.
RowView* SelContractDlg::MakeList(bool chosen) {
  auto* view = Place<RowView>(Body(), chosen ? 528 : 222, 46, chosen ? 218 : 230, chosen ? 314 : 350);
  view->SetMulti(true);
  // A click in either list raises the same event 8, so the callback must read both selections to
  // tell them apart; double clicks are separate, 6 for the contract list and 7 for the chosen one.
  view->onClick = [this] { Raise(8); };
  view->onDouble = [this, chosen] { Raise(chosen ? 7 : 6); };
  view->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  return view;
}

VCButton* SelContractDlg::Button(int event) {
  for (auto& [b, e] : buttons_)
    if (e == event) return b;
  return nullptr;
}

// The field takes at most 40 characters, so 64 leaves room for the terminator.
std::wstring SelContractDlg::FindText() const {
  wchar_t buf[64] = {};
  find_->GetText(buf, 64);
  return buf;
}

// Without a callback events are dropped, so the dialog also works before SetEventCallback. The
// callback runs synchronously and may call back into this object.
void SelContractDlg::Raise(int event) {
  if (callback_ != nullptr) callback_(data_, this, event);
}

// The qualified call is needed: an unqualified one would pick this override and recurse.
void SelContractDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

// Only records the node; the control shows it after EndTree. A node whose level has no parent is
// logged and left out, and the rest of the fill goes on.
void SelContractDlg::AddTreeNode(const wchar_t* text, const char* key, int level) {
  if (!nodes_.Add(text, key, level)) LogError("ISelContract::AddTreeNode: level %d has no parent: skipped", level);
}

void SelContractDlg::EndTree() {
  nodes_.Build(tree_);
  // Node numbers of the former tree mean nothing now; -1 lets a click on the same number raise its
  // event again.
  lastTreeNode_ = -1;
}

void SelContractDlg::ClearList() { list_.Clear(); }
void SelContractDlg::ClearChosen() { chosen_.Clear(); }

bool SelContractDlg::GetSelectedNode(char* key, int size, int* level) {
  return nodes_.SelectedKey(tree_, key, size, level);
}

bool SelContractDlg::GetParentKey(char* key, int size) { return nodes_.ParentKey(tree_, key, size); }

void SelContractDlg::AddListItem(const wchar_t* text, std::uint64_t value, const char* code) {
  // Items of the contract list are marked as no spread; only the chosen list carries the caller's
  // flag.
  list_.Add(MakeItem(text, value, code, false));
}

void SelContractDlg::AddChosenItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) {
  chosen_.Add(MakeItem(text, value, code, isSpread));
}

int SelContractDlg::GetSelectedListItems(korvane::SelContractItem* out, int max) {
  return list_.CopySelected(out, max);
}
int SelContractDlg::GetSelectedChosenItems(korvane::SelContractItem* out, int max) {
  return chosen_.CopySelected(out, max);
}
void SelContractDlg::RemoveSelectedChosen() { chosen_.Remove(chosen_.Selected()); }
int SelContractDlg::GetListItems(korvane::SelContractItem* out, int max) { return list_.Copy(out, max); }
int SelContractDlg::GetChosenItems(korvane::SelContractItem* out, int max) { return chosen_.Copy(out, max); }

void SelContractDlg::SetStatusText(const wchar_t* text) {
  status_->SetText(Cut(text, 127).c_str());
  status_->Redraw();
}

void SelContractDlg::SelectListItem(int index) {
  // An index outside the list leaves the present selection as it is: with 5 items, 5 and -1 are
  // both ignored.
  if (index >= 0 && size_t(index) < list_.Size()) list_.View()->Select({index});
}

int SelContractDlg::GetCurrentListIndex() {
  const int current = list_.View()->Current();
  // The view keeps its own current row, so it is checked against the item count before the caller
  // may use it as an index; -1 means no current item.
  return current >= 0 && size_t(current) < list_.Size() ? current : -1;
}

void SelContractDlg::SetEventCallback(void* data, korvane::SelContractCallback callback) {
  callback_ = callback;
  // A null callback drops the data pointer too, so no stale owner is kept.
  data_ = callback != nullptr ? data : nullptr;
}

void SelContractDlg::ShowModal() {
  // A refused call, off the UI thread or during a run, returns before FreeLater and so does not
  // release the dialog.
  if (!OnUiThread("ISelContract::ShowModal") || Running()) return;
  PlaceCentred(nullptr);
  tree_->SetFocus();
  RunModal();
  FreeLater();  // the caller may still read it until the loop turns
}

void SelContractDlg::SelectChosenItems(const int* indexes, int count) {
  if (indexes == nullptr || count <= 0) return;
  chosen_.View()->Select(std::vector<int>(indexes, indexes + count));
}

int SelContractDlg::Reserved20() {
  static bool logged = false;
  if (!logged) LogInfo("ISelContract operation 20 has no content: 0 returned");
  logged = true;
  return 0;
}

bool SelContractDlg::GetShowCodes() { return showCodes_->GetChecked() != 0; }

// Raises no event, so a caller can set the tab without being called back; OnTab adds the event for
// user clicks.
void SelContractDlg::SetTab(int tab) {
  tab_ = tab;
  tabs_[0]->SetSwitchOn(tab == 0 ? 1 : 0);
  tabs_[1]->SetSwitchOn(tab == 1 ? 1 : 0);
}

int SelContractDlg::GetTab() { return tab_; }

bool SelContractDlg::OnKey(unsigned vkey) {
  if (vkey == VK_ESCAPE) {
    // Same result as Cancel: 0, with no event raised.
    EndModal(0);
    return true;
  }
  return false;
}

void SelContractDlg::OnTreeClick(void*, unsigned short, int, int) {
  const int node = nodes_.Selected(tree_);
  // A click on the node already reported raises nothing, which spares the callback from refilling
  // the list for the same node.
  if (node == lastTreeNode_) return;
  lastTreeNode_ = node;
  Raise(0);
}

void SelContractDlg::OnButton(void* sender, unsigned short, int, int) {
  for (auto& [b, e] : buttons_) {
    if (b != sender) continue;
    if (e < 0) {
      EndModal(0);
    } else if (e == 1) {
      // The callback runs before the loop ends, so it can still read the chosen items; only then
      // does the run end with result 1.
      Raise(1);
      EndModal(1);
    } else {
      Raise(e);
    }
    return;
  }
}

void SelContractDlg::OnTab(void* sender, unsigned short, int, int) {
  const int tab = sender == tabs_[1] ? 1 : 0;
  // The tab is switched first, so GetTab already gives the new one inside the callback.
  SetTab(tab);
  Raise(13);
}

void SelContractDlg::OnShowCodes(void*, unsigned short, int, int) {
  // Stored before event 12, so both the setting and GetShowCodes hold the new state when the
  // callback refills the tree.
  WriteSetting(kShowCodesKey, GetShowCodes() ? 1 : 0);
  // The old nodes must go first, or the callback's AddTreeNode calls would append to them.
  nodes_.Clear();
  nodes_.Build(tree_);
  lastTreeNode_ = -1;
  Raise(12);
  nodes_.Build(tree_);  // the callback refilled the nodes
}

void SelContractDlg::OnFindKey(void*, wchar_t&) {
  // The text changes after this handler: the event follows on the next turn.
  PostUserMsg(kMsgFindChanged, 0, 0);
}

void SelContractDlg::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (id == kMsgFindChanged) {
    Raise(0);
    return;
  }
  // Must stay the last statement: no member may be touched after it.
  DialogForm::OnUserMsg(id, p1, p2);  // may free the dialog
}

}  // namespace funcpanels
