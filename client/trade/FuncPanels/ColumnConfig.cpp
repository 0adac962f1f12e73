#include <algorithm>

#include "GridDialogs.h"

namespace funcpanels {

namespace {
constexpr int kColumnsWidth = 440, kColumnsHeight = 420;

std::wstring ColumnName(const korvane::PlateColumn& c) {
  std::wstring name;
  for (size_t i = 0; i < 21 && c.Name[i] != 0; ++i) name.push_back(wchar_t(c.Name[i]));
  return name;
}
}  // namespace

ColumnConfigDlg::ColumnConfigDlg(VLForm* owner) : DialogForm(owner, kColumnsWidth, kColumnsHeight) {
  DialogForm::SetTitle(Text(1060, L"Columns"));
  Box* body = Body();
  view_ = Place<RowView>(body, 12, 12, 220, 330);
  view_->onClick = [this] { Selected(); };
  view_->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  const float x = 248, w = kColumnsWidth - 2 - 248 - 12;
  shown_ = Place<VCCheckBox>(body, x, 12, w, 28);
  StyleCheck(shown_);
  shown_->SetText(Text(1061, L"Show column").c_str());
  shown_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&ColumnConfigDlg::OnShown));
  PlaceLabel(body, x, 48, w, 24, Text(1062, L"Alignment"), true);
  auto* alignBox = Place<Box>(body, x, 74, w, 28);
  alignBox->SetBgColor(Colours().window);
  const std::wstring alignText[3] = {Text(1063, L"Left"), Text(1064, L"Centre"), Text(1065, L"Right")};
  const float bw = (w - 8) / 3;
  for (int flag = 0; flag < 3; ++flag) {
    align_[flag] = PlaceButton(alignBox, float(flag) * (bw + 4), 0, bw, 28, alignText[flag], false,
                               static_cast<VCOnMouse>(&ColumnConfigDlg::OnAlign));
    align_[flag]->SetSwitchBtn(1);
  }
  PlaceButton(body, x, 122, w, 28, Text(1066, L"Move up"), false, static_cast<VCOnMouse>(&ColumnConfigDlg::OnUp));
  PlaceButton(body, x, 158, w, 28, Text(1067, L"Move down"), false,
              static_cast<VCOnMouse>(&ColumnConfigDlg::OnDown));
  allPlates_ = Place<VCCheckBox>(body, 12, 352, 220, 28);
  StyleCheck(allPlates_);
  allPlates_->SetText(Text(1068, L"Apply to all plates").c_str());
  ok_ = PlaceButton(body, kColumnsWidth - 2 - 12 - 2 * 84 - 10, 352, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&ColumnConfigDlg::OnOk));
  PlaceButton(body, kColumnsWidth - 2 - 12 - 84, 352, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&ColumnConfigDlg::OnCancel));
  Selected();
}

void ColumnConfigDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void ColumnConfigDlg::SetColumns(const korvane::PlateColumn* columns, int count) {
  columns_.clear();
  if (columns != nullptr && count > 0) columns_.assign(columns, columns + std::min(count, 256));
  Refresh();
  view_->Select(columns_.empty() ? std::vector<int>{} : std::vector<int>{0});
  Selected();
}

int ColumnConfigDlg::GetColumnCount() { return int(columns_.size()); }

void ColumnConfigDlg::SetReceiver(void* owner, korvane::ColumnConfigCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;
}

bool ColumnConfigDlg::GetColumn(int index, korvane::PlateColumn* out) {
  if (out == nullptr || index < 0 || size_t(index) >= columns_.size()) return false;
  *out = columns_[size_t(index)];
  return true;
}

int ColumnConfigDlg::Reserved5() {
  static bool logged = false;
  if (!logged) LogInfo("IColumnConfig operation 5 has no content: 0 returned");
  logged = true;
  return 0;
}

bool ColumnConfigDlg::AppliesToAllPlates() { return allPlates_->GetChecked() != 0; }

void ColumnConfigDlg::Show() {
  if (!OnUiThread("IColumnConfig::Show") || Running()) return;
  PlaceCentred(nullptr);
  view_->SetFocus();
  RunModal();
  FreeLater();  // the caller may still read it until the loop turns
}

void ColumnConfigDlg::Refresh() {
  const std::vector<int> selected = view_->Selected();
  view_->Clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    view_->Add(ColumnName(columns_[i]));
    view_->SetDim(i, columns_[i].Visible == 0);
  }
  view_->Select(selected);
}

void ColumnConfigDlg::Selected() {
  const std::vector<int> rows = view_->Selected();
  const bool any = !rows.empty();
  const korvane::PlateColumn* c = any ? &columns_[size_t(rows.front())] : nullptr;
  shown_->SetChecked(c != nullptr && c->Visible != 0 ? 1 : 0);
  shown_->SetEnabled(any ? 1 : 0);
  const int flag = c != nullptr && c->Flag <= 2 ? c->Flag : 0;
  for (int f = 0; f < 3; ++f) {
    align_[f]->SetSwitchOn(any && f == flag ? 1 : 0);
    align_[f]->SetEnabled(any ? 1 : 0);
  }
  Redraw();
}

void ColumnConfigDlg::OnShown(void*, unsigned short, int, int) {
  const std::vector<int> rows = view_->Selected();
  if (rows.empty()) return;
  columns_[size_t(rows.front())].Visible = shown_->GetChecked() ? 1 : 0;
  view_->SetDim(size_t(rows.front()), columns_[size_t(rows.front())].Visible == 0);
}

void ColumnConfigDlg::OnAlign(void* sender, unsigned short, int, int) {
  const std::vector<int> rows = view_->Selected();
  if (rows.empty()) return;
  for (int f = 0; f < 3; ++f) {
    if (align_[f] == sender) columns_[size_t(rows.front())].Flag = std::uint8_t(f);
  }
  Selected();
}

void ColumnConfigDlg::Move(int step) {
  const std::vector<int> rows = view_->Selected();
  if (rows.empty()) return;
  const int from = rows.front(), to = from + step;
  if (to < 0 || size_t(to) >= columns_.size()) return;
  std::swap(columns_[size_t(from)], columns_[size_t(to)]);
  Refresh();
  view_->Select({to});
  Selected();
}

void ColumnConfigDlg::OnOk(void*, unsigned short, int, int) {
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

}  // namespace funcpanels
