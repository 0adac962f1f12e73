// The shape manager: the stored drawing keys in three columns (contract,
// period, drawings), with delete, delete-all, go-to and close. One window
// for the process, shown without a modal run.
#include <algorithm>

#include "ChartDialogs.h"
#include "RowView.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {
constexpr float kColumnWidths[3] = {150, 110, 400};
constexpr int kManagerWidth = 150 + 110 + 400 + 32 + 2;
constexpr int kManagerHeight = 440;
ShapeManagerDlg* g_manager = nullptr;  // UI thread only; never freed

// The kinds of a row as tool names, the empty places (-1) left out.
std::wstring KindsText(const korvane::ShapeKeyEntry& row) {
  std::wstring text;
  for (int i = 0; i < 15; ++i) {
    const std::int32_t kind = row.Kinds[i];  // by value: the field sits at an odd offset
    if (kind < 0) continue;
    const std::wstring name = ToolName(kind);
    if (!text.empty()) text += L", ";
    text += name.empty() ? std::to_wstring(kind) : name;
  }
  return text;
}

// The column header above the rows.
class ColumnHeader : public VLCtrl {
 protected:
  void OnDraw(void* target, char) override {
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    const Palette& p = Colours();
    float w, h;
    GetSize(w, h);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.title));
    const gfx::TextFormat& format = LeadingText(kUiFontSize, 600);
    const std::wstring titles[3] = {Text(258, L"Contract"), Text(259, L"Period"), Text(260, L"Drawings")};
    float x = 0;
    for (int c = 0; c < 3; ++c) {
      rt->DrawText(titles[c], format, {x + 8, 0, x + kColumnWidths[c] - 4, h}, gfx::SolidBrush(p.titleText),
                   gfx::kDrawTextClip);
      x += kColumnWidths[c];
      if (c < 2) rt->DrawLine({x - 0.5f, 4}, {x - 0.5f, h - 4}, gfx::SolidBrush(p.frame));
    }
  }
};
}  // namespace

ShapeManagerDlg* ShapeManagerDlg::Get(VLForm* owner) {
  if (g_manager == nullptr) g_manager = new ShapeManagerDlg();
  g_manager->Adopt(owner);
  return g_manager;
}

ShapeManagerDlg::ShapeManagerDlg() : DialogForm(nullptr, kManagerWidth, kManagerHeight) {
  DialogForm::SetTitle(Text(1470, L"Drawings"));
  const float w = kManagerWidth - 2 - 32;
  auto* header = Place<ColumnHeader>(Body(), 16, 12, w, 26);
  (void)header;
  view_ = Place<RowView>(Body(), 16, 38, w, kManagerHeight - kTitleHeight - 1 - 38 - 14 - 28 - 14);
  view_->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  view_->SetColumns({kColumnWidths[0], kColumnWidths[1], kColumnWidths[2]});
  const float y = kManagerHeight - kTitleHeight - 1 - 14 - 28;
  const std::wstring texts[4] = {Text(156, L"Delete"), Text(158, L"Clear all"), Text(1471, L"Open"),
                                 Text(1429, L"Close")};
  for (int i = 0; i < 4; ++i) {
    const float x = i < 3 ? 16 + float(i) * 94 : kManagerWidth - 2 - 16 - 84;
    buttons_[i] = PlaceButton(Body(), x, y, 84, 28, texts[i], i == 3,
                              static_cast<VCOnMouse>(&ShapeManagerDlg::OnButton));
  }
}

void ShapeManagerDlg::Adopt(VLForm* owner) {
  if (owner == callerOwner_) return;
  if (IsShow()) Hide();  // closed for the former owner
  owner_ = nullptr;
  callback_ = nullptr;
  callerOwner_ = owner;
}

void ShapeManagerDlg::SetList(const korvane::ShapeKeyEntry* rows, int count) {
  rows_.clear();
  if (rows != nullptr && count > 0) rows_.assign(rows, rows + std::min(count, 100000));
  for (auto& r : rows_) {  // each text ends within its field
    r.Key[200] = 0;
    r.ContractCode[100] = r.PeriodName[100] = 0;
  }
  Refresh();
  view_->Select(rows_.empty() ? std::vector<int>{} : std::vector<int>{0});
}

void ShapeManagerDlg::Refresh() {
  const std::vector<int> selected = view_->Selected();
  view_->Clear();
  for (const auto& r : rows_) {
    view_->Add(FromField(r.ContractCode, 101) + L"\t" + FromField(r.PeriodName, 101) + L"\t" + KindsText(r));
  }
  std::vector<int> keep;
  for (int i : selected)
    if (size_t(i) < rows_.size()) keep.push_back(i);
  if (keep.empty() && !rows_.empty()) keep.push_back(std::min<int>(selected.empty() ? 0 : selected.front(), int(rows_.size()) - 1));
  view_->Select(keep);
  Redraw();
}

void ShapeManagerDlg::SetCallback(void* owner, korvane::ShapeManagerCallback callback) {
  callback_ = callback;
  owner_ = callback != nullptr ? owner : nullptr;  // a null callback forgets the owner too
}

const korvane::ShapeKeyEntry* ShapeManagerDlg::GetCurrentRow() {
  const std::vector<int> selected = view_->Selected();
  if (selected.empty() || size_t(selected.front()) >= rows_.size()) return nullptr;
  return &rows_[size_t(selected.front())];
}

void ShapeManagerDlg::Show() {
  if (!OnUiThread("IShapeManager::Show")) return;
  if (!IsShow()) {
    if (callerOwner_ != nullptr) {
      int ox = 0, oy = 0;
      unsigned ow = 0, oh = 0;
      callerOwner_->GetPos(ox, oy);
      callerOwner_->GetSize(ow, oh);
      const POINT centre{ox + int(ow) / 2, oy + int(oh) / 2};
      PlaceCentred(&centre);
    } else {
      PlaceCentred(nullptr);
    }
  }
  DialogForm::Show();
  view_->SetFocus();
}

void ShapeManagerDlg::OnButton(void* sender, unsigned short, int, int) {
  if (sender == buttons_[3]) {
    OnCloseMark();
    return;
  }
  const char code = sender == buttons_[0] ? '0' : sender == buttons_[1] ? '1' : '2';
  if (code == '0' && GetCurrentRow() == nullptr) return;
  if (callback_ == nullptr) return;
  // The callback may run a message box: the row index is taken again after it.
  const bool done = callback_(owner_, this, code);
  if (!done) return;
  if (code == '0') {
    const std::vector<int> selected = view_->Selected();
    if (!selected.empty() && size_t(selected.front()) < rows_.size()) {
      rows_.erase(rows_.begin() + selected.front());
      Refresh();
    }
  } else if (code == '1') {
    rows_.clear();
    Refresh();
  }
}

void ShapeManagerDlg::OnCloseMark() {
  // Closing forgets the callback: events must not reach a chart that may be
  // gone by the time the window is shown again.
  callback_ = nullptr;
  owner_ = nullptr;
  Hide();
}

char ShapeManagerDlg::OnCloseQuery() {
  OnCloseMark();
  return 0;  // kept for the process
}

}  // namespace funcpanels
