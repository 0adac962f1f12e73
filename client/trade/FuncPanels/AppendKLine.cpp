/*
 * Runs a modal contract chooser that tells its caller what the user does through one callback and
 * an event number: 0 for another tree node, 8 for a click on a row, 6 for a double click, 1 for OK
 * or Enter. Tree entries are gathered first and appear once RebuildTree is called; list rows go
 * straight to the row list. On events 6 and 1 the callback may keep the dialog open by clearing
 * allowClose. DoModal blocks until the run ends and then queues the object for freeing, so results
 * must be read during the callback or directly after it returns.
 */
#include "AppendKLine.h"

namespace funcpanels {

namespace {
constexpr int kWidth = 520, kHeight = 440;
}

// A non-zero mode gives the show box and the second box; mode 0 with altTitle 0 gives the two
// options; mode 0 with another altTitle gives neither. Controls not made stay null, and the
// getters then answer false.
AppendKLineDlg::AppendKLineDlg(VLForm* owner, std::uint8_t mode, bool presetContract, bool secondBoxTicked,
                               std::uint8_t altTitle)
    : DialogForm(owner, kWidth, kHeight), mode_(mode != 0) {
  DialogForm::SetTitle(Text(1050, L"Choose contract"));
  Box* body = Body();
  tree_ = Place<VCTreeCtrl>(body, 12, 12, 200, 330, char(0));
  StyleTree(tree_);
  tree_->SetRowHeight(22);
  tree_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&AppendKLineDlg::OnTreeClick));
  HookKeys(tree_);
  // The list is 520 - 2 - 234 = 284 wide and ends at 506, the same right edge as the Cancel button
  // (422 + 84).
  RowView* view = Place<RowView>(body, 222, 12, kWidth - 2 - 234, 330);
  view->onClick = [this] { Raise(8); };
  view->onDouble = [this] { Confirm(6); };
  view->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  rows_.SetView(view);

  const float y = 354;
  if (mode_) {
    show_ = Place<VCCheckBox>(body, 12, y, 140, 28);
    StyleCheck(show_);
    show_->SetText(Text(343, L"Show").c_str());
    show_->SetChecked(presetContract ? 1 : 0);
    show_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&AppendKLineDlg::OnShowBox));
    second_ = Place<VCCheckBox>(body, 160, y, 140, 28);
    StyleCheck(second_);
    second_->SetText(Text(218, L"Overlay").c_str());
    second_->SetChecked(secondBoxTicked ? 1 : 0);
    // The second box can be used only while the show box is ticked; OnShowBox keeps this up after
    // each click.
    second_->SetEnabled(presetContract ? 1 : 0);
  } else if (altTitle == 0) {
    const std::wstring texts[2] = {Text(218, L"Overlay"), Text(219, L"New window")};
    for (int i = 0; i < 2; ++i) {
      options_[i] = Place<VCCheckBox>(body, 12 + float(i) * 148, y, 140, 28);
      StyleCheck(options_[i]);
      options_[i]->SetText(texts[i].c_str());
      options_[i]->SetChecked(i == 0 ? 1 : 0);
      options_[i]->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&AppendKLineDlg::OnOption));
    }
  }
  ok_ = PlaceButton(body, kWidth - 2 - 12 - 2 * 84 - 10, y, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&AppendKLineDlg::OnOk));
  HookKeys(ok_);
  PlaceButton(body, kWidth - 2 - 12 - 84, y, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&AppendKLineDlg::OnCancel));
}

// allowClose starts as true, so without a callback, or with one that leaves it alone, Confirm
// closes the dialog.
bool AppendKLineDlg::Raise(std::uint8_t event) {
  bool allowClose = true;
  if (callback_ != nullptr) callback_(owner_, this, event, &allowClose);
  return allowClose;
}

void AppendKLineDlg::Confirm(std::uint8_t event) {
  // Running() is asked after the callback, which may itself have ended the run.
  if (Raise(event) && Running()) EndModal(1);
}

void AppendKLineDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void AppendKLineDlg::AddTreeItem(const wchar_t* label, const char* key, int level) {
  if (!nodes_.Add(label, key, level)) LogError("IAppendKLine::AddTreeItem: level %d has no parent", level);
}

void AppendKLineDlg::RebuildTree() {
  nodes_.Build(tree_);
  // Node indexes may mean other entries after a rebuild, so the next click must raise event 0 even
  // on the same index.
  lastNode_ = -1;
}

void AppendKLineDlg::ClearList() { rows_.Clear(); }

bool AppendKLineDlg::GetTreeSelection(char* key, int size, int* level) {
  return nodes_.SelectedKey(tree_, key, size, level);
}

bool AppendKLineDlg::GetTreeSelectionParent(char* key, int size) { return nodes_.ParentKey(tree_, key, size); }

void AppendKLineDlg::AddListItem(const wchar_t* label, std::uint64_t value, const char* key) {
  rows_.Add(MakeItem(label, value, key, false));
}

bool AppendKLineDlg::GetListSelection(korvane::SelContractItem* out) {
  return out != nullptr && rows_.CopySelected(out, 1) == 1;
}

void AppendKLineDlg::SetEventCallback(void* owner, korvane::AppendKLineCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

bool AppendKLineDlg::GetOptionFlag() {
  // Read inverted, so that true means "not overlaid" in both layouts: Overlay unticked here, New
  // window ticked below.
  if (mode_) return second_ != nullptr && second_->GetChecked() == 0;
  return options_[1] != nullptr && options_[1]->GetChecked() != 0;
}

bool AppendKLineDlg::IsShowChecked() { return show_ != nullptr && show_->GetChecked() != 0; }

void AppendKLineDlg::DoModal() {
  if (!OnUiThread("IAppendKLine::DoModal") || Running()) return;
  PlaceCentred(nullptr);
  tree_->SetFocus();
  RunModal();
  FreeLater();  // the caller may still read it until the loop turns
}

bool AppendKLineDlg::OnKey(unsigned vkey) {
  if (vkey == VK_ESCAPE) {
    EndModal(0);  // Cancel and Escape close without an event
    return true;
  }
  if (vkey == VK_RETURN) {
    Confirm(1);
    return true;
  }
  return false;
}

void AppendKLineDlg::OnTreeClick(void*, unsigned short, int, int) {
  const int node = nodes_.Selected(tree_);
  // A further click on the selected node raises no event, which spares the caller from filling the
  // list again.
  if (node == lastNode_) return;
  lastNode_ = node;
  Raise(0);
}

void AppendKLineDlg::OnOk(void*, unsigned short, int, int) { Confirm(1); }
void AppendKLineDlg::OnCancel(void*, unsigned short, int, int) { EndModal(0); }

void AppendKLineDlg::OnShowBox(void*, unsigned short, int, int) {
  if (second_ != nullptr) second_->SetEnabled(show_->GetChecked());
}

void AppendKLineDlg::OnOption(void* sender, unsigned short, int, int) {
  // Works as a radio pair: clicking the ticked option ticks it again, so one of the two is always
  // chosen.
  for (VCCheckBox* o : options_) o->SetChecked(o == sender ? 1 : 0);
}

}  // namespace funcpanels
