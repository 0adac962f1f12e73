// The main-commodity list panel: ClientLink's list of commodity and
// exchange keys, read when the panel is made and handed back whole when it
// is destroyed, however its frame was closed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CFStaticCtrl.h"
#include "ControlThemes.h"
#include "Globals.h"
#include "Palette.h"
#include "PriceAlertList.h"
#include "SettingsPanels.h"
#include "Texts.h"

namespace autoorder {

namespace {

constexpr std::size_t kMainEntrySize = 21;

}  // namespace

TMainCtrl::TMainCtrl(korvane::IBaseFrm* host) : SettingsPanel(host) {
  grid_ = new CFGridCtrl(this);
  AddChild(grid_);
  grid_->SetPos(20, 20);
  grid_->SetSize(180, 200);
  grid_->SetRowHeight(25);
  grid_->ShowHead();
  grid_->SetMultiSelect(1);
  grid_->SetFixColCount(1);
  VC_COLUMN_INFO column{};
  column.id = 0;
  column.width = 180;
  column.headAlign = column.cellAlign = VC_H_ALIGN_LEFT;
  grid_->InsertColumn(0, GetLangText(1400), column);
  grid_->SetColDragMode(VC_COLUMN_DRAG_NONE);

  label_ = new CFStaticCtrl();
  AddChild(label_);
  label_->SetPos(220, 20);
  label_->SetSize(100, 20);
  label_->SetText(GetLangText(1400));
  code_ = new CFComboPopCode(0, this, 2);
  AddChild(code_);
  code_->SetPos(220, 50);
  code_->SetSize(90, 25);
  code_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
  auto textButton = [this](unsigned text, float y) {
    auto* button = new CFButton(this);
    AddChild(button);
    button->SetPos(220, y);
    button->SetSize(90, 20);
    button->SetText(GetLangText(text));
    button->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    return button;
  };
  add_ = textButton(1093, 100);
  delete_ = textButton(1216, 140);

  D3DCOLORVALUE back{};
  GetBkColor(back);
  SetBackColor(back);
  CFStaticCtrl* statics[] = {label_};
  ApplyStaticTheme(statics, 1);
  CFComboPopCode* codes[] = {code_};
  ApplyCodeEditTheme(codes, 1);
  VCPanel* buttons[] = {add_, delete_};
  ApplyButtonColors(buttons, 2);
  VCGridCtrl* grids[] = {grid_};
  ApplyGridTheme(grids, 1);

  korvane::IClientLink* link = GetServices().clientLink;
  const int n = link != nullptr ? link->GetMainCommodityCount() : 0;
  if (n <= 0) return;
  std::vector<char> entries(std::size_t(n) * kMainEntrySize, '\0');
  const int got = std::clamp(link->GetMainCommodities(0, entries.data(), n), 0, n);
  D3DCOLORVALUE text{};
  GetTextColor(text);
  for (int i = 0; i < got; ++i) {
    const char* entry = entries.data() + std::size_t(i) * kMainEntrySize;
    const std::wstring shown = Utf8ToWString(std::string(entry, strnlen(entry, kMainEntrySize)));
    grid_->InsertRow(i, shown.c_str(), text);
  }
}

TMainCtrl::~TMainCtrl() {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr) return;
  const int rows = std::max(0, grid_->GetRowCount());
  std::vector<char> entries(std::size_t(rows) * kMainEntrySize, '\0');
  for (int r = 0; r < rows; ++r) {
    wchar_t cell[51] = {};
    grid_->GetCellText(r, 0, cell, 51);
    const std::string bytes = CutUtf8(WStringToUtf8(cell), kEntryBytes);
    std::memcpy(entries.data() + std::size_t(r) * kMainEntrySize, bytes.data(), bytes.size());
  }
  link->SetMainCommodities(rows > 0 ? entries.data() : nullptr, rows);
}

void TMainCtrl::OnButtonClick(VLCtrl* sender, unsigned short, int, int) {
  if (sender == add_) Add();
  else if (sender == delete_) DeleteSelected();
}

void TMainCtrl::Add() {
  const std::wstring typed = PanelEditText(code_, 100);
  const std::string key = WStringToUtf8(typed);
  korvane::IClientLink* link = GetServices().clientLink;
  bool known = false;
  if (link != nullptr && !key.empty()) {
    const korvane::TCommodityEntry* commodity = nullptr;
    const korvane::TExchangeEntry* exchange = nullptr;
    known = link->GetCommodities("", key.c_str(), &commodity, 1, false) > 0 ||
            link->GetExchanges(key.c_str(), &exchange, 1, false) > 0;
  }
  if (!known) {
    ShowMsgBox(GetOwnerForm(), 1090, 0);
    return;
  }
  D3DCOLORVALUE text{};
  GetTextColor(text);
  grid_->InsertRow(grid_->GetRowCount(), typed.c_str(), text);
  grid_->RedrawLater();
}

void TMainCtrl::DeleteSelected() {
  VC_GRID_CELL cells[512];
  const unsigned n = grid_->GetSelectCells(cells, 512);
  std::vector<int> rows;
  for (unsigned i = 0; i < n; ++i) rows.push_back(cells[i].row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) grid_->DeleteRow(*it);
  if (!rows.empty()) grid_->RedrawLater();
}

}  // namespace autoorder
