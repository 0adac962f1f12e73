/*
 * Provides a small modal dialog with one field and two buttons, and three uses of it: adding a
 * partition, renaming a strategy and choosing an account. The base class runs the sequence:
 * InitCtrls gets the field from MakeField, places and shows the controls, then calls AfterShow; a
 * button press leads to Apply. Apply returning true ends the dialog with 0, while false keeps it
 * open for another try. Cancelling ends it with 1 and skips Apply.
 */
#include "SmallDlg.h"

#include <cstring>
#include <cwchar>

#include "Globals.h"
#include "QuantPalette.h"
#include "StrategyManager.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/QuantLinkApi.h"

namespace quantdesk {

namespace {

QEditCtrl* NewNameEdit() {
  auto* edit = new QEditCtrl();
  SetQEditColours(edit, true);
  edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetImmEnable(1);
  return edit;
}

}  // namespace

SmallDlg::SmallDlg(VLForm* owner, StrategyManager* manager, int titleText) : BaseDlg(owner), manager_(manager) {
  width = 210;
  height = 145;
  if (TitleBar()) {
    TitleBar()->icon = 0xE604;
    TitleBar()->SetTitle(QuantText(titleText).c_str());
  }
}

void SmallDlg::InitCtrls() {
  // The controls are made on the first call and reused on a later one. MakeField is called here
  // because a virtual call in the base constructor would not reach the derived class.
  if (!field_) {
    auto handler = [this](DlgButton* b, DlgButton::Action a) { OnButton(b, a); };
    field_ = MakeField();
    cancel_ = new DlgButton(QuantText(63).c_str(), handler);
    ok_ = new DlgButton(QuantText(62).c_str(), handler);
    AddInline(field_);
    AddInline(cancel_);
    AddInline(ok_);
  }
  const float W = float(width), H = float(height);
  field_->SetPos(20, 50);
  // The list is tested for first, so that its own SetSize is the one called.
  if (auto* list = dynamic_cast<ComboBoxCtrl*>(field_))
    list->SetSize(W - 40, 25);  // its arrow too
  else if (auto* c = dynamic_cast<VCBaseCtrl*>(field_))
    c->SetSize(W - 40, 25);
  else
    field_->SetSize(W - 40, 25);
  field_->Show();
  cancel_->Place(W - 90, H - 50);
  ok_->Place(20, H - 50);
  cancel_->Show();
  ok_->Show();
  Show();
  ok_->SetFocus();
  AfterShow();
}

void SmallDlg::OnButton(DlgButton* button, DlgButton::Action action) {
  // Escape cancels whichever button has the focus, even OK.
  if (action == DlgButton::kEscape || button == cancel_) {
    EndDialog(1);
  } else if (Apply()) {
    EndDialog(0);
  }
}

// ---- AddPartitionDlg ----

AddPartitionDlg::AddPartitionDlg(VLForm* owner, StrategyManager* manager) : SmallDlg(owner, manager, 29) {}

VLCtrl* AddPartitionDlg::MakeField() {
  edit_ = NewNameEdit();
  return edit_;
}

bool AddPartitionDlg::Apply() {
  const std::wstring name = EditText(edit_, 10);
  if (name.empty()) {
    ShowDialogMessage(this, 160);
    return false;
  }
  manager_->AddPartition(name);
  return true;
}

// ---- ModifyNameDlg ----

ModifyNameDlg::ModifyNameDlg(VLForm* owner, StrategyManager* manager, std::wstring partition, std::wstring name)
    : SmallDlg(owner, manager, 143), partition_(std::move(partition)), name_(std::move(name)) {}

VLCtrl* ModifyNameDlg::MakeField() {
  edit_ = NewNameEdit();
  edit_->SetText(name_.c_str());
  return edit_;
}

bool ModifyNameDlg::Apply() {
  const std::wstring typed = EditText(edit_, kNameChars);
  if (typed.empty()) {
    ShowDialogMessage(this, 163);
    return false;
  }
  // The new name is allocated while the old name's suffix is still held; the rename then finds the
  // strategy by its old name.
  const std::wstring fresh = AllocStrategyName(*manager_, typed);
  manager_->ReleaseNameSuffix(name_);
  manager_->RenameStrategy(partition_, name_, fresh);
  return true;
}

// ---- AssociatedAccDlg ----

AssociatedAccDlg::AssociatedAccDlg(VLForm* owner, StrategyManager* manager) : SmallDlg(owner, manager, 164) {}

// Apply uses the partition in modes 0 and 1 and the strategy in mode 0, so set them before the
// dialog is confirmed.
void AssociatedAccDlg::SetNames(std::wstring partition, std::wstring strategy, std::wstring account) {
  partition_ = std::move(partition);
  strategy_ = std::move(strategy);
  account_ = std::move(account);
}

VLCtrl* AssociatedAccDlg::MakeField() {
  list_ = new ComboBoxCtrl(0, this);
  list_->backColour = QuantColour(kRoleLightFill);
  list_->frameColour = QuantColour(kRoleListFrame);
  return list_;
}

void AssociatedAccDlg::AfterShow() {
  list_->ClearItems();
  int i = 0;
  // Each item carries a pointer to the user record itself, which Apply reads back, so the records
  // must outlive the list's use.
  for (const korvane::TUserRecord* user : LoggedInUsers(Globals().clientLink))
    list_->SetItem(i++, UserNumberText(user).c_str(), const_cast<korvane::TUserRecord*>(user));
  list_->selected = i > 0 ? 0 : -1;
  list_->Redraw();
}

bool AssociatedAccDlg::Apply() {
  const auto& items = list_->Items();
  if (items.empty()) {
    ShowDialogMessage(this, 169);
    return false;
  }
  const int i = list_->selected;
  // With no item selected the dialog closes as confirmed but changes nothing.
  if (i < 0 || std::size_t(i) >= items.size()) return true;
  const auto* user = static_cast<const korvane::TUserRecord*>(items[std::size_t(i)].data);
  const char* account = reinterpret_cast<const char*>(user);  // user number, then the sign
  if (mode == 0) {
    manager_->SetStrategyAccounts(partition_, strategy_, account);
  } else if (mode == 1) {
    manager_->SetPartitionAccounts(partition_, account);
  } else {
    // Any other mode gives the account to every strategy in every partition, replacing the first
    // account slot of each.
    korvane::IQuantApi* quant = manager_->Quant();
    for (const auto& [partition, entries] : manager_->Lists())
      for (const auto& e : entries) {
        // Cleared first and filled to one byte less than the field, so a terminating zero always
        // remains.
        std::memset(e->config.UserNo[0], 0, sizeof e->config.UserNo[0]);
        std::memset(e->config.Sign[0], 0, sizeof e->config.Sign[0]);
        std::memcpy(e->config.UserNo[0], user->User, sizeof e->config.UserNo[0] - 1);
        std::memcpy(e->config.Sign[0], user->Sign, sizeof e->config.Sign[0] - 1);
        // A stopped strategy just keeps the new account in its configuration; one in another state
        // is also switched through the quant interface, if there is one.
        if (e->state != kStateStopped && quant) quant->SwitchAccount(e->id, e->config.UserNo[0], e->config.Sign[0]);
      }
  }
  return true;
}

}  // namespace quantdesk
