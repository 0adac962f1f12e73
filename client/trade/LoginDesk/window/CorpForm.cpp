#include "Buttons.h"
#include "Catalogue.h"
#include "GridList.h"
#include "Globals.h"
#include "LoginWindow.h"
#include "Palette.h"
#include "Panels.h"
#include "Pickers.h"
#include "platform/Codepage.h"

namespace logindesk {

int CountGroupRows(int kind) {
  if (kind < 0 || kind > 2) return 0;
  int rows = 0;
  for (const auto& [letter, entries] : GetCompanyCatalog().List(kind))
    rows += static_cast<int>((entries.size() + 2) / 3);
  return rows;
}

TCorpForm::TCorpForm(VLForm* owner) : TLoginForm(owner) {
  base_ = new VCPanel();
  base_->SetPos(0, 0);
  base_->SetSize(392, 286);
  base_->SetUseFocus(1);
  base_->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  base_->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  AddInline(base_);
  tabs_ = new TabButton();
  tabs_->SetPos(0, 0);
  tabs_->SetSize(392, 29);
  tabs_->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  tabs_->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  base_->AddChild(tabs_);
  grid_ = new TList();
  grid_->SetPos(0, 29);
  grid_->SetSize(392, 257);
  grid_->ColumnCount = 4;
  grid_->SetColumnWidth(0, 24);
  for (int c = 1; c <= 3; ++c) grid_->SetColumnWidth(c, 122);
  grid_->RowCount = 0;
  base_->AddChild(grid_);

  const std::string package = GetLoginGlobals().packageCode;
  const bool kindOneFirst = package.empty() || package[0] == '0' || package[0] == '1';
  const std::pair<int, int> tabs[3] = {{kindOneFirst ? 1 : 0, kindOneFirst ? 102 : 101},
                                        {kindOneFirst ? 0 : 1, kindOneFirst ? 101 : 102},
                                        {2, 103}};
  for (const auto& [kind, text] : tabs) {
    if (CountGroupRows(kind) <= 0) continue;
    tabs_->AddTab(static_cast<int>(kinds_.size()), Text(text).c_str(), nullptr);
    kinds_.push_back(kind);
  }
  auto* self = static_cast<VCCallback*>(this);
  base_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TCorpForm::HideWhenInactive));
  grid_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TCorpForm::HideWhenInactive));
  FillTab(0);
  grid_->SelectedCell = TList::Key(1, 0);
}

void TCorpForm::FillTab(int index) {
  cells_.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= kinds_.size()) return;
  const int kind = kinds_[index];
  grid_->RowCount = CountGroupRows(kind);
  grid_->ClearCells();
  grid_->SelectedCell = 0;
  int row = -1;
  for (const auto& [letter, entries] : GetCompanyCatalog().List(kind)) {
    ++row;
    const std::wstring mark = letter == '\1' ? std::wstring(1, L'\u2605') : std::wstring(1, wchar_t(letter));
    grid_->SetCell(row, 0, mark.c_str(), 0);
    int column = 1;
    for (const TLoginCompany& entry : entries) {
      if (column == 4) {
        ++row;
        column = 1;
      }
      std::wstring name = platform::ToWide(FieldText(entry.company, 11, 51), platform::kCodePageGbk);
      if (name.size() > 51) name.resize(51);
      grid_->SetCell(row, column, name.c_str(), reinterpret_cast<std::int64_t>(&entry));
      cells_[&entry] = TList::Key(column, row);
      ++column;
    }
  }
  grid_->UpdateScroll();
  grid_->Redraw();
}

void TCorpForm::Select(const TLoginCompany* company) {
  auto found = cells_.find(company);
  grid_->SelectedCell = found != cells_.end() ? found->second : TList::Key(1, 0);
  grid_->Redraw();
}

void TCorpForm::OnCtrlNotify(int event, void* sender, std::int64_t value) {
  if (event == 1028 && sender == tabs_) {
    FillTab(static_cast<int>(value));
    grid_->SelectedCell = TList::Key(1, 0);
    grid_->Redraw();
  } else if (event == 1026 && sender == grid_) {
    const TList::Cell* cell = grid_->GetCell(static_cast<int>(value & 0xFFFF), static_cast<int>(value >> 16));
    if (cell == nullptr || cell->value == 0) return;
    Hide();
    NotifyForm(OwnerPanel, kEvCompanyChosen, OwnerPanel, cell->value);
  }
}

// Checked once the queue moved on: the activation follows the focus change.
void TCorpForm::HideWhenInactive(void*) { PostUserMsg(kMsgCheckActive, 0, 0); }

void TCorpForm::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kMsgCheckActive && !IsActiveWindow()) Hide();
}

}  // namespace logindesk
