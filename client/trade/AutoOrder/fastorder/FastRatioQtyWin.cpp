/*
 * Lets the user edit a table of keys with ratios plus one step value, and keeps both in a settings
 * file. Opening builds the controls, then fills them from the file; from then on the grid and the
 * step edit are the only working copy. Adding and deleting rows touch the grid alone. The
 * destructor reads the controls back, writes the file and then passes the same table to the fast
 * order window if there is one. The parsing functions also stand alone, so stored ratios can be
 * read without opening the dialog.
 */
#include "FastRatioQtyWin.h"

#include <cstdlib>
#include <cwchar>
#include <set>

#include "ControlThemes.h"
#include "HotKeyTable.h"
#include "Palette.h"
#include "SmallOps.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "WindowSlots.h"
#include "korvane/MainShellApi.h"
#include "Globals.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr std::size_t kRatioInfoMax = 1023;
// Text ids of AddRow's three refusals, in the order it tests for them.
constexpr unsigned kRatioNotPositive = 955, kRatioNoKey = 956, kRatioKeyBound = 957;

// Set by the constructor and cleared by the destructor only if it still points at that dialog, so
// an older one closing leaves a newer one current.
FastRatioQtyWin* g_currentRatioWin = nullptr;

VLForm* RatioMainForm() {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

// Gives 2 as "2.0" and 0.5 as "0.5", the same single decimal that Save writes; empty if formatting
// fails.
std::wstring RatioOneDecimal(double ratio) {
  char text[64] = {};
  if (SPrintfN(text, sizeof text, "%.1f", ratio) < 0) return {};
  return Utf8ToWString(text);
}

// The step as shown: "1" for a missing, empty or zero value.
std::wstring RatioStepShown(const std::string& stored) {
  // Text that is not a number also parses as 0 and so shows as "1". Longer values are cut to the
  // three characters the step edit accepts: "0.25" shows as "0.2".
  if (stored.empty() || std::strtod(stored.c_str(), nullptr) == 0) return L"1";
  return Utf8ToWString(stored.substr(0, 3));
}

}  // namespace

// "112=0.5;113=2.0;" gives {112: 0.5, 113: 2.0}. The piece after the last semicolon has no two
// parts and is passed over; emplace is what leaves an earlier entry for the same code in place.
std::map<int, double> ParseRatioInfo(const std::string& text) {
  std::map<int, double> out;
  for (const std::string& piece : SplitText(text.substr(0, kRatioInfoMax), ';')) {
    const std::vector<std::string> parts = SplitText(piece, '=');
    if (parts.size() != 2) continue;
    out.emplace(std::atoi(parts[0].c_str()), std::strtod(parts[1].c_str(), nullptr));
  }
  return out;
}

std::map<int, double> ReadRatioInfo(const std::string& file) {
  return ParseRatioInfo(platform::ProfileGetString(file, kFastOrderSection, "RatioInfo", ""));
}

// The order matters: Load writes into controls that Build creates, and ApplyTheme colours them.
FastRatioQtyWin::FastRatioQtyWin(VLForm* owner, const std::string& file)
    : BaseDlg(owner, true), file_(file.empty() ? HotKeySettingsFile() : file) {
  SetTitleIcon(0xE622);
  Build();
  Load();
  ApplyTheme();
  g_currentRatioWin = this;
}

// Save needs the grid and edits, which still exist here because the base class parts are destroyed
// only after this body. The caller's flag is set last, once the settings are stored.
FastRatioQtyWin::~FastRatioQtyWin() {
  if (g_currentRatioWin == this) g_currentRatioWin = nullptr;
  Save();
  if (gone_ != nullptr) *gone_ = true;
}

FastRatioQtyWin* FastRatioQtyWin::Current() { return g_currentRatioWin; }

void FastRatioQtyWin::Build() {
  VLCtrl* client = titleCtrl_;
  // The handlers are registered as VCCallback members, so the object pointer must be the
  // VCCallback base too; with several bases its address can differ from this.
  auto* self = static_cast<VCCallback*>(this);
  auto place = [client](auto* child, float x, float y, float w, float h) {
    child->SetPos(x, y);
    child->SetSize(w, h);
    client->AddChild(child);
    return child;
  };
  auto label = [&](unsigned text, float x, float y, float w) {
    auto* l = place(new CFStaticCtrl(), x, y, w, 25);
    l->SetText(GetLangText(text));
    l->SetFont(ThemeTextFormats::GetText13());
    return l;
  };
  auto edit = [&](float x, float y) {
    auto* e = place(new CFEditCtrl(nullptr), x, y, 60, 25);
    e->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    e->SetVAlign(VC_V_ALIGN_CENTER);
    return e;
  };
  auto button = [&](unsigned text, float y) {
    auto* b = place(new VCButton(), 220, y, 70, 25);
    b->SetText(GetLangText(text));
    b->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
    b->SetFrameWeight(0);
    b->SetOnClick(self, static_cast<VCOnMouse>(&FastRatioQtyWin::OnButton));
    return b;
  };
  ui_.grid = place(new CFGridCtrl(this), 10, 40, 200, 300);
  ui_.grid->SetRowHeight(24);
  ui_.grid->ShowHead();
  // Column 0 holds the key name and column 1 the ratio; Load, AddRow and Save address the cells by
  // these numbers.
  const unsigned heads[2] = {1962, 952};
  for (unsigned c = 0; c < 2; ++c) {
    VC_COLUMN_INFO info{};
    info.id = int(c);
    info.width = 100;
    info.headAlign = info.cellAlign = VC_H_ALIGN_CENTER;
    ui_.grid->InsertColumn(c, GetLangText(heads[c]), info);
  }
  ui_.grid->SetColDragMode(VC_COLUMN_DRAG_NONE);
  ui_.grid->SetMultiSelect(0);
  ui_.grid->SetSelectRow(1);
  ui_.keyLabel = label(1962, 220, 40, 60);
  ui_.key = edit(220, 65);
  ui_.key->SetOnKeyDown(self, static_cast<VCOnKeyDown>(&FastRatioQtyWin::OnKeyEditKeyDown));
  ui_.key->SetOnKeyChar(self, static_cast<VCOnKeyChar>(&FastRatioQtyWin::OnKeyEditChar));
  ui_.ratioLabel = label(952, 220, 100, 60);
  ui_.ratio = edit(220, 125);
  // Three characters leave room for entries such as "0.5", "10" or "100".
  ui_.ratio->SetMaxLength(3);
  ui_.add = button(75, 170);
  ui_.remove = button(1216, 215);
  ui_.stepLabel = label(953, 10, 355, 100);
  ui_.step = edit(110, 355);
  ui_.step->SetMaxLength(3);
}

// Rows appear in ascending key code, the map's order, whatever order they were stored in.
void FastRatioQtyWin::Load() {
  const D3DCOLORVALUE text = PaletteColor(kPaletteText);
  for (const auto& [code, ratio] : ReadRatioInfo(file_)) {
    const int row = ui_.grid->GetRowCount();
    ui_.grid->InsertRow(row, KeyLabel(IndexOfKeyCode(code)).c_str(), text);
    ui_.grid->SetCellText(row, 1, RatioOneDecimal(ratio).c_str(), text);
  }
  const std::string step = platform::ProfileGetString(file_, kFastOrderSection, "RatioStep", "");
  ui_.step->SetText(RatioStepShown(step).c_str());
}

void FastRatioQtyWin::ApplyTheme() {
  CFStaticCtrl* labels[] = {ui_.keyLabel, ui_.ratioLabel, ui_.stepLabel};
  ApplyStaticTheme(labels, 3);
  VCPanel* buttons[] = {ui_.add, ui_.remove};
  ApplyButtonTheme(buttons, 2);
  VCEdit* edits[] = {ui_.key, ui_.ratio, ui_.step};
  ApplyEditTheme(edits, 3);
  VCGridCtrl* grids[] = {ui_.grid};
  ApplyGridTheme(grids, 1);
  const D3DCOLORVALUE back = PaletteColor(kPaletteBack);
  SetInlineBgColor(back);
  titleCtrl_->SetBgColor(back);
}

std::wstring FastRatioQtyWin::EditText(CFEditCtrl* edit) const {
  wchar_t text[CFGridCell::kMaxText + 1] = {};
  edit->GetText(text, CFGridCell::kMaxText + 1);
  return text;
}

void FastRatioQtyWin::CaptureKey(int code) {
  ui_.key->SetText(KeyCodeToName(code).c_str());
  ui_.key->RedrawLater();
}

// Shows the pressed key's name in place of the edit's text, so a key is chosen by pressing it
// rather than by typing its name.
void FastRatioQtyWin::OnKeyEditKeyDown(void*, unsigned char& vkey, unsigned int&) {
  CaptureKey(vkey);
  vkey = 0;  // the edit itself does nothing with it
}

// Drops the character belonging to the key press, which would otherwise be typed into the name
// just set.
void FastRatioQtyWin::OnKeyEditChar(void*, wchar_t& ch) { ch = 0; }

void FastRatioQtyWin::OnButton(void* sender, unsigned short, int, int) {
  if (sender == ui_.add) AddRow();
  else if (sender == ui_.remove) DeleteSelected();
}

void FastRatioQtyWin::AddRow() {
  const std::wstring ratioText = EditText(ui_.ratio);
  const double ratio = std::wcstod(ratioText.c_str(), nullptr);
  // Written as a negation so that NaN is refused along with zero, negative and empty input (which
  // parses as 0).
  if (!(ratio > 0)) {
    ShowMsgBox(RatioMainForm(), kRatioNotPositive, 0);
    return;
  }
  const std::wstring key = EditText(ui_.key);
  if (key.empty()) {
    ShowMsgBox(RatioMainForm(), kRatioNoKey, 0);
    return;
  }
  const D3DCOLORVALUE text = PaletteColor(kPaletteText);
  // A key already in the table gets its new ratio in its existing row. This comes before the test
  // for bound keys, so that test covers new rows only.
  const int existing = ui_.grid->FindRow(key.c_str());
  if (existing >= 0) {
    ui_.grid->SetCellText(existing, 1, ratioText.c_str(), text);
    ui_.grid->Redraw();
    return;
  }
  std::set<std::wstring> used;
  // Prefers the hot-key page's own answer; the settings file is consulted only when no such page
  // exists.
  if (auto* page = Slot<ChurningHotKeyRole>(Window::kChurningHotKey)) page->CollectUsedKeyNames(used);
  else CollectUsedKeyNames(file_, used);
  if (used.count(key) != 0) {
    ShowMsgBox(RatioMainForm(), kRatioKeyBound, 0);
    return;
  }
  const int row = ui_.grid->GetRowCount();
  ui_.grid->InsertRow(row, key.c_str(), text);
  ui_.grid->SetCellText(row, 1, RatioOneDecimal(ratio).c_str(), text);
  ui_.grid->Redraw();
}

void FastRatioQtyWin::DeleteSelected() {
  VC_GRID_CELL cell{};
  // Does nothing without a selected row. A deleted row leaves the file only when Save runs.
  if (ui_.grid->GetSelectCells(&cell, 1) == 0 || cell.row < 0) return;
  ui_.grid->DeleteRow(cell.row);
  ui_.grid->Redraw();
}

void FastRatioQtyWin::Save() {
  std::string info;
  std::map<int, double> ratios;
  const int rows = ui_.grid->GetRowCount();
  for (int row = 0; row < rows; ++row) {
    wchar_t name[CFGridCell::kMaxText + 1] = {}, value[CFGridCell::kMaxText + 1] = {};
    ui_.grid->GetCellText(row, 0, name, CFGridCell::kMaxText + 1);
    ui_.grid->GetCellText(row, 1, value, CFGridCell::kMaxText + 1);
    int index = 0;
    // Turns the displayed name back into a key-list index by comparing labels. Index 0 stands for
    // "not found", so the search starts at 1, and a row matching no label goes into neither the
    // file nor the map.
    for (int i = 1; i < kKeyListCount && index == 0; ++i)
      if (KeyLabel(i) == name) index = i;
    if (index == 0) continue;
    const int code = KeyCodeOfIndex(index);
    const double ratio = std::wcstod(value, nullptr);
    char item[96] = {};
    if (SPrintfN(item, sizeof item, "%d=%.1f;", code, ratio) < 0) continue;
    info += item;
    ratios[code] = ratio;
  }
  platform::ProfileWriteString(file_, kFastOrderSection, "RatioInfo", info.c_str());
  const std::wstring step = EditText(ui_.step);
  platform::ProfileWriteString(file_, kFastOrderSection, "RatioStep", WStringToUtf8(step).c_str());
  // Hands the table over directly, so an existing fast order window need not reread the file;
  // without one, the file alone carries the change.
  if (auto* fast = Slot<FastOrderRole>(Window::kFastOrder)) fast->ReplaceRatioKeys(ratios, std::wcstod(step.c_str(), nullptr));
}

}  // namespace autoorder
